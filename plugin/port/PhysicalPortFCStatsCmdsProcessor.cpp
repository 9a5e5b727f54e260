// The port statistics namespace: get and reset with their text twins.
#include "plugin/port/PhysicalPortFCStatsCmdsProcessor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"

namespace {

constexpr char kClass[] = "PhysicalPortFCStatsCmdsProcessor";
constexpr char kStrFCStatistics[] = "FCStatistics";
constexpr char kStrResetFCStatistics[] = "ResetFCStatistics";
constexpr char kStrFCStats[] = "FCStats";
constexpr char kStrFCStatsList[] = "FCStatsList";
// The places of the kinds among get's kind words (Driver, Firmware).
constexpr int kKindDriver = 0, kKindFirmware = 1;
constexpr char kStrStatisticsClearError[] = "Failed, Statistics clear error";
constexpr size_t kTextSize = 2048;
constexpr size_t kSetSize = 6;
constexpr size_t kDriverFirstWord = 0;
constexpr size_t kFirmwareFirstWord = 6;
constexpr CmdStatus kStatusClearError = 39;

// Labels of the first twelve statistics words, in word order.
const char *const kCounterLabels[] = {
    "Controller Error Count",
    "Device Error Count",
    "IO Count",
    "Mega Bytes Count",
    "LIP Reset Count",
    "Interrupt Count",
    "Link Failure Count",
    "Loss Of Sync Count",
    "Loss Of Signal Count",
    "Primitive Sequence Protocol Error Count",
    "Invalid Transmission Word Count",
    "Invalid CRC Count",
};

const StatusTexts kStatsStatusTexts = {
    {CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_MEMORY_ERROR, CMD_MAINTENANCE_MODE},
    {{kStatusClearError, kStrStatisticsClearError}}};

uint32_t StatisticsWord(const ZDUAPISDMDevice &device, size_t word) {
  uint32_t value;
  memcpy(&value, device.DeviceStatistics + 4 * word, sizeof value);
  return value;
}

// The mode word (the second argument), "" when it is missing.
const char *ModeWord(const CmdWords &words) { return words.size() > 1 ? words[1].c_str() : ""; }

// Names a kind word that is missing or none of the verb's kind words
// ("Driver or Firmware").
void ReportKindWord(const std::string &word, const grammar::Verb &verb) {
  const grammar::Param *kind = grammar::FindParam(verb, "kind");
  const std::string words = kind ? grammar::JoinedWords(*kind, " or ") : "";
  if (word.empty())
    optwords::ReportCause(kClass, std::string("the statistics kind is missing (") + words + ")");
  else
    optwords::ReportRefusal(kClass, word, std::string("word not understood (") + words + ")");
}

const VerbRow kVerbs[] = {
    {"get", "{verb} [port identifier] [{kind}]", "CmdGet", CMD_WORKER(&PhysicalPortFCStatsCmdsProcessor::CmdGetCommon)},
    {"reset", "{verb} [port identifier]", "CmdReset", CMD_WORKER(&PhysicalPortFCStatsCmdsProcessor::CmdResetCommon)},
};
const VerbTable kVerbTable =
    MakeOlderVerbTable("port.stats", "PhysicalPortFCStatsCmdsProcessor", "port stats", kVerbs, 1);

}  // namespace

PhysicalPortFCStatsCmdsProcessor::PhysicalPortFCStatsCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : TableNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortFCStatsCmdsProcessor), &kVerbTable) {}

CmdStatus PhysicalPortFCStatsCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  static const char kFn[] = "CmdGetCommon";
  CoreProtocolEntry *entry = nullptr;
  const char *modeWord = "";
  CmdStatus status = ResolvePort(kFn, words, false, mode, &entry, &modeWord);
  if (status != CMD_SUCCESS) return status;
  if (optwords::RefuseStrayOptions(kClass, "get", words)) {
    DisplayError(CMD_INVALID_PARAM, mode);
    return CMD_INVALID_PARAM;
  }
  const grammar::Verb &get = grammar::VerbOf("port.stats", "get");
  const int kind = grammar::WordIndex(get, "kind", modeWord);
  if (kind == kKindDriver)
    status = DisplayFCDriverStats(entry, mode);
  else if (kind == kKindFirmware)
    status = DisplayFCFWStats(entry, mode);
  else {
    TraceLogLevel(1, "%s::%s: Invalid mode=%s", kClass, kFn, modeWord);
    ReportKindWord(modeWord, get);
    DisplayError(CMD_INVALID_PARAM, mode);
    return CMD_INVALID_PARAM;
  }
  TraceLogLevel(1, "%s::%s: Exiting", kClass, kFn);
  return status;
}

CmdStatus PhysicalPortFCStatsCmdsProcessor::DisplayFCDriverStats(const CoreProtocolEntry *entry, int mode) {
  return DisplayStatsSet("DisplayFCDriverStats", entry, kDriverFirstWord, mode);
}

CmdStatus PhysicalPortFCStatsCmdsProcessor::DisplayFCFWStats(const CoreProtocolEntry *entry, int mode) {
  return DisplayStatsSet("DisplayFCFWStats", entry, kFirmwareFirstWord, mode);
}

