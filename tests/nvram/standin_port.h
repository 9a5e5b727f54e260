// A device record of one port of the stand-in's simulated host, as the
// enumeration would make it: opened handle, instance, chip and node
// properties.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/SdmDevice.h"
#include "platform/zarudevo/zarudevo.h"

namespace nvramtest {

inline bool OpenStandInPort(uint32_t instance, SDMDevice &device) {
  memset(&device, 0, sizeof device);
  uint32_t handle = 0;
  if (SDOpenDevice(instance, &handle) != SD_STATUS_OK) return false;
  device.DeviceHandle = handle;
  device.Instance = instance;
  return SDGetHbaDeviceChipProperty(handle, 0, reinterpret_cast<HbaDeviceChipProperty *>(device.DeviceChipProperty)) ==
             SD_STATUS_OK &&
         SDGetHbaDeviceNodeProperty(handle, 0, reinterpret_cast<HbaDeviceNodeProperty *>(device.DeviceNodeProperty)) ==
             SD_STATUS_OK &&
         SDGetHbaDevicePortProperty(handle, 0, reinterpret_cast<HbaDevicePortProperty *>(device.DevicePortProperty)) ==
             SD_STATUS_OK;
}

}  // namespace nvramtest
