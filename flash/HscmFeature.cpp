#include "flash/HscmFeature.h"

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/ZdCalls.h"
#include "flash/NvramCheck.h"

namespace {
constexpr uint32_t kCongestionDisabledVariable = 137;
}  // namespace

extern "C" int CoreIsHSCMFeatureEnabled(SDMDevice *device) {
  CoreLogMessage(CORE_MSG_DEBUG, "CoreIsHSCMFeatureEnabled: Enter...");
  if (!device || !CoreDeviceFamilyHas(device, kTraitHscm)) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreIsHSCMFeatureEnabled: Feature not supported with HBA!");
    return 0;
  }
  uint32_t rc = ZdCall(SDGetNVRam, device->DeviceHandle, 0u, 1u, device->DeviceCurrentNVRAM,
                       static_cast<uint32_t>(kSdmNvramSize));
  if (rc != SD_STATUS_OK) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreIsHSCMFeatureEnabled: SDGetNVRam() return 0x%x (%s)", rc, ZdErrorText(rc));
    return 0;
  }
  int enabled = ZdCall(SDGetVariableValue, device->DeviceHandle, device->DeviceCurrentNVRAM,
                       kCongestionDisabledVariable) == 0
                    ? 1
                    : 0;
  CoreLogMessage(CORE_MSG_DEBUG, "CoreIsHSCMFeatureEnabled: HSCM Enabled=%d", enabled);
  return enabled;
}

namespace {
constexpr uint32_t kVirtualLaneVariable = 187;
}  // namespace

extern "C" int CoreIsAdapterVirtualLaneEnabled(SDMDevice *device) {
  CoreLogMessage(CORE_MSG_DEBUG, "CoreIsAdapterVirtualLaneEnabled: Enter...");
  int enabled = 0;
  if (device && CoreDeviceFamilyHas(device, kTraitFeatureVirtualLane)) {
    uint32_t rc = ZdCall(SDGetNVRam, device->DeviceHandle, 0u, 1u, device->DeviceCurrentNVRAM,
                         static_cast<uint32_t>(kSdmNvramSize));
    if (rc != SD_STATUS_OK) {
      CoreLogMessage(CORE_MSG_DEBUG, "CoreIsAdapterVirtualLaneEnabled: SDGetNVRam() returned 0x%x (%s)", rc,
                     ZdErrorText(rc));
    } else if (CoreIsValidNvram(device, device->DeviceCurrentNVRAM, static_cast<uint32_t>(kSdmNvramSize))) {
      enabled = static_cast<int>(
          ZdCall(SDGetVariableValue, device->DeviceHandle, device->DeviceCurrentNVRAM, kVirtualLaneVariable) & 0xFF);
    }
  }
  CoreLogMessage(CORE_MSG_DEBUG, "CoreIsAdapterVirtualLaneEnabled: bIsVirtualLaneEnabled=%d", enabled);
  return enabled;
}
