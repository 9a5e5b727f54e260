/*
 * Shows discovered targets as labelled text lines, or hands them to the XML emitters when
 * bXmlOutPut is set. The entry points resolve a port, walk or search its TargetList, and end in
 * one block per target, with a different set of lines for online and offline targets. TargetView
 * decodes the raw target record on demand, so a refresh has to come before the values are read.
 * The helpers in the unnamed namespace turn codes into text and are shared by the general block
 * and the SAN congestion block.
 */
#include "targets/TargetDisplay.h"

#include <cstring>
#include <string>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/VersionPredicates.h"
#include "flash/HscmFeature.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "targets/TargetLinkSpeed.h"
#include "targets/TargetLookup.h"
#include "targets/XmlTargetInfo.h"
#include "zduapi/src/common/src/utils.h"

using hbacore::LabelLine;
using hbacore::TargetView;

namespace {

enum : int {
  kShown = 0,
  kNoAdapter = 8,
  kMaintenanceMode = 66,
  kNotFound = 119,
  kDriverTooOld = 120,
  kNotSupported = 121,
  kFabricWithoutCongestion = 261,
  kHscmDisabled = 267,
};
constexpr int kPageTargets = 5;
constexpr size_t kNodeDriverVersion = 152;
constexpr uint8_t kFeatureVirtualLane = 7;
constexpr uint8_t kFeatureThrottling = 8;


// Only type 0 looks at the NVMe flag; an NVMe target with another type code is named by that code.
// Unlisted codes come out as "Device".
const char *typeText(const SDMTarget *t) {
  switch (t->TargetType) {
    case 0: return (t->TargetFlags & kSdmTgtNvme) ? "NVMe Disk" : "FCP Disk";
    case 1: return "Tape";
    case 4: return "Optical";
    case 5: return "CDROM";
    case 8: return "Changer";
    case 12: return "Raid";
    case 13: return "SAF-TE";
    default: return "Device";
  }
}

// Remote type, session state and secure mode of a target.
struct RemoteState {
  // These defaults are what a target shows when the driver's record does not belong to it.
  const char *type = "Unknown";
  const char *session = "N/A";
  const char *secure = "Disabled";
};

const char *remoteSession(uint32_t s) {
  switch (s) {
    case 0: case 1: return "N/A";
    case 2: return "Auth pending";
    case 3: return "Auth failed";
    case 4: return "Auth complete";
    case 5: return "Auth terminate";
    default: return "Auth unknown";
  }
}

// Takes the three values from one of two records with different layouts: the remote port record if
// the driver supports it, otherwise the secure port record. The retrieve call is made for the
// whole device and must precede the read of the target's own bytes.
RemoteState remoteState(SDMDevice *device, SDMTarget *t) {
  RemoteState r;
  if (CoreIsDriverWithRemotePortInfoSupport(device)) {
    RetrieveRemotePortInfoForTargets(device);
    const uint8_t *b = t->RemotePortInfo;
    // A record counts only if both its port id and its port name equal the target's; on a mismatch
    // the defaults are returned.
    if (memcmp(b, sdm::TgtPortId(t), 3) != 0 || memcmp(b + 8, sdm::PortWwn(t), 8) != 0) return r;
    uint8_t role = b[4];
    // The two low bits combine: role 0x13 gives "Initiator-Target" with secure mode enabled, role
    // 0x02 gives "Target" with it disabled.
    r.type = (role & 3) == 3 ? "Initiator-Target" : (role & 2) ? "Target" : (role & 1) ? "Initiator" : "Unknown";
    r.session = remoteSession(sdm::Get32(b, 32));
    r.secure = (role & 0x10) ? "Enabled" : "Disabled";
    PADMLogMessage(CORE_MSG_DEBUG, "Authentication failures %u successes %u", sdm::Get32(b, 36), sdm::Get32(b, 40));
    return r;
  }
  RetrieveSecureInfoForTargets(device);
  const uint8_t *b = t->SecurePortInfo;
  if (memcmp(b, sdm::TgtPortId(t), 3) != 0 || memcmp(b + 4, sdm::PortWwn(t), 8) != 0) return r;
  // Here 1 means target and 2 initiator, the reverse of the role bits above, so the two decodings
  // can't be merged. The range check keeps byte 12 inside the table.
  static const char *const kTypes[] = {"Unknown", "Target", "Initiator", "Initiator-Target"};
  r.type = b[12] <= 3 ? kTypes[b[12]] : "Unknown";
  uint8_t state = b[13], auth = b[14];
  // The auth byte matters only while state is 0: auth 3 then reads "Auth pending" and auth 6 "Auth
  // failed". State 1 alone counts as complete and as secure mode enabled.
  if (state == 0)
    r.session = auth <= 1 ? "N/A" : auth <= 5 ? "Auth pending" : "Auth failed";
  else
    r.session = state == 1 ? "Auth complete" : "Auth unknown";
  r.secure = state == 1 ? "Enabled" : "Disabled";
  return r;
}

void remoteLines(SDMDevice *device, SDMTarget *t) {
  RemoteState r = remoteState(device, t);
  LabelLine("Remote Type", "%s", r.type);
  LabelLine("Session State", "%s", r.session);
  LabelLine("Secure Mode", "%s", r.secure);
}

// The target's mode byte is read only after both the feature check and the driver check pass. A
// failed feature check is worded by the target's status, "N/A" online and "None" offline; a failed
// driver check gives "None" for both.
const char *throttlingText(SDMDevice *device, const TargetView &v, bool online) {
  if (CheckFeatureSupport(device, kFeatureThrottling) != 1) return online ? "N/A" : "None";
  if (!CoreIsDriverWithIOThrottlingSupport(device)) return "None";
  switch (v.throttlingMode()) {
    case 1: return "None";
    case 2: return "Active";
    default: return "Disabled";
  }
}

const char *laneText(SDMDevice *device, const TargetView &v, bool online) {
  if (CheckFeatureSupport(device, kFeatureVirtualLane) != 1 || !CoreIsDriverWithVirtualLaneSupport(device))
    return "N/A";
  uint8_t mode = device->DevicePortProperty[103], state = v.virtualLaneState();
  static const char *const kStates[] = {"Non-Operational", "Slow", "Normal", "Fast"};
  // The port's mode decides how far the target's state is used: mode 0 ignores it, mode 2 knows
  // only state 0, and mode 1 goes on to the table. With an unlisted mode an online target stops at
  // "N/A", while an offline one still goes on to its state.
  switch (mode) {
    case 0: return online ? "Non-Operational" : "Disabled";
    case 2: return state == 0 ? "Non-Operational" : "Unknown";
    case 1: break;
    default:
      if (online) return "N/A";
      break;
  }
  // State 0 is answered here, so the table below is read for 1 to 3 only. With mode 1, state 3
  // gives "Fast" and state 4 "Unknown".
  if (state == 0) return online ? kStates[0] : "N/A";
  return state <= 3 ? kStates[state] : "Unknown";
}

void throttleAndLane(SDMDevice *device, const TargetView &v, bool online) {
  LabelLine("I/O Throttling", "%s", throttlingText(device, v, online));
  LabelLine("Virtual Lane", "%s", laneText(device, v, online));
}

const char *congestionText(uint8_t state) { return state == 0 ? "Healthy" : state == 1 ? "Congested" : "Unknown"; }

void identityLines(const TargetView &v) {
  LabelLine("Product Vendor", "%s", v.vendor().c_str());
  LabelLine("Product ID", "%s", v.product().c_str());
}

// FCP and NVMe targets get the same set of lines, so the layout stays fixed; only the NQN text
// switches to "N/A".
void onlineIdentity(const TargetView &v) {
  identityLines(v);
  LabelLine("Product Revision", "%s", v.revision().c_str());
  LabelLine("Storage NQN", "%s", v.nvmePresentation() ? v.nqn().c_str() : "N/A");
  LabelLine("Storage Controller ID", "0x%04x", v.controllerId());
  LabelLine("Serial Number", "%s", v.serial().c_str());
}

void namesLines(const SDMTarget *t) {
  LabelLine("Node Name", "%s", hbacore::WwnText(sdm::NodeWwn(t)).c_str());
  LabelLine("Port Name", "%s", hbacore::WwnText(sdm::PortWwn(t)).c_str());
}

// The number is the LunList count under either label; the flag changes the wording only.
void countLine(const SDMTarget *t, bool nvme) {
  LabelLine(nvme ? "Namespace Count(s)" : "LUN Count(s)", "%u", t->LunList.count);
}

// Meant for targets that fail TargetView::online; bit 0x40 tells an unconfigured target from one
// that is merely offline.
void offlineStatus(const SDMTarget *t) {
  LabelLine("Status", "%s", (t->TargetMultipathControl & 0x40) ? "Unconfigured" : "Offline");
}


// The selectors' walk: each target refreshed, compared by port id (3 bytes)
// or port name (8 bytes).
int showSelectedTarget(SDMDevice *device, const uint8_t *key, size_t keySize, bool resultOfPrint) {
  if (!device) return kNoAdapter;
  if (!device->TargetList.head || device->TargetList.count == 0) {
    hbacore::EngineMessage("No fabric attached devices on selected HBA %u!", device->Instance);
    return kNotFound;
  }
  uint32_t position = 0, refresh = 0;
  for (SDMTarget *t = device->TargetList.head; t; t = t->next, ++position) {
    // The position is also the index handed to the refresh, so nodes beyond the recorded count are
    // neither refreshed nor matched. With a count of 2 and three nodes, the third is passed over.
    if (position >= device->TargetList.count) continue;
    // The refresh comes before the comparison, so the key is compared with the record as the
    // refresh left it. Every target ahead of the match is refreshed too.
    refresh = hbacore::RefreshDiscTarget(device, t, position);
    // The key size doubles as the selector: 3 means port id, any other size the port name. The
    // not-found messages below use the same test.
    const uint8_t *own = keySize == 3 ? sdm::TgtPortId(t) : sdm::PortWwn(t);
    if (memcmp(own, key, keySize) != 0) continue;
    int shown = PrintATarget(device, t, 1);
    // Callers that pass false get the refresh status back instead of the print result. Only the
    // lookup by device WWPN and target WWPN passes true.
    return resultOfPrint ? shown : static_cast<int>(refresh);
  }
  if (keySize == 3)
    hbacore::EngineMessage("Specified device not found (%s)!", hbacore::PortIdText(key).c_str());
  else
    hbacore::EngineMessage("Specified device not found (%s)!", hbacore::WwnText(key).c_str());
  return kNotFound;
}

}  // namespace

