// Factory configuration data files: parsers, field readers, signature tests,
// the shared field walk and the feature configuration compile.
#include "cnacfg/FactoryCfgFile.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cnacfg/CnaCfgSupport.h"
#include "cnacfg/MpiDataFile.h"
#include "core/ChipFamily.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/HexDigits.h"
#include "core/SdmDevice.h"
#include "zduapi/src/common/src/utils.h"

namespace {

// Module state: the type bits of the last parsed line and the last number.
uint16_t gType = 0;
uint8_t gNum[FEATURE_CFG_VALUE_ROOM];
int gNumBytes = 0;
int gNumUsed = 0;

struct Keyword {
  const char *text;
  uint16_t bit;
};
const Keyword kFeatureKeywords[] = {
    {"checksum", FEATURE_CFG_CHECKSUM},           {"Personality Control", FEATURE_CFG_PERSONALITY},
    {"subsystem vendor ID", FEATURE_CFG_SSVID},   {"subsystem device ID", FEATURE_CFG_SSDID},
    {"FCFG Signature ", FEATURE_CFG_SIGNATURE},   {"Minor Version", FEATURE_CFG_VERSION_MINOR},
    {"Update version", FEATURE_CFG_VERSION_UPDATE}, {"Major version", FEATURE_CFG_VERSION_MAJOR},
    {"Subminor Version", FEATURE_CFG_VERSION_SUBMINOR}, {nullptr, 0}};
const Keyword kUserInfoKeywords[] = {
    {"Checksum", FEATURE_CFG_CHECKSUM},          {"Subsystem vendor ID", FEATURE_CFG_SSVID},
    {"Subsystem device ID", FEATURE_CFG_SSDID},  {"Signature ", FEATURE_CFG_SIGNATURE},
    {"File Version Minor", FEATURE_CFG_VERSION_MINOR}, {"File Version Major", FEATURE_CFG_VERSION_MAJOR},
    {"File Version Subminor", FEATURE_CFG_VERSION_SUBMINOR}, {nullptr, 0}};
const Keyword kActiveKeywords[] = {
    {"Signature ", FEATURE_CFG_SIGNATURE},      {"Checksum", FEATURE_CFG_CHECKSUM},
    {"Config Bit Mask", ACTIVE_CFG_BIT_MASK},   {"Port Number", ACTIVE_CFG_PORT_NUMBER},
    {"Max Bandwidth", ACTIVE_CFG_MAX_BANDWIDTH}, {"Min Bandwidth", ACTIVE_CFG_MIN_BANDWIDTH},
    {"NPAR VLAN Tag", ACTIVE_CFG_NPAR_VLAN},    {nullptr, 0}};

bool Blank(char c) { return c == ' ' || c == '\t'; }

uint16_t Parse(char *line, const Keyword *keywords) {
  gType = 0;
  if (!line) {
    gType = FEATURE_CFG_COMMENT;
    return 0;
  }
  IgnoreFeatureCfgWhiteSpace(line);
  if (line[0] == ';' || strlen(line) <= 10) {
    gType = FEATURE_CFG_COMMENT;
    return 0;
  }
  for (const Keyword *k = keywords; k->text; ++k)
    if (strnistr(line, k->text, 0)) {
      gType = k->bit;
      break;
    }
  int open = GetFeatureCfgIndex(line, '[', 0);
  if (open < 0) return 0;
  int i = open + 1;
  while (Blank(line[i])) ++i;
  gType |= line[i] == '"' ? FEATURE_CFG_STRING : FEATURE_CFG_NUMBER;
  return static_cast<uint16_t>(i);
}

int SignatureTest(const char *name, uint32_t value, uint32_t expected) {
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Signature=0x%x", name, value);
  return value == expected ? 1 : 0;
}

// Feature configuration compile of one file.
struct FeatureCompile {
  int32_t vcx;
  uint16_t ssvid, ssdid;
  uint8_t *buffer;
  bool signatureMatch = false;
  bool checksumSeen = false;
  uint32_t signature = 0;
  uint32_t checksumAt = 0;

  bool SecondLayout() const {
    const uint8_t kind = CoreFamilyTraits(vcx)->areaKind;
    return kind == kAreaKindOrvia || kind == kAreaKindTamra;
  }

