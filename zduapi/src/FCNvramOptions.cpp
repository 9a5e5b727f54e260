// Back ends of the NVRAM default restore, the global NVRAM update, the
// D-Port switch, the EDC settings and the primary FCF VLAN settings. A
// handle that matches no port of the local device list is answered as a
// NULL handle.
#include "zduapi/src/FCNvramOptions.h"

#include "core/DeviceEnumeration.h"
#include "core/SdmDevice.h"
#include "nvram/FcfVlanSettings.h"
#include "nvram/GlobalNvramUpdate.h"
#include "nvram/HbaParams.h"
#include "nvram/NvramOptions.h"
#include "nvram/NvramRestore.h"
#include "nvram/UserParamTables.h"
#include "output/EngineServices.h"

namespace {

ZDUAPI_STATUS RestoreStatus(int32_t st) {
  switch (st) {
    case 0: return ZDUAPI_SUCCESS;
    case NVRAM_RESTORE_NO_DEVICE: return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
    case NVRAM_RESTORE_ID_MISMATCH: return 115;
    case NVRAM_RESTORE_FAILED: return 116;
    case NVRAM_RESTORE_MAINTENANCE: return ZDUAPI_ERROR_MAINTENANCE_MODE;
    case NVRAM_RESTORE_READ_FAILED: return 117;
    case NVRAM_RESTORE_NO_MEMORY: return ZDUAPI_ERROR_NO_MEMORY;
    case NVRAM_RESTORE_INBOX_DRIVER: return 118;
    case NVRAM_RESTORE_NOT_SUPPORTED: return ZDUAPI_ERROR_NOT_SUPPORTED;
    case NVRAM_RESTORE_VIRTUAL_PORT: return 100;
    default: return 11;
  }
}

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_RestoreDefaultNVRAM(ZDUAPISDMDevice *port) {
  SDMDevice *d = GetSDMDevice(port);
  if (!d) return 11;
  ZDU_LOG_DEBUG("FC_RestoreDefaultNVRAM(): about to call RestoreDefaultNVRAM()");
  const int32_t st = RestoreDefaultNVRAM(d);
  if (st == 0) {
    ZDU_LOG_ERROR("FC_RestoreDefaultNVRAM(): Success restoring nvram defaults");
    return ZDUAPI_SUCCESS;
  }
  ZDU_LOG_ERROR("FC_RestoreDefaultNVRAM(): RestoreDefaultNVRAM call failed, return code = %d", static_cast<int>(st));
  return RestoreStatus(st);
}

ZDUAPI_STATUS FC_DoGlobalNVRAMUpdateAll(const char *dataFile) {
  bUpdateGlobalNVRAM = 1;
  const int32_t st = DoGlobalNVRAMUpdateAll(dataFile);
  bUpdateGlobalNVRAM = 0;
  if (st == 0) {
    ZDU_LOG_DEBUG("FC_DoGlobalNVRAMUpdateAll(): DoGlobalNVRAMUpdateAll() call succeeded.");
    return ZDUAPI_SUCCESS;
  }
  ZDU_LOG_DEBUG("FC_DoGlobalNVRAMUpdateAll(): DoGlobalNVRAMUpdateAll() call failed with ret = %d.",
                static_cast<int>(st));
  return 11;
}

ZDUAPI_STATUS FC_ConfigureAdapterDPortSettings(ZDUAPISDMDevice *port, uint8_t enable, uint8_t allPorts) {
  SDMDevice *d = GetSDMDevice(port);
  if (!d) return ZDUAPI_ERROR_NULL_HANDLE;
  const int32_t st = ConfigureAdapterDPortSettings(d, enable, allPorts);
  ZDU_LOG_DEBUG("FC_ConfigureAdapterDPortSettings ConfigureAdapterDPortSettings ret = %u", static_cast<unsigned>(st));
  return st == NVRAM_OPT_MAINTENANCE ? ZDUAPI_ERROR_MAINTENANCE_MODE : static_cast<ZDUAPI_STATUS>(st);
}

ZDUAPI_STATUS FC_GetAdapterEDCSettings(ZDUAPISDMDevice *port, AdapterEDCSettings *settings) {
  const int32_t st = GetAdapterEDCSettings(GetSDMDevice(port), settings);
  if (st != 0) ZDU_LOG_DEBUG("FC_GetAdapterEDCSettings(): GetAdapterEDCSettings failed, status=%d", static_cast<int>(st));
  return static_cast<ZDUAPI_STATUS>(st);
}

ZDUAPI_STATUS FC_GetFCFPrimVLANConfig(ZDUAPISDMDevice *port, uint32_t *vlanId, uint8_t *flags) {
  if (!vlanId || !flags) return ZDUAPI_ERROR_INVALID_PARAMETER;
  SDMDevice *d = GetSDMDevice(port);
  if (d && isVirtualPortHBA(d)) return ZDUAPI_ERROR_VIRTUAL_PORT;
  const int32_t st = getFCFPrimVLANConfig(d, vlanId, flags);
  if (st == 0)
    ZDU_LOG_DEBUG("getFCFPrimVLANConfig(): Successful - curVLanId = %d, primFCFFlags = %d", static_cast<int>(*vlanId),
                  static_cast<int>(*flags));
  else
    ZDU_LOG_DEBUG("getFCFPrimVLANConfig(): Failed, status=%d", static_cast<int>(st));
  return static_cast<ZDUAPI_STATUS>(st);
}

ZDUAPI_STATUS FC_SetFCFPrimVLANConfig(ZDUAPISDMDevice *port, uint32_t vlanId, uint32_t flags) {
  SDMDevice *d = GetSDMDevice(port);
  if (!d) return FCF_VLAN_NO_DEVICE;
  if (isVirtualPortHBA(d)) return ZDUAPI_ERROR_VIRTUAL_PORT;
  // A VLAN id outside the VLAN range is refused before anything is staged.
  if (vlanId < FCF_VLAN_ID_MIN || vlanId > FCF_VLAN_ID_MAX) return FCF_VLAN_APPLY_FAILED;
  AddUserFcFParamConfig("SE", static_cast<int>(flags & 0xFF));
  AddUserFcFParamConfig("VI", static_cast<int>(vlanId));
  const int32_t st = SetFCFPrimaryVLanIdSettings(d);
  return st == HBA_PARAM_MAINTENANCE_MODE ? ZDUAPI_ERROR_MAINTENANCE_MODE : static_cast<ZDUAPI_STATUS>(st);
}

}  // extern "C"
