#include "nvram/BBCRDisplays.h"

#include <cstring>
#include <string>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/FwPrivateStats.h"
#include "core/LibraryStatus.h"
#include "core/LocalDeviceList.h"
#include "core/VersionPredicates.h"
#include "nvram/FecDisplays.h"
#include "nvram/FecSettings.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace {

using hbacore::kNoDevice;
const uint32_t kNotSupported = 7;
using hbacore::kMaintenanceMode;
const uint32_t kNoMemory = 115;
const uint32_t kNoRecord = 247;
const uint32_t kOffline = 248;
const uint32_t kOldFirmware = 300;
const size_t kReasonSize = 64;

using hbacore::FormatText;
using hbacore::PortNumberOf;
using hbacore::PortSpeedLabel;
using hbacore::StoredSerial;

std::string Model(const SDMDevice *d) { return hbacore::StoredModel(d); }
void Line(const std::string &text) { pafxPrint(text.c_str()); }
void Rule() { Line(std::string(27, '-')); }

bool FirmwareWithBbcr(const SDMDevice *d) {
  return isFirmwareWithBBCRSupport(hbacore::FirmwareVersionText(d).c_str()) != 0;
}
bool RecoveryFamily(const SDMDevice *d) { return CoreDeviceFamilyHas(d, kTraitBbcr) != 0; }
// The boards whose credit recovery can be shown and changed: those of the
// families with it, from the chip revision the family asks.
bool RecoveryBoard(const SDMDevice *d) {
  return RecoveryFamily(d) && (!CoreDeviceFamilyHas(d, kTraitBbcrFromRevision1) || sdm::ChipRevision(d) != 0);
}

std::string ReasonText(uint8_t code) {
  char text[kReasonSize] = {0};
  GetBBCreditOfflineReasonCodeString(code, text, sizeof text);
  return text;
}

// The status lines of one port's block.
void StatusLines(const AdapterBBCRPort *b, bool live) {
  if (!b) return;
  if (b->Enable != 1) {
    Line("BBCR Recovery Status        : Disabled");
    return;
  }
  Line("BBCR Recovery Status        : Enabled");
  Line(FormatText("BBCR Recovery Configured    : %d", b->Configured));
  if (!live) return;
  if (b->State == 1) {
    Line("BBCR Recovery State         : Online");
    Line(FormatText("BBCR Recovery Negotiated    : %d", b->Negotiated));
  } else {
    Line("BBCR Recovery State         : Offline");
    Line("BBCR Recovery Offline Reason: " + ReasonText(b->OfflineReason));
  }
}

bool SameAdapter(const SDMDevice *a, const SDMDevice *b) { return StoredSerial(a) == StoredSerial(b); }

void XmlValue(const char *open, const char *value, const char *close) {
  hbacore::OutputLine().text("%s", open).value(value).text("%s", close).print();
}

// The port lines every XML port element starts with.
void XmlPortHead(unsigned number, const AdapterBBCRInfo *info) {
  Line("<Port>");
  Line(FormatText("<PortNumber>%d</PortNumber>", static_cast<int>(number)));
  XmlValue("<Model>", info->Model, "</Model>");
  XmlValue("<SerialNumber>", info->SerialNumber, "</SerialNumber>");
}

const char *EnabledText(bool on) { return on ? "Enabled" : "Disabled"; }

void DisabledLossLines() {
  Line("Transmitted Credits Loss: Disabled");
  Line("Received Credits Loss   : Disabled");
}

}  // namespace

extern "C" {

uint32_t XML_EmitDisplayAdapterBBCreditsInfo(SDMDevice *device, AdapterBBCRInfo *info, int liveLines, int mainHeader,
                                             int hbaElement) {
  if (!device) return hbacore::EngineRefusal(kNoDevice, "No compatible HBA(s) found in current system !", mainHeader);
  if (!info) return hbacore::EngineRefusal(kNoRecord, "Unable to query adapter bb credit info!", mainHeader);
  hbacore::XmlResultFrame frame(false, device, mainHeader, hbaElement);
  Line("<BBCRInfo>");
  if (info->PortNumber != 0) {
    XmlPortHead(info->PortNumber, info);
    const AdapterBBCRPort *b = AdapterBBCRInfoPort(info, info->PortNumber);
    if (b && PortNumberOf(device) == info->PortNumber) {
      Line(FormatText("<BBCredits>%s</BBCredits>", EnabledText(b->Enable == 1)));
      Line(FormatText("<Count>%d</Count>", b->Configured));
    }
    Line("</Port>");
  } else {
    for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
      if (!SameAdapter(d, device) || isVirtualPortHBA(d)) continue;
      const AdapterBBCRPort *b = AdapterBBCRInfoPort(info, PortNumberOf(d));
      if (!b) continue;
      XmlPortHead(PortNumberOf(d), info);
      Line(FormatText("<BBCredits>%s</BBCredits>", EnabledText(b->Enable == 1)));
      Line(FormatText("<ConfiguredCount>%d</ConfiguredCount>", b->Configured));
      if (liveLines && b->State == 1) {
        Line("<BBCRState>Online</BBCRState>");
        Line(FormatText("<NegotiatedCount>%d</NegotiatedCount>", b->Negotiated));
      } else if (liveLines) {
        Line("<BBCRState>Offline</BBCRState>");
        XmlValue("<OfflineReasion>", ReasonText(b->OfflineReason).c_str(), "</OfflineReasion>");
      }
      Line("</Port>");
    }
  }
  Line("</BBCRInfo>");
  return 0;
}

