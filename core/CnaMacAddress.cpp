#include "core/CnaMacAddress.h"

#include <cstring>

#include "core/CoreLog.h"

extern "C" int GetDeviceMacAddress(const SDMDevice *device, uint8_t *out) {
  if (!device || !out) return 8;
  const uint8_t *m = device->DeviceCurrentNVRAM + 64;
  memcpy(out, m, 6);
  CoreLogMessage(CORE_MSG_DEBUG, "GetDeviceMacAddress: MAC Address=%02x%02x%02x%02x%02x%02x", m[0], m[1], m[2], m[3],
                 m[4], m[5]);
  return 0;
}
