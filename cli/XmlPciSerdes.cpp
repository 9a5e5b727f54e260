// XML elements of the PCI location, the SerDes parameters and the short
// general information of a port.
#include "cli/XmlPciSerdes.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "cnaflash/MultibootFirmware.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "flash/AdapterComponentsVersion.h"
#include "flash/FlashMemoBlock.h"
#include "output/AdapterAlias.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

using hbacore::OutputLine;

namespace {

const char kNoAdapters[] = "No compatible HBA(s) found in current system !";

// A refusal as a document of its own.
int Refused(const char *text, int status) {
  XML_EmitStatusMessage(1, text, 0, 1, 1);
  return status;
}

std::string Cleaned(const char *text) {
  char out[256] = "";
  char in[256];
  snprintf(in, sizeof in, "%.*s", 32, text);
  CleanStr(in, out);
  out[sizeof out - 1] = 0;
  return out;
}

void Version(const char *name, const uint8_t *v) {
  OutputLine().text("\t\t%s=\"%d.%02d.%02d\"", name, v[0], v[1], v[2]).print();
}

std::string Serial(SDMDevice *device) {
  char serial[32] = "";
  GetAdapterSerialNo(device, serial);
  serial[sizeof serial - 1] = 0;
  return serial;
}

}  // namespace

