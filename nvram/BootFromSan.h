// Whether a port, or its adapter, boots from the SAN, and the guarded fetch
// of a port's boot record.
#pragma once

#include <cstdint>

#include "nvram/HbaParams.h"

struct SDMDevice;

extern "C" {

// 1 when the port's boot settings name a boot target (any of the eight
// entries), or boot from any device is on and a ready SCSI target is
// attached; else 0. The flag is not looked at.
int32_t GetFCBootConfigInfo(SDMDevice *device, int32_t flag);
// As GetFCBootConfigInfo for the port and the other physical ports of its
// adapter, with the iSCSI boot mode of converged ports; 1 or 0.
int32_t IsConfigureToBootFromSAN(SDMDevice *device, int32_t flag);
// The port's current boot record: 0; 7 adapter not supported; 8 no device;
// 90 the boot settings cannot be read.
int32_t GetAdapterBootDeviceInfo(SDMDevice *device, HBAParamsInfo *record);

}  // extern "C"
