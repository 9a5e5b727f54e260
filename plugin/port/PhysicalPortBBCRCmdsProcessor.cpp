/*
 * Shows, stages and commits the BBCR settings of a physical port. The "get" verb reads the
 * adapter, "setFile" puts chosen values into a cache file for the port, and "set" writes that
 * file's values to the adapter and then removes it. All three go through ReadPort, which checks
 * the port and fills a BbcrValues that DisplayBBCRInfo prints; failures are shown by DisplayError.
 * The two editing verbs hold a PortFileEdit from before that read until they return. A setting
 * missing from the file is left as the adapter has it.
 */
#include "plugin/port/PhysicalPortBBCRCmdsProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "plugin/port/CacheFileEdit.h"
#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
#include "plugin/port/PortConfigSupport.h"
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/FileOps.h"
#include "plugin/runtime/LibraryLines.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TextHelpers.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "zduapi/src/zduapi.h"

namespace {

constexpr char kClass[] = "PhysicalPortBBCRCmdsProcessor";
constexpr char kCacheDir[] = "/opt/PelgFcEsxcliPlugin/tmp";
constexpr char kStrBBCRInfo[] = "BBCRInfo";
constexpr char kStrBBCR[] = "BBCR";
constexpr char kStrBBCRList[] = "BBCRList";
constexpr char kStrStatus[] = "BBCR Status";
constexpr char kStrConfigured[] = "BBCR Configured";
constexpr char kStrState[] = "BBCR State";
constexpr char kStrNegotiated[] = "BBCR Negotiated";
constexpr char kStrReason[] = "BBCR Offline Reason Code";
constexpr char kStrReadFailed[] = "Failed, NVRAM read failed";
constexpr char kStrUpdateFailed[] = "Failed, NVRAM update failed";
constexpr char kStrReadOnly[] = "Failed, Read-Only parameter";
constexpr char kKeyCount[] = "BBCR_Count";
constexpr char kKeyStatus[] = "BBCR_Status";

constexpr CmdStatus kReadOnly = 47;
constexpr size_t kTextSize = 1024;
// Upper bound for a count read back from the cache file; ReadBBCRFromFile ignores a larger one.
constexpr uint32_t kMaxBbscn = 15;
constexpr ZDUAPI_STATUS kWrittenRebootRequired = 201;
// Lies outside both ranges ReadBBCRFromFile accepts, 0 to 1 and 0 to 15, so no value from the file
// can be mistaken for it.
constexpr uint8_t kNotStaged = 0xFF;

const StatusTexts kStatusTexts = {
    {CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_NOT_SUPPORTED_ADAPTER,
     CMD_MEMORY_ERROR, CMD_NOT_SUPPORTED_VPORT, CMD_MAINTENANCE_MODE, CMD_NOTHING_STAGED,
     CMD_FILE_OPEN_ERROR},
    {{CMD_READ_FAILED, kStrReadFailed}, {CMD_WRITE_FAILED, kStrUpdateFailed}, {kReadOnly, kStrReadOnly}}};

// Stages the pairs in the edit's copy (written in ascending key order); the
// values are decimal numbers, each one word of its line.
CmdStatus StagePairs(const char *fn, KeyValueFile &file, const cachefile::Pairs &pairs) {
  return cachefile::StagePairs(file, pairs, kClass, fn);
}

// The first command word ends the file name, so "setFile" and "set" meet at the same file only
// when that word is the same: "abc" gives BBCR_abc in the cache directory.
std::string CachePath(const CmdWords &words) {
  std::string path;
  FormatString(path, "%s/BBCR_%s", kCacheDir, words.empty() ? "" : words[0].c_str());
  return path;
}

// A false result means the call could not be run with its output redirected, and callers answer
// CMD_FILE_NOT_FOUND. The library's own status travels separately, in a variable the lambda
// captures.
bool Redirected(const char *fn, const char *suffix, const std::function<void()> &call) {
  return portcfg::WithLibraryOutput(kClass, fn, suffix, call);
}

// The port checks and the read of its values shared by the three workers;
// the two that edit the port's file take it (edit) before the read. 0 or
// the status to show.
CmdStatus ReadPort(const char *fn, CmdWords &words, const char *redirectSuffix, CoreProtocolEntry **entry,
                   BbcrValues &v, std::optional<cachefile::PortFileEdit> *edit = nullptr) {
  CmdStatus status = portcmd::ResolvePort(kClass, fn, words, portcmd::VirtualPort::kRefuse, entry);
  if (status != CMD_SUCCESS) return status;
  ZDUAPISDMDevice *port = &(*entry)->Device;
  const HbaDeviceChipProperty chip = ChipPropertyOf(port->DeviceChipProperty);
  // The family is tested before any lock is taken, so an unsupported adapter never makes the
  // command wait for another change.
  if (!IsSarnickFamily(chip) && !IsVarekFamily(chip) && !IsDovoFamily(chip)) {
    TraceLogLevel(1, "%s::%s: Command not supported for this adapter", kClass, fn);
    return portcmd::NotSupportedUnlessUnread(kClass, fn, *port);
  }
  if (edit) {
    // Built inside the caller's optional, so the locks outlive this function and still cover the
    // caller's work on the file.
    edit->emplace(*port, CachePath(words));
    if ((*edit)->refused()) return cachefile::PortFileEdit::kRefusedStatus;
  }
  // Leaves an empty reason if the library writes none; DisplayBBCRInfo then omits the reason line.
  memset(v.reason, 0, sizeof v.reason);
  ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
  // The redirection result is tested before `e`, because `e` still reads as success when the
  // library was never called.
  if (!Redirected(fn, redirectSuffix, [&] {
        e = ZDUAPI_FCGetBBCSupportInfoEx(port, &v.option, &v.configured, &v.state, &v.negotiated, v.reason,
                                         sizeof v.reason);
      }))
    return CMD_FILE_NOT_FOUND;
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Get BBCR Info failed err=%d", kClass, fn, static_cast<int>(e));
    return portcfg::FromLibrary(e, CMD_READ_FAILED);
  }
  // The reason is later printed with %s, so it must end within its array even if the library
  // filled it completely.
  v.reason[sizeof v.reason - 1] = 0;
  return CMD_SUCCESS;
}

}  // namespace

