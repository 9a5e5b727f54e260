// A device record of one port of the stand-in's simulated host, as the
// enumeration would make it: opened handle, instance, chip and node
// properties.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/SdmDevice.h"
#include "platform/zarudevo/host_state.h"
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

// Scripts a fault on one port of the running host: the call answers the
// status `count` times.
inline void ScriptFault(size_t adapter, size_t port, const char *call, uint32_t status, uint32_t count = 1) {
  zarudevo::withHost([&](zarudevo::Fleet &fleet) {
    zarudevo::Fault f;
    f.call = call;
    f.statusRaw = std::to_string(status);
    f.status = status;
    f.remaining = count;
    fleet.adapters[adapter].ports[port].section.faults.push_back(f);
    return true;
  });
}

}  // namespace nvramtest
