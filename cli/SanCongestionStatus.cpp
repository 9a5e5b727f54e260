#include "cli/SanCongestionStatus.h"

#include <cstring>
#include <string>

#include "cli/CongestionWords.h"
#include "cli/EngineServices.h"
#include "cli/XmlFrame.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/HscmFeature.h"
#include "core/PortIdentity.h"
#include "core/VersionPredicates.h"
#include "platform/zarudevo/zarudevo.h"
#include "targets/DisplayText.h"

using hbacore::EngineMessage;
using hbacore::LabelLine;
using hbacore::OutputLine;

namespace {

constexpr int kDone = 0;
constexpr int kNotSupported = 7;
constexpr int kNoDevice = 8;
constexpr int kMaintenanceMode = 66;
constexpr int kFeatureOff = 267;
const char kNoAdapters[] = "No compatible HBA(s) found in current system !";

// The congestion members of the port property record.
struct PortCongestion {
  const uint8_t *p;
  uint16_t events() const { return sdm::Get16(p, 0x54); }
  uint16_t linkIntegrityType() const { return sdm::Get16(p, 0x56); }
  uint32_t linkIntegrityThreshold() const { return sdm::Get32(p, 0x58); }
  uint16_t deliveryReason() const { return sdm::Get16(p, 0x5c); }
  uint16_t congestionType() const { return sdm::Get16(p, 0x5e); }
  uint32_t congestionPeriod() const { return sdm::Get32(p, 0x60); }
  uint8_t severity() const { return p[0x64]; }
  uint8_t fabricFlags() const { return p[0x65]; }
  uint8_t state() const { return p[0x66]; }
  uint8_t laneMode() const { return p[0x67]; }
  uint32_t seconds() const { return sdm::Get32(p, 0x68); }
  uint8_t linkIntegrityEvents() const { return p[0x6c]; }
  uint8_t deliveryEvents() const { return p[0x6d]; }
  uint8_t throttlingMode() const { return p[0x6e]; }
};

PortCongestion Congestion(const SDMDevice *d) { return PortCongestion{d->DevicePortProperty}; }

// The port property read afresh into the record; on a failed read the
// record keeps what it had.
void RefreshPort(SDMDevice *d) {
  uint8_t record[kSdmPortPropertySize];
  memset(record, 0, sizeof record);
  if (SDGetHbaDevicePortProperty(d->DeviceHandle, 0, reinterpret_cast<HbaDevicePortProperty *>(record)) == 0)
    memcpy(d->DevicePortProperty, record, sizeof record);
}

const char *YesNo(uint8_t flag) { return flag ? "Yes" : "No"; }

// The last-event words of the events word's bits 0-2.
template <typename Each>
void LastEvents(uint16_t events, Each each) {
  static const char *const kWords[] = {"Congestion", "Delivery", "Link Integrity"};
  for (int bit = 0; bit < 3; ++bit)
    if (events & (1u << bit)) each(kWords[bit]);
}

void CongestionBlock(SDMDevice *d) {
  const PortCongestion c = Congestion(d);
  if (CoreIsDriverWithSanCongMgmtV2Support(d)) {
    LabelLine("Congestion Current State", "%s", hbacore::ScmStateWord(c.state()));
    LabelLine("Congestion Severity", "%s", hbacore::ScmSeverityWord(c.severity()));
    LabelLine("Link Integrity Events", "%s", YesNo(c.linkIntegrityEvents()));
    LabelLine("Delivery Notification Events", "%s", YesNo(c.deliveryEvents()));
    LabelLine("Seconds Since Last Event", "%u", c.seconds());
  } else {
    if (c.events() == 0) LabelLine("Last Event Notification", "None");
    LastEvents(c.events(), [](const char *word) { LabelLine("Last Event Notification", "%s", word); });
    LabelLine("Seconds Since Last Event", "%u", c.seconds());
    LabelLine("Link Integrity Event Type", "%s", hbacore::ScmLinkIntegrityEventWord(c.linkIntegrityType()));
    LabelLine("Link Integrity Event Threshold", "%u", c.linkIntegrityThreshold());
    LabelLine("Delivery Reason Code", "%s", hbacore::ScmDeliveryReasonWord(c.deliveryReason()));
    LabelLine("Congestion Event Type", "%s", hbacore::ScmCongestionEventWord(c.congestionType()));
    LabelLine("Congestion Event Period (ms)", "%u", c.congestionPeriod());
    LabelLine("Congestion Severity", "%s", hbacore::ScmSeverityWord(c.severity()));
  }
  const uint8_t flags = static_cast<uint8_t>(CoreGetSanCongMgmtFabricConnectionMode(d));
  LabelLine("Fabric Connection Flags", "%s", hbacore::ScmFabricConnectionWord(flags));
}

bool InMaintenanceMode(SDMDevice *d) {
  if (CoreIsAdapterPortInMaintenanceMode(d) != 1) return false;
  EngineMessage("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                static_cast<int>(d->Instance), hbacore::StoredModel(d).c_str());
  return true;
}

// A state line of the throttling and lane views (text mode only).
int StateLine(const char *label, const char *value, int result) {
  if (!bXmlOutPut) LabelLine(label, "%s", value);
  return result;
}

// The shared course of the virtual lane and I/O throttling views.
struct StateView {
  const char *label;
  int32_t lastFamilyWithout;
  uint8_t feature;
  uint32_t (*driverSupport)(const SDMDevice *);
  const char *withoutDriver;
  const char *(*word)(const PortCongestion &);
};

int ShowState(SDMDevice *d, const StateView &v) {
  if (!d) {
    EngineMessage(kNoAdapters);
    return kNoDevice;
  }
  if (CoreGetVCXType(d) <= v.lastFamilyWithout || CheckFeatureSupport(d, v.feature) != 1)
    return StateLine(v.label, "N/A", kFeatureOff);
  if (InMaintenanceMode(d)) return kMaintenanceMode;
  RefreshPort(d);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Fabric Connection Flags=0x%x", v.label, Congestion(d).fabricFlags());
  if (!v.driverSupport(d)) return StateLine(v.label, v.withoutDriver, kFeatureOff);
  return StateLine(v.label, v.word(Congestion(d)), kDone);
}

const char *LaneWord(uint8_t mode) { return mode == 1 ? "Operational" : mode == 2 ? "Non-Operational" : "Disabled"; }
const char *ThrottlingWord(uint8_t mode) { return mode == 1 ? "None" : mode == 2 ? "Active" : "Disabled"; }

void Element(const char *name, const char *value) {
  OutputLine().text("\t\t<%s>%s</%s>", name, value, name).print();
}
void Element(const char *name, uint32_t value) { OutputLine().text("\t\t<%s>%u</%s>", name, value, name).print(); }

// The Congestion element of an adapter with congestion management.
void CongestionElement(SDMDevice *d) {
  const uint8_t flags = static_cast<uint8_t>(CoreGetSanCongMgmtFabricConnectionMode(d));
  PADMLogMessage(CORE_MSG_DEBUG, "XML_EmitSANCongestionHbaPortInfo: Fabric Connection Mode=0x%x", flags);
  const PortCongestion c = Congestion(d);
  pafxPrint("\t<Congestion>");
  if (CoreIsDriverWithSanCongMgmtV2Support(d)) {
    Element("CongestionCurrentState", hbacore::ScmStateWord(c.state()));
    Element("CongestionSeverity", hbacore::ScmSeverityWord(c.severity()));
    Element("LinkIntegrityEvents", YesNo(c.linkIntegrityEvents()));
    Element("DeliveryNotificationEvents", YesNo(c.deliveryEvents()));
    Element("SecondsSinceLastEvent", c.seconds());
  } else {
    if (c.events() == 0) Element("LastEventNotification", "None");
    LastEvents(c.events(), [](const char *word) { Element("LastEventNotification", word); });
    Element("SecondsSinceLastEvent", c.seconds());
    Element("LinkIntegrityEventType", hbacore::ScmLinkIntegrityEventWord(c.linkIntegrityType()));
    Element("LinkIntegrityThreshold", c.linkIntegrityThreshold());
    Element("DeliveryReasonCode", hbacore::ScmDeliveryReasonWord(c.deliveryReason()));
    Element("CongestionEventType", hbacore::ScmCongestionEventWord(c.congestionType()));
    Element("CongestionEventPeriod", c.congestionPeriod());
    Element("CongestionSeverity", hbacore::ScmSeverityWord(c.severity()));
  }
  Element("FabricConnectionFlags", hbacore::ScmFabricConnectionWord(flags));
  const char *throttling = "N/A";
  if (CheckFeatureSupport(d, kFeatureIoThrottling) == 1)
    throttling = CoreIsDriverWithIOThrottlingSupport(d) ? ThrottlingWord(c.throttlingMode()) : "None";
  Element("IOThrottling", throttling);
  const bool lanes = CoreIsDriverWithVirtualLaneSupport(d) && CheckFeatureSupport(d, kFeatureVirtualLane) == 1;
  Element("VirtualLane", lanes ? LaneWord(c.laneMode()) : "N/A");
  pafxPrint("\t</Congestion>");
}

// The element of an adapter without congestion management.
void UnsupportedElement(SDMDevice *d) {
  pafxPrint("\t<Congestion>");
  if (CoreIsDriverWithSanCongMgmtV2Support(d)) {
    Element("CurrentState", "N/A");
    Element("CongestionSeverity", "N/A");
    Element("SecondsSinceLastEvent", 0u);
  } else {
    Element("LastEventNotification", "N/A");
    Element("SecondsSinceLastEvent", 0u);
    Element("LinkIntegrityEventType", "Unknown");
    Element("LinkIntegrityThreshold", 0u);
    Element("DeliveryReasonCode", "N/A");
    Element("CongestionEventType", "N/A");
    Element("CongestionEventPeriod", 0u);
    Element("CongestionSeverity", "N/A");
  }
  Element("FabricConnectionFlags", "RDF Reject");
  Element("IOThrottling", "N/A");
  Element("VirtualLane", "N/A");
  pafxPrint("\t</Congestion>");
}

int Finish(int result) {
  PADMLogMessage(CORE_MSG_DEBUG, "DisplayAdapterSanCongMgmtStatus: Returns retVal=%d", result);
  return result;
}

}  // namespace

extern "C" {

int DisplayAdapterSanCongMgmtStatus(SDMDevice *device) {
  if (!device) {
    EngineMessage(kNoAdapters);
    return Finish(kNoDevice);
  }
  const std::string model = hbacore::StoredModel(device);
  if (CheckFeatureSupport(device, kFeatureCongestionMgmt) != 1) {
    EngineMessage("Option is not supported with current HBA %u (%s)!", device->Instance, model.c_str());
    return Finish(kNotSupported);
  }
  if (InMaintenanceMode(device)) return Finish(kMaintenanceMode);
  RefreshPort(device);
  if (CoreIsHSCMFeatureEnabled(device) == 0) {
    EngineMessage("HSCM feature is currently disabled with HBA %u (%s)!", device->Instance, model.c_str());
    return Finish(kFeatureOff);
  }
  if (bXmlOutPut) return Finish(XML_EmitSANCongestionHbaPortInfo(device, 1, 1, 1));
  LabelLine("HBA Model", "%s", model.c_str());
  LabelLine("HBA Instance", "%u", device->Instance);
  if (isVirtualPortHBA(device))
    LabelLine("Virtual Port", "%d", static_cast<int>(GetVirtualPortID(device)));
  else
    LabelLine("HBA Port", "%d", static_cast<int>(GetPortIndex(device)));
  LabelLine("Node Name", "%s", hbacore::WwnText(sdm::Wwnn(device)).c_str());
  LabelLine("Port Name", "%s", hbacore::WwnText(sdm::Wwpn(device)).c_str());
  LabelLine("Port ID", "%s", hbacore::PortIdText(sdm::PortId(device)).c_str());
  char status[32] = {0};
  GetAdapterStatus(device, status, sizeof status);
  LabelLine("HBA Status", "%s", status);
  CongestionBlock(device);
  DisplayAdapterIOThrottlingStatus(device);
  DisplayAdapterVirtualLaneStatus(device);
  return Finish(kDone);
}

int DisplayAdapterVirtualLaneStatus(SDMDevice *device) {
  static const StateView kView = {"Virtual Lane", 26, kFeatureVirtualLane, CoreIsDriverWithVirtualLaneSupport, "N/A",
                                  [](const PortCongestion &c) { return LaneWord(c.laneMode()); }};
  return ShowState(device, kView);
}

int DisplayAdapterIOThrottlingStatus(SDMDevice *device) {
  static const StateView kView = {"I/O Throttling", 24, kFeatureIoThrottling, CoreIsDriverWithIOThrottlingSupport,
                                  "None", [](const PortCongestion &c) { return ThrottlingWord(c.throttlingMode()); }};
  return ShowState(device, kView);
}

int XML_EmitSANCongestionHbaPortInfo(SDMDevice *device, int mainWrap, int hbaWrap, int statusWrap) {
  if (!device) return kNoDevice;
  RefreshPort(device);
  if (mainWrap) XML_EmitMainHeader();
  if (hbaWrap) XML_EmitHBAHeaderFooter(device, 1, 0);
  const bool supported = CheckFeatureSupport(device, kFeatureCongestionMgmt) == 1;
  if (supported)
    CongestionElement(device);
  else
    UnsupportedElement(device);
  if (hbaWrap) XML_EmitHBAFooter(device);
  if (statusWrap)
    XML_EmitStatusMessage(supported ? 0 : 1, supported ? nullptr : "Command not supported with current HBA", 0, 0, 0);
  if (mainWrap) XML_EmitMainFooter();
  return kNoDevice;
}

}  // extern "C"
