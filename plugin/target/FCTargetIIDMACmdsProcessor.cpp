// Per-target maximum link speed: the speed words, the clamping to the
// port's speeds, the get and set workers and their document.
#include "plugin/target/FCTargetIIDMACmdsProcessor.h"

#include "plugin/port/PortConfigSupport.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"
#include "plugin/target/FCTargetCmdsProcessor.h"
#include "plugin/target/TargetCommandSupport.h"

namespace {

// Reads and sets the speed limit for one target. Three scales meet here: the speed word a user
// types, the library's code and a rank that can be compared with the port's supported-speed bits;
// kSpeeds ties them together. Both workers resolve the target, refuse virtual ports and read the
// current code through ReadSpeed. Get then clamps the code for display, while set checks the
// wanted speed against the port first and writes only when it differs from the current one.
constexpr char kClass[] = "FCTargetIIDMACmdsProcessor";
constexpr char kDisplay[] = "DisplayTargetIIDMA";
const TargetResultNames kNames = {kClass, "TargetIIDMAInformation", "Target IIDMA Info", "TargetIIDMAInfoList"};
constexpr size_t kPortSupportedSpeed = 64;  // port property: supported-speed bits
constexpr CmdStatus kStatusReadOnly = 8;
constexpr CmdStatus kStatusSetFailed = 20;

const StatusTexts kErrorTexts = {
    {CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_NOT_SUPPORTED_ADAPTER,
     CMD_MEMORY_ERROR, CMD_NOT_SUPPORTED_VPORT},
    {{kStatusReadOnly, "Failed, Read-Only feature for this adapter"},
     {CMD_READ_FAILED, "Failed, IIDMA read failed"},
     {kStatusSetFailed, "Failed, IIDMA set failed"},
     {targetcmd::kStatusSpeedNotSupported, "Failed, Speed not supported for this adapter"}}};

// The speeds in the order of set's speed words (1_Gbps up to 64_Gbps): a
// speed is shown and given by its word.
struct SpeedRow {
  int code;
  int rank;  // 0: never compared
};
// A row's position is the index of its word in the grammar, so rows and speed words must keep the
// same order. The rank is held apart from the code because the port's bits translate to ranks, not
// to codes.
const SpeedRow kSpeeds[] = {{1, 1}, {2, 2}, {4, 3}, {8, 4}, {16, 0}, {22, 5}, {50, 6}, {100, 7}};
constexpr size_t kSpeedCount = sizeof kSpeeds / sizeof kSpeeds[0];

// Both lookups are used unchecked, so the grammar must keep a "speed" parameter on the set verb of
// target.iidma.
const grammar::Param &SpeedWords() { return *grammar::FindParam(grammar::VerbOf("target.iidma", "set"), "speed"); }

const SpeedRow *RowOfCode(int code) {
  for (const SpeedRow &r : kSpeeds)
    if (r.code == code) return &r;
  return nullptr;
}

// Rank 0 marks a code that is never compared, so it is not matched: asking for rank 0 gives code
// 0, not 16.
int CodeOfRank(int rank) {
  for (const SpeedRow &r : kSpeeds)
    if (r.rank != 0 && r.rank == rank) return r.code;
  return 0;
}

uint8_t SupportedSpeeds(const CoreProtocolEntry *entry) { return entry->Device.DevicePortProperty[kPortSupportedSpeed]; }

// The target's current code through the library: 0, 19 or 13.
CmdStatus ReadSpeed(const char *fn, CoreProtocolEntry *entry, const SDMTarget *target, int *code) {
  ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
  // The library picks the target by its position under the port, not by pointer.
  const int position = targetcmd::TargetPosition(entry, target);
  // Two failures are told apart: false from the wrapper itself gives CMD_FILE_NOT_FOUND, while an
  // error of the library call, carried out of the lambda in e, gives CMD_READ_FAILED.
  if (!portcfg::WithLibraryOutput(kClass, fn, "", [&] { e = ZDUAPI_GetTargetLinkSpeed(&entry->Device, position, code); }))
    return CMD_FILE_NOT_FOUND;
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Get target link speed failed err=%d", kClass, fn, static_cast<int>(e));
    return CMD_READ_FAILED;
  }
  return CMD_SUCCESS;
}

}  // namespace

