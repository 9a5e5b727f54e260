// Back ends of the NVRAM default restore, the global NVRAM update, the
// D-Port switch, the EDC settings and the primary FCF VLAN settings.
#pragma once

#include <cstdint>

#include "zduapi/src/zduapi.h"

struct AdapterEDCSettings;

extern "C" {

ZDUAPI_STATUS FC_RestoreDefaultNVRAM(ZDUAPISDMDevice *port);
ZDUAPI_STATUS FC_DoGlobalNVRAMUpdateAll(const char *dataFile);
ZDUAPI_STATUS FC_ConfigureAdapterDPortSettings(ZDUAPISDMDevice *port, uint8_t enable, uint8_t allPorts);
ZDUAPI_STATUS FC_GetAdapterEDCSettings(ZDUAPISDMDevice *port, AdapterEDCSettings *settings);
ZDUAPI_STATUS FC_GetFCFPrimVLANConfig(ZDUAPISDMDevice *port, uint32_t *vlanId, uint8_t *flags);
ZDUAPI_STATUS FC_SetFCFPrimVLANConfig(ZDUAPISDMDevice *port, uint32_t vlanId, uint32_t flags);

}  // extern "C"
