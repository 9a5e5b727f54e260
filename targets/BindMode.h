// The binding mode of a port (the driver's feature 4: 1 binds targets by
// their port names, else by their port ids).
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

// While one exists, isBindByPortName answers for its device from the first
// reading of the driver's feature list that succeeds: a port's discovery
// asks for the binding mode once per remote port, and nothing changes it
// meanwhile.
class BindModeScope {
 public:
  explicit BindModeScope(const SDMDevice *device);
  ~BindModeScope();
  BindModeScope(const BindModeScope &) = delete;
  BindModeScope &operator=(const BindModeScope &) = delete;

 private:
  const SDMDevice *outer_;
};

extern "C" {
// 0 with the mode in `mode` (unchanged when the driver lists no feature 4),
// else the status of the feature list's reading.
uint32_t isBindByPortName(SDMDevice *device, uint32_t *mode);
}
