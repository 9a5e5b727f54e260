// The engine's displays of the EDC settings and of the D-Port switch.
#include <cstring>
#include <string>

#include "core/AdapterPredicates.h"
#include "core/CoreConsole.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "nvram/HbaParams.h"
#include "nvram/NvramMessages.h"
#include "nvram/NvramOptions.h"
#include "nvram/NvramVarAccess.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using hbacore::FormatText;
using hbacore::OutputLine;

constexpr uint16_t kEdc1 = 0x0001;
constexpr uint16_t kEdc2 = 0x0100;

const char *ModuleText(uint16_t pair, const char *other) {
  return pair == kEdc1 ? "Zendar or Cisco IO Module" : pair == kEdc2 ? "Brocade IO Module" : other;
}

uint16_t FlashPair(const AdapterEDCSettings &s) { return static_cast<uint16_t>(s.FlashEDC1 | s.FlashEDC2 << 8); }
uint16_t RunningPair(const AdapterEDCSettings &s) { return static_cast<uint16_t>(s.RunningEDC1 | s.RunningEDC2 << 8); }

// The configured setting as shown: the flash pair, else the running one.
const char *ConfiguredText(uint16_t flash, uint16_t running) {
  if (flash == (kEdc1 | kEdc2)) return "Invalid instruction for boot code";
  return ModuleText(flash != 0 ? flash : running, "Unknown");
}

// A refusal of a display: the status block (with the document frame the
// flags ask for) in XML mode, else one line.
int32_t Refuse(int32_t status, const std::string &text, int header, int footer) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, text.c_str(), 0, header, footer);
  else
    pafxPrint(text.c_str());
  return status;
}

// A summary result of a display, as against a failed read.
bool IsSummary(int32_t st) { return st == 0 || st == 444 || st == 445 || st == 446; }

void Element(const char *name, const char *value, const char *indent) {
  OutputLine().text("%s<%s>", indent, name).value(value).text("</%s>", name).print();
}

}  // namespace

extern "C" {

int32_t XML_DisplayEDCSettings(SDMDevice *device, const AdapterEDCSettings *settings, int xmlHeader, int xmlFooter) {
  if (!device || !settings) return Refuse(NVRAM_OPT_NO_DEVICE, "Adapter not found!", xmlHeader, xmlFooter);
  const uint16_t flash = FlashPair(*settings), running = RunningPair(*settings);
  const char *summary = nullptr;
  const int32_t result = EdcStatusSummary(flash, running, &summary);
  std::string shown = result == 0 ? "OK" : summary;
  if (!shown.empty() && shown.back() == '!') shown.pop_back();
  if (xmlHeader) XML_EmitMainHeader();
  XML_EmitHBAHeaderFooter(device, 1, 0);
  pafxPrint("\t\t<Configured>");
  Element("EDCSetting", ConfiguredText(flash, running), "\t\t\t");
  pafxPrint("\t\t</Configured>");
  pafxPrint("\t\t<Running>");
  Element("EDCSetting", ModuleText(running, "Invalid status"), "\t\t\t");
  pafxPrint("\t\t</Running>");
  Element("StatusSummary", shown.c_str(), "\t\t");
  XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  if (xmlFooter) XML_EmitStatusMessage(result ? 1 : 0, result ? summary : nullptr, 0, 0, 1);
  return result;
}

int32_t DisplayAdapterEDCSettings(SDMDevice *device, int xmlHeader, int xmlFooter) {
  if (!device) return Refuse(NVRAM_OPT_NO_DEVICE, "Adapter not found!", xmlHeader, xmlFooter);
  if (isVirtualPortHBA(device))
    return Refuse(NVRAM_OPT_VIRTUAL_PORT, "Option not supported with NPIV port (WWPN " + nvrammsg::Wwpn(device) + ")!",
                  xmlHeader, xmlFooter);
  if (!isVitesseEDCUpdateSupported(device))
    return Refuse(NVRAM_OPT_NOT_SUPPORTED,
                  FormatText("Unsupported HBA %u (%s)!", device->Instance, nvrammsg::Model(device).c_str()), xmlHeader,
                  xmlFooter);
  AdapterEDCSettings s;
  memset(&s, 0, sizeof s);
  const int32_t st = GetAdapterEDCSettings(device, &s);
  if (st != 0)
    return Refuse(st,
                  st == NVRAM_OPT_NO_MEMORY                ? "Unable to allocate memory!"
                  : st == NVRAM_OPT_BAD_GLOBAL_SIGNATURE ? "Unable to find valid signature. Please run the appropriate "
                                                           "EDC update package!"
                                                         : "Invalid configuration. Please run the appropriate EDC update "
                                                           "package!",
                  xmlHeader, xmlFooter);
  if (bXmlOutPut) return XML_DisplayEDCSettings(device, &s, xmlHeader, xmlFooter);
  const uint16_t flash = FlashPair(s), running = RunningPair(s);
  const char *summary = nullptr;
  const int32_t result = EdcStatusSummary(flash, running, &summary);
  PrintHBAHeader(device);
  const std::string rule(28, '-');
  for (const char *line : {"Configured EDC Setting:", rule.c_str(), ConfiguredText(flash, running), rule.c_str(),
                           "Running EDC Setting:", rule.c_str(), ModuleText(running, "Invalid status"), rule.c_str(),
                           "Status Summary:", rule.c_str(), summary})
    pafxPrint(line);
  return result;
}

int32_t DisplayAllAdapterEDCSettings(void) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head)
    return Refuse(NVRAM_OPT_NO_DEVICE, "No compatible HBA(s) found in current system !", 1, 1);
  if (bXmlOutPut) XML_EmitMainHeader();
  int counted = 0, shown = 0, succeeded = 0;
  bool failed = false;
  int32_t last = NVRAM_OPT_NO_DEVICE;
  for (SDMDevice *d = list->head; d; d = d->next) {
    if (CoreIsAdapterPortInMaintenanceMode(d) || isVirtualPortHBA(d) || isFCOeHBA(d)) continue;
    ++counted;
    if (!isVitesseEDCUpdateSupported(d)) continue;
    ++shown;
    last = DisplayAdapterEDCSettings(d, 0, 0);
    if (IsSummary(last))
      ++succeeded;
    else
      failed = true;
  }
  if (!failed && counted > 0) {
    if (bXmlOutPut) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
    return shown > 0 ? last : NVRAM_OPT_NO_DEVICE;
  }
  const std::string text = FormatText("Unable to query all adapters (%d of %d)", succeeded, counted);
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, text.c_str(), 0, 0, 1);
  else
    pafxPrint(text.c_str());
  return 442;
}