namespace hbacore {

// Both flags are needed; a target with just one of them gets the offline block.
bool TargetView::online() const {
  return (t_->TargetAgentFlags & kSdmAgentConfigured) && (t_->TargetFlags & kSdmTgtReady);
}
bool TargetView::nvmeInfo() const { return (t_->TargetFlags & kSdmTgtNvme) != 0; }
// Wider than nvmeInfo: a discovered type of 2 is enough. The revision and the NQN line follow this
// test, while serial follows the flag alone, so one target can answer the two differently.
bool TargetView::nvmePresentation() const { return nvmeInfo() || sdm::DiscTargetType(t_) == 2; }
// This and the next accessors decode fixed offsets of DiscTargetProperty on each call. The view
// caches nothing and holds only a pointer, so it shows the record's present contents and must not
// outlive it.
uint16_t TargetView::congestionMgmtState() const { return sdm::Get16(t_->DiscTargetProperty, 30); }
uint8_t TargetView::congestionState() const { return t_->DiscTargetProperty[48]; }
uint8_t TargetView::linkIntegrityEvents() const { return t_->DiscTargetProperty[49]; }
uint8_t TargetView::virtualLaneState() const { return t_->DiscTargetProperty[50]; }
uint8_t TargetView::throttlingMode() const { return t_->DiscTargetProperty[51]; }
uint32_t TargetView::secondsSinceEvent() const { return sdm::Get32(t_->DiscTargetProperty, 52); }
// The offsets here and in product and revision are those of standard SCSI INQUIRY data: vendor at
// byte 8, product at 16, revision at 32.
std::string TargetView::vendor() const { return FieldText(t_->InquiryData + 8, 8); }
std::string TargetView::product() const { return FieldText(t_->InquiryData + 16, 16); }
std::string TargetView::revision() const {
  // For NVMe the layout is that of the Identify Controller data: serial number at byte 4, firmware
  // revision at 64, controller id at 78.
  return nvmePresentation() ? FieldText(t_->NvmeTargetInfo + 64, 8) : FieldText(t_->InquiryData + 32, 4);
}
std::string TargetView::nqn() const { return FieldText(t_->NvmeTargetInfo + 96, 255); }
uint16_t TargetView::controllerId() const { return sdm::Get16(t_->NvmeTargetInfo, 78); }
std::string TargetView::serial() const {
  if (nvmeInfo()) return FieldText(t_->NvmeTargetInfo + 4, 20);
  uint32_t n = t_->TargetSerialNumberLength;
  // The length is tested as a signed number, so 0 and 0xFFFFFFFF (-1) both give an empty string.
  // Larger lengths are capped: 200 reads 63 bytes.
  if (static_cast<int32_t>(n) <= 0) return "";
  return FieldText(t_->TargetSerialNumber, n < 63 ? n : 63);
}

// The returned pointers refer to string literals, so they stay valid after the call. Each call
// retrieves the driver's records again.
TargetRemoteText TargetRemote(SDMDevice *device, SDMTarget *target) {
  RemoteState r = remoteState(device, target);
  return {r.type, r.session, r.secure};
}
// This wrapper and the next one fix the online argument to true, so they give the online wording
// whatever the target's status: a port without the throttling feature yields "N/A", not "None".
const char *TargetThrottlingText(SDMDevice *device, const SDMTarget *target) {
  return throttlingText(device, TargetView(target), true);
}
const char *TargetVirtualLaneText(SDMDevice *device, const SDMTarget *target) {
  return laneText(device, TargetView(target), true);
}

}  // namespace hbacore

