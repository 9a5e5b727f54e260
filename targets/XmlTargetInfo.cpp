/*
 * Writes targets, their LUNs and the LUNs' persistent names as XML. The exported functions choose
 * a frame table and an element printer, and shared walkers such as lunWalk, singleTarget and
 * deviceTargets put the main, HBA and target wrappers around what the printer writes. Attributes
 * go out one line at a time: one call opens an element and a later one closes it, so the order of
 * calls is part of the output. Most format-1 entry points hand over to their format-2 twin when
 * bXmlOutPut2 is set; the persistent-name and SAN congestion reports do not.
 */
#include "targets/XmlTargetInfo.h"

#include <string>

#include "core/ChipFamily.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/LocalDeviceList.h"
#include "core/VersionPredicates.h"
#include "flash/HscmFeature.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "targets/LunDisplay.h"
#include "targets/TargetDisplay.h"
#include "targets/TargetLinkSpeed.h"
#include "targets/TargetLookup.h"
#include "targets/UdevNames.h"

using hbacore::FieldText;
using hbacore::OutputLine;
using hbacore::TargetView;

namespace {

using hbacore::kNoDevice;
constexpr int kNotSupported = 121;
// A loop id with this value is shown as "N/A" instead of a number.
constexpr uint16_t kNoLoopId = 255;
constexpr uint8_t kFeatureThrottling = 8;

// One attribute line: fixed text around an escaped value.
void attr(const char *open, const std::string &value, const char *close = "\"") {
  // The fixed parts are passed as arguments to "%s", so a percent sign in them is not read as a
  // format. By default close ends just the attribute; a caller that ends the element too passes a
  // quote and "/>".
  OutputLine().text("%s", open).value(value).text("%s", close).print();
}

using Frames = hbacore::XmlFrameOps;
const Frames &kFormat1 = hbacore::XmlFramesOf(false);
const Frames &kFormat2 = hbacore::XmlFramesOf(true);

// The SCSI serial number: as many characters as its length says, within
// its 64-byte field; none for a length of 0 or less.
std::string scsiSerial(const SDMTarget *t) {
  // The length is tested as a signed number. 20 gives 20 characters, 80 is cut to 64, and
  // 0xFFFFFFFF counts as negative and gives an empty string.
  uint32_t n = t->TargetSerialNumberLength;
  return static_cast<int32_t>(n) > 0 ? FieldText(t->TargetSerialNumber, n < 64 ? n : 64) : std::string();
}

// Leaves the element open: the caller has to write the remaining attributes and the closing "/>".
// Format 2 prints a namespace id unsigned, the other cases print the id signed.
void lunElementHead(const SDMLun *lun, bool namespaceId, bool format2 = false) {
  const char *open = !namespaceId ? "\t<LUN ID=\"%d\"" : format2 ? "\t<Namespace ID=\"%u\"" : "\t<Namespace ID=\"%d\"";
  OutputLine().text(open, lun->LunID).print();
  std::string wwuln = hbacore::LunWwulnText(lun);
  OutputLine().text("\t\tWWULN=\"%s\"", wwuln.empty() ? "Unknown" : wwuln.c_str()).print();
}

// Cuts the fixed fields of standard SCSI INQUIRY data: vendor in bytes 8 to 15, product in 16 to
// 31, revision in 32 to 35. For a namespace the revision comes from its own 8-character field
// instead.
void inquiryAttrs(const SDMLun *lun, bool nvmeRevision) {
  attr("\t\tVendor=\"", FieldText(lun->InquiryData + 8, 8));
  attr("\t\tProduct=\"", FieldText(lun->InquiryData + 16, 16));
  attr("\t\tRevision=\"", nvmeRevision ? FieldText(lun->NvmeLunRevision, 8) : FieldText(lun->InquiryData + 32, 4));
}

using LunElement = void (*)(SDMDevice *, SDMTarget *, SDMLun *);

// One LUN's element inside the HBA and Target elements asked for.
void wrappedLun(const Frames &f, LunElement element, SDMDevice *device, SDMTarget *target, SDMLun *lun, int hbaWrap,
                int targetWrap) {
  // The wrappers close in the reverse order of opening, and each pair hangs on the same flag, so
  // the elements stay nested.
  if (hbaWrap) f.hbaHeader(device);
  if (targetWrap) f.targetHeader(target);
  element(device, target, lun);
  if (targetWrap) f.targetFooter();
  if (hbaWrap) f.hbaFooter(device);
}

template <typename EachLun>
void targetsOfPort(const Frames &f, SDMDevice *device, EachLun eachLun) {
  // A target without LUNs still gets its element, which is then empty.
  for (SDMTarget *t = device->TargetList.head; t; t = t->next) {
    f.targetHeader(t);
    for (SDMLun *l = t->LunList.head; l; l = l->next) eachLun(device, t, l);
    f.targetFooter();
  }
}

// The walk shared by the LUN and persistent-name elements.
int lunWalk(const Frames &f, SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap, int hbaWrap,
            int targetWrap, LunElement eachLun) {
  // Which pointers are set selects the scope: neither device nor target walks all ports, a target
  // alone its LUNs, a target with a LUN that one LUN, and a device alone all its targets.
  if (!device && !target) {
    // A LUN without its port and target is refused before anything is written.
    if (lun) return 1;
    if (mainWrap) f.mainHeader();
    for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
      // In the walk over all ports the HBA and Target elements are written whatever hbaWrap and
      // targetWrap say.
      f.hbaHeader(d);
      targetsOfPort(f, d, eachLun);
      f.hbaFooter(d);
    }
  } else if (target && !lun) {
    // Also refused before any output, so a result of 1 means that nothing was printed.
    if (!device) return 1;
    if (mainWrap) f.mainHeader();
    if (targetWrap) f.targetHeader(target);
    // This case prints the Target element on request but no HBA element, whatever hbaWrap says.
    for (SDMLun *l = target->LunList.head; l; l = l->next) eachLun(device, target, l);
    if (targetWrap) f.targetFooter();
  } else if (target) {
    if (mainWrap) f.mainHeader();
    wrappedLun(f, eachLun, device, target, lun, hbaWrap, targetWrap);
  } else {
    if (mainWrap) f.mainHeader();
    if (hbaWrap) f.hbaHeader(device);
    // With a device but no target the lun argument is not looked at: all LUNs of the port are
    // printed.
    targetsOfPort(f, device, eachLun);
    if (hbaWrap) f.hbaFooter(device);
  }
  // The refused cases have returned by now, so the status is written only after a main header.
  if (mainWrap) f.status(0, nullptr, 0, 0, 1);
  return 0;
}