uint32_t DisplayAdapterBBCreditsInfo(SDMDevice *device, int allPorts, int liveLines, int mainHeader, int hbaElement) {
  if (!device) return 0;
  if (CoreIsAdapterPortInMaintenanceMode(device))
    return hbacore::EngineRefusal(
        kMaintenanceMode,
        FormatText("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                   static_cast<int>(device->Instance), Model(device).c_str()),
        mainHeader);
  if (!FirmwareWithBbcr(device))
    return hbacore::EngineRefusal(
        kOldFirmware, FormatText("Unsupported firmware on HBA %u (%s)", device->Instance, Model(device).c_str()),
        mainHeader);
  if (!RecoveryBoard(device))
    return hbacore::EngineRefusal(
        kNotSupported,
        FormatText("Option is not supported with current HBA %u (%s)!", device->Instance, Model(device).c_str()),
        mainHeader);
  AdapterBBCRInfo *info = static_cast<AdapterBBCRInfo *>(CoreZMalloc(sizeof(AdapterBBCRInfo)));
  if (!info) return hbacore::EngineRefusal(kNoMemory, "Unable to allocate memory!", mainHeader);
  hbacore::AdapterIdentity(device, &info->Instance, info->Model, info->SerialNumber);
  info->ChipRevision = sdm::ChipRevision(device);
  memcpy(info->WWPN, sdm::Wwpn(device), sizeof info->WWPN);
  info->Command = 0;
  info->PortNumber = allPorts ? 0 : PortNumberOf(device);
  const uint32_t st = GetAdapterBBCRInfo(device, info, allPorts);
  if (st == kOffline) PADMLogMessage(CORE_MSG_DEBUG, "DisplayAdapterBBCreditsInfo:\tLink down, use config data");
  if (st != 0 && st != kOffline) {
    hbacore::EngineRefusal(st, FormatText("Unable to read current BB CR of HBA %u %s", info->Instance, info->Model),
                           mainHeader);
  } else if (bXmlOutPut) {
    XML_EmitDisplayAdapterBBCreditsInfo(device, info, liveLines, mainHeader, hbaElement);
  } else if (!allPorts) {
    Rule();
    Line(FormatText("%s (SN %s) ", info->Model, info->SerialNumber));
    Line(FormatText("Port %u Instance %u", static_cast<unsigned>(PortNumberOf(device)), info->Instance));
    Line(FormatText("Link Speed: %s", PortSpeedLabel(device)));
    Rule();
    if (PortNumberOf(device) == info->PortNumber) StatusLines(AdapterBBCRInfoPort(info, info->PortNumber), liveLines);
  } else {
    for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
      if (!SameAdapter(d, device) || isVirtualPortHBA(d)) continue;
      Rule();
      Line(FormatText("%s (SN %s) ", info->Model, info->SerialNumber));
      Line(FormatText("Link Speed: %s", PortSpeedLabel(d)));
      Rule();
      Line("=======");
      Line(FormatText("Port %d: ", static_cast<int>(PortNumberOf(d))));
      Line("=======");
      StatusLines(AdapterBBCRInfoPort(info, PortNumberOf(d)), liveLines);
    }
  }
  CoreFree(info);
  return st;
}

uint32_t DisplayAllAdaptersBBCreditsInfo(int allPorts, int liveLines) {
  if (bXmlOutPut) XML_EmitMainHeader();
  bool board = false;
  const uint32_t last = hbacore::EveryAdapterPort(
      allPorts, RecoveryFamily,
      [&](SDMDevice *d) {
        board = board || RecoveryBoard(d);
        return DisplayAdapterBBCreditsInfo(d, allPorts, liveLines, 0, 1);
      },
      kNotSupported);
  if (bXmlOutPut) {
    if (last == 0)
      XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
    else
      XML_EmitStatusMessage(static_cast<int>(last), board ? nullptr : "Unable to find HBA that supports this feature.",
                            0, 0, 1);
  }
  return last;
}

