// Shared pieces of the port diagnostic namespaces.
#include "plugin/port/PortDiagCommon.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/SdmDevice.h"
#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbGrammar.h"

// A table of the one verb; neither run verb shows a usage text.
PortDiagNamespace::PortDiagNamespace(MultipleCmdsProcessor *owner, const std::string &name,
                                     const std::string &optionWord, const std::string &description, int usageId,
                                     uint32_t flags, const char *constructorText, const char *destructorText,
                                     const Texts &texts)
    : PortChildNamespace(HBA_NAMESPACE_ARGS, constructorText, destructorText),
      m_run{texts.runVerb, nullptr, texts.runEntry, CMD_WORKER(&PortDiagNamespace::CmdRunCommon)},
      m_table{texts.path, texts.className, texts.modeName, &m_run, 1, true, 1} {
  // m_table holds the address of m_run, so both are members and live as long as the node. The
  // table is handed over in the body, once both are built.
  UseVerbTable(m_table);
}

namespace portdiag {

namespace {
// Offsets in the device copy's property records.
constexpr size_t kPortState = 12;
constexpr size_t kPortConnectionMode = 13;
constexpr size_t kPortPrincipalFabric = 68;
constexpr size_t kDriverExtAttributes = 72;
constexpr size_t kDriverStatusFlags = 76;
// Says that the driver reports the status flags word at all; MaintenanceFlagged tests it before it
// believes that word.
constexpr uint32_t kExtReportsStatusFlags = 1u << 2;
constexpr uint32_t kStatusMaintenance = 1u << 0;
}  // namespace

void WriteCountField(Serializer &out, const char *cls, const char *fn, const char *name, uint32_t value) {
  out.WriteIntField(name, value, INT_UNSIGNED32);
  TraceLogLevel(1, "%s::%s: %s=%d", cls, fn, name, static_cast<int>(value));
}

void WriteTextField(Serializer &out, const char *cls, const char *fn, const char *name, const std::string &value) {
  out.WriteStringField(name, value);
  TraceLogLevel(1, "%s::%s: %s=%s", cls, fn, name, value.c_str());
}

// memchr first proves that a terminator lies within size, so strcmp cannot run off the end of an
// unterminated buffer. The comparison is exact, case included.
bool IsSuccessText(const char *text, size_t size) {
  return memchr(text, '\0', size) != nullptr && strcmp(text, "Success") == 0;
}

bool IsVirtualPort(const ZDUAPISDMDevice *d) { return portcmd::IsVirtualPort(*d); }
bool LinkUp(const ZDUAPISDMDevice *d) { return d->DevicePortProperty[kPortState] == 1; }
uint8_t ConnectionMode(const ZDUAPISDMDevice *d) { return d->DevicePortProperty[kPortConnectionMode]; }
// The maintenance bit counts only when the driver also declares that it reports status flags;
// otherwise the answer is false whatever that word holds.
bool MaintenanceFlagged(const ZDUAPISDMDevice *d) {
  return (sdm::Get32(d->DeviceDriverProperty, kDriverExtAttributes) & kExtReportsStatusFlags) &&
         (sdm::Get32(d->DeviceDriverProperty, kDriverStatusFlags) & kStatusMaintenance);
}
// Points into the device's own record, so the bytes are good only as long as the device is.
const uint8_t *PrincipalFabricWwn(const ZDUAPISDMDevice *d) { return d->DevicePortProperty + kPortPrincipalFabric; }

// Takes exactly eight bytes and gives 23 lower-case characters, which fit the buffer with their
// terminator.
std::string WwnText(const uint8_t *w) {
  char text[32];
  snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", w[0], w[1], w[2], w[3], w[4], w[5], w[6],
           w[7]);
  return text;
}

bool ParseWwpnWord(const std::string &word, uint8_t out[8]) { return grammar::ReadPortName(word, out); }

// Compares texts without regard to case, so the caller's name may be in upper case but must have
// the colons. An empty target list gives false.
bool HasTarget(const ZDUAPISDMDevice *d, const std::string &wwpnText) {
  for (const SDMTarget *t = d->TargetList.head; t; t = t->next)
    if (CompareNoCase(WwnText(sdm::PortWwn(t)).c_str(), wwpnText.c_str()) == 0) return true;
  return false;
}

