// Buffer-to-buffer credit recovery: configured settings, live state, changes
// and offline reason texts.
#include "nvram/BBCRSettings.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/AdapterChangeLock.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "core/ZdCalls.h"
#include "nvram/BBCRConfigData.h"
#include "nvram/BoardConfigRegionIO.h"

namespace {

using hbacore::kNoDevice;
const uint32_t kNotSupported = 121;
using hbacore::kMaintenanceMode;
const uint32_t kNoMemory = 115;
const uint32_t kQueryFailed = 247;
const uint32_t kOffline = 248;
const uint32_t kBbcrFailed = 249;
const uint32_t kNotBbcrAdapter = 7;
const uint32_t kRegionSize = 0x20000;

bool BbcrFamily(const SDMDevice *d) { return CoreDeviceFamilyHas(d, kTraitBbcr) != 0; }

std::string ModelOf(const SDMDevice *d) { return std::string(sdm::Model(d), strnlen(sdm::Model(d), 32)); }
bool SameAdapter(const SDMDevice *a, const SDMDevice *b) {
  return strncmp(sdm::SerialNumber(a), sdm::SerialNumber(b), 32) == 0;
}

void Print(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void Print(const char *fmt, ...) {
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  pafxPrint(text);
}

// The block of the device's physical port; port 1's for a number outside 1-4.
AdapterBBCRPort *OwnBlock(const SDMDevice *d, AdapterBBCRInfo *info, bool *numbered) {
  const uint32_t port = GetPortIndex(d);
  *numbered = port >= 1 && port <= 4;
  return AdapterBBCRInfoPort(info, *numbered ? port : 1);
}

// One port's live query merged into its block: 0 merged; 248 offline (only
// the state and the adapter's offline reason taken); 247 failed.
uint32_t MergeLive(SDMDevice *d, AdapterBBCRInfo *info, BBCRData *data) {
  memset(data, 0, sizeof *data);
  const uint32_t st = GetAdapterBBCreditInfo(d, data);
  if (st == 0) {
    CopyBBCreditData(d, data, info);
  } else if (st == kOffline) {
    bool numbered = false;
    AdapterBBCRPort *block = OwnBlock(d, info, &numbered);
    block->State = 0;
    block->OfflineReason = data->OfflineReason;
  }
  return st;
}

const char *const kReasonTexts[] = {"Unknown",          "Unsupported Port Speed", "Unsupported Peer Port",
                                    "Unsupported Switch Port", "Login Reject", "Link Down",
                                    "No Fabric",        "Firmware not ready",     "ID Not Found"};

}  // namespace

extern "C" {

uint32_t GetAdapterBBCreditInfo(SDMDevice *device, BBCRData *data) {
  if (!device || !data || !BbcrFamily(device)) return kNoDevice;
  const uint32_t st = ZdCall(SDGetBBCRData, device->DeviceHandle, 0u, reinterpret_cast<uint8_t *>(data));
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterBBCreditInfo: SDGetBBCRData failed (0x%x) (%s)", st, ZdErrorText(st));
    return kQueryFailed;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterBBCreditInfo: Status %u State %u Configured %u Negotiated %u Reason %u",
                 data->Status, data->State, data->Configured, data->Negotiated, data->OfflineReason);
  return data->State == 0 ? kOffline : 0;
}

uint32_t CopyBBCreditData(SDMDevice *device, const BBCRData *data, AdapterBBCRInfo *info) {
  if (!device || !data || !info) return kNoDevice;
  bool numbered = false;
  AdapterBBCRPort *block = OwnBlock(device, info, &numbered);
  block->Enable = data->Status;
  block->State = data->State;
  block->Configured = data->Configured;
  block->Negotiated = data->Negotiated;
  block->OfflineReason = data->OfflineReason;
  return 0;
}

uint32_t GetAdapterBBCreditData(SDMDevice *device, AdapterBBCRInfo *info, int allPorts) {
  if (!device) return kNoDevice;
  if (!BbcrFamily(device)) return kNotSupported;
  if (CoreIsAdapterPortInMaintenanceMode(device)) return kMaintenanceMode;
  if (!info) return kNoDevice;
  BBCRData *data = static_cast<BBCRData *>(CoreZMalloc(sizeof(BBCRData)));
  if (!data) return kNoMemory;
  bool numbered = false;
  uint32_t result = 0;
  if (OwnBlock(device, info, &numbered)->Enable == 1) {
    result = MergeLive(device, info, data);
    if (!numbered && result != 0) result = kQueryFailed;
  }
  if (allPorts) {
    for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
      if (!BbcrFamily(d) || isVirtualPortHBA(d) || !SameAdapter(d, device)) continue;
      if (OwnBlock(d, info, &numbered)->Enable != 1) continue;
      result = MergeLive(d, info, data) == 0 ? 0 : kQueryFailed;
    }
  }
  CoreFree(data);
  return result;
}

