// Mezzanine board test of a port: the back end and its API function.
#include "zduapi/src/FCMezzAdapter.h"

#include "core/AdapterPredicates.h"
#include "core/DeviceEnumeration.h"
#include "zduapi/src/ApiFacade.h"

extern "C" {

ZDUAPI_STATUS FC_IsMezzAdapter(ZDUAPISDMDevice *port, uint8_t *answer) {
  if (!answer) return ZDUAPI_ERROR_INVALID_PARAMETER;
  SDMDevice *d = GetSDMDevice(port);
  if (!d || isVirtualPortHBA(d)) return ZDUAPI_ERROR_INVALID_PARAMETER;
  *answer = isMezzHBA(d) ? 1 : 0;
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS ZDUAPI_IsMezzAdapter(ZDUAPISDMDevice *port, uint8_t *answer) {
  return hbacore::facade("ZDUAPI_IsMezzAdapter", "FC_IsMezzAdapter", FC_IsMezzAdapter, port, answer);
}

}  // extern "C"
