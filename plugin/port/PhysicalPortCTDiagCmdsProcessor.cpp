// The port CT diagnostics command: one CT ping or fabric trace route through
// the library towards a discovered target, and its outcome.
#include "plugin/port/PhysicalPortCTDiagCmdsProcessor.h"

#include <cstring>

#include "plugin/port/PortDiagCommon.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"

namespace {

constexpr char kClass[] = "PhysicalPortCTDiagCmdsProcessor";
constexpr char kStrCTDiagResult[] = "CTDiagResult";

// Port, test type, target WWPN, count, stop on error: the run's
// positional words in its grammar.
size_t WordCount() { return grammar::PositionalCount(grammar::VerbOf("port.ctdiag", "run")); }
// The tests: a test's kind is its place among these words, from 1
// (CTPing 1, CTFCTraceRoute 2).
const grammar::Param &Tests() { return *grammar::FindParam(grammar::VerbOf("port.ctdiag", "run"), "test"); }

const PortDiagNamespace::Texts kTexts = {kClass, "port.ctdiag", "CTDiag", "run", "CmdRun"};

}  // namespace

PhysicalPortCTDiagCmdsProcessor::PhysicalPortCTDiagCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : PortDiagNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortCTDiagCmdsProcessor), kTexts) {}

CmdStatus PhysicalPortCTDiagCmdsProcessor::CmdRunCommon(CmdWords &words, int mode) {
  const char *fn = "CmdRunCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  int kind = 0;
  auto display = [&](CmdStatus status) { DisplayCTDiagResult(kind, status, mode); };
  if (words.size() < WordCount()) {
    portdiag::ReportTooFewWords(kClass, words, WordCount());
    display(CMD_INVALID_PARAM);
    return CMD_INVALID_PARAM;
  }
  TraceLogLevel(1, "%s::%s: Got test type %s", kClass, fn, words[1].c_str());
  kind = grammar::WordIndex(Tests(), words[1]) + 1;
  if (kind == 0) {
    optwords::ReportRefusedWord(kClass, "run", words[1], "word not understood");
    TraceLogLevel(1, "%s::%s: Invalid test type", kClass, fn);
    display(CMD_INVALID_PARAM);
    return CMD_INVALID_PARAM;
  }
  const portdiag::TargetTest test = {
      kClass,
      "port.ctdiag",
      "CTDiag",
      2,
      [&](ZDUAPISDMDevice *device, char *wwpn, const portdiag::TargetTestWords &w, int32_t *elapsed, char *summary,
          size_t summarySize) {
        return ZDUAPI_DiagnosticsCTCommand(device, wwpn, static_cast<int32_t>(w.count), w.stopOnError, elapsed,
                                           summary, summarySize, static_cast<uint32_t>(kind));
      },
      [&](CmdStatus status) {
        TraceLogLevel(1, "%s::%s: CTDiag %s for iCTDiagType=%d", kClass, fn,
                      status == CMD_SUCCESS ? "Successful" : "Failed", kind);
      },
      display};
  return portdiag::RunTargetTest(test, words);
}

void PhysicalPortCTDiagCmdsProcessor::DisplayCTDiagResult(int kind, CmdStatus status, int mode) {
  const std::string type = kind > 0 ? grammar::WordAt(Tests(), static_cast<size_t>(kind - 1)) : "";
  portdiag::WriteTargetTestResult(*this, mode, kClass, "DisplayCTDiagResult", kStrCTDiagResult, "CTDiagType",
                                  type.empty() ? "Unknown" : type.c_str(), status);
}