int singleTarget(const Frames &f, void (*print)(SDMDevice *, SDMTarget *, int), SDMDevice *device,
                 SDMTarget *target, int mainWrap, int hbaWrap, int targetWrap, int detail) {
  if (!device) return kNoDevice;
  if (mainWrap) f.mainHeader();
  if (hbaWrap) f.hbaHeaderFooter(device, 1, 0);
  if (targetWrap) f.targetHeader(target);
  // A null target is no error here: the requested wrappers come out without an Info element and
  // the result is 0.
  if (target) print(device, target, detail);
  if (targetWrap) f.targetFooter();
  if (hbaWrap) f.hbaHeaderFooter(nullptr, 0, 1);
  if (mainWrap) f.mainFooter();
  return 0;
}

int targetsOfDevice(const Frames &f, SDMDevice *device, int mainWrap, int hbaWrap, int detail) {
  if (!device) {
    // mainWrap is handed to the status call here, as mainHeader has not been called on this path.
    f.status(1, "No compatible HBA(s) found in current system !", 0, mainWrap, mainWrap);
    return kNoDevice;
  }
  if (mainWrap) f.mainHeader();
  // Called without a test because hbaWrap itself is passed as the opening flag.
  f.hbaHeaderFooter(device, hbaWrap, 0);
  // This goes through the format-1 entry point, so the layout of the Info element follows
  // bXmlOutPut2, while the frames follow f.
  for (SDMTarget *t = device->TargetList.head; t; t = t->next) XML_EmitPrintSingleTargetInfo(device, t, detail);
  if (hbaWrap) f.hbaHeaderFooter(nullptr, 0, 1);
  return 0;
}

