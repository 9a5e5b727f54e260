// Tokenizer, compilers, checksum word, packed serial number and template
// lookup of the NVRAM data files.
#include "nvram/NvramDataFile.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ByteOrder.h"
#include "core/ChipFamily.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "core/TemplateLine.h"
#include "core/VpdRecord.h"
#include "nvram/HbaParams.h"
#include "nvram/NvramVarAccess.h"
#include "output/EngineServices.h"

extern "C" {
NOVRAMProgOption NOVRAMProgOptionTable[NOVRAM_OPT_ROWS] = {
    {"SerialNo", "SN", 12345, ""},
    {"MultiPort", "MP", 0, ""},
    {"DateCode", "DC", 0, ""},
};
}

namespace {

const uint32_t kMakerVendorId = 0x1D7A;
const size_t kLineCap = 256;

// State of the last parsed line.
uint16_t g_dataType = 0;
uint8_t g_numBuf[8];
int g_numBufLen = 0;
int g_numBufUsed = 0;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The keywords, searched case-sensitively in this order; the first found
// sets its bit.
struct Keyword {
  const char *text;
  uint16_t bit;
};
const Keyword kKeywords[] = {
    {"checksum", NVRAM_FIELD_CHECKSUM},
    {"serial number", NVRAM_FIELD_SERIAL},
    {"subsystem vendor ID", NVRAM_FIELD_SUBSYS_VENDOR},
    {"subsystem device ID", NVRAM_FIELD_SUBSYS_DEVICE},
};

// A decimal number made of the characters [begin, end) only; an optional
// sign first. false for anything else or a value beyond 64 bits' reach.
bool DecimalOf(const char *begin, const char *end, int64_t &out) {
  bool negative = false;
  if (begin < end && (*begin == '-' || *begin == '+')) negative = *begin++ == '-';
  if (begin == end) return false;
  int64_t v = 0;
  for (const char *p = begin; p < end; ++p) {
    if (!IsDigit(*p)) return false;
    if (v > (INT64_MAX - 9) / 10) return false;
    v = v * 10 + (*p - '0');
  }
  out = negative ? -v : v;
  return true;
}

int BitLength(uint64_t v) {
  int n = 0;
  while (v) {
    ++n;
    v >>= 1;
  }
  return n;
}

// Width and bounds of a number field: 0, or -1 for bounds that are not
// decimal numbers or a width beyond 32 bits.
int NumberBounds(const char *line, int typeIndex, int &width, int64_t &low, int64_t &high) {
  width = 0;
  low = high = 0;
  int dash = indexOf(line, '-', typeIndex);
  if (dash < 0) return 0;
  int start = dash + 1;
  while (IsBlank(line[start])) ++start;
  int close = indexOf(line, ']', 0);
  if (close < start) return -1;
  const char *end = line + close;
  while (end > line + start && IsBlank(end[-1])) --end;
  if (!DecimalOf(line + start, end, high)) return -1;
  const char *lb = line + typeIndex;
  const char *le = line + dash;
  while (lb < le && IsBlank(*lb)) ++lb;
  while (le > lb && IsBlank(le[-1])) --le;
  if (!DecimalOf(lb, le, low)) low = 0;
  width = BitLength(static_cast<uint64_t>(high < 0 ? -high : high));
  return width > static_cast<int>(NVRAM_NUMBER_MAX_BITS) ? -1 : 0;
}

// The value text of a number line: from the first non-blank after '=' to the
// last decimal digit. 0, -1 without a digit, -2 when not a decimal number.
int NumberValue(const char *line, int64_t &value) {
  int eq = indexOf(line, '=', 0);
  if (eq < 0) return -1;
  const char *p = line + eq + 1;
  while (IsBlank(*p)) ++p;
  const char *last = nullptr;
  for (const char *q = p; *q; ++q)
    if (IsDigit(*q)) last = q;
  if (!last) return -1;
  return DecimalOf(p, last + 1, value) ? 0 : -2;
}

int StringSize(const char *line, int typeIndex) {
  const char *p = line + typeIndex + 1;
  while (IsBlank(*p)) ++p;
  int64_t n = 0;
  for (; IsDigit(*p); ++p)
    if (n < 100000) n = n * 10 + (*p - '0');
  return static_cast<int>(n);
}

using hbacore::Le32;

enum class Road { Port, Global, Iscsi, Mfg };

const char *RoadName(Road road) {
  switch (road) {
    case Road::Port: return "updateNvramBuffer";
    case Road::Global: return "updateGlobalNvramBuffer";
    case Road::Mfg: return "ZMFGUpdateNvramBuffer";
    default: return "updateIscsiNvramBuffer";
  }
}

}  // namespace

