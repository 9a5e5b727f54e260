// Back ends of the port and discovered-target property refreshes, the
// per-target link speed (read, one target, all targets) and the port index.
#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/DeviceEnumeration.h"
#include "core/FabricNames.h"
#include "core/PortIdentity.h"
#include "core/ZdCalls.h"
#include "targets/BeaconTargetList.h"
#include "targets/TargetLinkSpeed.h"
#include "zduapi/src/zduapi.h"

namespace {

constexpr ZDUAPI_STATUS kTargetNotFound = 139;
constexpr ZDUAPI_STATUS kSpeedReadFailed = 140;
constexpr ZDUAPI_STATUS kSpeedNotSupported = 141;
constexpr ZDUAPI_STATUS kSpeedNotSet = 143;
constexpr ZDUAPI_STATUS kVirtualPortRefused = 100;
constexpr uint32_t kWorkerReadFailed = 230;
constexpr uint32_t kWorkerNoTarget = 232;
constexpr size_t kPrincipalFabricOffset = 68;
constexpr size_t kAdjacentFabricOffset = 76;

// The adapter library's status of a property read as the API's.
ZDUAPI_STATUS propertyStatus(uint32_t sd) {
  switch (sd) {
    case SD_STATUS_OK: return ZDUAPI_SUCCESS;
    case SD_STATUS_GENERAL_FAILURE: return ZDUAPI_ERROR_NO_MEMORY;
    case SD_STATUS_INVALID_PARAMETER: return ZDUAPI_ERROR_INVALID_PARAMETER;
    default: return ZDUAPI_ERROR_GENERAL;
  }
}

// The target at a 0-based position of a list (compared as 16 bits).
SDMTarget *targetAt(const SDMTargetList &list, int number) {
  uint16_t want = static_cast<uint16_t>(number);
  SDMTarget *t = list.head;
  for (uint32_t i = 0; t && i < want; ++i) t = t->next;
  return t;
}

// The largest codes the API lets through per chip family; the families
// the table leaves open are checked by the worker alone.
bool apiAcceptsCode(const SDMDevice *device, uint32_t code) {
  return hbacore::IIDMASpeedAcceptedByFamily(CoreGetVCXType(device), code, true);
}

// The checks before any target is looked at: 0 when the port may be set.
ZDUAPI_STATUS settablePort(const ZDUAPISDMDevice *port, SDMDevice **live) {
  if (!port) return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
  *live = GetSDMDevice(port);
  if (!*live) return ZDUAPI_ERROR_INVALID_PARAMETER;
  if (isVirtualPortHBA(*live)) return kVirtualPortRefused;
  if (isK9THBA(*live) || isTamraHBA(*live)) return ZDUAPI_ERROR_NOT_SUPPORTED;
  if (!CoreDeviceFamilyHas(*live, kTraitIidma)) return kSpeedNotSupported;
  return ZDUAPI_SUCCESS;
}

// The target's selected-target entry carrying the speed value: the
// existing one updated, else a new one. NULL when none could be made.
BeaconTargetEntry *selectTarget(SDMDevice *live, const SDMTarget *target, uint32_t speed, uint16_t entryNumber,
                                bool *addFailed) {
  char text[16];
  snprintf(text, sizeof text, "%x", speed);
  const uint8_t *wwpn = sdm::PortWwn(target);
  if (FindTargetInBeaconList(live, wwpn)) {
    UpdateEntryInBeaconTargetList(live, wwpn, text);
  } else if (AddTargetToBeaconTargetList(live, wwpn, text, entryNumber, 0) != 0) {
    *addFailed = true;
    return nullptr;
  }
  return FindTargetInBeaconList(live, wwpn);
}

void reportTarget(uint64_t *out, int size, const SDMTarget *target) {
  if (!out || size <= 0) return;
  memset(out, 0, static_cast<size_t>(size));
  if (target && size >= 8) memcpy(out, sdm::PortWwn(target), 8);
}

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_UpdatePortProperty(ZDUAPISDMDevice *port) {
  ZduProfilerFrame frame("FC_UpdatePortProperty");
  SDMDevice *live = port ? GetSDMDevice(port) : nullptr;
  if (!live) return ZDUAPI_ERROR_INVALID_PARAMETER;
  HbaDevicePortProperty property;
  static_assert(sizeof property == kSdmPortPropertySize, "port property");
  memset(&property, 0, sizeof property);
  uint32_t sd = ZdCall(SDGetHbaDevicePortProperty, live->DeviceHandle, 0u, &property);
  if (sd != SD_STATUS_OK) return propertyStatus(sd);
  memcpy(port->DevicePortProperty, &property, sizeof property);
  CoreGetPrincipalFabricWWN(live, port->DevicePortProperty + kPrincipalFabricOffset, 8);
  CoreGetAdjacentFabricWWN(live, port->DevicePortProperty + kAdjacentFabricOffset, 8);
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS FC_UpdateDiscTargetProperty(ZDUAPISDMDevice *port, int number) {
  ZduProfilerFrame frame("FC_UpdateDiscTargetProperty");
  SDMDevice *live = port ? GetSDMDevice(port) : nullptr;
  if (!live) return ZDUAPI_ERROR_INVALID_PARAMETER;
  SDMTarget *copy = targetAt(port->TargetList, number);
  if (!copy) return kTargetNotFound;
  DiscTargetProperty property;
  memset(&property, 0, sizeof property);
  uint32_t sd = ZdCall(SDGetDiscTargetProperty, live->DeviceHandle, 0u, static_cast<uint32_t>(static_cast<uint16_t>(number)),
                       0u, &property);
  if (sd != SD_STATUS_OK) return propertyStatus(sd);
  memcpy(copy->DiscTargetProperty, &property, sizeof property);
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS FC_GetTargetLinkSpeed(ZDUAPISDMDevice *port, int number, uint32_t *speed) {
  ZduProfilerFrame frame("FC_GetTargetLinkSpeed");
  SDMDevice *live = port ? GetSDMDevice(port) : nullptr;
  if (!live) return ZDUAPI_ERROR_INVALID_PARAMETER;
  SDMTarget *target = targetAt(live->TargetList, number);
  if (!target) return kTargetNotFound;
  switch (uint32_t r = GetFCTargetLinkSpeed(live, target, speed)) {
    case 0: return ZDUAPI_SUCCESS;
    case kWorkerReadFailed: return kSpeedReadFailed;
    case kWorkerNoTarget: return kSpeedNotSupported;
    default: return propertyStatus(r);
  }
}

ZDUAPI_STATUS FC_SetTargetLinkSpeed(ZDUAPISDMDevice *port, int number, int speed) {
  ZduProfilerFrame frame("FC_SetTargetLinkSpeed");
  SDMDevice *live = nullptr;
  ZDUAPI_STATUS st = settablePort(port, &live);
  if (st != ZDUAPI_SUCCESS) return st;
  SDMTarget *target = targetAt(live->TargetList, number);
  bool addFailed = false;
  BeaconTargetEntry *entry = target ? selectTarget(live, target, static_cast<uint32_t>(speed), 0, &addFailed) : nullptr;
  if (!entry) st = kTargetNotFound;
  else if (!apiAcceptsCode(live, entry->SpeedCode) || SetFCTargetIIDMA(live, target, entry->SpeedCode) != 0)
    st = kSpeedNotSet;
  FreeBeaconTargetList();
  return st;
}

ZDUAPI_STATUS FC_SetTargetLinkSpeedToAlltargets(ZDUAPISDMDevice *port, int speed, uint64_t *wwpn, int size) {
  ZduProfilerFrame frame("FC_SetTargetLinkSpeedToAlltargets");
  SDMDevice *live = nullptr;
  ZDUAPI_STATUS st = settablePort(port, &live);
  if (st != ZDUAPI_SUCCESS) return st;
  uint32_t set = 0;
  bool nvmeSkipped = false;
  const SDMTarget *addFailedAt = nullptr;
  uint16_t entryNumber = 0;
  for (SDMTarget *t = live->TargetList.head; t; t = t->next) {
    if (t->TargetFlags & kSdmTgtNvme) {
      nvmeSkipped = true;
      continue;
    }
    bool addFailed = false;
    BeaconTargetEntry *entry = selectTarget(live, t, static_cast<uint32_t>(speed), entryNumber, &addFailed);
    if (addFailed) {
      addFailedAt = t;
      break;
    }
    ++entryNumber;
    if (!entry) continue;
    if (!apiAcceptsCode(live, entry->SpeedCode) || SetFCTargetIIDMA(live, t, entry->SpeedCode) != 0) {
      FreeBeaconTargetList();
      reportTarget(wwpn, size, t);
      return kSpeedNotSet;
    }
    ++set;
  }
  FreeBeaconTargetList();
  if (set == 0) return kTargetNotFound;
  if (nvmeSkipped) {
    reportTarget(wwpn, size, addFailedAt);
    return kSpeedNotSet;
  }
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS FC_GetPortIndex(ZDUAPISDMDevice *port, uint32_t *index) {
  ZduProfilerFrame frame("FC_GetPortIndex");
  if (index) *index = 0;
  if (!port) return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
  SDMDevice *live = GetSDMDevice(port);
  if (!live) return ZDUAPI_ERROR_INVALID_PARAMETER;
  if (index) *index = GetPortIndex(live);
  return ZDUAPI_SUCCESS;
}

}  // extern "C"
