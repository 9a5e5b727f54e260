// Back ends and facades of the port's transceiver: the memory read, the
// saves to a binary or text file and the module firmware update.
#include <cstdio>
#include <cstring>

#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/SdmDevice.h"
#include "diag/SfpData.h"
#include "diag/SfpModuleFirmware.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/ApiFacade.h"
#include "zduapi/src/zduapi.h"

namespace {

constexpr ZDUAPI_STATUS kFileUnreadable = 101;
constexpr ZDUAPI_STATUS kDriverWithout = 118;
constexpr ZDUAPI_STATUS kNotSupportedAdapter = 121;
constexpr ZDUAPI_STATUS kVirtualPort = 100;
constexpr ZDUAPI_STATUS kBadChecksum = 107;
constexpr ZDUAPI_STATUS kModuleUpdateFailed = 144;
constexpr ZDUAPI_STATUS kNotCompatible = 145;
constexpr ZDUAPI_STATUS kFileNotSupported = 146;

void nameLines(const char *fn, const SDMDevice *d) {
  for (int i = 0; i < 2; ++i) {
    const uint8_t *n = i == 0 ? sdm::Wwnn(d) : sdm::Wwpn(d);
    char text[32];
    snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", n[0], n[1], n[2], n[3], n[4], n[5], n[6],
             n[7]);
    ZDU_LOG_DEBUG("%s() %s = %s", fn, i == 0 ? "WWNN" : "WWPN", text);
  }
}

// A save: the port's record by its names, the worker's status translated.
// A handle that names no port is refused (114), never answered with 0.
ZDUAPI_STATUS saveBackEnd(const char *fn, ZDUAPISDMDevice *port, const char *file,
                          int (*worker)(SDMDevice *, const char *)) {
  ZduProfilerFrame frame(fn);
  if (!port) return 12;
  SDMDeviceList *list = GetMyDeviceList();
  if (!list) return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
  SDMDevice *live = GetSDMDevice(port);
  if (!live) return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
  nameLines(fn, live);
  switch (worker(live, file)) {
    case 0: return ZDUAPI_SUCCESS;
    case 1: return kFileUnreadable;
    case 7: return kNotSupportedAdapter;
    case 8: return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
    case 66: return ZDUAPI_ERROR_MAINTENANCE_MODE;
    case 115: return ZDUAPI_ERROR_NO_MEMORY;
    case 286: return kVirtualPort;
    default: return ZDUAPI_ERROR_GENERAL;
  }
}

using hbacore::facade;

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_GetSFPData(ZDUAPISDMDevice *port, uint8_t *buffer) {
  ZduProfilerFrame frame("FC_GetSFPData");
  SDMDevice *live = port ? GetSDMDevice(port) : nullptr;
  if (!live || !buffer) return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
  if (CoreIsAdapterPortInMaintenanceMode(live)) {
    ZDU_LOG_DEBUG("FC_GetSFPData() disabled as driver in maintenance mode");
    return ZDUAPI_ERROR_MAINTENANCE_MODE;
  }
  nameLines("FC_GetSFPData", live);
  const uint32_t status = SDGetSFPData(live->DeviceHandle, 0, buffer, kSfpImageBytes);
  ZDU_LOG_DEBUG("SDGetSFPData return %u", status);
  return status;
}

ZDUAPI_STATUS FC_SaveSFPDataToFile(ZDUAPISDMDevice *port, const char *file) {
  return saveBackEnd("FC_SaveSFPDataToFile", port, file, SaveSFPDataToFile);
}

ZDUAPI_STATUS FC_SaveSFPDataToTextFile(ZDUAPISDMDevice *port, const char *file) {
  return saveBackEnd("FC_SaveSFPDataToTextFile", port, file, SaveSFPDataToTextFile);
}

ZDUAPI_STATUS FC_SfpModuleFirmwareUpdate(ZDUAPISDMDevice *port, const char *file, uint8_t option) {
  ZduProfilerFrame frame("FC_SfpModuleFirmwareUpdate");
  if (!port) return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
  SDMDevice *live = GetSDMDevice(port);
  if (!live || isVirtualPortHBA(live)) return ZDUAPI_ERROR_INVALID_PARAMETER;
  switch (SfpModuleFirmwareUpdate(live, file, option, 0, 0)) {
    case 0: return ZDUAPI_SUCCESS;
    case 1: return kFileUnreadable;
    case 7: return ZDUAPI_ERROR_NOT_SUPPORTED;
    case 8: return ZDUAPI_ERROR_ADAPTER_NOT_FOUND;
    case 66: return ZDUAPI_ERROR_MAINTENANCE_MODE;
    case 120: return kDriverWithout;
    case 274: return kModuleUpdateFailed;
    case 276:
    case kSfpFileBadChecksum: return kBadChecksum;
    case 277:
    case kSfpVendorUnsupported: return kFileNotSupported;
    case 278: return kNotCompatible;
    default: return ZDUAPI_ERROR_GENERAL;
  }
}

// ---------------------------------------------------------------------------
// Facades.

ZDUAPI_STATUS ZDUAPI_GetSFPData(ZDUAPISDMDevice *port, uint8_t *buffer) {
  return facade("ZDUAPI_GetSFPData", "FC_GetSFPData", FC_GetSFPData, port, buffer);
}

ZDUAPI_STATUS ZDUAPI_SaveSFPDataToFile(ZDUAPISDMDevice *port, const char *file) {
  return facade("ZDUAPI_SaveSFPDataToFile", "FC_SaveSFPDataToFile", FC_SaveSFPDataToFile, port, file);
}

ZDUAPI_STATUS ZDUAPI_SaveSFPDataToTextFile(ZDUAPISDMDevice *port, const char *file) {
  return facade("ZDUAPI_SaveSFPDataToTextFile", "FC_SaveSFPDataToTextFile", FC_SaveSFPDataToTextFile, port, file);
}

ZDUAPI_STATUS ZDUAPI_SfpModuleFirmwareUpdate(ZDUAPISDMDevice *port, const char *file, int option) {
  return facade("ZDUAPI_SfpModuleFirmwareUpdate", "FC_SfpModuleFirmwareUpdate", FC_SfpModuleFirmwareUpdate, port,
                file, static_cast<uint8_t>(option));
}

}  // extern "C"
