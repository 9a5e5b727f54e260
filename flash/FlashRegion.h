// Flash region primitives: region size, whole-region reads and the region
// write, with the engine's retry while the adapter resets.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// The whole region into buffer (which must hold the region's layout size).
// 0; 8 no device; 115 no memory; 37 no regions, code not in the layout or
// read failed; 38 layout unreadable.
uint32_t getHBAOptionROMInfos(SDMDevice *device, uint8_t *buffer, uint32_t region);
// The region's size from the layout, proven readable by one whole read.
// 0; 8 no device; 115; 38 layout unreadable or empty; 37 code not in the
// layout; 36 the region cannot be read.
uint32_t GetOptionROMRegionSize(SDMDevice *device, uint32_t region, uint32_t *size);
// The whole region into buffer and its size. 0; 8 no device; 38 layout
// unreadable; 37 no regions; 36 code not in the layout or read failed;
// 115 NULL buffer (the size is still reported) or no memory.
uint32_t GetOptionROMRegionData(SDMDevice *device, uint8_t *buffer, uint32_t region, uint32_t *size);
// Writes a region; the adapter library's status as it answered (0x20000100:
// written, reset disabled, effective after a reboot).
uint32_t AppUpdateOptionRomEx2(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size,
                               uint16_t resetOption);

}  // extern "C"
