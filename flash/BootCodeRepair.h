// Repair of the boot code an adapter runs (PCI expansion ROM headers
// adapted to the adapter, BIOS defaults kept, the region written back in
// place) and the version of the adapter's flash layout table.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// 0 repaired; 201 repaired with the adapter reset disabled; -1 no device;
// 286 virtual port; 115 no memory; the region's size or read status; the
// PCI header status (9, 10, 12, 22); 34 defaults not kept or write failed.
int FixAdapterOptionRomBootCode(SDMDevice *device);
// The repair on the first port of every adapter: 0, the last failure, or 8
// for an empty device list.
int FixAllAdaptersOptionRomBootCode(void);
// The flash layout table's version (region 0x1C), 0 when unreadable.
uint16_t GetAdapterFlashLayoutVersion(SDMDevice *device);

}  // extern "C"