CmdStatus PhysicalPortFCStatsCmdsProcessor::DisplayStatsSet(const char *function, const CoreProtocolEntry *entry,
                                                            size_t firstWord, int mode) {
  TraceLogLevel(1, "%s::%s: Entered", kClass, function);
  char *text = static_cast<char *>(calloc(kTextSize, 1));
  if (!text) {
    TraceLogLevel(4, "%s::%s: Output memory alloc failed", kClass, function);
    DisplayError(CMD_MEMORY_ERROR, mode);
    return CMD_MEMORY_ERROR;
  }
  size_t used = 0;
  for (size_t i = 0; i < kSetSize; ++i) {
    char line[128];
    snprintf(line, sizeof line, "%s%s: %u\n", i == 0 ? "" : "      ", kCounterLabels[firstWord + i],
             StatisticsWord(entry->Device, firstWord + i));
    TraceLogLevel(1, "%s::%s: %s", kClass, function, line);
    int n = snprintf(text + used, kTextSize - used, "%s", line);
    used = n < 0 ? used : std::min(kTextSize - 1, used + static_cast<size_t>(n));
  }
  BeginOutput(mode);
  BeginStructure(kStrFCStatistics);
  WriteStringField(cstr::kMessage, cstr::kSuccess);
  TraceLogLevel(1, "%s::%s: %s=%s", kClass, function, cstr::kMessage, cstr::kSuccess);
  WriteTextBlockList(kStrFCStats, kStrFCStatsList, text, used);
  EndStructure();
  EndOutput();
  free(text);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, function);
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortFCStatsCmdsProcessor::CmdResetCommon(CmdWords &words, int mode) {
  static const char kFn[] = "CmdResetCommon";
  CoreProtocolEntry *entry = nullptr;
  const char *modeWord = "";
  CmdStatus status = ResolvePort(kFn, words, true, mode, &entry, &modeWord);
  if (status != CMD_SUCCESS) return status;
  if (optwords::RefuseWords(kClass, grammar::VerbOf("port.stats", "reset"), words)) {
    DisplayResetError(CMD_INVALID_PARAM, mode);
    return CMD_INVALID_PARAM;
  }
  // Its one kind word, Firmware.
  const grammar::Verb &reset = grammar::VerbOf("port.stats", "reset");
  if (grammar::WordIndex(reset, "kind", modeWord) != 0) {
    TraceLogLevel(1, "%s::%s: Invalid mode=%s", kClass, kFn, modeWord);
    ReportKindWord(modeWord, reset);
    DisplayResetError(CMD_INVALID_PARAM, mode);
    return CMD_INVALID_PARAM;
  }
  uint32_t rc;
  {
    LibraryOutputRedirect redirect;
    if (!redirect.Begin()) {
      TraceLogLevel(1, "%s::%s: Failed to open %s file", kClass, kFn, kLibraryOutputFile);
      DisplayResetError(CMD_FILE_NOT_FOUND, mode);
      return CMD_FILE_NOT_FOUND;
    }
    rc = ZDUAPI_ResetDeviceStats(&entry->Device);
    // The tree's copy of the counters follows the reset, so that a later
    // get in this process shows them as the adapter has them now.
    if (rc == ZDUAPI_SUCCESS) ZDUAPI_RefreshDeviceStats(&entry->Device);
  }
  if (rc != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Reset device stats failed err=%d", kClass, kFn, static_cast<int>(rc));
    status = portcmd::FromLibrary(rc, kStatusClearError);
    DisplayResetError(status, mode);
    return status;
  }
  BeginOutput(mode);
  BeginStructure(kStrResetFCStatistics);
  WriteStringField(cstr::kMessage, cstr::kSuccess);
  EndStructure();
  EndOutput();
  TraceLogLevel(1, "%s::%s: Exiting", kClass, kFn);
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortFCStatsCmdsProcessor::ResolvePort(const char *function, CmdWords &words, bool reset, int mode,
                                                        CoreProtocolEntry **entry, const char **modeWord) {
  TraceLogLevel(1, "%s::%s: Entered", kClass, function);
  CoreAdapterEntry *adapter = nullptr;
  CorePhyPortEntry *port = nullptr;
  CmdStatus status = PhysicalPortCmdsProcessor::GetPhyPortFromPortString(words, &adapter, &port, entry);
  if (status != CMD_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Get phy port failed err=%d", kClass, function, static_cast<int>(status));
    if (reset)
      DisplayResetError(status, mode);
    else
      DisplayError(status, mode);
    return status;
  }
  *modeWord = ModeWord(words);
  return CMD_SUCCESS;
}

void PhysicalPortFCStatsCmdsProcessor::DisplayMessage(const char *function, const char *structure, bool withList,
                                                      CmdStatus status, int mode) {
  const ErrorDocument doc = {kClass, structure, withList ? kStrFCStats : nullptr, nullptr, true, true, function};
  WriteErrorDocument(*this, mode, doc, LookupStatusText(kStatsStatusTexts, status));
}

void PhysicalPortFCStatsCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  DisplayMessage("DisplayError", kStrFCStatistics, true, status, mode);
}

void PhysicalPortFCStatsCmdsProcessor::DisplayResetError(CmdStatus status, int mode) {
  DisplayMessage("DisplayResetError", kStrResetFCStatistics, false, status, mode);
}
