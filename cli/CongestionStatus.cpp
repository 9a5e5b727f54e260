#include "cli/CongestionStatus.h"

#include <cstdio>
#include <string>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/PortIdentity.h"
#include "core/VersionPredicates.h"
#include "diag/CongestionWords.h"
#include "flash/HscmFeature.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "output/XmlVersions.h"

using hbacore::OutputLine;
using hbacore::PortCongestion;

namespace {

constexpr int kNotSupported = 7;
using hbacore::kNoDevice;
using hbacore::kMaintenanceMode;
constexpr int kNotAvailable = 267;
const char kNoAdapters[] = "No compatible HBA(s) found in current system !";

// One display line, formatted into 256 bytes.
template <typename... Args>
void Line(const char *format, Args... args) {
  pafxPrint(hbacore::FormatLine(format, args...).c_str());
}

// An error text: a status message in XML mode, else a printed line.
void Refuse(const std::string &text) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, text.c_str(), 0, 1, 1);
  else
    pafxPrint(text.c_str());
}

std::string MaintenanceText(const SDMDevice *device) {
  char text[256];
  snprintf(text, sizeof text, "Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
           static_cast<int>(device->Instance), hbacore::StoredModel(device).c_str());
  return text;
}

void NameLine(const char *label, const uint8_t *w) {
  Line("%s%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", label, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

// The congestion block; the fabric connection flags are read just before
// their line.
void CongestionBlock(SDMDevice *device) {
  const PortCongestion c = hbacore::CongestionOf(device);
  if (CoreIsDriverWithSanCongMgmtV2Support(device)) {
    Line("Congestion Current State       : %s", hbacore::CongestionStateWord(c.currentState));
    Line("Congestion Severity            : %s", hbacore::SeverityWord(c.severity));
    Line("Link Integrity Events          : %s", c.linkIntegrityEvents ? "Yes" : "No");
    Line("Delivery Notification Events   : %s", c.deliveryEvents ? "Yes" : "No");
    Line("Seconds Since Last Event       : %u", c.secondsSinceEvent);
  } else {
    if (c.events == 0) Line("Last Event Notification        : %s", "None");
    for (int bit = 0; bit < 3; ++bit)
      if (c.events & (1u << bit)) Line("Last Event Notification        : %s", hbacore::EventWord(bit));
    Line("Seconds Since Last Event       : %u", c.secondsSinceEvent);
    Line("Link Integrity Event Type      : %s", hbacore::LinkIntegrityTypeWord(c.linkIntegrityType));
    Line("Link Integrity Event Threshold : %u", c.linkIntegrityThreshold);
    Line("Delivery Reason Code           : %s", hbacore::DeliveryReasonWord(c.deliveryReason));
    Line("Congestion Event Type          : %s", hbacore::CongestionTypeWord(c.congestionType));
    Line("Congestion Event Period (ms)   : %u", c.congestionPeriod);
    Line("Congestion Severity            : %s", hbacore::SeverityWord(c.severity));
  }
  Line("Fabric Connection Flags        : %s", hbacore::FabricFlagsWord(CoreGetSanCongMgmtFabricConnectionMode(device)));
}

// The shared steps of the virtual lane and I/O throttling lines.
struct LaneDisplay {
  const char *label;
  int32_t minimumFamily;  // families up to this one lack the feature
  uint8_t feature;
  uint32_t (*driverSupport)(const SDMDevice *);
  const char *withoutDriver;
  uint8_t PortCongestion::*mode;
  const char *(*word)(uint8_t);
};

int ShowLane(SDMDevice *device, const LaneDisplay &d) {
  if (!device) {
    Refuse(kNoAdapters);
    return kNoDevice;
  }
  // The value lines are text only: an XML document gets no line of them.
  auto value = [&d](const char *text) {
    if (!bXmlOutPut) Line("%s%s", d.label, text);
  };
  if (CoreGetVCXType(device) <= d.minimumFamily || CheckFeatureSupport(device, d.feature) != 1) {
    value("N/A");
    return kNotAvailable;
  }
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    Refuse(MaintenanceText(device));
    return kMaintenanceMode;
  }
  hbacore::RefreshCongestionProperty(device);
  PADMLogMessage(CORE_MSG_DEBUG, "HBA %u: Fabric Connection Flags=0x%x", device->Instance,
                 hbacore::CongestionOf(device).fabricFlags);
  if (!d.driverSupport(device)) {
    value(d.withoutDriver);
    return kNotAvailable;
  }
  value(d.word(hbacore::CongestionOf(device).*d.mode));
  return 0;
}

}  // namespace

