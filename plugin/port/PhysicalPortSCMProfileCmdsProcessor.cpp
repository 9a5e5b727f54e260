#include "plugin/port/PhysicalPortSCMProfileCmdsProcessor.h"

#include <cstring>

#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
#include "plugin/port/PortConfigSupport.h"
#include "plugin/port/PortCongestionSupport.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"

namespace {

constexpr char kClass[] = "PhysicalPortSCMProfileCmdsProcessor";
constexpr char kStrPortHSCMProfile[] = "PortHSCMProfile";
constexpr char kStrCongestionProfile[] = "Congestion Profile";
constexpr char kStrCongestionProfileList[] = "CongestionProfileList";
constexpr char kStrDriverSettings[] = "Driver_Settings";
constexpr char kStrNvram[] = "NVRAM";
constexpr size_t kTextSize = 1024;
constexpr size_t kProfileSize = 16;
constexpr uint32_t kAnswerMaintenanceMode = 150;
constexpr CmdStatus kStatusDriverNotSupported = 45;
constexpr CmdStatus kStatusMutuallyExclusive = 37;
constexpr CmdStatus kStatusReadOnly = 47;

const StatusTexts kErrorTexts = {
    {CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_NOT_SUPPORTED_ADAPTER,
     CMD_MEMORY_ERROR, CMD_NOT_SUPPORTED_VPORT, CMD_MAINTENANCE_MODE},
    {{CMD_READ_FAILED, "Failed, NVRAM read failed"},
     {CMD_WRITE_FAILED, "Failed, NVRAM update failed"},
     {kStatusMutuallyExclusive, "Failed, Restore and Activation command-line options are mutually exclusive"},
     {kStatusDriverNotSupported, "Failed, Driver/Firmware does not support this feature"},
     {kStatusReadOnly, "Failed, Read-Only parameter"}}};

CmdStatus FromLibrary(ZDUAPI_STATUS e, CmdStatus otherwise) {
  return e == kAnswerMaintenanceMode ? CMD_MAINTENANCE_MODE : otherwise;
}

// Reads the profile; 0 or the status to show.
CmdStatus ReadProfile(const char *fn, ZDUAPISDMDevice *port, uint8_t *profile, const char *trace) {
  memset(profile, 0, kProfileSize);
  ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
  if (!portcfg::WithLibraryOutput(kClass, fn, "", [&] { e = ZDUAPI_GetSCMRProfile(port, profile); }))
    return CMD_FILE_NOT_FOUND;
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: %s err=%d", kClass, fn, trace, static_cast<int>(e));
    return FromLibrary(e, CMD_READ_FAILED);
  }
  return CMD_SUCCESS;
}

// The gate of both verbs, ending with the profile read.
CmdStatus Gate(const char *fn, CmdWords &words, CoreProtocolEntry **entry, uint8_t *profile) {
  CmdStatus status = portcmd::ResolvePort(kClass, fn, words, portcmd::VirtualPort::kAllow, entry);
  if (status != CMD_SUCCESS) return status;
  ZDUAPISDMDevice *port = &(*entry)->Device;
  if (!portscm::IsCongestionFamily(*port)) {
    TraceLogLevel(1, "%s::%s: SCM feature not supported for this adapter.", kClass, fn);
    return portcmd::NotSupportedUnlessUnread(kClass, fn, *port);
  }
  if (portcmd::IsVirtualPort(*port)) {
    TraceLogLevel(1, "%s::%s: Command not supported for vport", kClass, fn);
    return CMD_NOT_SUPPORTED_VPORT;
  }
  if ((portscm::DriverAttributes(*port) & portscm::kDriverScmV2) == 0) {
    TraceLogLevel(1, "%s::%s: Driver/Firmware does not support SCM.", kClass, fn);
    return kStatusDriverNotSupported;
  }
  return ReadProfile(fn, port, profile, "Get SCMR Profile failed");
}

// The profile's activation policies: the words of the option that sets
// one, in the order of their codes.
const grammar::Param &Policies() {
  return *grammar::FindParam(grammar::VerbOf("port.scmprofile", "set"), "activation");
}