namespace hbacore {

// The file measured, never read through: 0 (rewound), 2 when it cannot be
// measured, 6 when it holds fewer bytes than the image, 13 when it is
// larger than any data file of an image.
int32_t CheckFile(FILE *f, uint32_t size) {
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return NVRAM_FILE_READ_ERROR;
  if (static_cast<uint64_t>(st.st_size) < size) return NVRAM_FILE_TOO_SHORT;
  if (static_cast<uint64_t>(st.st_size) > NVRAM_DATA_FILE_MAX) {
    PADMLogMessage(CORE_MSG_DEBUG, "NVRAM data file of %lld bytes, at most %u are read",
                   static_cast<long long>(st.st_size), static_cast<unsigned>(NVRAM_DATA_FILE_MAX));
    return NVRAM_FILE_SIZE_MISMATCH;
  }
  rewind(f);
  return 0;
}

// The serial text the compile programs: the last six characters of the
// given text, or characters 7 to 12 of the adapter's VPD serial number.
int32_t SerialText(SDMDevice *device, const char *given, char out[7]) {
  std::string text = given ? given : "";
  if (text.empty()) {
    char vpd[33] = {0};
    int st = retrieveSpecificVpdField(device, "SN", vpd, sizeof vpd);
    if (st != 0) return st;
    text = vpd;
    if (text.size() < 13) return NVRAM_FILE_INVALID_SERIAL;
    text = text.substr(7, 6);
  } else if (text.size() >= 6) {
    text = text.substr(text.size() - 6);
  }
  if (text.size() < 6) return NVRAM_FILE_INVALID_SERIAL;
  memcpy(out, text.c_str(), 7);
  return 0;
}

}  // namespace hbacore

namespace {

using hbacore::CheckFile;
using hbacore::SerialText;

struct Compile {
  Compile(Road r, SDMDevice *d, uint32_t s, int32_t f) : road(r), device(d), size(s), force(f) {}
  Road road;
  SDMDevice *device;
  uint32_t size;
  int32_t force;
  uint32_t ssvid = 0, ssdid = 0;
  std::vector<uint8_t> image;
  uint32_t offset = 0;
  uint8_t pending = 0;
  int pendingBits = 0;
  bool serialSeen = false;
  int64_t serialOffset = 0;
  int64_t serialBits = 0;
  bool checksumSeen = false;
  int64_t checksumAt = 0;  // port: field start; global: last byte stored
  const uint8_t *reference = nullptr;  // manufacturing: the image being replaced

  // Stores n bytes at the running offset: false when they would pass the image.
  bool Store(const uint8_t *bytes, uint32_t n) {
    if (n > size - offset) return false;
    memcpy(image.data() + offset, bytes, n);
    offset += n;
    return true;
  }

  int32_t IdCheck(uint16_t type, uint32_t fileValue) {
    if (road == Road::Iscsi) return 0;
    const bool vendor = type & NVRAM_FIELD_SUBSYS_VENDOR;
    const uint32_t mine = vendor ? ssvid : ssdid;
    PADMLogMessage(CORE_MSG_DEBUG, "%s: subsystem %s id file 0x%04x adapter 0x%04x", RoadName(road),
                   vendor ? "vendor" : "device", fileValue, mine);
    if (fileValue == mine) return 0;
    if (vendor && fileValue == 0 && bUpdateGlobalNVRAM) return 0;
    if (force) return 0;
    return NVRAM_FILE_WRONG_ADAPTER;
  }

