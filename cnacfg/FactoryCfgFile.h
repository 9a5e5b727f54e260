// The factory configuration data files of the converged adapters' small
// configuration areas: one field per line ("description [range or
// "length"] = value"), compiled over a copy of the area read from flash. The
// keyword parsers of the three kinds of area (feature, user information,
// active/default configuration), the shared tokenizer and field readers, the
// area signature tests, and the compile of a feature configuration file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/ByteOrder.h"
#include "core/SdmDevice.h"

extern "C" {

// Type bits of the last parsed line.
enum FeatureCfgFieldType {
  FEATURE_CFG_COMMENT = 0x1,
  FEATURE_CFG_STRING = 0x2,
  FEATURE_CFG_NUMBER = 0x4,
  // Feature configuration keywords.
  FEATURE_CFG_PERSONALITY = 0x10,
  FEATURE_CFG_CHECKSUM = 0x20,
  FEATURE_CFG_SSVID = 0x40,
  FEATURE_CFG_SSDID = 0x80,
  FEATURE_CFG_SIGNATURE = 0x100,
  FEATURE_CFG_VERSION_MINOR = 0x200,
  FEATURE_CFG_VERSION_MAJOR = 0x400,
  FEATURE_CFG_VERSION_SUBMINOR = 0x800,
  FEATURE_CFG_VERSION_UPDATE = 0x1000,
  // Active/default configuration keywords (beside signature and checksum).
  ACTIVE_CFG_BIT_MASK = 0x10,
  ACTIVE_CFG_PORT_NUMBER = 0x40,
  ACTIVE_CFG_NPAR_VLAN = 0x80,
  ACTIVE_CFG_MAX_BANDWIDTH = 0x200,
  ACTIVE_CFG_MIN_BANDWIDTH = 0x400,
};

#define FEATURE_CFG_SIGNATURE_VALUE 0x47434647u
#define USER_INFO_SIGNATURE_VALUE 0x5A5A5A5Au
#define ACTIVE_CFG_SIGNATURE_VALUE 0xFADEFADEu
#define FEATURE_CFG_REGION 0xA6u
// The room of a string field's value and of a number's bytes.
#define FEATURE_CFG_VALUE_ROOM 512

// Keyword parses of one line (changed in place): the index of the first
// non-blank character after '[', 0 for a comment or a line without '['.
uint16_t parseFeatureCfgDataType(char *line);
uint16_t parseUserInfoDataType(char *line);
uint16_t parseActiveCfgDataType(char *line);
uint16_t getFeatureCfgDataType(void);
int GetFeatureCfgIndex(const char *text, char ch, int start);
// Removes leading blanks and tabs, keeping at most 255 characters.
void IgnoreFeatureCfgWhiteSpace(char *line);
int getFeatureCfgDataCharSize(const char *line, int quoteIndex);
// dest holds at least length bytes.
void getFeatureCfgDataChar(const char *line, int length, char *dest);
int getFeatureCfgDataNumSize(const char *line, int start);
// The value packed with the carry into the value buffer: its byte count, -1
// without a value.
int getFeatureCfgDataNumBufSize(const char *line, int width, uint8_t carry, int carryBits);
int getFeatureCfgDataNumBufUsed(void);
// Copies the value buffer's bytes (at most FEATURE_CFG_VALUE_ROOM) to dest.
int getFeatureCfgDataNum(uint8_t *dest);
int isOrviaFeatureCfgSignature(uint32_t value);
int isOrviaUserInfoAreaSignature(uint32_t value);
int isOrviaActiveConfigAreaSignature(uint32_t value);

// Compiles a feature configuration file over the area buffer (size bytes):
// 0; 1; 2; 8; 11 the subsystem ids are another adapter's; 13 an empty file;
// 15 a line that cannot be compiled (a line over 255 characters, a string
// over 512 bytes, a field beyond the area, no checksum line); 35 no feature
// configuration signature; 115.
uint32_t updateFeatureCfgBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size,
                                uint32_t region);
// The same over an open stream for an adapter of the given chip family and
// subsystem ids (the fuzz target and tests).
uint32_t FeatureCfgCompileStream(FILE *file, int32_t vcx, uint16_t ssvid, uint16_t ssdid, uint8_t *buffer,
                                 uint32_t size, uint32_t region);

}  // extern "C"

namespace cnamfg {
// One field of a data file as a compile meets it, and the walk that
// produces them: reads the file (lines of at most 255 characters), parses
// each line with parse, skips comments, packs numbers with the carry, and
// hands each field to fn, which lays it down (or refuses with a status).
struct CfgField {
  uint16_t type;            // the parser's type bits
  uint32_t offset;          // where the field's bytes go
  uint8_t *bytes;           // its bytes (number: all packed, string: the block)
  uint32_t count;           // bytes written now
  int packed;               // number: bytes packed (count, +1 when a byte is held)
};
typedef uint16_t (*CfgParser)(char *line);
// 0, or fn's or the walk's status (2, 13, 15). end receives the offset
// reached.
uint32_t WalkCfgFile(FILE *file, CfgParser parse, uint32_t size, uint32_t (*fn)(void *ctx, CfgField &field),
                     void *ctx, uint32_t *end, bool stringsAdvance = true);
// Reads the file through once in chunks of chunk bytes: 0; 2; 13 empty; 115.
uint32_t MeasureCfgFile(FILE *file, uint32_t chunk);
using hbacore::Le32;
using hbacore::PutLe32;
}  // namespace cnamfg
