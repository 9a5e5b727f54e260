// The ".dat" text form of the MPI configuration and DCBX tables of converged
// adapters: the line classification with this module's keyword bits, the
// table signatures and area checksums, the bit accessors of the table walks,
// the compile of a data file over a region buffer and the preparation of an
// adapter's buffer before it is saved (the writer, WriteMpiBufferToFile, is
// flashcfg/TemplateDataFile.h's).
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/SdmDevice.h"

extern "C" {

// Type bits of a classified line.
enum MpiFieldType : uint32_t {
  MPI_FIELD_COMMENT = 0x1,
  MPI_FIELD_STRING = 0x2,
  MPI_FIELD_NUMBER = 0x4,
  MPI_FIELD_CHECKSUM = 0x2000,
  MPI_FIELD_SSVID = 0x4000,
  MPI_FIELD_SSDID = 0x8000,
  MPI_FIELD_VERSION = 0x10000,
  MPI_FIELD_SIGNATURE = 0x20000,
};

#define MPI_CFG_SIGNATURE 0x5555AAAAu
#define MPI_DCBX_SIGNATURE 0x58424344u  // "DCBX"
#define MPI_CFG_REGION 0x41u
#define MPI_CFG_MIN_SIZE 0x1100u        // the three checksum areas

// The bit-field cursor of a table walk.
typedef struct MpiTableOffset {
  uint32_t nByte;
  uint32_t nBit;  // 0-7
} MpiTableOffset;

// Classifies the line (rewritten in place: leading blanks and tabs removed,
// at most 255 characters kept). The index after '[' (blanks skipped), 0 for
// a comment or a line without '['; the type bits are kept for getMpiDataType.
uint16_t parseMpiDataType(char *line);
uint32_t getMpiDataType(void);
int GetMpiIndex(const char *text, char ch, int start);
void ignoreSpace(char *line);

// The fields of a classified line, read as the data file format reads them:
// a string field's declared length and value (copied only when its length
// is the declared one), a number field's width in bits, its value packed
// with the held byte of the previous field (byte count, -1 without a value),
// the bits used in the value's last byte, and the value's bytes.
int getMpiDataCharSize(const char *line, int fieldPos);
void getMpiDataChar(const char *line, int len, char *dest);
int getMpiAreaDataNumSize(const char *line, int fieldPos);
int getMpiDataNumBufSize(const char *line, int width, uint8_t heldByte, int heldBits);
int getMpiDataNumBufUsed(void);
int getMpiDataNum(uint8_t *dest);

int isMPIImage(uint32_t signature);
int isK9TMPIImage(uint32_t signature);
int isOrviaEPortImage(uint32_t signature);

// Recomputes the checksum words of the three areas (1, 2, 3 in this order);
// an area that does not lie wholly inside the buffer is left alone.
void MpiRecomputeChecksums(uint8_t *buffer, uint32_t size);

void initialize_MpiOffset(MpiTableOffset *cursor);
void inc_MpiOffset(MpiTableOffset *cursor, uint32_t bytes, uint32_t bits);
uint32_t GetByteOffset(const uint8_t *buffer, const MpiTableOffset *cursor, uint32_t bitIndex);
uint32_t GetBitOffset(const uint8_t *buffer, const MpiTableOffset *cursor, uint32_t bitIndex);
// One bit of the field at the cursor: order 1 least significant first,
// order 0 most significant first within its byte.
int RetrieveMpiData(const uint8_t *buffer, const MpiTableOffset *cursor, uint32_t bitIndex, int order);
// The field (bytes * 8 + bits wide) as a little-endian value, truncated to
// 32 bits.
uint32_t GetMpiData(const uint8_t *buffer, const MpiTableOffset *cursor, uint32_t bytes, uint32_t bits);
// Writes every bit of value (up to 32) into the field; bits of a wider
// field above bit 31 become 0. Always 0.
uint32_t SetMpiData(uint8_t *buffer, uint32_t value, const MpiTableOffset *cursor, uint32_t bytes,
                    uint32_t bits);

// The adapter's subsystem vendor and device ids from its NVRAM variables.
void MpiAdapterSubsystemIds(const SDMDevice *device, uint16_t *ssvid, uint16_t *ssdid);

// Compiles the data file over buffer (size bytes). 0; 8 no device; 1 file
// cannot be opened; 2 read error; 13 empty or unsizeable file; 15 a line over
// 255 characters, an unclassifiable line, an unreadable value or a field
// beyond the buffer; 11 a subsystem id neither the adapter's nor FFFF; 35 no
// signature line, or one other than the MPI signature (at once). A refused
// compile may have changed the buffer: the caller discards it.
uint32_t updateMpiBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size,
                         uint32_t region);
// The same compile into a new zeroed buffer of size bytes, kept by the module
// on success (statuses as above, 115 no memory).
uint32_t PopulateMpiBufferReadFromFile(SDMDevice *device, uint32_t region, uint32_t size, const char *path);
uint8_t *GetMpiBufferReadFromFile(void);
void FreeMpiBufferReadFromFile(void);

// Walks the template over an adapter's region buffer before a save: string
// fields and the subsystem ids come from the template and the adapter, all
// else stays as read; the checksums are recomputed. Statuses as the compile.
uint32_t ValidateMpiBufferForSaveToFileOperation(SDMDevice *device, const char *templatePath, uint8_t *buffer,
                                                 uint32_t size, uint32_t region);

// The template's next field line cut after '=' with one blank, and the
// field's size in bytes and bits; comment and empty lines on the way are
// copied to out. NULL at the end of the template or on a line error.
char *BuildMpiPrefixStringFromFile(FILE *templateFile, FILE *out, int *bytes, int *bits, uint32_t ssdid,
                                   uint32_t ssvid);

uint32_t PreserveMpiData(void);

// The same compile over an open stream (for the fuzz target and tests):
// prepare selects the save preparation.
uint32_t MpiCompileStream(FILE *file, uint8_t *buffer, uint32_t size, uint16_t ssvid, uint16_t ssdid,
                          int prepare);

}  // extern "C"
