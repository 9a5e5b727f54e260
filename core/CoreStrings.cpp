// String append helpers and the dump-to-file helper.
#include "core/CoreStrings.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/AtomicFile.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"

namespace {

int appendBounded(char *buffer, size_t size, const char *text, size_t maxChars) {
  if (!buffer || !text || size == 0) return 0;
  size_t used = strnlen(buffer, size);
  if (used >= size) return 0;  // not terminated within its own size
  size_t room = size - used - 1;
  size_t add = strnlen(text, maxChars);
  if (add > room) add = room;
  memcpy(buffer + used, text, add);
  buffer[used + add] = '\0';
  return static_cast<int>(add);
}

}  // namespace

extern "C" {

int s_strcat_s(char *buffer, size_t size, const char *text) { return appendBounded(buffer, size, text, SIZE_MAX); }

int s_strncat_s(char *buffer, size_t size, const char *text, uint32_t n) {
  if (n == 0) return 0;
  return appendBounded(buffer, size, text, n);
}

}  // extern "C"

namespace hbacore_unbounded {

extern "C" int s_strcat(char *buffer, const char *text) {
  if (!buffer || !text) return 0;
  size_t len = strlen(text);
  return snprintf(buffer + strlen(buffer), len + 1, "%s", text);
}

extern "C" int s_strncat(char *buffer, const char *text, uint32_t n) {
  if (!buffer || !text || n == 0) return 0;
  return snprintf(buffer + strlen(buffer), static_cast<size_t>(n) + 1, "%s", text);
}

}  // namespace hbacore_unbounded

extern "C" int DumpToFile(void *, void *buffer, uint32_t length, const char *path) {
  // The file is replaced whole, never written through a link at the path.
  if (!buffer || hbacore::WriteBytesReplacing(path, buffer, length) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "Unable to open file '%s' for writing!", path ? path : "");
    return 1;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "Number of bytes written %d", static_cast<int>(length));
  // Open for reading before the buffer is cleared, so that a file that cannot
  // be read back leaves the caller's data in place.
  FILE *f = CoreOpenRegularStream(path, "rb+", 0);
  if (!f) {
    char text[600];
    snprintf(text, sizeof text, "Unable to open file '%s' for reading!", path);
    pafxPrint(text);
    return 2;
  }
  memset(buffer, 0, length);
  size_t got = fread(buffer, 1, length, f);
  PADMLogMessage(CORE_MSG_DEBUG, "Number of bytes read %d", static_cast<int>(got));
  fclose(f);
  if (got != length) return 2;
  PADMLogMessage(CORE_MSG_DEBUG, "DumpToFile: Return 0");
  return 0;
}

namespace hbacore {

int CompareHexTexts(const uint8_t *a, const uint8_t *b, size_t bytes) {
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < bytes; ++i) {
    if (a[i] == b[i]) continue;
    const int high = kDigits[a[i] >> 4] - kDigits[b[i] >> 4];
    return high ? high : kDigits[a[i] & 15] - kDigits[b[i] & 15];
  }
  return 0;
}

std::string FormatText(const char *format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  return text;
}

}  // namespace hbacore
