// Text displays of a port's HBA parameters and of the host's NVMe identity.
#include "nvram/HbaParamsDisplay.h"

#include <cstring>
#include <string>

#include "authcfg/EDifConfig.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "core/VersionPredicates.h"
#include "nvram/NvramMessages.h"
#include "nvram/XmlHbaParams.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::FormatText;
using hbacore::LabelLine;

constexpr size_t kNodeOptionRomVersion = 216;  // node property: option-ROM version text
// The host information block holds the 16-byte host id at offset 0 and the NQN field from offset
// 16, so the two end at byte 272, well inside the 512 bytes read.
constexpr uint32_t kHostInfoSize = 512;
constexpr size_t kHostIdSize = 16;
constexpr size_t kHostNqnAt = 16;
constexpr size_t kHostNqnSize = 256;

// Only 1 counts as enabled; a stored 2 or 255 reads "Disabled". Lines that need "N/A" for such
// values must test for them before calling this.
const char *Flag(uint32_t v) { return v == 1 ? "Enabled" : "Disabled"; }

// The 32 property bytes need not end in a zero, so they go into a zeroed 33-byte buffer that
// supplies the terminator before CleanStr reads it.
std::string OptionRomText(const SDMDevice *d) {
  char raw[33] = {0};
  memcpy(raw, d->DeviceNodeProperty + kNodeOptionRomVersion, 32);
  char out[64] = {0};
  CleanStr(raw, out);
  return out;
}

// The adapter kind wins over the stored value: for the kinds tested first the text is fixed and
// value is ignored. For the others value indexes the table, and 4 or more gives an empty text
// instead of reading past its end.
const char *ConnectionText(const SDMDevice *d, uint32_t value) {
  static const char *const kTexts[] = {"0 - Loop Only.", "1 - Point-to-Point Only",
                                       "2 - Loop Preferred, Otherwise Point-to-Point",
                                       "3 - Point-to-Point, Otherwise Loop"};
  if (isLumenflyAdapter(d)) return kTexts[2];
  if (isHarkandAdapter(d)) return kTexts[0];
  if (isTolvaneHBA(d) || isFCoECNA(d)) return kTexts[1];
  return value < 4 ? kTexts[value] : "";
}

// The Lumenfly result is used as a number, not just as yes or no: 1 and 2 select different texts.
// Only adapters without a fixed rate reach the switch on the stored value, where 5 means 10 Gbps
// on a converged adapter and 16 Gbps elsewhere.
const char *DataRateText(const SDMDevice *d, uint32_t value) {
  const int32_t lumenfly = isLumenflyAdapter(d);
  if (lumenfly == 1) return "2 Gbps";
  if (lumenfly == 2) return "Auto";
  if (isTolvaneHBA(d)) return "4 Gbps";
  if (isZebrinHBA(d)) return "16 Gbps";
  switch (value) {
    case 0: return "1 Gbps";
    case 1: return "2 Gbps";
    case 2: return "Auto";
    case 3: return "4 Gbps";
    case 4: return "8 Gbps";
    case 5: return isFCoECNA(d) ? "10 Gbps" : "16 Gbps";
    case 6: return "32 Gbps";
    case 7: return "64 Gbps";
    default: return "Unknown";
  }
}

// Any value other than 5 and 6 is shown as mode 0, so a stored 3 does not appear as such.
const char *OperationModeText(uint32_t value) {
  if (value == 5) return "5 - Interrupt when Interrupt Delay Timer expires";
  if (value == 6) return "6 - Interrupt when Interrupt Delay Timer expires or no active I/O";
  return "0 - Interrupt for every I/O completion";
}

// The 5 Km text needs the family trait, an LR-type adapter and EnableDistanceSupport equal to 1.
// With EnableLRBit at 1 and any of these missing, the line reads 10 Km.
const char *LongRangeText(const SDMDevice *d, const HBAParamsInfo &r, int32_t type) {
  if (!isCNAWithLROptionEnable(d)) return " N/A";
  if (r.EnableLRBit != 1) return " Disabled";
  if (CoreFamilyHas(type, kTraitDistanceSupport) && isAdapterLRType(d) && r.EnableDistanceSupport == 1)
    return " Enabled (5 Km)";
  return " Enabled (10 Km)";
}

