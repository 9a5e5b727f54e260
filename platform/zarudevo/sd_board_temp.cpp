// The board temperature of a port's adapter: the `temperature` and
// `temperature_fraction` keys.
#include <cstdint>
#include <cstring>

#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

extern "C" uint32_t SDGetBoardTemp(uint32_t handle, uint32_t, uint8_t *buffer, uint32_t size) {
  if (!buffer) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetBoardTemp", [&](const PortView &v) {
    if (size < SD_BOARD_TEMP_SIZE) return SD_STATUS_BUFFER_TOO_SMALL;
    std::memset(buffer, 0, SD_BOARD_TEMP_SIZE);
    const int16_t degrees = static_cast<int16_t>(v.number("temperature", 40));
    const uint16_t fraction = static_cast<uint16_t>(v.number("temperature_fraction", 0));
    std::memcpy(buffer, &degrees, 2);
    std::memcpy(buffer + 2, &fraction, 2);
    return SD_STATUS_OK;
  });
}
