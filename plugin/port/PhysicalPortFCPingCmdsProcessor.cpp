// The port FC ping command: one ping test through the library towards a
// discovered target, and its outcome.
#include "plugin/port/PhysicalPortFCPingCmdsProcessor.h"

#include <cstring>

#include "plugin/port/PortDiagCommon.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/TraceLog.h"

namespace {

constexpr char kClass[] = "PhysicalPortFCPingCmdsProcessor";
constexpr char kStrFCPingResult[] = "FCPingResult";
constexpr char kStrFCPing[] = "FCPing";

const PortDiagNamespace::Texts kTexts = {kClass, "port.fcping", "FCPing", "run", "CmdRun"};

}  // namespace

PhysicalPortFCPingCmdsProcessor::PhysicalPortFCPingCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : PortDiagNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortFCPingCmdsProcessor), kTexts) {}

CmdStatus PhysicalPortFCPingCmdsProcessor::CmdRunCommon(CmdWords &words, int mode) {
  const char *fn = "CmdRunCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  const portdiag::TargetTest test = {
      kClass,
      "port.fcping",
      "FCPing",
      1,
      [](ZDUAPISDMDevice *device, char *wwpn, const portdiag::TargetTestWords &w, int32_t *elapsed, char *summary,
         size_t summarySize) {
        return ZDUAPI_DiagnosticsFCPingTest(device, wwpn, static_cast<int32_t>(w.count), w.stopOnError, elapsed,
                                            summary, summarySize);
      },
      [&](CmdStatus status) {
        TraceLogLevel(1, "%s::%s: FCPing %s", kClass, fn, status == CMD_SUCCESS ? "Successful" : "Failed");
      },
      [&](CmdStatus status) { DisplayFCPingResult(status, mode); }};
  return portdiag::RunTargetTest(test, words);
}

void PhysicalPortFCPingCmdsProcessor::DisplayFCPingResult(CmdStatus status, int mode) {
  portdiag::WriteTargetTestResult(*this, mode, kClass, "DisplayFCPingResult", kStrFCPingResult, "DiagTest", kStrFCPing,
                                  status);
}
