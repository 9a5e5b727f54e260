/*
 * Reads a port's NVRAM into its device record and tests one variable there; a NULL device, an
 * older family or a failed read all answer 0, the same as a disabled feature.
 */
#include "core/HscmFeature.h"

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/ZdCalls.h"

namespace {
constexpr uint32_t kCongestionDisabledVariable = 137;
constexpr int32_t kFirstFamilyWithHscm = 25;
}  // namespace

extern "C" int CoreIsHSCMFeatureEnabled(SDMDevice *device) {
  CoreLogMessage(CORE_MSG_DEBUG, "CoreIsHSCMFeatureEnabled: Enter...");
  if (!device || CoreGetVCXType(device) < kFirstFamilyWithHscm) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreIsHSCMFeatureEnabled: Feature not supported with HBA!");
    return 0;
  }
  // Must come before the lookup below, which reads the variable out of this buffer.
  uint32_t rc = ZdCall(SDGetNVRam, device->DeviceHandle, 0u, 1u, device->DeviceCurrentNVRAM,
                       static_cast<uint32_t>(kSdmNvramSize));
  if (rc != SD_STATUS_OK) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreIsHSCMFeatureEnabled: SDGetNVRam() return 0x%x (%s)", rc, ZdErrorText(rc));
    return 0;
  }
  // The variable disables, so the answer is inverted: 0 gives 1, 1 gives 0.
  int enabled = ZdCall(SDGetVariableValue, device->DeviceHandle, device->DeviceCurrentNVRAM,
                       kCongestionDisabledVariable) == 0
                    ? 1
                    : 0;
  CoreLogMessage(CORE_MSG_DEBUG, "CoreIsHSCMFeatureEnabled: HSCM Enabled=%d", enabled);
  return enabled;
}