uint32_t GetAdapterBBCRInfo(SDMDevice *device, AdapterBBCRInfo *info, int allPorts) {
  if (!device) return kNoDevice;
  if (!CoreDeviceFamilyHas(device, kTraitPortBytes)) return kNotSupported;
  hbacore::BoardConfigCopies copies = hbacore::ChooseBoardConfigCopies(device, false, hbacore::UnknownCopy::kSecondary);
  uint8_t *buffer = nullptr;
  uint32_t size = 0;
  uint32_t st = hbacore::ReadBoardConfigRegion(device, copies.read, kRegionSize, &buffer, &size);
  if (st) return st;
  st = AccessAdapterBBCRConfigData(device, info, buffer, size, copies.read);
  CoreFree(buffer);
  if (st) return st;
  st = GetAdapterBBCreditData(device, info, allPorts);
  if (st == kOffline) PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterBBCRInfo:\tLink down, use config data");
  return st;
}

}  // extern "C"

namespace {

// Which values of the record's selected ports the change takes from the
// region as it is read for the change.
struct Kept {
  bool enable = false;
  bool configured = false;
};

uint32_t ChangeBBCR(SDMDevice *device, AdapterBBCRInfo *info, Kept kept) {
  if (!device) return kNoDevice;
  if (!BbcrFamily(device)) return kNotSupported;
  return hbacore::ChangeBoardConfigRegion(
      device, hbacore::UnknownCopy::kPrimary, kRegionSize, kBbcrFailed,
      [&](uint8_t *buffer, uint32_t size, uint32_t region) {
        if (kept.enable || kept.configured) {
          AdapterBBCRInfo now = *info;
          now.Command = 0;
          const uint32_t st = AccessAdapterBBCRConfigData(device, &now, buffer, size, region);
          if (st) return st;
          for (unsigned port = 1; port <= 4; ++port) {
            if (info->PortNumber != 0 && info->PortNumber != port) continue;
            AdapterBBCRPort *block = AdapterBBCRInfoPort(info, port);
            const AdapterBBCRPort *held = AdapterBBCRInfoPort(&now, port);
            if (kept.enable) block->Enable = held->Enable;
            if (kept.configured) block->Configured = held->Configured;
          }
        }
        return AccessAdapterBBCRConfigData(device, info, buffer, size, region);
      },
      "ConfigureAdapterBBCR");
}

}  // namespace

