// Opening ports and reading their properties, statistics and NVRAM.
#include <cstring>

#include "platform/zarudevo/sd_scm.h"
#include "platform/zarudevo/instance_table.h"
#include "platform/zarudevo/fleet_index.h"
#include "platform/zarudevo/nvram_image.h"
#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/vport_model.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

// "9.12.01" -> {9, 12, 1}; missing parts are 0.
void versionBytes(const std::string &text, uint8_t *out, size_t n) {
  std::memset(out, 0, n);
  size_t i = 0;
  unsigned v = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      v = v * 10 + static_cast<unsigned>(c - '0');
      any = true;
    } else if (c == '.') {
      if (i < n) out[i++] = static_cast<uint8_t>(v);
      v = 0;
      any = false;
    } else {
      break;
    }
  }
  if (any && i < n) out[i] = static_cast<uint8_t>(v);
}

}  // namespace

extern "C" uint32_t SDOpenDevice(uint32_t instance, uint32_t *handle) {
  if (!handle) return SD_STATUS_INVALID_PARAMETER;
  uint32_t status = SD_STATUS_NO_MORE_DEVICES;
  withHost([&](Fleet &fleet) {
    PortRef ref;
    PortView view;
    if (!indexedPort(fleet, instance, ref, view)) return false;
    bool changed = false;
    FaultHit f = takeFault(fleet, ref, "SDOpenDevice", &changed);
    if (f.hit) {
      status = f.status;
      return changed;
    }
    // The handle of an instance names one port while it is open: a port that
    // held the instance number when it was opened, and was moved since by a
    // virtual port created or deleted, keeps it until it is closed.
    const uint32_t h = kHandleBase + instance;
    PortRef held;
    PortView heldView;
    if (handleOpen(h) && handlePort(fleet, h, held, heldView) &&
        (held.adapter != ref.adapter || held.port != ref.port)) {
      status = SD_STATUS_DEVICE_BUSY;
      return changed;
    }
    *handle = h;
    bindHandle(h, ref.adapter, view.port->index);
    markOpen(*handle, true);
    instanceTableOpened(fleet, instance, *handle);
    status = SD_STATUS_OK;
    return changed;
  });
  return status;
}

extern "C" uint32_t SDCloseDevice(uint32_t handle) {
  uint32_t st = runPortCall(handle, "SDCloseDevice", [](const PortView &) { return SD_STATUS_OK; });
  if (st == SD_STATUS_OK) {
    markOpen(handle, false);
    instanceTableClosed(handle);
  }
  return st;
}

extern "C" uint32_t SDGetHbaDeviceChipProperty(uint32_t handle, uint32_t, HbaDeviceChipProperty *p) {
  if (!p) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetHbaDeviceChipProperty", [&](const PortView &v) {
    const Section &a = v.adapter->section;
    std::memset(p, 0, sizeof *p);
    p->VendorId = static_cast<uint16_t>(a.number("vendor", 0x1D7A));
    p->DeviceId = static_cast<uint16_t>(a.number("device", 0x2261));
    p->SubVendorId = static_cast<uint16_t>(a.number("subvendor", 0x1D7A));
    p->SubSystemId = static_cast<uint16_t>(a.number("subsystem", 0x0400));
    p->PciBusNumber = static_cast<uint16_t>(a.number("pci_bus", 0x10 + v.adapterOrdinal * 8));
    // A virtual port sits on its physical port's PCI function.
    const uint32_t phys = physicalPortIndex(v);
    const Port *pp = v.port;
    for (const Port &q : v.adapter->ports) {
      if (phys != v.port->index && q.index == phys) {
        pp = &q;
        break;
      }
    }
    p->PciDevFunc = static_cast<uint16_t>(pp->section.number("pci_function", phys & 7));
    p->PcieLinkCap = static_cast<uint16_t>(v.number("pcie_link_cap", 0x83));  // x8, gen 3
    p->PcieLinkStat = static_cast<uint16_t>(v.number("pcie_link_stat", 0x83));
    p->PhysPortNumber = static_cast<uint8_t>(phys + 1);
    p->ChipRevision = static_cast<uint16_t>(a.number("chip_revision", 1));
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDGetHbaDeviceDriverProperty(uint32_t handle, uint32_t, HbaDeviceDriverProperty *p) {
  if (!p) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetHbaDeviceDriverProperty", [&](const PortView &v) {
    std::memset(p, 0, sizeof *p);
    copyText(p->DriverVersion, sizeof p->DriverVersion, v.adapter->section.text("driver_version", "10.02.00.0-1vmw"));
    p->TargetsPerPort = 256;
    p->LunsPerTarget = static_cast<uint16_t>(v.number("luns_per_target", 256));
    p->DriverAttributes = static_cast<uint32_t>(v.number("driver_attributes", 0));
    p->ExtAttributes = static_cast<uint32_t>(v.number("ext_attributes", 0x4));
    p->DriverStatusFlags = static_cast<uint32_t>(v.number("driver_status_flags", 0));
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDGetHbaDeviceNodeProperty(uint32_t handle, uint32_t, HbaDeviceNodeProperty *p) {
  if (!p) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetHbaDeviceNodeProperty", [&](const PortView &v) {
    const Section &a = v.adapter->section;
    std::memset(p, 0, sizeof *p);
    v.wwnn(p->WWNN);
    copyText(p->Manufacturer, sizeof p->Manufacturer, a.text("manufacturer", "Zendar"));
    copyText(p->Model, sizeof p->Model, a.text("model", "HX1600"));
    char serial[32];
    defaultSerial(v.adapterOrdinal, serial);
    copyText(p->SerialNumber, sizeof p->SerialNumber, a.text("serial", serial));
    copyText(p->DriverVersion, sizeof p->DriverVersion, a.text("driver_version", "10.02.00.0-1vmw"));
    std::string fw = a.text("firmware_version", "9.12.01");
    copyText(p->FirmwareVersion, sizeof p->FirmwareVersion, fw);
    copyText(p->OptionRomVersion, sizeof p->OptionRomVersion, a.text("optionrom_version", "3.71"));
    p->InterfaceType = static_cast<uint16_t>(v.interfaceType());
    p->VirtualPortId = virtualPortId(v);
    p->OptionRomFlags = static_cast<uint16_t>(a.number("optionrom_flags", 0x0001));
    versionBytes(fw, p->FlashFwVersion, sizeof p->FlashFwVersion);
    versionBytes(v.text("mpi_version", ""), p->RunningMpiVersion, sizeof p->RunningMpiVersion);
    versionBytes(v.text("pep_version", ""), p->RunningPepVersion, sizeof p->RunningPepVersion);
    versionBytes(a.text("fcode_version", ""), p->FCodeVersion, 2);
    versionBytes(a.text("efi_version", ""), p->EfiVersion, sizeof p->EfiVersion);
    return SD_STATUS_OK;
  });
}

