// The multiboot image version of an adapter's firmware as text.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flash/FlashImageVersion.h"

extern "C" {

// "%d.%02d.%02d" into text (zero-filled first; "0.00.00" for chip families
// without a multiboot version block). 0; 135 bad buffer; 0 without a device
// (nothing written); else the status of the firmware region read.
int RetrieveFirmwareMBImageVersionFromAdapter(SDMDevice *device, char *text, uint32_t size);

// The multiboot version block of a firmware image file (at 0xBFFC0) into
// MultibootNew: 0; 1201 no valid block (version 0); 1 cannot open; 2 read
// error; 115 no memory; 135 no record.
int getMBImageVersionInFirmwareFromFile(const char *fileName, SFlashImageVersion *versions);
// The image's MBI version (and FFV version for layout tables above version
// 3), from its image layout table header or else the firmware's block; 0
// also when none is found; 135 no record; 1, 2, 115 as above.
int getImageVersionInFromFile(const char *fileName, SFlashImageVersion *versions);
// "%02d.%02d.%02d" of the file's MBI version (text untouched on failure).
int RetrieveFirmwareMBImageVersionFromFile(const char *fileName, char *text, int32_t size);
int DisplayMBImageVersionFromFile(const char *fileName);

// The adapter's option-ROM layout as a new buffer (*layout, released with
// CoreFree, also after a failed second query) and the region's size when it
// is listed. 0; -1 no device; 115 no memory; 36 layout unreadable.
int GetOptionRomRegionLayout(SDMDevice *device, uint8_t **layout, uint32_t region, uint32_t *size);

// 0; 8 no device, chip family 16 or below, region unreadable; 286 virtual
// port; 22 invalid block.
int getCRBInitVersionFromAdapter(SDMDevice *device, SFlashImageVersion *versions);
// "%d.%02d.%02d" (text zero-filled first); 135 bad buffer; 0 no device.
int RetrieveCRBInitVersionFromAdapter(SDMDevice *device, char *text, int32_t size);
int DisplayCRBInitVersionFromAdapter(SDMDevice *device);

}  // extern "C"