// The discovered targets of a port, each refreshed from the driver first;
// without the any-family flag only on the families with kTraitTargetsRefreshed.
int deviceTargets(bool format2, SDMDevice *device, int mainWrap, int hbaWrap, int targetWrap, int statusWrap,
                  int anyFamily) {
  const Frames &f = format2 ? kFormat2 : kFormat1;
  if (mainWrap) f.mainHeader();
  if (hbaWrap) f.hbaHeaderFooter(device, 1, 0);
  int result = 0;
  std::string text;
  // A missing device does not return at once. The result is kept so that the HBA and main frames
  // already opened are closed below and the status can carry the message.
  if (!device) {
    text = "No compatible HBA(s) found in current system !";
    result = kNoDevice;
  } else {
    // An unsupported family leaves early, so this branch has to close the HBA and main frames
    // itself. Its status message is written even when statusWrap is 0.
    if (!anyFamily && !CoreDeviceFamilyHas(device, kTraitTargetsRefreshed)) {
      char line[160];
      snprintf(line, sizeof line, "Option is not supported with current HBA %u (%s)!", device->Instance,
               (format2 ? hbacore::DisplayModel(device) : hbacore::StoredModel(device)).c_str());
      if (hbaWrap) f.hbaHeaderFooter(nullptr, 0, 1);
      f.status(1, line, 0, 0, 0);
      if (mainWrap) f.mainFooter();
      return kNotSupported;
    }
    // Counts along with the list, because RefreshDiscTarget takes the target's position as well as
    // its node.
    uint32_t position = 0;
    for (SDMTarget *t = device->TargetList.head; t; t = t->next, ++position) {
      if (targetWrap) f.targetHeader(t);
      // Nodes past the list's own count are neither refreshed nor printed. With targetWrap they
      // show as empty Target elements.
      if (position < device->TargetList.count) {
        hbacore::RefreshDiscTarget(device, t, position);
        // The refresh has to come first for the element to show current values. anyFamily also
        // serves as the detail flag, so a call that lifts the family limit gets the detail form.
        XML_EmitPrintSingleTargetInfo(device, t, anyFamily);
      }
      if (targetWrap) f.targetFooter();
    }
  }
  if (hbaWrap) f.hbaHeaderFooter(nullptr, 0, 1);
  // The status code is just 0 or 1; the specific error number goes back to the caller as the
  // result.
  if (statusWrap) f.status(result ? 1 : 0, result ? text.c_str() : nullptr, 0, 0, 0);
  if (mainWrap) f.mainFooter();
  return result;
}

// Ends with the plain main footer, where lunWalk ends with a status. A null LUN is left to the
// element printer, which writes nothing for it, so just the wrappers appear.
int specificLun(const Frames &f, LunElement element, SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap,
                int hbaWrap, int targetWrap) {
  if (mainWrap) f.mainHeader();
  wrappedLun(f, element, device, target, lun, hbaWrap, targetWrap);
  if (mainWrap) f.mainFooter();
  return 0;
}

