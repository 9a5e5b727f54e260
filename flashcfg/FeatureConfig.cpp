// Reading and changing the adapter's personality.
#include "flashcfg/FeatureConfig.h"

#include "core/AdapterChangeLock.h"
#include "core/ByteOrder.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "flash/FlashRegion.h"
#include "flashcfg/FeatureMask.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

constexpr uint32_t kBoardConfigRegion = 0x71;
constexpr uint32_t kFeatureExclusivityOffset = 64;
constexpr uint32_t kDefaultFeatureRegionSize = 0x10000;
constexpr uint32_t kDefaultBoardConfigSize = 20480;
constexpr uint32_t kRegionTooShort = 0x20000066;

using hbacore::kMaintenanceMode;
constexpr uint32_t kChangeNotAllowed = 800;
constexpr uint32_t kUserChangeDisabled = 802;
constexpr uint8_t kChangeableCapability = 2;

bool IsOrviaType(SDMDevice *device) { return CoreDeviceFamilyHas(device, kTraitFeaturePersonality) != 0; }

using hbacore::PutLe32;

struct RegionBuffer {
  uint8_t *data = nullptr;
  uint32_t size = 0;
  ~RegionBuffer() { CoreFree(data); }
};

}  // namespace

namespace hbacore {

uint32_t ApplyPersonalityChange(uint32_t control, uint32_t personality) {
  switch (personality & 0xFF) {
    case 0: return control & ~1u;
    case 1: return control | 1u;
    case 3: return control | 0x10u;
    case 4: return control | 0x11u;
    default: return control;
  }
}

uint32_t ReadWholeRegion(SDMDevice *device, uint32_t region, uint32_t defaultSize, uint8_t **buffer,
                         uint32_t *size) {
  *buffer = nullptr;
  *size = 0;
  uint32_t length = 0;
  uint32_t st = GetOptionROMRegionSize(device, region, &length);
  if (st != 0) return st;
  if (length == 0) length = defaultSize;
  if (length == 0) return 0;
  uint8_t *data = static_cast<uint8_t *>(CoreZMalloc(length));
  if (!data) return 115;
  uint32_t got = 0;
  st = GetOptionROMRegionData(device, data, length, region, &got);
  if (st == 0 && got != length) st = kRegionTooShort;  // the region changed size under us
  if (st != 0) {
    CoreFree(data);
    return st;
  }
  *buffer = data;
  *size = length;
  return 0;
}

}  // namespace hbacore

extern "C" {

uint32_t GetAdapterFeatureConfigArea(SDMDevice *device, uint8_t *personality) {
  if (!device) return 8;
  uint8_t capability = 0;
  uint32_t st = GetAdapterFeatureMask(device, &capability);
  if (st != 0) return st;
  RegionBuffer area;
  st = hbacore::ReadWholeRegion(device, kFeatureCfgRegion, kDefaultFeatureRegionSize, &area.data, &area.size);
  if (st != 0) return st;
  if (area.size < kFeatureCfgAreaSize) return kRegionTooShort;
  if (personality) *personality = area.data[kFeatureCfgCtrlOffset];
  return 0;
}

uint32_t ComputeFeatureConfigAreaChecksum(uint8_t *buffer, uint32_t size, uint32_t offset) {
  PutLe32(buffer + offset, 0);
  uint32_t sum = 0;
  for (uint32_t at = 0; at < size; at += 4) {
    uint32_t word = 0;
    for (uint32_t i = 0; i < 4 && at + i < size; ++i) word |= static_cast<uint32_t>(buffer[at + i]) << (8 * i);
    sum += word;
  }
  const uint32_t checksum = 0u - sum;
  PutLe32(buffer + offset, checksum);
  return checksum;
}

uint32_t SetAdapterFeatureConfigArea(SDMDevice *device, uint32_t personality) {
  if (!device) return 8;
  if (!IsOrviaType(device)) return 121;
  uint32_t inMode = 0;
  if (CoreCheckAdapterPortMaintenanceModeForWrite(device, &inMode) != 0 || inMode) {
    CoreLogMessage(CORE_MSG_WARNING, "SetAdapterFeatureConfigArea: returned %d (Adapter port in maintenance mode)",
                   static_cast<int>(kMaintenanceMode));
    return kMaintenanceMode;
  }
  uint8_t capability = 0;
  uint32_t st = GetAdapterFeatureMask(device, &capability);
  if (st != 0) return st;
  if (capability != kChangeableCapability) return kChangeNotAllowed;
  // The board's own permission is checked here too, so that no caller can
  // change a personality the board configuration locks.
  if (CheckOrviaPersonalityChangeOption(device) != ORVIA_PERSONAILTY_USER_CHANGE_OPTION_ENABLE)
    return kUserChangeDisabled;
  // The area is changed as it is now, and no other process changes the
  // adapter until it is written.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    CoreLogMessage(CORE_MSG_DEBUG, "SetAdapterFeatureConfigArea: %s", hbacore::AdapterChangeLock::RefusalText());
    return SD_STATUS_GENERAL_FAILURE;
  }
  RegionBuffer area;
  st = hbacore::ReadWholeRegion(device, kFeatureCfgRegion, 0, &area.data, &area.size);
  if (st != 0) return st;
  if (area.size < kFeatureCfgAreaSize) return kRegionTooShort;
  uint8_t *ctrl = area.data + kFeatureCfgCtrlOffset;
  PutLe32(ctrl, hbacore::ApplyPersonalityChange(sdm::Get32(ctrl, 0), personality));
  ComputeFeatureConfigAreaChecksum(area.data, kFeatureCfgAreaSize - 1, kFeatureCfgChecksumOffset);
  return AppUpdateOptionRomEx2(device, area.data, kFeatureCfgRegion, area.size, 0);
}

uint32_t GetOrviaAdapterFeatureExclusivityMask(SDMDevice *device, uint8_t *option) {
  if (!device) return 8;
  if (!IsOrviaType(device)) return 121;
  RegionBuffer config;
  uint32_t st =
      hbacore::ReadWholeRegion(device, kBoardConfigRegion, kDefaultBoardConfigSize, &config.data, &config.size);
  if (st != 0) return st;
  if (config.size <= kFeatureExclusivityOffset) return kRegionTooShort;
  if (option) *option = (config.data[kFeatureExclusivityOffset] >> 4) & 1;
  return 0;
}

uint8_t CheckOrviaPersonalityChangeOption(SDMDevice *device) {
  uint8_t option = 0;
  uint32_t st = GetOrviaAdapterFeatureExclusivityMask(device, &option);
  if (st != 0) {
    CoreLogMessage(CORE_MSG_DEBUG,
                   "CheckOrviaPersonalityChangeOption: Unable to query adapter personality user change option "
                   "(error = %d)!",
                   static_cast<int>(st));
    return ORVIA_PERSONAILTY_USER_CHANGE_OPTION_DISABLE;
  }
  return option;
}

}  // extern "C"
