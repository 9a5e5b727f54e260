// The multiboot version block inside an adapter's firmware region.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flash/FlashImageVersion.h"

extern "C" {

// 1 when the 64-byte block starts with the signature "ZMBV" (0x56424D5A
// little-endian), 0 when it does not, 27 without a block.
int isCorrectFirmwareMBImage(const uint8_t *block);
// For chip families 10 to 12 the multiboot version of the firmware region
// into MultibootExisting (zeros without a valid block); other families leave
// the record untouched. The 64-byte block lies at 0x3FFC0 of the region; a
// region the layout lacks, or one too short to hold it there, is passed by:
// the block is read at that flash offset instead. 0; 8 no device or record;
// 286 virtual port; 36 the block cannot be read.
int getMBImageVersionInFirmwareFromAdapter(SDMDevice *device, SFlashImageVersion *versions);

}  // extern "C"