// Reads leading digits only: "12x" gives 12 and "x" gives 0. It reports no error, so callers pair
// it with NumberWord, which refuses such words.
uint32_t ReadNumber(const std::string &word) {
  size_t i = 0;
  while (i < word.size() && isspace(static_cast<unsigned char>(word[i]))) ++i;
  uint64_t value = 0;
  for (; i < word.size() && isdigit(static_cast<unsigned char>(word[i])); ++i) {
    value = value * 10 + static_cast<uint64_t>(word[i] - '0');
    // Tested after every digit, so the 64-bit value cannot overflow however long the word is.
    // Larger numbers end up as 0xFFFFFFFF.
    if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  }
  return static_cast<uint32_t>(value);
}

// Both lookups return entries of the same grammar, so equal pointers mean the same parameter
// however the option is spelled. A run without that parameter matches no word.
bool IsCustomPatternOption(const grammar::Verb &run, const std::string &word) {
  const grammar::Param *custom = grammar::FindParam(run, "custom-pattern");
  return custom && grammar::FindOption(run, word.c_str()) == custom;
}

// Takes the custom pattern option out so that the remaining words can be read by position: {port,
// --data-pattern, value, 5} becomes {port, 5}. Both outputs are cleared first and stay empty when
// the option is absent or has no value. Only the first occurrence is removed; PrepareLinkTest has
// refused a second one by then.
CmdWords PositionalWords(const grammar::Verb &run, const CmdWords &words, std::string *customPattern,
                         std::string *customOption) {
  CmdWords copy = words;
  customPattern->clear();
  customOption->clear();
  for (size_t i = 0; i < copy.size(); ++i) {
    if (!IsCustomPatternOption(run, copy[i])) continue;
    size_t end = i + 1;
    if (end < copy.size()) {
      *customPattern = copy[end++];
      *customOption = copy[i];
    }
    // The value was copied out above because the erase shifts the words behind it.
    copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(i), copy.begin() + static_cast<std::ptrdiff_t>(end));
    break;
  }
  return copy;
}

namespace {

// A count word is a whole decimal number the run takes (accepted: in its
// range, or one of its words); a word that is not is named on standard error.
bool NumberWord(const char *cls, const std::string &word, bool accepted) {
  // The form of the word is judged before its value: "12x" is refused as not whole even if the 12
  // that ReadNumber made of it is in range.
  const char *why = !optwords::IsWholeDecimal(word, 0, UINT32_MAX) ? "not a whole decimal number"
                    : !accepted                                    ? "value not accepted"
                                                                   : nullptr;
  if (why) optwords::ReportRefusedWord(cls, "run", word, why);
  return !why;
}

// A word of a list ('|' between the words, either case).
bool ListedWord(const char *cls, const std::string &word, const char *words) {
  if (optwords::IsListedWord(words, word)) return true;
  optwords::ReportRefusedWord(cls, "run", word, "word not understood");
  return false;
}

// The words of the loopback and read/write buffer runs, by position: the
// port identifier, count, increment and size (whole numbers), the
// stop-on-error word, the loopback type (loopback only), the data pattern;
// the custom pattern option may stand anywhere. Their words and ranges are
// those of the run's grammar; a word the grammar lacks takes no value.
const char *WordsOf(const grammar::Verb &run, const char *name) {
  const grammar::Param *p = grammar::FindParam(run, name);
  return p && p->words ? p->words : "";
}
// A count word's range; empty (1 to 0) when the grammar lacks it.
void RangeOf(const grammar::Verb &run, const char *name, uint32_t *low, uint32_t *high) {
  // A parameter counts as ranged only when low does not exceed high. The fallback of 1 to 0 makes
  // the callers' test, at least low and at most high, fail for every number.
  const grammar::Param *p = grammar::FindParam(run, name);
  const bool ranged = p && p->low <= p->high;
  *low = ranged ? static_cast<uint32_t>(p->low) : 1;
  *high = ranged ? static_cast<uint32_t>(p->high) : 0;
}

// The request's codes of the loopback types, in the order of their words
// (Internal, External, Internal_10bit, FCoE_Echo).
const uint32_t kLoopbackTypes[] = {4, 2, 0, 3};
// Places in the word list, not request codes: place 2 is sent as code 0, while place 3 happens to
// be sent as 3.
constexpr int kInternal10Bit = 2, kFcoeEcho = 3;
// The request's pattern kinds of the data patterns, in the order of their
// words: the four named ones, the six fixed ones (kind 5, the word's eight
// characters the pattern), Custom.
const uint32_t kPatternKinds[] = {0, 1, 2, 3, 5, 5, 5, 5, 5, 5, 4};
// Kinds, not places: places 4 to 9 give kind 5 and place 10 gives kind 4. The grammar's word order
// and the two arrays above must change together.
constexpr uint32_t kFixedPattern = 5, kCustomPattern = 4;

// The loopback type of a word of the type's words, or 4 when the adapter lacks it.
CmdStatus ReadLoopbackType(const char *cls, int place, const ZDUAPISDMDevice *device, uint32_t *type) {
  // Internal and External pass on every family; the other two types are tied to the chip families
  // checked below. *type is written even when the type is then refused, so the caller must go by
  // the status.
  const HbaDeviceChipProperty chip = ChipPropertyOf(device->DeviceChipProperty);
  *type = kLoopbackTypes[place];
  if (place == kFcoeEcho && !IsOrviaCnaFamily(chip)) {
    TraceLogLevel(4, "%s::%s: Option not supported for FC adapter", cls, "CmdRunCommon");
    return CMD_PARAM_ERROR;
  }
  if (place == kInternal10Bit && !IsVcx4GbFamily(chip) && !IsVcx8GbFamily(chip)) {
    TraceLogLevel(4, "%s::%s: Option not supported for this adapter", cls, "CmdRunCommon");
    return CMD_PARAM_ERROR;
  }
  return CMD_SUCCESS;
}

// Eight characters other than '-', separated by '-': fifteen in all, the
// whole value ("1-2-3-4-5-6-7-8").
bool ReadCustomPattern(const std::string &value, uint8_t out[8]) {
  // With the length fixed at 15, the loops below need no bounds check of their own.
  if (value.size() != 15) return false;
  for (size_t i = 0; i < value.size(); ++i)
    if ((value[i] == '-') != (i % 2 == 1)) return false;
  // Takes the characters at 0, 2, up to 14 and stores their character codes: '1' becomes 0x31, not
  // the number 1.
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(value[2 * static_cast<size_t>(i)]);
  return true;
}

}  // namespace

