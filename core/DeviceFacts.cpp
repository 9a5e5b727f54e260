// What a discovered port's record tells: its port status and PCI property
// read again from the adapter library, whether it is a virtual or an FCoE
// port, and the names of the SCSI peripheral types.
#include <cstring>

#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/PortIdentity.h"
#include "core/SdmDevice.h"
#include "core/ZdCalls.h"

namespace {

constexpr int kLogDebug = 100;

}  // namespace

extern "C" {

int isVirtualPortHBA(const SDMDevice *record) { return record && hbacore::InterfaceTypeOf(record) == 3 ? 1 : 0; }
int isFCOeHBA(const SDMDevice *record) { return record && hbacore::InterfaceTypeOf(record) == 4 ? 1 : 0; }

uint8_t GetHBADevicePortStatus(SDMDevice *device) {
  if (!device) return 2;
  uint8_t rec[kSdmPortPropertySize];
  memset(rec, 0, sizeof(rec));
  uint32_t rc = ZdCall(SDGetHbaDevicePortProperty, device->DeviceHandle, 0u, reinterpret_cast<HbaDevicePortProperty *>(rec));
  if (rc != 0) {
    CoreLogMessage(kLogDebug, "SDGetHbaDevicePortProperty on HBA %d failed (%x - %s)", device->Instance, rc,
                   ZdErrorText(rc));
    return 2;
  }
  memcpy(device->DevicePortProperty, rec, sizeof(rec));
  uint32_t s = device->NotificationStatus;
  uint16_t ls1 = sdm::LinkState(device, 1), ls2 = sdm::LinkState(device, 2), ls3 = sdm::LinkState(device, 3);
  uint8_t state = sdm::PortState(device);
  CoreLogMessage(kLogDebug, "GetHBADevicePortStatus: HBA instance %d DeviceStatus=0x%x", device->Instance, s);
  CoreLogMessage(kLogDebug, "GetHBADevicePortStatus: HBA instance %d LinkState1 = 0x%x", device->Instance, ls1);
  CoreLogMessage(kLogDebug, "GetHBADevicePortStatus: HBA instance %d LinkState2 = 0x%x", device->Instance, ls2);
  CoreLogMessage(kLogDebug, "GetHBADevicePortStatus: HBA instance %d LinkState3 = 0x%x", device->Instance, ls3);
  CoreLogMessage(kLogDebug, "GetHBADevicePortStatus: HBA instance %d PortState = 0x%x", device->Instance, state);
  static const struct {
    uint16_t ls2;
    uint32_t bit;
  } kLinkBits[] = {{1, 1u << 5}, {4, 1u << 6}, {5, 1u << 7}, {6, 1u << 8}};
  if (state == 1) {
    if (s & 0x1) s &= ~0x1001u;
    for (auto &b : kLinkBits)
      if (b.ls2 != ls2) s &= ~b.bit;
    if (ls1 != 2) s &= ~(1u << 9);
    if (ls3 & 0x8000) s &= ~(1u << 16);
  } else if (state == 2 || state == 3) {
    s |= 0x1;
    for (auto &b : kLinkBits) {
      if (b.ls2 == ls2)
        s |= b.bit;
      else
        s &= ~b.bit;
    }
    if (ls1 == 2)
      s |= 1u << 9;
    else
      s &= ~(1u << 9);
  }
  device->NotificationStatus = s;
  return state;
}

int CoreGetAdapterPCIProperty(SDMDevice *device, CorePciProperty *out) {
  if (!device) return -1;
  uint8_t scratch[kSdmChipPropertySize];
  uint32_t rc = ZdCall(SDGetHbaDeviceChipProperty, device->DeviceHandle, 0u, reinterpret_cast<HbaDeviceChipProperty *>(scratch));
  if (rc != 0) CoreLogMessage(kLogDebug, "SDGetHbaDeviceChipProperty failed (0x%x) (%s)", rc, ZdErrorText(rc));
  if (!out) return static_cast<int>(rc);
  uint16_t devfn = sdm::PciDevFn(device);
  out->DeviceId = sdm::DeviceId(device);
  out->ChipType = sdm::ChipRevision(device);
  out->PortKind = ((devfn & 0x1) || (devfn & 0x4)) && (devfn & 0x7) != 6 ? 2 : 1;
  out->PciDevice = static_cast<uint16_t>((devfn >> 3) & 0x1F);
  out->PciBus = sdm::PciBus(device);
  out->PciFunction = static_cast<uint16_t>(devfn & 0x7);
  return 0;
}

const char *GetSCSIPeripheralType(uint8_t type) {
  switch (type) {
    case 0: return "Direct Access";
    case 1: return "Sequential Access";
    case 2: return "Printer";
    case 3: return "Processor";
    case 4: return "Write-Once";
    case 5: return "CDROM";
    case 6: return "Scanner";
    case 7: return "Optical Memory";
    case 8: return "Medium Changer";
    case 9: return "Communications";
    case 12: return "Array Controller";
    case 13: return "Enclosure";
    case 14: return "S. Direct Access";
    case 15: return "Optical Card";
    case 17: return "Object Based";
    default: return "**Unknown**";
  }
}

}  // extern "C"