namespace {

// The port property as the fleet gives it.
void fillPortProperty(const PortView &v, HbaDevicePortProperty *p) {
  std::memset(p, 0, sizeof *p);
  v.wwpn(p->WWPN);
  v.portId(p->PortId);
  p->PortType = static_cast<uint8_t>(v.number("port_type", 0));
  p->PortState = static_cast<uint8_t>(v.state());
  bool online = p->PortState == SD_PORT_ONLINE;
  p->Topology = static_cast<uint8_t>(v.linkTopology());
  p->DiscoveredPortCount = static_cast<uint16_t>(v.discoveredCount());
  p->PortSpeed = online ? speedCode(v.linkSpeedGb()) : 0;
  p->LinkState1 = static_cast<uint16_t>(v.number("link_state1", 0));
  p->LinkState2 = static_cast<uint16_t>(v.number("link_state2", 0));
  p->LinkState3 = static_cast<uint16_t>(v.number("link_state3", 0));
  for (uint32_t s : v.supportedSpeeds()) p->SupportedSpeed |= speedBit(s);
  if (online && p->Topology == 1) {
    v.fabricWwn(p->PrincipalFabricWWPN);
    v.fabricPortWwn(p->AdjacentFabricWWN);
  }
  fillCongestionMembers(v, p);
}

}  // namespace

extern "C" uint32_t SDGetHbaDevicePortProperty(uint32_t handle, uint32_t, HbaDevicePortProperty *p) {
  if (!p) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetHbaDevicePortProperty", [&](const PortView &v) {
    std::vector<uint8_t> scratch;
    const std::vector<uint8_t> &kept = keptAnswer(v, Kept::PortProperty, scratch, [&v] {
      std::vector<uint8_t> bytes(sizeof(HbaDevicePortProperty));
      fillPortProperty(v, reinterpret_cast<HbaDevicePortProperty *>(bytes.data()));
      return bytes;
    });
    std::memcpy(p, kept.data(), sizeof *p);
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDGetNVRam(uint32_t handle, uint32_t, uint32_t kind, uint8_t *buffer, uint32_t length) {
  if (!buffer || kind < SD_NVRAM_CURRENT || kind > SD_NVRAM_NEXT) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetNVRam", [&](const PortView &v) {
    const uint32_t size = portNvramSize(v);
    if (length < size) return SD_STATUS_BUFFER_TOO_SMALL;
    std::vector<uint8_t> image = portNvram(v, kind);
    std::memcpy(buffer, image.data(), size);
    return SD_STATUS_OK;
  });
}
