// Fuzz target: FC board configuration data files through their compiler.
// Byte 0 picks the chip family and the adapter's subsystem ids; the rest is
// the file. A refused file must leave the region exactly as it was.
#include "flashcfg/BoardConfigCompile.h"

#include "fuzz/fuzz_memfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

const uint32_t kVcx[] = {21, 24, 25, 27, 15};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint8_t road = data[0];
  ++data;
  --size;
  FwAreaAdapterInfo a{kVcx[road % 5], static_cast<uint16_t>((road >> 3) & 3),
                      static_cast<uint16_t>(road & 0x20 ? 0x0E21 : 0), 0x1D7A, 0};
  const uint32_t regionSize = road & 0x40 ? 0x1400 : 0x3000;
  std::vector<uint8_t> region(regionSize);
  for (uint32_t i = 0; i < regionSize; ++i) region[i] = static_cast<uint8_t>(i * 7 + road);
  const std::vector<uint8_t> before = region;
  int fd = FuzzMemFile("boardconfig", data, size);
  if (fd < 0) return 0;
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  const uint32_t status = CompileBoardConfigDataFile(&a, path, region.data(), regionSize, 0xBA);
  close(fd);
  if (status != 0 && region != before) abort();  // a refused file changed the region
  return 0;
}
