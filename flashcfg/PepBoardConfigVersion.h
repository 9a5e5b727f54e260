// The PEP board configuration version of an adapter, its text and display,
// and its comparison with a data file's.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flashcfg/PepBoardConfig.h"

extern "C" {

enum : int {
  PEP_VERSION_ADAPTER_NEWER = 0x8000,  // or a version that cannot be read
  PEP_VERSION_EQUAL = 0x8001,
  PEP_VERSION_FILE_NEWER = 0x8002,
};

// The adapter's version into the adapter slot. 0; 8 no device, a chip
// family other than 25 and 27, or the region cannot be sized or read; 286
// virtual port; 22 the table fails its check.
int getPEPBrdCfgVersionFromAdapter(SDMDevice *device, PEPBrdCfgVersion *record);
// That version as "%d.%d.%d.%d" into text (size bytes). 0 without a device
// (nothing written); 135 no buffer or size below 1; else the read's status.
int RetrievePEPBrdCfgVersionFromAdapter(SDMDevice *device, char *text, int size);
// The engine's display of it (chip families 25 and 27; 0 for others).
int DisplayPEPBrdCfgVersionFromAdapter(SDMDevice *device);

// Adapter against file, major to build: PEP_VERSION_FILE_NEWER,
// PEP_VERSION_EQUAL, or PEP_VERSION_ADAPTER_NEWER (also when a version
// cannot be read; readStatus, when given, then gets the read's status and
// is 0 otherwise).
int ComparePEPBoardConfigVersionEx(SDMDevice *device, const char *file, uint32_t *readStatus);
int ComparePEPBoardConfigVersion(SDMDevice *device, const char *file);

}  // extern "C"
