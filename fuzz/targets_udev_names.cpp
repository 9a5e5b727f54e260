// The names text a driver returns for one LUN (a 253-byte buffer, maybe
// unterminated) through the name-list builder: every listed name is a
// non-empty piece without separators that fits its entry, the pieces appear
// in the text in order, and the duplicate check finds each of them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "targets/UdevNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  char buffer[253];
  memset(buffer, 0, sizeof buffer);
  memcpy(buffer, data, size < sizeof buffer ? size : sizeof buffer);
  buffer[sizeof buffer - 1] = '\0';
  std::string text = buffer;
  int rc = BuildUDevNameList(1, 2, buffer);
  size_t at = 0;
  int listed = 0;
  for (UdevNameItem *e = GetUdevNameList(); e; e = e->next, ++listed) {
    size_t n = strnlen(e->Name, sizeof e->Name);
    if (n == 0 || n >= sizeof e->Name || strpbrk(e->Name, "; ")) __builtin_trap();
    size_t found = text.find(e->Name, at);
    if (found == std::string::npos) __builtin_trap();
    at = found + n;
    if (CheckDuplicateExistingUdevNames(e->Name) != 348) __builtin_trap();
    if (e->TargetId != 1 || e->LunId != 2) __builtin_trap();
  }
  if ((rc == 0) != (listed > 0)) __builtin_trap();
  FreeUdevNameList();
  return 0;
}
