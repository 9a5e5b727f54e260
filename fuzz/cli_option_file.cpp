// An option file of the engine: split into words, then (unless it names a
// log file to open) both passes of the command line over its words.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cli/CommandSelection.h"
#include "cli/EngineRun.h"
#include "cli/FirstPass.h"
#include "core/CoreLog.h"
#include "fuzz/fuzz_memfile.h"
#include "output/EngineServices.h"
#include "zduapi/src/common/src/utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  int fd = FuzzMemFile("options", data, size);
  if (fd < 0) return 0;
  FILE *file = fdopen(fd, "r");
  if (!file) {
    close(fd);
    return 0;
  }
  char *words[hbacore::kOptionFileSlots] = {nullptr};
  int slots = 0;
  char message[256] = {0};
  int rc = hbacore::ReadOptionFileWords(file, words, &slots, message);
  fclose(file);
  if (slots < 1 || slots > 255 || words[0]) __builtin_trap();
  if (rc != 0 && rc != 15 && rc != 115 && rc != 135) __builtin_trap();
  if (rc != 0 && !message[0]) __builtin_trap();
  bool opensLog = false;
  for (int i = 1; i < slots; ++i) {
    size_t n = strlen(words[i]);
    if (n > 255 || strpbrk(words[i], " \n\r\xff")) __builtin_trap();
    if (striscmp(words[i], "-o") == 0 || striscmp(words[i], "/o") == 0) opensLog = true;
  }
  if (rc == 0 && !opensLog) {
    InitializeParameters();
    if (FirstPassParseArg(slots, words, 1) == 0 && !bParseErr && argumentCount) SecondPassParseArg();
    if (argumentCount > 255 || strlen(g_ParseErrorMessage) > 255) __builtin_trap();
    CleanUpArgumentList();
    InitializeParameters();
  }
  for (char *w : words)
    if (w) CoreFree(w);
  return 0;
}
