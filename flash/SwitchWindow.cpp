#include "flash/SwitchWindow.h"

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/SdmDevice.h"
#include "flash/ImageStatus.h"
#include "flash/ImageStatusRegions.h"

namespace hbacore {

bool SwitchLeftOnItsWay(SDMDevice *device, uint8_t *pair) {
  if (!device || CoreDeviceFamily(device)->updateFlow != kUpdateFlowDualBankSecond) return false;
  const uint32_t codes[4] = {imagestatus::kMainPrimary, imagestatus::kMainSecondary, imagestatus::kAuxPrimary,
                             imagestatus::kAuxSecondary};
  uint32_t signature = 0;
  imagestatus::MainSignature(CoreGetVCXType(device), &signature);
  imagestatus::HeaderState state[4];
  for (int i = 0; i < 4; ++i) {
    uint8_t header[16];
    uint32_t st = 0;
    if (imagestatus::ReadRegionHeader(device, codes[i], header, &st) != imagestatus::Read::kDone) return false;
    state[i] = imagestatus::ReadHeader(header, true, i < 2 ? signature : IMAGE_STATUS_SIGNATURE_AUX);
    if (!state[i].valid) return false;
  }
  for (int p = 0; p < 2; ++p) {
    if (!state[2 * p].active || !state[2 * p + 1].active) continue;
    PADMLogMessage(CORE_MSG_ERROR, "SwitchWindow: HBA %u: both %s image status headers are active (generations %u "
                                   "and %u)", device->Instance, p == 0 ? "main" : "auxiliary",
                   state[2 * p].generation, state[2 * p + 1].generation);
    if (pair) *pair = static_cast<uint8_t>(p + 1);
    return true;
  }
  return false;
}

}  // namespace hbacore