const char *PreferFcpText(uint32_t value, int32_t type) {
  if (!CoreFamilyHas(type, kTraitNvram32GbVariables)) return " N/A";
  if (value == 0) return "0 - Login to NVMe LUNs, ignore FCP LUNs behind the same storage";
  if (value == 1) return "1- Login to FCP LUNs, ignore NVMe LUNs behind the same storage";
  return "N/A";
}

// Reads the port's current parameters; 0 or the read's status.
int32_t ReadParams(SDMDevice *d, HBAParamsInfo &r) {
  memset(&r, 0, sizeof r);
  // Mode 1 reads into DeviceCurrentNVRAM, so displaying a port also refreshes that buffer.
  return GetHBAParamsInfo(d, &r, nullptr, 1);
}

// One port's record, as text or as the XML parameter element.
void ShowParams(SDMDevice *d, const HBAParamsInfo &r, int main) {
  // main is 1 for a single port and 0 from DisplayAllHBAParamsInfo, which emits the main header
  // itself, once for all ports.
  if (bXmlOutPut)
    XML_EmitHbaParametersSettingInfo(d, &r, 1, main, 1);
  else
    PrintHBAParamsInfo(d, &r, 1);
}

// A message of the single-port displays: a status document in XML mode.
int32_t Refuse(int32_t status, const std::string &text) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, text.c_str(), 0, 1, 1);
  else
    pafxPrint(text.c_str());
  return status;
}

// Whatever status the read gives, the caller gets HBA_DISPLAY_READ_FAILED. The message comes from
// the caller because it names the port the way the user asked for it, by port name or by instance.
int32_t ShowOne(SDMDevice *d, const std::string &readFailed) {
  HBAParamsInfo r;
  if (ReadParams(d, r) != 0) return Refuse(HBA_DISPLAY_READ_FAILED, readFailed);
  ShowParams(d, r, 1);
  return 0;
}

}  // namespace