  int32_t Line(char *line, size_t length) {
    hbacore::NvramFieldLine f;
    if (hbacore::ParseNvramLine(line, length, f) != 0) return NVRAM_FILE_INVALID_DATA;
    if (f.type & NVRAM_FIELD_COMMENT || !(f.type & (NVRAM_FIELD_STRING | NVRAM_FIELD_NUMBER))) return 0;
    if (f.type & NVRAM_FIELD_STRING) {
      if (f.width > 0) {
        uint8_t text[NVRAM_STRING_MAX] = {0};
        getDataChar(line, f.width, reinterpret_cast<char *>(text));
        if (!Store(text, static_cast<uint32_t>(f.width))) return NVRAM_FILE_SIZE_MISMATCH;
      }
    } else {
      int n = getDataNumBufSize(line, f.width, pending, pendingBits);
      if (n < 0) return NVRAM_FILE_INVALID_DATA;
      uint8_t bytes[8];
      getDataNum(bytes);
      if (f.type & (NVRAM_FIELD_SUBSYS_VENDOR | NVRAM_FIELD_SUBSYS_DEVICE)) {
        uint32_t fileValue = n >= 2 ? bytes[0] | bytes[1] << 8 : (n == 1 ? bytes[0] : 0);
        if (int32_t st = IdCheck(f.type, fileValue)) return st;
      }
      if (f.type & NVRAM_FIELD_CHECKSUM && (road == Road::Port || road == Road::Mfg)) {
        checksumSeen = true;
        checksumAt = offset;
      }
      int used = getDataNumBufUsed();
      int complete = used ? n - 1 : n;
      if (!Store(bytes, static_cast<uint32_t>(complete))) return NVRAM_FILE_SIZE_MISMATCH;
      pending = used ? bytes[n - 1] : 0;
      pendingBits = used;
      if (f.type & NVRAM_FIELD_CHECKSUM && road == Road::Global) {
        checksumSeen = true;
        checksumAt = static_cast<int64_t>(offset) - 1;
      }
    }
    if (f.type & NVRAM_FIELD_SERIAL) {
      if (!serialSeen) {
        serialSeen = true;
        serialOffset = static_cast<int64_t>(offset) - 1;
        serialBits = f.width;
      } else {
        serialBits += f.width;
      }
    }
    return 0;
  }

  int32_t Serial(const char *serialText, int32_t programSerial) {
    const int64_t count = serialBits / 8;
    if (count == 0 && !programSerial) return 0;
    if (count > 3) {
      // Only the last three bytes of a longer area hold the number.
      if (serialOffset < 0 || serialOffset + count > size) return NVRAM_FILE_INVALID_DATA;
      memset(image.data() + serialOffset, 0, static_cast<size_t>(count - 3));
      serialOffset += count - 3;
    }
    if (!programSerial) return 0;
    // The number goes only where the file describes it, inside the image.
    if (!serialSeen || serialOffset < 0 || serialOffset + 3 > size) return NVRAM_FILE_INVALID_DATA;
    const int32_t multiPort = NOVRAMProgOptionTable[NOVRAM_OPT_MULTIPORT].value;
    if (multiPort && serialOffset < 4) return NVRAM_FILE_INVALID_DATA;
    char text[7];
    if (int32_t st = SerialText(device, serialText, text)) return st;
    uint32_t value = 0;
    if (int32_t st = NvramSerialValueOfText(text, &value)) return st;
    NvramPackSerial(value, NOVRAMProgOptionTable[NOVRAM_OPT_DATECODE].value, multiPort,
                    image.data() + serialOffset);
    if (multiPort) image[static_cast<size_t>(serialOffset - 4)] = 1;
    return 0;
  }

