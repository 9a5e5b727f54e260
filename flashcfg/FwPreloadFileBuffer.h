// The file-side image of a table: a data file compiled and checked against
// the adapter, kept in the shared file buffer for the version queries.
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

}  // extern "C"
