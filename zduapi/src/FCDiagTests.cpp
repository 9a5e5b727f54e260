// Back ends of the link diagnostic tests: loopback, read/write buffer, the
// default settings of a port, the stop request and the release of the
// read/write buffer results; the ELS echo and Read Diagnostic Parameters
// requests sent through the adapter library's ELS pass-through.
#include <time.h>

#include <cstring>
#include <string>

#include "core/AdapterFamilies.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "diag/CtPing.h"
#include "diag/DiagLists.h"
#include "diag/ElsEchoResult.h"
#include "diag/FcPing.h"
#include "diag/LoopbackTest.h"
#include "diag/RWBufferTest.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"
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
  InitializeUserDiagnosticsTable(CoreFamilyTraits(GetVCXType(d))->diagTable);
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
  // Without the provider's entry the HBA API library knows none of the
  // adapters: the requests were never sent, and the test is not to blame.
  if ((status == kCtPingFailed || status == kCtTraceFailed) && hbacore::ProviderEntryMissing())
    return ZDUAPI_ERROR_HBA_PROVIDER_MISSING;
  return status == 66 ? kMaintenanceModeStatus : static_cast<ZDUAPI_STATUS>(status);
}

void FC_FreeRWBufferTestResultList(RWBufferTestResult *list) {
  ZduProfilerFrame frame("FC_FreeRWBufferTestResultList");
  FreeRWBufferTestResultList(list);
  gDiagRWBufferTestResultList = nullptr;
}

}  // extern "C"

