// The multiboot image version of an adapter's firmware as text.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// "%d.%02d.%02d" into text (zero-filled first; "0.00.00" for chip families
// without a multiboot version block). 0; 135 bad buffer; 0 without a device
// (nothing written); else the status of the firmware region read.
int RetrieveFirmwareMBImageVersionFromAdapter(SDMDevice *device, char *text, uint32_t size);

}  // extern "C"