// Reads the words by fixed place with no check on how many there are, so ResolveDiagPort must have
// counted them first. The request must arrive zeroed, because only the fields the words decide are
// written. The first bad word ends the reading and leaves the request partly filled.
CmdStatus ReadLinkTestWords(const LinkTestLimits &limits, const CmdWords &positional, const std::string &custom,
                            const std::string &customOption, const ZDUAPISDMDevice *device, DiagTable *request,
                            uint32_t *increment) {
  const char *cls = limits.className;
  const char *fn = "CmdRunCommon";
  const grammar::Verb &run = grammar::VerbOf(limits.path, "run");
  uint32_t low = 0, high = 0;
  TraceLogLevel(1, "%s::%s: Got test count string %s", cls, fn, positional[1].c_str());
  const uint32_t count = ReadNumber(positional[1]);
  RangeOf(run, "count", &low, &high);
  if (!NumberWord(cls, positional[1], count >= low && count <= high)) {
    TraceLogLevel(4, "%s::%s: Invalid test count", cls, fn);
    return CMD_INVALID_PARAM;
  }
  request->TestCount = static_cast<int32_t>(count);
  request->TestIncrement = static_cast<int32_t>(count);
  TraceLogLevel(1, "%s::%s: Got test increment string %s", cls, fn, positional[2].c_str());
  *increment = ReadNumber(positional[2]);
  RangeOf(run, "increment", &low, &high);
  if (!NumberWord(cls, positional[2], *increment >= low && *increment <= high)) {
    TraceLogLevel(4, "%s::%s: Invalid test increment", cls, fn);
    return CMD_INVALID_PARAM;
  }
  TraceLogLevel(1, "%s::%s: Got data size string %s", cls, fn, positional[3].c_str());
  const uint32_t size = ReadNumber(positional[3]);
  // The size has to be one of the numbers the grammar lists; lying between two of them is not
  // enough.
  if (!NumberWord(cls, positional[3], optwords::IsListedNumber(WordsOf(run, "data-size"), size))) {
    TraceLogLevel(4, "%s::%s: Invalid data size", cls, fn);
    return CMD_INVALID_PARAM;
  }
  request->DataSize = static_cast<int32_t>(size);
  TraceLogLevel(1, "%s::%s: Got stop-on-error %s", cls, fn, positional[4].c_str());
  if (!ListedWord(cls, positional[4], WordsOf(run, "on-error"))) return CMD_INVALID_PARAM;
  // The word's place is the request's code: Ignore 0, Stop 1, Loop 2.
  request->OnError = static_cast<uint32_t>(grammar::WordIndex(run, "on-error", positional[4]));
  // The data pattern is word 5, or word 6 when the grammar has a loopback type, which then takes
  // place 5 and moves next on.
  size_t next = 5;
  if (grammar::FindParam(run, "loopback-type")) {
    TraceLogLevel(1, "%s::%s: Got loopback type %s", cls, fn, positional[next].c_str());
    if (!ListedWord(cls, positional[next], WordsOf(run, "loopback-type"))) return CMD_INVALID_PARAM;
    // The device is needed here because a word the grammar accepts can still be one this adapter
    // does not offer.
    CmdStatus st = ReadLoopbackType(cls, grammar::WordIndex(run, "loopback-type", positional[next++]), device,
                                    &request->LoopbackType);
    if (st != CMD_SUCCESS) return st;
  }
  const std::string &pattern = positional[next];
  TraceLogLevel(1, "%s::%s: Got data pattern %s", cls, fn, pattern.c_str());
  if (!ListedWord(cls, pattern, WordsOf(run, "data-pattern"))) return CMD_INVALID_PARAM;
  // The list check above has already matched the word, so place can index kPatternKinds.
  const int place = grammar::WordIndex(run, "data-pattern", pattern);
  request->DataPatternKind = kPatternKinds[place];
  // For a fixed pattern the eight characters of the word itself become the pattern bytes; for the
  // four named ones the bytes stay as the caller zeroed them.
  if (request->DataPatternKind == kFixedPattern)
    memcpy(request->DataPattern, grammar::WordAt(*grammar::FindParam(run, "data-pattern"), place).c_str(), 8);
  // The custom pattern goes with Custom and Custom with it: neither runs
  // without the other.
  const bool isCustom = request->DataPatternKind == kCustomPattern;
  // Tests the option rather than its value, so an option given with an empty value gets past here
  // and is refused below as a malformed pattern.
  if (isCustom && customOption.empty()) {
    optwords::ReportRefusedWord(cls, "run", pattern, "data pattern without its custom pattern (--data-pattern)");
    return CMD_INVALID_PARAM;
  }
  if (!isCustom && !customOption.empty()) {
    optwords::ReportRefusedWord(cls, "run", customOption, "custom pattern with a data pattern other than Custom");
    return CMD_INVALID_PARAM;
  }
  if (isCustom) {
    // A malformed pattern returns kBadCustomPattern instead of the CMD_INVALID_PARAM used for the
    // other refused words.
    if (!ReadCustomPattern(custom, request->DataPattern)) {
      TraceLogLevel(4, "%s::%s: Custom data is not '-' (hifen) separated", cls, fn);
      optwords::ReportRefusedWord(cls, "run", custom,
                                  "not a custom pattern (eight characters separated by '-', 15 in all)");
      return kBadCustomPattern;
    }
    TraceLogLevel(1, "%s::%s: Custom Pattern=%s", cls, fn, custom.c_str());
  }
  return CMD_SUCCESS;
}

