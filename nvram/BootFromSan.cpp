#include "nvram/BootFromSan.h"

#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "core/SdmDevice.h"
#include "core/SupportedAdapters.h"
#include "nvram/BootSettings.h"
#include "nvram/IscsiBootMode.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

constexpr uint16_t kScsiTargetAgent = 1u << 1;

bool anyByte(const uint8_t name[8]) {
  for (int i = 0; i < 8; ++i)
    if (name[i]) return true;
  return false;
}

bool convergedType(int32_t type) { return CoreFamilyHas(type, kTraitConvergedBoot) != 0; }

bool iscsiBootConfigured(SDMDevice *d) {
  uint8_t mode = 0;
  GetiSCSIBootConfigInfo(d, &mode);
  return mode >= 1 && mode <= 254;
}

// A ready SCSI target among the port's discovered targets, each refreshed
// from the adapter library as it is visited.
bool readyScsiTarget(SDMDevice *d) {
  uint32_t index = 0;
  for (SDMTarget *t = d->TargetList.head; t && index < d->TargetList.count; t = t->next, ++index) {
    SDGetDiscTargetProperty(d->DeviceHandle, 0, index, 0, reinterpret_cast<DiscTargetProperty *>(t->DiscTargetProperty));
    if ((t->TargetAgentFlags & kScsiTargetAgent) && (t->TargetFlags & kSdmTgtReady) && !(t->TargetFlags & kSdmTgtNvme))
      return true;
  }
  return false;
}

void logPort(const char *format, SDMDevice *d, uint32_t port) {
  const uint8_t *w = sdm::Wwpn(d);
  PADMLogMessage(CORE_MSG_DEBUG, format, static_cast<int>(d->Instance), sdm::Model(d), static_cast<int>(port), w[0],
                 w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

bool portBootsFromSan(SDMDevice *d, bool converged) {
  return GetFCBootConfigInfo(d, 0) == 1 || (converged && iscsiBootConfigured(d));
}

}  // namespace

extern "C" {

int32_t GetFCBootConfigInfo(SDMDevice *device, int32_t) {
  if (!device) {
    PADMLogMessage(CORE_MSG_DEBUG, "Adapter not found!");
    return 0;
  }
  HBAParamsInfo r;
  memset(&r, 0, sizeof r);
  bool anyDevice = false;
  if (GetBootDeviceInfo(device, &r, 0) == 0) {
    if (g_bIsIA64Host) {
      anyDevice = r.EnableSelectiveLogin != 0;
    } else {
      if (r.DisableBIOS) {
        PADMLogMessage(CORE_MSG_DEBUG, "GetFCBootConfigInfo: Enable BIOS= Disabled");
        return 0;
      }
      const bool fabricLun = r.EnableFabricAssignBootLun && !isMezzHBA(device) &&
                             !isBrocadeFeatureUnSupportedAdapters(device);
      anyDevice = r.EnableSelectableBoot || fabricLun || r.EnableSelectiveLogin;
    }
  }
  // Every one of the eight entries names a boot target.
  const uint8_t *names[8] = {r.BootPortName,     r.Alt1BootPortName, r.Alt2BootPortName, r.Alt3BootPortName,
                             r.Alt4BootPortName, r.Alt5BootPortName, r.Alt6BootPortName, r.Alt7BootPortName};
  for (int i = 0; i < 8; ++i) {
    if (!anyByte(names[i])) continue;
    if (i == 0) PADMLogMessage(CORE_MSG_DEBUG, "GetFCBootConfigInfo: Prim boot entry is configured");
    else PADMLogMessage(CORE_MSG_DEBUG, "GetFCBootConfigInfo: Alt%d boot entry is configured", i);
    return 1;
  }
  if (!anyDevice) return 0;
  if (!device->TargetList.head || device->TargetList.count == 0) {
    PADMLogMessage(CORE_MSG_DEBUG,
                   "GetFCBootConfigInfo: HBA instance %d is configured to boot from any device but no device currently "
                   "attached.",
                   static_cast<int>(device->Instance));
    return 0;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "GetFCBootConfigInfo: HBA instance %d is configured to boot from any device.",
                 static_cast<int>(device->Instance));
  int32_t answer = readyScsiTarget(device) ? 1 : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "GetFCBootConfigInfo: bIsBootDeviceConfigured=%d", answer);
  return answer;
}

int32_t IsConfigureToBootFromSAN(SDMDevice *device, int32_t) {
  PADMLogMessage(CORE_MSG_DEBUG, "IsConfigureToBootFromSAN: Enter...");
  if (GetForceUpdateOption()) {
    PADMLogMessage(CORE_MSG_DEBUG, "IsConfigureToBootFromSAN: Skipping BFS check...");
    return 0;
  }
  if (!device) return 0;
  const int32_t type = CoreGetVCXType(device);
  char serial[32] = {0};
  GetAdapterSerialNo(device, serial);
  const uint32_t port = GetPortIndex(device);
  logPort("IsConfigureToBootFromSAN: HBA %d %s Port %d %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", device, port);
  int32_t answer = 0;
  const bool converged = convergedType(type);
  if (CoreFamilyHas(type, kTraitBootsFromSan) || portBootsFromSan(device, converged)) {
    answer = 1;
  } else {
    const int ports = GetNumberOfPortsOnThisHBA(device);
    PADMLogMessage(CORE_MSG_DEBUG, "IsConfigureToBootFromSAN: Selected HBA has %d port(s)\n", ports);
    if (ports <= 1) {
      answer = portBootsFromSan(device, converged) ? 1 : 0;
    } else {
      SDMDeviceList *list = GetMyDeviceList();
      for (SDMDevice *d = list ? list->head : nullptr; d && !answer; d = d->next) {
        if (isVirtualPortHBA(d)) continue;
        char other[32] = {0};
        GetAdapterSerialNo(d, other);
        if (strncmp(other, serial, sizeof serial) != 0) continue;
        const uint32_t otherPort = GetPortIndex(d);
        if (otherPort == port) continue;
        logPort("IsConfigureToBootFromSAN: Found HBA %d %s Port %d %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", d,
                otherPort);
        if (portBootsFromSan(d, converged)) {
          logPort("IsConfigureToBootFromSAN: HBA %d %s Port %d %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x is configured "
                  "with BFS",
                  d, otherPort);
          answer = 1;
        }
      }
    }
  }
  PADMLogMessage(CORE_MSG_DEBUG, "IsConfigureToBootFromSAN: bIsCfgBootFromSAN=%d", answer);
  return answer;
}

int32_t GetAdapterBootDeviceInfo(SDMDevice *device, HBAParamsInfo *record) {
  if (!device) {
    PADMLogMessage(CORE_MSG_DEBUG, "Adapter not found!");
    return 8;
  }
  uint16_t revision = 0;
  if (!isAdapterSupported(device, &revision)) return 7;
  if (GetBootDeviceInfo(device, record, 1) == 0) return 0;
  const uint8_t *w = sdm::Wwpn(device);
  PADMLogMessage(CORE_MSG_DEBUG,
                 "Unable to retrieve HBA parameters of HBA WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x!", w[0], w[1],
                 w[2], w[3], w[4], w[5], w[6], w[7]);
  return 90;
}

}  // extern "C"
