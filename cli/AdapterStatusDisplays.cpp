// Flash version, transceiver and FC event trace displays of the engine.
#include "cli/AdapterStatusDisplays.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "cnaflash/MultibootFirmware.h"
#include "core/ChipFamily.h"
#include "core/CnaMacAddress.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "flash/AdapterComponentsVersion.h"
#include "flash/ComponentVersionCompare.h"
#include "flash/FlashMemoBlock.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "output/XmlVersions.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

using hbacore::FormatLine;
using hbacore::OutputLine;

namespace {

const uint32_t kTraceBufferSize = 262144;
const char kNoAdapters[] = "No compatible HBA(s) found in current system !";

void Line(const std::string &text) { pafxPrint(text.c_str()); }

std::string VersionOrNa(const char *label, const uint8_t *v) {
  if (!v[0] && !v[1] && !v[2]) return std::string(label) + "N/A";
  return std::string(label) + FormatLine("%d.%02d.%02d", v[0], v[1], v[2]);
}

std::string Serial(SDMDevice *device) {
  char serial[32] = "";
  GetAdapterSerialNo(device, serial);
  if (!serial[0]) GetAdapterSerialNoFromAPIs(device, serial);
  serial[sizeof serial - 1] = 0;
  return serial;
}

// The transceiver text of LinkState2 (and 3) and the check's result; null
// text for a state without one.
const char *Transceiver(uint16_t state2, uint16_t state3, int *result) {
  static const struct {
    const char *text;
    int result;
  } kStates[] = {
      {"SFP N/A", 0},
      {"SFP Not Present", 411},
      {"4Gb SFP Present", 0},
      {"8Gb SFP Present", 0},
      {"4Gb SFP is present, but the requested data rate is 8 Gb", 412},
      {"8Gb SFP is present, but the requested data rate is 1 Gb", 413},
      {nullptr, 0},
      {"16Gb SFP Present", 0},
      {"32Gb SFP Present", 0},
      {"64Gb SFP Present", 0},
  };
  if (state2 == 6) {
    switch (state3) {
      case 1: *result = 414; return "SFP vendor validation failed!";
      case 2: *result = 415; return "SFP speed validation failed!";
      case 3: *result = 416; return "SFP access error!";
      default: *result = 416; return "SFP validation failed (Unknown error)!";
    }
  }
  if (state2 >= sizeof kStates / sizeof kStates[0]) {
    *result = 8;
    return nullptr;
  }
  *result = kStates[state2].result;
  return kStates[state2].text;
}

const char *PortStatus(const SDMDevice *device, const HbaDevicePortProperty &p) {
  if (device->NotificationStatus != 0 || p.PortState != 1) return "Link Down";
  return CoreDeviceFamilyHas(device, kTraitFeatureFec) && (p.LinkState3 & 0x8000) ? "Online (FEC)" : "Online";
}

// A fresh port property, copied into the record.
bool RefreshPortProperty(SDMDevice *device, HbaDevicePortProperty *p) {
  memset(p, 0, sizeof *p);
  if (SDGetHbaDevicePortProperty(device->DeviceHandle, 0, p) != 0) return false;
  memcpy(device->DevicePortProperty, p, sizeof *p);
  PADMLogMessage(CORE_MSG_DEBUG, "HBA %u: DeviceStatus=0x%x LinkState1=0x%x LinkState2=0x%x LinkState3=0x%x",
                 device->Instance, device->NotificationStatus, p->LinkState1, p->LinkState2, p->LinkState3);
  return true;
}

}  // namespace

