// The program's own definitions of the library's log and memory services.
// Exported from the executable, they answer the library's calls inside this
// process.
#include "plugin/runtime/CoreServices.h"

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

// Quiet unless cleared; nothing clears it, so the library's messages through
// this function are dropped.
static int gQuiet = 1;

void CoreLogMessage(int type, const char *format, ...) {
  if (gQuiet) return;
  (void)type;
  (void)format;
}

float valueArray[5][5];
float slopeArray[5];
float offsetArray[5];
float rxPowerArray[5];

}  // extern "C"
