// Per-target congestion statistics: the target's registration with the
// counters of its statistics record, or its entry of the port's congestion
// statistics list.
#include "plugin/target/FCTargetSCMStatsCmdsProcessor.h"

#include <cstring>

#include "diag/ScmrStats.h"
#include "plugin/port/PortConfigSupport.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"
#include "plugin/target/FCTargetCmdsProcessor.h"

namespace {

// Prints congestion statistics for one target in one of two layouts, chosen by the driver's
// attribute bits. CmdGetCommon resolves the target and runs the congestion check, then either
// reads a fixed-size statistics record for TargetSCMStatsText or lets GetScmrStatistics fetch a
// linked list for TargetSCMStatsV2Text. The record lives in a local buffer, but the list is
// allocated by the library and has to be freed after its text has been built. Failures to resolve,
// check or read are shown through DisplayError and returned.
constexpr char kClass[] = "FCTargetSCMStatsCmdsProcessor";
constexpr char kDisplay[] = "DisplayTargetSCMStats";
constexpr char kDisplayV2[] = "DisplayTargetSCMStatsV2";
const TargetResultNames kNames = {kClass, "TargetHSCMStatistics", "Target HSCM Stats", "TargetHSCMStatsList"};
const char kDash[] = "      -----------------------------------\n";

const StatusTexts kErrorTexts = {
    {CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_NOT_SUPPORTED_BY_SWITCH, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND,
     CMD_NOT_SUPPORTED_ADAPTER, CMD_STATS_READ_ERROR, CMD_MEMORY_ERROR, CMD_NOT_SUPPORTED_VPORT, CMD_FEATURE_DISABLED},
    {{CMD_READ_FAILED, targetcmd::kStrHSCMReadError},
     {targetcmd::kStatusListClearError, "Failed, Statistics list clear error"},
     {targetcmd::kStatusDriverNotSupported, targetcmd::kStrDriverNotSupported}}};

// Registration members of the discovered-target property.
enum : size_t {
  // Byte offsets into DiscTargetProperty. The flags, the two event types and the delivery reason
  // are read as 16 bits, the threshold and the period as 32, so the threshold fills bytes 36 to 39
  // and the delivery reason follows at 40. The width is chosen at the point of reading, so an
  // offset changed here needs its sdm::Get16 or sdm::Get32 call checked too.
  kRegistrationFlags = 30,
  kLinkEventType = 32,
  kLinkEventThreshold = 36,
  kDeliveryReason = 40,
  kPeerEventType = 42,
  kPeerEventPeriod = 44,
};

// Words of a value: index 0-6, then 15; any other value "Reserved".
struct WordTable {
  const char *words[7];
  const char *fifteen;
};
const WordTable kLinkEventWords = {{cstr::kUnknown, "Link Failure", "Loss Of Sync", "Loss Of Signal",
                                    "Primitive Sequence Protocol Error", "Invalid Transmission Word", "Invalid CRC"},
                                   "Device Specific"};
// Only values 0 to 2 have a word of their own here; 15 reads as reserved too, unlike in the other
// two tables.
const WordTable kDeliveryWords = {{cstr::kUnknown, "Timeout", "Unable To Route", cstr::kReserved, cstr::kReserved,
                                   cstr::kReserved, cstr::kReserved},
                                  cstr::kReserved};
const WordTable kPeerEventWords = {{"Clear", "Lost Credit", "Credit Stall", "Oversubscription", cstr::kReserved,
                                    cstr::kReserved, cstr::kReserved},
                                   "Device Specific"};

// The range test keeps the index inside the seven words, as the value comes straight from the
// target's property bytes. With kLinkEventWords, 2 gives "Loss Of Sync", 15 gives "Device
// Specific" and 9 gives the reserved word.
const char *Word(const WordTable &table, uint16_t value) {
  if (value < 7) return table.words[value];
  return value == 15 ? table.fifteen : cstr::kReserved;
}

// A row of the statistics record: the offset is in bytes from the start of the record, and the
// value is fetched only when the line is printed.
struct Counter32 {
  const char *label;
  size_t offset;
};

// Prints the rows in table order, whatever their offsets. StatisticsWord does no bounds check, so
// each offset plus four bytes must fit within kTargetStatsSize.
void Counters(InfoText &out, const uint8_t (&result)[targetcmd::kTargetStatsSize], const Counter32 *rows, size_t n) {
  for (size_t i = 0; i < n; ++i) out.Line("      %s: %u\n", rows[i].label, targetcmd::StatisticsWord(result, rows[i].offset));
}

// A row whose value has already been read, for the list entries, whose counters are named members
// instead of offsets.
struct Counter64 {
  const char *label;
  uint64_t value;
};

// The cast makes the argument match %llu on platforms where uint64_t is unsigned long.
void Counters(InfoText &out, std::initializer_list<Counter64> rows) {
  for (const Counter64 &c : rows) out.Line("      %s: %llu\n", c.label, static_cast<unsigned long long>(c.value));
}

}  // namespace

