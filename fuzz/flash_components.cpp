// Per-family component validation of a multiboot image. The first six bytes
// are the adapter: PCI device id, chip revision and card type (little-endian
// u16 each); the rest is the image, walked by every family and reported
// region by region.
#include <cstdint>
#include <cstring>
#include <vector>

#include "flash/ConvergedImageComponents.h"
#include "flash/FcImageComponents.h"
#include "flash/ImageComponentVersion.h"
#include "flash/ImageLayoutTable.h"

namespace {

uint16_t Le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 6 || size - 6 > 0xFFFFFFFFu) return 0;
  SubSystemInfo info{};
  info.DeviceId = Le16(data);
  info.ChipRevision = Le16(data + 2);
  const int16_t cardType = static_cast<int16_t>(Le16(data + 4));
  // An exact-size copy, so any read past the image is caught.
  std::vector<uint8_t> image(data + 6, data + size);
  const uint8_t *p = image.empty() ? nullptr : image.data();
  const uint32_t n = static_cast<uint32_t>(image.size());

  SFlashImageVersion v{};
  SFlashComponentsVersion c{};
  ValidateImageComponents(p, 0, cardType, &v, n);
  ValidateK9TImageComponents(p, 0, cardType, &v, info.ChipRevision, n);
  ValidateOrviaImageComponents(p, 0, cardType, &v, info.ChipRevision, n);
  ValidateTamraImageComponents(p, 0, cardType, &v, info.ChipRevision, n);
  ValidateVarekImageComponents(p, 0, cardType, &v, &info, n);
  ValidateDovoImageComponents(p, 0, cardType, &c, &info, n);
  ValidateGenericImageComponents(p, &c, &info, n);
  ValidateRiscFirmwareGeneric(p, n, &v, 0x20);

  // The image analysis reports every region entry of a table inside the image.
  if (n >= sizeof(ILT_Header_t)) {
    const ILT_Header_t *t = reinterpret_cast<const ILT_Header_t *>(p);
    const uint32_t entries = t->numberOfEntries;
    if (uint64_t{ILT_ENTRY_SIZE} * entries <= n)
      for (uint32_t i = 0; i + 1 < entries; ++i)
        GetFlashImageComponentVersion(ILT_Region_GetRegionByIndex(t, static_cast<uint16_t>(i)), p, &c, &info, n);
  }
  return 0;
}