extern "C" {

void DisplayAdapterSCMInfo(SDMDevice *device) {
  if (!device) {
    Refuse(kNoAdapters);
    return;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "DisplayAdapterSCMInfo: Driver with SCM support=%u, SCMR support=%u",
                 CoreIsDriverWithSanCongMgmtSupport(device), CoreIsDriverWithSanCongMgmtV2Support(device));
  if (CheckFeatureSupport(device, kFeatureCongestionMgmt) != 1) return;
  hbacore::RefreshCongestionProperty(device);
  CongestionBlock(device);
}

int DisplayAdapterSanCongMgmtStatus(SDMDevice *device) {
  int result = 0;
  if (!device) {
    Refuse(kNoAdapters);
    result = kNoDevice;
  } else if (CheckFeatureSupport(device, kFeatureCongestionMgmt) != 1) {
    char text[256];
    snprintf(text, sizeof text, "Option is not supported with current HBA %u (%s)!", device->Instance,
             hbacore::StoredModel(device).c_str());
    Refuse(text);
    result = kNotSupported;
  } else if (CoreIsAdapterPortInMaintenanceMode(device)) {
    Refuse(MaintenanceText(device));
    result = kMaintenanceMode;
  } else {
    hbacore::RefreshCongestionProperty(device);
    if (!CoreIsHSCMFeatureEnabled(device)) {
      char text[256];
      snprintf(text, sizeof text, "HSCM feature is currently disabled with HBA %u (%s)!", device->Instance,
               hbacore::StoredModel(device).c_str());
      Refuse(text);
      result = kNotAvailable;
    } else if (bXmlOutPut) {
      result = XML_EmitSANCongestionHbaPortInfo(device, 1, 1, 1);
    } else {
      Line("HBA Model                      : %s", hbacore::StoredModel(device).c_str());
      Line("HBA Instance                   : %u", device->Instance);
      if (isVirtualPortHBA(device))
        Line("Virtual Port                   : %d", static_cast<int>(GetVirtualPortID(device)));
      else
        Line("HBA Port                       : %d", static_cast<int>(GetPortIndex(device)));
      NameLine("Node Name                      : ", sdm::Wwnn(device));
      NameLine("Port Name                      : ", sdm::Wwpn(device));
      const uint8_t *id = sdm::PortId(device);
      Line("Port ID                        : %02x:%02x:%02x", id[0], id[1], id[2]);
      char status[33] = {0};
      GetAdapterStatus(device, status, 32);
      Line("HBA Status                     : %s", status);
      CongestionBlock(device);
      DisplayAdapterIOThrottlingStatus(device);
      DisplayAdapterVirtualLaneStatus(device);
    }
  }
  PADMLogMessage(CORE_MSG_DEBUG, "DisplayAdapterSanCongMgmtStatus: Returns retVal=%d", result);
  return result;
}

int DisplayAdapterVirtualLaneStatus(SDMDevice *device) {
  static const LaneDisplay kLane = {"Virtual Lane                   : ", 26, kFeatureVirtualLane,
                                    CoreIsDriverWithVirtualLaneSupport, "N/A", &PortCongestion::virtualLane,
                                    hbacore::VirtualLaneWord};
  return ShowLane(device, kLane);
}

int DisplayAdapterIOThrottlingStatus(SDMDevice *device) {
  static const LaneDisplay kThrottling = {"I/O Throttling                 : ", 24, kFeatureIoThrottling,
                                          CoreIsDriverWithIOThrottlingSupport, "None", &PortCongestion::ioThrottling,
                                          hbacore::IoThrottlingWord};
  return ShowLane(device, kThrottling);
}

int XML_EmitSANCongestionHbaPortInfo(SDMDevice *device, int mainFlag, int hbaFlag, int statusFlag) {
  if (!device) return kNoDevice;
  hbacore::RefreshCongestionProperty(device);
  if (mainFlag) XML_EmitMainHeader();
  if (hbaFlag) XML_EmitHBAHeader(device);
  const bool v2 = CoreIsDriverWithSanCongMgmtV2Support(device) != 0;
  const bool supported = CheckFeatureSupport(device, kFeatureCongestionMgmt) == 1;
  auto element = [](const char *name, const std::string &value) {
    OutputLine().text("\t\t<%s>", name).value(value).text("</%s>", name).print();
  };
  pafxPrint("\t<Congestion>");
  if (supported) {
    const uint32_t flags = CoreGetSanCongMgmtFabricConnectionMode(device);
    PADMLogMessage(CORE_MSG_DEBUG, "XML_EmitSANCongestionHbaPortInfo: Fabric Connection Mode=0x%x", flags);
    const PortCongestion c = hbacore::CongestionOf(device);
    if (v2) {
      element("CongestionCurrentState", hbacore::CongestionStateWord(c.currentState));
      element("CongestionSeverity", hbacore::SeverityWord(c.severity));
      element("LinkIntegrityEvents", c.linkIntegrityEvents ? "Yes" : "No");
      element("DeliveryNotificationEvents", c.deliveryEvents ? "Yes" : "No");
      element("SecondsSinceLastEvent", std::to_string(c.secondsSinceEvent));
    } else {
      if (c.events == 0) element("LastEventNotification", "None");
      for (int bit = 0; bit < 3; ++bit)
        if (c.events & (1u << bit)) element("LastEventNotification", hbacore::EventWord(bit));
      element("SecondsSinceLastEvent", std::to_string(c.secondsSinceEvent));
      element("LinkIntegrityEventType", hbacore::LinkIntegrityTypeWord(c.linkIntegrityType));
      element("LinkIntegrityThreshold", std::to_string(c.linkIntegrityThreshold));
      element("DeliveryReasonCode", hbacore::DeliveryReasonWord(c.deliveryReason));
      element("CongestionEventType", hbacore::CongestionTypeWord(c.congestionType));
      element("CongestionEventPeriod", std::to_string(c.congestionPeriod));
      element("CongestionSeverity", hbacore::SeverityWord(c.severity));
    }
    element("FabricConnectionFlags", hbacore::FabricFlagsWord(flags));
    const char *throttling = "N/A";
    if (CheckFeatureSupport(device, kFeatureIoThrottling) == 1)
      throttling = CoreIsDriverWithIOThrottlingSupport(device) ? hbacore::IoThrottlingWord(c.ioThrottling) : "None";
    element("IOThrottling", throttling);
    const bool lane = CoreIsDriverWithVirtualLaneSupport(device) && CheckFeatureSupport(device, kFeatureVirtualLane) == 1;
    element("VirtualLane", lane ? hbacore::VirtualLaneWord(c.virtualLane) : "N/A");
  } else {
    if (v2) {
      element("CurrentState", "N/A");
      element("CongestionSeverity", "N/A");
      element("SecondsSinceLastEvent", "0");
    } else {
      element("LastEventNotification", "N/A");
      element("SecondsSinceLastEvent", "0");
      element("LinkIntegrityEventType", "Unknown");
      element("LinkIntegrityThreshold", "0");
      element("DeliveryReasonCode", "N/A");
      element("CongestionEventType", "N/A");
      element("CongestionEventPeriod", "0");
      element("CongestionSeverity", "N/A");
    }
    element("FabricConnectionFlags", "RDF Reject");
    element("IOThrottling", "N/A");
    element("VirtualLane", "N/A");
  }
  pafxPrint("\t</Congestion>");
  if (hbaFlag) XML_EmitHBAFooter(device);
  if (statusFlag) {
    if (supported)
      XML_EmitStatusMessage(0, nullptr, 0, 0, 0);
    else
      XML_EmitStatusMessage(1, "Command not supported with current HBA", 0, 0, 0);
  }
  if (mainFlag) XML_EmitMainFooter();
  return supported ? 0 : kNotSupported;
}

}  // extern "C"