void ReportTooFewWords(const char *cls, const CmdWords &words, size_t wordCount) {
  // An empty first word counts as a missing port identifier, whatever follows it.
  if (words.empty() || words[0].empty()) {
    optwords::ReportCause(cls, "the port identifier is missing (FC_ and the port's WWPN, as the port list shows it)");
    return;
  }
  optwords::ReportCause(cls, "words are missing: the run takes " + std::to_string(wordCount) +
                                 " words after the verb (the port identifier first), " +
                                 std::to_string(words.size()) + " given");
}

// Counts the words before it touches the port, so a wrong number of them is reported without a
// lookup. Virtual ports are refused. *device is written only on success and points into the
// resolved entry; with exact false, extra words are left for the caller to judge.
CmdStatus ResolveDiagPort(const char *cls, const CmdWords &words, size_t wordCount, bool needLinkUp,
                          ZDUAPISDMDevice **device, bool exact) {
  const char *fn = "CmdRunCommon";
  if (words.size() < wordCount) {
    TraceLogLevel(4, "%s::%s: Too few parameters (%zu)", cls, fn, words.size());
    ReportTooFewWords(cls, words, wordCount);
    return CMD_INVALID_PARAM;
  }
  // A word past the run's own is none the run takes.
  if (exact && words.size() > wordCount) {
    // Names the first surplus word. A lone "-" is described as a word, since an option needs at
    // least one character after the dash.
    optwords::ReportRefusedWord(cls, "run", words[wordCount],
                                words[wordCount].size() > 1 && words[wordCount][0] == '-' ? "unknown option"
                                                                                          : "word not understood");
    return CMD_INVALID_PARAM;
  }
  CoreProtocolEntry *entry = nullptr;
  CmdStatus status = portcmd::ResolvePort(cls, fn, words, portcmd::VirtualPort::kRefuse, &entry, 4);
  if (status != CMD_SUCCESS) return status;
  // Only callers that ask for it need a link: RunTargetTest does, while PrepareLinkTest passes
  // false and accepts a port that is down.
  if (needLinkUp && !LinkUp(&entry->Device)) {
    TraceLogLevel(1, "%s::%s: Port is in Link Down state", cls, fn);
    return CMD_LINK_DOWN;
  }
  *device = &entry->Device;
  return CMD_SUCCESS;
}