std::string IIDMASpeedWord(int code) {
  const SpeedRow *r = RowOfCode(code);
  // The distance from the start of the table is the row's index, which is also the index of its
  // word.
  return r ? grammar::WordAt(SpeedWords(), static_cast<size_t>(r - kSpeeds)) : cstr::kUnknown;
}

int IIDMASpeedRank(int code) {
  const SpeedRow *r = RowOfCode(code);
  return r ? r->rank : 0;
}

// The rows run from the highest bit down, so the first hit is the port's maximum: bits 0x30 match
// 0x20 first and give rank 5. Bit 0x04 has no row, so on its own it gives 0.
int PortMaxSpeedRank(uint8_t bits) {
  static const struct {
    uint8_t bit;
    int rank;
  } kBits[] = {{0x80, 7}, {0x40, 6}, {0x20, 5}, {0x10, 4}, {0x08, 3}, {0x02, 2}, {0x01, 1}};
  for (const auto &b : kBits)
    if (bits & b.bit) return b.rank;
  return 0;
}

// Changes only what is shown, not the target's setting. Code 100 has rank 7; on a port with bits
// 0x30 the maximum is rank 5, so code 22 is returned.
int ShownIIDMACode(int code, uint8_t supportedSpeeds) {
  const int rank = IIDMASpeedRank(code);
  if (rank == 0) return code;
  const int max = PortMaxSpeedRank(supportedSpeeds);
  if (rank <= max) return code;
  TraceLogLevel(1, "%s::%s: Got TgtSpeed %d > MaxSpeed %d", kClass, "CmdGetCommon", rank, max);
  // When the port reports no ranked speed, max is 0 and the result is code 0, which IIDMASpeedWord
  // shows as Unknown.
  return CodeOfRank(max);
}

bool IIDMASpeedOfWord(const std::string &word, int *code, int *rank) {
  const int place = grammar::WordIndex(SpeedWords(), word);
  // The upper bound guards the table should the grammar ever have more speed words than there are
  // rows. The outputs are left alone on failure.
  if (place < 0 || static_cast<size_t>(place) >= kSpeedCount) return false;
  *code = kSpeeds[place].code;
  *rank = kSpeeds[place].rank;
  return true;
}

namespace {

const VerbRow kVerbs[] = {
    {"get", "{verb} [port identifier]", "CmdGet", CMD_WORKER(&FCTargetIIDMACmdsProcessor::CmdGetCommon)},
    {"set", "{verb} [target identifier] [{speed}]", "CmdSet", CMD_WORKER(&FCTargetIIDMACmdsProcessor::CmdSetCommon)},
};
const VerbTable kVerbTable = MakeVerbTable("target.iidma", "FCTargetIIDMACmdsProcessor", "FC Target iidma", kVerbs);

}  // namespace

FCTargetIIDMACmdsProcessor::FCTargetIIDMACmdsProcessor(HBA_NAMESPACE_PARAMS)
    : TableNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(FCTargetIIDMACmdsProcessor), &kVerbTable) {}

