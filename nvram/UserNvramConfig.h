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

// The value of the first row of User_NVRam_Entry whose name or, failing that,
// whose alias equals the text (ignoring case; both tried on each row before
// the next); -1 when no row matches or the row holds no value.
int32_t SearchUserNVRAMConfig(const char *name);

// 1 when one of the first rowCount rows (taken as a signed 16-bit count; none
// when 0 or negative) holds a value for the execution throttle ("ET"), which
// takes effect only after a reboot; else 0. The device is not looked at.
int32_t CheckForRebootMsg(SDMDevice *device, int32_t rowCount);

}  // extern "C"
