// The congestion-management profile of a port: read from the driver (or
// the port's NVRAM when the driver cannot answer) and set in the driver and
// the port's NVRAM.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

// Results of the profile functions.
enum : int {
  kScmrProfileFailed = -1,
  kScmrProfileNoMemory = -17,
  kScmrProfileMaintenanceMode = -24,
  kScmrProfileChipUnsupported = -58,
  kScmrProfileDriverUnsupported = -59,
};

extern "C" {
// out: byte 0 NVRAM variable 137 (disabled), byte 1 control (0 driver,
// 1 NVRAM), byte 2 policy. 0 or one of the results above.
int CoreGetSCMRProfile(SDMDevice *device, uint8_t *out);
// profile: byte 1 control, byte 2 policy (byte 0 is not used). The driver
// takes it first, then NVRAM variables 138 and 141 are stored. 0 or one of
// the results above.
int CoreSetSCMRProfile(SDMDevice *device, const uint8_t *profile);
}