void lunElement(SDMLun *lun, bool format2) {
  if (!lun) return;
  // The lowest flag bit marks an NVMe namespace. It decides both the element name and where the
  // revision is read.
  bool ns = (lun->LunFlags & 1) != 0;
  lunElementHead(lun, ns, format2);
  inquiryAttrs(lun, ns);
  // Without a device identifier the size counts as unknown.
  if (lun->WWULNLength == 0)
    OutputLine().text("\t\tSize= \"Unknown\"").print();
  else
    OutputLine()
        .text("\t\tSize=\"%s\"", hbacore::MegabytesText(CoreCalcLunSize(lun->LastLBA, lun->BlockLength)).c_str())
        .print();
  const char *type = getLUNTypeString(getDeviceType(lun->InquiryData[0]));
  // On a 2.4 kernel there is no OSLunName attribute, so the Type line has to close the element. On
  // the other path the OSLunName line does it; exactly one of the two may write the "/>".
  if (isLinux24Kernel()) {
    OutputLine().text("\t\tType=\"%s\"/>", type).print();
    return;
  }
  OutputLine().text("\t\tType=\"%s\"", type).print();
  attr("\t\tOSLunName=\"", FieldText(lun->OSDeviceName, sizeof lun->OSDeviceName), "\"/>");
}

const char *congestionText(uint8_t state) { return state == 0 ? "Healthy" : state == 1 ? "Congested" : "Unknown"; }

// The addressing lines of the detail form: DeviceID and PortID.
void addressLines(const SDMTarget *target) {
  // The placeholder is tested first, as 255 would otherwise print as 0xff. A loop id of 5 prints
  // as 0x05.
  if (target->TargetLoopID == kNoLoopId)
    OutputLine().text("\t\tDeviceID=\"N/A\"").print();
  else
    OutputLine().text("\t\tDeviceID=\"0x%02x\"", target->TargetLoopID).print();
  OutputLine().text("\t\tPortID=\"%s\"", hbacore::NameText(sdm::TgtPortId(target), 3).c_str()).print();
}

void typeLine(const SDMTarget *target) {
  char type[64];
  GetDeviceTypeStr(target, type, sizeof type);
  attr("\t\tType=\"", type);
}

// DeviceID, PortID, LunCount and Type.
void detailLines(const SDMTarget *target) {
  addressLines(target);
  OutputLine().text("\t\tLunCount=\"%d\"", static_cast<int>(target->LunList.count)).print();
  typeLine(target);
}

// The factor is used only when the query returns 0. It prints in hexadecimal without a prefix, so
// 16 appears as 10.
void interleaveLine(SDMDevice *device, SDMTarget *target) {
  uint32_t factor = 0;
  if (GetFCTargetLinkSpeed(device, target, &factor) == 0)
    OutputLine().text("\t\tIntelligentInterleaveFactor=\"%x\"", factor).print();
  else
    OutputLine().text("\t\tIntelligentInterleaveFactor=\"N/A\"").print();
}

// The control bit is looked at only for a target that is not online, so an online target never
// shows as "Unconfigured".
const char *statusText(const SDMTarget *target, bool online) {
  return online ? "Online" : (target->TargetMultipathControl & 0x40) ? "Unconfigured" : "Offline";
}

// The opening lines of the Info element up to the product id.
void infoHead(const TargetView &v, const SDMTarget *target, bool online, int detail, const char *onlineId) {
  // Opens the Info element and leaves it open. The first attribute depends on detail, so the tag
  // is written together with Path or with Vendor.
  uint16_t id = sdm::TargetId(target);
  if (detail) {
    OutputLine().text(online ? "\t\t<Info Path=\"%x\"" : "\t\t<Info Path=\"0x%x\"", sdm::BusNumber(target)).print();
    // Ids above 254 print as 0. The number base differs by caller: target id 20 shows as 14 for an
    // online target in format 1, but as 20 in format 2 and for an offline target in either format.
    OutputLine().text(online ? onlineId : "\t\tID=\"%d\"", id <= 254 ? id : 0).print();
    attr("\t\tVendor=\"", v.vendor());
  } else {
    attr("\t\t<Info Vendor=\"", v.vendor());
  }
  attr("\t\tProductID=\"", v.product());
}

