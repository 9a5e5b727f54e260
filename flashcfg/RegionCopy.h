// A flash region read into a buffer of its own, allocated per read with the
// region's size and released with its owner.
#pragma once

#include <cstdint>

#include "core/CoreLog.h"
#include "core/SdmDevice.h"
#include "flash/FlashRegion.h"

namespace fwarea {

struct RegionCopy {
  uint8_t *data = nullptr;
  uint32_t size = 0;
  RegionCopy() = default;
  RegionCopy(const RegionCopy &) = delete;
  RegionCopy &operator=(const RegionCopy &) = delete;
  ~RegionCopy() { CoreFree(data); }
  // 0; the size or read status of the region primitives; 115 no memory; 36
  // a short read.
  uint32_t Read(SDMDevice *device, uint32_t region) {
    CoreFree(data);
    data = nullptr;
    uint32_t status = GetOptionROMRegionSize(device, region, &size);
    if (status) return status;
    data = static_cast<uint8_t *>(CoreZMalloc(size));
    if (!data) return 115;
    uint32_t got = 0;
    status = GetOptionROMRegionData(device, data, size, region, &got);
    if (status == 0 && got != size) status = 36;
    return status;
  }
};

}  // namespace fwarea
