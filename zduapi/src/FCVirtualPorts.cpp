// Back ends of virtual port counting, creation and deletion.
#include <cstdio>
#include <cstring>

#include "core/LocalDeviceList.h"
#include "targets/VPortCreate.h"
#include "targets/VPortRequest.h"
#include "zduapi/src/common/src/utils.h"
#include "zduapi/src/zduapi.h"

namespace {

constexpr ZDUAPI_STATUS kNotSupportedHere = 121;
constexpr ZDUAPI_STATUS kStatus118 = 118;
constexpr ZDUAPI_STATUS kCreateFailed = 125;
constexpr ZDUAPI_STATUS kDeleteNotFoundListed = 126;
constexpr ZDUAPI_STATUS kDeleteNotFound = 127;
constexpr ZDUAPI_STATUS kDeleteFailed = 128;

// The live record of the handle: 114 without ports or for a handle that no
// port has (nothing is done for it).
ZDUAPI_STATUS LivePort(const char *name, ZDUAPISDMDevice *port, SDMDevice **live) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
  *live = GetSDMDevice(port);
  if (!*live) return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
  char nn[24], pn[24];
  GetStringWWN(sdm::Wwnn(*live), nn, sizeof nn);
  GetStringWWN(sdm::Wwpn(*live), pn, sizeof pn);
  ZDU_LOG_DEBUG("%s() : WWNN = %s", name, nn);
  ZDU_LOG_DEBUG("%s() : WWPN = %s", name, pn);
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS Common(int core) {
  switch (core) {
    case 7: return kNotSupportedHere;
    case 66: return ZDUAPI_ERROR_MAINTENANCE_MODE;
    case 115: return ZDUAPI_ERROR_NO_MEMORY;
    case 120: return kStatus118;
    default: return ZDUAPI_ERROR_GENERAL;
  }
}

ZDUAPI_STATUS CreateStatus(int core) { return core == 280 ? kCreateFailed : Common(core); }

ZDUAPI_STATUS DeleteStatus(int core) {
  switch (core) {
    case 8: return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
    case 281: return kDeleteFailed;
    case 283: return kDeleteNotFound;
    case 284: return kDeleteNotFoundListed;
    default: return Common(core);
  }
}

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_GetNumberofVirtualPortsSupported(ZDUAPISDMDevice *port, uint32_t *count) {
  ZduProfilerFrame frame("FC_GetNumberofVirtualPortsSupported");
  if (count) *count = 0;
  SDMDevice *live = nullptr;
  ZDUAPI_STATUS st = LivePort("FC_GetNumberofVirtualPortsSupported", port, &live);
  if (st != ZDUAPI_SUCCESS) return st;
  if (!count) return ZDUAPI_ERROR_INVALID_PARAMETER;
  int n = GetNumberOfAvailableVports(live);
  *count = n > 0 ? static_cast<uint32_t>(n) : 0;
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS FC_CreateVirtualPort(ZDUAPISDMDevice *port, int32_t wanted) {
  ZduProfilerFrame frame("FC_CreateVirtualPort");
  SDMDevice *live = nullptr;
  ZDUAPI_STATUS st = LivePort("FC_CreateVirtualPort", port, &live);
  if (st != ZDUAPI_SUCCESS) return st;
  initVPortWWNArray();
  uint8_t wwpn[8];
  memcpy(wwpn, sdm::Wwpn(live), 8);
  int available = GetNumberOfAvailableVports(live);
  if (available <= 0 || wanted <= 0) return ZDUAPI_SUCCESS;
  int n = wanted < available ? wanted : available;
  ZDU_LOG_DEBUG("FC_CreateVirtualPort() : Number of Virtual Ports to be created = %u", static_cast<unsigned>(n));
  populateVPortWWNArray(wwpn, n, available, 0);
  const int32_t *table = GetVPortWWNArray();
  if (!table) return ZDUAPI_SUCCESS;
  int32_t bytes[kVPortWWNSlots];
  memcpy(bytes, table, sizeof bytes);
  for (int i = 0; i < n; i++) {
    // A slot left empty: no further name could be generated.
    if (bytes[i] < 0) return ZDUAPI_ERROR_GENERAL;
    char hex[16];
    snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(bytes[i]));
    ZDU_LOG_DEBUG("FC_CreateVirtualPort() : HexStr = %s", hex);
    int core = ParseVportParameters(1, hex);
    if (core == 0) {
      core = CreateVirtualPortHBA(live);
      ZDU_LOG_DEBUG("FC_CreateVirtualPort(): portCount = %u, CreateVirtualPortHBA ret = %u",
                    static_cast<unsigned>(i), static_cast<unsigned>(core));
    }
    if (core != 0) return CreateStatus(core);
  }
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS FC_DeleteVirtualPort(ZDUAPISDMDevice *port, const char *text) {
  ZduProfilerFrame frame("FC_DeleteVirtualPort");
  SDMDevice *live = nullptr;
  ZDUAPI_STATUS st = LivePort("FC_DeleteVirtualPort", port, &live);
  if (st != ZDUAPI_SUCCESS) return st;
  int core = ParseVportParameters(2, text);
  if (core == 0) {
    ZDU_LOG_DEBUG("FC_DeleteVirtualPort - ParseVportParameters() Successful");
    // "all" means every virtual port of the port: each is selected first.
    if (g_UserVPortOption && g_UserVPortOption->iGenType == 0) UpdateAllAdapterEntryNodesInAdapterList(live, 1);
    core = DeleteVirtualPortHBA(live);
  }
  if (core == 0) return ZDUAPI_SUCCESS;
  ZDU_LOG_DEBUG("FC_DeleteVirtualPort(): failure = %u", static_cast<unsigned>(core));
  return DeleteStatus(core);
}

}  // extern "C"
