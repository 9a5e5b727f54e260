// The writer: turns a region buffer back into a data file by walking the
// table's template.
#include "core/AtomicFile.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/TemplateDataFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using fwarea::IsBlank;
using fwarea::IsHexDigit;

const size_t kMaxTemplateLine = 255;
const uint32_t kMaxString = 512;

// Where the current walk is, for the refusal texts.
const char *g_templateName = "(template)";
uint32_t g_templateLine = 0;

char *Fail(const char *reason) {
  fwarea::SetLastError(g_templateName, g_templateLine, "%s", reason);
  g_fwAreaWriteFailed = 1;
  return nullptr;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

bool IsEmptyLine(const char *s) {
  for (; *s; ++s)
    if (!IsLineEnd(*s)) return false;
  return true;
}

// The first run of hexadecimal digits from start, before limit; its value is
// hexadecimal when an "h" or "H" follows it, else decimal. The high 32 bits of
// a longer number are dropped, as the compile loop drops them.
bool ReadBound(const char *s, int start, int limit, uint32_t *value, int *runStart) {
  int i = start;
  while (i < limit && !IsHexDigit(s[i])) ++i;
  if (i >= limit) return false;
  int j = i;
  while (j < limit && IsHexDigit(s[j])) ++j;
  std::string run(s + i, s + j);
  if (s[j] == 'h' || s[j] == 'H') {
    *value = fwarea::HexToDec(run.c_str(), run.size());
  } else {
    unsigned long long v = strtoull(run.c_str(), nullptr, 10);
    *value = static_cast<uint32_t>(v);
  }
  *runStart = i;
  return true;
}

uint32_t BitLength(uint32_t v) {
  uint32_t n = 0;
  for (; v; v >>= 1) ++n;
  return n;
}

// Writes the file's subsystem id beside the adapter's in the debug log.
void LogIds(char *line, uint32_t ssdid, uint32_t ssvid) {
  uint16_t type = getFwAreaDataType();
  if (!(type & TEMPLATE_FIELD_NUMBER) || !(type & (0x40 | 0x80))) return;
  uint32_t v = fwarea::LastNumericValue() & 0xFFFF;
  if (type & 0x40)
    fwarea::Debug("template subsystem vendor id %04x, adapter %04x", v, ssvid);
  else
    fwarea::Debug("template subsystem device id %04x, adapter %04x", v, ssdid);
  (void)line;
}

}  // namespace

