// The engine's NVRAM changes of one port or of every port: the user's HBA
// parameters from the command line, and the restore of a port's NVRAM from
// the data file the installation keeps for its adapter.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// Compiles the adapter's data file (the one for its subsystem ids, else the
// series default, which is taken whatever ids it carries) and commits it;
// the path used is left in pathBuffer. 0; 1 the file cannot be opened; 7 not supported; 8
// no device; 13; 115; the compiler's or the commit's status.
int32_t LoadNVRAMDefaultToSpecificHBA(SDMDevice *device, char *pathBuffer, uint32_t pathBufferSize);
// Applies the user's HBA parameters to the port (the selector goes to the
// parameter read): 0; 7 not supported; 8 no device; 60 or 65 the values
// refused; 66 maintenance mode; 81 read or read-back failed; 82 the
// update failed.
int32_t SetAdapterNVRAM(SDMDevice *device, uint32_t nvramSelector);
// The same on every port of the local device list: 0, or the last failure
// (7, 81 or 82; 8 without ports). A port whose values are refused is
// skipped and leaves the result.
int32_t SetAllAdapterNVRAM(uint32_t nvramSelector);

}  // extern "C"
