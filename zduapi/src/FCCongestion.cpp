// Back ends of the port's congestion management: the statistics list, its
// release, the counter reset, whether the feature is enabled, and the
// profile read and write.
#include "core/DeviceEnumeration.h"
#include "diag/ScmStatistics.h"
#include "diag/ScmrProfile.h"
#include "flash/HscmFeature.h"
#include "zduapi/src/ApiFacade.h"
#include "zduapi/src/zduapi.h"

namespace {

// The live record of a physical port, or none.
SDMDevice *PhysicalPort(ZDUAPISDMDevice *port) {
  // A port that is not found and a virtual port both come back as null, so the callers give one
  // answer for the two.
  SDMDevice *device = GetSDMDevice(port);
  return device && !isVirtualPortHBA(device) ? device : nullptr;
}

// The API status of a profile read or write.
ZDUAPI_STATUS ProfileStatus(int result) {
  // The profile codes are separate from those of the statistics calls and need this mapping of
  // their own. A result without a case becomes the general error.
  switch (result) {
    case 0: return ZDUAPI_SUCCESS;
    case kScmrProfileMaintenanceMode: return ZDUAPI_ERROR_MAINTENANCE_MODE;
    case kScmrProfileChipUnsupported: return 121;
    case kScmrProfileDriverUnsupported: return 118;
    case kScmrProfileNoMemory: return ZDUAPI_ERROR_NO_MEMORY;
    default: return ZDUAPI_ERROR_GENERAL;
  }
}

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_GetSCMRProfile(ZDUAPISDMDevice *port, uint8_t *profile) {
  ZduProfilerFrame frame("FC_GetSCMRProfile");
  // A null handle gets a code of its own; a handle that matches no physical port is an invalid
  // parameter instead.
  if (!port) return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
  SDMDevice *device = PhysicalPort(port);
  if (!device) return ZDUAPI_ERROR_INVALID_PARAMETER;
  return ProfileStatus(CoreGetSCMRProfile(device, profile));
}

// The checks run in the same order as for the profile read and share its mapping, so a given
// failure has the same code in both directions.
ZDUAPI_STATUS FC_SetSCMRProfile(ZDUAPISDMDevice *port, const uint8_t *profile) {
  ZduProfilerFrame frame("FC_SetSCMRProfile");
  if (!port) return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
  SDMDevice *device = PhysicalPort(port);
  if (!device) return ZDUAPI_ERROR_INVALID_PARAMETER;
  return ProfileStatus(CoreSetSCMRProfile(device, profile));
}

// Each facade adds the debug lines and an outer profiler frame and returns the back end's status
// unchanged, so the checks belong in the back end.
ZDUAPI_STATUS ZDUAPI_GetSCMRProfile(ZDUAPISDMDevice *port, uint8_t *profile) {
  return hbacore::facade("ZDUAPI_GetSCMRProfile", "FC_GetSCMRProfile", FC_GetSCMRProfile, port, profile);
}

ZDUAPI_STATUS ZDUAPI_SetSCMRProfile(ZDUAPISDMDevice *port, const uint8_t *profile) {
  return hbacore::facade("ZDUAPI_SetSCMRProfile", "FC_SetSCMRProfile", FC_SetSCMRProfile, port, profile);
}

// A list obtained here is given back through FC_FreeSCMRStatisticsList.
ZDUAPI_STATUS FC_GetSCMRStatisticsList(ZDUAPISDMDevice *port, ScmrStatsEntry **list) {
  ZduProfilerFrame frame("FC_GetSCMRStatisticsList");
  SDMDevice *device = PhysicalPort(port);
  if (!device || !list) return ZDUAPI_ERROR_INVALID_PARAMETER;
  int rc = GetSCMRStatistics(device, list);
  ZDU_LOG_DEBUG("FC_GetSCMRStatisticsList(): GetSCMRStatistics returned %d", rc);
  if (rc == kScmOk) return ZDUAPI_SUCCESS;
  // Only maintenance mode is told apart here; the finer reasons that the statistics reset reports
  // are folded into the general error.
  return rc == kScmMaintenanceMode ? ZDUAPI_ERROR_MAINTENANCE_MODE : ZDUAPI_ERROR_GENERAL;
}

// A null list is refused, not treated as an empty one. The pointer is taken by value, so the
// caller's copy is not cleared and must not be used again.
ZDUAPI_STATUS FC_FreeSCMRStatisticsList(ScmrStatsEntry *list) {
  if (!list) return ZDUAPI_ERROR_INVALID_PARAMETER;
  FreeScmrStatsList(list);
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS FC_SANCongMgmtResetStatistics(ZDUAPISDMDevice *port) {
  ZduProfilerFrame frame("FC_SANCongMgmtResetStatistics");
  SDMDevice *device = PhysicalPort(port);
  if (!device) return ZDUAPI_ERROR_INVALID_PARAMETER;
  int rc = SANCongMgmtResetStatistics(device);
  ZDU_LOG_DEBUG("FC_SANCongMgmtResetStatistics(): SANCongMgmtResetStatistics returned %d", rc);
  // Unlike the statistics read, the reset keeps each known reason apart. An unsupported driver
  // gives 118, the same number the profile calls use for it.
  switch (rc) {
    case kScmOk: return ZDUAPI_SUCCESS;
    case kScmMaintenanceMode: return ZDUAPI_ERROR_MAINTENANCE_MODE;
    case kScmNotSupported: return ZDUAPI_ERROR_NOT_SUPPORTED;
    case kScmNoMemory: return ZDUAPI_ERROR_NO_MEMORY;
    case kScmDriverUnsupported: return 118;
    default: return ZDUAPI_ERROR_GENERAL;
  }
}

// Only a result of exactly 1 from the core counts as enabled. Its other results are written as 0
// and the call still succeeds, so 0 means "not known to be enabled".
ZDUAPI_STATUS FC_IsHSCMFeatureEnabled(ZDUAPISDMDevice *port, uint8_t *enabled) {
  if (!port) return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
  SDMDevice *device = PhysicalPort(port);
  // Both pointers are checked before the core is asked, and on a refusal the caller's flag is left
  // as it was.
  if (!device || !enabled) return ZDUAPI_ERROR_INVALID_PARAMETER;
  *enabled = CoreIsHSCMFeatureEnabled(device) == 1 ? 1 : 0;
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS ZDUAPI_GetSCMRStatisticsList(ZDUAPISDMDevice *port, ScmrStatsEntry **list) {
  return hbacore::facade("ZDUAPI_GetSCMRStatisticsList", "FC_GetSCMRStatisticsList", FC_GetSCMRStatisticsList, port,
                         list);
}

// This facade takes the list alone, because releasing it needs no port.
ZDUAPI_STATUS ZDUAPI_FreeSCMRStatisticsList(ScmrStatsEntry *list) {
  return hbacore::facade("ZDUAPI_FreeSCMRStatisticsList", "FC_FreeSCMRStatisticsList", FC_FreeSCMRStatisticsList,
                         list);
}

ZDUAPI_STATUS ZDUAPI_SANCongMgmtResetStatistics(ZDUAPISDMDevice *port) {
  return hbacore::facade("ZDUAPI_SANCongMgmtResetStatistics", "FC_SANCongMgmtResetStatistics",
                         FC_SANCongMgmtResetStatistics, port);
}

ZDUAPI_STATUS ZDUAPI_IsHSCMFeatureEnabled(ZDUAPISDMDevice *port, uint8_t *enabled) {
  return hbacore::facade("ZDUAPI_IsHSCMFeatureEnabled", "FC_IsHSCMFeatureEnabled", FC_IsHSCMFeatureEnabled, port,
                         enabled);
}

}  // extern "C"