extern "C" {

// The text always ends in a space, as in "Tape ", unless the buffer is too small, in which case
// snprintf cuts it and still terminates it. A null target reads as "Device "; a null buffer or
// zero size writes nothing.
void GetDeviceTypeStr(const SDMTarget *target, char *buffer, size_t size) {
  if (!buffer || !size) return;
  snprintf(buffer, size, "%s ", target ? typeText(target) : "Device");
}

// Prints the record as it stands; refreshing it and printing the HBA header are left to the
// callers. A nonzero detail adds the address lines, port id, product type and count, and drops the
// interleave factor line. Null arguments print nothing and still return kShown.
int PrintSingleTargetInformation(SDMDevice *device, SDMTarget *target, int detail) {
  if (!device || !target) return kShown;
  int32_t vcx = CoreGetVCXType(device);
  PADMLogMessage(CORE_MSG_DEBUG, "PrintSingleTargetInformation: vcxType=%d TargetFlags=0x%x", vcx, target->TargetFlags);
  TargetView v(target);
  char type[32];
  if (v.online()) {
    if (detail) {
      uint16_t path = sdm::BusNumber(target), id = sdm::TargetId(target);
      // Numbers out of range are shown as 0: a path of 257 or a target id of 255 prints 0, while
      // 256 and 254 print unchanged.
      LabelLine("Path", "%u", path <= 256 ? path : 0);
      LabelLine("Target", "%u", id <= 254 ? id : 0);
      LabelLine("Device ID", "0x%02x", target->TargetLoopID);
    }
    onlineIdentity(v);
    namesLines(target);
    if (detail) {
      LabelLine("Port ID", "%s", hbacore::PortIdText(sdm::TgtPortId(target)).c_str());
      GetDeviceTypeStr(target, type, sizeof type);
      LabelLine("Product Type", "%s", type);
      countLine(target, v.nvmePresentation());
    } else {
      uint32_t code = 0;
      // The family test comes first so that other families never start the speed query, which may
      // wait through busy retries. The code prints with %x because its hex digits spell the rate:
      // 0x16 shows as "16 Gbps".
      if (CoreFamilyHas(vcx, kTraitIidmaShown) && GetFCTargetLinkSpeed(device, target, &code) == 0)
        LabelLine("Intelligent Interleave Factor", "%x Gbps", code);
      else
        LabelLine("Intelligent Interleave Factor", "N/A");
    }
    remoteLines(device, target);
    if (CoreIsDriverWithSanCongMgmtV2Support(device)) {
      // Connection mode 0 turns only the state into "Unknown"; the event lines still come from the
      // record.
      bool available = CoreGetSanCongMgmtFabricConnectionMode(device) != 0;
      LabelLine("Congestion Current State", "%s", available ? congestionText(v.congestionState()) : "Unknown");
      LabelLine("Link Integrity Events", "%s", v.linkIntegrityEvents() ? "Yes" : "No");
      LabelLine("Seconds Since Last Event", "%u", v.secondsSinceEvent());
    } else {
      LabelLine("Congestion Current State", "Unknown");
    }
    throttleAndLane(device, v, true);
    LabelLine("Status", "Online");
  } else {
    if (detail) {
      uint16_t id = sdm::TargetId(target);
      LabelLine("Path", "0");
      LabelLine("Target", "%u", id <= 254 ? id : 0);
      LabelLine("Device ID", "N/A");
    }
    identityLines(v);
    // This choice follows the NVMe flag alone, not TargetView::revision, so an offline target
    // known as NVMe only by its discovered type shows the INQUIRY revision.
    LabelLine("Product Revision", "%s",
              v.nvmeInfo() ? hbacore::FieldText(target->NvmeTargetInfo + 64, 8).c_str()
                           : hbacore::FieldText(target->InquiryData + 32, 4).c_str());
    namesLines(target);
    if (detail) {
      LabelLine("Port ID", "%s", hbacore::PortIdText(sdm::TgtPortId(target)).c_str());
      // The offline block uses fixed wording: the type is "Device" and the count is labelled as
      // LUNs for NVMe targets too.
      LabelLine("Product Type", "Device");
      countLine(target, false);
    } else if (CoreFamilyHas(vcx, kTraitIidmaShown)) {
      LabelLine("Intelligent Interleave Factor", "N/A");
    }
    remoteLines(device, target);
    LabelLine("Congestion Current State", "Unknown");
    throttleAndLane(device, v, false);
    offlineStatus(target);
  }
  hbacore::DashLine(60);
  return kShown;
}

int PrintTargetInformation(SDMDevice *device, int detail) {
  if (!device) return kNoAdapter;
  PrintHBAHeader(device);
  // Only the short listing depends on the family; with detail set this check is passed over. The
  // HBA header is already out by now, so both refusals below appear under it.
  if (!detail && !CoreDeviceFamilyHas(device, kTraitTargetList)) {
    hbacore::EnginePrint("Option is not supported with current HBA %u (%s)!", device->Instance,
                         hbacore::DisplayModel(device).c_str());
    return kNotSupported;
  }
  if (!device->TargetList.head) {
    hbacore::EnginePrint("No fabric attached devices on selected HBA %u!", device->Instance);
    return kNotFound;
  }
  uint32_t position = 0;
  for (SDMTarget *t = device->TargetList.head; t; t = t->next, ++position) {
    // Nodes beyond the count are still printed, only without a refresh; showSelectedTarget passes
    // over them instead.
    if (position < device->TargetList.count) {
      uint32_t st = hbacore::RefreshDiscTarget(device, t, position);
      PADMLogMessage(CORE_MSG_DEBUG, "PrintTargetInformation: SDGetDiscTargetProperty returned 0x%x", st);
    }
    PrintSingleTargetInformation(device, t, detail);
    hbacore::PagePause(static_cast<int>(position) + 1, kPageTargets, t->next == nullptr);
  }
  return kShown;
}

int PrintATarget(SDMDevice *device, SDMTarget *target, int detail) {
  if (!device || !target) return kShown;
  // The XML path returns before PrintHBAHeader, which belongs to the text form, and hands back the
  // emitter's result.
  if (bXmlOutPut) return XML_EmitSingleTargetInfo(device, target, 1, 1, 1, detail);
  PrintHBAHeader(device);
  return PrintSingleTargetInformation(device, target, detail);
}

// Either argument may be null: its lines are left out and the closing dash line is still printed.
// In XML mode nothing is printed.
void PrintTargetHeader(SDMDevice *device, SDMTarget *target) {
  if (bXmlOutPut) return;
  if (device) PrintHBAHeader(device);
  if (target) {
    TargetView v(target);
    // Strips leading blanks only. The npos test is needed for an all-blank field, because substr
    // would throw std::out_of_range when started there.
    auto trimmed = [](std::string s) {
      size_t i = s.find_first_not_of(" \t\r\n");
      return i == std::string::npos ? std::string() : s.substr(i);
    };
    hbacore::EnginePrint("   Device Vendor ID : %s", trimmed(v.vendor()).c_str());
    hbacore::EnginePrint("   Device Product ID: %s", trimmed(v.product()).c_str());
    hbacore::EnginePrint("   Serial Number    : %s", trimmed(v.serial()).c_str());
    hbacore::EnginePrint("   Device Port Name : %s ", hbacore::WwnText(sdm::PortWwn(target)).c_str());
    hbacore::EnginePrint("   Device Port ID   : %s", hbacore::PortIdText(sdm::TgtPortId(target)).c_str());
  }
  hbacore::DashLine(80);
}

int DisplayAllHBATargetInfo(int detail) {
  // Overwritten by each port shown, so the return value and the XML status describe the last port
  // that is not FCoE. It stays kShown if there was none.
  int last = kShown;
  if (bXmlOutPut) XML_EmitMainHeader();
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    if (isFCOeHBA(d)) continue;
    last = bXmlOutPut ? XML_EmitDeviceTargetInfo(d, 0, 0, 1, 1, 0, detail) : PrintTargetInformation(d, detail);
    if (bMenu) hbacore::MenuPause();
  }
  if (bXmlOutPut) {
    if (last != kShown)
      XML_EmitStatusMessage(last, "No compatible HBA(s) found in current system !", 0, 0, 1);
    else
      XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  }
  return last;
}

