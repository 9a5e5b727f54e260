// Back ends of the D-Port test: the checks before a test in their fixed
// order, the diagnostics state, and the two interfaces' boot-from-SAN
// checks.
#include "zduapi/src/FCDPortTest.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "diag/DiagSettings.h"
#include "nvram/HbaParams.h"
#include "zduapi/src/ApiFacade.h"
#include "zduapi/src/FCMezzAdapter.h"

namespace {

constexpr size_t kPortState = 12;
constexpr size_t kPortSpeed = 52;
constexpr uint32_t kMinimumSpeedCode = 21;  // above it: 16 Gb/s and faster

enum class Gate { Run, Refused, NoPort };

// Checks 1 to 9 of both interfaces, the caller's record zeroed first: the
// live record, or the refusal's status (Gate::NoPort: the handle names no
// port, status 2).
Gate CheckBeforeTest(const char *name, ZDUAPISDMDevice *port, DPortTestResult *record, SDMDevice **out,
                     ZDUAPI_STATUS *status) {
  *status = ZDUAPI_SUCCESS;
  if (record) memset(record, 0, sizeof *record);
  if (!record || !port || !GetMyDeviceList()) {
    *status = ZDUAPI_ERROR_INVALID_PARAMETER;
    return Gate::Refused;
  }
  SDMDevice *d = GetSDMDevice(port);
  if (!d) {
    // No such port is a failure, never a test that passed.
    ZDU_LOG_DEBUG("%s(): port not found", name);
    *status = ZDUAPI_ERROR_INVALID_PARAMETER;
    return Gate::NoPort;
  }
  ZDUAPI_STATUS st = ZDUAPI_SUCCESS;
  uint8_t mezzanine = 0;
  uint32_t speed = 0;
  memcpy(&speed, port->DevicePortProperty + kPortSpeed, sizeof speed);
  if (isVirtualPortHBA(d))
    st = ZDUAPI_ERROR_VIRTUAL_PORT;
  else if (CoreIsAdapterPortInMaintenanceMode(d))
    st = ZDUAPI_ERROR_MAINTENANCE_MODE;
  else if ((st = FC_IsMezzAdapter(port, &mezzanine)) != ZDUAPI_SUCCESS)
    ;
  else if (mezzanine)
    st = ZDUAPI_DPORT_NOT_SUPPORTED;
  else if (!CoreIsOrvia(d) && !CoreIsVarek(d) && !CoreIsSarnick(d) && !CoreIsDovo(d))
    st = ZDUAPI_DPORT_NOT_SUPPORTED;
  else if (FC_CheckAdapterDPortOption(port) != 1)
    st = ZDUAPI_DPORT_OPTION_DISABLED;
  else if (port->DevicePortProperty[kPortState] != 1)
    st = ZDUAPI_DPORT_LINK_DOWN;
  else if (speed <= kMinimumSpeedCode)
    st = ZDUAPI_DPORT_SPEED_TOO_LOW;
  *out = d;
  *status = st;
  if (st != ZDUAPI_SUCCESS) ZDU_LOG_DEBUG("%s(): refused with %u", name, static_cast<unsigned>(st));
  return st == ZDUAPI_SUCCESS ? Gate::Run : Gate::Refused;
}

std::string NameText(const uint8_t *w) {
  char text[32];
  snprintf(text, sizeof text, "%02hhX-%02hhX-%02hhX-%02hhX-%02hhX-%02hhX-%02hhX-%02hhX", w[0], w[1], w[2], w[3],
           w[4], w[5], w[6], w[7]);
  return text;
}

void LogRecord(const DPortTestResult &r) {
  static const char kHead[] = "DisplayAdapterDPortDiagnosticResult: ";
  PADMLogMessage(CORE_MSG_DEBUG, "%sResponse Size=%u", kHead, r.SwResponseSize);
  PADMLogMessage(CORE_MSG_DEBUG, "%sSw Port=%d", kHead, r.SwPort);
  PADMLogMessage(CORE_MSG_DEBUG, "%sSw Test Result=%d", kHead, r.SwTestResult);
  PADMLogMessage(CORE_MSG_DEBUG, "%sTestCapabilityBitMask=0x%x", kHead, r.SwTestCapabilityBitMask);
  PADMLogMessage(CORE_MSG_DEBUG, "%sRoundTripLinkLatency=%u", kHead, r.SwRoundTripLinkLatency);
  PADMLogMessage(CORE_MSG_DEBUG, "%sLinkDistance=%u", kHead, r.SwLinkDistance);
  PADMLogMessage(CORE_MSG_DEBUG, "%sElectricalLoopbackTestType=%d", kHead, r.SwElectricalLoopbackTestType);
  PADMLogMessage(CORE_MSG_DEBUG, "%sElectricalLoopbackTestResult=%d", kHead, r.SwElectricalLoopbackTestResult);
  PADMLogMessage(CORE_MSG_DEBUG, "%sElectricalLoopbackMeasuredLatency=%d", kHead,
                 r.SwElectricalLoopbackMeasuredLatency);
  PADMLogMessage(CORE_MSG_DEBUG, "%sOpticalLoopbackTestType=%d", kHead, r.SwOpticalLoopbackTestType);
  PADMLogMessage(CORE_MSG_DEBUG, "%sOpticalLoopbackTestResult=%d", kHead, r.SwOpticalLoopbackTestResult);
  PADMLogMessage(CORE_MSG_DEBUG, "%sOpticalLoopbackTestMeasuredLatency=%d", kHead,
                 r.SwOpticalLoopbackTestMeasuredLatency);
  PADMLogMessage(CORE_MSG_DEBUG, "%sLinkTrafficTestType=%d", kHead, r.SwLinkTrafficTestType);
  PADMLogMessage(CORE_MSG_DEBUG, "%sLinkTrafficTestResult=%d", kHead, r.SwLinkTrafficTestResult);
  PADMLogMessage(CORE_MSG_DEBUG, "%sLinkTrafficTestMeasuredLatency=%d", kHead, r.SwLinkTrafficTestMeasuredLatency);
  PADMLogMessage(CORE_MSG_DEBUG, "%sEnTestResult=%d", kHead, r.SwEnTestResult);
  PADMLogMessage(CORE_MSG_DEBUG, "%sEnTestResultBlockSize=%d", kHead, r.SwEnTestResultBlockSize);
  PADMLogMessage(CORE_MSG_DEBUG, "%sErrorStats=%u", kHead, r.SwErrorStats);
  PADMLogMessage(CORE_MSG_DEBUG, "%sMbx1=0x%x", kHead, r.Mbx1);
  PADMLogMessage(CORE_MSG_DEBUG, "%sMbx2=0x%x", kHead, r.Mbx2);
  PADMLogMessage(CORE_MSG_DEBUG, "%sHBA Port=%u", kHead, r.HBAPort);
  PADMLogMessage(CORE_MSG_DEBUG, "%sHBAOveralTestResult=%d", kHead, r.HBAOveralTestResult);
  PADMLogMessage(CORE_MSG_DEBUG, "%sHBAElectricalLoopbackTestType=%d", kHead, r.HBAElectricalLoopbackTestType);
  PADMLogMessage(CORE_MSG_DEBUG, "%sHBAElectricalLoopbackTestResult=%d", kHead, r.HBAElectricalLoopbackTestResult);
  PADMLogMessage(CORE_MSG_DEBUG, "%sHBAOpticalLoopbackTestType=%d", kHead, r.HBAOpticalLoopbackTestType);
  PADMLogMessage(CORE_MSG_DEBUG, "%sHBAOpticalLoopbackTestResult=%d", kHead, r.HBAOpticalLoopbackTestResult);
  PADMLogMessage(CORE_MSG_DEBUG, "%sHBALinkTrafficTestType=%d", kHead, r.HBALinkTrafficTestType);
  PADMLogMessage(CORE_MSG_DEBUG, "%sHBALinkTrafficTestResult=%d", kHead, r.HBALinkTrafficTestResult);
}

}  // namespace

