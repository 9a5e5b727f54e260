// The program's own definitions of the library's log and memory services.
// Exported from the executable, they answer the library's calls inside this
// process: plainer than the library's, without warnings, and quiet.
#include "plugin/runtime/CoreServices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CoreFile.h"
#include "core/FixedNames.h"

namespace {

unsigned char gQuiet = 1;

}  // namespace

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

int CoreLogMessage(int type, const char *format, ...) {
  // Quiet (from start): nothing to print, so nothing to format.
  if (gQuiet != 0) return 0;
  char message[2048];
  message[0] = '\0';
  if (format) {
    va_list ap;
    va_start(ap, format);
    vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
  }
  char line[2080];
  snprintf(line, sizeof line, "%s: %.2047s\r\n", TranslateMessageTypeToString(type), message);
  fputs(line, stdout);
  fflush(stdout);
  return 0;
}

void CoreSetLogQuietMode(int value) { gQuiet = static_cast<unsigned char>(value & 0xFF); }

void WriteApiLogFileTo(const char *path, const char *text) {
  // A fixed name in a shared directory: only the program's own file there,
  // what else is at the name set aside first (core/FixedNames.h).
  int fd = path ? CoreOpenOwnFixedFile(path, O_WRONLY | O_APPEND) : -1;
  FILE *f = fd >= 0 ? fdopen(fd, "a") : nullptr;
  if (!f) {
    int e = fd >= 0 ? EINVAL : errno;
    if (fd >= 0) close(fd);
    printf("Cannot open APILog.txt from APILog errno:  0x%x, %d, %s\n", e, e, strerror(e));
    char cwd[1024];
    if (getcwd(cwd, sizeof cwd))
      printf("Current working dir: %s\n", cwd);
    else
      perror("getcwd() error");
    return;
  }
  fprintf(f, "Debug:\"%s\" \n", text ? text : "");
  fclose(f);
}

void WriteApiLogFile(const char *text) { WriteApiLogFileTo("/tmp/APILog.txt", text); }

void ZDDM_DebugPrint(const char *first, const char *second) {
  char a[512] = {0}, b[512] = {0};
  if (first) strncpy(a, first, sizeof a - 1);
  if (second) strncpy(b, second, sizeof b - 1);
  CoreLogMessage(100, "ZDDM_DebugPrint: %s : %s\n", a, b);
  char line[2048];
  snprintf(line, sizeof line, "ZDDM_DebugPrint: %.511s : %.511s\n", a, b);
  WriteApiLogFile(line);
}

float valueArray[5][5];
float slopeArray[5];
float offsetArray[5];
float rxPowerArray[5];

}  // extern "C"