  int32_t Checksum() {
    if (road == Road::Iscsi) return 0;
    if (!checksumSeen) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: no checksum field", RoadName(road));
      return NVRAM_FILE_INVALID_DATA;
    }
    // Port: the checksum word ends at the last checksum field (two 16-bit
    // fields); global: at the last byte stored by the last checksum line.
    const int64_t word = road == Road::Global ? checksumAt - 3 : checksumAt - 2;
    return NvramSealChecksumWord(image.data(), size, word);
  }

  int32_t Run(const char *path, const char *serialText, uint8_t *out, int32_t programSerial) {
    if (!device) return NVRAM_FILE_NO_DEVICE;
    if (road == Road::Mfg) {
      // The manufacturing compile checks the ids of the image it replaces.
      if (!reference) return NVRAM_FILE_OPEN_FAILED;
      ssdid = nvramvar::Get(device, reference, NVRAMVarSubsystemDeviceId);
      ssvid = nvramvar::Get(device, reference, NVRAMVarSubsystemVendorId);
    } else if (road != Road::Iscsi) {
      ssdid = nvramvar::Get(device, device->DeviceCurrentNVRAM, NVRAMVarSubsystemDeviceId);
      ssvid = nvramvar::Get(device, device->DeviceCurrentNVRAM, NVRAMVarSubsystemVendorId);
    }
    if (!path || !out || size == 0) return NVRAM_FILE_OPEN_FAILED;
    FILE *f = CoreOpenRegularStream(path, "r", 0);
    if (!f) return NVRAM_FILE_OPEN_FAILED;
    int32_t st = CheckFile(f, size);
    if (st == 0) {
      // Compiled on a copy: the caller's image changes only on success.
      image.assign(out, out + size);
      char line[kLineCap];
      size_t length = 0;
      const hbacore::LineForm form = hbacore::NvramLines(sizeof line);
      while (st == 0 && hbacore::ReadTextLine(f, form, line, nullptr, &length) == hbacore::LineRead::kLine)
        st = Line(line, length);
      if (st == 0 && ferror(f)) st = NVRAM_FILE_READ_ERROR;
    }
    fclose(f);
    if (st == 0 && serialBits % 8 != 0) st = NVRAM_FILE_INVALID_DATA;
    if (st == 0 && road != Road::Iscsi && road != Road::Mfg) st = Serial(serialText, programSerial);
    if (st == 0 && offset != size) st = NVRAM_FILE_SIZE_MISMATCH;
    if (st == 0) st = Checksum();
    if (st == 0) memcpy(out, image.data(), size);
    PADMLogMessage(CORE_MSG_DEBUG, "%s: %s returns %d", RoadName(road), path, static_cast<int>(st));
    return st;
  }
};

}  // namespace

namespace hbacore {

int32_t ParseNvramLine(char *line, size_t length, NvramFieldLine &out) {
  out = NvramFieldLine{};
  out.typeIndex = parseDataType(line);
  out.type = getDataType();
  if (out.type & NVRAM_FIELD_COMMENT) return 0;
  // A field line is read whole: one too long for a line is refused, never
  // split into further lines.
  if (length > NVRAM_LINE_MAX && out.type & (NVRAM_FIELD_STRING | NVRAM_FIELD_NUMBER))
    return NVRAM_FILE_INVALID_DATA;
  line[strcspn(line, "\r\n")] = 0;
  if (out.type & NVRAM_FIELD_STRING) {
    int declared = getDataCharSize(line, out.typeIndex);
    const int cap = static_cast<int>(NVRAM_STRING_MAX);
    out.width = declared <= 0 ? 0 : (declared > cap ? cap : declared);
  } else if (out.type & NVRAM_FIELD_NUMBER) {
    if (NumberBounds(line, out.typeIndex, out.width, out.low, out.high) != 0) return NVRAM_FILE_INVALID_DATA;
    if (NumberValue(line, out.value) != 0) return NVRAM_FILE_INVALID_DATA;
    const uint64_t max = out.width >= 64 ? UINT64_MAX : (uint64_t{1} << out.width) - 1;
    if (out.value < 0 || static_cast<uint64_t>(out.value) > max) return NVRAM_FILE_INVALID_DATA;
  }
  return 0;
}

}  // namespace hbacore

