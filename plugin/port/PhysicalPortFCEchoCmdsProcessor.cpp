// The port FC echo command: one ELS ECHO per library call towards a
// discovered target or the port's fabric, every echo kept and listed.
#include "plugin/port/PhysicalPortFCEchoCmdsProcessor.h"

#include <cstdio>
#include <cstring>

#include "plugin/port/PortCommand.h"
#include "plugin/port/PortDiagCommon.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"

namespace {

constexpr char kClass[] = "PhysicalPortFCEchoCmdsProcessor";
constexpr char kStrFCEchoResult[] = "FCEchoResult";
constexpr char kStrFCEchoTestResults[] = "FCEchoTestResults";
constexpr char kStrFCEchoTestResultList[] = "FCEchoTestResultList";

// Port, destination WWPN, count, stop on error: the run's
// positional words in its grammar.
size_t WordCount() { return grammar::PositionalCount(grammar::VerbOf("port.fcecho", "run")); }
// Echo address types: a target by its port name, the fabric controller.
constexpr uint16_t kByPortName = 2;
constexpr uint16_t kFabric = 3;

const PortDiagNamespace::Texts kTexts = {kClass, "port.fcecho", "FCEcho", "run", "CmdRun"};

}  // namespace

PhysicalPortFCEchoCmdsProcessor::PhysicalPortFCEchoCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : PortDiagNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortFCEchoCmdsProcessor), kTexts) {}

CmdStatus PhysicalPortFCEchoCmdsProcessor::CmdRunCommon(CmdWords &words, int mode) {
  const char *fn = "CmdRunCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  std::vector<ElsEchoTestResult> echoes;
  portdiag::TargetTestWords test;
  auto fail = [&](CmdStatus status) {
    DisplayFCEchoResult(test.wwpn, echoes, status, mode);
    return status;
  };
  ZDUAPISDMDevice *device = nullptr;
  CmdStatus status = portdiag::ResolveDiagPort(kClass, words, WordCount(), true, &device);
  if (status != CMD_SUCCESS) return fail(status);
  status = portdiag::ReadTargetTestWords(kClass, "port.fcecho", words, 1, &test);
  if (status != CMD_SUCCESS) return fail(status);
  uint16_t addressType = kByPortName;
  if (CompareNoCase(portdiag::WwnText(portdiag::PrincipalFabricWwn(device)).c_str(), test.wwpn.c_str()) == 0) {
    addressType = kFabric;
  } else if (!portdiag::HasTarget(device, test.wwpn)) {
    TraceLogLevel(1, "%s::%s: Target not found", kClass, fn);
    return fail(CMD_TARGET_NOT_FOUND);
  }
  char destination[32] = {};
  snprintf(destination, sizeof destination, "%s", test.wwpn.c_str());
  echoes.reserve(test.count);
  status = CMD_SUCCESS;
  for (uint32_t n = 0; n < test.count; ++n) {
    ElsEchoTestResult record;
    memset(&record, 0, sizeof record);
    ZDUAPI_STATUS e = 0;
    if (!portdiag::RunRedirected([&] {
          e = ZDUAPI_DiagnosticsEchoElsTest(device, destination, 1, test.stopOnError, addressType, &record);
        })) {
      TraceLogLevel(1, "%s::%s: Failed to open %s file before FCEcho", kClass, fn, kLibraryOutputFile);
      return fail(CMD_FILE_NOT_FOUND);
    }
    echoes.push_back(record);
    if (e == 0 && record.ElsEchoTestStatus == 0) {
      TraceLogLevel(1, "%s::%s: FCEcho Successful", kClass, fn);
      continue;
    }
    TraceLogLevel(1, "%s::%s: FCEcho Failed", kClass, fn);
    // A failed echo fails the run, whatever the later echoes do.
    status = portcmd::FromLibrary(e, CMD_DIAG_FAILED);
    if (test.stopOnError) break;
  }
  DisplayFCEchoResult(test.wwpn, echoes, status, mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

void PhysicalPortFCEchoCmdsProcessor::DisplayFCEchoResult(const std::string &destination,
                                                          const std::vector<ElsEchoTestResult> &echoes,
                                                          CmdStatus status, int mode) {
  const char *fn = "DisplayFCEchoResult";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  const char *message = portdiag::RemoteTestStatusText(status);
  TraceLogLevel(1, "%s::%s: %s=%s", kClass, fn, "Message", message);
  portdiag::WriteResultDocument(*this, mode, kStrFCEchoResult, message, kStrFCEchoTestResults, [&] {
    uint32_t sequence = 0;
    for (const ElsEchoTestResult &r : echoes) {
      BeginStructure(kStrFCEchoTestResultList);
      portdiag::WriteTextField(*this, kClass, fn, "Destination WWN", destination);
      portdiag::WriteCountField(*this, kClass, fn, "Ping Sequence Number", ++sequence);
      portdiag::WriteCountField(*this, kClass, fn, "Frame Sent", r.FrameSent);
      portdiag::WriteCountField(*this, kClass, fn, "Frame Received", r.FrameReceived);
      portdiag::WriteCountField(*this, kClass, fn, "Response Length", r.ResponseLength);
      char time[32];
      snprintf(time, sizeof time, "%6.2f (ms)", static_cast<double>(static_cast<float>(r.ElapsedTime)));
      portdiag::WriteTextField(*this, kClass, fn, "Response Time", time);
      const size_t n = strnlen(r.ElsEchoTestMessage, sizeof r.ElsEchoTestMessage);
      portdiag::WriteTextField(*this, kClass, fn, "Echo Status", std::string(r.ElsEchoTestMessage, n));
      EndStructure();
    }
  });
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
}
