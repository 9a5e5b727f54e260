// Combining a multiboot image for the dual-bank families: the first six
// bytes are the adapter (PCI device id, chip revision, card type, u16
// little-endian each); the rest is the image, combined into a buffer of
// the same size by the Varek and the Dovo combiner.
#include <cstdint>
#include <vector>

#include "flash/DovoFlashUpdate.h"
#include "flash/VarekFlashUpdate.h"

namespace {

uint16_t Le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 6 || size - 6 > 0xFFFFFFFFu) return 0;
  SubSystemInfo info{};
  info.SubVendorId = 0x1D7A;
  info.SubDeviceId = 0x0150;
  info.DeviceId = Le16(data);
  info.ChipRevision = Le16(data + 2);
  const int16_t cardType = static_cast<int16_t>(Le16(data + 4));
  // Exact-size copies, so any access past either buffer is caught.
  std::vector<uint8_t> image(data + 6, data + size);
  std::vector<uint8_t> combined(image.size());
  const uint32_t n = static_cast<uint32_t>(image.size());
  if (n == 0) return 0;
  CombineVarekImageComponentsInBuffer(combined.data(), image.data(), 0, cardType, &info, info.ChipRevision, n);
  std::vector<uint8_t> dovo(image.size());
  CombineDovoImageComponentsInBuffer(dovo.data(), image.data(), 0, cardType, &info, info.ChipRevision, n);
  return 0;
}