extern "C" {

int indexOf(const char *text, char ch, int start) {
  if (!text || start < 0) return -1;
  size_t len = strlen(text);
  if (static_cast<size_t>(start) > len) return -1;
  const char *p = static_cast<const char *>(memchr(text + start, ch, len - start));
  return p ? static_cast<int>(p - text) : -1;
}

int parseDataType(char *line) {
  g_dataType = 0;
  if (!line) return 0;
  skipWhiteSpace(line);
  if (line[0] == ';' || strlen(line) <= 10) {
    g_dataType = NVRAM_FIELD_COMMENT;
    return 0;
  }
  uint16_t keyword = 0;
  for (const Keyword &k : kKeywords)
    if (strstr(line, k.text)) {
      keyword = k.bit;
      break;
    }
  int bracket = indexOf(line, '[', 0);
  if (bracket < 0) {
    g_dataType = keyword;
    return 0;
  }
  int pos = bracket + 1;
  while (IsBlank(line[pos])) ++pos;
  g_dataType = static_cast<uint16_t>(keyword | (line[pos] == '"' ? NVRAM_FIELD_STRING : NVRAM_FIELD_NUMBER));
  return pos;
}

uint16_t getDataType(void) { return g_dataType; }

int getDataCharSize(const char *line, int typeIndex) {
  if (!line || typeIndex < 0 || static_cast<size_t>(typeIndex) >= strlen(line)) return 0;
  return StringSize(line, typeIndex);
}

void getDataChar(const char *line, int len, char *out) {
  if (!line || !out || len <= 0) return;
  int q = -1;
  for (int i = 0; i < 3; ++i) {
    q = indexOf(line, '"', q + 1);
    if (q < 0) return;
  }
  int end = indexOf(line, '"', q + 1);
  if (end >= 0 && end - q - 1 == len) memcpy(out, line + q + 1, static_cast<size_t>(len));
}

int getDataNumSize(const char *line, int typeIndex) {
  if (!line || typeIndex < 0) return 0;
  int width;
  int64_t low, high;
  return NumberBounds(line, typeIndex, width, low, high) == 0 ? width : 0;
}

int getDataNumBufSize(const char *line, int width, uint8_t pendingByte, int pendingBits) {
  g_numBufLen = g_numBufUsed = 0;
  if (!line) return -1;
  int64_t value = 0;
  int st = NumberValue(line, value);
  if (st != 0) return st;
  if (width < 0 || width > static_cast<int>(NVRAM_NUMBER_MAX_BITS) || value < 0 ||
      static_cast<uint64_t>(value) > (uint64_t{1} << width) - 1)
    return -2;
  if (pendingBits < 0 || pendingBits > 7) pendingBits = 0;
  const uint64_t combined = static_cast<uint64_t>(value) << pendingBits |
                            (pendingByte & ((1u << pendingBits) - 1));
  const int total = pendingBits + width;
  g_numBufLen = (total + 7) / 8;
  g_numBufUsed = total % 8;
  for (int i = 0; i < g_numBufLen; ++i) g_numBuf[i] = static_cast<uint8_t>(combined >> (8 * i));
  return g_numBufLen;
}

int getDataNumBufUsed(void) { return g_numBufUsed; }

int getDataNum(uint8_t *out) {
  if (!out) return 0;
  memcpy(out, g_numBuf, static_cast<size_t>(g_numBufLen));
  return g_numBufLen;
}

int32_t NvramSealChecksumWord(uint8_t *image, uint32_t size, int64_t wordOffset) {
  if (!image || size % 4 != 0 || wordOffset < 0 || wordOffset % 4 != 0 || wordOffset + 4 > size)
    return NVRAM_FILE_INVALID_DATA;
  memset(image + wordOffset, 0, 4);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < size; i += 4) sum += Le32(image + i);
  const uint32_t check = 0u - sum;
  for (int k = 0; k < 4; ++k) image[wordOffset + k] = static_cast<uint8_t>(check >> (8 * k));
  return 0;
}

