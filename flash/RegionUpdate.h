// The region update flow of the plain (single-bank) Fibre Channel families:
// a whole multiboot image or one region written from an image file.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

enum {
  REGION_UPDATE_OK = 0,
  REGION_UPDATE_CANNOT_OPEN = 1,
  REGION_UPDATE_NO_DEVICE = 8,
  REGION_UPDATE_WRONG_FILE = 32,  // does not fit the region or the layout, or no EDC block
  REGION_UPDATE_CORRUPTED = 33,
  REGION_UPDATE_WRITE_FAILED = 34,  // also: nothing written
  REGION_UPDATE_READ_FAILED = 36,
  REGION_UPDATE_NO_LAYOUT = 37,  // layout unreadable or empty
  REGION_UPDATE_NO_MEMORY = 115,
  REGION_UPDATE_REBOOT = 201,
  REGION_UPDATE_VIRTUAL_PORT = 286,
};

// Writes the image file into the port's flash as the pending request asks
// (Region 0xFF or 0: the whole image; any other code: that region), after
// checking and patching it for the adapter. Nothing is written unless every
// check passed, every region to be written fits the buffer and was read
// (36 otherwise). Each write is read back; one that fails or does not read
// back as written gives every region written its old contents back (34).
// 0, 201 (written, reboot required), or the failure status; one message is
// shown.
uint32_t OptionROMRegionUpdate(SDMDevice *device, const char *path);
// The older form: no virtual-port check; a whole image is written as region
// 0xFF, keeping bytes 0x40000-0x7FFFF and 0xC0000-0xFFFFF of the adapter's
// current image; region 0x01 or 0x07 as that region; other requests write
// nothing (34). A write done with the reset disabled gives 201; one that
// fails or does not read back as written puts the region's old contents
// back (34).
uint32_t doOptionROMUpdate(SDMDevice *device, const char *path);

}  // extern "C"
