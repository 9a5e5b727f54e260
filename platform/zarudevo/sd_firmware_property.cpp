// The running firmware's property record of a port.
#include <cstring>

#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

extern "C" uint32_t SDGetHbaDeviceFirmwareProperty(uint32_t handle, HbaDeviceFirmwareProperty *property) {
  if (!property) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetHbaDeviceFirmwareProperty", [&](const PortView &) {
    std::memset(property, 0, sizeof *property);
    return SD_STATUS_OK;
  });
}
