// The flash version control list file: lines of any length, separators,
// comments and fields, loaded and released.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "flash/VersionControl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (!f) return 0;
  hbacore::BuildFlashCtrListFromStream(f);
  fclose(f);
  DeleteFlashCtrVersionList();
  return 0;
}
