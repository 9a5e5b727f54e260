// The NVRAM image as its text files see it: the NVRAM data file (one field
// of the image per line, with its width and value), its tokenizer, the three
// compilers that turn a data file into an image (a port's NVRAM, the global
// NVRAM region, the iSCSI NVRAM of converged adapters), the checksum word,
// the packed serial number with its programming options, and the lookup of
// an adapter series' NVRAM template.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/LineReader.h"

struct SDMDevice;

extern "C" {

// Field type bits of a classified data-file line.
enum NvramFieldType : uint16_t {
  NVRAM_FIELD_COMMENT = 0x1,
  NVRAM_FIELD_STRING = 0x2,
  NVRAM_FIELD_NUMBER = 0x4,
  NVRAM_FIELD_SERIAL = 0x10,
  NVRAM_FIELD_CHECKSUM = 0x20,
  NVRAM_FIELD_SUBSYS_VENDOR = 0x40,
  NVRAM_FIELD_SUBSYS_DEVICE = 0x80,
};

// Statuses of the data-file functions.
enum : int32_t {
  NVRAM_FILE_OPEN_FAILED = 1,
  NVRAM_FILE_READ_ERROR = 2,
  NVRAM_FILE_WRONG_ADAPTER = 5,
  NVRAM_FILE_TOO_SHORT = 6,
  NVRAM_FILE_NO_DEVICE = 8,
  NVRAM_FILE_SIZE_MISMATCH = 13,
  NVRAM_FILE_INVALID_DATA = 15,
  NVRAM_FILE_INVALID_SERIAL = 80,
  NVRAM_FILE_NO_MEMORY = 115,
};

enum : uint32_t {
  NVRAM_LINE_MAX = 99,    // characters of a field line, line end not counted
  NVRAM_STRING_MAX = 80,  // bytes a string field stores at most
  NVRAM_NUMBER_MAX_BITS = 32,
  // The largest data file read: a file describes one image of at most 512
  // bytes (the installation's templates, commented, are about 10 KB).
  NVRAM_DATA_FILE_MAX = 0x100000,
};

// One row of the serial-number programming options.
struct NOVRAMProgOption {
  char name[32];
  char alias[4];
  int32_t value;
  char text[128];
};
static_assert(sizeof(NOVRAMProgOption) == 168, "NOVRAMProgOption row");
static_assert(offsetof(NOVRAMProgOption, value) == 36, "value follows the alias");

enum { NOVRAM_OPT_SERIAL = 0, NOVRAM_OPT_MULTIPORT = 1, NOVRAM_OPT_DATECODE = 2, NOVRAM_OPT_ROWS = 3 };
// Rows "SerialNo"/"SN" (12345), "MultiPort"/"MP" (0), "DateCode"/"DC" (0).
extern NOVRAMProgOption NOVRAMProgOptionTable[NOVRAM_OPT_ROWS];

// ---- Tokenizer (NUL-terminated lines; not re-entrant) ----

int indexOf(const char *text, char ch, int start);
// Classifies the line (left-trimmed in place); the index of the type
// character after '[' (0 for a comment or a line without '[').
int parseDataType(char *line);
uint16_t getDataType(void);
int getDataCharSize(const char *line, int typeIndex);
// Copies the text between the third and fourth double quote into out when
// its length equals len (out holds len bytes).
void getDataChar(const char *line, int len, char *out);
int getDataNumSize(const char *line, int typeIndex);
// Packs the line's value of width bits with the pending byte; the bytes
// produced (the last possibly incomplete), -1 without a digit after '=',
// -2 for a value that is not a decimal number or does not fit the width.
int getDataNumBufSize(const char *line, int width, uint8_t pendingByte, int pendingBits);
int getDataNumBufUsed(void);
// Copies the produced bytes into out (room for 8); their count.
int getDataNum(uint8_t *out);

// ---- Checksum and serial number ----

// Makes the image's 32-bit little-endian words sum to zero through the word
// at wordOffset (cleared before summing). 0, or 15 when the word is not an
// aligned word of the image.
int32_t NvramSealChecksumWord(uint8_t *image, uint32_t size, int64_t wordOffset);
// Serial value of a six-character text (a letter a-u, five digits): 0, or
// 80 (also for fewer than six characters).
int32_t NvramSerialValueOfText(const char *text, uint32_t *value);
// The three bytes of the packed serial number.
void NvramPackSerial(uint32_t value, int32_t dateCode, int32_t multiPort, uint8_t out[3]);

// ---- Compilers (the caller's image changes only when they return 0) ----

int32_t updateNvramBuffer(SDMDevice *device, const char *path, const char *serialText, uint8_t *image,
                          uint32_t size, int32_t programSerial, int32_t force);
int32_t updateGlobalNvramBuffer(SDMDevice *device, const char *path, const char *serialText, uint8_t *image,
                                uint32_t size, int32_t programSerial, int32_t force);
// The manufacturing compile: the subsystem ids checked against
// referenceImage (the image the new one replaces), no serial number
// programmed, the checksum word sealed as the port compile does.
int32_t ZMFGUpdateNvramBuffer(SDMDevice *device, const char *path, uint8_t *newImage, const uint8_t *referenceImage,
                              uint32_t size, int32_t force);
int32_t updateIscsiNvramBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size,
                               int32_t unused);

// ---- Template lookup ----

// The adapter series' NVRAM template into path (pathSize bytes): 0 for the
// adapter-specific file, 1 for the series default (named whether or not it
// exists), 0 for a NULL record (path untouched).
int32_t FindNVRAMDir(SDMDevice *device, char *path, uint32_t pathSize, uint32_t ssdid, uint32_t ssvid);

}  // extern "C"

namespace hbacore {

// One field line of a data file as the compilers and the writer read it.
struct NvramFieldLine {
  uint16_t type;      // NvramFieldType bits (0: a line that stores nothing)
  int typeIndex;      // index of the type character after '['
  int width;          // number: bits; string: stored bytes
  int64_t value;      // number: the value (checked against the width)
  int64_t low;        // number: the low bound (the writer checks it)
  int64_t high;       // number: the high bound
};

// Classifies and checks one line as read with its line end (length: the
// whole line's characters, also those a bounded read cut off). 0 for a field
// or comment (out filled), 15 for an invalid line (a field line over 99
// characters, a number without a valid value or bounds). The global
// bUpdateGlobalNVRAM lets a zero subsystem vendor id pass the port compile.
int32_t ParseNvramLine(char *line, size_t length, NvramFieldLine &out);

// How the NVRAM data files, templates and definition files are read, into a
// buffer of size bytes: at most size - 1 characters of a line kept, the rest
// of a longer one read and dropped (counted in the content the reader gives,
// which ParseNvramLine takes as the line's length).
constexpr hbacore::LineForm NvramLines(size_t size) {
  return hbacore::LineForm{size - 1, hbacore::LongLine::kCut, hbacore::NulByte::kKeep};
}

// The open file measured (rewound after; nothing is read): 0, 2 when it
// cannot be measured, 6 when it holds fewer bytes than size, 13 when it is
// larger than NVRAM_DATA_FILE_MAX.
int32_t CheckFile(std::FILE *f, uint32_t size);
// The serial text a compile programs: the last six characters of the given
// text, or characters 7 to 12 of the adapter's VPD serial number; 80 or the
// VPD read's status when there is none.
int32_t SerialText(SDMDevice *device, const char *given, char out[7]);
}  // namespace hbacore
