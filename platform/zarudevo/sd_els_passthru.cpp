// ELS pass-through of an online port: ECHO (0x10) to a logged-in remote
// port or the fabric controller answers the request's bytes; Read
// Diagnostic Parameters (0x18) to the fabric port FF FF FE of a port in a
// fabric answers the attached switch port's descriptor list (the port key
// `rdp_payload`, else one built from the port's fabric names); Link Cable
// Beacon (0x81) to FF FF FE sets and answers the switch port's beacon.
#include <cstring>
#include <vector>

#include "platform/zarudevo/els_reach.h"
#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

constexpr uint32_t kElsEcho = 0x10;
constexpr uint32_t kElsRdp = 0x18;
constexpr uint32_t kElsLcb = 0x81;
constexpr uint32_t kLcbSize = 8;
constexpr uint32_t kElsMax = 2048;  // the largest ELS payload the port sends
constexpr uint32_t kRdpRequestSize = 16;
const uint8_t kFabricPort[3] = {0xFF, 0xFF, 0xFE};

bool toWellKnown(const SdElsAddress &to, const uint8_t id[3]) {
  return to.AddressType == SD_ADDRESS_PORT_ID && std::memcmp(to.Address, id, 3) == 0;
}

bool inFabric(const PortView &v) { return v.online() && v.linkTopology() == 1; }

void put32(std::vector<uint8_t> &out, uint32_t w) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(w >> shift));
}

void descriptor(std::vector<uint8_t> &out, uint32_t tag, const std::vector<uint32_t> &words) {
  put32(out, tag);
  put32(out, static_cast<uint32_t>(4 * words.size()));
  for (uint32_t w : words) put32(out, w);
}

uint32_t wordOf(const uint8_t *p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

uint32_t textWord(const char *text) {
  uint8_t b[4] = {};
  std::memcpy(b, text, strnlen(text, 4));
  return wordOf(b);
}

// A switch port's answer with each of the nine descriptors the decoder
// knows: request information, transceiver readings, speeds, link error
// counters, the switch port's names, FEC, credits, one optical element and
// the optical product data.
std::vector<uint8_t> builtRdp(const PortView &v) {
  uint8_t node[8], port[8];
  v.fabricWwn(node);
  v.fabricPortWwn(port);
  std::vector<uint8_t> d;
  descriptor(d, 0x00000001, {0x18000000});
  descriptor(d, 0x00010000, {0x2A007FA8, 0x1F401D4C, 0x13880052});
  descriptor(d, 0x00010001, {0x0E000200});
  descriptor(d, 0x00010002, {0, 0, 1, 0, 4, 0, 0x40000000});
  descriptor(d, 0x00010003, {wordOf(node), wordOf(node + 4), wordOf(port), wordOf(port + 4)});
  descriptor(d, 0x00010005, {12, 0});
  descriptor(d, 0x00010006, {8, 40, 1200});
  descriptor(d, 0x00010007, {0x00500000, 0x004B0000, 0x10000000});
  std::vector<uint32_t> product;
  const char *fields[] = {"ZSIM OPTICS     ", "ZSFP-32G-SR     ", "ZS00000001      ", "A   ", "20260101"};
  for (const char *f : fields)
    for (size_t i = 0; i < strlen(f); i += 4) product.push_back(textWord(f + i));
  descriptor(d, 0x00010008, product);
  std::vector<uint8_t> payload;
  put32(payload, static_cast<uint32_t>(d.size()));
  payload.insert(payload.end(), d.begin(), d.end());
  return payload;
}

// Copies the answer within the caller's buffer: too small a buffer is
// refused with the size needed.
uint32_t answer(const uint8_t *data, uint32_t size, uint8_t *response, uint32_t *responseSize) {
  if (*responseSize < size) {
    *responseSize = size;
    return SD_STATUS_BUFFER_TOO_SMALL;
  }
  std::memcpy(response, data, size);
  *responseSize = size;
  return SD_STATUS_OK;
}

}  // namespace

extern "C" uint32_t SDSendElsPassThru(uint32_t handle, uint32_t /*port*/, const SdElsAddress *destination,
                                      const uint8_t *request, uint32_t requestSize, uint8_t *response,
                                      uint32_t *responseSize, uint32_t elsCode) {
  if (!destination || !request || !response || !responseSize || requestSize > kElsMax)
    return SD_STATUS_INVALID_PARAMETER;
  if (elsCode == kElsEcho) {
    if (requestSize < 4) return SD_STATUS_INVALID_PARAMETER;
    return runPortCall(handle, "SDSendElsPassThru", [&](const PortView &v) {
      if (!echoReachable(v, *destination)) return SD_STATUS_NO_SUCH_TARGET;
      uint32_t size = requestSize;
      if (const Value *cut = v.get("echo_response_length"))
        size = cut->number < size ? static_cast<uint32_t>(cut->number) : size;
      return answer(request, size, response, responseSize);
    });
  }
  if (elsCode == kElsRdp) {
    if (requestSize < kRdpRequestSize) return SD_STATUS_INVALID_PARAMETER;
    return runPortCall(handle, "SDSendElsPassThru", [&](const PortView &v) {
      if (!toWellKnown(*destination, kFabricPort) || !inFabric(v)) return SD_STATUS_NO_SUCH_TARGET;
      const Value *set = v.get("rdp_payload");
      const std::vector<uint8_t> payload = set ? set->bytes : builtRdp(v);
      return answer(payload.data(), static_cast<uint32_t>(payload.size()), response, responseSize);
    });
  }
  if (elsCode == kElsLcb) {
    if (requestSize < kLcbSize) return SD_STATUS_INVALID_PARAMETER;
    // Link Cable Beacon: sub-command 1 turns the switch port's beacon on, 2
    // off (kept in `switch_beacon`); the reply carries the state (1 on, 2
    // off) and the request's flash mode, frequency and duration.
    return runPortCallWrite(handle, "SDSendElsPassThru", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
      const PortView v = viewPort(fleet, ref);
      if (!toWellKnown(*destination, kFabricPort) || !inFabric(v)) return SD_STATUS_NO_SUCH_TARGET;
      bool on = v.number("switch_beacon", 0) == 1;
      if (request[0] == 1 || request[0] == 2) {
        on = request[0] == 1;
        Port &port = fleet.adapters[ref.adapter].ports[ref.port];
        if (!setValue(port.section, "switch_beacon", on ? "on" : "off")) return SD_STATUS_GENERAL_FAILURE;
        port.implicit = false;
        changed = true;
      }
      const uint8_t reply[kLcbSize] = {
          static_cast<uint8_t>(on ? 1 : 2), 0, 0, 0, request[4], request[5], request[6], request[7]};
      return answer(reply, kLcbSize, response, responseSize);
    });
  }
  return SD_STATUS_NOT_SUPPORTED;
}
