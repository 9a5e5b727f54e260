// Configuration-module files: the option table's search and walk, and the
// OPTIONS value.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "targets/ConfModule.h"
#include "targets/OptionText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  int fd = memfd_create("module", 0);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  // The reporters write to standard error; keep the run quiet.
  FILE *saved = stderr;
  stderr = fopen("/dev/null", "w");
  int mfd = -1;
  Program *list = nullptr;
  if (openProgram(path, 0, &mfd, &list) == 0) {
    for (Program *t = list; t; t = t->next) {
      if (t->length > t->held) __builtin_trap();
      std::vector<char> text(kFoOptionTextSize, 0);
      zdapi_get_opt_table_val(t, text.data());
      findEntry(t, "OPTIONS");
    }
  }
  closeProgram(mfd, list);
  fclose(stderr);
  stderr = saved;
  close(fd);
  return 0;
}
