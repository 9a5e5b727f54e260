// Template lookup, shared buffers, tokenizer and field readers of the ".dat"
// data file format.
#include "flashcfg/TemplateDataFile.h"

#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "flashcfg/FwAreaSupport.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

extern "C" {
uint8_t *g_ptrOptionROMData = nullptr;
uint8_t *g_ptrOptionROMBufferReadFromFile = nullptr;
uint16_t g_fwAreaDataType = 0;
uint16_t g_hex32DataType = 0;
uint8_t g_fwAreaNumBuf[512];
uint32_t g_fwAreaNumBufLen = 0;
uint32_t g_fwAreaNumBits = 0;
char g_curStr[256];
uint32_t g_fwAreaStringField = 0;
uint16_t g_fwAreaWriteFailed = 0;
}

namespace {

using fwarea::IsBlank;
using fwarea::IsHexDigit;

const uint32_t kMakerVendorId = 0x1D7A;
uint32_t g_lastNumericValue = 0;
const size_t kMaxLine = 255;

const char *const kTemplateNames[] = {
    "fwarea.dat",          "brenlow_fwarea_a0.dat", "brenlow_fwarea.dat",  "serdes_table.dat",
    "",                    "serdes_table_32.dat",   "fwarea97.dat",        "serdes_table_orvia.dat",
    "pfwa75xx.dat",        "fbc75xx.dat",           "fwa77xx.dat",         "fbc77xx.dat",
};

struct Keyword {
  const char *text;
  uint16_t bit;
};

// Firmware preload, SerDes and FC board configuration tables.
const Keyword kTableA[] = {
    {"checksum", 0x20},
    {"serial number", 0x10},
    {"length (dwords)", 0x10},
    {"subsystem vendor id", 0x40},
    {"subsystem device id", 0x80},
    {"signature", 0x100},
    {"file version minor", 0x200},
    {"file version major", 0x400},
    {"file version subminor", 0x800},
    {"No of Serdes Entries", 0x1000},
    {"Training Optical Local FEC Enable", 0x2000},
    {"HostFECsupport", 0x2000},
    {"Training enable", 0x8000},
    {"BB_SC_N enable", 0x4000},
    {"BB_SC_N", 0x10},
};

// PEP board configuration, flash layout table, converged board configuration.
const Keyword kTableB[] = {
    {"checksum", 0x10},
    {"version", 0x20},
    {"feature_exclusive", 0x40},
    {"subsystem vendor ID", 0x1000},
    {"subsystem device id", 0x2000},
    {"Signature", 0x80},
};

// Flash jump table.
const Keyword kTableFJT[] = {
    {"checksum", 0x10},
    {"subsystem vendor ID", 0x20},
    {"subsystem device id", 0x40},
    {"FJT Signature ", 0x80},
    {"Minor Version Number", 0x100},
    {"Test Version Number", 0x800},
    {"Major Version Number", 0x200},
    {"SubMinor Version Number", 0x400},
};

// Each table's keywords, lower-cased once (one set per table).
template <const auto &Table>
const fwarea::KeywordSet *SetOf() {
  static const fwarea::KeywordSet set(Table);
  return &set;
}

bool IsRegularFile(const char *path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool CanOpen(const char *path) {
  if (!IsRegularFile(path)) return false;
  FILE *f = CoreOpenRegularStream(path, "r", 0);
  if (!f) return false;
  fclose(f);
  return true;
}

bool IsComment(const char *line) { return !line || line[0] == ';' || strlen(line) <= 10; }

// Classifies the line; answers the field position and stores the type word.
int16_t Classify(char *line, const Keyword *table, const fwarea::KeywordSet *keywords, uint16_t *type) {
  if (!line) {
    *type = TEMPLATE_FIELD_COMMENT;
    return 0;
  }
  ignoreWhiteSpace(line);
  if (IsComment(line)) {
    *type = TEMPLATE_FIELD_COMMENT;
    return 0;
  }
  int bracket = GetIndex(line, '[', 0);
  if (bracket < 0) {
    *type = 0;
    return 0;
  }
  int pos = bracket + 1;
  while (IsBlank(line[pos])) ++pos;
  uint16_t word = line[pos] == '"' ? TEMPLATE_FIELD_STRING : TEMPLATE_FIELD_NUMBER;
  const int k = keywords ? keywords->First(line) : -1;
  if (k >= 0) word |= table[k].bit;
  *type = word;
  return static_cast<int16_t>(pos);
}

uint32_t BitLength(uint32_t v) { return v ? 32 - static_cast<uint32_t>(__builtin_clz(v)) : 0; }

}  // namespace

uint32_t fwarea::LastNumericValue() { return g_lastNumericValue; }

extern "C" {

// ---- Template lookup and shared buffers ----

uint32_t FindFWAreaTemplateDir(char *path, uint32_t ssdid, uint32_t ssvid, uint32_t templateType) {
  if (!path) return 194;
  const char *name =
      templateType < sizeof kTemplateNames / sizeof kTemplateNames[0] ? kTemplateNames[templateType] : "";
  const char *dir = fwarea::InstallationDir();
  char candidate[256];
  int n;
  if (ssvid == kMakerVendorId)
    n = snprintf(candidate, sizeof candidate, "%s/%s/x%04x_%s", dir, "data", ssdid, name);
  else
    n = snprintf(candidate, sizeof candidate, "%s/%s/x%04x_x%04x_%s", dir, "data", ssvid, ssdid, name);
  int m = snprintf(path, 256, "%s/%s/%s", dir, "data", name);
  if (!*name) {
    fwarea::Debug("FindFWAreaTemplateDir: template type %u has no file", templateType);
    return 194;
  }
  // A cut path would name some other file: such a candidate is not tried.
  if (n > 0 && n < static_cast<int>(sizeof candidate) && CanOpen(candidate)) {
    snprintf(path, 256, "%s", candidate);
    fwarea::Debug("FindFWAreaTemplateDir: using %s", path);
    return 0;
  }
  if (m > 0 && m < 256 && CanOpen(path)) {
    fwarea::Debug("FindFWAreaTemplateDir: using %s", path);
    return 0;
  }
  fwarea::Debug("FindFWAreaTemplateDir: no template %s for %04x/%04x", name, ssvid, ssdid);
  return 194;
}

uint8_t *GetOptionRomRegionBuffer(void) { return g_ptrOptionROMData; }

void FreeOptionRomRegionBuffer(void) {
  if (g_ptrOptionROMData) CoreFree(g_ptrOptionROMData);
  g_ptrOptionROMData = nullptr;
}

uint8_t *GetOptionRomBufferReadFromFile(void) { return g_ptrOptionROMBufferReadFromFile; }

void FreeOptionRomBufferReadFromFile(void) {
  if (g_ptrOptionROMBufferReadFromFile) CoreFree(g_ptrOptionROMBufferReadFromFile);
  g_ptrOptionROMBufferReadFromFile = nullptr;
}

// ---- Tokenizer ----

int GetIndex(const char *line, char ch, int start) {
  if (!line || start < 0) return -1;
  size_t len = strlen(line);
  if (static_cast<size_t>(start) >= len) return -1;
  const char *p = static_cast<const char *>(memchr(line + start, ch, len - start));
  return p ? static_cast<int>(p - line) : -1;
}

void ignoreWhiteSpace(char *line) {
  if (!line) return;
  size_t skip = 0;
  while (IsBlank(line[skip])) ++skip;
  size_t len = strlen(line + skip);
  if (len > kMaxLine) len = kMaxLine;
  memmove(line, line + skip, len);
  line[len] = 0;
}

int16_t parseFwAreaDataType(char *line) {
  return Classify(line, kTableA, SetOf<kTableA>(), &g_fwAreaDataType);
}

int16_t parseOrviaBoardConfigDataType(char *line) {
  return Classify(line, kTableB, SetOf<kTableB>(), &g_fwAreaDataType);
}

int16_t parseFJTableDataType(char *line) {
  return Classify(line, kTableFJT, SetOf<kTableFJT>(), &g_fwAreaDataType);
}

int16_t parseHex32DataType(char *line) { return Classify(line, nullptr, nullptr, &g_hex32DataType); }

uint16_t getFwAreaDataType(void) { return g_fwAreaDataType; }
uint16_t getHex32DataType(void) { return g_hex32DataType; }

// ---- String fields ----

int getFwAreaDataCharSize(const char *line, int fieldPos) {
  if (!line || fieldPos < 0 || static_cast<size_t>(fieldPos) >= strlen(line)) return 0;
  const char *p = line + fieldPos + 1;
  while (IsBlank(*p)) ++p;
  long n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    if (n > INT_MAX / 10) return INT_MAX / 10;  // far beyond any field; the caller refuses it
  }
  return static_cast<int>(n);
}

void getFwAreaDataChar(const char *line, int len, char *dest) {
  if (!line || !dest || len <= 0 || len > 512) return;
  int q = -1;
  for (int i = 0; i < 3; ++i) {
    q = GetIndex(line, '"', q + 1);
    if (q < 0) return;
  }
  int end = GetIndex(line, '"', q + 1);
  if (end < 0) return;
  if (end - q - 1 == len) memcpy(dest, line + q + 1, len);
}

// ---- Numeric fields ----

int getFwAreaDataNumSize(const char *line, int fieldPos) {
  if (!line || fieldPos < 0) return 0;
  int dash = GetIndex(line, '-', fieldPos);
  if (dash < 0) return 0;
  int start = dash + 1;
  while (IsBlank(line[start])) ++start;
  int end = GetIndex(line, ']', 0);
  if (end < start) return 0;  // no "]" after the bound, or one before it
  char text[kMaxLine + 1];
  size_t len = static_cast<size_t>(end - start);
  if (len > kMaxLine) len = kMaxLine;
  memcpy(text, line + start, len);
  text[len] = 0;
  uint32_t high;
  if (strchr(text, 'h')) {
    high = fwarea::HexToDec(text, len ? len - 1 : 0);
  } else {
    errno = 0;
    long long v = strtoll(text, nullptr, 10);
    high = static_cast<uint32_t>(static_cast<unsigned long long>(v));
  }
  return static_cast<int>(BitLength(high));
}

int getFwAreaDataNumBufSize(const char *line, int width, uint8_t heldByte, int heldBits) {
  if (!line) return -1;
  int eq = GetIndex(line, '=', 0);
  size_t start = eq < 0 ? 0 : static_cast<size_t>(eq) + 1;
  size_t len = strlen(line);
  while (start < len && IsBlank(line[start])) ++start;
  size_t last = len;
  for (size_t i = len; i-- > start;) {
    if (IsHexDigit(line[i])) {
      last = i;
      break;
    }
  }
  if (last == len) return -1;
  uint32_t value = fwarea::HexToDec(line + start, last - start + 1);
  g_lastNumericValue = value;
  if (width < 0) width = 0;
  if (width > 32) width = 32;
  if (heldBits < 0) heldBits = 0;
  if (heldBits > 7) heldBits = 7;
  // Combined in 64 bits: a 32-bit value moved past a held byte keeps its top.
  uint64_t combined = (static_cast<uint64_t>(value) << heldBits) | heldByte;
  uint32_t total = static_cast<uint32_t>(heldBits + width);
  uint32_t bytes = (total + 7) / 8;
  for (uint32_t i = 0; i < bytes; ++i) g_fwAreaNumBuf[i] = static_cast<uint8_t>(combined >> (8 * i));
  g_fwAreaNumBufLen = bytes;
  g_fwAreaNumBits = total % 8;
  return static_cast<int>(bytes);
}

int getFwAreaDataNum(uint8_t *dest) {
  if (!dest) return 0;
  memcpy(dest, g_fwAreaNumBuf, g_fwAreaNumBufLen);
  return static_cast<int>(g_fwAreaNumBufLen);
}

int getFwAreaDataNumBufUsed(void) { return static_cast<int>(g_fwAreaNumBits); }

}  // extern "C"
