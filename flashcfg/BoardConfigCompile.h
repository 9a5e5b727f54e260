// The compiler of FC board configuration data files: the file's fields laid
// over the adapter's copy of the board configuration region (board
// configuration part, then the SerDes part), checked against the adapter's
// subsystem ids and the family signatures, with both checksum words
// recomputed. The caller writes the result.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flashcfg/DataFileValidation.h"

extern "C" {

// Byte where the SerDes part of the board configuration region starts:
// 0x800 on chip families 21 and 24, 0x1200 on 25 and 27, 0 on the others.
uint32_t BoardConfigSerdesStart(uint32_t vcxType);

// The SerDes signature test of a family: 0 passed (or a family without
// one), 35 failed.
uint32_t BoardConfigSerdesSignatureStatus(uint32_t vcxType, uint32_t signature);

// Compiles the data file onto buffer (length bytes, the adapter's copy of
// the region). buffer changes only on success. 0; 1 cannot open; 2 read
// error; 8 no adapter; 11 subsystem id of another board; 13 empty file;
// 15 malformed line, a field beyond the buffer, or fewer than two checksum
// fields; 35 wrong signature; 115 no memory; 354 major version not allowed.
uint32_t CompileBoardConfigDataFile(const FwAreaAdapterInfo *adapter, const char *path, uint8_t *buffer,
                                    uint32_t length, uint32_t region);

// The compile of the FC board configuration table itself: as above, but the
// vendor id 0xFFFF is a placeholder too, the board signature is tested on
// every family (0x42434647 anywhere but the SerDes start on 21 and 24,
// 0x77464243 at byte 0 on 27) and no major version is refused.
uint32_t CompileFCBoardConfigDataFile(const FwAreaAdapterInfo *adapter, const char *path, uint8_t *buffer,
                                      uint32_t length, uint32_t region);

// Rewrites both checksum words of a board configuration buffer: the word at
// boardChecksumAt so that the words of bytes 0 to boardLength add up to 0
// (0 when boardLength is 0), the word at serdesChecksumAt likewise for the
// words from boardLength to serdesEnd (0 when that part is empty). Answers
// the new SerDes word. A position or end outside the buffer changes nothing
// and answers 0.
uint32_t ComputeFCBoardConfigAreaChecksum(uint8_t *buffer, uint32_t bufferSize, uint32_t boardChecksumAt,
                                          uint32_t boardLength, uint32_t serdesChecksumAt, uint32_t serdesEnd);

// The same for a port: its chip family, chip revision and subsystem ids
// (from its current NVRAM image) are the adapter's.
uint32_t updateOrviaSerdesTableBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t length,
                                      uint32_t region);

uint32_t updateOrviaFCBoardCfgBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t length,
                                     uint32_t region);

// Fills the adapter description the validators and compilers use.
void GetFwAreaAdapterInfo(SDMDevice *device, FwAreaAdapterInfo *info);

}  // extern "C"
