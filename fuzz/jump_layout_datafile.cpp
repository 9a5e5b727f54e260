// Fuzz target: flash jump table and flash layout table data files through
// their compilers. Byte 0 picks the table, the chip family, the adapter's
// subsystem ids and the region's size; the rest is the file. A refused file
// must leave the region exactly as it was.
#include "flashcfg/FlashJumpTable.h"
#include "flashcfg/FlashLayoutTableFile.h"

#include "fuzz/fuzz_memfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

const uint32_t kVcx[] = {21, 24, 25, 27};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint8_t road = data[0];
  ++data;
  --size;
  const bool layout = road & 0x80;
  FwAreaAdapterInfo a{kVcx[road & 3], 1, static_cast<uint16_t>(road & 0x20 ? 0x0432 : 0x0416), 0x1D7A, 0};
  const uint32_t regionSize = road & 0x10 ? 0x30 : 0x400;
  std::vector<uint8_t> table(regionSize);
  for (uint32_t i = 0; i < regionSize; ++i) table[i] = static_cast<uint8_t>(i * 29 + road);
  const std::vector<uint8_t> before = table;
  int fd = FuzzMemFile("jumplayout", data, size);
  if (fd < 0) return 0;
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  const uint32_t status = layout ? CompileFlashLayoutTableDataFile(path, table.data(), regionSize)
                                 : CompileFlashJumpTableDataFile(&a, path, table.data(), regionSize, 0xA5);
  close(fd);
  if (status != 0 && table != before) abort();  // a refused file changed the region
  return 0;
}
