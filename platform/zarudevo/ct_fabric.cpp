// Fabric ping (FPNG) and trace route (FTR) of the fabric configuration
// server, and the name server's port id, FC-4 type and feature queries and
// its name lists.
#include "platform/zarudevo/ct_fabric.h"

#include <cstring>

namespace zarudevo {

namespace {

constexpr uint16_t kAccept = 0x8002;
constexpr uint16_t kReject = 0x8001;
constexpr uint8_t kReasonUnable = 0x09;
constexpr size_t kHopSize = 36;

void putBe32(std::vector<uint8_t> &r, size_t at, uint32_t v) {
  r[at] = static_cast<uint8_t>(v >> 24);
  r[at + 1] = static_cast<uint8_t>(v >> 16);
  r[at + 2] = static_cast<uint8_t>(v >> 8);
  r[at + 3] = static_cast<uint8_t>(v);
}

void respond(std::vector<uint8_t> &r, uint16_t code, uint8_t reason) {
  r[8] = static_cast<uint8_t>(code >> 8);
  r[9] = static_cast<uint8_t>(code);
  r[13] = reason;
}

// The logged-in target with that port name (or port id), or null.
const Target *byName(const PortView &v, const uint8_t *name) {
  for (const Target *t : v.loggedIn()) {
    uint8_t w[8];
    targetWwpn(v, *t, w);
    if (std::memcmp(w, name, 8) == 0) return t;
  }
  return nullptr;
}

const Target *byId(const PortView &v, const uint8_t *id) {
  for (const Target *t : v.loggedIn()) {
    uint8_t p[3];
    targetPortId(v, *t, p);
    if (std::memcmp(p, id, 3) == 0) return t;
  }
  return nullptr;
}

// The interconnect elements as the switch list key gives them (name, domain).
std::vector<std::pair<std::vector<uint8_t>, uint8_t>> switches(const PortView &v) {
  std::vector<std::pair<std::vector<uint8_t>, uint8_t>> out;
  if (const Value *s = v.get("fabric_switches")) {
    for (size_t i = 0; i + 9 <= s->bytes.size(); i += 9)
      out.emplace_back(std::vector<uint8_t>(s->bytes.begin() + i, s->bytes.begin() + i + 8), s->bytes[i + 8]);
    return out;
  }
  uint8_t name[8], id[3];
  v.fabricWwn(name);
  v.portId(id);
  out.emplace_back(std::vector<uint8_t>(name, name + 8), id[0]);
  return out;
}

}  // namespace

bool ctFabricAnswer(const PortView &v, const uint8_t *req, uint32_t reqLen, std::vector<uint8_t> &r) {
  const uint8_t type = req[4], sub = req[5];
  const uint16_t cmd = static_cast<uint16_t>(req[8] << 8 | req[9]);
  uint8_t own[8], ownId[3];
  v.wwpn(own);
  v.portId(ownId);
  if (type == 0xFA && sub == 0x01 && cmd == 0x0401) {  // FPNG: token echoed
    if (reqLen < 36 || !byName(v, req + 24)) {
      respond(r, kReject, kReasonUnable);
      return true;
    }
    respond(r, kAccept, 0);
    r.resize(20, 0);
    std::memcpy(&r[16], req + 32, 4);
    return true;
  }
  if (type == 0xFA && sub == 0x01 && cmd == 0x0400) {  // FTR: one hop per switch
    if (reqLen < 68 || !byName(v, req + 36)) {
      respond(r, kReject, kReasonUnable);
      return true;
    }
    auto sw = switches(v);
    respond(r, kAccept, 0);
    r.resize(48 + kHopSize * sw.size(), 0);
    std::memcpy(&r[20], req + 44, 4);
    putBe32(r, 44, static_cast<uint32_t>(sw.size()));
    for (size_t i = 0; i < sw.size(); ++i) {
      const size_t at = 48 + kHopSize * i;
      std::memcpy(&r[at], sw[i].first.data(), 8);
      r[at + 11] = sw[i].second;
      std::memcpy(&r[at + 12], sw[i].first.data(), 8);
      r[at + 12] = 0x20;  // ingress port of the switch
      putBe32(r, at + 20, static_cast<uint32_t>(2 * i + 1));
      std::memcpy(&r[at + 24], sw[i].first.data(), 8);
      r[at + 24] = 0x21;  // egress port
      putBe32(r, at + 32, static_cast<uint32_t>(2 * i + 2));
    }
    return true;
  }
  if (type != 0xFC || sub != 0x02) return false;
  if (cmd == 0x0121) {  // GID_PN
    uint8_t id[3];
    const Target *t = reqLen >= 24 ? byName(v, req + 16) : nullptr;
    if (t) {
      targetPortId(v, *t, id);
    } else if (reqLen >= 24 && std::memcmp(req + 16, own, 8) == 0) {
      std::memcpy(id, ownId, 3);
    } else {
      respond(r, kReject, kReasonUnable);
      return true;
    }
    respond(r, kAccept, 0);
    r.resize(20, 0);
    std::memcpy(&r[17], id, 3);
    return true;
  }
  if (cmd == 0x0117 || cmd == 0x011F) {  // GFT_ID, GFF_ID: FCP only
    const bool self = reqLen >= 20 && std::memcmp(req + 17, ownId, 3) == 0;
    if (reqLen < 20 || (!self && !byId(v, req + 17))) {
      respond(r, kReject, kReasonUnable);
      return true;
    }
    respond(r, kAccept, 0);
    if (cmd == 0x0117) {
      r.resize(48, 0);
      r[18] = 0x01;  // type 8 of the first word
    } else {
      r.resize(144, 0);
      r[23] = self ? 0x02 : 0x01;  // type 8 features: initiator, target
    }
    return true;
  }
  if (cmd == 0x0172 || cmd == 0x0173) {  // GPN_FT, GNN_FT
    std::vector<const Target *> seen = v.loggedIn();
    if (reqLen < 20 || req[19] != 8 || seen.empty()) {
      respond(r, kReject, kReasonUnable);
      return true;
    }
    respond(r, kAccept, 0);
    r.resize(16 + 16 * seen.size(), 0);
    for (size_t i = 0; i < seen.size(); ++i) {
      const size_t at = 16 + 16 * i;
      if (i + 1 == seen.size()) r[at] = 0x80;
      targetPortId(v, *seen[i], &r[at + 1]);
      if (cmd == 0x0172)
        targetWwpn(v, *seen[i], &r[at + 8]);
      else
        targetWwnn(v, *seen[i], &r[at + 8]);
    }
    return true;
  }
  return false;
}

}  // namespace zarudevo