// Everything a link test needs before its library call, in order: the custom option is checked on
// the full words, taken out, the port is resolved from what remains, and the rest is read into the
// request. On failure neither request nor increment may be used.
CmdStatus PrepareLinkTest(const LinkTestLimits &limits, const CmdWords &words, ZDUAPISDMDevice **device,
                          DiagTable *request, uint32_t *increment) {
  std::string custom, customOption;
  const grammar::Verb &run = grammar::VerbOf(limits.path, "run");
  // The custom pattern option at most once, with its value.
  size_t given = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    if (!IsCustomPatternOption(run, words[i])) continue;
    // A repeat is judged before a missing value, so an option given a second time as the last word
    // is reported as given twice.
    const char *why = ++given > 1 ? "option given twice" : i + 1 >= words.size() ? "option without its value" : nullptr;
    if (why) {
      optwords::ReportRefusedWord(limits.className, "run", words[i], why);
      return CMD_INVALID_PARAM;
    }
    // Steps over the value, so a value that looks like the option itself is not counted as a
    // second one.
    ++i;
  }
  const CmdWords positional = PositionalWords(run, words, &custom, &customOption);
  const size_t wordCount = grammar::PositionalCount(run);
  CmdStatus status = ResolveDiagPort(limits.className, positional, wordCount, false, device);
  if (status != CMD_SUCCESS) return status;
  // Must come before the words are read: fields they do not set, such as the pattern bytes of a
  // named pattern, would otherwise hold whatever the caller's memory held.
  memset(request, 0, sizeof *request);
  status = ReadLinkTestWords(limits, positional, custom, customOption, *device, request, increment);
  if (status != CMD_SUCCESS) return status;
  // Checked last, so a mistake in the words is reported even while the adapter is in maintenance
  // mode.
  if (MaintenanceFlagged(*device)) {
    TraceLogLevel(4, "%s::%s: command not supported in maintenance mode", limits.className, "CmdRunCommon");
    return CMD_MAINTENANCE_MODE;
  }
  return CMD_SUCCESS;
}

const StatusTexts kRemoteTestStatusTexts = {
    {CMD_SUCCESS, CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_TARGET_NOT_FOUND, CMD_DIAG_FAILED,
     CMD_LINK_DOWN, CMD_NOT_SUPPORTED_VPORT, CMD_MAINTENANCE_MODE},
    {{CMD_HBA_PROVIDER_MISSING, "Failed, The HBA API provider entry is missing from /etc/hba.conf"}}};

// Reads three words from first on without counting them: with first 1, the target is word 1, the
// count word 2 and the stop word 3. A stop word other than the listed one is not refused but gives
// 0.
CmdStatus ReadTargetTestWords(const char *cls, const char *path, const CmdWords &words, size_t first,
                              TargetTestWords *out) {
  const char *fn = "CmdRunCommon";
  TraceLogLevel(1, "%s::%s: Got target WWPN %s", cls, fn, words[first].c_str());
  uint8_t wwpn[8] = {};
  if (!ParseWwpnWord(words[first], wwpn)) {
    TraceLogLevel(1, "%s::%s: Invalid target WWPN", cls, fn);
    optwords::ReportRefusedWord(cls, "run", words[first],
                                "not a port name (eight hexadecimal bytes separated by ':')");
    return CMD_INVALID_PARAM;
  }
  // Written back from the parsed bytes, so the rest of the test sees one spelling, lower case with
  // colons, however the user typed it.
  out->wwpn = WwnText(wwpn);
  TraceLogLevel(1, "%s::%s: Got test count string %s", cls, fn, words[first + 1].c_str());
  out->count = ReadNumber(words[first + 1]);
  uint32_t low = 0, high = 0;
  RangeOf(grammar::VerbOf(path, "run"), "count", &low, &high);
  if (!NumberWord(cls, words[first + 1], out->count >= low && out->count <= high)) {
    TraceLogLevel(1, "%s::%s: Invalid test count", cls, fn);
    return CMD_INVALID_PARAM;
  }
  TraceLogLevel(1, "%s::%s: Got stop-on-error %s", cls, fn, words[first + 2].c_str());
  // Only its first word, true, as written, stops at the first failure.
  const grammar::Param *stop = grammar::FindParam(grammar::VerbOf(path, "run"), "stop-on-error");
  out->stopOnError = stop && words[first + 2] == grammar::WordAt(*stop, 0) ? 1 : 0;
  return CMD_SUCCESS;
}