std::string offlineRevision(const TargetView &v, const SDMTarget *target) {
  // With NVMe information the revision is the 8 characters at offset 64 of that block, otherwise
  // the 4 revision characters of the INQUIRY data.
  return v.nvmeInfo() ? FieldText(target->NvmeTargetInfo + 64, 8) : FieldText(target->InquiryData + 32, 4);
}

// The NVMe target's 16-byte identifier (each byte in hexadecimal without
// leading zeros) and its three IEEE identifier bytes, for the debug log.
void logNvmeIdentifiers(const SDMTarget *target) {
  if (!GetCoreEnableDebugMessage()) return;
  // Sixteen bytes of at most two digits plus the terminator make 33, so the text always fits and
  // used never passes 32. A byte 0x0a adds just "a", so the text can be shorter than 32.
  char guid[33] = "";
  size_t used = 0;
  for (int i = 0; i < 16; ++i)
    used += static_cast<size_t>(snprintf(guid + used, sizeof guid - used, "%x", target->NvmeTargetInfo[80 + i]));
  const uint8_t *ieee = target->NvmeTargetInfo + 72;
  PADMLogMessage(CORE_MSG_DEBUG, "XML_2_EmitPrintSingleTargetInfo: guid: %s", guid);
  PADMLogMessage(CORE_MSG_DEBUG, "XML_2_EmitPrintSingleTargetInfo:  ieee: %d%d%d", ieee[0], ieee[1], ieee[2]);
}

}  // namespace

