/*
 * Shows a port's beacon state or switches it, as the two verbs get and set. Both workers first
 * check the words, then have CheckPort resolve the port and refuse unsuitable boards, and only
 * then reach the beacon through the library. A status stays CMD_SUCCESS as long as nothing has
 * failed, and the first failure skips the remaining steps and ends in DisplayError. Set reads the
 * state back after the change, so both verbs finish with ReadState and DisplayBeaconInfo. Library
 * calls run inside Redirected, which keeps their console output out of the command's own.
 */
#include "plugin/port/PhysicalPortBeaconCmdsProcessor.h"

#include <string>

#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
#include "plugin/port/PortConfigSupport.h"
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "zduapi/src/FCMezzAdapter.h"
#include "zduapi/src/zduapi.h"

namespace {

constexpr char kClass[] = "PhysicalPortBeaconCmdsProcessor";
constexpr char kStrBeaconInfo[] = "BeaconInfo";
constexpr char kStrBeaconState[] = "Beacon State";
constexpr char kStrBeaconReadFailed[] = "Failed, Beacon read failed";
constexpr char kStrBeaconUpdateFailed[] = "Failed, Beacon update failed";

// The first list holds statuses that carry no text here; the second gives the read and write
// failures their beacon wording. DisplayError looks up its text in this table.
const StatusTexts kStatusTexts = {
    {CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_NOT_SUPPORTED_ADAPTER,
     CMD_NOT_SUPPORTED_VPORT, CMD_MAINTENANCE_MODE},
    {{CMD_READ_FAILED, kStrBeaconReadFailed}, {CMD_WRITE_FAILED, kStrBeaconUpdateFailed}}};

// The beacon's states in the order of set's state words (ON, OFF); a
// state is shown by its word.
const int32_t kStates[] = {ZDUAPI_BEACON_ON, ZDUAPI_BEACON_OFF};
// The state words live in the grammar of set alone, and get borrows them to name what it read.
const grammar::Param &StateWords() { return *grammar::FindParam(grammar::VerbOf("port.beacon", "set"), "state"); }

// The inverse of the lookup in CmdSetCommon: the position in kStates is the position of the word.
// ZDUAPI_BEACON_OFF stands at index 1, so it yields the second state word. Reordering either list
// without the other would swap the meanings.
std::string StateText(int32_t state) {
  for (size_t i = 0; i < sizeof kStates / sizeof kStates[0]; ++i)
    if (kStates[i] == state) return grammar::WordAt(StateWords(), i);
  // A value the library reports that is neither on nor off is still displayed, as the unknown
  // text, and is not an error.
  return cstr::kUnknown;
}

using portcfg::FromLibrary;

// One library call with its console output sent to the library output file.
bool Redirected(const char *fn, const char *before, const std::function<void()> &call) {
  return portcfg::WithLibraryOutput(kClass, fn, (std::string(" before ") + before).c_str(), call);
}

// The checks of both workers: the port, not virtual, not a mezzanine board,
// of a family with a beacon. 0 or the status to show.
CmdStatus CheckPort(const char *fn, CmdWords &words, CoreProtocolEntry **entry) {
  // Must come first: it fills *entry, which the lines below dereference, and a virtual port is
  // refused here.
  CmdStatus status = portcmd::ResolvePort(kClass, fn, words, portcmd::VirtualPort::kRefuse, entry);
  if (status != CMD_SUCCESS) return status;
  ZDUAPISDMDevice *port = &(*entry)->Device;
  uint8_t mezzanine = 0;
  ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
  // The redirection result is tested before e, because e starts as ZDUAPI_SUCCESS and would look
  // like a good answer if the call had not run.
  if (!Redirected(fn, "Mezz adapter check", [&] { e = ZDUAPI_IsMezzAdapter(port, &mezzanine); }))
    return CMD_FILE_NOT_FOUND;
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Mezz adapter check failed err=%d", kClass, fn, static_cast<int>(e));
    return CMD_READ_FAILED;
  }
  const HbaDeviceChipProperty chip = ChipPropertyOf(port->DeviceChipProperty);
  // A mezzanine board is refused even when its chip family is in the list.
  if (mezzanine == 1 || !(IsVcx4GbFamily(chip) || IsVcx8GbFamily(chip) || IsVcx16GbFamily(chip) ||
                          IsSarnickFamily(chip) || IsVarekFamily(chip) || IsDovoFamily(chip))) {
    TraceLogLevel(1, "%s::%s: Command not supported for this adapter", kClass, fn);
    // A mezzanine board is a definite refusal. For a family mismatch the helper gets the port as
    // well, since a chip property that was not read would also match no family.
    return mezzanine == 1 ? CMD_NOT_SUPPORTED_ADAPTER : portcmd::NotSupportedUnlessUnread(kClass, fn, *port);
  }
  return CMD_SUCCESS;
}

// Reads the beacon state; 0 or the status to show.
CmdStatus ReadState(const char *fn, ZDUAPISDMDevice *port, const char *trace, int32_t *state) {
  ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
  // The lambda captures e and state by reference, so both are filled when Redirected returns true;
  // false means the library output file could not be used.
  if (!Redirected(fn, "Beacon read", [&] { e = ZDUAPI_GetAdapterBeaconStatus(port, state); }))
    return CMD_FILE_NOT_FOUND;
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: %s err=%d", kClass, fn, trace, static_cast<int>(e));
    // CMD_READ_FAILED is the fallback status; maintenance mode is reported as its own status.
    return FromLibrary(e, CMD_READ_FAILED);
  }
  return CMD_SUCCESS;
}

