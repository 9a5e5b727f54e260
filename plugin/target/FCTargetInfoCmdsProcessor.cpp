// Target information: the lines of one target's text and its document.
#include "plugin/target/FCTargetInfoCmdsProcessor.h"

#include <cstdio>
#include <cstring>

#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"
#include "plugin/target/FCTargetCmdsProcessor.h"
#include "plugin/target/TargetCommandSupport.h"
#include "plugin/target/TargetResult.h"
#include "plugin/target/TargetTreeWalk.h"

namespace {

// Builds the labelled text of one target for the get verb. CmdGetCommon resolves the identifier to
// a target and its port's protocol entry, and DisplayTargetInfo has TargetInfoText turn both into
// the body of the document; failures go to DisplayError. Most lines come from the target record,
// but the port's device record is needed as well, to tell whether the driver supplies remote-port
// data and to word the virtual lane and throttling lines. The target's NVMe flag switches labels,
// the revision source and two extra lines.
constexpr char kClass[] = "FCTargetInfoCmdsProcessor";
constexpr char kDisplay[] = "DisplayTargetInfo";
const TargetResultNames kNames = {kClass, "TargetInformation", "TargetInfo", "TargetInfoList"};

constexpr uint32_t kDriverRemotePortInfo = 1u << 0;
constexpr uint8_t kMultipathUnconfigured = 1u << 6;

// The numbers are SCSI peripheral device types. The NVMe flag matters for type 0 only, and a type
// not listed, negative ones included, is shown as Device.
const char *ProductType(int32_t type, bool nvme) {
  switch (type) {
    case 0: return nvme ? "NVMe Disk" : "FCP Disk";
    case 1: return "Tape";
    case 4: return "Optical";
    case 5: return "CDROM";
    case 8: return "Changer";
    case 12: return "RAID";
    case 13: return "SAF-TE";
    default: return "Device";
  }
}

// The members point to literals or shared constants, so the struct can be returned by value and
// nothing has to be freed.
struct RemoteLines {
  const char *remoteType;
  const char *sessionState;
  const char *secureMode;
};

// Both the eight-byte port name and the three-byte port ID must agree. A record that has the right
// name but another port ID is therefore not taken for this target's.
bool SamePort(const uint8_t *name, const uint8_t *portId, const SDMTarget *t) {
  return memcmp(name, sdm::PortWwn(t), 8) == 0 && memcmp(portId, sdm::TgtPortId(t), 3) == 0;
}

// Remote Type, Session State and Secure Mode: from the remote-port record
// when the driver supplies one for this target, else from the secure-port
// record, else unknown.
RemoteLines RemoteState(const ZDUAPISDMDevice &device, const SDMTarget *t) {
  const uint32_t ext = sdm::Get32(device.DeviceDriverProperty, 72);
  // The driver's bit is tested first, since the remote-port record counts only when the driver
  // says it fills it. If the bit is set but the record belongs to another port, the secure-port
  // record below is tried.
  if ((ext & kDriverRemotePortInfo) && SamePort(sdm::RemotePortName(t), sdm::RemotePortId(t), t)) {
    TraceLogLevel(1, "%s::%s: Got Remote Port Info", kClass, kDisplay);
    const uint8_t role = sdm::RemoteRole(t);
    // Bit 0 initiator, bit 1 target.
    static const char *const kRole[] = {"Unknown", "Initiator", "Target", "Initiator-Target"};
    // The low two bits pick the type and bit 0x10 decides Secure Mode: a role of 0x12 gives Target
    // and Enabled.
    const char *type = kRole[role & 3];
    static const char *const kSession[] = {
        "NA", "NA", "Auth Pending", "Auth Failed", "Auth Complete", "Auth Terminate"};
    const uint32_t session = sdm::RemoteSessionState(t);
    // The state is unsigned, so this one comparison keeps the index inside the six entries; states
    // 0 and 1 both read NA.
    return {type, session <= 5 ? kSession[session] : "Auth Unknown", (role & 0x10) ? cstr::kEnabled : cstr::kDisabled};
  }
  if (SamePort(sdm::SecurePortName(t), sdm::SecurePortId(t), t)) {
    // Here the values are numbered differently from kRole, with 1 as Target and 2 as Initiator, so
    // the two tables cannot be merged.
    static const char *const kType[] = {"Unknown", "Target", "Initiator", "Initiator-Target"};
    const uint8_t remoteType = sdm::SecureRemoteType(t);
    const char *type = remoteType <= 3 ? kType[remoteType] : "Unknown";
    const uint8_t remote = sdm::SecureRemoteState(t), auth = sdm::SecureAuthState(t);
    // With remote state 0 Secure Mode is Disabled whatever the authentication state, which only
    // picks the wording: 0 and 1 give NA, 2 to 5 Auth Pending, above that Auth Failed.
    if (remote == 0) {
      const char *session = auth <= 1 ? "NA" : auth <= 5 ? "Auth Pending" : "Auth Failed";
      return {type, session, cstr::kDisabled};
    }
    // Enabled needs remote state 1 together with an authentication state of at most 5. State 1
    // with 6, or any remote state above 1, falls through to Auth Unknown.
    if (remote == 1 && auth <= 5) return {type, "Auth Complete", cstr::kEnabled};
    return {type, "Auth Unknown", cstr::kDisabled};
  }
  return {cstr::kUnknown, cstr::kNa, cstr::kDisabled};
}

// Online needs both the configured and the ready flag, and it is tested first: a target with both
// reads as online even if its multipath control has the unconfigured bit.
const char *Status(const SDMTarget *t) {
  if ((t->TargetAgentFlags & kSdmAgentConfigured) && (t->TargetFlags & kSdmTgtReady)) return cstr::kOnline;
  if (t->TargetMultipathControl & kMultipathUnconfigured) return "Unconfigured";
  return cstr::kOffline;
}

}  // namespace

