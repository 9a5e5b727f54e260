/*
 * Reads and sets the iiDMA link speed of targets through driver calls that address a target by its
 * port name. Speeds travel as codes whose hex digits spell the rate in Gbps, and a code is checked
 * against the adapter family before it is sent. The port-wide set functions take their codes from
 * the beacon target list, which must be filled beforehand and is freed when they finish. The
 * function for all ports raises bAllHBA meanwhile, which makes the per-port function leave the
 * list and the XML document to it.
 */
#include "targets/TargetLinkSpeed.h"

#include <cstring>
#include <string>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/VersionPredicates.h"
#include "core/ZdCalls.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "targets/BeaconTargetList.h"
#include "targets/TargetDisplay.h"
#include "targets/XmlTargetInfo.h"

namespace {

constexpr uint32_t kBusyRetries = 10;
constexpr uint32_t kBusyWaitSeconds = 5;
constexpr uint32_t kDefaultAllTargetsCode = 4;
constexpr uint32_t kInitialShownRate = 8;
constexpr uint8_t kRate64Bit = 7;

enum : uint32_t {
  kDone = 0,
  kNoAdapter = 8,
  kNotSupportedFamily = 121,
  kReadFailed = 230,
  kSetRefused = 231,
  kNoTarget = 232,
  kCodeRefused = 233,
  kNoSelectedTarget = 234,
  kFamilyBelow10 = 235,
  kVirtualPort = 286,
};

// The structure is zeroed first so that whatever the eight name bytes don't cover reaches the
// driver as 0.
SdScsiAddress targetAddress(const SDMTarget *target) {
  SdScsiAddress a;
  memset(&a, 0, sizeof a);
  a.AddressType = SD_ADDRESS_PORT_WWN;
  memcpy(a.Address, sdm::PortWwn(target), 8);
  return a;
}

bool iidmaCapable(const SDMDevice *device) { return CoreDeviceFamilyHas(device, kTraitIidma) != 0; }

// The per-target line of a set, by SetFCTargetIIDMA's result (text mode).
void targetResultLine(const SDMDevice *device, const SDMTarget *target, uint32_t code, uint32_t result) {
  std::string name = hbacore::WwnText(sdm::PortWwn(target));
  switch (result) {
    case kDone:
      hbacore::EnginePrint("New iiDMA setting (%x Gbps) has been applied to target %s (HBA  %u).", code, name.c_str(),
                           device->Instance);
      break;
    case kSetRefused:
      hbacore::EnginePrint(
          "New iiDMA setting (%x Gbps) has been applied to target %s (HBA  %u). Warning: Configuration will be lost "
          "upon reboot since data was not succesfully written to config file!",
          code, name.c_str(), device->Instance);
      break;
    case kCodeRefused:
      hbacore::EnginePrint("Unsupported iiDMA setting (%x Gbps) for target %s (HBA %u)!", code, name.c_str(),
                           device->Instance);
      break;
    default:
      hbacore::EnginePrint("Failed to apply new iiDMA setting (%x Gbps) to target %s (HBA %u)!", code, name.c_str(),
                           device->Instance);
      break;
  }
}

// The refusals shared by the engine's set operations; kDone when the port
// may be set.
uint32_t refusePort(SDMDevice *device, const char *noDevice, bool displayModel) {
  // The null test has to come first, since all later checks and messages read the device. The
  // first refusal wins and has already printed its message, so the caller only passes the code on.
  if (!device) {
    hbacore::EngineMessage("%s", noDevice);
    return kNoAdapter;
  }
  if (isVirtualPortHBA(device)) {
    hbacore::EngineMessage("Ignored virtual HBA (%s)!", hbacore::WwnText(sdm::Wwpn(device)).c_str());
    return kVirtualPort;
  }
  if (isK9THBA(device) || isTamraHBA(device)) {
    hbacore::EngineMessage("Option is not supported with current HBA %u (%s)!", device->Instance,
                           hbacore::StoredModel(device).c_str());
    return kNotSupportedFamily;
  }
  if (!iidmaCapable(device)) {
    std::string model = displayModel ? hbacore::DisplayModel(device) : hbacore::StoredModel(device);
    hbacore::EngineMessage("Target link speed (iiDMA) option is unsupported with current HBA %u (%s)!",
                           device->Instance, model.c_str());
    return kNoTarget;
  }
  return kDone;
}

const uint8_t kAllTargets[8] = {0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

namespace hbacore {

bool IIDMASpeedAcceptedByFamily(int32_t vcx, uint32_t code, bool rate64) {
  const AdapterFamilyTraits *family = CoreFamilyTraits(vcx);
  // A family whose maximum is 0 sets no limit and accepts every code.
  if (!family->iidmaMaxCode) return true;
  // The limit rises to 0x64 only if the caller found the 64 Gb rate and the family has 64 Gb
  // ports. Codes sort like their rates, so a plain comparison works: with a maximum of 0x32, code
  // 0x16 passes and 0x64 is refused. Code 0x10 is ruled out separately for families without 10 Gb.
  const uint32_t highest = rate64 && CoreFamilyHas(vcx, kTrait64GbPorts) ? 0x64u : family->iidmaMaxCode;
  return code <= highest && !(code == 0x10 && CoreFamilyHas(vcx, kTraitIidmaNo10Gb));
}

}  // namespace hbacore

extern "C" {

// Gives the decimal rate for messages that print with %u: code 0x16 is 22 as a number but stands
// for 16. Codes not listed give 0.
uint32_t GetIIDMASpeedRate(uint32_t code) {
  switch (code) {
    case 0x01: return 1;
    case 0x02: return 2;
    case 0x03: return 3;
    case 0x04: return 4;
    case 0x08: return 8;
    case 0x10: return 10;
    case 0x16: return 16;
    case 0x32: return 32;
    case 0x64: return 64;
    default: return 0;
  }
}

int IsIIDMASpeedSupported(SDMDevice *device, uint32_t code) {
  int32_t vcx = CoreGetVCXType(device);
  // The data rate setting is queried only for families with 64 Gb ports; the && spares the others
  // the call.
  bool rate64 = CoreFamilyHas(vcx, kTrait64GbPorts) && GetSupportedDataRateSetting(device, kRate64Bit) != 0;
  return hbacore::IIDMASpeedAcceptedByFamily(vcx, code, rate64) ? 1 : 0;
}

// Returns the driver's raw status, including busy. GetFCTargetLinkSpeed adds the retries and
// translates the status into this module's codes.
uint32_t GetFCTargetIIDMA(SDMDevice *device, SDMTarget *target, uint32_t *code) {
  if (!device || !target || !code) return SD_STATUS_NOT_SUPPORTED;
  SdScsiAddress address = targetAddress(target);
  uint32_t st = ZdCall(SDGetTargetIDMALinkSpeed, device->DeviceHandle, 0u, &address, code);
  CoreLogMessage(CORE_MSG_DEBUG, "GetFCTargetIIDMA: SDGetTargetLinkSpeed returned 0x%x (%s)", st, ZdErrorText(st));
  return st;
}

uint32_t GetFCTargetLinkSpeed(SDMDevice *device, SDMTarget *target, uint32_t *speed) {
  uint32_t unused = 0;
  // A null pointer is redirected to a local, so the paths below and the final log line can use it
  // without a test.
  if (!speed) speed = &unused;
  uint32_t result = kDone;
  // The one early refusal that leaves the caller's speed untouched; the next two set it to 0.
  if (!device) {
    result = kReadFailed;
  } else if (!iidmaCapable(device)) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetFCTargetLinkSpeed: iiDMA not supported with HBA instance %d - %s",
                   device->Instance, hbacore::StoredModel(device).c_str());
    *speed = 0;
    result = kFamilyBelow10;
  } else if (!target) {
    *speed = 0;
    result = kNoTarget;
  } else {
    // This result stands if every attempt finds the firmware busy. Ten attempts with a wait of 5
    // after each, the last included, can hold the caller for 50 seconds, and the speed is then not
    // written.
    result = SD_STATUS_FIRMWARE_BUSY;
    for (uint32_t attempt = 0; attempt < kBusyRetries; ++attempt) {
      uint32_t code = 0;
      uint32_t st = GetFCTargetIIDMA(device, target, &code);
      if (st == SD_STATUS_FIRMWARE_BUSY) {
        OSSSleep(kBusyWaitSeconds);
        continue;
      }
      // Any answer other than busy ends the loop, so a real error is reported at once and not
      // retried.
      if (st == SD_STATUS_OK) {
        *speed = code;
        result = kDone;
      } else {
        *speed = 0;
        result = kReadFailed;
      }
      break;
    }
    PADMLogMessage(CORE_MSG_DEBUG, "GetFCTargetLinkSpeed: Target %s iidma=0x%x Gbps", hbacore::WwnText(sdm::PortWwn(target)).c_str(),
                   *speed);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "GetFCTargetLinkSpeed: return %d (speed=0x%x)", static_cast<int>(result), *speed);
  return result;
}

uint32_t SetFCTargetIIDMA(SDMDevice *device, SDMTarget *target, uint32_t code) {
  PADMLogMessage(CORE_MSG_DEBUG, "SetFCTargetIIDMA: Enter with iiDMA=0x%x", code);
  if (!device || !target) {
    PADMLogMessage(CORE_MSG_DEBUG, "SetFCTargetIIDMA: Adapter not found.");
    return kNoAdapter;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "SetFCTargetIIDMA: vcxType=%d Speed=0x%x", CoreGetVCXType(device), code);
  // Checked before the driver is called, so kCodeRefused means nothing was sent, whereas
  // kSetRefused means the driver answered with something other than OK.
  if (!IsIIDMASpeedSupported(device, code)) return kCodeRefused;
  PADMLogMessage(CORE_MSG_DEBUG, "SetFCTargetIIDMA: making a request...");
  SdScsiAddress address = targetAddress(target);
  uint32_t r = ZdCall(SDSetTargetIDMALinkSpeed, device->DeviceHandle, 0u, 1u, &address, code);
  PADMLogMessage(CORE_MSG_DEBUG, "SetFCTargetIIDMA: SDSetTargetIDMALinkSpeed returned 0x%x (%s)", r, ZdErrorText(r));
  return r == SD_STATUS_OK ? kDone : kSetRefused;
}

int SetFCTargetLinkSpeedSelectedTargets(SDMDevice *device) {
  uint32_t status = refusePort(device, "No compatible HBA(s) found in current system !", false);
  if (status == kDone && !device->TargetList.head) {
    hbacore::EngineMessage("Configuration aborted. Unable to find specified target(s) on this HBA %u)!",
                           device->Instance);
    status = kNoSelectedTarget;
  }
  if (status != kDone) {
    // The beacon list is released on the refusal paths as well, so a caller must fill it again
    // before every call.
    FreeBeaconTargetList();
    return static_cast<int>(status);
  }
  uint32_t shownRate = kInitialShownRate;
  bool found = false;
  uint32_t firstFailure = kDone;
  for (SDMTarget *t = device->TargetList.head; t; t = t->next) {
    BeaconTargetEntry *e = FindTargetInBeaconList(device, sdm::PortWwn(t));
    // Targets not named in the list keep their speed. If none is named, found stays false and the
    // call ends with kNoSelectedTarget.
    if (!e) continue;
    found = true;
    uint32_t code = e->SpeedCode;
    // An unsupported code ends the whole run; targets handled earlier in the walk keep the speed
    // they were given.
    if (!IsIIDMASpeedSupported(device, code)) {
      if (!bXmlOutPut) {
        if (CoreDeviceFamilyHas(device, kTraitIidmaRefusalPerTarget))
          hbacore::EnginePrint("Unsupported iiDMA setting (%x Gbps) for target %s (HBA %u)!", code,
                               hbacore::WwnText(sdm::PortWwn(t)).c_str(), device->Instance);
        else
          hbacore::EnginePrint("Unsupported iiDMA setting (%x Gbps) for all target(s) on this HBA %u)!", code,
                               device->Instance);
      }
      FreeBeaconTargetList();
      hbacore::EngineMessage("Unable to apply new iiDMA setting (%u Gbps) to all targets on this HBA %u)!", shownRate,
                             device->Instance);
      return static_cast<int>(bXmlOutPut ? kSetRefused : kCodeRefused);
    }
    shownRate = GetIIDMASpeedRate(code);
    uint32_t r = SetFCTargetIIDMA(device, t, code);
    if (!bXmlOutPut) targetResultLine(device, t, code, r);
    // Only the first failure is kept, and the walk goes on, so one failing target doesn't stop the
    // rest.
    if (r != kDone && firstFailure == kDone) firstFailure = r;
  }
  FreeBeaconTargetList();
  if (!found) {
    hbacore::EngineMessage("Configuration aborted. Unable to find specified target(s) on this HBA %u)!",
                           device->Instance);
    return kNoSelectedTarget;
  }
  // In text mode each target has already had its own line, so only XML needs a closing status. It
  // reports any failure as kSetRefused, while text mode returns the first failure's own code.
  if (bXmlOutPut) {
    if (firstFailure == kDone) {
      XML_EmitStatusMessage(0, nullptr, 0, 1, 1);
    } else {
      hbacore::EngineMessage("Unable to apply new iiDMA setting (%u Gbps) to all targets on this HBA %u)!", shownRate,
                             device->Instance);
      return kSetRefused;
    }
  }
  return static_cast<int>(firstFailure);
}

int SetFCTargetLinkSpeedAllTargets(SDMDevice *device) {
  const bool xml = bXmlOutPut != 0;
  // Read once at entry; finish uses it to tell whether this call owns the XML document and the
  // beacon list.
  const bool allPorts = bAllHBA != 0;
  // In XML mode the document (unless all ports are being set) and the port
  // element are opened here and closed with the status at the end.
  auto finish = [&](uint32_t status, const std::string &message) {
    if (xml) {
      XML_EmitStatusMessage(static_cast<int>(status == kDone ? 0 : 1), message.empty() ? nullptr : message.c_str(), 0,
                            0, 0);
      XML_EmitHBAHeaderFooter(nullptr, 0, 1);
      if (!allPorts) XML_EmitMainFooter();
    } else if (!message.empty()) {
      pafxPrint(message.c_str());
    }
    // With all ports being set, the list is still needed for the next port, and
    // SetFCTargetLinkSpeedAllTargetsAllHBAs frees it after the last one.
    if (!allPorts) FreeBeaconTargetList();
    return static_cast<int>(status);
  };
  // Opened ahead of all checks, because every return goes through finish, which closes the same
  // elements. A new early exit must use finish too.
  if (xml) {
    if (!allPorts) XML_EmitMainHeader();
    XML_EmitHBAHeaderFooter(device, 1, 0);
  }
  char text[256];
  if (!device) return finish(kNoAdapter, "Adapter not found!");
  if (isVirtualPortHBA(device)) {
    snprintf(text, sizeof text, "Ignored virtual HBA (%s)!", hbacore::WwnText(sdm::Wwpn(device)).c_str());
    return finish(kVirtualPort, text);
  }
  if (isK9THBA(device) || isTamraHBA(device)) {
    snprintf(text, sizeof text, "Option is not supported with current HBA %u (%s)!", device->Instance,
             hbacore::StoredModel(device).c_str());
    return finish(kNotSupportedFamily, text);
  }
  if (!iidmaCapable(device)) {
    snprintf(text, sizeof text, "Target link speed (iiDMA) option is unsupported with current HBA %u (%s)!",
             device->Instance, hbacore::DisplayModel(device).c_str());
    return finish(kNoTarget, text);
  }
  if (device->TargetList.count == 0) {
    snprintf(text, sizeof text, "No fabric attached devices on selected HBA %u!", device->Instance);
    return finish(kNoAdapter, text);
  }
  if (!device->TargetList.head) return finish(xml ? kDone : kNoAdapter, "");
  uint32_t shownRate = kInitialShownRate;
  uint32_t firstFailure = kDone;
  bool portFailed = false;
  for (SDMTarget *t = device->TargetList.head; t; t = t->next) {
    BeaconTargetEntry *e = FindTargetInBeaconList(device, sdm::PortWwn(t));
    // A target's own entry wins, then the one stored under kAllTargets, then the default code 4.
    if (!e) e = FindTargetInBeaconList(device, kAllTargets);
    uint32_t code = e ? e->SpeedCode : kDefaultAllTargetsCode;
    // As with selected targets, a refused code stops the walk, and targets already set are not
    // rolled back.
    if (!IsIIDMASpeedSupported(device, code)) {
      if (xml)
        snprintf(text, sizeof text, "Unable to apply new iiDMA setting (%x Gbps) to all targets on this HBA %u)!", code,
                 device->Instance);
      else
        snprintf(text, sizeof text, "Unsupported iiDMA setting (%x Gbps) for all target(s) on this HBA %u)!", code,
                 device->Instance);
      return finish(xml ? kSetRefused : kCodeRefused, text);
    }
    shownRate = GetIIDMASpeedRate(code);
    uint32_t r = SetFCTargetIIDMA(device, t, code);
    if (!xml) targetResultLine(device, t, code, r);
    // kSetRefused is treated as applied with a warning, matching the text in targetResultLine. It
    // is remembered as a failure for the text result but doesn't make the port fail in XML.
    if (r != kDone && r != kSetRefused) portFailed = true;
    if (r != kDone && firstFailure == kDone) firstFailure = r;
  }
  if (xml && portFailed) {
    snprintf(text, sizeof text, "Unable to apply new iiDMA setting (%u Gbps) to all targets on this HBA %u)!",
             shownRate, device->Instance);
    return finish(kSetRefused, text);
  }
  // In XML mode only kSetRefused results can be left here, and they count as done; text mode
  // returns the first failure.
  return finish(xml ? kDone : firstFailure, "");
}

int SetFCTargetLinkSpeedAllTargetsAllHBAs(void) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list->head) {
    hbacore::EngineMessage("No compatible HBA(s) found in current system !");
    FreeBeaconTargetList();
    return kNoAdapter;
  }
  const bool xml = bXmlOutPut != 0;
  // The flag is saved and raised so that each port's call leaves the list and document alone, then
  // put back after the loop. Without the restore, later calls for a single port would no longer
  // free the list.
  const int savedAll = bAllHBA;
  bAllHBA = 1;
  if (xml) XML_EmitMainHeader();
  uint32_t completed = 0, ports = 0;
  int last = kDone;
  bool failed = false;
  for (SDMDevice *d = list->head; d; d = d->next) {
    // Counted before the skip, so the total in the message includes unsupported ports: three ports
    // with one virtual, one failed and one done read "1 of 3".
    ++ports;
    if (isVirtualPortHBA(d) || isK9THBA(d) || isTamraHBA(d)) {
      if (!xml)
        hbacore::EnginePrint("Option is not supported with current HBA %u (%s)!", d->Instance,
                             hbacore::StoredModel(d).c_str());
      continue;
    }
    last = SetFCTargetLinkSpeedAllTargets(d);
    if (last == kDone)
      ++completed;
    else
      failed = true;
  }
  bAllHBA = savedAll;
  FreeBeaconTargetList();
  if (!xml) return last;
  if (!failed) {
    XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
    return kDone;
  }
  char text[160];
  snprintf(text, sizeof text, "Failed to apply new iiDMA setting to all available targets (%d of %u HBA completed)!",
           static_cast<int>(completed), ports);
  XML_EmitStatusMessage(1, text, 0, 0, 1);
  // A partial success gives kSetRefused; if no port completed, the code of the last port tried is
  // returned.
  return completed ? static_cast<int>(kSetRefused) : last;
}

int DisplayAllFCTargetLinkSpeedsAllHBAs(void) {
  const bool xml = bXmlOutPut != 0;
  if (xml) XML_EmitMainHeader();
  int last = kDone;
  // Passes detail 0, the form of the text block that carries the interleave factor line. No port
  // is filtered out here; PrintTargetInformation itself refuses families without the short
  // listing.
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    if (xml)
      last = XML_EmitDeviceTargetInfo(d, 0, 0, 1, 1, 0, 0);
    else
      last = PrintTargetInformation(d, 0);
    if (bMenu) hbacore::MenuPause();
  }
  if (!xml) return last;
  // The status follows the last port alone, and with an empty device list it stays kDone, so
  // success is reported.
  if (last != kDone)
    XML_EmitStatusMessage(1, "No compatible HBA(s) found in current system !", 0, 0, 1);
  else
    XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return last;
}

}  // extern "C"