// Common end of the lookups by port name and by number. A null device returns kNoAdapter without a
// message, so callers that want one must print it.
static int showPort(SDMDevice *device, int detail) {
  if (!device) return kNoAdapter;
  return bXmlOutPut ? XML_EmitDeviceTargetInfo(device, 0, 1, 1, 1, 1, detail) : PrintTargetInformation(device, detail);
}

int DisplayHBATargetInfoByDevWWPN(const uint8_t *wwpn, int detail) {
  return showPort(hbacore::PortByWwpn(wwpn), detail);
}

int DisplayHBATargetInfoByDevNum(uint32_t instance, int detail) { return showPort(hbacore::PortByNumber(instance), detail); }

int DisplaySpecificTargetInfo(SDMDevice *device, const uint8_t *key, int keyIsWwpn, int detail) {
  if (!device) {
    hbacore::EngineMessage("Adapter not found!");
    return kNoAdapter;
  }
  // Unlike showSelectedTarget, this path relies on the finder functions and asks for no refresh
  // itself.
  SDMTarget *t = keyIsWwpn ? FindTargetInTargetListByWWPN(device, key) : FindTargetInTargetListByPortID(device, key);
  if (!t) {
    // The key is tested before it is formatted, so a null key gets the message without a name.
    if (!key)
      hbacore::EngineMessage("Specified device not found!");
    else if (keyIsWwpn)
      hbacore::EngineMessage("Specified device not found (%s)!", hbacore::WwnText(key).c_str());
    else
      hbacore::EngineMessage("Specified device not found (%s)!", hbacore::PortIdText(key).c_str());
    return kNotFound;
  }
  return PrintATarget(device, t, detail);
}