int32_t NvramSerialValueOfText(const char *text, uint32_t *value) {
  if (!text || !value || strlen(text) < 6) return NVRAM_FILE_INVALID_SERIAL;
  const char letter = static_cast<char>(tolower(static_cast<unsigned char>(text[0])));
  if (letter < 'a' || letter > 'u') return NVRAM_FILE_INVALID_SERIAL;
  uint32_t digits = 0;
  for (int i = 1; i < 6; ++i) {
    if (!IsDigit(text[i])) return NVRAM_FILE_INVALID_SERIAL;
    digits = digits * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  const uint32_t v = static_cast<uint32_t>(letter - 'a') * 100000u + digits;
  if (v > 0x1FFFFF) return NVRAM_FILE_INVALID_SERIAL;
  *value = v;
  return 0;
}

void NvramPackSerial(uint32_t value, int32_t dateCode, int32_t multiPort, uint8_t out[3]) {
  out[0] = static_cast<uint8_t>((value >> 16) & 0x1F);
  if (dateCode >= 525 && dateCode <= 9699) out[0] |= 0x80;
  if (multiPort) out[0] |= 0x20;
  out[1] = static_cast<uint8_t>(value);
  out[2] = static_cast<uint8_t>(value >> 8);
}

int32_t updateNvramBuffer(SDMDevice *device, const char *path, const char *serialText, uint8_t *image,
                          uint32_t size, int32_t programSerial, int32_t force) {
  Compile c(Road::Port, device, size, force);
  return c.Run(path, serialText, image, programSerial);
}

int32_t updateGlobalNvramBuffer(SDMDevice *device, const char *path, const char *serialText, uint8_t *image,
                                uint32_t size, int32_t programSerial, int32_t force) {
  Compile c(Road::Global, device, size, force);
  return c.Run(path, serialText, image, programSerial);
}

int32_t ZMFGUpdateNvramBuffer(SDMDevice *device, const char *path, uint8_t *newImage, const uint8_t *referenceImage,
                              uint32_t size, int32_t force) {
  Compile c(Road::Mfg, device, size, force);
  c.reference = referenceImage;
  return c.Run(path, nullptr, newImage, 0);
}

int32_t updateIscsiNvramBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size, int32_t) {
  Compile c(Road::Iscsi, device, size, 0);
  return c.Run(path, nullptr, buffer, 0);
}

int32_t FindNVRAMDir(SDMDevice *device, char *path, uint32_t pathSize, uint32_t ssdid, uint32_t ssvid) {
  if (!device || !path || pathSize == 0) return 0;
  struct Stem {
    const char *stem, *fallback;
  };
  const AdapterFamilyTraits *family = CoreDeviceFamily(device);
  Stem s{"nvram41fc.dat", "nvram41fc.dat"};
  if (family->nvramTemplate) s = {family->nvramTemplate, family->nvramDefaultTemplate};
  char ids[16];
  if (ssvid == kMakerVendorId) snprintf(ids, sizeof ids, "x%04x", ssdid & 0xFFFF);
  else snprintf(ids, sizeof ids, "x%04xx%04x", ssvid & 0xFFFF, ssdid & 0xFFFF);
  const char *dir = PADMGetInstallationDir();
  if (!dir) dir = "";
  int n = snprintf(path, pathSize, "%s/%s/%s_%s", dir, "data", ids, s.stem);
  if (n > 0 && static_cast<uint32_t>(n) < pathSize) {
    if (FILE *f = CoreOpenRegularStream(path, "r", 0)) {
      fclose(f);
      PADMLogMessage(CORE_MSG_DEBUG, "FindNVRAMDir: using %s", path);
      return 0;
    }
  }
  snprintf(path, pathSize, "%s/%s/%s_%s", dir, "data", "default", s.fallback);
  PADMLogMessage(CORE_MSG_DEBUG, "FindNVRAMDir: using default template %s", path);
  return 1;
}

}  // extern "C"
