#include "plugin/port/PhysicalPortSCMChkCmdsProcessor.h"

#include "plugin/port/PortConfigSupport.h"
#include "plugin/port/PortCongestionSupport.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"

namespace {

constexpr char kClass[] = "PhysicalPortSCMChkCmdsProcessor";
constexpr char kStrPortHSCMInformation[] = "PortHSCMInformation";
constexpr char kStrPortHSCMStatus[] = "Port HSCM Status";
constexpr char kStrPortHSCMStatusList[] = "PortHSCMStatusList";
constexpr char kStrDriverNotSupported[] = "Failed, Driver/Firmware does not support this feature";
constexpr char kStrHSCMReadError[] = "Failed, HSCM settings read error";
constexpr size_t kTextSize = 4096;

const StatusTexts kErrorTexts = {
    {CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_NOT_SUPPORTED_BY_SWITCH, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND,
     CMD_NOT_SUPPORTED_ADAPTER, CMD_MEMORY_ERROR, CMD_LINK_DOWN, CMD_NOT_SUPPORTED_VPORT, CMD_FEATURE_DISABLED,
     CMD_MAINTENANCE_MODE},
    {{CMD_READ_FAILED, kStrHSCMReadError}, {45, kStrDriverNotSupported}}};

const char *FabricText(uint8_t flags) {
  if (!(flags & 1)) return "RDF Reject";
  if (flags & 2) return "RDF Completed (Brocade)";
  if (flags & 4) return "RDF Completed (Cisco)";
  return "RDF Completed";
}

const char *VirtualLaneText(const ZDUAPISDMDevice &d) {
  if (!IsDovoFamily(ChipPropertyOf(d.DeviceChipProperty))) return cstr::kDisabled;
  switch (d.DevicePortProperty[portscm::kVirtualLaneState]) {
    case 1: return "Operational";
    case 2: return "Non-Operational";
    default: return cstr::kDisabled;
  }
}

const char *ThrottlingText(const ZDUAPISDMDevice &d) {
  switch (d.DevicePortProperty[portscm::kIoThrottlingState]) {
    case 1: return cstr::kNone;
    case 2: return cstr::kActive;
    default: return (portscm::DriverAttributes(d) & portscm::kDriverIoThrottling) ? cstr::kDisabled : cstr::kNone;
  }
}

const VerbRow kVerbs[] = {
    {"get", "{verb} [port identifier]", "CmdGet", CMD_WORKER(&PhysicalPortSCMChkCmdsProcessor::CmdGetCommon)},
};
const VerbTable kVerbTable = MakeVerbTable("port.scmchk", "PhysicalPortSCMChkCmdsProcessor", "port scmchk", kVerbs);

}  // namespace

PhysicalPortSCMChkCmdsProcessor::PhysicalPortSCMChkCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : PortChildNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortSCMChkCmdsProcessor)) {
  UseVerbTable(kVerbTable);
}

CmdStatus PhysicalPortSCMChkCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  CmdStatus status = optwords::RefuseStrayOptions(kClass, "get", words)
                         ? CMD_INVALID_PARAM
                         : portscm::CheckCongestionPort(kClass, fn, words, portscm::kDriverScmV2, &entry);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  status = DisplayPortSCMChk(entry, mode);
  if (status == CMD_SUCCESS) TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

CmdStatus PhysicalPortSCMChkCmdsProcessor::DisplayPortSCMChk(const CoreProtocolEntry *entry, int mode) {
  const char *fn = "DisplayPortSCMChk";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  portscm::DisplayText text(kTextSize, kClass, fn);
  if (!text.Allocated()) {
    TraceLogLevel(4, "%s::%s: Output memory alloc failed", kClass, fn);
    DisplayError(CMD_MEMORY_ERROR, mode);
    return CMD_MEMORY_ERROR;
  }
  using namespace portscm;
  const ZDUAPISDMDevice &d = entry->Device;
  const uint8_t *p = d.DevicePortProperty;
  text.PortLines(*entry);
  const uint8_t state = p[kCurrentState];
  text.Line("      %s: %s\n", "Congestion Current State",
            state == 0 ? "Healthy" : state == 1 ? "Congested" : cstr::kUnknown);
  text.Line("      %s: %s\n", "Congestion Severity", SeverityText(p[kCongestionSeverity]));
  text.Line("      %s: %s\n", "Link Integrity Events", p[kLinkIntegrityEvents] ? cstr::kYes : cstr::kNo);
  text.Line("      %s: %s\n", "Delivery Notification Events", p[kDeliveryNotificationEvents] ? cstr::kYes : cstr::kNo);
  text.Line("      %s: %u\n", "Seconds Since Last Event", PortU32(d, kSecondsSinceLastEvent));
  text.Line("      %s: %s\n", "Fabric Connection Flags", FabricText(p[kFabricConnectionFlags]));
  text.Line("      %s: %s\n", "Virtual Lane", VirtualLaneText(d));
  text.Line("      %s: %s\n", "I/O Throttling", ThrottlingText(d));
  WriteTextDocument(*this, mode, kStrPortHSCMInformation, kStrPortHSCMStatus, kStrPortHSCMStatusList, text);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

void PhysicalPortSCMChkCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  portscm::WriteErrorDocument(*this, mode, kClass, kStrPortHSCMInformation, kStrPortHSCMStatus,
                              LookupStatusText(kErrorTexts, status));
}