// Mixes two sources: the registration lines come from the target's DiscTargetProperty, the
// counters from the record just read. Each counter group follows the registered event type or
// reason it belongs to, so the order of the calls is the layout of the output.
std::string TargetSCMStatsText(const SDMTarget *t, const uint8_t (&result)[targetcmd::kTargetStatsSize]) {
  InfoText out{kClass, kDisplay, {}};
  targetcmd::IdentityLines(out, t);
  const uint8_t *p = t->DiscTargetProperty;
  const uint16_t flags = sdm::Get16(p, kRegistrationFlags);
  std::string registration;
  static const struct {
    uint16_t bit;
    const char *word;
  } kFlagWords[] = {{1u << 1, "Delivery, "}, {1u << 2, "Link Integrity, "}, {1u << 3, "Peer Congestion"}};
  // The first bit found starts the line with its label and later ones only append their word.
  // Flags of 0x0A, bits 1 and 3, give "Congestion Notification: Delivery, Peer Congestion".
  for (const auto &f : kFlagWords) {
    if (!(flags & f.bit)) continue;
    if (registration.empty())
      FormatString(registration, "      %s: %s", "Congestion Notification", f.word);
    else
      registration += f.word;
  }
  if (flags == 0) FormatString(registration, "      %s: %s", "Congestion Notification", cstr::kNone);
  out.Line("%s\n", registration.c_str());
  out.Line("      %s: %s\n", "Link Event Type", Word(kLinkEventWords, sdm::Get16(p, kLinkEventType)));
  out.Line("      %s: %u (ms)\n", "Link Event Threshold", sdm::Get32(p, kLinkEventThreshold));
  // Rows stand in display order, not record order: the words at 104 and 108 are printed among
  // those at 24 to 44. Sorting the table by offset would reorder the output.
  static const Counter32 kLink[] = {{"Link Failure Count", 24},
                                    {"Link Unknown Event Count", 104},
                                    {"Loss Of Sync Count", 28},
                                    {"Loss Of Signal Count", 32},
                                    {"Link Device Specific Event Count", 108},
                                    {"Primitive Sequence Protocol Error Count", 36},
                                    {"Invalid Transmission Word Count", 40},
                                    {"Invalid CRC Count", 44}};
  Counters(out, result, kLink, sizeof kLink / sizeof kLink[0]);
  out.Line("      %s: %s\n", "Delivery Notification", Word(kDeliveryWords, sdm::Get16(p, kDeliveryReason)));
  // The delivery words at 48 to 60 and the peer words at 64 to 80 follow on directly from the link
  // words that end at 44.
  static const Counter32 kDelivery[] = {{"Delivery Failure Unknown Count", 48},
                                        {"Delivery Timeout Count", 52},
                                        {"Delivery Unable To Route Count", 56},
                                        {"Delivery Failure Device Specific Count", 60}};
  Counters(out, result, kDelivery, sizeof kDelivery / sizeof kDelivery[0]);
  out.Line("      %s: %s\n", "Peer Congestion Event Type", Word(kPeerEventWords, sdm::Get16(p, kPeerEventType)));
  out.Line("      %s: %u (ms)\n", "Peer Congestion Event Period", sdm::Get32(p, kPeerEventPeriod));
  static const Counter32 kPeer[] = {{"Peer Congestion Clear Count", 64},
                                    {"Peer Congestion Lost Credit Count", 68},
                                    {"Peer Congestion Credit Stall Count", 72},
                                    {"Peer Congestion Oversubscription Count", 76},
                                    {"Peer Congestion Device Specific Count", 80}};
  Counters(out, result, kPeer, sizeof kPeer / sizeof kPeer[0]);
  return out.text;
}

