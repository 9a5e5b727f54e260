// What the port diagnostic namespaces (loopback, rwbuffer, ctdiag, fcping,
// fcecho, rdp) share: their base with the verb table, the port's device-copy
// fields they check, the reading of their words (counts, target WWPNs, data
// patterns) and the parts of the loopback and read/write buffer requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "diag/DiagSettings.h"
#include "plugin/port/PortChildNamespace.h"
#include "plugin/runtime/CmdProcessor.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/VerbGrammar.h"
#include "plugin/runtime/VerbTable.h"
#include "zduapi/src/zduapi.h"

// The base of the diagnostic namespaces: a verb table of one run verb
// ("run", or "get" for rdp) with its twin "runcli", and "help".
class PortDiagNamespace : public PortChildNamespace {
 public:
  struct Texts {
    const char *className;  // of the traces
    const char *path;       // of the namespace's grammar ("port.loopback")
    const char *modeName;   // of the help listing
    const char *runVerb;    // "run" or "get"
    const char *runEntry;   // the run verbs' trace names: "CmdRun" or "CmdGet"
  };
  PortDiagNamespace(MultipleCmdsProcessor *owner, const std::string &name, const std::string &optionWord,
                    const std::string &description, int usageId, uint32_t flags, const char *constructorText,
                    const char *destructorText, const Texts &texts);

  // The worker of both run verbs, in the mode given.
  virtual CmdStatus CmdRunCommon(CmdWords &words, int mode) = 0;

 private:
  VerbRow m_run;
  VerbTable m_table;
};