  uint32_t Field(cnamfg::CfgField &f) {
    if (f.type & FEATURE_CFG_NUMBER) {
      const uint16_t first16 = static_cast<uint16_t>(f.bytes[0] | (f.packed > 1 ? f.bytes[1] << 8 : 0));
      if (f.type & FEATURE_CFG_SSVID) {
        // Another adapter's vendor id refuses the file on its own line, also
        // when no device id line follows it.
        if (first16 != ssvid) return 11;
      } else if (f.type & FEATURE_CFG_SSDID) {
        if (first16 != ssdid) {
          if (first16 != 0 || !SecondLayout()) return 11;
          f.bytes[0] = static_cast<uint8_t>(ssdid);
          if (f.packed > 1) f.bytes[1] = static_cast<uint8_t>(ssdid >> 8);
        }
      } else if (f.type & FEATURE_CFG_SIGNATURE) {
        uint8_t b[4] = {};
        memcpy(b, f.bytes, f.packed < 4 ? f.packed : 4);
        signature = cnamfg::Le32(b);
        if (SecondLayout() && !signatureMatch) signatureMatch = isOrviaFeatureCfgSignature(signature) != 0;
      } else if (f.type & (FEATURE_CFG_PERSONALITY | FEATURE_CFG_VERSION_MINOR | FEATURE_CFG_VERSION_MAJOR |
                           FEATURE_CFG_VERSION_SUBMINOR | FEATURE_CFG_VERSION_UPDATE)) {
        PADMLogMessage(CORE_MSG_DEBUG, "updateFeatureCfgBuffer: %s = %x",
                       (f.type & FEATURE_CFG_PERSONALITY) ? "Personality" : "Version", first16);
      } else if (f.type & FEATURE_CFG_CHECKSUM) {
        checksumAt = f.offset;
        checksumSeen = true;
      }
    }
    memcpy(buffer + f.offset, f.bytes, f.count);
    return 0;
  }
  static uint32_t Hook(void *ctx, cnamfg::CfgField &f) { return static_cast<FeatureCompile *>(ctx)->Field(f); }
};

}  // namespace

namespace cnamfg {

uint32_t MeasureCfgFile(FILE *file, uint32_t chunk) {
  if (chunk == 0) chunk = 4096;
  std::vector<uint8_t> scratch;
  try {
    scratch.assign(chunk, 0);
  } catch (...) {
    return 115;
  }
  size_t total = 0, n = 0;
  while ((n = fread(scratch.data(), 1, chunk, file)) > 0) total += n;
  if (ferror(file)) return 2;
  if (total == 0) return 13;
  rewind(file);
  return 0;
}

uint32_t WalkCfgFile(FILE *file, CfgParser parse, uint32_t size, uint32_t (*fn)(void *, CfgField &), void *ctx,
                     uint32_t *end, bool stringsAdvance) {
  uint32_t offset = 0;
  uint8_t carry = 0;
  int carryBits = 0;
  uint32_t st = cnacfg::ForEachLine(file, false, [&](char *line) -> uint32_t {
    const uint16_t pos = parse(line);
    const uint16_t type = getFeatureCfgDataType();
    if (type & FEATURE_CFG_COMMENT) return 0;
    if (type & FEATURE_CFG_STRING) {
      const int length = getFeatureCfgDataCharSize(line, pos);
      if (length > FEATURE_CFG_VALUE_ROOM) return 15;
      if (length <= 0 || !stringsAdvance) return 0;
      if (static_cast<uint64_t>(offset) + length > size) return 15;
      uint8_t block[FEATURE_CFG_VALUE_ROOM] = {};
      getFeatureCfgDataChar(line, length, reinterpret_cast<char *>(block));
      CfgField f{type, offset, block, static_cast<uint32_t>(length), length};
      uint32_t r = fn(ctx, f);
      if (r) return r;
      offset += static_cast<uint32_t>(length);
      return 0;
    }
    if (!(type & FEATURE_CFG_NUMBER)) return 0;
    const int packed = getFeatureCfgDataNumBufSize(line, getFeatureCfgDataNumSize(line, pos), carry, carryBits);
    if (packed < 0) return 15;
    uint8_t bytes[FEATURE_CFG_VALUE_ROOM] = {};
    getFeatureCfgDataNum(bytes);
    const int used = getFeatureCfgDataNumBufUsed();
    const uint32_t count = static_cast<uint32_t>(used > 0 ? packed - 1 : packed);
    // The field, and a byte it holds back, must lie inside the area.
    if (static_cast<uint64_t>(offset) + count + (used > 0 ? 1 : 0) > size) return 15;
    CfgField f{type, offset, bytes, count, packed};
    uint32_t r = fn(ctx, f);
    if (r) return r;
    carry = used > 0 ? bytes[packed - 1] : 0;
    carryBits = used;
    offset += count;
    return 0;
  });
  if (end) *end = offset;
  return st;
}

}  // namespace cnamfg