// Finds the target's entry in the port's list and prints its counters in two titled blocks. The
// list is only read, and a null list is treated like one without a match.
std::string TargetSCMStatsV2Text(const SDMTarget *t, const ScmrStatsEntry *list) {
  InfoText out{kClass, kDisplayV2, {}};
  targetcmd::IdentityLines(out, t);
  // The first entry is the port's own.
  const ScmrStatsEntry *e = list ? list->pNext : nullptr;
  // Both names have to match, because several ports of one node can share a node name. The walk
  // starts after the head entry and ends with e null when nothing matches.
  while (e && (memcmp(e->NodeWWN, sdm::NodeWwn(t), 8) != 0 || memcmp(e->PortWWN, sdm::PortWwn(t), 8) != 0))
    e = e->pNext;
  // A missing entry is not an error: the text then holds just the identity lines, and only the
  // trace tells why no counters follow.
  if (!e) {
    TraceLogLevel(4, "%s::%s: No matching target found in SCM V2 stats", kClass, kDisplayV2);
    return out.text;
  }
  out.Line("%s", kDash);
  out.Line("      Congestion Mitigation\n");
  out.Line("%s", kDash);
  // The braced rows select the Counter64 overload, and the values are copied out of the entry
  // before the call.
  Counters(out, {{"Cleared Congestion Count", e->ClearedCongestionCount},
                 {"Throttled Up Count", e->ThrottleUpCount},
                 {"Throttled Down Count", e->ThrottleDownCount},
                 {"Bottomed Out Count", e->BottomOutCount},
                 {"Returned Busy Count", e->ReturnedBusyCount}});
  out.Line("%s", kDash);
  out.Line("      Rx Fabric Performance Impact \n");
  out.Line("      Notifications\n");
  out.Line("%s", kDash);
  // The peer congestion counters are labelled here without the word "Peer" that TargetSCMStatsText
  // puts before them, so a reader of the output cannot use the same labels for both layouts.
  Counters(out, {{"Link Failure Count", e->LinkFailureCount},
                 {"Link Unknown Event Count", e->LinkUnknownEvent},
                 {"Loss Of Sync Count", e->LossOfSyncCount},
                 {"Loss Of Signal Count", e->LossOfSignalCount},
                 {"Link Device Specific Event Count", e->LinkDeviceSpecificEvent},
                 {"Primitive Sequence Protocol Error Count", e->PrimitiveSeqProtocolErrorCount},
                 {"Invalid Transmission Word Count", e->InvalidTransmissionWordCount},
                 {"Invalid CRC Count", e->InvalidCRCCount},
                 {"Link Uncorrectable FEC Count", e->LinkUncorrectableFECCount},
                 {"Congestion Clear Count", e->PeerCongestionClear},
                 {"Congestion Lost Credit Count", e->PeerCongestionLostCredit},
                 {"Congestion Credit Stall Count", e->PeerCongestionCreditStall},
                 {"Congestion Oversubscription Count", e->PeerCongestionOversubscription},
                 {"Congestion Device Specific Count", e->PeerCongestionDeviceSpecific},
                 {"PUN Count", e->PUNCount}});
  return out.text;
}

namespace {

const VerbRow kVerbs[] = {
    {"get", "{verb} [port identifier]", "CmdGet", CMD_WORKER(&FCTargetSCMStatsCmdsProcessor::CmdGetCommon)},
};
const VerbTable kVerbTable =
    MakeVerbTable("target.scmstats", "FCTargetSCMStatsCmdsProcessor", "FC Target scmstats", kVerbs);

}  // namespace

FCTargetSCMStatsCmdsProcessor::FCTargetSCMStatsCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : TableNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(FCTargetSCMStatsCmdsProcessor), &kVerbTable) {}

