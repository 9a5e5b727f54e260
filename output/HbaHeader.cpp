#include "output/HbaHeader.h"

#include <cstdio>
#include <string>

#include "core/AdapterFamilies.h"
#include "core/CoreConsole.h"
#include "core/DeviceEnumeration.h"
#include "core/PortIdentity.h"
#include "output/XmlFrame.h"

namespace {

const char *steppingName(uint16_t revision, int32_t family) {
  switch (revision) {
    case 1: return CoreFamilyHas(family, kTraitSteppingA0) ? "A0" : nullptr;
    case 2: return CoreFamilyHas(family, kTraitSteppingA1) ? "A1" : CoreFamilyHas(family, kTraitSteppingB0) ? "B0" : nullptr;
    case 3: return "B1";
    case 0x42: return "B2";
    case 0x50: return "A0";
    case 0x54: return "B0";
    case 0x55: return "B1";
    case 0x58: return "C0";
    case 0x5c: return "D0";
    default: return nullptr;
  }
}

void separator() { pafxPrint(std::string(80, '-').c_str()); }

}  // namespace

extern "C" {

void PrintHBAHeader(SDMDevice *device) {
  if (!device) return;
  separator();
  std::string model = hbacore::DisplayModel(device);
  std::string wwpn = hbacore::NameText(sdm::Wwpn(device), 8);
  std::string portId = hbacore::NameText(sdm::PortId(device), 3);
  hbacore::OutputLine id(false);
  id.text("HBA Instance %u: ", device->Instance).value(model);
  if (isVirtualPortHBA(device))
    id.text(" vPort %d WWPN %s PortID %s", GetVirtualPortID(device), wwpn.c_str(), portId.c_str());
  else if (!isFCOeHBA(device))
    id.text(" Port %d WWPN %s PortID %s", static_cast<int>(GetPortIndex(device)), wwpn.c_str(), portId.c_str());
  id.print();
  char status[32] = {0};
  GetAdapterStatus(device, status, sizeof status);
  hbacore::OutputLine(false).text("Link: ").value(status).print();
  separator();
}

const char *GetFCChipVersionMappingStr(uint16_t revision, int32_t family) {
  thread_local char text[16];
  const char *name = steppingName(revision, family);
  if (name)
    snprintf(text, sizeof text, "0x%x(%s)", revision, name);
  else
    snprintf(text, sizeof text, "0x%x", revision);
  return text;
}

}  // extern "C"
