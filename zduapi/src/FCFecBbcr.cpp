// Back ends of the host FEC and credit recovery settings, the FEC counter
// reset and the FEC counters of the firmware's private statistics.
#include <cstring>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/FwPrivateStats.h"
#include "core/LibraryStatus.h"
#include "core/PortIdentity.h"
#include "nvram/BBCRSettings.h"
#include "nvram/FecSettings.h"
#include "zduapi/src/zduapi.h"

namespace {

using hbacore::kMaintenanceMode;
const uint32_t kWorkerOffline = 248;
const uint32_t kRebootRequired = 201;

bool FecFamily(const SDMDevice *d) { return CoreDeviceFamilyHas(d, kTraitFec) != 0; }
bool BbcrFamily(const SDMDevice *d) { return CoreDeviceFamilyHas(d, kTraitBbcr) != 0; }

void FillFec(const SDMDevice *d, FecDataInfo *r, uint8_t command) {
  r->Instance = d->Instance;
  r->ChipRevision = sdm::ChipRevision(d);
  r->PortNumber = static_cast<uint8_t>(GetPortIndex(d));
  r->Command = command;
  memcpy(r->WWPN, sdm::Wwpn(d), 8);
  memcpy(r->Model, sdm::Model(d), sizeof r->Model - 1);
}

// The worker's answer to a change: written (with or without a reboot
// still to come), maintenance mode, or a failure.
ZDUAPI_STATUS ChangeStatus(uint32_t st) {
  if (st == 0) return ZDUAPI_SUCCESS;
  if (st == kRebootRequired) return ZDUAPI_SUCCESS_REBOOT_REQUIRED;
  if (st == kMaintenanceMode) return ZDUAPI_ERROR_MAINTENANCE_MODE;
  return ZDUAPI_ERROR_GENERAL;
}

// The BBCR read of both gets: the record filled and the worker's status.
uint32_t ReadBbcr(SDMDevice *d, AdapterBBCRInfo *r) {
  r->Instance = d->Instance;
  r->ChipRevision = sdm::ChipRevision(d);
  memcpy(r->WWPN, sdm::Wwpn(d), 8);
  memcpy(r->SerialNumber, sdm::SerialNumber(d), sizeof r->SerialNumber - 1);
  memcpy(r->Model, sdm::Model(d), sizeof r->Model - 1);
  r->PortNumber = static_cast<uint8_t>(GetPortIndex(d));
  r->Command = 0;
  return GetAdapterBBCRInfo(d, r, 0);
}

// The record of the handle's port in the local device list; NULL for a NULL
// handle or no match.
SDMDevice *MatchingPort(ZDUAPISDMDevice *port) { return port ? GetSDMDevice(port) : nullptr; }

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_GetFECSupportInfo(ZDUAPISDMDevice *port, uint32_t *option) {
  SDMDevice *d = MatchingPort(port);
  if (!FecFamily(d)) return ZDUAPI_FUNCTION_NOT_APPLICABLE;
  FecDataInfo *r = static_cast<FecDataInfo *>(CoreZMalloc(sizeof(FecDataInfo)));
  if (!r) return ZDUAPI_ERROR_NO_MEMORY;
  FillFec(d, r, 0);
  const uint32_t st = GetAdapterFECSupportInfo(d, r);
  ZDUAPI_STATUS result = ZDUAPI_SUCCESS;
  if (st != 0) {
    ZDU_LOG_ERROR("FC_GetFECSupportInfo(): GetAdapterFECSupportInfo call failed, return code = %u", st);
    result = ZDUAPI_ERROR_GENERAL;
  } else if (const uint8_t *b = FecDataInfoPort(r, r->PortNumber)) {
    if (option) *option = *b;
  }
  CoreFree(r);
  return result;
}

ZDUAPI_STATUS FC_SetFECSupportInfo(ZDUAPISDMDevice *port, uint32_t option) {
  SDMDevice *d = MatchingPort(port);
  if (d && isVirtualPortHBA(d)) return ZDUAPI_ERROR_VIRTUAL_PORT;
  if (!FecFamily(d)) return ZDUAPI_FUNCTION_NOT_APPLICABLE;
  FecDataInfo *r = static_cast<FecDataInfo *>(CoreZMalloc(sizeof(FecDataInfo)));
  if (!r) return ZDUAPI_ERROR_NO_MEMORY;
  FillFec(d, r, 1);
  if (uint8_t *b = FecDataInfoPort(r, r->PortNumber)) *b = option ? 2 : 0;
  const uint32_t st = ConfigureAdapterFECSupport(d, r);
  CoreFree(r);
  if (st != 0) ZDU_LOG_ERROR("FC_SetFECSupportInfo(): ConfigureAdapterFECSupport returned %u", st);
  return ChangeStatus(st);
}

ZDUAPI_STATUS FC_GetBBCSupportInfo(ZDUAPISDMDevice *port, uint8_t *option, uint8_t *configured) {
  SDMDevice *d = MatchingPort(port);
  if (d && isVirtualPortHBA(d)) return ZDUAPI_ERROR_VIRTUAL_PORT;
  if (!BbcrFamily(d)) return ZDUAPI_FUNCTION_NOT_APPLICABLE;
  AdapterBBCRInfo *r = static_cast<AdapterBBCRInfo *>(CoreZMalloc(sizeof(AdapterBBCRInfo)));
  if (!r) return ZDUAPI_ERROR_NO_MEMORY;
  const uint32_t st = ReadBbcr(d, r);
  ZDUAPI_STATUS result = ZDUAPI_SUCCESS;
  if (st != 0) {
    ZDU_LOG_ERROR("FC_GetBBCSupportInfo(): GetAdapterBBCRInfo returned %u", st);
    result = st == kMaintenanceMode ? ZDUAPI_ERROR_MAINTENANCE_MODE : ZDUAPI_ERROR_GENERAL;
  } else if (const AdapterBBCRPort *b = AdapterBBCRInfoPort(r, r->PortNumber)) {
    if (option) *option = b->Enable;
    if (configured) *configured = b->Configured;
  }
  CoreFree(r);
  return result;
}

ZDUAPI_STATUS FC_GetBBCSupportInfoEx(ZDUAPISDMDevice *port, uint8_t *option, uint8_t *configured, uint8_t *status,
                                     uint8_t *negotiated, char *reason, uint32_t reasonSize) {
  SDMDevice *d = MatchingPort(port);
  if (d && isVirtualPortHBA(d)) return ZDUAPI_ERROR_VIRTUAL_PORT;
  if (!BbcrFamily(d)) return ZDUAPI_FUNCTION_NOT_APPLICABLE;
  AdapterBBCRInfo *r = static_cast<AdapterBBCRInfo *>(CoreZMalloc(sizeof(AdapterBBCRInfo)));
  if (!r) return ZDUAPI_ERROR_NO_MEMORY;
  if (reason && reasonSize) memset(reason, 0, reasonSize);
  const uint32_t st = ReadBbcr(d, r);
  ZDUAPI_STATUS result = ZDUAPI_SUCCESS;
  if (st == 0 || st == kWorkerOffline) {
    if (const AdapterBBCRPort *b = AdapterBBCRInfoPort(r, r->PortNumber)) {
      if (option) *option = b->Enable;
      if (configured) *configured = b->Configured;
      if (status) *status = b->State;
      if (negotiated) *negotiated = b->Negotiated;
      if (st == kWorkerOffline) GetBBCreditOfflineReasonCodeString(b->OfflineReason, reason, reason ? reasonSize : 0);
    }
  } else {
    ZDU_LOG_ERROR("FC_GetBBCSupportInfoEx(): GetAdapterBBCRInfo returned %u", st);
    switch (st) {
      case 7: result = 121; break;
      case 8: result = 114; break;
      case 66: result = ZDUAPI_ERROR_MAINTENANCE_MODE; break;
      case 115: result = ZDUAPI_ERROR_NO_MEMORY; break;
      case 120: result = 118; break;
      case 281: result = 128; break;
      case 283: result = 127; break;
      case 284: result = 126; break;
      default: result = ZDUAPI_ERROR_GENERAL; break;
    }
  }
  CoreFree(r);
  return result;
}

ZDUAPI_STATUS FC_SetBBCSupportInfo(ZDUAPISDMDevice *port, uint32_t option, uint32_t configured) {
  SDMDevice *d = MatchingPort(port);
  if (d && isVirtualPortHBA(d)) return ZDUAPI_ERROR_VIRTUAL_PORT;
  if (!BbcrFamily(d)) return ZDUAPI_FUNCTION_NOT_APPLICABLE;
  // Only the low byte of each is the setting; a wider value is not cut
  // into a different one. A value kept is the one the change reads.
  auto value = [](uint32_t v) { return v == ZDUAPI_BBCR_KEEP ? kBBCRKeepCurrent : static_cast<int>(v); };
  if ((option > 0xFF && option != ZDUAPI_BBCR_KEEP) || (configured > 0xFF && configured != ZDUAPI_BBCR_KEEP))
    return ZDUAPI_ERROR_GENERAL;
  const uint32_t st = ConfigureAdapterBBCRValues(d, value(option), value(configured), 0);
  if (st != 0) ZDU_LOG_ERROR("FC_SetBBCSupportInfo(): ConfigureAdapterBBCRSCN returned %u", st);
  return ChangeStatus(st);
}

ZDUAPI_STATUS FC_ResetFECCounters(ZDUAPISDMDevice *port) {
  SDMDevice *d = MatchingPort(port);
  if (!d) return ZDUAPI_ERROR_NULL_HANDLE;
  if (CoreIsAdapterPortInMaintenanceMode(d)) return ZDUAPI_ERROR_MAINTENANCE_MODE;
  return ResetFECCounters(d);
}

ZDUAPI_STATUS FC_GetFWPrivateStats(ZDUAPISDMDevice *port, NamedStatEntry **entries, uint32_t *count) {
  if (count) *count = 0;
  if (!entries || !count) return ZDUAPI_ERROR_INVALID_PARAMETER;
  *entries = nullptr;
  SDMDevice *d = MatchingPort(port);
  if (!d) return ZDUAPI_ERROR_NULL_HANDLE;
  uint8_t stats[kFwPrivStatsSize];
  memset(stats, 0, sizeof stats);
  const uint32_t st = GetAdapterFwPrivateStatsData(d, stats, sizeof stats);
  if (st != 0) {
    ZDU_LOG_ERROR("FC_GetFWPrivateStats(): GetAdapterFwPrivateStatsData returned %u", st);
    return st == kMaintenanceMode ? ZDUAPI_ERROR_MAINTENANCE_MODE : ZDUAPI_ERROR_GENERAL;
  }
  NamedStatEntry *list = static_cast<NamedStatEntry *>(CoreZMalloc(2 * sizeof(NamedStatEntry)));
  if (!list) return ZDUAPI_ERROR_NO_MEMORY;
  strcpy(list[0].Name, "FECCorrErr");
  strcpy(list[1].Name, "FECUncorrErr");
  list[0].Value = sdm::Get32(stats, kFwPrivStatFECCorrErrAt);
  list[1].Value = sdm::Get32(stats, kFwPrivStatFECUncorrErrAt);
  *entries = list;
  *count = 2;
  return ZDUAPI_SUCCESS;
}

}  // extern "C"
