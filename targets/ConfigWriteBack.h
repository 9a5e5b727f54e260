// The device database's view written back into the failover driver's
// persistent target data and LUN masks, and target beacons by I/O.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {
int SaveDeviceConfiguration(SDMDevice *device);
// Writes the persistent LUN data and target data of the device's configured,
// bound targets; 0, -1, or -24 in maintenance mode.
int SaveLinuxDeviceConfiguration(SDMDevice *device);
// Writes the current lists back with the device's bindings (mode 0 driver,
// 1 persistent store); 0 or -1.
int UpdateDeviceConfiguration(SDMDevice *device, uint16_t mode);
uint32_t CoreHandleTargetBeacon(void);
}
