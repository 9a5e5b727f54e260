// Back ends of the MPI configuration save and update of converged ports.
#include <cstring>

#include "cnacfg/MpiCfgUpdate.h"
#include "cnacfg/MpiTableParams.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/DeviceEnumeration.h"
#include "core/PortIdentity.h"
#include "core/SupportedAdapters.h"
#include "core/LocalDeviceList.h"
#include "core/SdmDevice.h"
#include "zduapi/src/zduapi.h"

namespace {

struct Translation {
  uint32_t core;
  ZDUAPI_STATUS api;
};
// Shared by the save and the update; each has its own default.
const Translation kMpiStatuses[] = {
    {1, 101}, {2, 102},  {5, 103},  {6, 106},  {7, 121},  {11, 104},  {13, 105},  {14, 107},  {15, 108},
    {35, 111}, {66, 150}, {80, 110}, {115, 40}, {194, 112}, {286, 100},
};

ZDUAPI_STATUS Translate(uint32_t status, ZDUAPI_STATUS otherwise) {
  for (const Translation &t : kMpiStatuses)
    if (t.core == status) return t.api;
  return otherwise;
}

// The live record of the handle's port (same node and port names).
SDMDevice *LiveDevice(const ZDUAPISDMDevice *port) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!port || !list) return nullptr;
  for (SDMDevice *d = list->head; d; d = d->next)
    if (!memcmp(sdm::Wwnn(d), port->DeviceNodeProperty, 8) && !memcmp(sdm::Wwpn(d), port->DevicePortProperty, 8))
      return d;
  return nullptr;
}

void LogNames(const char *backEnd, const ZDUAPISDMDevice *port) {
  const uint8_t *n = port->DeviceNodeProperty, *p = port->DevicePortProperty;
  ZDU_LOG_DEBUG("%s() WWNN = %02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", backEnd, n[0], n[1], n[2], n[3], n[4], n[5],
                n[6], n[7]);
  ZDU_LOG_DEBUG("%s() WWPN = %02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", backEnd, p[0], p[1], p[2], p[3], p[4], p[5],
                p[6], p[7]);
}

// One worker call for the handle's port. A port that is not in the list is
// refused with the back end's default status: nothing was saved or written.
ZDUAPI_STATUS RunWorker(const char *backEnd, const char *worker, uint32_t (*fn)(SDMDevice *, const char *),
                        ZDUAPISDMDevice *port, const char *file, ZDUAPI_STATUS otherwise, bool update) {
  ZduProfilerFrame frame(backEnd);
  if (!port || !GetMyDeviceList()) return otherwise;
  SDMDevice *device = LiveDevice(port);
  if (!device) {
    ZDU_LOG_ERROR("%s(): port not found", backEnd);
    return otherwise;
  }
  LogNames(backEnd, port);
  ZDU_LOG_DEBUG("%s(): about to call %s() with FileName = %s", backEnd, worker, file ? file : "");
  uint32_t st = fn(device, file);
  if (st == 0) {
    ZDU_LOG_ERROR("%s(): Success doing specific flash region update", backEnd);
    return ZDUAPI_SUCCESS;
  }
  ZDU_LOG_ERROR("%s(): %s call failed, return code = %d", backEnd, worker, static_cast<int>(st));
  // Written, taking effect after a reboot: the caller learns it as such.
  if (update && st == 201) return ZDUAPI_SUCCESS_REBOOT_REQUIRED;
  return Translate(st, otherwise);
}

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_UpdateAdapterMpiCfgFromDatFile(ZDUAPISDMDevice *port, const char *file) {
  return RunWorker("FC_UpdateAdapterMpiCfgFromDatFile", "UpdateAdapterMpiCfgFromDatFile",
                   UpdateAdapterMpiCfgFromDatFile, port, file, 15, true);
}

ZDUAPI_STATUS FC_SaveAdapterMpiCfgToDatFile(ZDUAPISDMDevice *port, const char *file) {
  return RunWorker("FC_SaveAdapterMpiCfgToDatFile", "SaveAdapterMpiCfgToDatFile", SaveAdapterMpiCfgToDatFile, port,
                   file, 18, false);
}

ZDUAPI_STATUS FC_GetMpiConfigTableParams(ZDUAPISDMDevice *port, MpiConfigTableParams *out) {
  ZduProfilerFrame frame("FC_GetMpiConfigTableParams");
  if (!port || !out) return ZDUAPI_ERROR_GENERAL;
  if (port->MpiConfigCached) {
    *out = port->MpiConfigTable;
    return ZDUAPI_SUCCESS;
  }
  SDMDevice *device = GetSDMDevice(port);
  if (device && isVirtualPortHBA(device)) {
    ZDU_LOG_DEBUG("FC_GetMpiConfigTableParams returns ZDUAPI_FUNCTION_NOT_APPLICABLE");
    return 36;
  }
  uint16_t pciDevice = sdm::Get16(port->DeviceChipProperty, 2);
  const uint8_t dcbx = CoreFamilyTraits(CoreGetVCXTypeOfDeviceId(pciDevice))->dcbx;
  bool supported = device && isAdapterSupported(device, nullptr);
  uint32_t st;
  if (dcbx == kDcbxK9T || dcbx == kDcbxTamra) {
    if (!supported || !isFCoECNA(device)) st = 36;
    else st = GetK9TMpiConfigTableParams(device, out);
  } else if (dcbx == kDcbxOrvia) {
    if (!supported || pciDevice != 0x8031) st = 36;
    else st = GetOrviaEPortConfigTableParams(device, out);
  } else if (!device || !isFCoECNA(device)) {
    st = device ? 36 : GetMpiConfigTableParams(device, out, 0);
  } else {
    uint32_t index = GetPortIndex(device);
    st = GetMpiConfigTableParams(device, out, index ? index - 1 : 0);
  }
  if (st == 36) {
    ZDU_LOG_DEBUG("FC_GetMpiConfigTableParams returns ZDUAPI_FUNCTION_NOT_APPLICABLE");
    return st;
  }
  if (st == 0) {
    port->MpiConfigTable = *out;
    port->MpiConfigCached = 1;
  }
  ZDU_LOG_DEBUG("FC_GetMpiConfigTableParams: status %u", st);
  return st;
}

}  // extern "C"