extern "C" {

uint16_t parseFeatureCfgDataType(char *line) { return Parse(line, kFeatureKeywords); }
uint16_t parseUserInfoDataType(char *line) { return Parse(line, kUserInfoKeywords); }
uint16_t parseActiveCfgDataType(char *line) { return Parse(line, kActiveKeywords); }
uint16_t getFeatureCfgDataType(void) { return gType; }

int GetFeatureCfgIndex(const char *text, char ch, int start) {
  if (!text || start < 0) return -1;
  const size_t n = strlen(text);
  for (size_t i = static_cast<size_t>(start); i < n; ++i)
    if (text[i] == ch) return static_cast<int>(i);
  return -1;
}

void IgnoreFeatureCfgWhiteSpace(char *line) {
  if (!line) return;
  size_t skip = 0;
  while (Blank(line[skip])) ++skip;
  size_t rest = strlen(line + skip);
  if (rest > 255) rest = 255;
  memmove(line, line + skip, rest);
  line[rest] = 0;
}

int getFeatureCfgDataCharSize(const char *line, int quoteIndex) {
  if (!line || quoteIndex < 0 || static_cast<size_t>(quoteIndex) >= strlen(line)) return 0;
  const char *p = line + quoteIndex + 1;
  while (Blank(*p)) ++p;
  int n = 0;
  while (*p >= '0' && *p <= '9' && n <= 100000) n = n * 10 + (*p++ - '0');
  return n;
}

void getFeatureCfgDataChar(const char *line, int length, char *dest) {
  if (!line || !dest || length <= 0) return;
  const char *q[4] = {};
  int found = 0;
  for (const char *p = line; *p && found < 4; ++p)
    if (*p == '"') q[found++] = p;
  if (found < 4) return;
  const long n = q[3] - q[2] - 1;
  if (n == length) memcpy(dest, q[2] + 1, static_cast<size_t>(n));
}

int getFeatureCfgDataNumSize(const char *line, int start) {
  if (!line) return 0;
  const int dash = GetFeatureCfgIndex(line, '-', start < 0 ? 0 : start);
  const int close = GetFeatureCfgIndex(line, ']', 0);
  if (dash < 0) return 0;
  int from = dash + 1;
  while (Blank(line[from])) ++from;
  std::string bound = close > from ? std::string(line + from, static_cast<size_t>(close - from)) : std::string();
  uint64_t value = 0;
  if (bound.find('h') != std::string::npos) {
    bound.pop_back();
    value = static_cast<uint64_t>(static_cast<unsigned long>(hexToDec(bound.c_str())));
  } else {
    const long long v = strtoll(bound.c_str(), nullptr, 10);
    value = v < 0 ? 0xFFFFFFFFull : static_cast<uint64_t>(v);
  }
  if (value > 0x7FFFFFFF) value = 0xFFFFFFFF;
  int width = 0;
  while (value) {
    ++width;
    value >>= 1;
  }
  return width;
}

int getFeatureCfgDataNumBufSize(const char *line, int width, uint8_t carry, int carryBits) {
  gNumBytes = 0;
  gNumUsed = carryBits;
  if (!line || width < 0) return -1;
  const int eq = GetFeatureCfgIndex(line, '=', 0);
  const char *from = line + (eq < 0 ? 0 : eq + 1);
  while (Blank(*from)) ++from;
  const char *last = nullptr;
  for (const char *p = from; *p; ++p)
    if (hbacore::IsHexDigit(*p)) last = p;
  if (!last) return -1;
  const std::string text(from, static_cast<size_t>(last - from + 1));
  uint32_t value = static_cast<uint32_t>(hexToDec(text.c_str()));
  int bits = width % 8, bytes = width / 8;
  uint64_t wide = value;
  if (carryBits > 0 && carryBits < 8) {
    wide = static_cast<uint32_t>((value << carryBits) | carry);  // combined in 32 bits
    bits += carryBits;
    if (bits > 7) {
      bits -= 8;
      bytes += 1;
    }
  }
  if (bits > 0) bytes += 1;
  if (bytes > FEATURE_CFG_VALUE_ROOM) return -1;
  for (int i = 0; i < bytes; ++i) gNum[i] = i < 8 ? static_cast<uint8_t>(wide >> (8 * i)) : 0;
  gNumBytes = bytes;
  gNumUsed = bits;
  return bytes;
}

int getFeatureCfgDataNumBufUsed(void) { return gNumUsed; }

int getFeatureCfgDataNum(uint8_t *dest) {
  if (dest && gNumBytes > 0) memcpy(dest, gNum, static_cast<size_t>(gNumBytes));
  return gNumBytes;
}

int isOrviaFeatureCfgSignature(uint32_t value) {
  return SignatureTest("isOrviaFeatureCfgSignature", value, FEATURE_CFG_SIGNATURE_VALUE);
}
int isOrviaUserInfoAreaSignature(uint32_t value) {
  return SignatureTest("isOrviaUserInfoAreaSignature", value, USER_INFO_SIGNATURE_VALUE);
}
int isOrviaActiveConfigAreaSignature(uint32_t value) {
  return SignatureTest("isOrviaActiveConfigAreaSignature", value, ACTIVE_CFG_SIGNATURE_VALUE);
}

uint32_t FeatureCfgCompileStream(FILE *file, int32_t vcx, uint16_t ssvid, uint16_t ssdid, uint8_t *buffer,
                                 uint32_t size, uint32_t region) {
  if (!file) return 1;
  if (!buffer) return 115;
  uint32_t st = cnamfg::MeasureCfgFile(file, size);
  if (st) return st;
  FeatureCompile c{vcx, ssvid, ssdid, buffer};
  (void)region;  // every region code refuses another adapter's vendor id at once
  uint32_t end = 0;
  st = cnamfg::WalkCfgFile(file, parseFeatureCfgDataType, size, FeatureCompile::Hook, &c, &end);
  if (st) return st;
  // Without a checksum line the checksum would land on the signature.
  if (!c.checksumSeen || static_cast<uint64_t>(c.checksumAt) + 4 > size) return 15;
  cnamfg::PutLe32(buffer + c.checksumAt, 0);
  uint32_t sum = 0;
  for (uint32_t at = 0; at < end && at + 4 <= size; at += 4) sum += cnamfg::Le32(buffer + at);
  cnamfg::PutLe32(buffer + c.checksumAt, 0u - sum);
  if (c.signatureMatch) return 0;
  if (CoreFamilyHas(vcx, kTraitBoardConfig) && isOrviaFeatureCfgSignature(c.signature)) return 0;
  PADMLogMessage(CORE_MSG_DEBUG, "Incorrect file signature!");
  return 35;
}

uint32_t updateFeatureCfgBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size,
                                uint32_t region) {
  if (!device) return 8;
  const int32_t vcx = CoreGetVCXType(device);
  PADMLogMessage(CORE_MSG_DEBUG, "updateFeatureCfgBuffer: chip revision 0x%x", sdm::ChipRevision(device));
  uint16_t ssvid = 0, ssdid = 0;
  MpiAdapterSubsystemIds(device, &ssvid, &ssdid);
  FILE *f = path ? CoreOpenRegularStream(path, "rb", 0) : nullptr;
  if (!f) {
    PADMLogMessage(CORE_MSG_DEBUG, "Template file not found!");
    return 1;
  }
  const uint32_t st = FeatureCfgCompileStream(f, vcx, ssvid, ssdid, buffer, size, region);
  fclose(f);
  return st;
}

}  // extern "C"