CmdStatus FCTargetSCMStatsCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  SDMTarget *target = nullptr;
  // The resolver is skipped when a stray option is found, so both pointers stay null on that path
  // and the status test below must come before their first use.
  CmdStatus status = optwords::RefuseStrayOptions(kClass, "get", words)
                         ? CMD_INVALID_PARAM
                         : FCTargetCmdsProcessor::GetTargetFromTargetString(words, &entry, &target);
  // CheckCongestionTarget asks for at least one of the bits passed, so this mask admits drivers of
  // either generation.
  if (status == CMD_SUCCESS)
    status = targetcmd::CheckCongestionTarget(kClass, fn, &entry->Device, targetcmd::kDriverScm | targetcmd::kDriverScmV2);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  // The second generation wins when a driver reports both bits. The other branch therefore serves
  // drivers with kDriverScm alone, since the check above has refused those with neither.
  if (targetcmd::DriverAttributes(entry->Device) & targetcmd::kDriverScmV2) {
    status = GetScmrStatistics(entry, target, mode);
  } else {
    uint8_t result[targetcmd::kTargetStatsSize];
    bool opened = false;
    uint32_t e = targetcmd::ReadTargetStatistics(kClass, fn, entry, target, result, &opened);
    // Both results are needed: e starts at 0 inside ReadTargetStatistics, so a zero means success
    // only when opened is true. A false opened becomes CMD_FILE_NOT_FOUND, a non-zero e
    // CMD_STATS_READ_ERROR.
    if (!opened || e != 0) {
      TraceLogLevel(1, "%s::%s: Get Port Stats FC failed err=%d", kClass, fn, static_cast<int>(e));
      status = opened ? CMD_STATS_READ_ERROR : CMD_FILE_NOT_FOUND;
      DisplayError(status, mode);
      return status;
    }
    status = DisplayTargetSCMStats(target, result, mode);
  }
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

// Fetches the list, displays the target's entry and frees the list, showing its own errors so that
// CmdGetCommon only has to pass the status on.
CmdStatus FCTargetSCMStatsCmdsProcessor::GetScmrStatistics(CoreProtocolEntry *entry, const SDMTarget *target,
                                                           int mode) {
  const char *fn = "CmdGetCommon";
  ScmrStatsEntry *list = nullptr;
  ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
  // The list is the caller's to free whatever the answer; a failed free is
  // told in the trace, after the document has been written.
  auto freeList = [&]() -> CmdStatus {
    ZDUAPI_STATUS f = ZDUAPI_SUCCESS;
    CmdStatus st = CMD_SUCCESS;
    // When the library output cannot be set up, the list is freed by a direct call so that it does
    // not leak, and the status becomes CMD_FILE_NOT_FOUND. A failed free replaces that with
    // kStatusListClearError.
    if (!portcfg::WithLibraryOutput(kClass, fn, "", [&] { f = ZDUAPI_FreeSCMRStatisticsList(list); })) {
      f = ZDUAPI_FreeSCMRStatisticsList(list);
      st = CMD_FILE_NOT_FOUND;
    }
    if (f != ZDUAPI_SUCCESS) {
      TraceLogLevel(1, "%s::%s: Free SCMR Statistics failed err=%d", kClass, fn, static_cast<int>(f));
      st = targetcmd::kStatusListClearError;
    }
    return st;
  };
  if (!portcfg::WithLibraryOutput(kClass, fn, "", [&] { e = ZDUAPI_GetSCMRStatisticsList(&entry->Device, &list); })) {
    DisplayError(CMD_FILE_NOT_FOUND, mode);
    return CMD_FILE_NOT_FOUND;
  }
  // Success with a null list counts as a read error. A list handed back along with an error is
  // still freed, and the result of that free is dropped so that the read error remains the one
  // reported.
  if (e != ZDUAPI_SUCCESS || !list) {
    TraceLogLevel(1, "%s::%s: Get SCMR Statistics failed err=%d", kClass, fn, static_cast<int>(e));
    if (list) freeList();
    DisplayError(CMD_STATS_READ_ERROR, mode);
    return CMD_STATS_READ_ERROR;
  }
  // The display has to finish before freeList runs, because the text is built from entries of this
  // list.
  CmdStatus status = DisplayTargetSCMStatsV2(target, list, mode);
  CmdStatus freed = freeList();
  // A display failure takes precedence over a failed free. The latter is returned without a second
  // document being written.
  return status != CMD_SUCCESS ? status : freed;
}

CmdStatus FCTargetSCMStatsCmdsProcessor::DisplayTargetSCMStats(const SDMTarget *target,
                                                               const uint8_t (&result)[targetcmd::kTargetStatsSize],
                                                               int mode) {
  return DisplayInfoDocument(*this, kNames, kDisplay, mode, [&] { return TargetSCMStatsText(target, result); });
}

CmdStatus FCTargetSCMStatsCmdsProcessor::DisplayTargetSCMStatsV2(const SDMTarget *target, const ScmrStatsEntry *list,
                                                                 int mode) {
  return DisplayInfoDocument(*this, kNames, kDisplayV2, mode, [&] { return TargetSCMStatsV2Text(target, list); });
}

void FCTargetSCMStatsCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  DisplayTargetError(*this, kNames, kErrorTexts, status, mode);
}
