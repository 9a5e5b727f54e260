#include "cli/HbaGenInfo.h"

#include <cstring>
#include <string>

#include "cli/EngineServices.h"
#include "cli/HbaHeader.h"
#include "cli/XmlFrame.h"
#include "core/Discovery.h"
#include "core/PortIdentity.h"
#include "zduapi/src/common/src/utils.h"

using hbacore::NameText;
using hbacore::OutputLine;

namespace {

void Wrap(int mainFlag, int hbaFlag, bool open) {
  if (open) {
    if (mainFlag) XML_EmitMainHeader();
    if (hbaFlag) XML_EmitHBAHeaderFooter(nullptr, 1, 0);
  } else {
    if (hbaFlag) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
    if (mainFlag) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  }
}

std::string Text(const char *field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

extern "C" {

int PrintHBAGenInfos(SDMDevice *device) {
  if (device) PrintHBAHeader(device);
  return 0;
}

int XML_EmitHBAGenInfo(SDMDevice *device, int mainFlag, int hbaFlag) {
  if (!device) return 8;
  GetHBADevicePortStatus(device);
  Wrap(mainFlag, hbaFlag, true);
  char serial[32];
  GetSerialNo(device, serial);
  OutputLine().text("\t\t<GeneralInfo Port=\"%u\"", device->Instance).print();
  OutputLine().text("\t\tModel=\"").value(hbacore::DisplayModel(device)).text("\"").print();
  OutputLine().text("\t\tWWNN=\"%s\"", NameText(sdm::Wwnn(device), 8).c_str()).print();
  OutputLine().text("\t\tWWPN=\"%s\"", NameText(sdm::Wwpn(device), 8).c_str()).print();
  OutputLine().text("\t\tPortID=\"%s\"", NameText(sdm::PortId(device), 3).c_str()).print();
  OutputLine().text("\t\tSerialNumber=\"").value(serial).text("\"").print();
  OutputLine().text("\t\tDriverVersion=\"").value(Text(hbacore::DriverVersionOf(device), 32)).text("\"").print();
  uint16_t devfn = sdm::PciDevFn(device);
  OutputLine().text("\t\tPCIBus=\"%d\"", sdm::PciBus(device)).print();
  OutputLine().text("\t\tPCIDevice=\"%d\"", (devfn >> 3) & 0x1F).print();
  OutputLine().text("\t\tPCIFunction=\"%d\"", devfn & 7).print();
  const AdapterNode *entry = FindAdapterInAdapterListBySDMDevice(device);
  OutputLine().text("\t\tStatus=\"").value(entry ? Text(entry->Status, sizeof entry->Status) : "").text("\" />").print();
  Wrap(mainFlag, hbaFlag, false);
  return 0;
}

int XML_EmitVirtualPortInfo(const AdapterNode *entry, int mainFlag, int hbaFlag) {
  SDMDevice *device = entry ? FindDeviceInDeviceListByDeviceNumber(entry->Instance) : nullptr;
  if (!device) {
    XML_EmitStatusMessage(1, "No compatible HBA(s) found in current system !", 0, mainFlag, mainFlag);
    return 8;
  }
  if (mainFlag) XML_EmitMainHeader();
  if (hbaFlag) XML_EmitHBAHeaderFooter(nullptr, 1, 0);
  OutputLine().text(bXmlOutPut2 ? "\t\t<GeneralInfo Instance=\"%u\"" : "\t\t<GeneralInfo Port=\"%u\"", entry->Instance).print();
  GetHBADevicePortStatus(device);
  OutputLine().text("\t\tModel=\"").value(Text(entry->Model, sizeof entry->Model)).text("\"").print();
  OutputLine().text("\t\tDescription=\"").value(Text(entry->Description, sizeof entry->Description)).text("\"").print();
  OutputLine().text("\t\tVirtualPort=\"%d\"", entry->vPortId).print();
  OutputLine().text("\t\tWWNN=\"%s\"", NameText(entry->WWNN, 8).c_str()).print();
  OutputLine().text("\t\tWWPN=\"%s\"", NameText(entry->WWPN, 8).c_str()).print();
  OutputLine().text("\t\tPortID=\"%s\"", NameText(entry->PortId, 3).c_str()).print();
  OutputLine().text("\t\tSerialNumber=\"").value(Text(entry->SerialNumber, sizeof entry->SerialNumber)).text("\"").print();
  OutputLine().text("\t\tBoundVF=\"%d\"/>", entry->BoundVSANId).print();
  if (hbaFlag) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  if (mainFlag) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return 0;
}

}  // extern "C"
