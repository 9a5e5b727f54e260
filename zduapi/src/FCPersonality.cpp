// The adapter personality: the API functions and their back ends over the
// feature configuration workers.
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/LibraryStatus.h"
#include "flashcfg/FeatureConfig.h"
#include "zduapi/src/ApiFacade.h"
#include "zduapi/src/zduapi.h"

namespace {
using hbacore::kMaintenanceMode;

bool IsVirtual(const SDMDevice *d) { return d && isVirtualPortHBA(d) != 0; }

void LogWorker(const char *worker, uint32_t status) {
  if (status == 0)
    ZDU_LOG_DEBUG("%s: Successful!", worker);
  else
    ZDU_LOG_DEBUG("%s: Failed, status=%d", worker, static_cast<int>(status));
}
}  // namespace

extern "C" {

ZDUAPI_STATUS FC_CheckOrviaPersonalityChangeOption(ZDUAPISDMDevice *port) {
  ZduProfilerFrame frame("FC_CheckOrviaPersonalityChangeOption");
  SDMDevice *d = GetSDMDevice(port);
  if (IsVirtual(d)) return ZDUAPI_ERROR_VIRTUAL_PORT;
  const uint8_t option = CheckOrviaPersonalityChangeOption(d);
  if (option == ORVIA_PERSONAILTY_USER_CHANGE_OPTION_DISABLE)
    ZDU_LOG_DEBUG("CheckOrviaPersonalityChangeOption: returns ORVIA_PERSONAILTY_USER_CHANGE_OPTION_DISABLE!");
  else if (option == ORVIA_PERSONAILTY_USER_CHANGE_OPTION_ENABLE)
    ZDU_LOG_DEBUG("CheckOrviaPersonalityChangeOption: returns ORVIA_PERSONAILTY_USER_CHANGE_OPTION_ENABLE!");
  return static_cast<ZDUAPI_STATUS>(option);
}

ZDUAPI_STATUS FC_GetPersonalityType(ZDUAPISDMDevice *port, uint8_t *personality) {
  ZduProfilerFrame frame("FC_GetPersonalityType");
  SDMDevice *d = GetSDMDevice(port);
  if (IsVirtual(d)) return ZDUAPI_ERROR_VIRTUAL_PORT;
  const uint32_t st = GetAdapterFeatureConfigArea(d, personality);
  LogWorker("GetAdapterFeatureConfigArea", st);
  return static_cast<ZDUAPI_STATUS>(st);
}

ZDUAPI_STATUS FC_ChangePersonalityType(ZDUAPISDMDevice *port, int32_t personality) {
  ZduProfilerFrame frame("FC_ChangePersonalityType");
  SDMDevice *d = GetSDMDevice(port);
  if (IsVirtual(d)) return ZDUAPI_ERROR_VIRTUAL_PORT;
  const uint32_t st = SetAdapterFeatureConfigArea(d, static_cast<uint32_t>(personality));
  LogWorker("SetAdapterFeatureConfigArea", st);
  return st == kMaintenanceMode ? ZDUAPI_ERROR_MAINTENANCE_MODE : static_cast<ZDUAPI_STATUS>(st);
}

ZDUAPI_STATUS ZDUAPI_CheckOrviaPersonalityChangeOption(ZDUAPISDMDevice *port) {
  return hbacore::facade("ZDUAPI_CheckOrviaPersonalityChangeOption", "FC_CheckOrviaPersonalityChangeOption",
                         FC_CheckOrviaPersonalityChangeOption, port);
}

ZDUAPI_STATUS ZDUAPI_GetPersonalityType(ZDUAPISDMDevice *port, uint8_t *personality) {
  return hbacore::facade("ZDUAPI_GetPersonalityType", "FC_GetPersonalityType", FC_GetPersonalityType, port,
                         personality);
}

ZDUAPI_STATUS ZDUAPI_ChangePersonalityType(ZDUAPISDMDevice *port, int personality) {
  return hbacore::facade("ZDUAPI_ChangePersonalityType", "FC_ChangePersonalityType", FC_ChangePersonalityType, port,
                         static_cast<int32_t>(personality));
}

}  // extern "C"
