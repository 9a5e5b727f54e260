// Whether a port's NVRAM enables SAN congestion management.
#pragma once

#include "core/SdmDevice.h"

extern "C" {
// 1 when the chip family (25 or later) has the feature and NVRAM variable
// 137 (congestion management disabled) of the port's current NVRAM is 0;
// 0 otherwise, also for NULL and a failed NVRAM read. The read refreshes the
// record's current-NVRAM copy.
int CoreIsHSCMFeatureEnabled(SDMDevice *device);
}

extern "C" {
// The virtual lane setting (low byte of NVRAM variable 187) of a family-27
// port whose current NVRAM reads back valid; 0 otherwise. The read
// refreshes the record's current-NVRAM copy.
int CoreIsAdapterVirtualLaneEnabled(SDMDevice *device);
}