const VerbRow kVerbs[] = {
    {"get", "{verb}", "CmdGet", CMD_WORKER(&PhysicalPortSCMProfileCmdsProcessor::CmdGetCommon)},
    {"set", "{verb}", "CmdSet", CMD_WORKER(&PhysicalPortSCMProfileCmdsProcessor::CmdSetCommon)},
};
const VerbTable kVerbTable =
    MakeVerbTable("port.scmprofile", "PhysicalPortSCMProfileCmdsProcessor", "scmprofile", kVerbs);

}  // namespace

PhysicalPortSCMProfileCmdsProcessor::PhysicalPortSCMProfileCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : PortChildNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortSCMProfileCmdsProcessor)) {
  UseVerbTable(kVerbTable);
}

CmdStatus PhysicalPortSCMProfileCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  uint8_t profile[kProfileSize];
  CmdStatus status =
      optwords::RefuseStrayOptions(kClass, "get", words) ? CMD_INVALID_PARAM : Gate(fn, words, &entry, profile);
  if (status == CMD_SUCCESS) status = DisplaySCMProfile(entry, profile, mode);
  else DisplayError(status, mode);
  if (status == CMD_SUCCESS) TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

CmdStatus PhysicalPortSCMProfileCmdsProcessor::CmdSetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdSetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  uint8_t profile[kProfileSize];
  // The options' values are the row's words: --restore's one word, and
  // --activation's policy, whose place among its words is its code.
  optwords::GivenWords given;
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.scmprofile", "set"), words, &given)
                         ? CMD_INVALID_PARAM
                         : Gate(fn, words, &entry, profile);
  const bool restore = given.Has("restore"), activation = given.Has("activation");
  if (status == CMD_SUCCESS && restore) profile[1] = 0;
  if (status == CMD_SUCCESS && activation) {
    if (restore) {
      TraceLogLevel(1, "%s::%s: Mutually exclusive parameters", kClass, fn);
      status = kStatusMutuallyExclusive;
    } else {
      profile[1] = 1;
      profile[2] = static_cast<uint8_t>(given.WordIndex("activation"));
    }
  }
  // Without an option there is nothing to change: the profile as read.
  if (status == CMD_SUCCESS && (restore || activation)) {
    ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
    if (!portcfg::WithLibraryOutput(kClass, fn, " before set",
                                    [&] { e = ZDUAPI_SetSCMRProfile(&entry->Device, profile); })) {
      status = CMD_FILE_NOT_FOUND;
    } else if (e != ZDUAPI_SUCCESS) {
      TraceLogLevel(1, "%s::%s: Update SCMR Profile failed err=%d", kClass, fn, static_cast<int>(e));
      status = FromLibrary(e, CMD_WRITE_FAILED);
    } else {
      status = ReadProfile(fn, &entry->Device, profile, "Get SCMR Profile failed after set");
    }
  }
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  status = DisplaySCMProfile(entry, profile, mode);
  if (status == CMD_SUCCESS) TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

CmdStatus PhysicalPortSCMProfileCmdsProcessor::DisplaySCMProfile(const CoreProtocolEntry *entry,
                                                                 const uint8_t *profile, int mode) {
  const char *fn = "DisplaySCMProfile";
  portscm::DisplayText text(kTextSize, kClass, fn);
  if (!text.Allocated()) {
    TraceLogLevel(4, "%s::%s: Output memory alloc failed", kClass, fn);
    DisplayError(CMD_MEMORY_ERROR, mode);
    return CMD_MEMORY_ERROR;
  }
  text.PortLines(*entry);
  text.Line("      %s: %s\n", "HSCM Configuration Status", profile[0] == 0 ? cstr::kTrue : cstr::kFalse);
  text.Line("      %s: %s\n", "HSCM Profile Management", profile[1] == 0 ? kStrDriverSettings : kStrNvram);
  const std::string policy = grammar::WordAt(Policies(), profile[2]);
  text.Line("      %s: %s\n", "HSCM Profile Activation", policy.empty() ? cstr::kUnknown : policy.c_str());
  portscm::WriteTextDocument(*this, mode, kStrPortHSCMProfile, kStrCongestionProfile, kStrCongestionProfileList, text);
  return CMD_SUCCESS;
}

void PhysicalPortSCMProfileCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  portscm::WriteErrorDocument(*this, mode, kClass, kStrPortHSCMProfile, kStrCongestionProfile,
                              LookupStatusText(kErrorTexts, status));
}
