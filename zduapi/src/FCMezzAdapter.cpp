#include "zduapi/src/FCMezzAdapter.h"

#include "core/AdapterPredicates.h"
#include "core/DeviceEnumeration.h"

extern "C" {

ZDUAPI_STATUS FC_IsMezzAdapter(ZDUAPISDMDevice *port, uint8_t *answer) {
  ZduProfilerFrame frame("FC_IsMezzAdapter");
  SDMDevice *device = GetSDMDevice(port);
  if (!device || isVirtualPortHBA(device) || !answer) return ZDUAPI_ERROR_INVALID_PARAMETER;
  *answer = isMezzHBA(device) ? 1 : 0;
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS ZDUAPI_IsMezzAdapter(ZDUAPISDMDevice *port, uint8_t *answer) {
  ZduProfilerFrame frame("ZDUAPI_IsMezzAdapter");
  ZDUAPI_STATUS status = FC_IsMezzAdapter(port, answer);
  ZDU_LOG_DEBUG("ZDUAPI_IsMezzAdapter(): returning with %d", static_cast<int>(status));
  return status;
}

}  // extern "C"