// ---------------------------------------------------------------------------
// ELS echo and Read Diagnostic Parameters
// ---------------------------------------------------------------------------
namespace {

constexpr uint32_t kElsEchoCode = 0x10;
constexpr uint32_t kElsRdpCode = 0x18;
constexpr uint32_t kEchoSize = 252;
constexpr int32_t kEchoFailed = 196;
constexpr int32_t kEchoSizeMismatch = 197;
constexpr uint32_t kResourceError = 0x20000097;

// The adapter library's send status as the echo's return code.
uint32_t EchoReturnCode(uint32_t status) {
  switch (status) {
    case 0: return 0;
    case 0x20000064:
    case 0x20000065: return 2;
    case 0x20000066: return 38;
    case 0x2000006D: return 114;
    case 0x20000074: return 40;
    case 0x2000007A: return 136;
    case 0x2000007B: return 122;
    case 0x200000B0: return 135;
    default: return 196;
  }
}

uint64_t ProcessMicroseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

void SetEchoMessage(ElsEchoTestResult *r, const char *text) {
  memset(r->ElsEchoTestMessage, 0, sizeof r->ElsEchoTestMessage);
  snprintf(r->ElsEchoTestMessage, sizeof r->ElsEchoTestMessage, "%s", text);
}

// The destination of one echo: by node or port name (the WWN text), or the
// fabric controller; another address type leaves the record zero.
void EchoDestination(uint16_t addressType, const char *wwnText, SdElsAddress *to) {
  memset(to, 0, sizeof *to);
  if (addressType == SD_ADDRESS_PORT_ID) {
    to->AddressType = SD_ADDRESS_PORT_ID;
    to->Address[0] = 0xFF;
    to->Address[1] = 0xFF;
    to->Address[2] = 0xFD;
    return;
  }
  if (addressType != SD_ADDRESS_NODE_WWN && addressType != SD_ADDRESS_PORT_WWN) {
    ZDU_LOG_DEBUG("FC_DiagnosticsEchoElsTest(): invalid Received value in AddressType = %u", addressType);
    return;
  }
  to->AddressType = addressType;
  uint8_t wwn[8] = {};
  if (!wwnText || WWNatoi(wwnText, wwn) != 0) ZDU_LOG_DEBUG("FC_DiagnosticsEchoElsTest(): invalid WWN text");
  memcpy(to->Address, wwn, 8);
}

// One echo, its outcome accumulated into the record.
void SendOneEcho(SDMDevice *d, const SdElsAddress &to, ElsEchoTestResult *r, int32_t stopOnError) {
  uint8_t request[kEchoSize];
  uint8_t response[kEchoSize];
  memset(request, 0, sizeof request);
  request[0] = static_cast<uint8_t>(kElsEchoCode);
  int32_t slots[8];
  GenerateRandomPattern(slots);
  uint8_t pattern[8];
  for (int i = 0; i < 8; ++i) pattern[i] = static_cast<uint8_t>(slots[i]);
  for (uint32_t off = 4; off + 8 <= kEchoSize; off += 8) memcpy(request + off, pattern, 8);
  uint32_t length = kEchoSize;
  const uint64_t start = ProcessMicroseconds();
  uint32_t status = SDSendElsPassThru(d->DeviceHandle, 0, &to, request, kEchoSize, response, &length, kElsEchoCode);
  const uint64_t end = ProcessMicroseconds();
  r->FrameSent++;
  r->ResponseLength += length + 4;
  if (status != 0) {
    r->ElsEchoTestStatus = kEchoFailed;
    SetEchoMessage(r, status == kResourceError ? "Resource Error" : "ECHO ELS test Failed !!");
    if (stopOnError) g_DiagState = 1;
  } else if (length == kEchoSize) {
    r->FrameReceived++;
    r->ElsEchoTestStatus = 0;
    SetEchoMessage(r, "Success");
  } else {
    r->FrameReceived++;
    r->ElsEchoTestStatus = kEchoSizeMismatch;
    SetEchoMessage(r, "Response Data return Size Mismatched !!");
  }
  r->Status = static_cast<uint32_t>(r->ElsEchoTestStatus);
  r->ElapsedTime = static_cast<uint32_t>((end - start) / 1000);
  r->ReturnCode = r->Status == static_cast<uint32_t>(kEchoSizeMismatch) ? kEchoSizeMismatch : EchoReturnCode(status);
}

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_DiagnosticsRDPTest(ZDUAPISDMDevice *port, uint8_t *buffer, uint32_t *length) {
  static const char kName[] = "FC_DiagnosticsRDPTest";
  ZduProfilerFrame frame(kName);
  if (!GetMyDeviceList() || !length) return 8;
  SDMDevice *d = LiveDevice(kName, port);
  if (!d) return 8;
  if (InMaintenance(kName, d)) return kMaintenanceModeStatus;
  g_DiagState = 2;
  SdElsAddress to;
  memset(&to, 0, sizeof to);
  to.AddressType = SD_ADDRESS_PORT_ID;
  to.Address[0] = 0xFF;
  to.Address[1] = 0xFF;
  to.Address[2] = 0xFE;
  // Descriptor list length 12, then the port identifier descriptor (tag 3,
  // length 4) with the port's own id; big-endian words.
  uint8_t request[16] = {0, 0, 0, 12, 0, 0, 0, 3, 0, 0, 0, 4, 0};
  memcpy(request + 13, sdm::PortId(d), 3);
  if (buffer) memset(buffer, 0, *length);
  uint32_t status = SDSendElsPassThru(d->DeviceHandle, 0, &to, request, sizeof request, buffer, length, kElsRdpCode);
  if (status == 0 && buffer)
    for (uint32_t i = 0; i + 4 <= *length; i += 4)
      ZDU_LOG_DEBUG("%s() %04x: %02x %02x %02x %02x", kName, i, buffer[i], buffer[i + 1], buffer[i + 2],
                    buffer[i + 3]);
  ZDU_LOG_DEBUG("%s(): SDSendElsPassThru() returncode 0x%x", kName, status);
  g_DiagState = 3;
  return status;
}

ZDUAPI_STATUS FC_DiagnosticsEchoElsTest(ZDUAPISDMDevice *port, const char *targetWwn, int32_t count,
                                        int32_t stopOnError, uint16_t addressType, ElsEchoTestResult *result) {
  static const char kName[] = "FC_DiagnosticsEchoElsTest";
  ZduProfilerFrame frame(kName);
  if (!GetMyDeviceList()) return ZDUAPI_ERROR_GENERAL;
  SDMDevice *d = LiveDevice(kName, port);
  // No such port is a failure, never an echo that succeeded.
  if (!d || !result) return ZDUAPI_ERROR_INVALID_PARAMETER;
  if (InMaintenance(kName, d)) return kMaintenanceModeStatus;
  g_DiagState = 2;
  if (count == 0) {
    g_DiagState = 3;
    return ZDUAPI_SUCCESS;
  }
  const int32_t runs = count < 0 ? 100 : count;
  // The destination is the same for every echo of the test.
  SdElsAddress to;
  EchoDestination(addressType, targetWwn, &to);
  for (int32_t i = 0; i < runs && g_DiagState != 1; ++i) SendOneEcho(d, to, result, stopOnError);
  g_DiagState = 3;
  return result->ReturnCode;
}

}  // extern "C"