int DisplaySingleTargetInformationByDevNumAndTargetPortID(uint32_t instance, const uint8_t *portId) {
  SDMDevice *d = hbacore::PortByNumber(instance);
  // A null key is reported like an unknown port, with kNoAdapter; the other three selector
  // functions do the same. This keeps null out of the memcmp in the walk.
  return d && portId ? showSelectedTarget(d, portId, 3, false) : kNoAdapter;
}

int DisplaySingleTargetInformationByDevNumAndTargetWWPN(uint32_t instance, const uint8_t *wwpn) {
  SDMDevice *d = hbacore::PortByNumber(instance);
  return d && wwpn ? showSelectedTarget(d, wwpn, 8, false) : kNoAdapter;
}

int DisplaySingleTargetInformationByDevWWPNAndTargetPortID(const uint8_t *deviceWwpn, const uint8_t *portId) {
  SDMDevice *d = hbacore::PortByWwpn(deviceWwpn);
  return d && portId ? showSelectedTarget(d, portId, 3, false) : kNoAdapter;
}

int DisplaySingleTargetInformationByDevWWPNAndTargetWWPN(const uint8_t *deviceWwpn, const uint8_t *wwpn) {
  SDMDevice *d = hbacore::PortByWwpn(deviceWwpn);
  return d && wwpn ? showSelectedTarget(d, wwpn, 8, true) : kNoAdapter;
}

