// The NVRAM data-file writer.
#include "nvram/NvramDataWriter.h"

#include <cstring>
#include <string>

#include "core/AtomicFile.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "nvram/NvramDataFile.h"

extern "C" {
char currBuildStr[128];
uint8_t strFlag = 0;
}

namespace {

int32_t g_lastStatus = 0;
uint32_t g_defLines = 0;
uint32_t g_valueLines = 0;

// The next line of a definition or value file into currBuildStr (a longer
// line is cut; its rest is consumed), counted. false at the end.
bool ReadDefLine(FILE *f, uint32_t *count) {
  if (!f) return false;
  if (hbacore::ReadTextLine(f, hbacore::NvramLines(sizeof currBuildStr), currBuildStr) != hbacore::LineRead::kLine)
    return false;
  ++*count;
  return true;
}

bool DefComment(const char *line) {
  const char *p = line + strspn(line, " \t");
  return *p == ';' || *p == '\r' || *p == '\n' || *p == 0;
}

uint32_t DecimalAt(const char *p) {
  uint64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) v = (v * 10 + static_cast<uint64_t>(*p - '0')) & 0xFFFFFFFFu;
  return static_cast<uint32_t>(v);
}

const size_t kLineCap = 256;

void Message(const char *format, const char *path) {
  char text[512];
  snprintf(text, sizeof text, format, path ? path : "");
  pafxPrint(text);
}

// Copies a line that stores nothing to the output, left-trimmed, with its
// own line end (a line cut by the bounded read, or the last one, gets one).
void CopyLine(FILE *out, const char *line) {
  if (!out) return;
  fputs(line, out);
  const size_t n = strlen(line);
  if (n == 0 || line[n - 1] != '\n') fputs("\r\n", out);
}

char *Fail(int32_t status) {
  g_lastStatus = status;
  return nullptr;
}

}  // namespace

