// Multiboot image files through the flash-update library's check against an
// adapter of each converged family and the combine of its components.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cnaflash/zdfu/ZdfuCombine.h"
#include "cnaflash/zdfu/ZdfuRegionWrites.h"

// Checks one image against three device ids, then runs the three family combines in turn into one
// shared output buffer. The returned statuses are ignored, so a run fails only on a crash or a
// memory error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<uint8_t> image(data, data + size);
  static const uint32_t kDevices[] = {0x8021, 0x8031, 0x8041};
  for (uint32_t deviceId : kDevices) {
    ZdfuImageVersions versions;
    uint16_t cardType = 0;
    zdfuValidateFlash(deviceId, 0x0400, 0x1D7A, 0x58, static_cast<uint32_t>(size), image.data(), &versions,
                      &cardType);
  }
  // The extra byte keeps the output buffer non-empty when the input is empty.
  std::vector<uint8_t> combined(size + 1, 0);
  ZdfuCombineTarget target;
  memset(&target, 0, sizeof target);
  target.ssvid = 0x1D7A;
  target.ssid = 0x0400;
  target.chipRevision = 0x58;
  zdfuCombineK9TImageComponentsInBuffer(combined.data(), image.data(), size, 0, 1, target);
  zdfuCombineOrviaImageComponentsInBuffer(combined.data(), image.data(), size, 0, 1, target);
  zdfuCombineTamraImageComponentsInBuffer(combined.data(), image.data(), size, 0, 1, target);
  return 0;
}
