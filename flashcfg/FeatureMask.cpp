#include "flashcfg/FeatureMask.h"

#include <cstring>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "flash/FlashRegion.h"

namespace {
constexpr uint32_t kFeatureRegion = 0x82;
constexpr uint32_t kDefaultRegionSize = 0x10000;
constexpr uint32_t kRegionUnreadable = 0x20000066;
}  // namespace

extern "C" uint32_t GetAdapterFeatureMask(SDMDevice *device, uint8_t *mask) {
  if (!device) return 8;
  int32_t code = CoreGetVCXType(device);
  if (code != 21 && code != 24) return 121;
  uint32_t size = 0;
  uint32_t st = GetOptionROMRegionSize(device, kFeatureRegion, &size);
  if (st != 0) return st;
  if (size == 0) size = kDefaultRegionSize;
  uint8_t *buf = static_cast<uint8_t *>(CoreZMalloc(size));
  if (!buf) return 115;
  uint32_t got = 0;
  st = GetOptionROMRegionData(device, buf, size, kFeatureRegion, &got);
  if (st == 0 && got != size) st = kRegionUnreadable;  // the region changed size under us
  if (st == 0 && size >= 16) {
    uint32_t word = static_cast<uint32_t>(buf[12]) | (static_cast<uint32_t>(buf[13]) << 8) |
                    (static_cast<uint32_t>(buf[14]) << 16) | (static_cast<uint32_t>(buf[15]) << 24);
    if (mask) *mask = static_cast<uint8_t>((word & 0xC00000u) >> 22);
  } else if (st == 0) {
    st = kRegionUnreadable;  // a region too short to hold the mask word
  }
  CoreFree(buf);
  return st;
}
