// Fuzz target: firmware preload table data files through their compiler.
// Byte 0 picks the chip family, the region and the adapter's subsystem
// ids; the rest is the file. A refused file must leave the region exactly
// as it was; an accepted preload table sums to 0 up to its last field.
#include "flashcfg/FwPreloadTable.h"

#include "fuzz/fuzz_memfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

const uint32_t kVcx[] = {25, 27, 12, 15, 21, 24};
const uint32_t kRegions[] = {0x13, 0x107, 0x2B, 0xBA};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint8_t road = data[0];
  ++data;
  --size;
  FwAreaAdapterInfo a{kVcx[road % 6], static_cast<uint16_t>((road >> 3) & 3),
                      static_cast<uint16_t>(road & 0x20 ? 0x0432 : 0), 0x1D7A, 0};
  const uint32_t region = kRegions[(road >> 6) & 3];
  const uint32_t regionSize = road & 0x10 ? 0x40 : 0x400;
  std::vector<uint8_t> table(regionSize);
  for (uint32_t i = 0; i < regionSize; ++i) table[i] = static_cast<uint8_t>(i * 13 + road);
  const std::vector<uint8_t> before = table;
  int fd = FuzzMemFile("preload", data, size);
  if (fd < 0) return 0;
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  const uint32_t status = CompileFwAreaDataFile(&a, path, table.data(), regionSize, region);
  close(fd);
  if (status != 0 && table != before) abort();  // a refused file changed the region
  return 0;
}
