#include "flashcfg/FwAreaSupport.h"

#include "core/CoreLog.h"
#include "flashcfg/TemplateDataFile.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

// Services of the core and utility units. They are bound weakly so that this
// folder builds and runs on its own; where one is absent the same rule is
// applied here.
extern "C" {
const char *PADMGetInstallationDir(void) __attribute__((weak));
int PADMLogMessage(int type, const char *format, ...) __attribute__((weak));
long hexToDec(const char *text) __attribute__((weak));
char *strnistr(const char *text, const char *pattern, int exact) __attribute__((weak));
}

namespace {
char g_lastError[512];
}

namespace fwarea {

void Debug(const char *format, ...) {
  if (!PADMLogMessage) return;
  char line[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  PADMLogMessage(100, "%s", line);
}

const char *InstallationDir() {
  const char *dir = PADMGetInstallationDir ? PADMGetInstallationDir() : nullptr;
  return dir ? dir : "";
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

uint32_t HexToDec(const char *text, size_t len) {
  if (!text) return 0;
  char copy[256];
  if (len >= sizeof copy) len = sizeof copy - 1;
  memcpy(copy, text, len);
  copy[len] = 0;
  // Digits before the last eight add nothing to the 32-bit value.
  if (hexToDec) return static_cast<uint32_t>(static_cast<unsigned long>(hexToDec(copy)));
  uint32_t value = 0, place = 1;
  for (size_t i = len; i-- > 0;) {
    unsigned char c = static_cast<unsigned char>(copy[i]);
    if (isspace(c)) continue;
    uint32_t digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return 0;
    value += digit * place;
    place *= 16;
  }
  return value;
}

uint32_t HexToDec(const char *text) { return text ? HexToDec(text, strlen(text)) : 0; }

bool ContainsNoCase(const char *text, const char *pattern) {
  if (!text || !pattern) return false;
  if (strnistr) return strnistr(text, pattern, 0) != nullptr;
  char t[256], p[256];
  size_t n = 0;
  for (; text[n] && n < 255; ++n) t[n] = static_cast<char>(tolower(static_cast<unsigned char>(text[n])));
  t[n] = 0;
  for (n = 0; pattern[n] && n < 255; ++n)
    p[n] = static_cast<char>(tolower(static_cast<unsigned char>(pattern[n])));
  p[n] = 0;
  return strstr(t, p) != nullptr;
}

void SetLastError(const char *file, uint32_t line, const char *format, ...) {
  char reason[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(reason, sizeof reason, format, ap);
  va_end(ap);
  snprintf(g_lastError, sizeof g_lastError, "%s: line %u: %s", file ? file : "(null)", line, reason);
  Debug("%s", g_lastError);
}

void ClearLastError() { g_lastError[0] = 0; }

int ReadLine(FILE *f, std::string &out, size_t maxLen) {
  out.clear();
  for (;;) {
    int c = getc(f);
    if (c == EOF) {
      if (ferror(f)) return -3;
      return out.empty() ? 0 : 1;
    }
    if (c == 0) {
      // Skip the rest of the line so that the caller's line count stays right.
      while ((c = getc(f)) != EOF && c != '\n') {
      }
      return -2;
    }
    if (c == '\n') {
      out.push_back('\n');
      return 1;
    }
    if (out.size() >= maxLen) {
      ungetc(c, f);
      return -1;
    }
    out.push_back(static_cast<char>(c));
  }
}

}  // namespace fwarea

extern "C" const char *GetFwAreaLastError(void) { return g_lastError; }
