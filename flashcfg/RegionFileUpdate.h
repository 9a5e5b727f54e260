// The update of one configuration region of the flash from a data file: one
// port's adapter for any region code, or every eligible port of the local
// device list for the firmware preload table, the SerDes table or region
// 0x41. The adapter's copy of the region is read, the file is compiled over
// it and the region is written back whole; nothing is written after a
// refusal.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// 0 written (reboot needed); 201 written with the adapter reset disabled;
// 8 no device; 286 virtual port; 121 chip family without a compiler; 7 not
// enabled; 1, 13 the file; the region's size or read status; the compile's
// status (1, 2, 11, 13, 15, 35, 115, ...); 34 the write failed.
uint32_t UpdateSpecificFlashRegionFromFile(SDMDevice *device, uint32_t region, const char *path);

// Every port reported on its own; the status of the last port handled (0
// when every port was skipped), 8 no ports, 1 or 13 the file; 350 or 360 a
// failed write of that port.
uint32_t UpdateAllHBAsWithSpecificFlashRegionFromFile(uint32_t region, const char *path);

}  // extern "C"