// Stages both adapter values as decimal text: an option of 1 and a count of 3 become BBCR_Status 1
// and BBCR_Count 3.
CmdStatus CreateBBCRFile(KeyValueFile &file, uint8_t option, uint8_t configured) {
  char status[16], count[16];
  snprintf(status, sizeof status, "%d", option);
  snprintf(count, sizeof count, "%d", configured);
  return StagePairs("CreateBBCRFile", file, {{kKeyStatus, status}, {kKeyCount, count}});
}

// Stages only the options that were given. A key left out keeps what an earlier "setFile" stored,
// so successive edits of one port add up.
CmdStatus UpdateBBCRInFile(const optwords::GivenWords &given, KeyValueFile &file) {
  const char *fn = "UpdateBBCRInFile";
  std::map<std::string, std::string> pairs;
  if (given.Has("bbcr-status")) {
    pairs[kKeyStatus] = given.IsTrue("bbcr-status") ? "1" : "0";
    TraceLogLevel(1, "%s::%s: BBCR_Status=%s", kClass, fn, pairs[kKeyStatus].c_str());
  }
  if (given.Has("bbcr-configured")) {
    pairs[kKeyCount] = std::to_string(given.Number("bbcr-configured"));
    TraceLogLevel(1, "%s::%s: BBCR_Count=%s", kClass, fn, pairs[kKeyCount].c_str());
  }
  return StagePairs(fn, file, pairs);
}

