// Back end of the adapter's flash memo block query.
#include <cstring>

#include "core/LocalDeviceList.h"
#include "flash/FlashMemoBlock.h"
#include "zduapi/src/zduapi.h"

extern "C" {

ZDUAPI_STATUS FC_GetAdapterFlashMemoBlock(ZDUAPISDMDevice *port, SFlashMemoBlock *out) {
  ZduProfilerFrame frame("FC_GetAdapterFlashMemoBlock");
  SDMDeviceList *list = GetMyDeviceList();
  // No such port is a failure, never an empty memo block read well.
  ZDUAPI_STATUS status = ZDUAPI_ERROR_INVALID_PARAMETER;
  if (!list || !port) return status;
  for (SDMDevice *d = list->head; d; d = d->next) {
    if (memcmp(sdm::Wwnn(d), port->DeviceNodeProperty, 8) != 0 ||
        memcmp(sdm::Wwpn(d), port->DevicePortProperty, 8) != 0)
      continue;
    // The live record of the port: the worker reads the same handle and
    // chip identity the caller's copy holds.
    status = static_cast<ZDUAPI_STATUS>(GetAdapterFlashMemoBlock(d, out));
    if (status != ZDUAPI_SUCCESS)
      ZDU_LOG_DEBUG("FC_GetAdapterFlashMemoBlock(): GetAdapterFlashMemoBlock() call returned failure = %u",
                    static_cast<unsigned>(status));
  }
  return status;
}

}  // extern "C"
