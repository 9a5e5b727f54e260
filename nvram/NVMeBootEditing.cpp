#include "nvram/NVMeBootEditing.h"

#include <strings.h>

#include <cstring>

#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/CoreConsole.h"
#include "core/SdmDevice.h"
#include "nvram/BootNames.h"
#include "nvram/BootViewText.h"
#include "nvram/NVMeBootCommit.h"
#include "nvram/NvramVarAccess.h"
#include "output/EngineErrorText.h"
#include "output/HbaHeader.h"

namespace {

constexpr uint32_t kLastEntry = 7;
constexpr uint32_t kNVMeTargetFlag = 1u << 11;
constexpr uint8_t kNVMeBootBit = 4;
constexpr uint32_t kRefused = 95;

}  // namespace

extern "C" {

uint32_t UpdateNVMeBootDeviceEntryList(SDMDevice *device, HBAParamsInfo *params, FcNVMeBootParams *block,
                                       SDMBootDevice *list) {
  if (!device) return 8;
  if (!params || !block) return kRefused;
  const uint8_t mode = GetBfsConfigMode();
  for (SDMBootDevice *e = list; e; e = e->Next) {
    SDMTarget *t = FindNVMeTargetByWWNNAndWWPNInTargetList(device, e->TargetNodeName, e->TargetPortName);
    if (t) {
      e->TargetID = sdm::TargetId(t);
      if (strncasecmp(e->TargetNQN, "default", sizeof e->TargetNQN) == 0) {
        memcpy(e->TargetNQN, sdm::NvmeSubsystemNqn(t), sizeof e->TargetNQN);
        e->TargetNQN[sizeof e->TargetNQN - 1] = '\0';
      }
      e->ControllerID = sdm::NvmeControllerId(t);
    }
    const bool inRange = e->Entry <= kLastEntry;
    if (!bootnames::IsZeroName(e->TargetPortName)) {
      if (t) {
        if ((mode & kNVMeBootBit) && !(t->TargetFlags & kNVMeTargetFlag)) {
          SetEngineErrorText("Configuring NVMe BFS with FCP target is not supported!");
          return kRefused;
        }
        // Every entry that names a discovered target must name one of its
        // namespaces.
        if (!bootnames::TargetHasLun(t, e->LunID)) {
          SetEngineErrorText("Configuration aborted. Invalid namespace id!");
          return kRefused;
        }
      }
      if (!inRange) continue;
      FcNVMeBootEntry &b = block->BootEntry[e->Entry];
      memcpy(b.TargetWWPN, e->TargetPortName, 8);
      memcpy(b.TargetWWNN, e->TargetNodeName, 8);
      b.TargetNSID = e->LunID;
      b.TargetCtrlID = e->ControllerID;
      b.TargetFlags = e->NVMeFlags;
      memcpy(b.TargetNQN, e->TargetNQN, sizeof b.TargetNQN);
      b.TargetNQN[sizeof b.TargetNQN - 1] = '\0';
      continue;
    }
    if (!inRange) continue;
    // Clearing addresses the entry's own boot entry, whatever the OpMode.
    FcNVMeBootEntry &b = block->BootEntry[e->Entry];
    memset(b.TargetWWPN, 0, 8);
    memset(b.TargetWWNN, 0, 8);
    b.TargetNSID = 0;
    b.TargetCtrlID = 0;
    b.TargetFlags = 0;
    memset(b.TargetNQN, 0, sizeof b.TargetNQN);
  }
  return 0;
}

uint32_t SetNVMeParametersAndDriveMapping(SDMDevice *device, const HBAParamsInfo *params,
                                          const FcNVMeBootParams *block) {
  if (!device || !params) return 8;
  // From the read of the image to the commit of the block and the image, no
  // other process changes the adapter.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) return HBA_PARAM_WRITE_FAILED;
  // The switches change the adapter's image as it is now.
  if (!hbacore::ReadNvramForChange(device, true)) return HBA_PARAM_READBACK_FAILED;
  uint8_t image[kSdmNvramSize];
  memcpy(image, device->DeviceCurrentNVRAM, sizeof image);
  nvramvar::Set(device, image, NVRAMVarSetOnWrite, 1);
  nvramvar::Set(device, image, NVRAMVarNVMeEnable, params->NVMeEnable);
  nvramvar::Set(device, image, NVRAMVarDisableBIOS, params->DisableBIOS);
  nvramvar::Set(device, image, NVRAMVarEnableSelectiveLogin, params->EnableSelectiveLogin);
  nvramvar::Set(device, image, NVRAMVarEnableSelectiveLUN, params->EnableSelectiveLUN);
  nvramvar::Set(device, image, NVRAMVarEnableBootOrderList, params->EnableBootOrderList);
  const uint32_t size = HbaNvramSize(device);
  if (size > 256) nvramvar::Set(device, image, NVRAMVarForceWorldLogin, params->ForceWorldLogin);
  nvramvar::Set(device, image, NVRAMVarEnableFabricAssignBootLun, params->EnableFabricAssignBootLun);
  // Both writes, or neither: when the image cannot be committed after the
  // block was written, the block gets its bytes before back.
  hbacore::NVMeBootCommit commit(device);
  if (!commit.ready()) return HBA_PARAM_WRITE_FAILED;
  uint32_t st = SetNVMeBootDeviceEntries(device, block);
  if (st == 0) st = static_cast<uint32_t>(updateNVRam(device, image, size, 1, 1));
  if (st != 0) {
    commit.PutBack();
    return st;
  }
  commit.Done();
  return 0;
}

uint32_t SetNVMeBootConfiguration(SDMDevice *device, HBAParamsInfo *params, FcNVMeBootParams *block,
                                  SDMBootDevice *list) {
  const uint32_t st = UpdateNVMeBootDeviceEntryList(device, params, block, list);
  if (st != 0) return st;
  return SetNVMeParametersAndDriveMapping(device, params, block);
}

uint32_t PrintAdapterBootParams(SDMDevice *device, const HBAParamsInfo *params) {
  if (!device || !params) {
    bootview::Print("No compatible HBA(s) found in current system !");
    return 8;
  }
  PrintHBAHeader(device);
  bootview::PrintSettingsHeader();
  bootview::PrintSwitches(params);
  if (!isMezzHBA(device) && !isBrocadeFeatureUnSupportedAdapters(device)) bootview::PrintFabricLine(params);
  return 0;
}

}  // extern "C"