int SANCongestionTargetInfo(SDMDevice *device, SDMTarget *target) {
  if (!device || !target) return kShown;
  TargetView v(target);
  char type[32];
  GetDeviceTypeStr(target, type, sizeof type);
  if (v.online()) {
    onlineIdentity(v);
    namesLines(target);
    LabelLine("Port ID", "%s", hbacore::PortIdText(sdm::TgtPortId(target)).c_str());
    LabelLine("Product Type", "%s", type);
    // The state is shown without looking at the fabric connection mode, because
    // ListAdapterSanCongMgmtSlowDevices refuses mode 0 before it gets here. Another caller would
    // have to make that check itself.
    if (CoreIsDriverWithSanCongMgmtV2Support(device)) {
      LabelLine("Congestion Current State", "%s", congestionText(v.congestionState()));
      LabelLine("Link Integrity Events", "%s", v.linkIntegrityEvents() ? "Yes" : "No");
    }
    LabelLine("Seconds Since Last Event", "%u", v.secondsSinceEvent());
    throttleAndLane(device, v, true);
    LabelLine("Status", "Online");
    hbacore::DashLine(60);
    return kShown;
  }
  LabelLine("Path", "0");
  LabelLine("Device ID", "N/A");
  identityLines(v);
  LabelLine("Product Revision", "%s", v.revision().c_str());
  namesLines(target);
  LabelLine("Port ID", "%s", hbacore::PortIdText(sdm::TgtPortId(target)).c_str());
  LabelLine("Product Type", "Device");
  countLine(target, false);
  countLine(target, v.nvmeInfo());
  LabelLine("Congestion Current State", "Unknown");
  LabelLine("Link Integrity Events", "%s", "");
  LabelLine("Seconds Since Last Event", "%u", v.secondsSinceEvent());
  throttleAndLane(device, v, true);
  offlineStatus(target);
  hbacore::DashLine(60);
  return kNotFound;
}

