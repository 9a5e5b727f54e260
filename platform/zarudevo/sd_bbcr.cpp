// The live buffer-to-buffer credit recovery record of a port.
#include <cstring>

#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

extern "C" uint32_t SDGetBBCRData(uint32_t handle, uint32_t, uint8_t *buffer) {
  if (!buffer) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetBBCRData", [&](const PortView &v) {
    uint8_t record[SD_BBCR_DATA_SIZE] = {0};
    record[0] = static_cast<uint8_t>(v.number("bbcr_status", 1));
    record[1] = static_cast<uint8_t>(v.number("bbcr_state", 1));
    record[2] = static_cast<uint8_t>(v.number("bbcr_configured", 0));
    record[3] = static_cast<uint8_t>(v.number("bbcr_negotiated", 0));
    record[4] = static_cast<uint8_t>(v.number("bbcr_offline_reason", 0));
    std::memcpy(buffer, record, sizeof record);
    return SD_STATUS_OK;
  });
}
