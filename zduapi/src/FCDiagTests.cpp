// Back ends of the link diagnostic tests: loopback, read/write buffer, the
// default settings of a port, the stop request and the release of the
// read/write buffer results.
#include <cstring>
#include <string>

#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "diag/CtPing.h"
#include "diag/FcPing.h"
#include "diag/DiagLists.h"
#include "diag/LoopbackTest.h"
#include "diag/RWBufferTest.h"
#include "cli/EngineServices.h"
#include "zduapi/src/zduapi.h"

namespace {

constexpr uint32_t kMaintenanceModeStatus = 150;

std::string WwnText(const uint8_t *w) {
  char text[32];
  snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", w[0], w[1], w[2], w[3], w[4], w[5], w[6],
           w[7]);
  return text;
}

// The live record behind the handle, with the back end's two name lines.
SDMDevice *LiveDevice(const char *name, const ZDUAPISDMDevice *port) {
  SDMDevice *d = GetSDMDevice(port);
  if (!d) return nullptr;
  ZDU_LOG_DEBUG("%s() WWNN = %s", name, WwnText(sdm::Wwnn(d)).c_str());
  ZDU_LOG_DEBUG("%s() WWPN = %s", name, WwnText(sdm::Wwpn(d)).c_str());
  return d;
}

bool InMaintenance(const char *name, SDMDevice *d) {
  if (CoreIsAdapterPortInMaintenanceMode(d) != 1) return false;
  ZDU_LOG_DEBUG("%s() disabled as driver in maintenance mode", name);
  return true;
}

void TakeCustomPattern(const DiagTable *settings) {
  const uint8_t *p = settings->DataPattern;
  ZDU_LOG_DEBUG("ZDUAPI Data Pattern (Custom)    : %02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", p[0], p[1], p[2], p[3],
                p[4], p[5], p[6], p[7]);
  memcpy(CustomizedDataPattern, p, 8);
}

// The FC ping worker's statuses as the API gives them.
ZDUAPI_STATUS FromFcPing(int status) {
  switch (status) {
    case 0: return ZDUAPI_SUCCESS;
    case 8: return 114;
    case 46: return 139;
    case 66: return kMaintenanceModeStatus;
    case 118: return 137;
    case 132: return 2;
    case 192: return 138;
    default: return ZDUAPI_ERROR_GENERAL;
  }
}

}  // namespace

extern "C" {

LoopbackTestResult FC_DiagnosticsLoopBackTest(ZDUAPISDMDevice *port, DiagTable *settings) {
  static const char kName[] = "FC_DiagnosticsLoopBackTest";
  ZduProfilerFrame frame(kName);
  LoopbackTestResult result;
  memset(&result, 0, sizeof result);
  SDMDevice *d = LiveDevice(kName, port);
  if (!d || !settings) return result;
  if (InMaintenance(kName, d)) {
    result.TestResult = kMaintenanceModeStatus;
    snprintf(result.StatusText, sizeof result.StatusText, "%s",
             "Command not supported when adapter port in maintenance mode");
    return result;
  }
  TakeCustomPattern(settings);
  g_DiagState = 2;
  if (const LoopbackTestResult *r = DiagnosticsLoopBackTest(d, settings)) result = *r;
  return result;
}

RWBufferTestResult *FC_DiagnosticsReadWriteBufferTest(ZDUAPISDMDevice *port, DiagTable *settings) {
  static const char kName[] = "FC_DiagnosticsReadWriteBufferTest";
  ZduProfilerFrame frame(kName);
  SDMDevice *d = LiveDevice(kName, port);
  if (!d || !settings || InMaintenance(kName, d)) return nullptr;
  TakeCustomPattern(settings);
  FreeDiagRWBufferList();
  DeleteReadWriteBufferTestResultList();
  g_DiagState = 2;
  RWBufferTestResult *list = DiagnosticsReadWriteBufferTest(d, settings);
  g_DiagState = 3;
  return list;
}

DiagTable FC_ResetToDefaultSettings(ZDUAPISDMDevice *port, int32_t value) {
  static const char kName[] = "FC_ResetToDefaultSettings";
  ZduProfilerFrame frame(kName);
  DiagTable table;
  memset(&table, 0, sizeof table);
  SDMDevice *d = LiveDevice(kName, port);
  if (!d) return table;
  int family = GetVCXType(d);
  InitializeUserDiagnosticsTable(family < 15 ? 2 : family == 15 ? 0 : 3);
  CopyUserDiagnosticsDataToDiagTable(d, &table, static_cast<uint32_t>(value));
  return table;
}

void FC_AbortDiagTest(ZDUAPISDMDevice *, int32_t) { g_DiagState = 1; }

// A handle that matches no port is the worker's no-port case (a failure),
// never a success.
ZDUAPI_STATUS FC_DiagnosticsFCPingTest(ZDUAPISDMDevice *port, const char *targetWwpn, int32_t count,
                                       int32_t stopOnError, int32_t *elapsedMs, char *text, uint32_t textSize) {
  static const char kName[] = "FC_DiagnosticsFCPingTest";
  ZduProfilerFrame frame(kName);
  if (!GetMyDeviceList()) return ZDUAPI_ERROR_GENERAL;
  SDMDevice *d = LiveDevice(kName, port);
  if (!d) return FromFcPing(8);
  g_DiagState = 2;
  int status = DiagnosticsFCPing(d, targetWwpn, count, stopOnError, elapsedMs, text, static_cast<int>(textSize));
  g_DiagState = 3;
  return FromFcPing(status);
}

ZDUAPI_STATUS FC_DiagnosticsCTCommand(ZDUAPISDMDevice *port, const char *targetWwpn, int32_t count,
                                      int32_t stopOnError, int32_t *elapsedMs, char *text, uint32_t textSize,
                                      uint32_t type) {
  static const char kName[] = "FC_DiagnosticsCTCommand";
  ZduProfilerFrame frame(kName);
  if (!GetMyDeviceList()) return ZDUAPI_ERROR_GENERAL;
  SDMDevice *d = LiveDevice(kName, port);
  if (!d) return 8;
  g_DiagState = 2;
  int status = DiagnosticsCTCommand(d, targetWwpn, count, stopOnError, elapsedMs, text, static_cast<int>(textSize),
                                    static_cast<int>(type));
  g_DiagState = 3;
  return status == 66 ? kMaintenanceModeStatus : static_cast<ZDUAPI_STATUS>(status);
}

void FC_FreeRWBufferTestResultList(RWBufferTestResult *list) {
  ZduProfilerFrame frame("FC_FreeRWBufferTestResultList");
  FreeRWBufferTestResultList(list);
  gDiagRWBufferTestResultList = nullptr;
}

}  // extern "C"
