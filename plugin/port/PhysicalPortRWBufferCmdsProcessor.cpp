// The port read/write buffer command: the words turned into one request,
// the library test repeated, the passes counted and the last pass's
// per-target results shown.
#include "plugin/port/PhysicalPortRWBufferCmdsProcessor.h"

#include <cstring>

#include "diag/DiagLists.h"
#include "plugin/port/PortDiagCommon.h"
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/TraceLog.h"

namespace {

constexpr char kClass[] = "PhysicalPortRWBufferCmdsProcessor";
constexpr char kStrRWBufferTestInfo[] = "RWBufferTestInfo";
constexpr char kStrRWBufferTestResult[] = "RWBufferTestResult";
constexpr char kStrRWBufferTestResultList[] = "RWBufferTestResultList";
constexpr char kStrResponseNotAvailable[] = "Failed, Response data not available";
constexpr CmdStatus kNoResultList = 46;

const portdiag::LinkTestLimits kLimits = {kClass, "port.rwbuffer"};

const StatusTexts kStatusTexts = {
    {CMD_SUCCESS, CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_DIAG_FAILED, CMD_NOT_SUPPORTED_VPORT,
     CMD_MAINTENANCE_MODE},
    {{portdiag::kBadCustomPattern, cstr::kBadCustomData}, {kNoResultList, kStrResponseNotAvailable}}};

// A pass succeeds when every target tested passed.
bool PassSucceeded(const RWBufferTestResult *list) {
  for (const RWBufferTestResult *r = list; r; r = r->pNext)
    if (!portdiag::IsSuccessText(r->StatusText, sizeof r->StatusText)) return false;
  return true;
}

const PortDiagNamespace::Texts kTexts = {kClass, "port.rwbuffer", "RWBuffer", "run", "CmdRun"};

}  // namespace

PhysicalPortRWBufferCmdsProcessor::PhysicalPortRWBufferCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : PortDiagNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortRWBufferCmdsProcessor), kTexts) {}

CmdStatus PhysicalPortRWBufferCmdsProcessor::CmdRunCommon(CmdWords &words, int mode) {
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

  RWBufferTestResult *list = nullptr;
  uint32_t pass = 0, successes = 0, failures = 0;
  while (pass < increment) {
    LibraryOutputRedirect redirect;
    if (!redirect.Begin()) {
      TraceLogLevel(4, "%s::%s: Failed to open %s file before RWBufferTest read", kClass, fn, kLibraryOutputFile);
      ZDUAPI_FreeRWBufferTestResultList(list);
      DisplayError(CMD_FILE_NOT_FOUND, mode);
      return CMD_FILE_NOT_FOUND;
    }
    // The library releases the previous pass's list itself.
    list = ZDUAPI_DiagnosticsReadWriteBufferTest(device, &request);
    redirect.End();
    if (!list) {
      TraceLogLevel(4, "%s::%s: pResultList is NULL", kClass, fn);
      DisplayError(kNoResultList, mode);
      return kNoResultList;
    }
    ++pass;
    if (PassSucceeded(list)) {
      TraceLogLevel(1, "%s::%s: RWBuffer Test Successful for TestIteration=%d", kClass, fn, static_cast<int>(pass));
      ++successes;
      continue;
    }
    TraceLogLevel(4, "%s::%s: RWBuffer Test Failed for TestIteration=%d", kClass, fn, static_cast<int>(pass));
    ++failures;
    if (request.OnError == 1) break;
  }
  DisplayRWBufferTestResult(list, pass, successes, failures, mode);
  ZDUAPI_FreeRWBufferTestResultList(list);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return failures ? CMD_DIAG_FAILED : CMD_SUCCESS;
}

void PhysicalPortRWBufferCmdsProcessor::DisplayRWBufferTestResult(const RWBufferTestResult *list, uint32_t passes,
                                                                  uint32_t successes, uint32_t failures, int mode) {
  const char *fn = "DisplayRWBufferTestResult";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  const char *message = LookupStatusText(kStatusTexts, failures ? CMD_DIAG_FAILED : CMD_SUCCESS);
  TraceLogLevel(1, "%s::%s: %s=%s", kClass, fn, cstr::kMessage, message);
  portdiag::WriteResultDocument(*this, mode, kStrRWBufferTestInfo, message, kStrRWBufferTestResult, [&] {
    for (const RWBufferTestResult *r = list; r; r = r->pNext) {
      BeginStructure(kStrRWBufferTestResultList);
      const size_t n = strnlen(r->StatusText, sizeof r->StatusText);
      portdiag::WriteTextField(*this, kClass, fn, "Test Status", std::string(r->StatusText, n));
      char portId[16];
      snprintf(portId, sizeof portId, "%02hhx:%02hhx:%02hhx", r->PortId[0], r->PortId[1], r->PortId[2]);
      portdiag::WriteTextField(*this, kClass, fn, "Port ID", portId);
      portdiag::WriteCountField(*this, kClass, fn, "Data Miscompare", static_cast<uint32_t>(r->MiscompareCount));
      portdiag::WriteCountField(*this, kClass, fn, "Link Failure", r->LinkFailureCount);
      portdiag::WriteCountField(*this, kClass, fn, "Loss Of Sync", r->SyncLossCount);
      portdiag::WriteCountField(*this, kClass, fn, "Loss Of Signal", r->SignalLossCount);
      portdiag::WriteCountField(*this, kClass, fn, "Invalid CRC", r->InvalidCrcCount);
      portdiag::WriteCountField(*this, kClass, fn, "Test Iteration", passes);
      portdiag::WriteCountField(*this, kClass, fn, "Success Count", successes);
      portdiag::WriteCountField(*this, kClass, fn, "Failure Count", failures);
      EndStructure();
    }
  });
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
}

void PhysicalPortRWBufferCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  static const ErrorDocument kDoc = {kClass, kStrRWBufferTestInfo, kStrRWBufferTestResult, nullptr, true, true};
  WriteErrorDocument(*this, mode, kDoc, LookupStatusText(kStatusTexts, status));
}