int32_t DisplayAdapterDPortCfgInfo(SDMDevice *device, uint8_t allPorts) {
  if (!device) return Refuse(NVRAM_OPT_NO_DEVICE, "Adapter not found!", 1, 1);
  if (const int32_t refusal = hbacore::DPortSupportRefusal(device)) return refusal;
  if (isMezzHBA(device))
    return Refuse(NVRAM_OPT_MEZZANINE,
                  FormatText("Port Diagnostics test is unsupported with current HBA %u (%s)", device->Instance,
                             nvrammsg::Model(device).c_str()),
                  1, 1);
  const std::vector<SDMDevice *> ports = allPorts ? hbacore::PortsOfAdapter(device) : std::vector<SDMDevice *>{device};
  for (SDMDevice *p : ports) {
    if (SDGetNVRam(p->DeviceHandle, 0, SD_NVRAM_CURRENT, p->DeviceCurrentNVRAM, SD_NVRAM_SIZE) != 0) {
      const std::string text = FormatText("Unable to read NVRAM of HBA %u (%s)!", p->Instance, nvrammsg::Model(p).c_str());
      if (!allPorts) return Refuse(NVRAM_OPT_READ_FAILED, text, 1, 1);
      if (!bXmlOutPut) pafxPrint(text.c_str());
      continue;
    }
    const uint32_t on = nvramvar::Get(p, p->DeviceCurrentNVRAM, NVRAMVarEnableDPort);
    if (bXmlOutPut) continue;
    hbacore::DashLine(27);
    hbacore::EnginePrint("%s (SN %s) ", nvrammsg::Model(p).c_str(), nvrammsg::Serial(p).c_str());
    hbacore::DashLine(27);
    pafxPrint("=======");
    hbacore::EnginePrint("Port %d: ", static_cast<int>(GetPortIndex(p)));
    pafxPrint("=======");
    pafxPrint(on ? "DPort  : Enable" : "DPort  : Disable");
  }
  return 0;
}

}  // extern "C"