namespace portdiag {

// The status of a custom pattern that is not '-' separated.
constexpr CmdStatus kBadCustomPattern = 12;

// The library's result text is exactly "Success".
bool IsSuccessText(const char *text, size_t size);

// The document of a diagnostic result: the structure with its "Message"
// and the list field of result structures that items() writes (nothing for
// an error).
template <typename Items>
void WriteResultDocument(Serializer &out, int mode, const char *structure, const char *message, const char *listField,
                         Items items) {
  out.BeginOutput(mode);
  out.BeginStructure(structure);
  out.WriteStringField("Message", message);
  out.BeginField(listField);
  out.BeginList(LIST_STRUCTURE);
  items();
  out.EndList();
  out.EndField();
  out.EndStructure();
  out.EndOutput();
}

// A traced unsigned field of a result structure.
void WriteCountField(Serializer &out, const char *cls, const char *fn, const char *name, uint32_t value);
// A traced string field.
void WriteTextField(Serializer &out, const char *cls, const char *fn, const char *name, const std::string &value);

// Fields of the port's device copy.
bool IsVirtualPort(const ZDUAPISDMDevice *d);
bool LinkUp(const ZDUAPISDMDevice *d);
uint8_t ConnectionMode(const ZDUAPISDMDevice *d);
// The driver reports status flags and they show maintenance mode.
bool MaintenanceFlagged(const ZDUAPISDMDevice *d);
const uint8_t *PrincipalFabricWwn(const ZDUAPISDMDevice *d);

// "%02x:..:%02x" of eight bytes.
std::string WwnText(const uint8_t *wwn);
// A target WWPN word: eight hexadecimal bytes of one or two digits
// separated by ':', either case. False for any other word.
bool ParseWwpnWord(const std::string &word, uint8_t out[8]);
// The port's copied target list holds a target of that port name text
// (compared without regard to case).
bool HasTarget(const ZDUAPISDMDevice *d, const std::string &wwpnText);

// An unsigned decimal number as the C library reads it (leading blanks,
// then digits up to the first other character; 0 without digits). Values
// past 32 bits read as the largest.
uint32_t ReadNumber(const std::string &word);

// Whether a word is the run's custom pattern option (either of its forms).
bool IsCustomPatternOption(const grammar::Verb &run, const std::string &word);
// The positional words of a run: the command words without the custom
// pattern option and its value; the value in *customPattern and the option
// word as given in *customOption (empty when it was not given with a value).
CmdWords PositionalWords(const grammar::Verb &run, const CmdWords &words, std::string *customPattern,
                         std::string *customOption);

// The parts of a loopback or read/write buffer request read from words:
// the words and ranges of the run's grammar (the counts' ranges, the data
// sizes, whether a loopback type word stands before the pattern).
struct LinkTestLimits {
  const char *className;  // of the traces
  const char *path;       // of the run's grammar ("port.loopback")
};

// Reads test count, increment, data size, stop on error, loopback type
// (when the grammar has one) and data pattern from the positional words,
// and the custom pattern given with the option (customOption, empty when it
// was not), into the zero-filled request; *increment gets the repetitions.
// 0, 4, 6 or 12. The custom pattern is taken with the data pattern Custom
// only, and Custom only with it: either alone is refused with 6, the word
// named on standard error.
CmdStatus ReadLinkTestWords(const LinkTestLimits &limits, const CmdWords &positional, const std::string &custom,
                            const std::string &customOption, const ZDUAPISDMDevice *device, DiagTable *request,
                            uint32_t *increment);

// The first checks of every diagnostic run: at least wordCount words (and,
// when exact, no more: a further word is refused with 6 and named on
// standard error), the port of the first word (the resolver's 5, 6 or 14),
// not a virtual port (51) and, when asked, a link that is up (43).
// Names on standard error why a run's words are too few: the port
// identifier missing, or how many the run takes.
void ReportTooFewWords(const char *className, const CmdWords &words, size_t wordCount);

CmdStatus ResolveDiagPort(const char *className, const CmdWords &words, size_t wordCount, bool needLinkUp,
                          ZDUAPISDMDevice **device, bool exact = true);

// The checks of a loopback or read/write buffer run before its passes:
// the port, the request words, then the maintenance-mode flag of the device
// copy (60), all before any library call.
CmdStatus PrepareLinkTest(const LinkTestLimits &limits, const CmdWords &words, ZDUAPISDMDevice **device,
                          DiagTable *request, uint32_t *increment);

// The words of a test towards one remote port: its WWPN (normalised text),
// the count (1 to 65535) and the stop-on-error word ("true" stops).
struct TargetTestWords {
  std::string wwpn;
  uint32_t count = 0;
  int32_t stopOnError = 0;
};

// Reads the three words from position first on: 6 for a WWPN word that is
// not eight ':'-separated hexadecimal bytes or a count outside the range of
// the run's grammar (path "port.fcping").
CmdStatus ReadTargetTestWords(const char *className, const char *path, const CmdWords &words, size_t first,
                              TargetTestWords *out);

// A failed library status as the command reports it: 150 (maintenance
// mode) 60, any other 34; 0 stays 0.
CmdStatus LibraryFailureStatus(uint32_t libraryStatus);

// The result texts of the commands towards a remote port and of RDP.
extern const StatusTexts kRemoteTestStatusTexts;
inline const char *RemoteTestStatusText(CmdStatus status) { return LookupStatusText(kRemoteTestStatusTexts, status); }

// Runs call with standard output sent to the library output file; false,
// without running it, when the file cannot be opened.
template <typename Call>
bool RunRedirected(Call call) {
  LibraryOutputRedirect redirect;
  if (!redirect.Begin()) return false;
  call();
  return true;
}

// A test towards one discovered target (the CT diagnostics, the FC ping):
// what its namespace gives the shared worker.
struct TargetTest {
  const char *className;  // of the traces
  const char *path;       // of the run's grammar, which has the number of its words
  const char *testName;   // "CTDiag" or "FCPing", in the traces
  size_t firstTestWord;   // of the target WWPN, the count and stop on error
  // The library call with the target's WWPN text and the test's words.
  std::function<ZDUAPI_STATUS(ZDUAPISDMDevice *device, char *wwpn, const TargetTestWords &test, int32_t *elapsed,
                              char *summary, size_t summarySize)>
      call;
  // Traces the outcome of a call that ran.
  std::function<void(CmdStatus status)> traceOutcome;
  // Shows the result document.
  std::function<void(CmdStatus status)> display;
};

// The worker of such a test after its own words are checked: resolves the
// port (link up), reads the test words, finds the target and runs the call
// with the library output redirected; every outcome is shown. 0, 34 or 60
// from the library; 5, 6, 14, 19, 28, 43 or 51 before it.
CmdStatus RunTargetTest(const TargetTest &test, const CmdWords &words);

// The result document of a test towards a target: its structure with the
// "Diagnostic Test" and the "Test Result", traced as cls::fn with the
// label and the test's name.
void WriteTargetTestResult(Serializer &out, int mode, const char *cls, const char *fn, const char *structure,
                           const char *label, const char *testName, CmdStatus status);

}  // namespace portdiag