extern "C" {

int XML_EmitHbaFlashComponentsVersion(SDMDevice *device, int main, int hba) {
  if (!device) return Refused("Adapter not found!", 8);
  if (main) XML_EmitMainHeader();
  if (hba) XML_EmitHBAHeaderFooter(device, 1, 0);
  pafxPrint("<Flash>");
  pafxPrint("<Info ");
  const int32_t vcx = CoreGetVCXType(device);
  auto has = [vcx](AdapterFamilyTrait t) { return CoreFamilyHas(vcx, t) != 0; };
  if (has(kTraitMemoVersions)) {
    SFlashMemoBlock memo;
    memset(&memo, 0, sizeof memo);
    if (GetAdapterFlashMemoBlock(device, &memo) == 0) {
      Version("MBI", memo.MbiVersion);
      Version("FFV", memo.FfvVersion);
    }
  } else {
    SFlashImageVersion versions;
    memset(&versions, 0, sizeof versions);
    if (getMBImageVersionInFirmwareFromAdapter(device, &versions) == 0)
      Version("MBI", reinterpret_cast<const uint8_t *>(&versions) + 72);
  }
  SFlashComponentsVersion c;
  memset(&c, 0, sizeof c);
  const int status = GetAdapterFlashComponentsVersion(device, &c);
  Version("Bios", c.BiosVersion);
  Version("FCode", c.FcodeVersion);
  Version("EFI", c.EfiVersion);
  Version("RiscFirmware", c.RiscFwVersion);
  if (has(kTraitMpiFirmware)) {
    Version("MpiFirmware", c.MpiFwVersion);
    if (has(kTraitAuxImageStatus)) {
      Version("MpiSoftROM", c.MpiSoftRomVersion);
      Version("PEPFirmware", c.PepFwVersion);
      Version("PEPSoftROM", c.PepSoftRomVersion);
      Version("PEPBrdCfg", c.PepBoardConfigVersion);
    } else if (has(kTraitPep)) {
      Version("PEPFirmware", c.PepFwVersion);
      Version("PEPBrdCfg", c.PepBoardConfigVersion);
    }
    Version("PreloadFWArea", c.FwPreloadVersion);
    Version("FCBrdCfg", c.FcBoardConfigVersion);
    if (has(kTraitAuxImageStatus)) Version("PCIeSerdes", c.PcieSerdesVersion);
  } else if (has(kTraitPreloadVersionXml)) {
    Version("PreloadFwWrea", c.FwPreloadVersion);
  }
  pafxPrint(" />");
  pafxPrint("</Flash>");
  if (hba) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  if (main) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return status;
}

int XML_EmitAllHbasFlashComponentsVersion(void) {
  SDMDeviceList *list = GetMyDeviceList();
  if (list && !list->head) return Refused(kNoAdapters, 8);
  XML_EmitMainHeader();
  int result = 0;
  std::string previous;
  bool first = true;
  for (SDMDevice *port = list ? list->head : nullptr; port; port = port->next) {
    if (isVirtualPortHBA(port)) continue;
    const std::string serial = Serial(port);
    if (!first && strcasecmp(serial.c_str(), previous.c_str()) == 0) continue;
    first = false;
    previous = serial;
    result = XML_EmitHbaFlashComponentsVersion(port, 0, 1);
  }
  if (result) {
    XML_EmitStatusMessage(1, "Unable to get flash components version of all HBAs!", 0, 0, 1);
    return result;
  }
  XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return 0;
}

int XML_EmitHbaPCIFunction(SDMDevice *device, int main, int hba) {
  if (!device) return Refused("Adapter not found!", 8);
  if (main) XML_EmitMainHeader();
  if (hba) XML_EmitHBAHeaderFooter(device, 1, 0);
  HbaDeviceChipProperty chip;
  memset(&chip, 0, sizeof chip);
  const uint32_t status = SDGetHbaDeviceChipProperty(device->DeviceHandle, 0, &chip);
  uint16_t bus = chip.PciBusNumber, devfn = chip.PciDevFunc;
  if (status) {
    CoreLogMessage(CORE_MSG_DEBUG, "XML_EmitHbaPCIFunction: SDGetHbaDeviceChipProperty failed (0x%x) (%s)", status,
                   SDGetErrorString(status));
    bus = sdm::PciBus(device);
    devfn = sdm::PciDevFn(device);
  }
  pafxPrint("<PCIFunction>");
  OutputLine().text("\t\t<PCI BusNum=\"%d\"/>", bus).print();
  OutputLine().text("\t\t<PCI DeviceNum=\"%d\"/>", devfn >> 3 & 0x1F).print();
  OutputLine().text("\t\t<PCI FunctionNum=\"%d\"/>", devfn & 7).print();
  pafxPrint("</PCIFunction>");
  if (hba) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  if (main) XML_EmitStatusMessage(status ? 1 : 0, status ? "Unable to read the PCI location of the HBA!" : nullptr,
                                  0, 0, 1);
  return 0;
}

int XML_EmitAllAdaptersPCIFunction(void) {
  SDMDeviceList *list = GetMyDeviceList();
  if (list && !list->head) return Refused(kNoAdapters, 8);
  XML_EmitMainHeader();
  for (SDMDevice *port = list ? list->head : nullptr; port; port = port->next) XML_EmitHbaPCIFunction(port, 0, 1);
  XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return 0;
}

int XML_EmitReadAdaptersSerdesParams(SDMDevice *device) {
  if (!device) return Refused(kNoAdapters, 8);
  XML_EmitMainHeader();
  uint8_t text[256];
  memset(text, 0, sizeof text);
  if (SDReadSerdesParams(device->DeviceHandle, text, sizeof text) != 0) {
    XML_EmitStatusMessage(1, "Unable to read serdes parameter!", 0, 0, 1);
    return 700;
  }
  text[sizeof text - 1] = 0;
  pafxPrint("<Serdes>");
  OutputLine().text("\t\t<Read Params=\"").value(reinterpret_cast<const char *>(text)).text("\"/>").print();
  pafxPrint("</Serdes>");
  XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return 0;
}

int XML_EmitHBAInformation(SDMDevice *device, int main, int hba) {
  if (!device) return 8;
  if (main) XML_EmitMainHeader();
  // Only the wrapper: the element itself names the adapter.
  if (hba) XML_EmitHBAHeaderFooter(nullptr, 1, 0);
  char alias[260] = "";
  const int aliasLength = GetAdapterAlias(device, alias, 0, 0);
  alias[sizeof alias - 1] = 0;
  char serial[32] = "";
  GetAdapterSerialNo(device, serial);
  serial[sizeof serial - 1] = 0;
  pafxPrint("<HBAGeneralInfo>");
  OutputLine().text("\t\t<HBA Model=\"").value(hbacore::DisplayModel(device)).text("\"").print();
  OutputLine().text("\t\tAlias=\"").value(aliasLength > 0 ? alias : "").text("\"").print();
  OutputLine().text("\t\tSerialNumber=\"").value(serial).text("\"").print();
  OutputLine()
      .text("\t\tDriverVersion=\"")
      .value(Cleaned(reinterpret_cast<const char *>(device->DeviceNodeProperty + 152)))
      .text("\"")
      .print();
  OutputLine()
      .text("\t\tDriverFirmwareVersion=\"")
      .value(Cleaned(reinterpret_cast<const char *>(device->DeviceNodeProperty + 184)))
      .text("\"/>")
      .print();
  pafxPrint("</HBAGeneralInfo>");
  if (hba) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  if (main) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return 0;
}

}  // extern "C"