extern "C" {

void initialize_FwAreaOffset(FwAreaOffset *cursor) {
  if (!cursor) return;
  cursor->ByteOffset = 0;
  cursor->BitOffset = 0;
}

void inc_FwAreaOffset(int bytes, int bits, FwAreaOffset *cursor) {
  if (!cursor) return;
  cursor->BitOffset += bits;
  cursor->ByteOffset += bytes + cursor->BitOffset / 8;
  cursor->BitOffset %= 8;
}

int RetrieveFwAreaData(const uint8_t *buffer, const FwAreaOffset *cursor, int bitIndex, int16_t order) {
  if (!buffer || !cursor || bitIndex < 0 || cursor->ByteOffset < 0 || cursor->BitOffset < 0) return 0;
  int pos = cursor->BitOffset + bitIndex;
  uint8_t byte = buffer[cursor->ByteOffset + pos / 8];
  int bit = order == 1 ? pos % 8 : 7 - pos % 8;
  return (byte >> bit) & 1;
}

char *BuildFwAreaPrefixStringFromFile(FILE *templateFile, FILE *out, int *bytes, int *bits,
                                      uint32_t ssdid, uint32_t ssvid) {
  g_fwAreaStringField = 0;
  if (!templateFile || !bytes || !bits) return Fail("no template");
  std::string raw;
  char line[kMaxTemplateLine + 2];
  for (;;) {
    const hbacore::LineRead r = hbacore::ReadTextLine(templateFile, fwarea::TemplateLines(kMaxTemplateLine), raw);
    if (r == hbacore::LineRead::kEnd) return nullptr;  // end of the template
    ++g_templateLine;
    if (r == hbacore::LineRead::kTooLong) return Fail("template line longer than 255 characters");
    if (r == hbacore::LineRead::kNul) return Fail("NUL byte in the template line");
    if (r == hbacore::LineRead::kError) return Fail("read error");
    memcpy(line, raw.data(), raw.size());
    line[raw.size()] = 0;

    // Parse the line as the compile loop would; nothing of it is kept, but a
    // numeric line without a value cannot be a template line.
    int16_t pos = parseFwAreaDataType(line);
    uint16_t type = getFwAreaDataType();
    if (type & TEMPLATE_FIELD_STRING) {
      char *scratch = static_cast<char *>(CoreZMalloc(kMaxString));
      // Reported, not taken for the end of the template: a file cut short
      // here would pass for a whole one.
      if (!scratch) return Fail("out of memory");
      getFwAreaDataChar(line, getFwAreaDataCharSize(line, pos), scratch);
      CoreFree(scratch);
    } else if (type & TEMPLATE_FIELD_NUMBER) {
      if (getFwAreaDataNumBufSize(line, getFwAreaDataNumSize(line, pos), 0, 0) < 0)
        return Fail("numeric template line without a value");
      LogIds(line, ssdid, ssvid);
    }

    if (IsEmptyLine(line) || line[0] == ';') {
      if (out) fputs(line, out);
      continue;
    }
    // The compile loop takes a line this short for a comment: a field here
    // would be written but never read back.
    if (strlen(line) <= 10) return Fail("short line that is neither a comment nor a field");

    int quote = GetIndex(line, '"', 0);
    int bracket = GetIndex(line, '[', 0);
    int limit = static_cast<int>(strlen(line));
    int numberStart;
    if (bracket >= 0 && (quote < 0 || bracket < quote)) {
      int p = bracket + 1;
      while (IsBlank(line[p])) ++p;
      if (line[p] == '"') {
        // ["<length>"]: the string field as the compile loop reads it.
        int len = getFwAreaDataCharSize(line, p);
        if (len < 0 || static_cast<uint32_t>(len) > kMaxString) return Fail("string field longer than 512 bytes");
        numberStart = p + 1;
        while (IsBlank(line[numberStart])) ++numberStart;
        g_fwAreaStringField = 1;
        *bytes = len;
        *bits = 0;
      } else {
        int close = GetIndex(line, ']', bracket);
        int end = close >= 0 ? close : limit;
        int dash = GetIndex(line, '-', bracket + 1);
        if (dash < 0 || dash > end) return Fail("range without '-'");
        uint32_t low = fwarea::HexToDec(line + bracket + 1, static_cast<size_t>(dash - bracket - 1));
        uint32_t high = 0;
        int runStart;
        if (!ReadBound(line, dash + 1, end, &high, &runStart)) return Fail("range without a high bound");
        if (low >= high) return Fail("range whose low bound is not below its high bound");
        uint32_t width = BitLength(high);
        numberStart = bracket + 1;
        *bytes = static_cast<int>(width / 8);
        *bits = static_cast<int>(width % 8);
      }
    } else if (quote >= 0) {
      uint32_t len = 0;
      int runStart = quote + 1;
      if (!ReadBound(line, quote + 1, limit, &len, &runStart)) len = 0;
      if (len > kMaxString) return Fail("string field longer than 512 bytes");
      numberStart = runStart;
      g_fwAreaStringField = 1;
      *bytes = static_cast<int>(len);
      *bits = 0;
    } else {
      return Fail("line is neither a comment nor a field");
    }

    int eq = GetIndex(line, '=', numberStart);
    if (eq < 0) return Fail("field line without '='");
    if (static_cast<size_t>(eq) + 2 >= sizeof g_curStr) return Fail("field line too long");
    memcpy(g_curStr, line, static_cast<size_t>(eq) + 1);
    g_curStr[eq + 1] = ' ';
    g_curStr[eq + 2] = 0;
    return g_curStr;
  }
}

uint32_t FwAreaWriteStream(const uint8_t *buffer, uint32_t size, FILE *templateFile, FILE *out,
                           uint32_t ssdid, uint32_t ssvid) {
  g_fwAreaWriteFailed = 0;
  g_templateLine = 0;
  fwarea::ClearLastError();
  if (!templateFile || !out) return 1;
  if (!buffer) {
    fwarea::SetLastError(g_templateName, 0, "no region buffer");
    return 11;
  }
  FwAreaOffset *cursor = static_cast<FwAreaOffset *>(CoreZMalloc(sizeof(FwAreaOffset)));
  if (!cursor) return 115;
  initialize_FwAreaOffset(cursor);
  const uint64_t sizeBits = static_cast<uint64_t>(size) * 8;
  int bytes = 0, bits = 0;
  char *prefix;
  while ((prefix = BuildFwAreaPrefixStringFromFile(templateFile, out, &bytes, &bits, ssdid, ssvid))) {
    std::string text(prefix);
    uint64_t at = static_cast<uint64_t>(cursor->ByteOffset) * 8 + cursor->BitOffset;
    uint64_t width = static_cast<uint64_t>(bytes) * 8 + bits;
    if (at + width > sizeBits) {
      fwarea::SetLastError(g_templateName, g_templateLine,
                           "field of %llu bits at offset %d ends beyond the region of %u bytes",
                           static_cast<unsigned long long>(width), cursor->ByteOffset, size);
      g_fwAreaWriteFailed = 1;
      break;
    }
    if (g_fwAreaStringField) {
      if (cursor->BitOffset != 0) {
        fwarea::SetLastError(g_templateName, g_templateLine, "string field does not start on a byte boundary");
        g_fwAreaWriteFailed = 1;
        break;
      }
      const uint8_t *s = buffer + cursor->ByteOffset;
      text.push_back('"');
      for (int i = 0; i < bytes; ++i) text.push_back(s[0] == 0 || s[i] < 0x20 ? ' ' : static_cast<char>(s[i]));
      text.push_back('"');
    } else {
      // Least significant bit first from the cursor: for a field on a byte
      // boundary these are its bytes in little-endian order, and a field that
      // starts inside a byte reads back as the compile loop packed it.
      uint32_t value = 0;
      for (uint64_t k = 0; k < width && k < 32; ++k)
        value |= static_cast<uint32_t>(RetrieveFwAreaData(buffer, cursor, static_cast<int>(k), 1)) << k;
      char hex[16];
      snprintf(hex, sizeof hex, "%X", value);
      text += hex;
    }
    text += "\r\n";
    fputs(text.c_str(), out);
    inc_FwAreaOffset(bytes, bits, cursor);
  }
  CoreFree(cursor);
  return g_fwAreaWriteFailed ? 11 : 0;
}

uint32_t WriteFwAreaBufferToFile(const uint8_t *buffer, const char *templatePath,
                                 const char *outputPath, uint32_t ssdid, uint32_t ssvid,
                                 uint32_t size) {
  fwarea::ClearLastError();
  FILE *tmpl = templatePath ? CoreOpenRegularStream(templatePath, "r", 0) : nullptr;
  if (!tmpl) {
    fwarea::SetLastError(templatePath, 0, "cannot open the template");
    return 1;
  }
  if (!outputPath || !*outputPath) {
    fclose(tmpl);
    fwarea::SetLastError(outputPath, 0, "no output file");
    return 1;
  }
  // The data file is made beside its final name and renamed over it only
  // when the whole template was written.
  uint32_t walk = 0;
  bool opened = false;
  g_templateName = templatePath;
  const int32_t replaced = hbacore::WriteFileReplacing(outputPath, [&](FILE *out) -> int32_t {
    opened = true;
    walk = FwAreaWriteStream(buffer, size, tmpl, out, ssdid, ssvid);
    return walk == 0 ? 0 : 1;
  });
  g_templateName = "(template)";
  fclose(tmpl);
  uint32_t status = walk;
  if (!opened) {
    fwarea::SetLastError(outputPath, 0, "cannot create the output file");
    status = 1;
  } else if (walk == 0 && replaced != 0) {
    fwarea::SetLastError(outputPath, 0, "cannot write or replace the output file");
    status = 1;
  }
  fwarea::Debug("WriteFwAreaBufferToFile(%s): status %u", outputPath, status);
  return status;
}

uint32_t WriteMpiBufferToFile(const uint8_t *buffer, const char *templatePath, const char *outputPath,
                              uint32_t ssdid, uint32_t ssvid, uint32_t size) {
  fwarea::Debug("WriteMpiBufferToFile: adapter subsystem %04x/%04x", ssvid, ssdid);
  return WriteFwAreaBufferToFile(buffer, templatePath, outputPath, ssdid, ssvid, size);
}

}  // extern "C"
