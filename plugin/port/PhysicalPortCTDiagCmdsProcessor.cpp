// The port CT diagnostics command: one CT ping or fabric trace route through
// the library towards a discovered target, and its outcome.
#include "plugin/port/PhysicalPortCTDiagCmdsProcessor.h"

#include <cstring>

#include "plugin/port/PortDiagCommon.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"

namespace {

constexpr char kClass[] = "PhysicalPortCTDiagCmdsProcessor";
constexpr char kStrCTDiagResult[] = "CTDiagResult";
constexpr char kStrDiagnosticTest[] = "Diagnostic Test";
constexpr char kStrTestResult[] = "Test Result";
constexpr char kStrCTPing[] = "CTPing";
constexpr char kStrCTFCTraceRoute[] = "CTFCTraceRoute";

// Port, test type, target WWPN, count, stop on error.
constexpr size_t kWordCount = 5;

const PortDiagNamespace::Texts kTexts = {kClass,
                                         "CTDiag",
                                         "run",
                                         "CmdRun",
                                         "run CTDiag test on Zendar adapter port",
                                         "run CTDiag Test on Zendar adapter port"};

}  // namespace

PhysicalPortCTDiagCmdsProcessor::PhysicalPortCTDiagCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : PortDiagNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortCTDiagCmdsProcessor), kTexts) {}

CmdStatus PhysicalPortCTDiagCmdsProcessor::CmdRunCommon(CmdWords &words, int mode) {
  const char *fn = "CmdRunCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  int kind = 0;
  auto fail = [&](CmdStatus status) {
    DisplayCTDiagResult(kind, status, mode);
    return status;
  };
  if (words.size() < kWordCount) return fail(CMD_INVALID_PARAM);
  TraceLogLevel(1, "%s::%s: Got test type %s", kClass, fn, words[1].c_str());
  if (CompareNoCase(words[1].c_str(), kStrCTPing) == 0) {
    kind = 1;
  } else if (CompareNoCase(words[1].c_str(), kStrCTFCTraceRoute) == 0) {
    kind = 2;
  } else {
    TraceLogLevel(1, "%s::%s: Invalid test type", kClass, fn);
    return fail(CMD_INVALID_PARAM);
  }
  ZDUAPISDMDevice *device = nullptr;
  CmdStatus status = portdiag::ResolveDiagPort(kClass, words, kWordCount, true, &device);
  if (status != CMD_SUCCESS) return fail(status);
  portdiag::TargetTestWords test;
  status = portdiag::ReadTargetTestWords(kClass, words, 2, &test);
  if (status != CMD_SUCCESS) return fail(status);
  if (!portdiag::HasTarget(device, test.wwpn)) {
    TraceLogLevel(1, "%s::%s: Target not found", kClass, fn);
    return fail(CMD_TARGET_NOT_FOUND);
  }
  char wwpn[32] = {};
  snprintf(wwpn, sizeof wwpn, "%s", test.wwpn.c_str());
  int32_t elapsed = 0;
  char summary[256] = {};
  ZDUAPI_STATUS e = 0;
  if (!portdiag::RunRedirected([&] {
        e = ZDUAPI_DiagnosticsCTCommand(device, wwpn, static_cast<int32_t>(test.count), test.stopOnError, &elapsed,
                                        summary, sizeof summary, static_cast<uint32_t>(kind));
      })) {
    TraceLogLevel(1, "%s::%s: Failed to open %s file before CTDiag", kClass, fn, kLibraryOutputFile);
    return fail(CMD_FILE_NOT_FOUND);
  }
  status = portdiag::LibraryFailureStatus(e);
  if (status == CMD_SUCCESS)
    TraceLogLevel(1, "%s::%s: CTDiag Successful for iCTDiagType=%d", kClass, fn, kind);
  else
    TraceLogLevel(1, "%s::%s: CTDiag Failed for iCTDiagType=%d", kClass, fn, kind);
  DisplayCTDiagResult(kind, status, mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

void PhysicalPortCTDiagCmdsProcessor::DisplayCTDiagResult(int kind, CmdStatus status, int mode) {
  const char *fn = "DisplayCTDiagResult";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  const char *type = kind == 1 ? kStrCTPing : kind == 2 ? kStrCTFCTraceRoute : "Unknown";
  TraceLogLevel(1, "%s::%s: CTDiagType=%s", kClass, fn, type);
  BeginOutput(mode);
  BeginStructure(kStrCTDiagResult);
  WriteStringField(kStrDiagnosticTest, type);
  portdiag::WriteTextField(*this, kClass, fn, kStrTestResult, portdiag::RemoteTestStatusText(status));
  EndStructure();
  EndOutput();
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
}
