// Back ends of the port information queries: the board temperature, the
// lockdown state of the three kinds and the flash component versions.
#include "core/LibraryStatus.h"
#include "core/LockdownModes.h"
#include "diag/BoardTemperature.h"
#include "flash/AdapterComponentsVersion.h"
#include "zduapi/src/zduapi.h"

namespace {

using hbacore::kMaintenanceMode;

// The API status of a lockdown reader's answer.
uint32_t LockdownStatus(int answer) {
  switch (answer) {
    case 0: return ZDUAPI_SUCCESS;
    case kLockdownNoPort: return ZDUAPI_ERROR_INVALID_PARAMETER;
    case kMaintenanceMode: return ZDUAPI_ERROR_MAINTENANCE_MODE;
    case kLockdownNoFamily: return ZDUAPI_ERROR_NOT_SUPPORTED;
    case kLockdownNoFwSupport: return 134;
    case kLockdownNoDriverSupport: return 118;
    default: return ZDUAPI_ERROR_GENERAL;  // no MPI firmware, or the state cannot be told
  }
}

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_GetAdapterAsicBoardTemperature(ZDUAPISDMDevice *port, BoardTemperatureInfo *out) {
  ZduProfilerFrame frame("FC_GetAdapterAsicBoardTemperature");
  int status = GetAdapterAsicBoardTemperature(GetSDMDevice(port), out);
  if (status == 0) return ZDUAPI_SUCCESS;
  ZDU_LOG_DEBUG("FC_GetAdapterAsicBoardTemperature(): GetAdapterAsicBoardTemperature: Failed status=%d", status);
  return status == kMaintenanceMode ? ZDUAPI_ERROR_MAINTENANCE_MODE : static_cast<ZDUAPI_STATUS>(status);
}

ZDUAPI_STATUS FC_GetLockdownStatus(ZDUAPISDMDevice *port, AdapterLockdownStatus *out) {
  ZduProfilerFrame frame("FC_GetLockdownStatus");
  SDMDevice *device = GetSDMDevice(port);
  if (!device || !out) return ZDUAPI_ERROR_INVALID_PARAMETER;
  uint8_t *flags[] = {&out->ConfigLockdown, &out->FwUpdateLockdown, &out->MpiLockdown};
  uint32_t *statuses[] = {&out->ConfigStatus, &out->FwUpdateStatus, &out->MpiStatus};
  for (uint8_t *f : flags) *f = 0;
  for (int kind = kLockdownConfig; kind <= kLockdownMpi; ++kind) {
    uint8_t flag = 0;
    const int answer = GetAdapterLockdownMode(device, kind, &flag);
    if (answer == 0 && flag) *flags[kind] = 1;
    *statuses[kind] = LockdownStatus(answer);
  }
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS FC_GetFlashComponentVersion(ZDUAPISDMDevice *port, SFlashComponentsVersion *out) {
  ZduProfilerFrame frame("FC_GetFlashComponentVersion");
  SDMDevice *device = GetSDMDevice(port);
  // No such port is a failure, never versions read well.
  if (!device || !out) return ZDUAPI_ERROR_INVALID_PARAMETER;
  int status = GetAdapterFlashComponentsVersion(device, out);
  ZDU_LOG_DEBUG("FC_GetFlashComponentVersion(): GetAdapterFlashComponentsVersion returned %d", status);
  return ZDUAPI_SUCCESS;
}

}  // extern "C"
