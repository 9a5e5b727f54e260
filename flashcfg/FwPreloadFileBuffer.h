// The firmware preload table reads of the version queries: the file-side
// image of a table (a data file compiled and checked against the adapter,
// kept in the shared file buffer) and the adapter table's version.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// Compiles the data file into a zero-filled image of size bytes with the
// data file validator and, on success, puts it in the shared file buffer
// (GetOptionRomBufferReadFromFile), allocated afresh with that size.
// 0; -1 size 0; 8 no device; 115 no memory; else the validator's status.
int32_t PopulateFwPreloadTableBufferReadFromFile(SDMDevice *device, uint32_t region, uint32_t size,
                                                 const char *path);

// Reads the adapter's preload table (region 0x13; 0x107 on chip family 27
// with the secondary image set active) and records its version in the
// adapter slot of the preload version record. 0; 8 no device; 121 a family
// without a table; the region read's status; 15 a region too small for the
// version bytes; 352 no record.
uint32_t GetFwPreloadVersionFromAdapter(SDMDevice *device);

}  // extern "C"
