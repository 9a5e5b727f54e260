// Back ends of the port statistics, their refresh and reset, the link status
// lists, the port property and the adapter description.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/AdapterFamilies.h"
#include "core/AdapterList.h"
#include "core/AdapterPredicates.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/LocalDeviceList.h"
#include "core/VersionPredicates.h"
#include "core/ZdCalls.h"
#include "diag/HbaStatistics.h"
#include "diag/LinkStatus.h"
#include "zduapi/src/common/src/utils.h"
#include "zduapi/src/zduapi.h"

namespace {

// Core statuses of the link counter reset.
constexpr int kCoreNoAdapter = 8;
constexpr int kCoreResetFailed = 51;
using hbacore::kMaintenanceMode;
constexpr ZDUAPI_STATUS kResetFailed = 151;
// The firmware version text in the node property (32 bytes).
constexpr size_t kFirmwareVersionOffset = 184;

bool SameNames(const SDMDevice *d, const ZDUAPISDMDevice *port) {
  return memcmp(sdm::Wwnn(d), port->DeviceNodeProperty, 8) == 0 &&
         memcmp(sdm::Wwpn(d), port->DevicePortProperty, 8) == 0;
}

SDMDevice *FirstDevice() {
  SDMDeviceList *list = GetMyDeviceList();
  return list ? list->head : nullptr;
}

std::string WwnText(const uint8_t *w) {
  char text[32];
  snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", w[0], w[1], w[2], w[3], w[4], w[5], w[6],
           w[7]);
  return text;
}

ZDUAPI_STATUS ResetStatus(int core) {
  switch (core) {
    case 0: return ZDUAPI_SUCCESS;
    case kCoreNoAdapter: return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
    case kCoreResetFailed: return kResetFailed;
    case kMaintenanceMode: return ZDUAPI_ERROR_MAINTENANCE_MODE;
    default: return ZDUAPI_ERROR_GENERAL;
  }
}

}  // namespace

extern "C" {

uint32_t FC_GetHbaDevicePortProperty(uint32_t handle, uint16_t index, HbaDevicePortProperty *property) {
  return ZdCall(SDGetHbaDevicePortProperty, handle, static_cast<uint32_t>(index), property);
}

uint32_t FC_GetPortStatisticsFC(uint32_t handle, uint16_t index, void *request, void *result) {
  ZduProfilerFrame frame("FC_GetPortStatisticsFC");
  ZDU_LOG_DEBUG("FC_GetPortStatisticsFC() : SDGetPortStatisticsFC() Device = %u", handle);
  uint32_t status = ZdCall(SDGetPortStatisticsFC, handle, static_cast<uint32_t>(index),
                           static_cast<const SdScsiAddress *>(request), static_cast<HbaDeviceStatistics *>(result));
  if (status != 0)
    ZDU_LOG_ERROR("FC_GetPortStatisticsFC(): SDGetPortStatisticsFC() call returned failure = %u", status);
  return status;
}

ZDUAPI_STATUS FC_RefreshDeviceStats(ZDUAPISDMDevice *port) {
  ZduProfilerFrame frame("FC_RefreshDeviceStats");
  // No such port is a failure, never counters refreshed.
  ZDUAPI_STATUS status = ZDUAPI_ERROR_INVALID_PARAMETER;
  if (!port) return status;
  for (SDMDevice *d = FirstDevice(); d; d = d->next) {
    if (!SameNames(d, port)) continue;
    GetHBAStatistics(d);
    CopyToZDUAPISDMDevice(d, port);
    status = ZDUAPI_SUCCESS;
  }
  return status;
}

ZDUAPI_STATUS FC_ResetDeviceStats(ZDUAPISDMDevice *port) {
  ZduProfilerFrame frame("FC_ResetDeviceStats");
  SDMDevice *device = nullptr;
  for (SDMDevice *d = port ? FirstDevice() : nullptr; d && !device; d = d->next)
    if (SameNames(d, port)) device = d;
  if (!device) return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
  int core = ResetLinkStatusCounters(device);
  ZDU_LOG_DEBUG("ResetLinkStatusCounters return %u", static_cast<unsigned>(core));
  return ResetStatus(core);
}

ZDUAPI_STATUS FC_GetAdapterDecription(ZDUAPISDMDevice *port, char *description, int32_t size) {
  ZduProfilerFrame frame("FC_GetAdapterDecription");
  if (!port || !description || size <= 0) return ZDUAPI_ERROR_INVALID_PARAMETER;
  for (SDMDevice *d = FirstDevice(); d; d = d->next) {
    if (d->DeviceHandle != port->DeviceHandle) continue;
    GetAdapterDescription(d, description, static_cast<uint32_t>(size));
    return ZDUAPI_SUCCESS;
  }
  return ZDUAPI_ERROR_INVALID_PARAMETER;
}

LinkStatusResult *FC_GetLinkStatus(ZDUAPISDMDevice *port) {
  ZduProfilerFrame frame("FC_GetLinkStatus");
  LinkStatusResult *result = nullptr;
  for (SDMDevice *d = port ? FirstDevice() : nullptr; d; d = d->next) {
    if (!SameNames(d, port)) continue;
    if (CoreIsAdapterPortInMaintenanceMode(d)) return nullptr;
    if (result) FreeLinkStatusResultList(result);
    char raw[33] = {0};
    memcpy(raw, d->DeviceNodeProperty + kFirmwareVersionOffset, 32);
    char version[64] = {0};
    CleanStr(raw, version);
    bool fcoe = CoreFamilyHas(GetVCXType(d), kTraitFcoeCountersByFirmware) && isFCoELinkStatsSupport(version);
    result = fcoe ? GetFCoELinkStatus(d) : GetLinkStatus(d);
    if (result) {
      ZDU_LOG_DEBUG("pTempResult->iLinkStatus = %u", static_cast<unsigned>(result->iLinkStatus));
      ZDU_LOG_DEBUG("acLinkStatusMessage = %s", result->acLinkStatusMessage);
      ZDU_LOG_DEBUG("iLoopID = %d", result->iLoopID);
      ZDU_LOG_DEBUG("acDevType = %s", result->acDevType);
      ZDU_LOG_DEBUG("acNodeWWN = %s", WwnText(result->acNodeWWN).c_str());
      ZDU_LOG_DEBUG("acPortWWN = %s", WwnText(result->acPortWWN).c_str());
    }
  }
  return result;
}

void FC_FreeLinkStatusResultList(LinkStatusResult *list) { FreeLinkStatusResultList(list); }

}  // extern "C"
