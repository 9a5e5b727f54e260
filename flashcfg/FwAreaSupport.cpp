#include "flashcfg/FwAreaSupport.h"

#include "core/CoreLog.h"
#include "core/PadmPreference.h"
#include "flashcfg/TemplateDataFile.h"
#include "zduapi/src/common/src/utils.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

namespace {
char g_lastError[512];
}

namespace fwarea {

void Debug(const char *format, ...) {
  char line[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  PADMLogMessage(100, "%s", line);
}

const char *InstallationDir() {
  const char *dir = PADMGetInstallationDir();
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
  return static_cast<uint32_t>(static_cast<unsigned long>(hexToDec(copy)));
}

uint32_t HexToDec(const char *text) { return text ? HexToDec(text, strlen(text)) : 0; }

bool ContainsNoCase(const char *text, const char *pattern) {
  if (!text || !pattern) return false;
  return strnistr(text, pattern, 0) != nullptr;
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