std::string TargetInfoText(const CoreProtocolEntry *entry, const SDMTarget *t) {
  const ZDUAPISDMDevice &device = entry->Device;
  const bool nvme = (t->TargetFlags & kSdmTgtNvme) != 0;
  const uint8_t *n = sdm::NodeWwn(t), *p = sdm::PortWwn(t), *id = sdm::TgtPortId(t);
  InfoText out{kClass, kDisplay, {}};
  // A reference to the text that out.Line appends to, so the direct appends for the LUN list land
  // in order between the other lines.
  std::string &text = out.text;
  out.Line("%s: %02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx\n", "Target Node Name", n[0], n[1], n[2], n[3],
           n[4], n[5], n[6], n[7]);
  out.Line("      %s: %02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx\n", "Target Port Name", p[0], p[1], p[2],
           p[3], p[4], p[5], p[6], p[7]);
  out.Line("      %s: %02hhx:%02hhx:%02hhx\n", "Target Port ID", id[0], id[1], id[2]);
  out.Line("      %s: %u\n", "Target Number", static_cast<unsigned>(sdm::TargetId(t)));
  out.Line("      %s: %s\n", "Vendor ID", FieldText(t->InquiryData + 8, 8).c_str());
  out.Line("      %s: %s\n", "Product ID", FieldText(t->InquiryData + 16, 16).c_str());
  const std::string revision =
      nvme ? FieldText(sdm::NvmeFwRevision(t), sdm::kNvmeFwRevisionSize) : FieldText(t->InquiryData + 32, 4);
  out.Line("      %s: %s\n", "Product Revision", revision.c_str());
  out.Line("      %s: %s\n", "Product Type", ProductType(sdm::PeripheralDeviceType(t), nvme));
  out.Line("      %s: %s\n", "Serial Number", FieldText(t->TargetSerialNumber, sizeof t->TargetSerialNumber).c_str());
  if (nvme) {
    out.Line("      %s: %s\n", "Storage NQN", FieldText(sdm::NvmeSubsystemNqn(t), sdm::kNvmeSubsystemNqnSize).c_str());
    out.Line("      %s: 0x%x\n", "Storage Controller ID", static_cast<unsigned>(sdm::NvmeControllerId(t)));
  }
  out.Line("      %s: %u\n", nvme ? "Namespace Count" : "Lun Count", static_cast<unsigned>(t->LunList.count));

  // The LUN list grows in place, one entry at a time.
  text += "      ";
  text += nvme ? "Namespaces" : "Luns";
  text += ": ";
  bool first = true;
  targetwalk::ForEachLun(t, [&](const ZDUAPILun *l) {
    // The longest item, "NSID_" with a ten-digit number and the terminator, takes exactly these 16
    // bytes.
    char item[16];
    snprintf(item, sizeof item, nvme ? "NSID_%u" : "LUN_%u", static_cast<unsigned>(l->LunID));
    TraceLogLevel(1, "%s::%s: Lun=%s", kClass, kDisplay, item);
    // The separator goes before each item but the first, so none trails: units 0 and 3 give
    // "LUN_0, LUN_3". Without units the line ends after the colon and space.
    if (!first) text += ", ";
    text += item;
    first = false;
    // False keeps the walk going through the whole list.
    return false;
  });
  text += "\n";

  const RemoteLines remote = RemoteState(device, t);
  out.Line("      %s: %s\n", "Remote Type", remote.remoteType);
  out.Line("      %s: %s\n", "Session State", remote.sessionState);
  out.Line("      %s: %s\n", "Secure Mode", remote.secureMode);
  out.Line("      %s: %s\n", "Congestion Current State", targetcmd::CongestionStateWord(sdm::CongestionState(t)));
  out.Line("      %s: %s\n", "Virtual Lane", targetcmd::VirtualLaneWord(device, sdm::VirtualLaneState(t)));
  out.Line("      %s: %s\n", "I/O Throttling", targetcmd::IoThrottlingWord(device, sdm::IoThrottleState(t)));
  out.Line("      %s: %s\n", "Status", Status(t));
  return text;
}