extern "C" {

uint32_t ConfigureAdapterBBCR(SDMDevice *device, AdapterBBCRInfo *info) { return ChangeBBCR(device, info, Kept{}); }

uint32_t ConfigureAdapterBBCRSCN(SDMDevice *device, uint8_t enable, uint8_t bbscn, int allPorts) {
  return ConfigureAdapterBBCRValues(device, enable, bbscn, allPorts);
}

uint32_t ConfigureAdapterBBCRValues(SDMDevice *device, int enableIn, int bbscnIn, int allPorts) {
  if (!device) return kBbcrFailed;
  if (enableIn < kBBCRKeepCurrent || enableIn > 0xFF || bbscnIn < kBBCRKeepCurrent || bbscnIn > 0xFF)
    return kBbcrFailed;
  const Kept kept{enableIn == kBBCRKeepCurrent, bbscnIn == kBBCRKeepCurrent};
  if (kept.enable && kept.configured) return kBbcrFailed;
  const uint8_t enable = kept.enable ? 0 : static_cast<uint8_t>(enableIn);
  const uint8_t bbscn = kept.configured ? 0 : static_cast<uint8_t>(bbscnIn);
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    Print("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
          static_cast<int>(device->Instance), ModelOf(device).c_str());
    return kMaintenanceMode;
  }
  if (!BbcrFamily(device) || (CoreDeviceFamilyHas(device, kTraitBbcrFromRevision1) && sdm::ChipRevision(device) == 0)) {
    Print("Option is not supported with current HBA %u (%s)!", device->Instance, ModelOf(device).c_str());
    return kNotBbcrAdapter;
  }
  AdapterBBCRInfo *info = static_cast<AdapterBBCRInfo *>(CoreZMalloc(sizeof(AdapterBBCRInfo)));
  if (!info) {
    Print("Unable to allocate memory!");
    return kNoMemory;
  }
  info->Instance = device->Instance;
  info->ChipRevision = sdm::ChipRevision(device);
  memcpy(info->WWPN, sdm::Wwpn(device), 8);
  memcpy(info->SerialNumber, sdm::SerialNumber(device), sizeof info->SerialNumber - 1);
  memcpy(info->Model, sdm::Model(device), sizeof info->Model - 1);
  info->Command = 1;
  if (allPorts) {
    info->PortNumber = 0;
    for (unsigned port = 1; port <= 4; ++port) {
      AdapterBBCRInfoPort(info, port)->Enable = enable;
      AdapterBBCRInfoPort(info, port)->Configured = bbscn;
    }
  } else {
    info->PortNumber = static_cast<uint8_t>(GetPortIndex(device));
    AdapterBBCRPort *block = AdapterBBCRInfoPort(info, info->PortNumber);
    if (block) {
      block->Enable = enable;
      block->Configured = bbscn;
    }
  }
  // The change waits its turn behind any other change of the adapter; one
  // that does not come in time is refused and says why.
  hbacore::AdapterChangeLock lock(device);
  const uint32_t st = lock.held() ? ChangeBBCR(device, info, kept) : kBbcrFailed;
  if (st == 0 || st == 201)
    Print("Successful, please reboot for the change to take effect.");
  else if (!lock.held())
    Print("%s", hbacore::AdapterChangeLock::RefusalText());
  else
    Print("Unable to update settings of HBA %u %s", device->Instance, ModelOf(device).c_str());
  CoreFree(info);
  return st;
}

uint32_t ConfigureAllAdaptersBBCRSCN(uint8_t enable, uint8_t bbscn, int allPorts) {
  uint32_t result = kBbcrFailed;
  const SDMDevice *previous = nullptr;
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    if (CoreIsAdapterPortInMaintenanceMode(d) || isVirtualPortHBA(d) || !BbcrFamily(d)) continue;
    if (allPorts && previous && SameAdapter(previous, d)) continue;
    previous = d;
    result = ConfigureAdapterBBCRSCN(d, enable, bbscn, allPorts);
  }
  return result;
}

char *GetBBCreditOfflineReasonCodeString(uint32_t code, char *buffer, uint32_t size) {
  if (!buffer || size == 0) return nullptr;
  const uint32_t low = code & 0xFF;
  const char *text = low < sizeof kReasonTexts / sizeof kReasonTexts[0] ? kReasonTexts[low] : "Error";
  snprintf(buffer, size, "%s", text);
  return buffer;
}

}  // extern "C"