// Overwrites an output only when its key is found and holds an accepted number, so the caller's
// starting values decide what a gap means: "setFile" passes in the adapter's values, "set" passes
// in kNotStaged. A BBCR_Count of 16, for instance, leaves `configured` as it was.
CmdStatus ReadBBCRFromFile(const KeyValueFile &file, uint8_t *option, uint8_t *configured) {
  const char *fn = "ReadBBCRFromFile";
  char value[512];
  uint32_t n = 0;
  if (file.Get(kKeyStatus, value, sizeof value, '=') == 1) {
    if (cachefile::Decimal(value, 1, n)) *option = static_cast<uint8_t>(n);
    TraceLogLevel(1, "%s::%s: Option=%d", kClass, fn, *option);
  }
  if (file.Get(kKeyCount, value, sizeof value, '=') == 1) {
    if (cachefile::Decimal(value, kMaxBbscn, n)) *configured = static_cast<uint8_t>(n);
    TraceLogLevel(1, "%s::%s: Configured=%d", kClass, fn, *configured);
  }
  return CMD_SUCCESS;
}

namespace {

// Ties each verb to its worker; a new verb needs a row here.
const VerbRow kVerbs[] = {
    {"get", "{verb}", "CmdGet", CMD_WORKER(&PhysicalPortBBCRCmdsProcessor::CmdGetCommon)},
    {"setFile", "{verb}", "CmdSetFile", CMD_WORKER(&PhysicalPortBBCRCmdsProcessor::CmdSetFileCommon)},
    {"set", "{verb}", "CmdSet", CMD_WORKER(&PhysicalPortBBCRCmdsProcessor::CmdSetCommon)},
};
// The workers pass the same "port.bbcr" to grammar::VerbOf, so a change of this name has to reach
// them too.
const VerbTable kVerbTable = MakeVerbTable("port.bbcr", "PhysicalPortBBCRCmdsProcessor", "BBCR", kVerbs);

}  // namespace

PhysicalPortBBCRCmdsProcessor::PhysicalPortBBCRCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : PortChildNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortBBCRCmdsProcessor)) {
  UseVerbTable(kVerbTable);
}

// Passes no edit to ReadPort, so it takes no change lock and opens no cache file: it shows what
// the adapter holds, not what is staged.
CmdStatus PhysicalPortBBCRCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  BbcrValues v;
  // Stray options are refused before the port is looked up, so a mistyped command never reaches
  // the library's read.
  const CmdStatus status =
      optwords::RefuseStrayOptions(kClass, "get", words) ? CMD_INVALID_PARAM : ReadPort(fn, words, "", &entry, v);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode, false, false);
    return status;
  }
  const CmdStatus shown = DisplayBBCRInfo(v, mode, false, false);
  if (shown == CMD_SUCCESS) TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return shown;
}

CmdStatus PhysicalPortBBCRCmdsProcessor::CmdSetFileCommon(CmdWords &words, int mode) {
  const char *fn = "CmdSetFileCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  BbcrValues v;
  // The adapter and its file are held from before the adapter's values are
  // read to the file's write: a commit beside this edit comes wholly before
  // or after it.
  std::optional<cachefile::PortFileEdit> edit;
  optwords::GivenWords given;
  // RefuseWords also fills `given`, which both callbacks below rely on. A refused word ends the
  // command before the port is resolved or locked.
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.bbcr", "setFile"), words, &given)
                         ? CMD_INVALID_PARAM
                         : ReadPort(fn, words, "", &entry, v, &edit);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode, false, false);
    return status;
  }
  // ReadPort succeeds with an edit pointer only after filling it and finding it not refused, so
  // both the optional and its file are present here.
  KeyValueFile &file = edit->file();
  status = cachefile::StageEdit(
      file,
      [&] {
        // Only the values the command names are staged: one it leaves is
        // taken from the adapter when the change is made. With none named
        // the file holds the values just read, as ever.
        const bool names = given.Has("bbcr-status") || given.Has("bbcr-configured");
        // Success with an empty copy is enough here, as UpdateBBCRInFile then adds the named
        // values.
        return names ? CMD_SUCCESS : CreateBBCRFile(file, v.option, v.configured);
      },
      [&] { return UpdateBBCRInFile(given, file); }, kClass, fn);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode, false, false);
    return status;
  }
  // Lays the staged values over those of the adapter for display. If the adapter holds status 1
  // and count 3 and a new file stages only a count of 5, the output shows true and 5. State and
  // negotiated count remain the adapter's.
  ReadBBCRFromFile(file, &v.option, &v.configured);
  const CmdStatus shown = DisplayBBCRInfo(v, mode, false, false);
  if (shown == CMD_SUCCESS) TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return shown;
}

