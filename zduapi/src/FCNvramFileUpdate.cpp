// Back ends and facades of the NVRAM updates from a file.
#include "zduapi/src/FCNvramFileUpdate.h"

#include <unistd.h>

#include "core/SdmDevice.h"
#include "nvram/NvramFileUpdate.h"
#include "zduapi/src/ApiFacade.h"
#include "zduapi/src/FCFileBackEnds.h"

namespace {

uint32_t UpdateNvramWorker(SDMDevice *device, const char *file) {
  return static_cast<uint32_t>(UpdateAdapterNVRAMFromFile(device, file, nullptr));
}

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_UpdateAdapterNVRAMFromFile(ZDUAPISDMDevice *port, const char *file) {
  return hbacore::RunFileBackEnd("FC_UpdateAdapterNVRAMFromFile", "UpdateAdapterNVRAMFromFile",
                                 hbacore::FileBackEnd::NvramUpdate, 11, "Success doing nvram update", "ROMFileName",
                                 UpdateNvramWorker, port, file);
}

ZDUAPI_STATUS ZDUAPI_UpdateAdapterNVRAMFromFile(ZDUAPISDMDevice *port, const char *file) {
  return hbacore::fileFacade("ZDUAPI_UpdateAdapterNVRAMFromFile", "FC_UpdateAdapterNVRAMFromFile", file,
                             FC_UpdateAdapterNVRAMFromFile, port, file);
}

ZDUAPI_STATUS FC_LoadHBAParametersFromTemplateFile(ZDUAPISDMDevice *port, uint32_t oemType) {
  const char *fn = "FC_LoadHBAParametersFromTemplateFile";
  ZduProfilerFrame frame(fn);
  // A handle of no live port is refused like a missing one.
  SDMDevice *d = GetSDMDevice(port);
  if (!d) return ZDUAPI_ERROR_NULL_HANDLE;
  const uint8_t *n = sdm::Wwnn(d), *p = sdm::Wwpn(d);
  ZDU_LOG_DEBUG("%s() WWNN = %02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", fn, n[0], n[1], n[2], n[3], n[4], n[5], n[6],
                n[7]);
  ZDU_LOG_DEBUG("%s() WWPN = %02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", fn, p[0], p[1], p[2], p[3], p[4], p[5], p[6],
                p[7]);
  ZDU_LOG_DEBUG("%s(): about to call LoadHBAParametersFromTemplateFile()", fn);
  const int32_t st = LoadHBAParametersFromTemplateFile(d, oemType, nullptr);
  if (st == 0) {
    ZDU_LOG_ERROR("%s(): Success loading HBA parameters", fn);
    return ZDUAPI_SUCCESS;
  }
  ZDU_LOG_ERROR("%s(): LoadHBAParametersFromTemplateFile call failed, return code = %d", fn, static_cast<int>(st));
  if (st == NVRAM_UPDATE_MAINTENANCE_MODE) return ZDUAPI_ERROR_MAINTENANCE_MODE;
  return ZDUAPI_ERROR_HBA_PARAMS;
}

ZDUAPI_STATUS ZDUAPI_LoadHBAParametersFromTemplateFile(ZDUAPISDMDevice *port, uint32_t oemType) {
  return hbacore::facade("ZDUAPI_LoadHBAParametersFromTemplateFile", "FC_LoadHBAParametersFromTemplateFile",
                         FC_LoadHBAParametersFromTemplateFile, port, oemType);
}

}  // extern "C"
