// Core file, dump and support functions: whole-file copies and reads, file
// permission tests, the key-exchange service reload, a hex dump through the
// core print routine, string replacement, integer narrowing and LUN size.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>

#include "core/SdmDevice.h"

extern "C" {

// Opens a file as open(2) does (flags and mode as there), but never waits on
// what it finds at the path and keeps only a regular file: the file is opened
// with O_NONBLOCK, so a FIFO, a device or a socket cannot hold the open, and
// anything but a regular file is closed again (-1 with errno EISDIR for a
// directory, EINVAL for the others). O_TRUNC empties the file only once it is
// known to be a regular one. The descriptor comes back blocking (unless the
// caller asked for O_NONBLOCK) and close-on-exec. Add O_NOFOLLOW to the flags
// where a link at the path must not be followed.
int CoreOpenRegularFile(const char *path, int flags, mode_t mode);
// The same as a stream, for an fopen mode ("r", "w", "a", each with '+'
// and 'b', 'e' or 'x' as fopen takes them); extraFlags are added to the open
// (O_NOFOLLOW). nullptr with errno set when it cannot be opened.
FILE *CoreOpenRegularStream(const char *path, const char *mode, int extraFlags);

int CoreCopyFile(const char *from, const char *to);
// A new zero-filled block with the whole file (release with free()).
int CoreReadFileToBuffer(uint8_t **out, const char *path, int32_t *length);
int CoreSaveBufferToFile(void *buf, uint32_t len, const char *path);
const char *CoreGetFullPathName(const char *path);
int CoreGetFilePermission(const char *path, int mode);
int CoreRestartStrongSwanService(void);
// The same with another program path (the service's control tool).
int CoreRestartStrongSwanServiceWith(const char *tool);

// Asks the adapter library for the port's firmware dump with the buffer
// `path` of *size bytes: 0 or 0x20000072 (buffer too small) with the dump's
// size in *size; 0x2000007B (no dump) with *size -1; 0x20000110 with *size
// and, in `path`, the dump file the driver wrote (or the client copy of it);
// -1 for no record or buffer, any other status and a dump file outside the
// driver's dump directory or not a regular file (then `path` is cleared).
int CoreGetDumpDataSize(SDMDevice *record, char *path, int32_t *size);
// Clears `length` bytes of the buffer and reads the dump into it (kinds 0-2):
// the adapter library's status; 0x2000006D no record, 0x20000073 no buffer,
// 0x20000066 for kind 3, 0x2000006D for other kinds.
uint32_t CoreGetFirmwareDumpData(SDMDevice *record, uint8_t *buf, uint32_t length, int kind);

int CoreGetMpiFwDump(void);
uint32_t CoreGetMpiFwDumpSize(void);

void CoreHexDump(const void *buf, uint32_t len);

int CoreReplaceString(const char *text, const char *pattern, const char *replacement, char *out);
void *CoreNeutralize(void *p);
int CoreUnIntPtrToLong(uint64_t value, int32_t *out);
int CoreUnInt64PtrToULong(uint64_t value, uint32_t *out);
int CoreUnShortPtrToUnsignedChar(uint16_t value, uint8_t *out);
int CoreUnIntPtrToUnsignedShort(uint32_t value, uint16_t *out);
int CoreIntPtrToShort(int32_t value, int16_t *out);
int CoreUnIntPtrToUnsignedChar(uint32_t value, uint8_t *out);
uint32_t CoreCalcLunSize(uint64_t blocks, uint32_t blockLength);

// The multi-boot version record ("V:<version>,D:<date>,A:Y,T:M", 36 bytes at
// offset 0x406 of the board's I2C EEPROM) for kind 20 and a version text;
// then bit 4 of the EEPROM's status register is cleared and, a second later
// (OSSSleep), set. 0 for another kind or an empty version; -1 for a record
// longer than 36 bytes (nothing written); else the adapter library's status
// of the first failed step, or of the last.
int32_t CoreUpdateVersionInI2cVpdOverAll(uint32_t handle, uint32_t port, const char *version, const char *date,
                                         int32_t kind);
// The same on port 0.
int32_t CoreHandleVersionInI2cVpdOverAll(uint32_t handle, int32_t kind, const char *version, const char *date);
// One ELS ECHO exchange (SDSendElsEcho, its arguments passed on); the
// adapter library's status.
struct SdElsAddress;
uint32_t CoreGetElsEchoPath(uint32_t handle, uint32_t port, const SdElsAddress *destination, const uint8_t *request,
                            uint32_t requestSize, uint8_t *response, uint32_t *pRespDataSize);

}  // extern "C"
