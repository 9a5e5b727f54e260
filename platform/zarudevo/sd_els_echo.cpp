// ELS ECHO to a remote port of an online port: a logged-in target by its
// port name, node name or port id, or the fabric controller (FF FF FD) of a
// port in a fabric. The accept carries the request's bytes back.
#include <cstring>

#include "platform/zarudevo/els_reach.h"
#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

constexpr uint8_t kElsEcho = 0x10;
constexpr uint8_t kElsAccept = 0x02;
constexpr uint32_t kElsHeader = 4;
constexpr uint32_t kEchoMax = 2048;  // the largest ELS payload the port sends
}  // namespace

bool zarudevo::echoReachable(const PortView &v, const SdElsAddress &to) {
  const uint8_t kFabricController[3] = {0xFF, 0xFF, 0xFD};
  if (!v.online()) return false;
  if (to.AddressType == SD_ADDRESS_PORT_ID && std::memcmp(to.Address, kFabricController, 3) == 0)
    return v.linkTopology() == 1;
  for (const Target *t : v.loggedIn()) {
    uint8_t name[8];
    switch (to.AddressType) {
      case SD_ADDRESS_PORT_WWN: targetWwpn(v, *t, name); break;
      case SD_ADDRESS_NODE_WWN: targetWwnn(v, *t, name); break;
      case SD_ADDRESS_PORT_ID: targetPortId(v, *t, name); break;
      default: return false;
    }
    if (std::memcmp(name, to.Address, to.AddressType == SD_ADDRESS_PORT_ID ? 3 : 8) == 0) return true;
  }
  return false;
}

extern "C" uint32_t SDSendElsEcho(uint32_t handle, uint32_t /*port*/, const SdElsAddress *destination,
                                  const uint8_t *request, uint32_t requestSize, uint8_t *response,
                                  uint32_t *responseSize) {
  if (!destination || !request || !response || !responseSize || requestSize < kElsHeader ||
      requestSize > kEchoMax || request[0] != kElsEcho)
    return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDSendElsEcho", [&](const PortView &v) {
    if (!echoReachable(v, *destination)) return SD_STATUS_NO_SUCH_TARGET;
    if (*responseSize < requestSize) {
      *responseSize = requestSize;
      return SD_STATUS_BUFFER_TOO_SMALL;
    }
    std::memset(response, 0, kElsHeader);
    response[0] = kElsAccept;
    std::memcpy(response + kElsHeader, request + kElsHeader, requestSize - kElsHeader);
    *responseSize = requestSize;
    return SD_STATUS_OK;
  });
}