extern "C" {

int DisplayAdapterFlashComponentsVersion(SDMDevice *device, int, int header) {
  if (!device) {
    Line("Adapter not found!");
    return 8;
  }
  if (header) PrintHBAHeader(device);
  if (CoreDeviceFamilyHas(device, kTraitMemoVersions)) {
    SFlashMemoBlock memo;
    memset(&memo, 0, sizeof memo);
    if (GetAdapterFlashMemoBlock(device, &memo) == 0) {
      Line(VersionOrNa("Flash Image Version            : ", memo.MbiVersion));
      Line(VersionOrNa("Family Firmware Version        : ", memo.FfvVersion));
    }
  } else {
    SFlashImageVersion versions;
    memset(&versions, 0, sizeof versions);
    if (getMBImageVersionInFirmwareFromAdapter(device, &versions) == 0)
      Line(VersionOrNa("Flash Image Version            : ", reinterpret_cast<const uint8_t *>(&versions) + 72));
  }
  SFlashComponentsVersion components;
  memset(&components, 0, sizeof components);
  const int status = GetAdapterFlashComponentsVersion(device, &components);
  if (status) return status;
  return PrintAdapterFlashComponentsVersion(device, &components);
}

int DisplayAllAdaptersFlashComponentsVersion(void) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    Line(kNoAdapters);
    return 8;
  }
  const std::string rule(54, '-');
  std::string previous;
  int result = 8;
  for (SDMDevice *port = list->head; port; port = port->next) {
    if (isVirtualPortHBA(port)) continue;
    const std::string serial = Serial(port);
    if (!previous.empty() && strcasecmp(serial.c_str(), previous.c_str()) == 0) continue;
    Line(rule);
    Line(FormatLine("HBA Model                      : %s", hbacore::StoredModel(port).c_str()));
    Line(FormatLine("Serial Number                  : %s", serial.c_str()));
    Line(rule);
    result = DisplayAdapterFlashComponentsVersion(port, 0, 0);
    previous = serial.substr(0, 31);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterFlashComponentsVersion: Return %d", result);
  return result;
}

int CheckAdapterSFPModule(SDMDevice *device, int main, int hba) {
  PADMLogMessage(CORE_MSG_DEBUG, "CheckAdapterSFPModule: HBA %u", device ? device->Instance : 0);
  if (bXmlOutPut) return XML_EmitCheckAdapterSFPModule(device, main, hba);
  if (!device) {
    Line("Adapter not found!");
    return 8;
  }
  const std::string serial = Serial(device);
  const uint8_t *n = sdm::Wwnn(device), *p = sdm::Wwpn(device);
  Line(FormatLine("HBA Model                      : %s", hbacore::StoredModel(device).c_str()));
  Line(FormatLine("Serial Number                  : %s", serial.empty() ? "N/A" : serial.c_str()));
  Line(FormatLine("Number Of Ports                : %d", GetNumberOfPortsOnThisHBA(device)));
  Line(FormatLine("HBA Port                       : %d", static_cast<int>(GetPortIndex(device))));
  Line(FormatLine("HBA Instance                   : %u", device->Instance));
  Line(FormatLine("Node Name                      : %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", n[0], n[1], n[2], n[3],
                  n[4], n[5], n[6], n[7]));
  Line(FormatLine("Port Name                      : %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", p[0], p[1], p[2], p[3],
                  p[4], p[5], p[6], p[7]));
  if (CoreDeviceFamilyHas(device, kTraitEnodeMac)) {
    uint8_t mac[6] = {0, 0, 0, 0, 0, 0};
    GetDeviceMacAddress(device, mac);
    Line(FormatLine("ENode MAC Address              : %02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3],
                    mac[4], mac[5]));
  }
  const uint8_t *id = sdm::PortId(device);
  Line(FormatLine("Port ID                        : %02x:%02x:%02x", id[0], id[1], id[2]));
  Line(FormatLine("PCI Device ID                  : 0x%04x", sdm::DeviceId(device)));
  Line(FormatLine("Subsystem Device ID            : 0x%04x", hbacore::SubSystemOf(device)));
  Line(FormatLine("Subsystem Vendor ID            : 0x%04x", hbacore::SubVendorOf(device)));
  HbaDevicePortProperty property;
  if (!RefreshPortProperty(device, &property)) return 8;
  int result = 0;
  if (const char *text = Transceiver(property.LinkState2, property.LinkState3, &result))
    Line(FormatLine("Optics SFP Transceiver Status  : %s", text));
  Line(FormatLine("HBA Status                     : %s", PortStatus(device, property)));
  PADMLogMessage(CORE_MSG_DEBUG, "CheckAdapterSFPModule: return %d", result);
  return result;
}

int CheckAllAdaptersSFPModule(int main, int hba) {
  if (bXmlOutPut) return XML_EmitCheckAllAdaptersSFPModule(main, hba);
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    Line("Adapter not found!");
    return 8;
  }
  int result = 0;
  for (SDMDevice *port = list->head; port; port = port->next) {
    if (isVirtualPortHBA(port)) continue;
    const int status = CheckAdapterSFPModule(port, 0, 1);
    Line("\n");
    if (status) result = status;
  }
  return result;
}