extern "C" {

// Prints from the record alone and reads no NVRAM, so the caller must have filled it. The chip
// family traits and the adapter kind decide which lines appear and which show a fixed text or
// "N/A"; the stored values fill the rest.
void PrintHBAParamsInfo(SDMDevice *device, const HBAParamsInfo *record, int) {
  if (!device || !record) return;
  if (isVirtualPortHBA(device)) {
    hbacore::EnginePrint("Ignored virtual HBA (%s)!", nvrammsg::Wwpn(device).c_str());
    return;
  }
  const HBAParamsInfo &r = *record;
  const int32_t type = CoreGetVCXType(device);
  auto has = [type](AdapterFamilyTrait t) { return CoreFamilyHas(type, t) != 0; };
  const bool older = !has(kTrait4GbOrNewer);
  const bool lumenfly = isLumenflyAdapter(device) != 0;
  const bool converged = isFCoECNA(device) != 0;
  PrintHBAHeader(device);
  LabelLine("Connection Options", "%s", ConnectionText(device, r.ConnetionOptions));
  // The last three kinds are listed because DataRateText has fixed answers for them, whether or
  // not their family has the rates trait.
  if (has(kTraitNvramRates) || lumenfly || isTolvaneHBA(device) || isZebrinHBA(device))
    LabelLine("Data Rate", "%s", DataRateText(device, r.DataRate));
  LabelLine("Frame Size", "%d", lumenfly ? 2048 : static_cast<int>(r.FrameSize));
  if (!lumenfly && !converged) LabelLine("Hard Loop ID", "%d", static_cast<int>(r.HardLoopId));
  PADMLogMessage(CORE_MSG_DEBUG, "Descending Loop ID Search      : %d", static_cast<int>(r.DescendingLoopIDSearch));
  LabelLine("Loop Reset Delay (seconds)", "%d", static_cast<int>(r.LoopResetDelay));
  const std::string optionRom = OptionRomText(device);
  // The BIOS line is left out when the option ROM version is an Fcode one. The host test has no
  // effect while g_bIsIA64Host is 0. The variable is a disable flag, so non-zero prints
  // "Disabled".
  if (!isFcodeVersion(optionRom.c_str()) && (!g_bIsIA64Host || older))
    LabelLine("Host Adapter BIOS", "%s", r.DisableBIOS ? "Disabled" : "Enabled");
  if (!lumenfly && !converged) LabelLine("Enable Hard Loop ID", "%s", Flag(r.EnableHardLoopId));
  // The label changes with the state, so anything that searches this output has to accept both
  // "Enable FC Tape Support" and "FC Tape Support".
  if (r.EnableFibreChannelTapeSupport == 1)
    LabelLine("Enable FC Tape Support", "Enabled");
  else
    LabelLine("FC Tape Support", "Disabled");
  if (!lumenfly && has(kTraitOperationModeShown)) {
    LabelLine("Operation Mode", "%s", OperationModeText(r.OperationMode));
    LabelLine("Interrupt Delay Timer (100us)", "%d", static_cast<int>(r.InterruptDelayTimer));
  }
  if (has(kTraitExecutionThrottleShown)) LabelLine("Execution Throttle", "%d", static_cast<int>(r.ExecutionThrottle));
  if (older) LabelLine("Extended Error Logging", "%s", Flag(r.EnableExtendedLogging));
  LabelLine("Login Retry Count", "%d", static_cast<int>(r.LoginRetryCount));
  if (older) LabelLine("LIP Reset", "%s", Flag(r.EnableLipReset));
  LabelLine("Port Down Retry Count", "%d", static_cast<int>(r.PortDownRetryCount));
  if (!converged) LabelLine("LIP Full Login", "%s", Flag(r.EnableLipFullLogin));
  LabelLine("Link Down Timeout (seconds)", "%d", static_cast<int>(r.LinkDownTimeout));
  LabelLine("Target Reset", "%s", Flag(r.EnableTargetReset));
  LabelLine("LUNs Per Target", "%d", static_cast<int>(r.MaxLunsPerTarget));
  // The long-range line carries its own leading blank after the colon.
  hbacore::EnginePrint("%-31s:%s", "LR Extended Credits", LongRangeText(device, r, type));
  // Values above 1 are caught here because Flag would show them as "Disabled": a stored 2 prints
  // "N/A".
  LabelLine("Fabric Assigned WWN", "%s",
            !has(kTraitNvram16GbVariables) || r.EnableFabricAssignWWN > 1 ? "N/A" : Flag(r.EnableFabricAssignWWN));
  LabelLine("Prefer FCP Support", "%s", PreferFcpText(r.PreferFCP, type));
  const char *scm = "N/A";
  // DisableSCM is inverted, 0 meaning enabled. It is consulted only when the feature check returns
  // exactly 1, and a value above 1 leaves "N/A".
  if (CheckFeatureSupport(device, kFeatureCongestionMgmt) == 1 && r.DisableSCM <= 1)
    scm = r.DisableSCM == 0 ? "Enabled" : "Disabled";
  LabelLine("HSCM Support", "%s", scm);
  // The driver decides whether the line is printed at all; the chip family then decides between
  // "N/A" and the stored state.
  if (CoreIsDriverWithVirtualLaneSupport(device))
    LabelLine("Virtual Lane", "%s", !has(kTraitFeatureVirtualLane) ? "N/A" : r.EnableVirtualLane ? "Enabled" : "Disabled");
  PADMLogMessage(CORE_MSG_DEBUG, "NVMeEnable=%u PortDisableState=%u EnableFabricPriority=%u", r.NVMeEnable,
                 r.PortDisableState, r.EnableFabricPriority);
}

// A missing or empty list prints no port and returns 0. In XML mode the status element comes last,
// after the ports, and is emitted on success as well.
int32_t DisplayAllHBAParamsInfo(int, char **) {
  SDMDeviceList *list = GetMyDeviceList();
  bool failed = false;
  if (bXmlOutPut) XML_EmitMainHeader();
  for (SDMDevice *d = list ? list->head : nullptr; d; d = d->next) {
    // Device 0x2431 has to be skipped before the read, since GetHBAParamsInfo refuses it with 61
    // and the whole command would then end as failed.
    if (isVirtualPortHBA(d) || isFCOeHBA(d) || isVCX2431(d)) continue;
    HBAParamsInfo r;
    if (ReadParams(d, r) != 0) {
      // With three ports and the second unreadable, the first and third are still shown and the
      // result is 81. XML output does not name the failed port; it only ends with the warning.
      failed = true;
      if (!bXmlOutPut) {
        hbacore::DashLine(80);
        hbacore::EnginePrint("Operation is not supported with current HBA %u (%s)!", d->Instance,
                             nvrammsg::Model(d).c_str());
      }
      continue;
    }
    if (!bXmlOutPut) hbacore::DashLine(80);
    ShowParams(d, r, 0);
    if (!bXmlOutPut && bMenu) hbacore::MenuPause();
  }
  if (bXmlOutPut) {
    if (failed)
      XML_EmitStatusMessage(1, "Warning: Command completed with errors", 0, 0, 1);
    else
      XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  }
  return failed ? HBA_DISPLAY_READ_FAILED : 0;
}

int32_t DisplayHBAParamsInfoByDevWWPN(const uint8_t *wwpn) {
  SDMDevice *d = wwpn ? FindDeviceInDeviceListByDeviceWWPN(wwpn) : nullptr;
  // A null port name skips both the search and the formatting, and ends in the "not found" message
  // with an empty name.
  const std::string name = wwpn ? hbacore::NameText(wwpn, 8) : std::string();
  if (!d) return Refuse(HBA_DISPLAY_NO_DEVICE, "Adapter not found (WWPN=" + name + ")!");
  return ShowOne(d, "Unable to retrieve HBA parameters of HBA WWPN " + name + "!");
}

int32_t DisplayHBAParamsInfoByDevNum(uint32_t instance) {
  SDMDevice *d = FindDeviceInDeviceListByDeviceNumber(instance);
  if (!d) return Refuse(HBA_DISPLAY_NO_DEVICE, FormatText("Unable to locate the specified HBA (Instance %u)!", instance));
  return ShowOne(d, FormatText("Unable to retrieve HBA parameters of HBA %u (%s)!", d->Instance,
                               nvrammsg::Model(d).c_str()));
}

int32_t DisplayNVMeHostInfo(SDMDevice *device, uint32_t flags) {
  uint8_t info[kHostInfoSize];
  memset(info, 0, sizeof info);
  // The device test comes first so that a null device never has its handle read; it counts as a
  // failed read.
  const bool read = device && SDGetNVMeHostInfo(device->DeviceHandle, 0, info, kHostInfoSize) == 0;
  // The adapter's text is bounded by its field.
  const std::string nqn(reinterpret_cast<const char *>(info + kHostNqnAt),
                        strnlen(reinterpret_cast<const char *>(info + kHostNqnAt), kHostNqnSize - 1));
  // A failed call may have left bytes in the buffer; clearing it makes the id line print 32 zeros.
  if (!read) memset(info, 0, sizeof info);
  // The two bits are independent: 3 prints both lines, and 0 prints none but still returns the
  // read's result.
  if (flags & 1) hbacore::EnginePrint("Host NQN       : %s", read ? nqn.c_str() : "N/A");
  if (flags & 2) {
    std::string id;
    for (size_t k = 0; k < kHostIdSize; ++k) id += FormatText("%02x", info[k]);
    hbacore::EnginePrint("Host ID        : %s", id.c_str());
  }
  return read ? 0 : HBA_DISPLAY_NO_DEVICE;
}

}  // extern "C"