CmdStatus FCTargetIIDMACmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  SDMTarget *target = nullptr;
  CmdStatus status = optwords::RefuseStrayOptions(kClass, "get", words)
                         ? CMD_INVALID_PARAM
                         : FCTargetCmdsProcessor::GetTargetFromTargetString(words, &entry, &target);
  int code = 0;
  // The entry is set only when the resolver succeeded, so the status has to be tested before it is
  // used.
  if (status == CMD_SUCCESS && portcfg::IsVirtualPort(entry->Device)) {
    TraceLogLevel(1, "%s::%s: Command not supported for vport", kClass, fn);
    status = CMD_NOT_SUPPORTED_VPORT;
  }
  if (status == CMD_SUCCESS) status = ReadSpeed(fn, entry, target, &code);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  status = DisplayTargetIIDMA(target, ShownIIDMACode(code, SupportedSpeeds(entry)), mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

CmdStatus FCTargetIIDMACmdsProcessor::CmdSetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdSetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  SDMTarget *target = nullptr;
  // The checks below form one chain in which the first refusal decides the status. Target, virtual
  // port and adapter family come before the speed word, so a read-only adapter answers 8 even when
  // the word is wrong or absent.
  CmdStatus status = FCTargetCmdsProcessor::GetTargetFromTargetString(words, &entry, &target);
  int code = 0, rank = 0, current = 0;
  if (status == CMD_SUCCESS && portcfg::IsVirtualPort(entry->Device)) {
    TraceLogLevel(1, "%s::%s: Command not supported for vport", kClass, fn);
    status = CMD_NOT_SUPPORTED_VPORT;
  } else if (status == CMD_SUCCESS && IsCnaFamily(ChipPropertyOf(entry->Device.DeviceChipProperty))) {
    TraceLogLevel(1, "%s::%s: Command not supported for this adapter", kClass, fn);
    status = kStatusReadOnly;
  } else if (status == CMD_SUCCESS && (optwords::RefuseWords(kClass, grammar::VerbOf("target.iidma", "set"), words) ||
                                       words.size() < 2 || !IIDMASpeedOfWord(words[1], &code, &rank))) {
    TraceLogLevel(1, "%s::%s: Invalid speed %s", kClass, fn, words.size() < 2 ? "(none)" : words[1].c_str());
    if (!optwords::ReportMissingWord(kClass, grammar::VerbOf("target.iidma", "set"), words) && words.size() >= 2)
      optwords::ReportRefusal(kClass, words[1], "word not understood");
    status = CMD_INVALID_PARAM;
  } else if (status == CMD_SUCCESS && (rank == 0 || PortMaxSpeedRank(SupportedSpeeds(entry)) < rank)) {
    TraceLogLevel(1, "%s::%s: speed not supported for this adapter", kClass, fn);
    status = targetcmd::kStatusSpeedNotSupported;
  }
  // The current speed is read first; if that fails, the set is not attempted.
  if (status == CMD_SUCCESS) status = ReadSpeed(fn, entry, target, &current);
  // A target already at the wanted speed is not written to, and the command still succeeds.
  if (status == CMD_SUCCESS && current != code) {
    ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
    const int position = targetcmd::TargetPosition(entry, target);
    if (!portcfg::WithLibraryOutput(kClass, fn, "",
                                    [&] { e = ZDUAPI_SetTargetLinkSpeed(&entry->Device, position, code); })) {
      status = CMD_FILE_NOT_FOUND;
    } else if (e != ZDUAPI_SUCCESS) {
      TraceLogLevel(1, "%s::%s: Set target link speed failed err=%d", kClass, fn, static_cast<int>(e));
      status = kStatusSetFailed;
    }
  }
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  // The requested code is shown without clamping, as its rank has already been checked against the
  // port's maximum.
  status = DisplayTargetIIDMA(target, code, mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

CmdStatus FCTargetIIDMACmdsProcessor::DisplayTargetIIDMA(const SDMTarget *target, int code, int mode) {
  return DisplayInfoDocument(*this, kNames, kDisplay, mode, [&] {
    InfoText out{kClass, kDisplay, {}};
    targetcmd::IdentityLines(out, target);
    out.Line("      %s: %s\n", "Target Maximum Link Speed", IIDMASpeedWord(code).c_str());
    return out.text;
  });
}

void FCTargetIIDMACmdsProcessor::DisplayError(CmdStatus status, int mode) {
  DisplayTargetError(*this, kNames, kErrorTexts, status, mode);
}