int XML_EmitCheckAdapterSFPModule(SDMDevice *device, int main, int hba) {
  if (!device) {
    XML_EmitStatusMessage(1, kNoAdapters, 0, 1, 1);
    return 8;
  }
  if (main) XML_EmitMainHeader();
  if (hba) XML_EmitHBAHeaderFooter(device, 1, 0);
  GetHBADevicePortStatus(device);
  const std::string serial = Serial(device);
  OutputLine().text("\t\t<SFPModuleInfo HBASerialNo=\"").value(serial.empty() ? "N/A" : serial).text("\"").print();
  const uint8_t *id = sdm::PortId(device);
  OutputLine().text("\t\tNumberOfPorts=\"%d\"", GetNumberOfPortsOnThisHBA(device)).print();
  OutputLine().text("\t\tPortID=\"%02x:%02x:%02x\"", id[0], id[1], id[2]).print();
  OutputLine().text("\t\tPCIDeviceID=\"0x%04X\"", sdm::DeviceId(device)).print();
  OutputLine().text("\t\tSSDID=\"0x%04X\"", hbacore::SubSystemOf(device)).print();
  OutputLine().text("\t\tSSVID=\"0x%04X\"", hbacore::SubVendorOf(device)).print();
  HbaDevicePortProperty property;
  int result = 8;
  if (RefreshPortProperty(device, &property)) {
    if (const char *text = Transceiver(property.LinkState2, property.LinkState3, &result))
      OutputLine().text("\t\tOpticsSFPTransceiverStatus=\"%s\"", text).print();
    OutputLine().text("\t\tStatus=\"%s\"/>", PortStatus(device, property)).print();
  } else {
    // The element is closed after a failed read too.
    pafxPrint("\t\t/>");
  }
  if (hba) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  if (main) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return result;
}

int XML_EmitCheckAllAdaptersSFPModule(int main, int hba) {
  SDMDeviceList *list = GetMyDeviceList();
  if (list && !list->head) {
    XML_EmitStatusMessage(1, kNoAdapters, 0, main, main);
    return 8;
  }
  if (main) XML_EmitMainHeader();
  int result = 0;
  for (SDMDevice *port = list ? list->head : nullptr; port; port = port->next) {
    if (isVirtualPortHBA(port)) continue;
    const int status = XML_EmitCheckAdapterSFPModule(port, 0, hba);
    if (status) result = status;
  }
  if (!main) return result;
  if (result) XML_EmitStatusMessage(1, "Optics SFP module not detected or compatible with HBA!", 0, 0, 1);
  else XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return result;
}

int GetAdapterFCTrace(SDMDevice *device, const char *path) {
  auto failure = [](const std::string &text) {
    if (bXmlOutPut) XML_EmitStatusMessage(1, text.c_str(), 0, 1, 1);
    else Line(text);
  };
  if (!device) {
    failure("Adapter not found!");
    return 8;
  }
  const std::string model = hbacore::DisplayModel(device);
  uint8_t *trace = static_cast<uint8_t *>(CoreZMalloc(kTraceBufferSize));
  if (!trace) return 8;
  uint32_t size = kTraceBufferSize;
  const uint32_t status = SDGetTraceBuffer(device->DeviceHandle, trace, &size);
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterFCTrace: SDGetTraceBuffer 0x%x, %u bytes", status, size);
  int result;
  // A trace the buffer cannot hold is not read at all (never past the buffer).
  if (status != 0 || size > kTraceBufferSize) {
    failure(FormatLine("Unable to get FCE trace of HBA instance %u (%s) ", device->Instance, model.c_str()));
    result = 202;
  } else if (!path) {
    result = 8;
  } else {
    result = WriteBufferToFile(path, "w", trace, size);
    struct stat st;
    // A file that did not receive the whole trace is no saved trace.
    if (result == 0 && (size == 0 || stat(path, &st) != 0 || st.st_size != static_cast<off_t>(size))) result = 3;
    if (result == 1) {
      failure(FormatLine("Unable to open file '%s' for writing!", path));
    } else if (result != 0) {
      failure(FormatLine("Unable to write FCE trace of HBA instance %u (%s) to %s!", device->Instance, model.c_str(),
                         path));
    } else if (bXmlOutPut) {
      XML_EmitStatusMessage(0, nullptr, 0, 1, 1);
    } else {
      Line(FormatLine("FCE trace of HBA instance %u (%s) has been saved successfully as %s", device->Instance,
                      model.c_str(), path));
    }
  }
  CoreFree(trace);
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterFCTrace: return %d", result);
  return result;
}

int ResyncAllAdaptersFlashVersion(void) { return 0; }

}  // extern "C"
