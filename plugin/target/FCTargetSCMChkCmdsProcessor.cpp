// Per-target congestion state: the state bytes of the target's record, once
// the port is known to run congestion management.
#include "plugin/target/FCTargetSCMChkCmdsProcessor.h"

#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"
#include "plugin/target/FCTargetCmdsProcessor.h"
#include "plugin/target/TargetCommandSupport.h"

namespace {

// Answers the get verb of scmchk by resolving one target, checking that its adapter, driver and
// port can report congestion, and printing the state bytes already held in the target's record.
// CmdGetCommon runs these steps in order and passes the entry and target to DisplayTargetSCMChk,
// which puts TargetSCMChkText into the result document. A failure before the display goes to
// DisplayError and is also the return value. The text itself needs no statistics request.
constexpr char kClass[] = "FCTargetSCMChkCmdsProcessor";
constexpr char kDisplay[] = "DisplayTargetSCMChk";
const TargetResultNames kNames = {kClass, "TargetHSCMInformation", "Target HSCM Status", "TargetHSCMStatusList"};

// Covers each status CheckCongestionTarget can return. The two in the second list carry wording
// shared with the scmstats command.
const StatusTexts kErrorTexts = {
    {CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_NOT_SUPPORTED_BY_SWITCH, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND,
     CMD_NOT_SUPPORTED_ADAPTER, CMD_MEMORY_ERROR, CMD_NOT_SUPPORTED_VPORT, CMD_FEATURE_DISABLED},
    {{CMD_READ_FAILED, targetcmd::kStrHSCMReadError},
     {targetcmd::kStatusDriverNotSupported, targetcmd::kStrDriverNotSupported}}};

}  // namespace

std::string TargetSCMChkText(const CoreProtocolEntry *entry, const SDMTarget *t) {
  const ZDUAPISDMDevice &device = entry->Device;
  InfoText out{kClass, kDisplay, {}};
  targetcmd::IdentityLines(out, t);
  out.Line("      %s: %s\n", "Congestion Current State", targetcmd::CongestionStateWord(sdm::CongestionState(t)));
  out.Line("      %s: %s\n", "Link Integrity Events", sdm::LinkIntegrityEvents(t) ? cstr::kYes : cstr::kNo);
  out.Line("      %s: %u\n", "Seconds Since Last Event", sdm::SecondsSinceEvent(t));
  // This word and the next depend on the device as well as the byte: lane state 2 reads "Normal"
  // on a Dovo family chip but kNa on others.
  out.Line("      %s: %s\n", "Virtual Lane", targetcmd::VirtualLaneWord(device, sdm::VirtualLaneState(t)));
  out.Line("      %s: %s\n", "I/O Throttling", targetcmd::IoThrottlingWord(device, sdm::IoThrottleState(t)));
  return out.text;
}

namespace {

const VerbRow kVerbs[] = {
    {"get", "{verb} [port identifier]", "CmdGet", CMD_WORKER(&FCTargetSCMChkCmdsProcessor::CmdGetCommon)},
};
const VerbTable kVerbTable = MakeVerbTable("target.scmchk", "FCTargetSCMChkCmdsProcessor", "FC Target scmchk", kVerbs);

}  // namespace

FCTargetSCMChkCmdsProcessor::FCTargetSCMChkCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : TableNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(FCTargetSCMChkCmdsProcessor), &kVerbTable) {}

CmdStatus FCTargetSCMChkCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  SDMTarget *target = nullptr;
  // Stray options are refused before the resolver runs, which leaves entry and target null, so
  // neither may be used until status is CMD_SUCCESS.
  CmdStatus status = optwords::RefuseStrayOptions(kClass, "get", words)
                         ? CMD_INVALID_PARAM
                         : FCTargetCmdsProcessor::GetTargetFromTargetString(words, &entry, &target);
  // Only the kDriverScmV2 bit is accepted here, while scmstats takes either generation. A driver
  // with kDriverScm alone therefore ends in kStatusDriverNotSupported.
  if (status == CMD_SUCCESS)
    status = targetcmd::CheckCongestionTarget(kClass, fn, &entry->Device, targetcmd::kDriverScmV2);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  status = DisplayTargetSCMChk(entry, target, mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

CmdStatus FCTargetSCMChkCmdsProcessor::DisplayTargetSCMChk(const CoreProtocolEntry *entry, const SDMTarget *target,
                                                           int mode) {
  return DisplayInfoDocument(*this, kNames, kDisplay, mode, [&] { return TargetSCMChkText(entry, target); });
}

void FCTargetSCMChkCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  DisplayTargetError(*this, kNames, kErrorTexts, status, mode);
}
