// Per-target link statistics: the counters of the target's statistics
// record as its port sees it.
#include "plugin/target/FCTargetStatsCmdsProcessor.h"

#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"
#include "plugin/target/FCTargetCmdsProcessor.h"

namespace {

// Prints six link error counters for one target, read fresh from the library on each get.
// CmdGetCommon resolves the target, has ReadTargetStatistics fill a local buffer and passes that
// buffer to DisplayTargetStats, which picks the counters out by offset. Errors from resolving and
// reading meet at a single DisplayError call, so one failed command shows one error.
constexpr char kClass[] = "FCTargetStatsCmdsProcessor";
constexpr char kDisplay[] = "DisplayTargetStats";
const TargetResultNames kNames = {kClass, "TargetStatistics", "Target Stats", "TargetStatsList"};

// The statuses for a disabled feature and a virtual port are absent because this command does not
// run CheckCongestionTarget, unlike the two congestion commands.
const StatusTexts kErrorTexts = {{CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND,
                                  CMD_NOT_SUPPORTED_ADAPTER, CMD_STATS_READ_ERROR, CMD_MEMORY_ERROR},
                                 {{targetcmd::kStatusDriverNotSupported, targetcmd::kStrDriverNotSupported}}};

const VerbRow kVerbs[] = {
    {"get", "{verb} [port identifier]", "CmdGet", CMD_WORKER(&FCTargetStatsCmdsProcessor::CmdGetCommon)},
};
const VerbTable kVerbTable = MakeVerbTable("target.stats", "FCTargetStatsCmdsProcessor", "FC Target stats", kVerbs);

}  // namespace

FCTargetStatsCmdsProcessor::FCTargetStatsCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : TableNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(FCTargetStatsCmdsProcessor), &kVerbTable) {}

CmdStatus FCTargetStatsCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  SDMTarget *target = nullptr;
  CmdStatus status = optwords::RefuseStrayOptions(kClass, "get", words)
                         ? CMD_INVALID_PARAM
                         : FCTargetCmdsProcessor::GetTargetFromTargetString(words, &entry, &target);
  // Left unset here: ReadTargetStatistics clears it before the request, and it is read only after
  // status has stayed CMD_SUCCESS.
  uint8_t result[targetcmd::kTargetStatsSize];
  if (status == CMD_SUCCESS) {
    bool opened = false;
    uint32_t e = targetcmd::ReadTargetStatistics(kClass, fn, entry, target, result, &opened);
    // This test comes first because e is also 0 when the request was never made, which would
    // otherwise pass for a good read.
    if (!opened) {
      status = CMD_FILE_NOT_FOUND;
    } else if (e != 0) {
      TraceLogLevel(1, "%s::%s: Get Port Stats FC failed err=%d", kClass, fn, static_cast<int>(e));
      status = CMD_STATS_READ_ERROR;
    }
  }
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  status = DisplayTargetStats(target, result, mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

CmdStatus FCTargetStatsCmdsProcessor::DisplayTargetStats(const SDMTarget *target,
                                                         const uint8_t (&result)[targetcmd::kTargetStatsSize],
                                                         int mode) {
  // The order is that of the words in the record, since a label's index also gives its counter's
  // offset.
  static const char *const kLabels[] = {"Link Failure Count",
                                        "Loss Of Sync Count",
                                        "Loss Of Signal Count",
                                        "Primitive Sequence Protocol Error Count",
                                        "Invalid Transmission Word Count",
                                        "Invalid CRC Count"};
  return DisplayInfoDocument(*this, kNames, kDisplay, mode, [&] {
    InfoText out{kClass, kDisplay, {}};
    targetcmd::IdentityLines(out, target);
    // Label i belongs to the 32-bit word at 24 + 4 * i: index 0 reads offset 24 and index 5,
    // "Invalid CRC Count", reads 44. These are the offsets TargetSCMStatsText uses for the same
    // labels. The bound must stay equal to the number of labels.
    for (size_t i = 0; i < 6; ++i)
      out.Line("      %s: %u\n", kLabels[i], targetcmd::StatisticsWord(result, 24 + 4 * i));
    return out.text;
  });
}

void FCTargetStatsCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  DisplayTargetError(*this, kNames, kErrorTexts, status, mode);
}
