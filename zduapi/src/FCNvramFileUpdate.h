// Library API of the NVRAM updates from a file: a data file given by the
// caller, and the OEM templates of the installation's data folder.
#pragma once

#include <cstdint>

#include "zduapi/src/zduapi.h"

extern "C" {

// Loads the port's NVRAM from an NVRAM data file: 0; 3 the file does not
// exist (the back end is not called); 11 no handle, no device list, no port
// with the handle's names, or any failure of the update; 150 the port is in
// maintenance mode.
ZDUAPI_STATUS ZDUAPI_UpdateAdapterNVRAMFromFile(ZDUAPISDMDevice *port, const char *file);
ZDUAPI_STATUS FC_UpdateAdapterNVRAMFromFile(ZDUAPISDMDevice *port, const char *file);

// Programs the port's NVRAM from its OEM template of the given type: 0; 12
// no handle, no device list or no port with the handle's names; 150 the
// port is in maintenance mode; 13 any other failure.
ZDUAPI_STATUS ZDUAPI_LoadHBAParametersFromTemplateFile(ZDUAPISDMDevice *port, uint32_t oemType);
ZDUAPI_STATUS FC_LoadHBAParametersFromTemplateFile(ZDUAPISDMDevice *port, uint32_t oemType);

}  // extern "C"