void PrintBBCrData(const BBCRData *data) {
  if (!data || data->Status != 1) return;
  Line("Status: Enabled");
  Line(data->State == 1 ? "State: Online" : "State: Offline");
  Line(FormatText("Configured BBSCN: 0x%X", data->Configured));
  if (data->State == 1) {
    Line(FormatText("Negotiated BBSCN: 0x%X", data->Negotiated));
    return;
  }
  Line("Offline Reason:");
  switch (data->OfflineReason) {
    case 1: Line("Unsupported Port Speed"); break;
    case 2: Line("Unsupported Peer Port"); break;
    case 3: Line("Unsupported Switch Port"); break;
    case 4: Line("Login Reject"); break;
    default: Line(FormatText("Unknown (0x%x)", data->OfflineReason));
  }
}

uint32_t XML_EmitDisplayAdapterBBCreditsStats(SDMDevice *device, uint8_t state, uint32_t received,
                                              uint32_t transmitted, int mainHeader, int hbaElement) {
  if (!device) return hbacore::EngineRefusal(kNoDevice, "No compatible HBA(s) found in current system !", mainHeader);
  hbacore::XmlResultFrame frame(false, device, mainHeader, hbaElement);
  Line("<BBCRStats>");
  Line("<Port>");
  Line(FormatText("<PortNumber>%d</PortNumber>", static_cast<int>(PortNumberOf(device))));
  XmlValue("<Model>", Model(device).c_str(), "</Model>");
  Line(FormatText("<BBCrState>%s</BBCrState>", EnabledText(state == 1)));
  Line(FormatText("<TransmittedCreditsLoss>%u</TransmittedCreditsLoss>", transmitted));
  Line(FormatText("<ReceivedCreditsLoss>%u</ReceivedCreditsLoss>", received));
  Line("</Port>");
  Line("</BBCRStats>");
  return 0;
}

uint32_t DisplayAdapterBBCreditsStats(SDMDevice *device, int, int mainHeader, int hbaElement) {
  if (!device) return 0;
  if (!FirmwareWithBbcr(device))
    return hbacore::EngineRefusal(
        kOldFirmware, FormatText("Unsupported firmware on HBA %u (%s)", device->Instance, Model(device).c_str()),
        mainHeader);
  if (!RecoveryFamily(device))
    return hbacore::EngineRefusal(
        kNotSupported,
        FormatText("Option is not supported with current HBA %u (%s)!", device->Instance, Model(device).c_str()),
        mainHeader);
  BBCRData *data = static_cast<BBCRData *>(CoreZMalloc(sizeof(BBCRData)));
  uint8_t *block = static_cast<uint8_t *>(CoreZMalloc(kFwPrivStatsSize));
  if (!data || !block) {
    CoreFree(data);
    CoreFree(block);
    return hbacore::EngineRefusal(kNoMemory, "Unable to allocate memory!", mainHeader);
  }
  uint32_t st = GetAdapterBBCreditInfo(device, data);
  if (st != 0) {
    // Recovery offline or not answered: no counters to show. In XML the
    // element says so (state not online, no losses) instead of text lines.
    if (bXmlOutPut)
      XML_EmitDisplayAdapterBBCreditsStats(device, 0, 0, 0, mainHeader, hbaElement);
    else
      DisabledLossLines();
  } else {
    st = GetAdapterFwPrivateStatsData(device, block, kFwPrivStatsSize);
    const uint32_t received = st ? 0 : sdm::Get32(block, kFwPrivStatRcvdBufCrLostAt);
    const uint32_t transmitted = st ? 0 : sdm::Get32(block, kFwPrivStatXmitCrLostAt);
    if (bXmlOutPut) {
      XML_EmitDisplayAdapterBBCreditsStats(device, data->State, received, transmitted, mainHeader, hbaElement);
    } else {
      Rule();
      Line(FormatText("%s (SN %s) ", Model(device).c_str(), StoredSerial(device).c_str()));
      Line(FormatText("Port %u Instance %u", static_cast<unsigned>(PortNumberOf(device)), device->Instance));
      Line(FormatText("Link Speed: %s", PortSpeedLabel(device)));
      Rule();
      if (data->Status == 1) {
        Line(FormatText("Transmitted Credits Loss: %u", transmitted));
        Line(FormatText("Received Credits Loss   : %u", received));
      } else {
        DisabledLossLines();
      }
    }
  }
  CoreFree(data);
  CoreFree(block);
  return st;
}

}  // extern "C"
