// The port loopback command: the words turned into one request, the library
// test repeated, the passes counted and the last result shown.
#include "plugin/port/PhysicalPortLoopbackCmdsProcessor.h"

#include <cstring>

#include "diag/LoopbackTest.h"
#include "plugin/port/PortDiagCommon.h"
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/TraceLog.h"

namespace {

constexpr char kClass[] = "PhysicalPortLoopbackCmdsProcessor";
constexpr char kStrLoopbackTestInfo[] = "LoopbackTestInfo";
constexpr char kStrLoopbackTestResult[] = "LoopbackTestResult";
constexpr char kStrLoopbackTestResultList[] = "LoopbackTestResultList";
constexpr char kStrTestStatus[] = "Test Status";
constexpr char kStrCrcError[] = "Crc Error";
constexpr char kStrDisparityError[] = "Disparity Error";
constexpr char kStrFrameLengthError[] = "Frame Length Error";
constexpr char kStrTestIteration[] = "Test Iteration";
constexpr char kStrSuccessCount[] = "Success Count";
constexpr char kStrFailureCount[] = "Failure Count";
constexpr char kStrTypeNotSupported[] = "Failed, Loopback type not supported for this adapter";

const portdiag::LinkTestLimits kLimits = {kClass, "port.loopback"};

const StatusTexts kStatusTexts = {
    {CMD_SUCCESS, CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_DIAG_FAILED, CMD_NOT_SUPPORTED_VPORT,
     CMD_MAINTENANCE_MODE},
    {{CMD_PARAM_ERROR, kStrTypeNotSupported}, {portdiag::kBadCustomPattern, cstr::kBadCustomData}}};

const PortDiagNamespace::Texts kTexts = {kClass, "port.loopback", "LoopbackTest", "run", "CmdRun"};

}  // namespace

PhysicalPortLoopbackCmdsProcessor::PhysicalPortLoopbackCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : PortDiagNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortLoopbackCmdsProcessor), kTexts) {}

CmdStatus PhysicalPortLoopbackCmdsProcessor::CmdRunCommon(CmdWords &words, int mode) {
  const char *fn = "CmdRunCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  ZDUAPISDMDevice *device = nullptr;
  DiagTable request;
  uint32_t increment = 0;
  CmdStatus status = portdiag::PrepareLinkTest(kLimits, words, &device, &request, &increment);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  request.PortTopology = portdiag::ConnectionMode(device);

  LoopbackTestResult last;
  memset(&last, 0, sizeof last);
  uint32_t pass = 0, successes = 0, failures = 0;
  while (pass < increment) {
    memset(&last, 0, sizeof last);
    LibraryOutputRedirect redirect;
    if (!redirect.Begin()) {
      TraceLogLevel(4, "%s::%s: Failed to open %s file before LoopbackTest read", kClass, fn, kLibraryOutputFile);
      DisplayError(CMD_FILE_NOT_FOUND, mode);
      return CMD_FILE_NOT_FOUND;
    }
    last = ZDUAPI_DiagnosticsLoopBackTest(device, &request);
    redirect.End();
    ++pass;
    if (portdiag::IsSuccessText(last.StatusText, sizeof last.StatusText)) {
      TraceLogLevel(1, "%s::%s: Loopback Test Successful for TestIteration=%d", kClass, fn, static_cast<int>(pass));
      ++successes;
      continue;
    }
    TraceLogLevel(1, "%s::%s: Loopback Test Failed for TestIteration=%d", kClass, fn, static_cast<int>(pass));
    ++failures;
    if (request.OnError == 1) break;
  }
  DisplayLoopbackTestResult(last, pass, successes, failures, mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return failures ? CMD_DIAG_FAILED : CMD_SUCCESS;
}

void PhysicalPortLoopbackCmdsProcessor::DisplayLoopbackTestResult(const LoopbackTestResult &last, uint32_t passes,
                                                                  uint32_t successes, uint32_t failures, int mode) {
  const char *fn = "DisplayLoopbackTestResult";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  const char *message = LookupStatusText(kStatusTexts, failures ? CMD_DIAG_FAILED : CMD_SUCCESS);
  TraceLogLevel(1, "%s::%s: %s=%s", kClass, fn, cstr::kMessage, message);
  portdiag::WriteResultDocument(*this, mode, kStrLoopbackTestInfo, message, kStrLoopbackTestResult, [&] {
    BeginStructure(kStrLoopbackTestResultList);
    const size_t n = strnlen(last.StatusText, sizeof last.StatusText);
    portdiag::WriteTextField(*this, kClass, fn, kStrTestStatus, std::string(last.StatusText, n));
    portdiag::WriteCountField(*this, kClass, fn, kStrCrcError, last.CrcErrorCount);
    portdiag::WriteCountField(*this, kClass, fn, kStrDisparityError, last.DisparityErrorCount);
    portdiag::WriteCountField(*this, kClass, fn, kStrFrameLengthError, last.FrameLengthErrorCount);
    portdiag::WriteCountField(*this, kClass, fn, kStrTestIteration, passes);
    portdiag::WriteCountField(*this, kClass, fn, kStrSuccessCount, successes);
    portdiag::WriteCountField(*this, kClass, fn, kStrFailureCount, failures);
    EndStructure();
  });
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
}

void PhysicalPortLoopbackCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  static const ErrorDocument kDoc = {kClass, kStrLoopbackTestInfo, kStrLoopbackTestResult, nullptr, true, true};
  WriteErrorDocument(*this, mode, kDoc, LookupStatusText(kStatusTexts, status));
}
