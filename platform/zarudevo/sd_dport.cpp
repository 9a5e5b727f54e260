// The D-Port test of the stand-in: the three interfaces fill the caller's
// buffer from the port's `dport_response` bytes (the rest zero) and answer
// its `dport_status`.
#include <algorithm>
#include <cstring>

#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

uint32_t answerDport(const PortView &v, uint8_t *buffer, uint32_t size) {
  if (!buffer) return SD_STATUS_INVALID_PARAMETER;
  std::memset(buffer, 0, size);
  if (const Value *r = v.get("dport_response"))
    std::memcpy(buffer, r->bytes.data(), std::min<size_t>(r->bytes.size(), size));
  return static_cast<uint32_t>(v.number("dport_status", SD_STATUS_OK));
}

}  // namespace

extern "C" uint32_t SDRunDportDiagEx(uint32_t handle, uint32_t, uint8_t *buffer) {
  return runPortCall(handle, "SDRunDportDiagEx",
                     [&](const PortView &v) { return answerDport(v, buffer, SD_DPORT_RESPONSE_SIZE); });
}

extern "C" uint32_t SDRunDportDiagEx2(uint32_t handle, uint32_t, uint8_t *buffer) {
  return runPortCall(handle, "SDRunDportDiagEx2",
                     [&](const PortView &v) { return answerDport(v, buffer, SD_DPORT_RESPONSE2_SIZE); });
}

extern "C" uint32_t SDRunDportDiag(uint32_t handle, uint32_t, uint8_t *buffer, uint32_t *size) {
  return runPortCall(handle, "SDRunDportDiag", [&](const PortView &v) -> uint32_t {
    if (!size) return SD_STATUS_INVALID_PARAMETER;
    if (*size < SD_DPORT_RESPONSE_OLD_SIZE) {
      *size = SD_DPORT_RESPONSE_OLD_SIZE;
      return SD_STATUS_BUFFER_TOO_SMALL;
    }
    *size = SD_DPORT_RESPONSE_OLD_SIZE;
    return answerDport(v, buffer, SD_DPORT_RESPONSE_OLD_SIZE);
  });
}
