// Random supported-adapter lists through the reader (plain and enciphered)
// and the line splitter. Every field must stay terminated within its width.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/SupportedAdapters.h"

namespace {
// The file is created on the first call and its path kept for the life of the process, so each
// input overwrites the same file.
const char *ScratchPath() {
  static std::string path;
  if (path.empty()) {
    char tmpl[] = "/tmp/fuzz-enum-list-XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0) abort();
    close(fd);
    path = tmpl;
  }
  return path.c_str();
}

void Check(const SubSystemIDEntry *list) {
  for (const SubSystemIDEntry *e = list; e; e = e->next) {
    // strnlen returns the full width when it finds no null byte, so reaching the width means the
    // field is unterminated.
    if (strnlen(e->SSDID, sizeof e->SSDID) >= sizeof e->SSDID) abort();
    if (strnlen(e->Desc, sizeof e->Desc) >= sizeof e->Desc) abort();
    if (strnlen(e->Field7, sizeof e->Field7) >= sizeof e->Field7) abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 64 * 1024) return 0;
  char fields[7][129];
  hbacore::SplitSupportedAdapterLine(reinterpret_cast<const char *>(data), size, fields);

  FILE *f = fopen(ScratchPath(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  // Closing flushes the buffered bytes, so it has to come before the readers, which are given only
  // the path.
  fclose(f);
  SubSystemIDEntry *list = BuildSubSystemListFromFile(ScratchPath());
  Check(list);
  FindSubSystemInSubSystemList(list, 0x0416, 0x1D7A);
  DeleteSubSystemIDList(&list);
  const uint8_t key[] = {1, 2, 3, 4, 5};
  // The same raw bytes now go in as ciphertext. The first list had to be released before its
  // pointer is reused here.
  list = BuildSubSystemListFromEncryptedFile(ScratchPath(), key, sizeof key);
  Check(list);
  DeleteSubSystemIDList(&list);
  return 0;
}
