// The MPI configuration data file compile and save preparation over a
// region buffer of the table's size, and a small one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "cnacfg/MpiDataFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  for (int prepare = 0; prepare < 2; ++prepare) {
    for (uint32_t bufferSize : {static_cast<uint32_t>(MPI_CFG_MIN_SIZE), 24u}) {
      FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
      if (!f) return 0;
      std::vector<uint8_t> buffer(bufferSize, 0xA5);
      MpiCompileStream(f, buffer.data(), bufferSize, 0x1D7A, 0x0412, prepare);
      fclose(f);
    }
  }
  return 0;
}