CmdStatus LibraryFailureStatus(uint32_t libraryStatus) {
  // Tested first because the general mapping below would turn it into a plain CMD_DIAG_FAILED and
  // lose its separate text.
  if (libraryStatus == ZDUAPI_ERROR_HBA_PROVIDER_MISSING) return CMD_HBA_PROVIDER_MISSING;
  return libraryStatus == 0 ? CMD_SUCCESS : portcmd::FromLibrary(libraryStatus, CMD_DIAG_FAILED);
}

// Runs a target test from words to result; the test supplies the library call, the outcome trace
// and the display. Each path calls display exactly once, so callers must not show the returned
// status again.
CmdStatus RunTargetTest(const TargetTest &test, const CmdWords &words) {
  const char *fn = "CmdRunCommon";
  ZDUAPISDMDevice *device = nullptr;
  TargetTestWords testWords;
  const size_t wordCount = grammar::PositionalCount(grammar::VerbOf(test.path, "run"));
  CmdStatus status = ResolveDiagPort(test.className, words, wordCount, true, &device);
  // Each check runs only if the one before succeeded, since device stays null until the port is
  // resolved and testWords has no target name until the words are read.
  if (status == CMD_SUCCESS)
    status = ReadTargetTestWords(test.className, test.path, words, test.firstTestWord, &testWords);
  if (status == CMD_SUCCESS && !HasTarget(device, testWords.wwpn)) {
    TraceLogLevel(1, "%s::%s: Target not found", test.className, fn);
    status = CMD_TARGET_NOT_FOUND;
  }
  if (status != CMD_SUCCESS) {
    test.display(status);
    return status;
  }
  // The call gets its own array instead of the string's storage; the 23 characters of a port name
  // fit with their terminator.
  char wwpn[32] = {};
  snprintf(wwpn, sizeof wwpn, "%s", testWords.wwpn.c_str());
  int32_t elapsed = 0;
  char summary[256] = {};
  ZDUAPI_STATUS e = 0;
  // e, elapsed and summary are filled through references while the output is redirected. A false
  // return means that the call never ran, so e must not be read then.
  if (!RunRedirected([&] { e = test.call(device, wwpn, testWords, &elapsed, summary, sizeof summary); })) {
    TraceLogLevel(1, "%s::%s: Failed to open %s file before %s", test.className, fn, kLibraryOutputFile,
                  test.testName);
    test.display(CMD_FILE_NOT_FOUND);
    return CMD_FILE_NOT_FOUND;
  }
  status = LibraryFailureStatus(e);
  test.traceOutcome(status);
  test.display(status);
  TraceLogLevel(1, "%s::%s: Exiting", test.className, fn);
  return status;
}

// Success and failure share this one document; only the text looked up for the status differs.
void WriteTargetTestResult(Serializer &out, int mode, const char *cls, const char *fn, const char *structure,
                           const char *label, const char *testName, CmdStatus status) {
  TraceLogLevel(1, "%s::%s: Entered", cls, fn);
  TraceLogLevel(1, "%s::%s: %s=%s", cls, fn, label, testName);
  out.BeginOutput(mode);
  out.BeginStructure(structure);
  out.WriteStringField("Diagnostic Test", testName);
  WriteTextField(out, cls, fn, "Test Result", RemoteTestStatusText(status));
  out.EndStructure();
  out.EndOutput();
  TraceLogLevel(1, "%s::%s: Exiting", cls, fn);
}

}  // namespace portdiag
