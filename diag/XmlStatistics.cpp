#include "diag/XmlStatistics.h"

#include <strings.h>

#include "core/CoreConsole.h"
#include "core/LibraryStatus.h"
#include "diag/BoardTemperature.h"
#include "diag/HbaStatistics.h"
#include "diag/LinkStatus.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace {

using hbacore::NameText;
using hbacore::OutputLine;

using hbacore::kNoDevice;
constexpr uint8_t kTopologyNPort = 1;

int Statistics(bool format2, const SDMDevice *device, const HBAStatisticsEntry *entry, int main, int hba) {
  if (!device) return kNoDevice;
  hbacore::XmlResultFrame sample(format2, device, main, hba);
  const char *attribute = device->DevicePortProperty[13] == kTopologyNPort ? "PortID" : "LoopID";
  OutputLine()
      .text("\t\t<Statistics %s=\"%s\"", attribute, NameText(sdm::PortId(device), 3).c_str())
      .print();
  if (!entry) {
    pafxPrint("\t\t/>");  // the element stays closed without an entry
    return -1;
  }
  OutputLine().text("\t\tPortError=\"%ld\"", static_cast<long>(entry->PortErrors)).print();
  OutputLine().text("\t\tDeviceError=\"%ld\"", static_cast<long>(entry->DeviceErrors)).print();
  OutputLine().text("\t\tReset=\"%ld\"", static_cast<long>(entry->Resets)).print();
  OutputLine().text("\t\tIOCount=\"%ld\"", static_cast<long>(entry->IOCount)).print();
  OutputLine().text("\t\tIOPS=\"%ld\"", static_cast<long>(entry->IOPS)).print();
  OutputLine().text("\t\tBPS=\"%ld\"", static_cast<long>(entry->BPS)).print();
  OutputLine().text("\t\tTimeStamp=\"").value(entry->TimeStamp).text("\"/>").print();
  return entry->Status;
}

void Counter(const char *name, const char *format, uint32_t value) {
  char text[48];
  snprintf(text, sizeof text, format, value);
  OutputLine().text("\t\t%s=\"%s\"", name, text).print();
}

// fcoe: the port entry carries the converged adapter's counters. Counters
// are unsigned in both kinds.
int LinkStatus(bool format2, bool fcoe, const SDMDevice *device, const LinkStatusResult *list, int main, int hba) {
  if (!device) return kNoDevice;
  hbacore::XmlResultFrame sample(format2, device, main, hba);
  const char *number = "%u";
  for (const LinkStatusResult *e = list; e; e = e->pNext) {
    OutputLine()
        .text("\t\t<LinkStatus PortName=\"")
        .value(e->acDevType)
        .text("(%s)\"", NameText(e->acPortWWN, 8).c_str())
        .print();
    Counter("LinkFailure", number, e->uiLinkFailureCount);
    if (fcoe && strcasecmp(e->acDevType, "Port") == 0) {
      Counter("VirtLinkFailure", number, e->uiLossOfSyncCount);
      Counter("SymbolError", number, e->uiInvalidCRCCount);
      Counter("FrameCheck", number, e->uiPrimSeqProtErrCount);
    } else {
      Counter("SyncLoss", number, e->uiLossOfSyncCount);
      Counter("SignalLoss", number, e->uiLossOfSignalCount);
      Counter("InvalidCRC", number, e->uiInvalidCRCCount);
    }
    OutputLine().text("\t\tTimeStamp=\"").value(e->acTimeStamp).text("\"/>").print();
  }
  return 0;
}

const char *TemperatureStatus(uint16_t status) {
  switch (status) {
    case 0: return "Good";
    case 1: return "Error (Below Min Threshold Value)";
    case 2: return "Error (Exceeded Max Threshold Value)";
    default: return "Error (Unknown)";
  }
}

}  // namespace

extern "C" {

int XML_EmitHBAThermalTempInfo(const SDMDevice *device, const TemperatureSample *sample, int main, int hba) {
  if (!device) {
    // The footer follows the main flag, so the document stays whole.
    XML_EmitStatusMessage(1, "No compatible HBA(s) found in current system !", 0, main, main);
    return kNoDevice;
  }
  hbacore::XmlResultFrame frame(false, device, main, hba);
  OutputLine().text("\t\t<Statistics PortID=\"%s\"", NameText(sdm::PortId(device), 3).c_str()).print();
  if (!sample) {
    pafxPrint("\t\t/>");
    return -1;
  }
  OutputLine().text("\t\tTimeStamp=\"").value(sample->TimeStamp).text("\"").print();
  OutputLine().text("\t\tTemperature=\"%d.%d\"", sample->Temperature, sample->TemperatureFraction).print();
  OutputLine().text("\t\tStatus=\"%s\"/>", TemperatureStatus(sample->TemperatureStatus)).print();
  return static_cast<int16_t>(sample->ResultCode);
}

int XML_EmitHBAStatisticsResult(const SDMDevice *device, const HBAStatisticsEntry *entry, int main, int hba) {
  if (bXmlOutPut2) return XML_2_EmitHBAStatisticsResult(device, entry, main, hba);
  return Statistics(false, device, entry, main, hba);
}

int XML_2_EmitHBAStatisticsResult(const SDMDevice *device, const HBAStatisticsEntry *entry, int main, int hba) {
  return Statistics(true, device, entry, main, hba);
}

int XML_EmitLinkStatusResult(const SDMDevice *device, const LinkStatusResult *list, int main, int hba) {
  if (bXmlOutPut2) return XML_2_EmitLinkStatusResult(device, list, main, hba);
  return LinkStatus(false, false, device, list, main, hba);
}

int XML_2_EmitLinkStatusResult(const SDMDevice *device, const LinkStatusResult *list, int main, int hba) {
  return LinkStatus(true, false, device, list, main, hba);
}

int XML_EmitFCoELinkStatusResult(const SDMDevice *device, const LinkStatusResult *list, int main, int hba) {
  return LinkStatus(false, true, device, list, main, hba);
}

}  // extern "C"