// Commits what "setFile" staged. The adapter is written only after the words, the port, the locks
// and the file have all passed, and each earlier exit leaves the file in place.
CmdStatus PhysicalPortBBCRCmdsProcessor::CmdSetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdSetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  BbcrValues v;
  // The adapter and its file are held from the read of the adapter's values
  // to the removal of the file: nothing is staged between the file's one
  // read and its removal.
  std::optional<cachefile::PortFileEdit> edit;
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.bbcr", "set"), words)
                         ? CMD_INVALID_PARAM
                         : ReadPort(fn, words, " before read", &entry, v, &edit);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode, true, false);
    return status;
  }
  KeyValueFile &file = edit->file();
  // Tested before present(), so that something unreadable at the path is reported as an open error
  // and not as nothing staged.
  if (!file.usable()) {
    TraceLogLevel(4, "%s::%s: %s cannot be read", kClass, fn, file.path().c_str());
    DisplayError(CMD_FILE_OPEN_ERROR, mode, true, false);
    return CMD_FILE_OPEN_ERROR;
  }
  if (!file.present()) {
    // Nothing staged: nothing to commit, and no success either.
    TraceLogLevel(4, "%s::%s: %s file not present", kClass, fn, file.path().c_str());
    DisplayError(CMD_NOTHING_STAGED, mode, true, false);
    return CMD_NOTHING_STAGED;
  }
  // A value not staged is kept as the adapter holds it when the change is
  // made, and shown as it then reads.
  uint8_t option = kNotStaged, configured = kNotStaged;
  ReadBBCRFromFile(file, &option, &configured);
  // Remembers that at least one value was left to the adapter and must be read again after the
  // commit.
  const bool kept = option == kNotStaged || configured == kNotStaged;
  // These two lines only prepare the display; the commit below works from `option` and
  // `configured`, where the marker is still visible.
  if (option != kNotStaged) v.option = option;
  if (configured != kNotStaged) v.configured = configured;
  status = cachefile::CommitEdit(
      file,
      [&]() -> CmdStatus {
        ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
        // The library says why it refuses a change (a chip that does not
        // take credit recovery): that line is named on standard error.
        LibraryLines lines;
        if (!Redirected(fn, " before set",
                        [&] {
                          // The local marker is translated to the library's own keep value here.
                          // Passing on the values read earlier would instead write them back over
                          // whatever the adapter holds by now.
                          e = ZDUAPI_FCSetBBCSupportInfo(
                              &entry->Device, option == kNotStaged ? ZDUAPI_BBCR_KEEP : option,
                              configured == kNotStaged ? ZDUAPI_BBCR_KEEP : configured);
                        }))
          return CMD_FILE_NOT_FOUND;
        // Written with a reboot to follow is what a successful change answers.
        if (e == ZDUAPI_SUCCESS || e == kWrittenRebootRequired) return CMD_SUCCESS;
        // A nonzero status from here makes CommitEdit keep the file, so the same "set" can be run
        // again.
        TraceLogLevel(1, "%s::%s: Update BBCR failed err=%d", kClass, fn, static_cast<int>(e));
        if (!lines.Last().empty()) optwords::ReportCause(kClass, lines.Last());
        return portcfg::FromLibrary(e, CMD_WRITE_FAILED);
      },
      kClass, fn);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode, true, false);
    return status;
  }
  BbcrValues now;
  // Read into a separate record so that a failed read cannot disturb `v`. The commit is already
  // done by then, so such a failure is no error: the values ReadPort obtained are shown instead.
  if (kept && ZDUAPI_FCGetBBCSupportInfoEx(&entry->Device, &now.option, &now.configured, &now.state, &now.negotiated,
                                           now.reason, sizeof now.reason) == ZDUAPI_SUCCESS) {
    if (option == kNotStaged) v.option = now.option;
    if (configured == kNotStaged) v.configured = now.configured;
  }
  // Every successful "set" reports that a reboot is required, whichever of the two accepted
  // statuses the library answered.
  const CmdStatus shown = DisplayBBCRInfo(v, mode, true, true);
  if (shown == CMD_SUCCESS) TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return shown;
}

