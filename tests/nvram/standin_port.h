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
// status `count` times, after the first `passes` calls it lets through.
inline void ScriptFault(size_t adapter, size_t port, const char *call, uint32_t status, uint32_t count = 1,
                        uint32_t passes = 0) {
  zarudevo::withHost([&](zarudevo::Fleet &fleet) {
    zarudevo::Fault f;
    f.call = call;
    f.statusRaw = std::to_string(status);
    f.status = status;
    f.remaining = count;
    f.passes = passes;
    fleet.adapters[adapter].ports[port].section.faults.push_back(f);
    return true;
  });
}

// Removes the port's scripts of the call; true when one was still there
// (the call was made fewer times than it let through and answered).
inline bool DropFaults(size_t adapter, size_t port, const char *call) {
  bool left = false;
  zarudevo::withHost([&](zarudevo::Fleet &fleet) {
    auto &faults = fleet.adapters[adapter].ports[port].section.faults;
    for (auto f = faults.begin(); f != faults.end();)
      if (f->call == call) {
        left = true;
        f = faults.erase(f);
      } else {
        ++f;
      }
    return left;
  });
  return left;
}

}  // namespace nvramtest
