#include "nvram/BootDeviceSettings.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/SdmDevice.h"
#include "core/SupportedAdapters.h"
#include "nvram/BootDeviceMatch.h"
#include "nvram/BootNames.h"
#include "nvram/HbaParams.h"
#include "nvram/NVMeBootEditing.h"
#include "nvram/NvramMessages.h"
#include "nvram/RebootFlag.h"
#include "nvram/UserNvramConfig.h"
#include "output/EngineErrorText.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "targets/TargetLookup.h"

namespace {

using hbacore::FormatText;

constexpr int32_t kUserRows = 39;
using hbacore::kMaintenanceMode;
using hbacore::kNoDevice;
constexpr uint32_t kUnsupported = 7, kNpiv = 286;
constexpr uint32_t kNVMeTargetFlag = 1u << 11;

uint32_t Refuse(uint32_t status, const std::string &text) {
  nvrammsg::Result(static_cast<int32_t>(status), text);
  return status;
}

uint32_t CheckDevice(SDMDevice *d) {
  if (!d) return Refuse(kNoDevice, "Adapter not found!");
  if (isVirtualPortHBA(d))
    return Refuse(kNpiv, FormatText("Option not supported with NPIV port (WWPN %s)!", nvrammsg::Wwpn(d).c_str()));
  return 0;
}

uint32_t CheckSupported(SDMDevice *d) {
  if (!isAdapterSupported(d, nullptr))
    return Refuse(kUnsupported, FormatText("Unsupported HBA %u (%s)!", d->Instance, nvrammsg::Model(d).c_str()));
  return 0;
}

uint32_t CheckMaintenance(SDMDevice *d) {
  uint32_t inMode = 0;
  if (CoreCheckAdapterPortMaintenanceModeForWrite(d, &inMode) != 0 || inMode != 0)
    return Refuse(kMaintenanceMode,
                  FormatText("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                             static_cast<int>(d->Instance), nvrammsg::Model(d).c_str()));
  return 0;
}

// The checks every editor makes first, in their order.
uint32_t CommonChecks(SDMDevice *d) {
  if (uint32_t st = CheckDevice(d)) return st;
  if (uint32_t st = CheckMaintenance(d)) return st;
  return CheckSupported(d);
}

std::string SavedText(const SDMDevice *d) {
  return FormatText(IsNoRebootRequired() ? "Boot device settings have been saved to HBA %u (%s)."
                                         : "Boot device settings have been saved toHBA %u (%s) and require a reboot.",
                    d->Instance, nvrammsg::Model(d).c_str());
}
std::string NotSavedText(const SDMDevice *d) {
  return FormatText("Boot device settings failed. Changes has not been saved toHBA %u (%s)!", d->Instance,
                    nvrammsg::Model(d).c_str());
}

// The re-read after a commit and the success report: the settings are
// stored, so a re-read that fails is only logged.
uint32_t Verify(SDMDevice *d, const char *caller) {
  hbacore::RefreshAfterStoredChange(d, caller);
  nvrammsg::Result(0, SavedText(d));
  return 0;
}

}  // namespace

extern "C" {

uint32_t SetAdapterBootDevices(SDMDevice *device) {
  if (uint32_t st = CommonChecks(device)) return st;
  HBAParamsInfo record;
  memset(&record, 0, sizeof record);
  if (int32_t st = GetBootDeviceInfo(device, &record, 1)) return static_cast<uint32_t>(st);
  UpdateUserNVRAMConfig(device, &record, kUserRows);
  const uint32_t match = SearchBootDeviceEntryList(device, &record, g_SDMBootDeviceList);
  if (match > BOOT_MATCH_NOTHING) return Refuse(91, "Unknown error occurred!");
  if (uint32_t st = UpdateBootDeviceEntryList(device, &record, g_SDMBootDeviceList))
    return Refuse(st, EngineErrorText);
  if (int32_t st = SetBootDeviceInfo(device, &record)) return static_cast<uint32_t>(st);
  return Verify(device, "SetAdapterBootDevices");
}

uint32_t SetAdapterNVMeBootDevices(SDMDevice *device) {
  if (uint32_t st = CommonChecks(device)) return st;
  HBAParamsInfo record;
  memset(&record, 0, sizeof record);
  if (int32_t st = GetBootDeviceInfo(device, &record, 1)) return static_cast<uint32_t>(st);
  const int32_t params = UpdateUserNVRAMConfig(device, &record, kUserRows);
  std::unique_ptr<FcNVMeBootParams> block(new (std::nothrow) FcNVMeBootParams());
  if (!block) return static_cast<uint32_t>(params);
  const uint32_t read = GetNVMeBootDeviceEntries(device, block.get());
  if (read != 0 && read != 88) return read;
  PrintNVMeBootDeviceList(g_SDMBootDeviceList);
  if (SearchNVMeBootDeviceEntryList(device, &record, block.get(), g_SDMBootDeviceList) == BOOT_MATCH_DUPLICATE)
    return Refuse(97, FormatText("This storage device is already configured as a boot device of HBA %u",
                                 device->Instance));
  const uint32_t st = SetNVMeBootConfiguration(device, &record, block.get(), g_SDMBootDeviceList);
  if (st != 0) return Refuse(st, NotSavedText(device));
  nvrammsg::Result(0, FormatText("Boot device settings have been saved to HBA %u (%s).", device->Instance,
                                 nvrammsg::Model(device).c_str()));
  return 0;
}

uint32_t ClearBootDevices(SDMDevice *device) {
  if (uint32_t st = CheckDevice(device)) return st;
  if (uint32_t st = CheckSupported(device)) return st;
  return (GetBfsConfigMode() & 4) ? SetAdapterNVMeBootDevices(device) : SetAdapterBootDevices(device);
}

uint32_t ClearNVMeBootDevices(SDMDevice *device) {
  if (device && isVirtualPortHBA(device)) return CheckDevice(device);
  return SetAdapterNVMeBootDevices(device);
}

uint32_t SetAutoBootDevices(SDMDevice *device, ...) {
  if (uint32_t st = CommonChecks(device)) return st;
  HBAParamsInfo record;
  memset(&record, 0, sizeof record);
  GetBootDeviceInfo(device, &record, 1);
  if (bootnames::IsZeroName(record.BootPortName) && record.DisableBIOS == 0 && record.EnableSelectableBoot == 1) {
    nvrammsg::Result(0, FormatText("Current HBA already configured with BIOS boot default (HBA %u).", device->Instance));
    return 0;
  }
  record.DisableBIOS = 0;
  record.EnableSelectableBoot = 1;
  memset(record.BootNodeName, 0, 8);
  memset(record.BootPortName, 0, 8);
  record.BootLunNumber = 0;
  record.BootTargetId = 0;
  if (int32_t st = SetBootDeviceInfo(device, &record))
    return Refuse(static_cast<uint32_t>(st), FormatText("Unable to set the BIOS boot default on HBA %u!", device->Instance));
  return Verify(device, "SetAutoBootDevices");
}

uint32_t SetSelectableBootOption(SDMDevice *device) {
  if (!device) return kNoDevice;
  if (uint32_t st = CheckMaintenance(device)) return st;
  HBAParamsInfo record;
  memset(&record, 0, sizeof record);
  GetBootDeviceInfo(device, &record, 1);
  if (int32_t st = UpdateUserNVRAMConfig(device, &record, kUserRows)) return static_cast<uint32_t>(st);
  if (int32_t st = SetBootDeviceInfo(device, &record)) return static_cast<uint32_t>(st);
  return Verify(device, "SetSelectableBootOption");
}

uint32_t SearchBootDeviceEntries(SDMDevice *, const HBAParamsInfo *r, const SDMBootDevice *e) {
  if (!e || !r) return BOOT_MATCH_NOTHING;
  const bool current = !bootnames::IsZeroName(r->BootPortName);
  if (memcmp(e->TargetPortName, r->BootPortName, 8) != 0) {
    if (current) return BOOT_MATCH_MODIFY;
    if (g_bIsIA64Host) return BOOT_MATCH_ADD;
    return r->EnableSelectableBoot ? BOOT_MATCH_MODIFY : BOOT_MATCH_NOTHING;
  }
  if (current)
    return (static_cast<uint16_t>(e->TargetID) == r->BootTargetId && static_cast<uint16_t>(e->LunID) == r->BootLunNumber)
               ? BOOT_MATCH_DUPLICATE
               : BOOT_MATCH_MODIFY;
  const uint32_t on = g_bIsIA64Host ? r->EnableSelectiveLogin : r->EnableSelectableBoot;
  return on ? BOOT_MATCH_ADD : BOOT_MATCH_NOTHING;
}

uint32_t UpdateBootDeviceEntries(SDMDevice *device, HBAParamsInfo *r, const SDMBootDevice *list) {
  if (!device) return kNoDevice;
  if (!r) return 0;
  const uint32_t selectableOnEntry = r->EnableSelectableBoot;
  for (const SDMBootDevice *e = list; e; e = e->Next) {
    // The key of an entry is its node name, looked up as a port name.
    if (!bootnames::IsZeroName(e->TargetNodeName)) {
      if (SDMTarget *t = FindTargetInTargetListByWWPN(device, e->TargetNodeName)) {
        if (t->TargetFlags & kNVMeTargetFlag) {
          SetEngineErrorText("Configuring BFS for NVMe over Fabric is not supported!");
          return 321;
        }
        // Every entry that names a discovered target must name one of its
        // LUNs.
        if (!bootnames::TargetHasLun(t, static_cast<uint16_t>(e->LunID))) {
          SetEngineErrorText("Configuration aborted. Invalid LUN number!");
          return 118;
        }
      }
      memcpy(r->BootNodeName, e->TargetNodeName, 8);
      memcpy(r->BootPortName, e->TargetPortName, 8);
      if (g_bIsIA64Host) {
        r->BootLunNumber = 0;
        r->BootTargetId = 0;
        r->ForceWorldLogin = 0;
      } else {
        r->DisableBIOS = 0;
        r->EnableSelectableBoot = 1;
        r->BootTargetId = static_cast<uint16_t>(e->TargetID);
        r->BootLunNumber = static_cast<uint16_t>(e->LunID);
      }
      continue;
    }
    if (selectableOnEntry) {
      memcpy(r->BootNodeName, e->TargetNodeName, 8);
      memcpy(r->BootPortName, e->TargetPortName, 8);
      r->BootLunNumber = 0;
      r->BootTargetId = 0;
      r->DisableBIOS = 0;
      r->EnableSelectableBoot = 1;
      continue;
    }
    memset(r->BootNodeName, 0, 8);
    memset(r->BootPortName, 0, 8);
    r->BootLunNumber = 0;
    r->BootTargetId = 0;
    if (g_bIsIA64Host) r->ForceWorldLogin = 0;
    r->DisableBIOS = 1;
    r->EnableSelectableBoot = 0;
  }
  return 0;
}

uint32_t CheckBootTargetID(void) { return 0; }

}  // extern "C"
