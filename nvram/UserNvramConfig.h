// The check of the HBA parameters a user gave on the engine's command line
// against a port's chip family and board, and their application to a
// parameters record.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "nvram/HbaParams.h"

extern "C" {

enum {
  USER_NVRAM_NO_DEVICE = 8,
  USER_NVRAM_INVALID = 60,
  USER_NVRAM_NOT_PERMITTED = 65,
};

// Walks the first rowCount rows of User_NVRam_Entry (at most all of them)
// in table order and applies the given values to the record: 0 the values
// were applied (or none was given, or a refused change ended the walk after
// others were applied); 60 the first invalid value (the changes before it
// stay in the record); 65 nothing applied and a change not permitted; 8 no
// device or record. Boot-related rows clear the no-reboot flag. Nothing is
// written to the adapter.
int32_t UpdateUserNVRAMConfig(SDMDevice *device, HBAParamsInfo *record, int32_t rowCount);

}  // extern "C"
