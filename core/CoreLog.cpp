// The library's own log and memory services. Inside hbaplugin the program's
// exported definitions of these names take their place; the library calls
// them only by name, so that interposition works.
#include "core/CoreLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {

void *CoreMalloc(size_t size) {
  if (size == 0) return nullptr;
  return malloc(size);
}

void *CoreZMalloc(size_t size) {
  void *p = CoreMalloc(size);
  if (p) memset(p, 0, size);
  return p;
}

void CoreFree(void *p) {
  if (p) free(p);
}

const char *TranslateMessageTypeToString(int type) {
  switch (type) {
    case 1: return "Info";
    case 2: return "Warning";
    case 3: return "Error";
    case 100: return "Debug";
    case 200: return "Profile";
    default: return "Unknown";
  }
}

void CoreLogMessage(int type, const char *format, ...) {
  (void)TranslateMessageTypeToString(type);
  (void)format;
}

}  // extern "C"
