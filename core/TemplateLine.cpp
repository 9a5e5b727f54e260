#include "core/TemplateLine.h"

#include <cstring>

extern "C" {

void skipWhiteSpace(char *line) {
  if (!line) return;
  size_t skip = strspn(line, " \t");
  size_t rest = strlen(line + skip);
  if (rest > 255) rest = 255;
  memmove(line, line + skip, rest);
  line[rest] = '\0';
}

}  // extern "C"