extern "C" {

uint32_t FC_CheckAdapterDPortOption(ZDUAPISDMDevice *port) {
  SDMDevice *d = GetSDMDevice(port);
  if (!d) return kDPortOptionNoPort;
  const uint32_t enabled = CheckAdapterDPortOption(d);
  ZDU_LOG_DEBUG("FC_CheckAdapterDPortOption() DPort Enabled = %u", enabled);
  return enabled;
}

DPortTestResult FC_DiagnosticsDPortTest(ZDUAPISDMDevice *port, DPortTestResult *record) {
  ZduProfilerFrame frame("FC_DiagnosticsDPortTest");
  DPortTestResult result;
  memset(&result, 0, sizeof result);
  SDMDevice *d = GetSDMDevice(port);
  if (!d || CoreIsAdapterPortInMaintenanceMode(d)) return result;
  g_DiagState = 2;
  const DPortTestResult *filled = DPortDiagnosticTest(d, record);
  if (!filled) {
    PADMLogMessage(CORE_MSG_DEBUG, "ERROR:: DPortDiagnosticTest returns results == NULL");
    return result;
  }
  memcpy(&result, filled, sizeof result);
  LogRecord(result);
  return result;
}

ZDUAPI_STATUS FC_DiagnosticsDPortTestV2(ZDUAPISDMDevice *port, DPortTestResult *record) {
  static const char kName[] = "FC_DiagnosticsDPortTestV2";
  ZduProfilerFrame frame(kName);
  SDMDevice *d = nullptr;
  ZDUAPI_STATUS status = ZDUAPI_SUCCESS;
  if (CheckBeforeTest(kName, port, record, &d, &status) != Gate::Run) return status;
  uint8_t bootFromSan = 0;
  status = FC_IsBootFromSANConfigured(port, &bootFromSan);
  if (bootFromSan == 1) return ZDUAPI_DPORT_BOOT_FROM_SAN;
  g_DiagState = 2;
  if (!DPortDiagnosticTestV2(d, record)) ZDU_LOG_DEBUG("%s(): DPortDiagnosticTestV2 returned no result", kName);
  ZDU_LOG_DEBUG("%s(): overall result %u", kName, static_cast<unsigned>(record->HBAOveralTestResult));
  return status;
}

ZDUAPI_STATUS FC_DiagnosticsDPortTestEX(ZDUAPISDMDevice *port, DPortTestResult *record) {
  static const char kName[] = "FC_DiagnosticsDPortTestEX";
  ZduProfilerFrame frame(kName);
  SDMDevice *d = nullptr;
  ZDUAPI_STATUS status = ZDUAPI_SUCCESS;
  if (CheckBeforeTest(kName, port, record, &d, &status) != Gate::Run) return status;
  HBAParamsInfo params;
  memset(&params, 0, sizeof params);
  status = ZDUAPI_GetBootDeviceInfo(port, &params, 0);
  for (const uint8_t *name : {params.BootPortName, params.Alt1BootPortName, params.Alt2BootPortName,
                              params.Alt3BootPortName})
    if (NameText(name) != "00-00-00-00-00-00-00-00") return ZDUAPI_DPORT_BOOT_FROM_SAN;
  g_DiagState = 2;
  if (!DPortDiagnosticTest(d, record)) ZDU_LOG_DEBUG("%s(): DPortDiagnosticTest returned no result", kName);
  return status;
}

uint32_t ZDUAPI_CheckAdapterDPortOption(ZDUAPISDMDevice *port) {
  return hbacore::facade("ZDUAPI_CheckAdapterDPortOption", "FC_CheckAdapterDPortOption", FC_CheckAdapterDPortOption,
                         port);
}

DPortTestResult ZDUAPI_DiagnosticDPortTest(ZDUAPISDMDevice *port, DPortTestResult *record) {
  static const char kName[] = "ZDUAPI_DiagnosticDPortTest";
  ZduProfilerFrame frame(kName);
  ZDU_LOG_DEBUG("%s(): Before calling %s()", kName, "FC_DiagnosticsDPortTest");
  DPortTestResult result = FC_DiagnosticsDPortTest(port, record);
  ZDU_LOG_DEBUG("%s(): After calling %s()", kName, "FC_DiagnosticsDPortTest");
  return result;
}

ZDUAPI_STATUS ZDUAPI_DiagnosticDPortTestV2(ZDUAPISDMDevice *port, DPortTestResult *record) {
  return hbacore::facade("ZDUAPI_DiagnosticDPortTestV2", "FC_DiagnosticsDPortTestV2", FC_DiagnosticsDPortTestV2, port,
                         record);
}

ZDUAPI_STATUS ZDUAPI_DiagnosticDPortTestEX(ZDUAPISDMDevice *port, DPortTestResult *record) {
  return hbacore::facade("ZDUAPI_DiagnosticDPortTestEX", "FC_DiagnosticsDPortTestEX", FC_DiagnosticsDPortTestEX, port,
                         record);
}

}  // extern "C"