extern "C" {

void XML_EmitPrintSingleTargetInfo(SDMDevice *device, SDMTarget *target, int detail) {
  if (!device || !target) return;
  if (bXmlOutPut2) return XML_2_EmitPrintSingleTargetInfo(device, target, detail);
  TargetView v(target);
  // Asked once and passed on, so the layout of the lines and the DeviceStatus at the end agree.
  bool online = v.online();
  infoHead(v, target, online, detail, "\t\tID=\"%x\"");
  if (online) {
    attr("\t\tRevision=\"", v.revision());
    attr("\t\tStorageNQN=\"", v.nvmePresentation() ? v.nqn() : std::string("N/A"));
    OutputLine().text("\t\tStorageCtlrId=\"0x%04x\"", v.controllerId()).print();
    attr("\t\tSerialNumber=\"", scsiSerial(target));
  } else {
    attr("\t\tRevision=\"", offlineRevision(v, target));
  }
  // The detail form replaces the link speed attributes. Without detail they appear only for
  // families with kTraitIidma, as an interleave factor when online and as "N/A" otherwise.
  if (detail) {
    detailLines(target);
  } else if (CoreDeviceFamilyHas(device, kTraitIidma)) {
    if (online)
      interleaveLine(device, target);
    else
      OutputLine().text("\t\tMaxTargetLinkSpeed=\"N/A\"").print();
  }
  // Every path above leaves the element open, so this line must be written on all of them and must
  // stay last.
  OutputLine().text("\t\tDeviceStatus=\"%s\" />", statusText(target, online)).print();
}

// The format-2 element keeps every attribute inside the one Info element:
// it closes after DeviceStatus only.
void XML_2_EmitPrintSingleTargetInfo(SDMDevice *device, SDMTarget *target, int detail) {
  if (!device || !target) return;
  // The NVRAM read behind the value serves only this line: skipped while
  // the debug log is off.
  if (GetCoreEnableDebugMessage())
    PADMLogMessage(CORE_MSG_DEBUG, "XML_2_EmitPrintSingleTargetInfo: HBA NVRAM Virtual Lane parameter=%d",
                   CoreIsAdapterVirtualLaneEnabled(device));
  TargetView v(target);
  bool online = v.online();
  bool nvme = v.nvmePresentation();
  infoHead(v, target, online, detail, "\t\tID=\"%d\"");
  if (online) {
    attr("\t\tRevision=\"", v.revision());
    if (nvme) logNvmeIdentifiers(target);
    attr("\t\tStorageNQN=\"", nvme ? v.nqn() : std::string("N/A"));
    OutputLine().text("\t\tStorageCtrlId=\"0x%x\"", v.controllerId()).print();
    // The serial number is chosen by whether NVMe information is present, while the NQN above goes
    // by the NVMe presentation.
    attr("\t\tSerialNumber=\"", v.nvmeInfo() ? FieldText(target->NvmeTargetInfo + 4, 20) : scsiSerial(target));
    // detailLines does not fit here: this form puts the type before the count and names the count
    // after namespaces for an NVMe target.
    if (detail) {
      addressLines(target);
      typeLine(target);
      OutputLine()
          .text(nvme ? "\t\tNamespaceCount=\"%d\"" : "\t\tLunCount=\"%d\"", static_cast<int>(target->LunList.count))
          .print();
    } else if (CoreDeviceFamilyHas(device, kTraitIidma)) {
      interleaveLine(device, target);
    }
    hbacore::TargetRemoteText r = hbacore::TargetRemote(device, target);
    OutputLine().text("\t\tRemoteType=\"%s\"", r.type).print();
    OutputLine().text("\t\tSessionState=\"%s\"", r.session).print();
    OutputLine().text("\t\tSecureMode=\"%s\"", r.secure).print();
    // Support for either version of SAN congestion management gives the three event attributes;
    // without it a single CurrentState stands in for them.
    if (CoreIsDriverWithSanCongMgmtV2Support(device) || CoreIsDriverWithSanCongMgmtSupport(device)) {
      // A fabric connection mode of 0 shows "Unknown" whatever state the target itself holds.
      const char *state =
          CoreGetSanCongMgmtFabricConnectionMode(device) == 0 ? "Unknown" : congestionText(v.congestionState());
      OutputLine().text("\t\tCongestionCurrentState=\"%s\"", state).print();
      OutputLine().text("\t\tLinkIntegrityEvents=\"%s\"", v.linkIntegrityEvents() ? "Yes" : "No").print();
      OutputLine().text("\t\tSecondsSinceLastEvents=\"%u\"", v.secondsSinceEvent()).print();
    } else {
      OutputLine().text("\t\tCurrentState=\"Unknown\"").print();
    }
  } else {
    attr("\t\tRevision=\"", offlineRevision(v, target));
    // For an offline target the remote type, session state and secure mode are fixed texts;
    // TargetRemote is not called.
    if (detail) {
      detailLines(target);
      OutputLine().text("\t\tRemoteType=\"Unknown\"").print();
      OutputLine().text("\t\tSessionState=\"Auth unknown\"").print();
      OutputLine().text("\t\tSecureMode=\"Disabled\"").print();
    } else if (CoreDeviceFamilyHas(device, kTraitIidma)) {
      OutputLine().text("\t\tMaxTargetLinkSpeed=\"N/A\"").print();
    }
    OutputLine().text("\t\tCongestionCurrentState=\"Unknown\"").print();
  }
  // This block only writes to the debug log. The IOThrottling attribute below is printed whatever
  // these checks return.
  if (CheckFeatureSupport(device, kFeatureThrottling) == 1) {
    if (CoreIsDriverWithIOThrottlingSupport(device)) {
      PADMLogMessage(CORE_MSG_DEBUG, "PrintSingleTargetInformation: Driver supports I/O throttling feature.");
      PADMLogMessage(CORE_MSG_DEBUG, "PrintSingleTargetInformation: uIOThrottlingMode=%d", v.throttlingMode());
    } else {
      PADMLogMessage(CORE_MSG_DEBUG, "PrintSingleTargetInformation: Driver does not support I/O throttling feature.");
    }
  }
  OutputLine().text("\t\tIOThrottling=\"%s\"", hbacore::TargetThrottlingText(device, target)).print();
  OutputLine().text("\t\tVirtualLane=\"%s\"", hbacore::TargetVirtualLaneText(device, target)).print();
  OutputLine().text("\t\tDeviceStatus=\"%s\" />", statusText(target, online)).print();
}

int XML_EmitSingleTargetInfo(SDMDevice *device, SDMTarget *target, int mainWrap, int hbaWrap, int targetWrap,
                             int detail) {
  if (bXmlOutPut2) return XML_2_EmitSingleTargetInfo(device, target, mainWrap, hbaWrap, targetWrap, detail);
  return singleTarget(kFormat1, XML_EmitPrintSingleTargetInfo, device, target, mainWrap, hbaWrap, targetWrap,
                      detail);
}

int XML_2_EmitSingleTargetInfo(SDMDevice *device, SDMTarget *target, int mainWrap, int hbaWrap, int targetWrap,
                               int detail) {
  return singleTarget(kFormat2, XML_2_EmitPrintSingleTargetInfo, device, target, mainWrap, hbaWrap, targetWrap,
                      detail);
}

// The two unnamed pointers are not used, so the format-2 twin is given null for both.
int XML_EmitTargetInfo(SDMDevice *device, void *, int mainWrap, int hbaWrap, void *, int detail) {
  if (bXmlOutPut2) return XML_2_EmitTargetInfo(device, nullptr, mainWrap, hbaWrap, nullptr, detail);
  return targetsOfDevice(kFormat1, device, mainWrap, hbaWrap, detail);
}

int XML_2_EmitTargetInfo(SDMDevice *device, void *, int mainWrap, int hbaWrap, void *, int detail) {
  return targetsOfDevice(kFormat2, device, mainWrap, hbaWrap, detail);
}

// A nonzero anyFamily both skips the family check and selects the detail form of each target.
int XML_EmitDeviceTargetInfo(SDMDevice *device, void *, int mainWrap, int hbaWrap, int targetWrap, int statusWrap,
                             int anyFamily) {
  if (bXmlOutPut2)
    return XML_2_EmitDeviceTargetInfo(device, nullptr, mainWrap, hbaWrap, targetWrap, statusWrap, anyFamily);
  return deviceTargets(false, device, mainWrap, hbaWrap, targetWrap, statusWrap, anyFamily);
}

int XML_2_EmitDeviceTargetInfo(SDMDevice *device, void *, int mainWrap, int hbaWrap, int targetWrap, int statusWrap,
                               int anyFamily) {
  return deviceTargets(true, device, mainWrap, hbaWrap, targetWrap, statusWrap, anyFamily);
}

// The signature matches LunElement so that the walkers can take this function as their printer.
// Device and target are not used for the element itself.
void XML_EmitOnlyThisLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun) {
  if (bXmlOutPut2) return XML_2_EmitOnlyThisLunInfo(device, target, lun);
  lunElement(lun, false);
}

