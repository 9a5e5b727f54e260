// The SerDes parameters of a port, as the text the adapter reports.
#include <cstring>

#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

extern "C" uint32_t SDReadSerdesParams(uint32_t handle, uint8_t *buffer, uint32_t size) {
  if (!buffer || size == 0) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDReadSerdesParams", [&](const PortView &v) {
    const std::string text = v.text("serdes", "");
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memset(buffer, 0, size);
    std::memcpy(buffer, text.data(), n);
    return SD_STATUS_OK;
  });
}
