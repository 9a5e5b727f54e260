// Fuzz target: an NVMe boot parameter slot as read from the adapter's flash
// through the block check. Any bytes, of any length up to a whole slot,
// must be judged without reading outside the block; a block that passes has
// the signature, the whole length and a zero word sum.
#include "nvram/NVMeBootParams.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FcNVMeBootParams block;
  memset(&block, 0xFF, sizeof block);
  memcpy(&block, data, size < sizeof block ? size : sizeof block);
  if (CheckNVMeBootParametersAndDriveMapping(&block) == 0) {
    const uint8_t *b = reinterpret_cast<const uint8_t *>(&block);
    uint32_t sum = 0;
    for (size_t i = 0; i < sizeof block; i += 4) {
      uint32_t w;
      memcpy(&w, b + i, 4);
      sum += w;
    }
    if (block.Signature != kNVMeParamsSignature || block.Length != sizeof block || sum != 0) abort();
  }
  return 0;
}