void XML_2_EmitOnlyThisLunInfo(SDMDevice *, SDMTarget *, SDMLun *lun) { lunElement(lun, true); }

int XML_EmitLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap, int hbaWrap, int targetWrap) {
  if (bXmlOutPut2) return XML_2_EmitLunInfo(device, target, lun, mainWrap, hbaWrap, targetWrap);
  return lunWalk(kFormat1, device, target, lun, mainWrap, hbaWrap, targetWrap, XML_EmitOnlyThisLunInfo);
}

int XML_2_EmitLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap, int hbaWrap, int targetWrap) {
  return lunWalk(kFormat2, device, target, lun, mainWrap, hbaWrap, targetWrap, XML_2_EmitOnlyThisLunInfo);
}

int XML_EmitSpecificLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap, int hbaWrap,
                            int targetWrap) {
  if (bXmlOutPut2) return XML_2_EmitSpecificLunInfo(device, target, lun, mainWrap, hbaWrap, targetWrap);
  return specificLun(kFormat1, XML_EmitOnlyThisLunInfo, device, target, lun, mainWrap, hbaWrap, targetWrap);
}

int XML_2_EmitSpecificLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap, int hbaWrap,
                              int targetWrap) {
  return specificLun(kFormat2, XML_2_EmitOnlyThisLunInfo, device, target, lun, mainWrap, hbaWrap, targetWrap);
}

