/*
 * Answers the adapter library's calls from a list of scripted ports, so that tests decide what
 * each exchange returns. A test adds ports and sets their fields; a call then finds its port by
 * handle and follows that script. CT requests are recorded before they are answered, including
 * those for unknown handles. A nonzero scripted status ends a call without touching the response,
 * while a reject is a completed exchange with status 0 and code 0x8001. All state is static and
 * shared by the whole process, so reset has to run between tests.
 */
#include "tests/core/fabric/fake_fabric.h"

#include <cstring>

#include "platform/zarudevo/zarudevo.h"

namespace fabfake {

std::vector<Port> &ports() {
  static std::vector<Port> p;
  return p;
}
std::vector<Sent> &sent() {
  static std::vector<Sent> s;
  return s;
}
void reset() {
  ports().clear();
  sent().clear();
}
// The returned reference is valid until the next addPort or reset, since a growing vector may move
// its ports.
Port &addPort(uint32_t handle) {
  ports().emplace_back();
  ports().back().handle = handle;
  return ports().back();
}

namespace {

Port *portOf(uint32_t handle) {
  for (Port &p : ports())
    if (p.handle == handle) return &p;
  return nullptr;
}

// Clears the response, then echoes the first 8 request bytes. The response must hold at least 14
// bytes.
void answer(uint8_t *rsp, uint32_t len, const uint8_t *req, bool accept, uint8_t reason) {
  std::memset(rsp, 0, len);
  std::memcpy(rsp, req, 8);
  rsp[8] = 0x80;
  rsp[9] = accept ? 0x02 : 0x01;
  rsp[13] = accept ? 0 : reason;
}

void put32(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

}  // namespace
}  // namespace fabfake

using namespace fabfake;

extern "C" uint32_t SDSendCTPassThru(uint32_t handle, const uint8_t *req, uint32_t reqLen, uint8_t *rsp,
                                     uint32_t rspLen) {
  sent().push_back({handle, std::vector<uint8_t>(req, req + reqLen), rspLen});
  Port *p = portOf(handle);
  if (!p) return SD_STATUS_INVALID_HANDLE;
  uint8_t type = req[4];
  uint16_t cmd = static_cast<uint16_t>(req[8] << 8 | req[9]);
  if (type == 0xFA && (cmd == 0x0101 || cmd == 0x0100)) {
    // A queued 0 is consumed too and lets that send work, so a later send can be made to fail.
    if (!p->gielStatus.empty()) {
      uint32_t st = p->gielStatus.front();
      p->gielStatus.pop_front();
      if (st != 0) return st;
    }
    answer(rsp, rspLen, req, !p->gielReject, 0x09);
    if (p->gielReject) return 0;
    // The scripted count may exceed the entries written below.
    put32(rsp + 16, p->gielCount >= 0 ? static_cast<uint32_t>(p->gielCount) : static_cast<uint32_t>(p->switches.size()));
    // With 3088 bytes, entry 254 ends at 3080 and fits; entry 255 would end at 3092.
    for (size_t i = 0; i < p->switches.size() && 20 + 12 * (i + 1) <= rspLen; ++i) {
      std::memcpy(rsp + 20 + 12 * i, p->switches[i].name, 8);
      rsp[20 + 12 * i + 11] = 0x01;
    }
    return 0;
  }
  if (type == 0xFA && cmd == 0x0112) {
    for (const Switch &s : p->switches) {
      if (std::memcmp(s.name, req + 16, 8) != 0) continue;
      if (s.gdidStatus) return s.gdidStatus;
      answer(rsp, rspLen, req, !s.gdidReject, 0x09);
      if (!s.gdidReject) rsp[17] = s.domain;
      return 0;
    }
    answer(rsp, rspLen, req, false, 0x09);
    return 0;
  }
  if (type == 0xFC && (cmd == 0x011C || cmd == 0x0112)) {
    if (p->nameServerStatus) return p->nameServerStatus;
    bool ok = !p->nameServerReject && std::memcmp(req + 17, p->portId, 3) == 0;
    answer(rsp, rspLen, req, ok, 0x09);
    if (ok) std::memcpy(rsp + 16, p->fabricPort, 8);
    return 0;
  }
  answer(rsp, rspLen, req, false, 0x0B);
  return 0;
}

extern "C" uint32_t SDGetPrivStats(uint32_t handle, uint32_t, uint8_t *buffer, uint32_t size) {
  Port *p = portOf(handle);
  if (!p) return SD_STATUS_INVALID_HANDLE;
  p->privCalls++;
  if (p->privStatus) return p->privStatus;
  std::memcpy(buffer, p->priv, size < sizeof p->priv ? size : sizeof p->priv);
  return 0;
}

extern "C" uint32_t SDGetHbaDeviceDriverProperty(uint32_t handle, uint32_t, HbaDeviceDriverProperty *rec) {
  Port *p = portOf(handle);
  if (!p) return SD_STATUS_INVALID_HANDLE;
  std::memset(rec, 0, sizeof *rec);
  rec->DriverStatusFlags = p->statusFlags;
  return 0;
}

extern "C" uint32_t SDCloseDevice(uint32_t) { return 0; }
