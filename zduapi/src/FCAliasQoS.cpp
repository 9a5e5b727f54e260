// Back ends and facades of the adapter and port aliases, the QoS
// pass-through and the maintenance-mode query.
#include <cstring>

#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "output/AdapterAlias.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/ApiFacade.h"
#include "zduapi/src/zduapi.h"

namespace {

// The first three values are results of the alias library and the next three are what the API
// answers for them: 2015 becomes 149, 251 becomes 148 and 253 becomes 147.
constexpr uint32_t kAliasNotFound = 2015;
constexpr uint32_t kAdapterAliasNotWritten = 251;
constexpr uint32_t kPortAliasNotWritten = 253;
constexpr ZDUAPI_STATUS kNoAliasStored = 149;
constexpr ZDUAPI_STATUS kPortAliasFailed = 147;
constexpr ZDUAPI_STATUS kAdapterAliasFailed = 148;

// The live record of a port that QoS may be passed to: 2 for no record or a
// virtual port, 150 in maintenance mode. With forWrite, a maintenance-mode
// query that fails on a driver that reports the mode refuses the write with
// the adapter library's status.
ZDUAPI_STATUS qosPort(const ZDUAPISDMDevice *port, bool forWrite, SDMDevice **live) {
  *live = GetSDMDevice(port);
  // The record is tested for null before it is asked whether it is virtual. Callers may use *live
  // only after a success, since it is also set when the port is refused.
  if (!*live || isVirtualPortHBA(*live)) return ZDUAPI_ERROR_INVALID_PARAMETER;
  uint32_t on = 0;
  // The flag starts at 0, so a query that fails without setting it does not count as maintenance
  // mode. A read then goes ahead; a write goes ahead only if the driver does not report the mode
  // at all.
  uint32_t query = hbacore::ReadPortMaintenanceMode(*live, &on);
  if (on) return ZDUAPI_ERROR_MAINTENANCE_MODE;
  if (forWrite && query != 0 && hbacore::DriverReportsStatusFlags(*live)) {
    ZDU_LOG_DEBUG("FC_SDSetQoS(): maintenance mode unknown (0x%x), nothing written", query);
    return query;
  }
  return ZDUAPI_SUCCESS;
}

using hbacore::facade;

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_GetAdapterAlias(ZDUAPISDMDevice *port, uint8_t type, int32_t size, char *buffer) {
  ZduProfilerFrame frame("FC_GetAdapterAlias");
  // A null handle skips the lookup and ends in the same invalid-parameter answer as a port that is
  // not found.
  SDMDevice *live = port ? GetSDMDevice(port) : nullptr;
  if (!live) return ZDUAPI_ERROR_INVALID_PARAMETER;
  SetAliasPathVar(1);
  switch (GetAdapterAliasEx(live, type, size, buffer)) {
    case 0: return ZDUAPI_SUCCESS;
    case kAliasNotFound: return kNoAliasStored;
    case SD_STATUS_BUFFER_TOO_SMALL: return ZDUAPI_ERROR_BUFFER_TOO_SMALL;
    default: return ZDUAPI_ERROR_GENERAL;
  }
}

ZDUAPI_STATUS FC_SetAdapterAlias(ZDUAPISDMDevice *port, uint8_t type, const char *alias) {
  ZduProfilerFrame frame("FC_SetAdapterAlias");
  SDMDevice *live = port && alias ? GetSDMDevice(port) : nullptr;
  // An alias that cannot be stored for this device and type is refused here, before the write is
  // tried.
  if (!live || !hbacore::AliasStorable(live, alias, type)) return ZDUAPI_ERROR_INVALID_PARAMETER;
  SetAliasPathVar(1);
  // A failure of the adapter's alias and one of the port's alias keep separate codes; other
  // failures become the general error.
  switch (SetAdapterAlias(live, alias, type)) {
    case 0: return ZDUAPI_SUCCESS;
    case kAdapterAliasNotWritten: return kAdapterAliasFailed;
    case kPortAliasNotWritten: return kPortAliasFailed;
    default: return ZDUAPI_ERROR_GENERAL;
  }
}

ZDUAPI_STATUS FC_SDGetQoS(ZDUAPISDMDevice *port, SdQosRecord *record) {
  ZduProfilerFrame frame("FC_SDGetQoS");
  SDMDevice *live = nullptr;
  ZDUAPI_STATUS st = qosPort(port, false, &live);
  if (st != ZDUAPI_SUCCESS) return st;
  uint32_t sd = SDGetQoS(live->DeviceHandle, record);
  // Only the too-small status is translated. Other adapter library statuses go back with their own
  // numbers, so a caller may see values outside the API's own set.
  return sd == SD_STATUS_BUFFER_TOO_SMALL ? ZDUAPI_ERROR_BUFFER_TOO_SMALL : sd;
}

ZDUAPI_STATUS FC_SDSetQoS(ZDUAPISDMDevice *port, const SdQosRecord *record) {
  ZduProfilerFrame frame("FC_SDSetQoS");
  SDMDevice *live = nullptr;
  ZDUAPI_STATUS st = qosPort(port, true, &live);
  if (st != ZDUAPI_SUCCESS) return st;
  return SDSetQoS(live->DeviceHandle, record);
}

// The answer is cleared as soon as its pointer is known to be good, so a caller reads 0 after each
// later failure.
ZDUAPI_STATUS FC_IsPortInMaintenanceMode(ZDUAPISDMDevice *port, uint8_t *answer) {
  ZduProfilerFrame frame("FC_IsPortInMaintenanceMode");
  if (!answer) return ZDUAPI_ERROR_INVALID_PARAMETER;
  *answer = 0;
  if (!port) return 12;
  // An empty device list is told apart from a handle that matches no device: the first gives
  // adapter-not-found, the second invalid-parameter.
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
  SDMDevice *live = GetSDMDevice(port);
  if (!live) return ZDUAPI_ERROR_INVALID_PARAMETER;
  uint32_t on = 0;
  uint32_t query = hbacore::ReadPortMaintenanceMode(live, &on);
  // A failed query is an error only on a driver that reports the mode. On others the call succeeds
  // with the flag as the query left it, 0 unless it was set.
  if (query != 0 && hbacore::DriverReportsStatusFlags(live)) {
    ZDU_LOG_DEBUG("FC_IsPortInMaintenanceMode(): driver property not read (0x%x)", query);
    return ZDUAPI_ERROR_GENERAL;
  }
  *answer = static_cast<uint8_t>(on);
  return ZDUAPI_SUCCESS;
}

// ---------------------------------------------------------------------------
// Facades.

ZDUAPI_STATUS ZDUAPI_GetFCAdapterAlias(ZDUAPISDMDevice *port, int type, int size, char *buffer) {
  // The type is reduced to 0 or 1 before it is narrowed to a byte. A plain cast would turn 256
  // into 0, while here it becomes 1 like other nonzero values.
  return facade("ZDUAPI_GetFCAdapterAlias", "FC_GetAdapterAlias", FC_GetAdapterAlias, port,
                static_cast<uint8_t>(type ? 1 : 0), static_cast<int32_t>(size), buffer);
}

ZDUAPI_STATUS ZDUAPI_SetFCAdapterAlias(ZDUAPISDMDevice *port, int type, const char *alias) {
  return facade("ZDUAPI_SetFCAdapterAlias", "FC_SetAdapterAlias", FC_SetAdapterAlias, port,
                static_cast<uint8_t>(type ? 1 : 0), alias);
}

ZDUAPI_STATUS ZDUAPI_SDGetQoS(ZDUAPISDMDevice *port, SdQosRecord *record) {
  return facade("ZDUAPI_SDGetQoS", "FC_SDGetQoS", FC_SDGetQoS, port, record);
}

ZDUAPI_STATUS ZDUAPI_SDSetQoS(ZDUAPISDMDevice *port, const SdQosRecord *record) {
  return facade("ZDUAPI_SDSetQoS", "FC_SDSetQoS", FC_SDSetQoS, port, record);
}

ZDUAPI_STATUS ZDUAPI_IsPortInMaintenanceMode(ZDUAPISDMDevice *port, uint8_t *answer) {
  return facade("ZDUAPI_IsPortInMaintenanceMode", "FC_IsPortInMaintenanceMode", FC_IsPortInMaintenanceMode, port,
                answer);
}

}  // extern "C"
