// The port FC ping command: one ping test through the library towards a
// discovered target, and its outcome.
#include "plugin/port/PhysicalPortFCPingCmdsProcessor.h"

#include <cstring>

#include "plugin/port/PortDiagCommon.h"
#include "plugin/runtime/TraceLog.h"

namespace {

constexpr char kClass[] = "PhysicalPortFCPingCmdsProcessor";
constexpr char kStrFCPingResult[] = "FCPingResult";
constexpr char kStrDiagnosticTest[] = "Diagnostic Test";
constexpr char kStrTestResult[] = "Test Result";
constexpr char kStrFCPing[] = "FCPing";

// Port, target WWPN, count, stop on error.
constexpr size_t kWordCount = 4;

const PortDiagNamespace::Texts kTexts = {kClass,
                                         "FCPing",
                                         "run",
                                         "CmdRun",
                                         "run FCPing test on Zendar adapter port",
                                         "run FCPing Test on Zendar adapter port"};

}  // namespace

PhysicalPortFCPingCmdsProcessor::PhysicalPortFCPingCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : PortDiagNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortFCPingCmdsProcessor), kTexts) {}

CmdStatus PhysicalPortFCPingCmdsProcessor::CmdRunCommon(CmdWords &words, int mode) {
  const char *fn = "CmdRunCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  auto fail = [&](CmdStatus status) {
    DisplayFCPingResult(status, mode);
    return status;
  };
  ZDUAPISDMDevice *device = nullptr;
  CmdStatus status = portdiag::ResolveDiagPort(kClass, words, kWordCount, true, &device);
  if (status != CMD_SUCCESS) return fail(status);
  portdiag::TargetTestWords test;
  status = portdiag::ReadTargetTestWords(kClass, words, 1, &test);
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
        e = ZDUAPI_DiagnosticsFCPingTest(device, wwpn, static_cast<int32_t>(test.count), test.stopOnError, &elapsed,
                                         summary, sizeof summary);
      })) {
    TraceLogLevel(1, "%s::%s: Failed to open %s file before FCPing", kClass, fn, kLibraryOutputFile);
    return fail(CMD_FILE_NOT_FOUND);
  }
  status = portdiag::LibraryFailureStatus(e);
  TraceLogLevel(1, "%s::%s: FCPing %s", kClass, fn, status == CMD_SUCCESS ? "Successful" : "Failed");
  DisplayFCPingResult(status, mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

void PhysicalPortFCPingCmdsProcessor::DisplayFCPingResult(CmdStatus status, int mode) {
  const char *fn = "DisplayFCPingResult";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  TraceLogLevel(1, "%s::%s: DiagTest=%s", kClass, fn, kStrFCPing);
  BeginOutput(mode);
  BeginStructure(kStrFCPingResult);
  WriteStringField(kStrDiagnosticTest, kStrFCPing);
  portdiag::WriteTextField(*this, kClass, fn, kStrTestResult, portdiag::RemoteTestStatusText(status));
  EndStructure();
  EndOutput();
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
}