// All three pointers are required; if one is missing, nothing is written.
void XML_EmitOnlyThisLunUdevInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun) {
  if (!device || !target || !lun) return;
  // Passing false keeps the LUN element name and the INQUIRY revision even for an NVMe namespace.
  lunElementHead(lun, false);
  inquiryAttrs(lun, false);
  attr("\t\tOS_LUN_Name=\"", isLinux24Kernel() ? std::string("N/A")
                                                : FieldText(lun->OSDeviceName, sizeof lun->OSDeviceName));
  // Three outcomes are kept apart: "Unsupported" for a LUN type without udev names, "N/A" when the
  // lookup returns nonzero, and otherwise the name found.
  std::string names = "Unsupported";
  if (IsSupportedUDevLunType(lun)) {
    char buffer[253] = {0};
    names = GetUdevLunName(device, sdm::TargetId(target), lun->LunID, buffer) == 0
                ? FieldText(buffer, sizeof buffer)
                : std::string("N/A");
  }
  attr("\t\tPersistent_LUN_Name=\"", names, "\"/>");
}

int XML_EmitUdevLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap, int hbaWrap,
                        int targetWrap) {
  // A LUN without its target says nothing about where it belongs, so it is dropped and the whole
  // port is walked.
  if (device && !target) lun = nullptr;
  // Uses the format-1 frames whatever bXmlOutPut2 holds.
  return lunWalk(kFormat1, device, target, lun, mainWrap, hbaWrap, targetWrap, XML_EmitOnlyThisLunUdevInfo);
}

int XML_EmitSANCongestionTargetInfo(SDMDevice *device, SDMTarget *target) {
  // The device may be null here; it then counts as a driver without version 2 support.
  bool v2 = device && CoreIsDriverWithSanCongMgmtV2Support(device);
  XML_EmitTargetHeader(target);
  // A missing target still produces an empty Target element, and the result stays 0.
  if (!target) {
    XML_EmitTargetFooter();
    return 0;
  }
  TargetView v(target);
  // Here attr writes child elements instead of attributes: the opening and closing tags are its
  // fixed parts, and the value between them is still escaped.
  attr("\t\t<Vendor>", v.vendor(), "</Vendor>");
  attr("\t\t<ProductID>", v.product(), "</ProductID>");
  attr("\t\t<Revision>", v.revision(), "</Revision>");
  attr("\t\t<StorageNQN>", v.nvmePresentation() ? v.nqn() : std::string("N/A"), "</StorageNQN>");
  OutputLine().text("\t\t<StorageCtrlId>0x%x</StorageCtrlId>", v.controllerId()).print();
  // Unlike the format-2 Info element, the NVMe presentation decides here which serial number is
  // shown.
  std::string serial = v.nvmePresentation() ? FieldText(target->NvmeTargetInfo + 4, 20) : scsiSerial(target);
  attr("\t\t<SerialNumber>", serial, "</SerialNumber>");
  OutputLine().text("\t\t<HscmStatus>").print();
  // The congestion state is written only with version 2 support. The two event values after it are
  // written in every case.
  if (v2) {
    uint8_t s = v.congestionState();
    OutputLine()
        .text("\t\t\t<CongestionCurrentState>%s</CongestionCurrentState>",
              s == 0 ? "Healthy" : s == 1 ? "Congested" : "Unknown")
        .print();
  }
  OutputLine().text("\t\t\t<LinkIntegrityEvents>%s</LinkIntegrityEvents>", v.linkIntegrityEvents() ? "Yes" : "No").print();
  OutputLine().text("\t\t\t<SecondsSinceLastEvent>%u</SecondsSinceLastEvent>", v.secondsSinceEvent()).print();
  OutputLine().text("\t\t</HscmStatus>").print();
  XML_EmitTargetFooter();
  return 0;
}

}  // extern "C"