int ListAdapterSanCongMgmtSlowDevices(SDMDevice *device, int selector) {
  if (!device) {
    hbacore::EngineMessage("No compatible HBA(s) found in current system !");
    return kNoAdapter;
  }
  // The checks below run from the adapter's state through the fabric and driver to the target
  // list, and the first that fails sets the return code. They all precede the XML header, so a
  // refusal leaves no element open.
  std::string model = hbacore::StoredModel(device);
  if (CoreIsAdapterPortInMaintenanceMode(device) == 1) {
    hbacore::EngineMessage("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                           static_cast<int>(device->Instance), model.c_str());
    return kMaintenanceMode;
  }
  if (!CoreDeviceFamilyHas(device, kTraitHscm)) {
    hbacore::EngineMessage("Operation is not supported with current HBA %u (%s)!", device->Instance, model.c_str());
    return kNotSupported;
  }
  if (CoreIsHSCMFeatureEnabled(device) == 0) {
    hbacore::EngineMessage("HSCM feature is currently disabled with HBA %u (%s)!", device->Instance, model.c_str());
    return kHscmDisabled;
  }
  if (CoreGetSanCongMgmtFabricConnectionMode(device) == 0) {
    hbacore::EngineMessage("Congestion Management not available on connected fabric");
    return kFabricWithoutCongestion;
  }
  // Either level of driver support is enough to go on; this flag later picks which congestion
  // value is read.
  bool v2 = CoreIsDriverWithSanCongMgmtV2Support(device) != 0;
  if (!v2 && !CoreIsDriverWithSanCongMgmtSupport(device)) {
    hbacore::EngineMessage("Command aborted! Please update existing driver(%s) and try again.",
                           hbacore::FieldText(device->DeviceNodeProperty + kNodeDriverVersion, 32).c_str());
    return kDriverTooOld;
  }
  if (device->TargetList.count == 0) {
    hbacore::EngineMessage("No fabric attached devices on selected HBA %u!", device->Instance);
    return kNotFound;
  }
  if (bXmlOutPut) {
    XML_EmitMainHeader();
    XML_EmitHBAHeaderFooter(device, 1, 0);
  }
  int shown = 0, result = kShown;
  uint32_t position = 0;
  for (SDMTarget *t = device->TargetList.head; t; t = t->next, ++position) {
    if (position < device->TargetList.count) hbacore::RefreshDiscTarget(device, t, position);
    TargetView v(t);
    // With V2 support the one-byte state decides, otherwise the 16-bit management state; in both,
    // 0 means not slow. A selector other than 1 still refreshes the targets but shows none, so the
    // call ends in the not-detected message.
    bool slow = v2 ? v.congestionState() != 0 : v.congestionMgmtState() != 0;
    if (!slow || selector != 1) continue;
    // The last target shown sets the return value, so a text listing that ends on an offline
    // target returns kNotFound.
    result = bXmlOutPut ? XML_EmitSANCongestionTargetInfo(device, t) : SANCongestionTargetInfo(device, t);
    ++shown;
    // Pages are counted by targets shown, not by list position, so healthy targets don't use up
    // the page of five.
    hbacore::PagePause(shown, kPageTargets, t->next == nullptr);
  }
  if (shown) {
    if (bXmlOutPut) {
      XML_EmitHBAHeaderFooter(nullptr, 0, 1);
      XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
    }
    return result;
  }
  // The port element opened before the loop has to be closed on this path too, here after an empty
  // Congestion element.
  if (bXmlOutPut) {
    pafxPrint("\t\t<Congestion>");
    pafxPrint("\t\t</Congestion>");
    XML_EmitHBAHeaderFooter(nullptr, 0, 1);
    XML_EmitStatusMessage(0, "Congestion not detected", 0, 0, 1);
  } else {
    hbacore::EnginePrint("Congestion not detected with HBA %u (%s)", device->Instance, model.c_str());
  }
  return kShown;
}

}  // extern "C"
