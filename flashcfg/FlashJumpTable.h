// The flash jump table (the "FC Preload Table Jump Area") of the adapters
// with an FC board configuration: region 0xCE on chip family 25, 0xA5 on 21,
// 24 and 27. A data file is compiled over the adapter's copy with the
// adapter's subsystem ids kept, the family's signature tested and the 32-bit
// checksum word recomputed; the region is written back whole.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flashcfg/DataFileValidation.h"

extern "C" {

enum : uint32_t {
  FLASH_JUMP_TABLE_REGION_VAREK = 0xCE,  // chip family 25
  FLASH_JUMP_TABLE_REGION = 0xA5,        // chip families 21, 24 and 27
};

// Compiles a jump table data file onto buffer (length bytes, the adapter's
// copy); buffer changes only on success. 0; 8 no device; 1 cannot open; 2
// read error; 13 empty; 11 subsystem id of another board; 35 signature of
// another family; 15 malformed line, a field past the buffer, no checksum
// field or one narrower than 32 bits; 115 no memory. The region code is
// only logged.
uint32_t updateFlashJumpTableBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t length,
                                    uint32_t region);

// The compile itself for an adapter description.
uint32_t CompileFlashJumpTableDataFile(const FwAreaAdapterInfo *adapter, const char *path, uint8_t *buffer,
                                       uint32_t length, uint32_t region);

// The update of one port with its report: 0 written; 201 written with the
// adapter reset disabled; 8 no device; 286 virtual port; 121 family without
// a jump table; 1, 13 the file; the region's size or read status; the
// compile's status; 1806 the write failed.
uint32_t UpdateAdapterFlashJumpTableFromFile(SDMDevice *device, const char *path);

// Manufacturing forms: area kind 3 on chip families 21 and 24, 7 on 25 (the
// port form refuses anything else with 1806); the all-port form also
// selects family 27 with kind 9, which its port form then refuses. 360 when
// a port failed, else the last port's status.
uint32_t ZMFGUpdatePreloadTableJumpAreaFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t areaKind);
uint32_t ZMFGUpdatePreloadTableJumpAreaFromFileToAllHBAs(const char *path, uint32_t areaKind, int ssdidFilter);

}  // extern "C"
