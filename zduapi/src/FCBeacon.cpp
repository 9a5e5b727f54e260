// Back ends of the port beacon: the API's request kinds and states mapped to
// and from the adapter library's beacon words.
#include "core/LibraryStatus.h"
#include "diag/AdapterBeacon.h"
#include "zduapi/src/zduapi.h"

namespace {

// The same word is sent for ZDUAPI_BEACON_NEITHER and recognised when the status is read, so both
// directions must keep using this constant.
constexpr uint32_t kBeaconWordNeither = 0x1ED0000u;
using hbacore::kMaintenanceMode;

// Maintenance mode is the one failure that keeps its own code; other nonzero results become the
// general error.
ZDUAPI_STATUS FromWorker(int status) {
  if (status == 0) return ZDUAPI_SUCCESS;
  return status == kMaintenanceMode ? ZDUAPI_ERROR_MAINTENANCE_MODE : ZDUAPI_ERROR_GENERAL;
}

}  // namespace

extern "C" {

// A kind that is neither of the two tested, even one out of range, is taken as a request for off.
uint32_t FC_GetOSBeaconDefine(int32_t kind) {
  if (kind == ZDUAPI_BEACON_ON) return kBeaconWordOn;
  if (kind == ZDUAPI_BEACON_NEITHER) return kBeaconWordNeither;
  return kBeaconWordOff;
}

ZDUAPI_STATUS FC_UpdateAdapterBeaconStatus(ZDUAPISDMDevice *port, int32_t kind) {
  ZduProfilerFrame frame("FC_UpdateAdapterBeaconStatus");
  SDMDevice *device = GetSDMDevice(port);
  if (!device) return ZDUAPI_ERROR_INVALID_PARAMETER;
  return FromWorker(UpdateAdapterBeacon(device, FC_GetOSBeaconDefine(kind)));
}

ZDUAPI_STATUS FC_GetAdapterBeaconStatus(ZDUAPISDMDevice *port, uint32_t *state) {
  ZduProfilerFrame frame("FC_GetAdapterBeaconStatus");
  SDMDevice *device = GetSDMDevice(port);
  if (!device || !state) return ZDUAPI_ERROR_INVALID_PARAMETER;
  uint32_t word = kBeaconWordUnknown;
  int status = GetAdapterBeaconStatus(device, &word);
  if (status != 0) return FromWorker(status);
  ZDU_LOG_DEBUG("GetAdapterBeaconStatus: Beacon status=0x%0x\n", word);
  // Words other than the two recognised here are reported as off, including one the library leaves
  // at its initial value while returning 0.
  if (word == kBeaconWordNeither)
    *state = ZDUAPI_BEACON_NEITHER;
  else
    *state = word == kBeaconWordOn ? ZDUAPI_BEACON_ON : ZDUAPI_BEACON_OFF;
  return ZDUAPI_SUCCESS;
}

}  // extern "C"
