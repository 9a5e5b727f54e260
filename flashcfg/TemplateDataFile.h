// The ".dat" text format of the flash configuration tables: templates in the
// installation's data folder list the fields of one table kind in flash
// order, each with its width; a data file is a template filled with the
// values of one adapter. This unit holds the template lookup, the line
// tokenizer and keyword classification, the field readers, the compile
// engine that lays a data file onto a region buffer, the writer that turns a
// region buffer back into a data file, and the shared region buffers.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

extern "C" {

// Field type bits of a classified line (the keyword bits depend on the table).
enum TemplateFieldType {
  TEMPLATE_FIELD_COMMENT = 0x1,
  TEMPLATE_FIELD_STRING = 0x2,
  TEMPLATE_FIELD_NUMBER = 0x4,
};

// Templates known to the lookup.
enum FwAreaTemplateType {
  FWAREA_TEMPLATE_FWAREA = 0,              // "fwarea.dat"
  FWAREA_TEMPLATE_BRENLOW_FWAREA_A0 = 1,   // "brenlow_fwarea_a0.dat"
  FWAREA_TEMPLATE_BRENLOW_FWAREA = 2,      // "brenlow_fwarea.dat"
  FWAREA_TEMPLATE_SERDES = 3,              // "serdes_table.dat"
  FWAREA_TEMPLATE_SERDES_32 = 5,           // "serdes_table_32.dat"
  FWAREA_TEMPLATE_FWAREA97 = 6,            // "fwarea97.dat"
  FWAREA_TEMPLATE_SERDES_ORVIA = 7,        // "serdes_table_orvia.dat"
  FWAREA_TEMPLATE_PFWA75XX = 8,            // "pfwa75xx.dat"
  FWAREA_TEMPLATE_FBC75XX = 9,             // "fbc75xx.dat"
  FWAREA_TEMPLATE_FWA77XX = 10,            // "fwa77xx.dat"
  FWAREA_TEMPLATE_FBC77XX = 11,            // "fbc77xx.dat"
};

// The writer's position in the region buffer.
typedef struct FwAreaOffset {
  int32_t ByteOffset;
  int32_t BitOffset;  // 0-7
} FwAreaOffset;
static_assert(sizeof(FwAreaOffset) == 8, "FwAreaOffset is two 32-bit words");
static_assert(offsetof(FwAreaOffset, BitOffset) == 4, "bit offset follows the byte offset");

// Process-wide state of the format (one compile or write at a time).
extern uint8_t *g_ptrOptionROMData;                // region buffer of the table functions
extern uint8_t *g_ptrOptionROMBufferReadFromFile;  // region image compiled from a data file
extern uint16_t g_fwAreaDataType;                  // type word of the last line (table A or B)
extern uint16_t g_hex32DataType;                   // type word of the last keyword-free line
extern uint8_t g_fwAreaNumBuf[512];                // bytes of the last numeric field
extern uint32_t g_fwAreaNumBufLen;                 // valid bytes in g_fwAreaNumBuf
extern uint32_t g_fwAreaNumBits;                   // used bits of its last byte (0: full)
extern char g_curStr[256];                         // the writer's line buffer
extern uint32_t g_fwAreaStringField;               // the writer's current field is a string
extern uint16_t g_fwAreaWriteFailed;               // the last template walk failed

// ---- Template lookup and shared buffers ----

// Fills path (256 bytes) with the template for the board: first the
// board-specific file in <install>/data ("x%04x_<name>" for the maker's own
// vendor id 0x1D7A, "x%04x_x%04x_<name>" with vendor and device id otherwise),
// then the plain "<install>/data/<name>". 0 found, 194 not found (path then
// holds the plain candidate). Only regular files count.
uint32_t FindFWAreaTemplateDir(char *path, uint32_t ssdid, uint32_t ssvid, uint32_t templateType);

uint8_t *GetOptionRomRegionBuffer(void);
void FreeOptionRomRegionBuffer(void);
uint8_t *GetOptionRomBufferReadFromFile(void);
void FreeOptionRomBufferReadFromFile(void);

// ---- Tokenizer (work on the caller's line, which is rewritten in place) ----

int GetIndex(const char *line, char ch, int start);
void ignoreWhiteSpace(char *line);
int16_t parseFwAreaDataType(char *line);            // keyword table A
int16_t parseOrviaBoardConfigDataType(char *line);  // keyword table B
int16_t parseHex32DataType(char *line);             // no keywords
int16_t parseFJTableDataType(char *line);           // keyword table of the flash jump table
uint16_t getFwAreaDataType(void);
uint16_t getHex32DataType(void);

// String field: declared length, and the value copied into dest when its
// length equals len (dest must hold len bytes; len above 512 is refused).
int getFwAreaDataCharSize(const char *line, int fieldPos);
void getFwAreaDataChar(const char *line, int len, char *dest);

// Numeric field: width in bits of the range, then the value packed with the
// held byte into g_fwAreaNumBuf (number of bytes, -1 without a value).
int getFwAreaDataNumSize(const char *line, int fieldPos);
int getFwAreaDataNumBufSize(const char *line, int width, uint8_t heldByte, int heldBits);
int getFwAreaDataNum(uint8_t *dest);
int getFwAreaDataNumBufUsed(void);

// ---- Compile engine ----

enum FwAreaKeywordTable {
  FWAREA_KEYWORDS_NONE = 0,     // parseHex32DataType
  FWAREA_KEYWORDS_TABLE_A = 1,  // parseFwAreaDataType
  FWAREA_KEYWORDS_TABLE_B = 2,  // parseOrviaBoardConfigDataType
  FWAREA_KEYWORDS_FJT = 3,      // parseFJTableDataType
};

// One field of a data file as the compile engine meets it, before its bytes
// are laid onto the image.
typedef struct FwAreaField {
  const char *FileName;  // as given to the compile
  uint32_t Line;         // 1-based line number
  uint16_t Type;         // TemplateFieldType word with the keyword bit
  uint32_t ByteOffset;   // where the field's bytes go
  uint32_t Count;        // bytes the field writes now
  const uint8_t *Bytes;  // those bytes (numeric: all packed bytes, the held one last)
  uint32_t BytesLen;     // bytes at Bytes (numeric: Count, plus 1 when a byte is held)
  uint32_t Value;        // numeric: the value of the line
  uint32_t Width;        // numeric: width in bits
} FwAreaField;

// A hook answers 0 to lay the field down, FWAREA_HOOK_SKIP to keep the image's
// bytes there (the offset still advances), anything else to stop the compile
// with that status. The image is the compile's working copy.
#define FWAREA_HOOK_SKIP 0xFFFFFFFFu
typedef uint32_t (*FwAreaFieldHook)(void *context, const FwAreaField *field, uint8_t *image,
                                    uint32_t size);

typedef struct FwAreaCompileResult {
  uint32_t EndOffset;  // byte offset reached (a held byte not counted)
  uint32_t Fields;     // field lines laid down or skipped
} FwAreaCompileResult;

// The longest data file of a region of size bytes: a line of at most 99
// characters and its line end for every byte, and 64 KiB of headers and
// comments.
uint64_t FwAreaDataFileLimit(uint32_t size);

// Lays a data file onto buffer (size bytes) field by field. The buffer is
// changed only when the whole file compiles (status 0); on any refusal it is
// left as it was and GetFwAreaLastError names the file and line.
// The file is measured first: one longer than FwAreaDataFileLimit(size) is
// refused unread (13).
// Statuses: 0 done, 1 file cannot be opened, 2 read error, 13 empty file or too long,
// 15 malformed line (a numeric field without a value, a field of no bytes, a
// field beyond the buffer, an over-long line), 115 no memory, or the hook's.
uint32_t FwAreaCompileFile(const char *path, uint32_t keywordTable, uint8_t *buffer, uint32_t size,
                           FwAreaFieldHook hook, void *context, FwAreaCompileResult *result);
// The same over an open stream; name is used in refusals.
uint32_t FwAreaCompileStream(FILE *file, const char *name, uint32_t keywordTable, uint8_t *buffer,
                             uint32_t size, FwAreaFieldHook hook, void *context,
                             FwAreaCompileResult *result);

// The generic compile with no keyword handling. adapter is only checked for
// presence (8 without one).
uint32_t updateBufferFromHex32File(const void *adapter, const char *path, uint8_t *buffer,
                                   uint32_t size);

// ---- Writer ----

void initialize_FwAreaOffset(FwAreaOffset *cursor);
void inc_FwAreaOffset(int bytes, int bits, FwAreaOffset *cursor);
int RetrieveFwAreaData(const uint8_t *buffer, const FwAreaOffset *cursor, int bitIndex, int16_t order);

// Advances the template to its next field line, copying comment lines to out
// (when given). Returns g_curStr holding the line's output prefix, with the
// field's size in bytes and bits, or null at the end of the template or on a
// failure (g_fwAreaWriteFailed then set).
char *BuildFwAreaPrefixStringFromFile(FILE *templateFile, FILE *out, int *bytes, int *bits,
                                      uint32_t ssdid, uint32_t ssvid);

// Writes buffer (size bytes) as a data file through the template. The output
// file is replaced only when the whole template was walked. 0 done, 1 template
// or output cannot be opened, 115 no memory, 11 the template walk failed (a
// malformed template line, or a field beyond the buffer).
uint32_t WriteFwAreaBufferToFile(const uint8_t *buffer, const char *templatePath,
                                 const char *outputPath, uint32_t ssdid, uint32_t ssvid,
                                 uint32_t size);
// The same between open streams (out receives lines as they are made).
uint32_t FwAreaWriteStream(const uint8_t *buffer, uint32_t size, FILE *templateFile, FILE *out,
                           uint32_t ssdid, uint32_t ssvid);
// The writer of the MPI configuration and DCBX data files of converged
// adapters (cnacfg/MpiDataFile.h), the converged board configuration's too:
// 0; 1 template or output cannot be opened; 11 a template line error or a
// field beyond the buffer; 115 no memory. The output is replaced only when whole.
uint32_t WriteMpiBufferToFile(const uint8_t *buffer, const char *templatePath, const char *outputPath,
                              uint32_t ssdid, uint32_t ssvid, uint32_t size);

// "<file>: line <n>: <reason>" of the last refusal ("" when none yet).
const char *GetFwAreaLastError(void);

}  // extern "C"

namespace fwarea {

// The bytes of a data file as they were read.
struct DataFileText {
  std::unique_ptr<char[]> bytes;
  size_t length = 0;
};

// The whole data file at path, for a region of size bytes, measured before
// it is read as FwAreaCompileFile measures it: 0; 1 it cannot be opened;
// 2 read error; 13 empty, or longer than any data file of the region;
// 115 no region (size 0). *status (when given) is the file's as it was read.
uint32_t ReadDataFile(const char *path, uint32_t size, DataFileText &text, struct stat *status = nullptr);

// FwAreaCompileStream over a data file held in memory (name names it in
// refusals). buffer may be null for a walk whose hook lays no field down
// (a field laid down without a buffer is refused with 115).
uint32_t CompileDataText(const DataFileText &text, const char *name, uint32_t keywordTable, uint8_t *buffer,
                         uint32_t size, FwAreaFieldHook hook, void *context, FwAreaCompileResult *result);

}  // namespace fwarea
