// Commands around the firmware preload table beyond the single adapter: a
// raw region image turned into a data file, one data file written to every
// adapter, every adapter's own payload file written when it is newer, and
// the manufacturing forms that choose adapters by chip family and area kind.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// Writes a raw image of region 0x13, 0x2B or 0xBA as a data file through the
// adapter's template. 0; 8 no adapter; 7 not enabled; 115 a region or family
// without a template (or no memory); 1 the image does not open; 6 its size
// is not the table's; the template lookup's or the writer's status.
uint32_t SaveDbgFwAreaDataToFile(SDMDevice *adapter, uint32_t region, const char *rawImagePath,
                                 const char *outputPath);

// One data file onto region 0x13, 0x2B or 0x41 of every adapter, each
// reported: the status of the last adapter handled; 8 no adapters; 1 or 13
// the file; 350 (preload) or 360 a failed write.
uint32_t UpdateFirmwareTableFromFileToAllAdapters(uint32_t region, const char *path);

// Every physical port (chip family 12 and above, subsystem device id equal
// to the filter, 0xFFFF any) updated from its board's payload file when the
// file is newer (area kinds 1, 3, 5, 7 and 8; any other kind: 0). 215 no
// ports; 1 or 13 a payload file; 350 when a port has no payload file, its
// versions cannot be read or its update failed; else 0.
uint32_t UpdateFWPreloadTableToAllHBAs(const char *payloadName, uint32_t areaKind, int ssdidFilter);

// Manufacturing forms: area kind 5 with chip family 12 (FC form); 3 with 21
// or 24, 7 with 25, 9 with 27 (Orvia form); the generic form routes 5 to the
// first and 3, 7, 9 to the second. 350 for a port or kind refused.
uint32_t ZMFGUpdateFirmwarePreloadTableFromFileToFCHBAPort(SDMDevice *adapter, const char *path, uint32_t areaKind);
uint32_t ZMFGUpdateFirmwarePreloadTableFromFileToOrviaHBAPort(SDMDevice *adapter, const char *path,
                                                              uint32_t areaKind);
uint32_t ZMFGUpdateFirmwarePreloadTableFromFileToHBAPort(SDMDevice *adapter, const char *path, uint32_t areaKind);
// The same over every physical port passing the filter and carrying its
// adapter's flash (the Orvia form takes kinds 3 and 7 only; the generic form
// routes 5, and 3 or 7, and answers 0 for any other kind): 8 no ports; 1 or
// 13 the file; 350 when a port failed, else the last port's status.
uint32_t ZMFGUpdateFirmwarePreloadTableFromFileToAllFCHBAs(const char *path, uint32_t areaKind, int ssdidFilter);
uint32_t ZMFGUpdateFirmwarePreloadTableFromFileToAllOrviaHBAs(const char *path, uint32_t areaKind, int ssdidFilter);
uint32_t ZMFGUpdateFirmwarePreloadTableFromFileToAllHBAs(const char *path, uint32_t areaKind, int ssdidFilter);

}  // extern "C"