const VerbRow kVerbs[] = {
    {"get", "{verb}", "CmdGet", CMD_WORKER(&PhysicalPortBeaconCmdsProcessor::CmdGetCommon)},
    {"set", "{verb}", "CmdSet", CMD_WORKER(&PhysicalPortBeaconCmdsProcessor::CmdSetCommon)},
};
// Built from kVerbs, so it has to stay below that array: objects in one source file are
// initialized in the order of their definition.
const VerbTable kVerbTable = MakeVerbTable("port.beacon", kClass, "Beacon", kVerbs);

}  // namespace

PhysicalPortBeaconCmdsProcessor::PhysicalPortBeaconCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : PortChildNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortBeaconCmdsProcessor)) {
  UseVerbTable(kVerbTable);
}

CmdStatus PhysicalPortBeaconCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  int32_t state = -1;
  // Stray options are refused before the port is resolved, so a mistyped command makes no library
  // call here.
  CmdStatus status =
      optwords::RefuseStrayOptions(kClass, "get", words) ? CMD_INVALID_PARAM : CheckPort(fn, words, &entry);
  // entry is only dereferenced once CheckPort has succeeded; before that it may still be null.
  if (status == CMD_SUCCESS) status = ReadState(fn, &entry->Device, "Get Beacon Info failed", &state);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  DisplayBeaconInfo(state, mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortBeaconCmdsProcessor::CmdSetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdSetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  // The words as a whole are checked against the grammar first, the port second and the state word
  // last, so a port that cannot be used is reported ahead of a missing state word.
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.beacon", "set"), words)
                         ? CMD_INVALID_PARAM
                         : CheckPort(fn, words, &entry);
  int32_t requested = -1;
  if (status == CMD_SUCCESS) {
    // words[0] is the port identifier and words[1] the state. A missing state becomes an empty
    // string, which avoids reading past the end of the vector.
    const char *word = words.size() > 1 ? words[1].c_str() : "";
    TraceLogLevel(1, "%s::%s: Beacon_Status=%s", kClass, fn, word);
    const int place = grammar::WordIndex(StateWords(), word);
    if (place >= 0) {
      // WordIndex gives the place in the grammar's list, which indexes kStates directly: the first
      // word, ON, gives 0 and so ZDUAPI_BEACON_ON.
      requested = kStates[place];
    } else {
      TraceLogLevel(1, "%s::%s: invalid parameter", kClass, fn);
      // A word that was left out is reported as missing; only when that is not the case is the
      // given word named together with the accepted ones.
      if (!optwords::ReportMissingWord(kClass, grammar::VerbOf("port.beacon", "set"), words))
        optwords::ReportRefusal(kClass, word, "word not understood (" + grammar::JoinedWords(StateWords(), ", ") + ")");
      status = CMD_INVALID_PARAM;
    }
  }
  if (status == CMD_SUCCESS) {
    ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
    if (!Redirected(fn, "Beacon read", [&] { e = ZDUAPI_UpdateAdapterBeaconStatus(&entry->Device, requested); })) {
      status = CMD_FILE_NOT_FOUND;
    } else if (e != ZDUAPI_SUCCESS) {
      TraceLogLevel(1, "%s::%s: Get Beacon Info failed err=%d", kClass, fn, static_cast<int>(e));
      status = FromLibrary(e, CMD_WRITE_FAILED);
    }
  }
  int32_t state = -1;
  // The state shown comes from the port and is not an echo of the requested word. If this read
  // fails, the command returns an error although the update call before it succeeded.
  if (status == CMD_SUCCESS) status = ReadState(fn, &entry->Device, "Get Beacon Info read failed", &state);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  DisplayBeaconInfo(state, mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

void PhysicalPortBeaconCmdsProcessor::DisplayBeaconInfo(int32_t state, int mode) {
  const char *fn = "DisplayBeaconInfo";
  BeginOutput(mode);
  BeginStructure(kStrBeaconInfo);
  WriteStringField(cstr::kMessage, cstr::kSuccess);
  TraceLogLevel(1, "%s::%s: %s=%s", kClass, fn, cstr::kMessage, cstr::kSuccess);
  // Kept in a named string so that the pointer from c_str() stays valid for both the field and the
  // trace.
  const std::string stateText = StateText(state);
  WriteStringField(kStrBeaconState, stateText.c_str());
  TraceLogLevel(1, "%s::%s: %s=%s", kClass, fn, kStrBeaconState, stateText.c_str());
  EndStructure();
  EndOutput();
}

void PhysicalPortBeaconCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  // Uses the same structure and state field names as DisplayBeaconInfo, so output of a failed
  // command keeps the names of a successful one.
  static const ErrorDocument kDoc = {kClass, kStrBeaconInfo, nullptr, kStrBeaconState, false, false};
  WriteErrorDocument(*this, mode, kDoc, LookupStatusText(kStatusTexts, status));
}
