// Back ends of the NVMe boot parameter block and of the boot-from-SAN
// question that the D-Port test asks.
#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/SdmDevice.h"
#include "nvram/BootSettings.h"
#include "nvram/HbaParams.h"
#include "nvram/NVMeBootParams.h"
#include "targets/TargetLookup.h"
#include "zduapi/src/zduapi.h"

namespace {

bool AnyByte(const uint8_t *b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return true;
  return false;
}

// The worker's status as the API gives it.
ZDUAPI_STATUS MapNVMeStatus(uint32_t st, bool set) {
  switch (st) {
    case 0: return ZDUAPI_SUCCESS;
    case 7: return ZDUAPI_ERROR_NOT_SUPPORTED;
    case 8: return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
    case 34: return set ? ZDUAPI_STATUS{6} : ZDUAPI_STATUS{ZDUAPI_ERROR_GENERAL};
    case 36: return 9;
    case 66: return set ? ZDUAPI_STATUS{ZDUAPI_ERROR_MAINTENANCE_MODE} : ZDUAPI_STATUS{ZDUAPI_ERROR_GENERAL};
    case 115: return ZDUAPI_ERROR_NO_MEMORY;
    case 120: return 118;
    case 204: return set ? ZDUAPI_STATUS{6} : ZDUAPI_STATUS{ZDUAPI_ERROR_GENERAL};
    case static_cast<uint32_t>(-17): return ZDUAPI_ERROR_NO_MEMORY;
    case static_cast<uint32_t>(-20): return 9;
    default: return ZDUAPI_ERROR_GENERAL;
  }
}

// The port's record for the block calls: 114 NULL handle, 2 no match or a
// virtual port.
ZDUAPI_STATUS BlockPort(ZDUAPISDMDevice *port, SDMDevice **d) {
  if (!port) return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
  *d = GetSDMDevice(port);
  if (!*d || isVirtualPortHBA(*d)) return ZDUAPI_ERROR_INVALID_PARAMETER;
  return ZDUAPI_SUCCESS;
}

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_GetNVMeBootDeviceEntries(ZDUAPISDMDevice *port, FcNVMeBootParams *out) {
  SDMDevice *d = nullptr;
  if (ZDUAPI_STATUS st = BlockPort(port, &d)) return st;
  const uint32_t st = GetNVMeBootDeviceEntries(d, out);
  if (st) ZDU_LOG_ERROR("FC_GetNVMeBootDeviceEntries(): GetNVMeBootDeviceEntries returned %u", st);
  return MapNVMeStatus(st, false);
}

ZDUAPI_STATUS FC_SetNVMeBootDeviceEntries(ZDUAPISDMDevice *port, const FcNVMeBootParams *in) {
  SDMDevice *d = nullptr;
  if (ZDUAPI_STATUS st = BlockPort(port, &d)) return st;
  const uint32_t st = SetNVMeBootDeviceEntries(d, in);
  if (st) ZDU_LOG_ERROR("FC_SetNVMeBootDeviceEntries(): SetNVMeBootDeviceEntries returned %u", st);
  return MapNVMeStatus(st, true);
}

ZDUAPI_STATUS FC_IsBootFromSANConfigured(ZDUAPISDMDevice *port, uint8_t *answer) {
  if (!answer) return ZDUAPI_ERROR_INVALID_PARAMETER;
  *answer = 0;
  SDMDevice *d = port ? GetSDMDevice(port) : nullptr;
  if (!d || isVirtualPortHBA(d)) return ZDUAPI_ERROR_INVALID_PARAMETER;
  const bool fabricAssignHonoured = !isMezzHBA(d) && !isBrocadeFeatureUnSupportedAdapters(d);
  HBAParamsInfo params;
  memset(&params, 0, sizeof params);
  bool selectable = false, fabricAssigned = false, selectiveLogin = false;
  if (GetBootDeviceInfo(d, &params, 0) == 0) {
    if (params.DisableBIOS) return ZDUAPI_SUCCESS;
    selectable = params.EnableSelectableBoot != 0;
    fabricAssigned = fabricAssignHonoured && params.EnableFabricAssignBootLun != 0;
    selectiveLogin = params.EnableSelectiveLogin != 0;
  }
  const uint8_t *names[] = {params.BootPortName,     params.Alt1BootPortName, params.Alt2BootPortName,
                            params.Alt3BootPortName, params.Alt4BootPortName, params.Alt5BootPortName,
                            params.Alt6BootPortName, params.Alt7BootPortName};
  for (const uint8_t *n : names) {
    if (AnyByte(n, 8)) {
      *answer = 1;
      return ZDUAPI_SUCCESS;
    }
  }
  if (params.NVMeEnable == 0) return ZDUAPI_SUCCESS;
  FcNVMeBootParams *block = static_cast<FcNVMeBootParams *>(CoreZMalloc(sizeof(FcNVMeBootParams)));
  if (!block) return ZDUAPI_ERROR_NO_MEMORY;
  ZDUAPI_STATUS st = FC_GetNVMeBootDeviceEntries(port, block);
  if (st == ZDUAPI_SUCCESS) {
    // The entry's first name is the storage port's name.
    for (const FcNVMeBootEntry &e : block->BootEntry) {
      if (AnyByte(e.TargetWWPN, 8) && e.TargetFlags == 1) *answer = 1;
    }
    if (!*answer && (selectable || fabricAssigned || selectiveLogin)) {
      for (const FcNVMeBootEntry &e : block->BootEntry) {
        if (!AnyByte(e.TargetWWPN, 8)) continue;
        const SDMTarget *t = FindTargetInTargetListByWWPN(d, e.TargetWWPN);
        if (t && (t->TargetAgentFlags & kSdmAgentConfigured) && (t->TargetFlags & kSdmTgtReady) &&
            (t->TargetFlags & kSdmTgtNvme)) {
          *answer = 1;
          break;
        }
      }
    }
  }
  CoreFree(block);
  return st;
}

}  // extern "C"