// The whole text is built before BeginOutput, so a failed allocation can still be answered with a
// complete error document.
CmdStatus PhysicalPortBBCRCmdsProcessor::DisplayBBCRInfo(const BbcrValues &v, int mode, bool showReboot,
                                                         bool reboot) {
  const char *fn = "DisplayBBCRInfo";
  // Zeroed memory makes the buffer an empty string, which the first strcat_s needs in order to
  // find its end.
  char *text = static_cast<char *>(calloc(1, kTextSize));
  if (!text) {
    TraceLogLevel(4, "%s::%s: Output memory alloc failed", kClass, fn);
    DisplayError(CMD_MEMORY_ERROR, mode, false, false);
    return CMD_MEMORY_ERROR;
  }
  char line[160];
  // `value` is generic because the second conversion in `format` is %s for some lines and %u for
  // others; each caller must pass the matching type, hence the casts to unsigned. A line longer
  // than 159 characters is cut.
  auto add = [&](const char *label, const char *format, auto value) {
    snprintf(line, sizeof line, format, label, value);
    strcat_s(text, kTextSize, line);
  };
  add(kStrStatus, "%s: %s\n", v.option ? cstr::kTrue : cstr::kFalse);
  TraceLogLevel(1, "%s::%s: %s=%d", kClass, fn, kStrStatus, v.option);
  add(kStrConfigured, "      %s: %u\n", static_cast<unsigned>(v.configured));
  TraceLogLevel(1, "%s::%s: %s=%d", kClass, fn, kStrConfigured, v.configured);
  // An online port shows its negotiated count and no reason; an offline one shows no count, and a
  // reason only if there is one. Status 1, count 3, state 1 and negotiated 3 give the four lines
  // true, 3, online and 3.
  if (v.state) {
    add(kStrState, "      %s: %s\n", cstr::kOnline);
    add(kStrNegotiated, "      %s: %u\n", static_cast<unsigned>(v.negotiated));
    TraceLogLevel(1, "%s::%s: %s=%d", kClass, fn, kStrNegotiated, v.negotiated);
  } else {
    add(kStrState, "      %s: %s\n", cstr::kOffline);
    if (v.reason[0]) {
      add(kStrReason, "      %s: %s\n", v.reason);
      TraceLogLevel(1, "%s::%s: %s=%s", kClass, fn, kStrReason, v.reason);
    }
  }
  TraceLogLevel(1, "%s::%s: %s=%d", kClass, fn, kStrState, v.state);
  BeginOutput(mode);
  BeginStructure(kStrBBCRInfo);
  WriteStringField(cstr::kMessage, cstr::kSuccess);
  TraceLogLevel(1, "%s::%s: %s=%s", kClass, fn, cstr::kMessage, cstr::kSuccess);
  if (showReboot) WriteBoolField(cstr::kRebootRequired, reboot);
  WriteTextBlockList(kStrBBCR, kStrBBCRList, text, strlen(text));
  EndStructure();
  EndOutput();
  // Released only after EndOutput, so the text stays valid for as long as the document is being
  // written.
  free(text);
  return CMD_SUCCESS;
}

// "set" asks for the reboot field with a value of false, so its failures state that no reboot is
// needed; "get" and "setFile" omit the field.
void PhysicalPortBBCRCmdsProcessor::DisplayError(CmdStatus status, int mode, bool showReboot, bool reboot) {
  static const ErrorDocument kDoc = {kClass, kStrBBCRInfo, kStrBBCR, nullptr, false, false};
  WriteErrorDocument(*this, mode, kDoc, LookupStatusText(kStatusTexts, status), showReboot ? &reboot : nullptr);
}