namespace {

const VerbRow kVerbs[] = {
    {"get", "{verb} [port identifier]", "CmdGet", CMD_WORKER(&FCTargetInfoCmdsProcessor::CmdGetCommon)},
};
const VerbTable kVerbTable = MakeVerbTable("target.info", "FCTargetInfoCmdsProcessor", "FC Target info", kVerbs);

}  // namespace

FCTargetInfoCmdsProcessor::FCTargetInfoCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : TableNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(FCTargetInfoCmdsProcessor), &kVerbTable) {}

CmdStatus FCTargetInfoCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  TraceLogLevel(1, "%s::%s: Entered", kClass, "CmdGetCommon");
  CoreProtocolEntry *entry = nullptr;
  SDMTarget *target = nullptr;
  // Entry and target are set only on success, which is why the display call sits in the else
  // branch. Stray options are refused without running the resolver.
  CmdStatus status = optwords::RefuseStrayOptions(kClass, "get", words)
                         ? CMD_INVALID_PARAM
                         : FCTargetCmdsProcessor::GetTargetFromTargetString(words, &entry, &target);
  if (status != CMD_SUCCESS)
    DisplayError(status, mode);
  else
    status = DisplayTargetInfo(entry, target, mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, "CmdGetCommon");
  return status;
}

CmdStatus FCTargetInfoCmdsProcessor::DisplayTargetInfo(CoreProtocolEntry *entry, SDMTarget *target, int mode) {
  // The callback captures both pointers by reference, so it is meant to run within this call and
  // not be kept for later.
  return DisplayInfoDocument(*this, kNames, kDisplay, mode, [&] { return TargetInfoText(entry, target); });
}

void FCTargetInfoCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  DisplayTargetError(*this, kNames, kTargetInfoStatusTexts, status, mode);
}