extern "C" {

void initialize_NVRAMOffset(NVRAMOffset *offset) {
  if (offset) offset->byteOffset = offset->bitOffset = 0;
}

void inc_NVRAMOffset(int bytes, int bits, NVRAMOffset *offset) {
  if (!offset) return;
  offset->bitOffset += bits;
  offset->byteOffset += offset->bitOffset / 8 + bytes;
  offset->bitOffset %= 8;
}

int RetrieveData(const uint8_t *image, const NVRAMOffset *offset, int bitIndex, int mode) {
  if (!image || !offset) return 0;
  const int64_t bit = static_cast<int64_t>(offset->bitOffset) + bitIndex;
  const uint8_t byte = image[offset->byteOffset + bit / 8];
  const int k = static_cast<int>(bit % 8);
  return (mode == 0 ? byte & (0x80 >> k) : byte & (1 << k)) ? 1 : 0;
}

char *BuildPrefixStringFromFile(FILE *templateFile, FILE *out, int *bytes, int *bits, int checkOnly,
                                uint32_t ssdid, uint32_t ssvid, int force) {
  g_lastStatus = 0;
  if (!templateFile) return Fail(NVRAM_FILE_OPEN_FAILED);
  char line[kLineCap];
  size_t length = 0;
  while (hbacore::ReadTextLine(templateFile, hbacore::NvramLines(sizeof line), line, nullptr, &length) ==
         hbacore::LineRead::kLine) {
    strFlag = 1;
    PADMLogMessage(CORE_MSG_DEBUG, "BuildPrefixStringFromFile: %s", line);
    hbacore::NvramFieldLine f;
    if (hbacore::ParseNvramLine(line, length, f) != 0) return Fail(NVRAM_FILE_INVALID_DATA);
    if (f.type & NVRAM_FIELD_COMMENT || !(f.type & (NVRAM_FIELD_STRING | NVRAM_FIELD_NUMBER))) {
      // The compiler stores nothing for these lines: they are kept as they are.
      CopyLine(out, line);
      continue;
    }
    if (f.type & NVRAM_FIELD_NUMBER) {
      strFlag = 0;
      const bool vendor = f.type & NVRAM_FIELD_SUBSYS_VENDOR, device = f.type & NVRAM_FIELD_SUBSYS_DEVICE;
      if (!force && (vendor || device)) {
        const uint32_t mine = vendor ? ssvid : ssdid;
        if (static_cast<uint32_t>(f.value) != mine) {
          PADMLogMessage(CORE_MSG_DEBUG, "BuildPrefixStringFromFile: subsystem id 0x%04x of the adapter, 0x%04x of the template",
                         mine, static_cast<uint32_t>(f.value));
          return Fail(NVRAM_FILE_WRONG_ADAPTER);
        }
      }
      if (checkOnly) return nullptr;
      if (f.high <= f.low) return Fail(NVRAM_FILE_INVALID_DATA);
    }
    // The prefix: the line through its '=' and one blank.
    line[strcspn(line, "\r\n")] = 0;
    int eq = indexOf(line, '=', 0);
    std::string prefix = eq < 0 ? std::string(line) : std::string(line, static_cast<size_t>(eq) + 1);
    prefix += ' ';
    if (prefix.size() >= sizeof currBuildStr) return Fail(NVRAM_FILE_INVALID_DATA);
    memcpy(currBuildStr, prefix.c_str(), prefix.size() + 1);
    if (bytes) *bytes = strFlag ? f.width : f.width / 8;
    if (bits) *bits = strFlag ? 0 : f.width % 8;
    return currBuildStr;
  }
  return nullptr;
}

int32_t NVRAMWriterLastStatus(void) { return g_lastStatus; }

int32_t DumpNVRAMImageToFile(const uint8_t *image, uint32_t size, const char *templatePath,
                             const char *outputPath, uint32_t ssdid, uint32_t ssvid, int force) {
  if (!image) return NVRAM_FILE_NO_MEMORY;
  FILE *tmpl = templatePath ? CoreOpenRegularStream(templatePath, "r", 0) : nullptr;
  if (!tmpl) {
    Message("Unable to open file '%s' for reading!", templatePath);
    return NVRAM_FILE_OPEN_FAILED;
  }
  int32_t walk = 0;
  int32_t status = hbacore::WriteFileReplacing(outputPath, [&](FILE *out) -> int32_t {
    NVRAMOffset at;
    initialize_NVRAMOffset(&at);
    int bytes = 0, bits = 0;
    while (char *prefix = BuildPrefixStringFromFile(tmpl, out, &bytes, &bits, 0, ssdid, ssvid, force)) {
      std::string line(prefix);
      const int64_t startBit = static_cast<int64_t>(at.byteOffset) * 8 + at.bitOffset;
      const int64_t widthBits = strFlag ? static_cast<int64_t>(bytes) * 8 : static_cast<int64_t>(bytes) * 8 + bits;
      const int64_t endBit = (strFlag ? static_cast<int64_t>(at.byteOffset) * 8 : startBit) + widthBits;
      if (endBit > static_cast<int64_t>(size) * 8) return walk = NVRAM_FILE_INVALID_DATA;
      if (strFlag) {
        std::string text(static_cast<size_t>(bytes), ' ');
        const uint8_t *p = image + at.byteOffset;
        if (bytes > 0 && p[0] != 0)
          for (int i = 0; i < bytes; ++i) text[static_cast<size_t>(i)] = p[i] < 0x20 ? ' ' : static_cast<char>(p[i]);
        line += '"' + text + '"';
      } else {
        uint64_t value = 0;
        for (int64_t k = 0; k < widthBits; ++k) value |= static_cast<uint64_t>(RetrieveData(image, &at, static_cast<int>(k), 1)) << k;
        line += std::to_string(static_cast<uint32_t>(value));
      }
      // The output must read back as one line.
      if (line.size() > NVRAM_LINE_MAX) return walk = NVRAM_FILE_INVALID_DATA;
      line += "\r\n";
      fputs(line.c_str(), out);
      inc_NVRAMOffset(bytes, bits, &at);
    }
    return walk = NVRAMWriterLastStatus();
  });
  fclose(tmpl);
  if (status != 0 && walk == 0) {
    Message("Unable to open file '%s' for writing!", outputPath);
    status = NVRAM_FILE_OPEN_FAILED;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "DumpNVRAMtoFile: %s returns %d", outputPath ? outputPath : "", status);
  return status;
}

uint32_t GetBitMask(const char *text) { return text ? DecimalAt(text + strspn(text, " \t")) : 0; }

char *BuildPreFixStringFromDefFile(FILE *defFile, FILE *out, uint32_t *mask) {
  while (ReadDefLine(defFile, &g_defLines)) {
    if (DefComment(currBuildStr)) {
      if (out) fputs(currBuildStr + strspn(currBuildStr, " \t"), out);
      continue;
    }
    const char *quote = strchr(currBuildStr, '"');
    const char *dash = strchr(currBuildStr, '-');
    strFlag = quote ? 1 : 0;
    const char *at = quote ? quote + 1 : (dash ? dash + 1 : nullptr);
    const uint32_t n = at ? DecimalAt(at) : 0;
    if (n < 1 || n > 8) {
      char text[96];
      snprintf(text, sizeof text, "Error: Invalid source line number %u", g_defLines);
      pafxPrint(text);
      return nullptr;
    }
    char *eq = strchr(currBuildStr, '=');
    if (eq && static_cast<size_t>(eq - currBuildStr) + 2 < sizeof currBuildStr) {
      eq[1] = ' ';
      eq[2] = 0;
    }
    // Kept to 32 bits, as the mask word holds them.
    const uint64_t m = 8 * n >= 64 ? 0 : static_cast<uint64_t>(n + 1) << (8 * n);
    if (mask) *mask = static_cast<uint32_t>(m) - 1u;
    return currBuildStr;
  }
  return nullptr;
}

char *BuildSuffixStringFromDefFile(FILE *valueFile, uint32_t *value) {
  while (ReadDefLine(valueFile, &g_valueLines)) {
    if (DefComment(currBuildStr)) continue;
    const char *eq = strchr(currBuildStr, '=');
    uint32_t v = 0;
    bool found = false;
    if (eq && strFlag == 1) {
      const char *open = strchr(eq, '"');
      const char *close = open ? strchr(open + 1, '"') : nullptr;
      if (close) {
        found = true;
        int shift = 0;
        for (const char *p = open + 1; p < close; ++p) {
          v |= static_cast<uint32_t>(static_cast<uint8_t>(*p)) << shift;
          shift = (shift + 8) % 32;
        }
      }
    } else if (eq) {
      const char *p = eq + 1;
      while (*p && (*p < '0' || *p > '9')) ++p;
      if (*p) {
        found = true;
        v = DecimalAt(p);
      } else if (strlen(currBuildStr) + 1 >= sizeof currBuildStr) {
        char text[96];
        snprintf(text, sizeof text, "Error: Source %u too long. Line exceeds 100 characters", g_valueLines);
        pafxPrint(text);
        return nullptr;
      }
    }
    if (!found) {
      char text[96];
      snprintf(text, sizeof text, "Error: Invalid source line number %u", g_valueLines);
      pafxPrint(text);
      return nullptr;
    }
    if (value) *value = v;
    return currBuildStr;
  }
  return nullptr;
}

int32_t DumpNVRAMtoFile(const uint8_t *image, const char *templatePath, const char *outputPath, uint32_t ssdid,
                        uint32_t ssvid, int force) {
  return DumpNVRAMImageToFile(image, 512, templatePath, outputPath, ssdid, ssvid, force);
}

}  // extern "C"
