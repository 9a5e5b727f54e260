// Combining a converged multiboot image: the first six bytes are the
// adapter (chip revision and card type, u16 little-endian each, then a
// selector byte and a spare); the rest is the image, combined into a
// buffer of the same size by the earliest, first, second and third
// family's combiners. The image bytes also go through the VPD version text parser.
#include <cstdint>
#include <string>
#include <vector>

#include "cnaflash/CnaImageVersions.h"
#include "cnaflash/CnaMultibootUpdate.h"
#include "cnaflash/K9TImageSteps.h"
#include "cnaflash/LaterFamilyUpdate.h"

namespace {

uint16_t Le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 6 || size - 6 > 0xFFFFFFFFu) return 0;
  SubSystemInfo target{};
  target.SubVendorId = 0x1D7A;
  target.SubDeviceId = 0x0150;
  target.ChipRevision = Le16(data);
  const int16_t cardType = static_cast<int16_t>(Le16(data + 2));
  const uint8_t selector = data[4];
  // Exact-size copies, so any access past either buffer is caught.
  std::vector<uint8_t> image(data + 6, data + size);
  const uint32_t n = static_cast<uint32_t>(image.size());
  if (n == 0) return 0;
  std::vector<uint8_t> combined(image.size());
  switch (selector % 4) {
    case 0: CombineImageComponentsInBuffer(combined.data(), image.data(), n, 0, cardType, &target); break;
    case 1: CombineK9TImageComponentsInBuffer(combined.data(), image.data(), n, 0, cardType, &target); break;
    case 3:
      CombineTamraImageComponentsInBuffer(combined.data(), image.data(), n, 0, cardType, &target,
                                          target.ChipRevision);
      break;
    default:
      CombineOrviaImageComponentsInBuffer(combined.data(), image.data(), n, 0, cardType, &target,
                                          target.ChipRevision);
  }
  const std::string text(image.begin(), image.end());
  uint8_t parts[3];
  hbacore::VpdVersionParts(text.c_str(), parts);
  return 0;
}
