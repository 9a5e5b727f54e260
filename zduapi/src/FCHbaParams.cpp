// Back ends of the HBA parameters, the boot settings and the boot mode, and
// of the option-ROM contents questions. A handle that matches no port of the
// local device list is answered as a NULL handle.
#include "zduapi/src/FCHbaParams.h"

#include <cstdio>
#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/PortIdentity.h"
#include "core/SdmDevice.h"
#include "core/VersionPredicates.h"
#include "nvram/BootFromSan.h"
#include "nvram/BootSettings.h"
#include "nvram/HbaParams.h"

namespace {

void nameLines(const char *fn, const SDMDevice *d) {
  char text[24];
  const uint8_t *n = sdm::Wwnn(d);
  snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x%02x%02x", n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
  ZDU_LOG_DEBUG("%s() WWNN = %s", fn, text);
  n = sdm::Wwpn(d);
  snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x%02x%02x", n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
  ZDU_LOG_DEBUG("%s() WWPN = %s", fn, text);
}

// The worker's status as the API gives it: 0, 150 for a port in maintenance
// mode where the back end maps it, else 13.
ZDUAPI_STATUS finish(const char *fn, const char *worker, int32_t st, bool mapMaintenance, const char *success) {
  if (st == 0) {
    ZDU_LOG_ERROR("%s(): %s", fn, success);
    return ZDUAPI_SUCCESS;
  }
  ZDU_LOG_ERROR("%s(): %s call failed, return code = %d", fn, worker, static_cast<int>(st));
  if (mapMaintenance && st == HBA_PARAM_MAINTENANCE_MODE) return ZDUAPI_ERROR_MAINTENANCE_MODE;
  return ZDUAPI_ERROR_HBA_PARAMS;
}

// The live record of a port handle, logged; NULL for a NULL handle, no
// device list or no match.
SDMDevice *liveRecord(const char *fn, const char *worker, ZDUAPISDMDevice *port) {
  SDMDevice *d = GetSDMDevice(port);
  if (!d) return nullptr;
  nameLines(fn, d);
  ZDU_LOG_DEBUG("%s(): about to call %s()", fn, worker);
  return d;
}

// The supported-speed mask that replaces DataRate on the families with one
// when the driver does not report the speeds itself.
void supportedSpeedMask(SDMDevice *d, HBAParamsInfo *record) {
  const int32_t type = CoreGetVCXType(d);
  ZDU_LOG_DEBUG("FC_GetHBAParamsInfo(): VCX type = %d", static_cast<int>(type));
  if (!CoreFamilyHas(type, kTraitSupportedSpeedMask)) return;
  if (isEsxDriverWithSupportedSpeed(hbacore::DriverVersionOf(d))) return;
  uint32_t mask = 0x38;
  if (isVarek32GHBA(d) || isSarnick32GHBA(d)) mask = 0x70;
  if (isMezz32GHBA(d)) mask = 0x40;
  if (isMezz16GHBA(d)) mask = 0x20;
  ZDU_LOG_DEBUG("FC_GetHBAParamsInfo(): DataRate 0x%x replaced by 0x%x", record->DataRate, mask);
  record->DataRate = mask;
}

// The option-ROM contents questions: 114 NULL handle, 2 no record or a
// virtual port.
ZDUAPI_STATUS optionRomAnswer(ZDUAPISDMDevice *port, uint8_t *answer, uint32_t (*test)(const SDMDevice *)) {
  if (!port) return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
  if (!answer) return ZDUAPI_ERROR_INVALID_PARAMETER;
  SDMDevice *d = GetSDMDevice(port);
  if (!d || isVirtualPortHBA(d)) return ZDUAPI_ERROR_INVALID_PARAMETER;
  *answer = test(d) == 1 ? 1 : 0;
  return ZDUAPI_SUCCESS;
}

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_GetHBAParamsInfo(ZDUAPISDMDevice *port, HBAParamsInfo *record, void *reserved, uint32_t mode) {
  const char *fn = "FC_GetHBAParamsInfo";
  SDMDevice *d = liveRecord(fn, "GetHBAParamsInfo", port);
  if (!d) return ZDUAPI_ERROR_NULL_HANDLE;
  int32_t st = GetHBAParamsInfo(d, record, reserved, mode);
  if (st == 0) supportedSpeedMask(d, record);
  return finish(fn, "GetHBAParamsInfo", st, false, "Success retrieving HBA parameters");
}

ZDUAPI_STATUS FC_UpdateHBAParameters(ZDUAPISDMDevice *port, HBAParamsInfo *record) {
  const char *fn = "FC_UpdateHBAParameters";
  SDMDevice *d = liveRecord(fn, "UpdateHBAParameters", port);
  if (!d) return ZDUAPI_ERROR_NULL_HANDLE;
  return finish(fn, "UpdateHBAParameters", UpdateHBAParameters(d, record), true, "Success updating HBA parameters");
}

ZDUAPI_STATUS FC_GetBootDeviceInfo(ZDUAPISDMDevice *port, HBAParamsInfo *record, uint32_t mode) {
  const char *fn = "FC_GetBootDeviceInfo";
  SDMDevice *d = liveRecord(fn, "GetHBAParamsInfo", port);
  if (!d) return ZDUAPI_ERROR_NULL_HANDLE;
  return finish(fn, "GetBootDeviceInfo", GetBootDeviceInfo(d, record, mode), true,
                "Success retrieving HBA boot parameters");
}

ZDUAPI_STATUS FC_SetBootDeviceInfo(ZDUAPISDMDevice *port, HBAParamsInfo *record) {
  const char *fn = "FC_SetBootDeviceInfo";
  SDMDevice *d = liveRecord(fn, "UpdateHBAParameters", port);
  if (!d) return ZDUAPI_ERROR_NULL_HANDLE;
  return finish(fn, "SetBootDeviceInfo", SetBootDeviceInfo(d, record), true, "Success updating HBA parameters");
}

ZDUAPI_STATUS FC_PostVerifyHBAParameter(ZDUAPISDMDevice *port) {
  const char *fn = "FC_PostVerifyHBAParameter";
  SDMDevice *d = liveRecord(fn, "PostVerifyHBAParameter", port);
  if (!d) return ZDUAPI_ERROR_NULL_HANDLE;
  return finish(fn, "PostVerifyHBAParameter", PostVerifyHBAParameter(d), false, "Success verifying HBA parameters");
}

uint8_t FC_GetBfsConfigMode(void) { return GetBfsConfigMode(); }

ZDUAPI_STATUS FC_SetBfsConfigMode(uint8_t mode) {
  if (mode != 1 && mode != 2 && mode != 4) return ZDUAPI_ERROR_INVALID_PARAMETER;
  SetBfsConfigMode(mode);
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS FC_IsConfigureToBootFromSAN(ZDUAPISDMDevice *port, uint8_t *answer) {
  if (!answer) return ZDUAPI_ERROR_INVALID_PARAMETER;
  *answer = 0;
  SDMDevice *d = GetSDMDevice(port);
  if (!d || isVirtualPortHBA(d)) return ZDUAPI_ERROR_INVALID_PARAMETER;
  *answer = IsConfigureToBootFromSAN(d, 0) ? 1 : 0;
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS FC_IsBiosAvailableWithAdapter(ZDUAPISDMDevice *port, uint8_t *answer) {
  return optionRomAnswer(port, answer, CoreIsBiosAvailableWithAdapter);
}

ZDUAPI_STATUS FC_IsEfiAvailableWithAdapter(ZDUAPISDMDevice *port, uint8_t *answer) {
  return optionRomAnswer(port, answer, CoreIsEfiAvailableWithAdapter);
}

}  // extern "C"
