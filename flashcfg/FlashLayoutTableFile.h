// The flash layout table (region 0x1C) rewritten from a data file: the
// adapter's copy read whole, the file's fields laid over it, the table's
// 16-bit checksum recomputed at the file's checksum field and the region
// written back. Two families carry it: the board configuration families
// (chip families 21, 24, 25 and 27) and the K9T family (16 to 18).
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

enum : uint32_t { FLASH_LAYOUT_TABLE_REGION = 0x1C };

// Compiles a layout table data file onto buffer (length bytes, the
// adapter's copy); buffer changes only on success. 0; 8 no device; 1 cannot
// open; 2 read error; 13 empty; 15 malformed line, a field past the buffer,
// no version field, no checksum field or one narrower than 16 bits; 115 no
// memory. The region code is only logged.
uint32_t updateFlashLayoutTableBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t length,
                                      uint32_t region);

// The compile itself (no adapter check).
uint32_t CompileFlashLayoutTableDataFile(const char *path, uint8_t *buffer, uint32_t length);

// The update of one port with its report. 0 written (also when the adapter
// answers that its reset was left out); 8; 286 virtual port; 121 another
// family; 7 not enabled; 1, 13 the file; the region's size or read status;
// 115; the compile's status; 1805 the write failed.
uint32_t UpdateOrviaFlashLayoutTableFromDatFile(SDMDevice *device, const char *path);
// The same for the K9T family; 201 written with the adapter reset disabled.
uint32_t UpdateK9TFlashLayoutTableFromDatFile(SDMDevice *device, const char *path);

// Manufacturing forms by area kind: 2 the K9T family (16-18); 3 chip
// families 21 and 24, 7 and 8 family 25, 9 family 27 (the Orvia form); 6
// the Tamra family, which has no table to write (1805 for every port). A
// port form answers 1805 for a port it does not take.
uint32_t ZMFGUpdateFlashLayOutTableFromFileToK9THBAPort(SDMDevice *device, const char *path, uint32_t areaKind);
uint32_t ZMFGUpdateFlashLayOutTableFromFileToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t areaKind);
uint32_t ZMFGUpdateFlashLayOutTableFromFileToTamraHBAPort(SDMDevice *device, const char *path, uint32_t areaKind);
// Routes kind 2, 3/7/8/9 and 6 to the forms above; 1 or 13 the file; 8 no
// device; 286 virtual port; 0 for any other kind.
uint32_t ZMFGUpdateFlashLayOutTableFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t areaKind);

// Every physical port of the family that passes the subsystem device id
// filter (0xFFFF: any) and carries its adapter's flash: 8 no ports; 1 or 13
// the file; 360 when one failed, else the last port's status (0 none).
uint32_t ZMFGUpdateFlashLayoutTableFromFileToAllK9THBAs(const char *path, uint32_t areaKind, int ssdidFilter);
uint32_t ZMFGUpdateFlashLayoutTableFromFileToAllTamraHBAs(const char *path, uint32_t areaKind, int ssdidFilter);
uint32_t ZMFGUpdateFlashLayoutTableFromFileToAllOrviaHBAs(const char *path, uint32_t areaKind, int ssdidFilter);
// Routes kind 3, 6 and 2 to the forms above; 0 for any other kind.
uint32_t ZMFGUpdateFlashLayoutTableFromFileToAllHBAs(const char *path, uint32_t areaKind, int ssdidFilter);

}  // extern "C"
