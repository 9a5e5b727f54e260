// Instances of a fleet and the values a port or target takes when the
// description leaves a key out.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/zarudevo/fleet_index.h"
#include "platform/zarudevo/fleet_model.h"

namespace zarudevo {

std::vector<PortRef> instances(const Fleet &fleet) {
  std::vector<PortRef> out;
  for (size_t a = 0; a < fleet.adapters.size(); ++a) {
    for (size_t p = 0; p < fleet.adapters[a].ports.size(); ++p) out.push_back({a, p});
  }
  return out;
}

bool instanceAt(const Fleet &fleet, size_t instance, PortRef &out) {
  for (size_t a = 0; a < fleet.adapters.size(); ++a) {
    size_t ports = fleet.adapters[a].ports.size();
    if (instance < ports) {
      out = {a, instance};
      return true;
    }
    instance -= ports;
  }
  return false;
}

PortView viewPort(const Fleet &fleet, const PortRef &ref) {
  PortView v;
  v.adapter = &fleet.adapters[ref.adapter];
  v.port = &v.adapter->ports[ref.port];
  v.adapterOrdinal = ref.adapter;
  return v;
}

const Value *PortView::get(std::string_view key) const {
  if (const Value *v = port->section.get(key)) return v;
  // The [port] keys an [adapter] section may hold for all its ports.
  const Value *own = adapter->section.get(key);
  return own && inheritedPortKey(key) ? own : nullptr;
}

uint64_t PortView::number(std::string_view key, uint64_t fallback) const {
  const Value *v = get(key);
  return v ? v->number : fallback;
}

void defaultSerial(size_t ordinal, char (&out)[32]) {
  char digits[24];
  size_t n = 0;
  for (size_t k = ordinal + 1; k; k /= 10) digits[n++] = static_cast<char>('0' + k % 10);
  while (n < 6) digits[n++] = '0';
  std::memcpy(out, "ZSIM", 4);
  size_t at = 4;
  while (n) out[at++] = digits[--n];
  out[at] = '\0';
}

std::string PortView::text(std::string_view key, const std::string &fallback) const {
  const Value *v = get(key);
  return v ? v->text : fallback;
}

namespace {

uint8_t low8(size_t n) { return static_cast<uint8_t>(n & 0xFF); }

void copyOr(const Value *v, uint8_t *out, size_t n, std::initializer_list<uint8_t> fallback) {
  if (v && v->bytes.size() == n) {
    std::copy(v->bytes.begin(), v->bytes.end(), out);
  } else {
    std::copy(fallback.begin(), fallback.end(), out);
  }
}

}  // namespace

// Default names: 20/21:00:00:1d:7a:<adapter>:00:<port>, unique within a fleet
// of up to 255 adapters.
void PortView::wwnn(uint8_t out[8]) const {
  copyOr(port->section.get("wwnn"), out, 8,
         {0x20, 0x00, 0x00, 0x1D, 0x7A, low8(adapterOrdinal + 1), 0x00, low8(port->index)});
}

void PortView::wwpn(uint8_t out[8]) const {
  copyOr(port->section.get("wwpn"), out, 8,
         {0x21, 0x00, 0x00, 0x1D, 0x7A, low8(adapterOrdinal + 1), 0x00, low8(port->index)});
}

void PortView::portId(uint8_t out[3]) const {
  copyOr(port->section.get("port_id"), out, 3, {0x01, low8(adapterOrdinal + 1), low8(port->index)});
}

void PortView::fabricWwn(uint8_t out[8]) const {
  copyOr(get("fabric_wwn"), out, 8, {0x10, 0x00, 0x00, 0x1D, 0x7A, 0xF0, 0x00, 0x01});
}

uint32_t PortView::state() const { return static_cast<uint32_t>(number("state", 0)) + 1; }

uint32_t PortView::speedGb() const { return static_cast<uint32_t>(number("speed", 16)); }

uint32_t PortView::linkSpeedGb() const {
  const Value *v = port->section.get("running_speed");
  return v ? static_cast<uint32_t>(v->number) : speedGb();
}

uint32_t PortView::linkTopology() const {
  const Value *v = port->section.get("running_topology");
  return static_cast<uint32_t>(v ? v->number : number("topology", 1));
}

std::vector<uint32_t> PortView::supportedSpeeds() const {
  if (const Value *v = get("supported_speeds")) return v->list;
  // The configured rate and the two below it.
  static const uint32_t kLadder[] = {1, 2, 4, 8, 16, 32, 64, 128};
  uint32_t s = speedGb();
  auto it = std::find(std::begin(kLadder), std::end(kLadder), s);
  if (it == std::end(kLadder)) return s ? std::vector<uint32_t>{s} : std::vector<uint32_t>{};
  std::vector<uint32_t> out;
  for (auto p = (it - std::begin(kLadder) >= 2) ? it - 2 : std::begin(kLadder); p <= it; ++p) out.push_back(*p);
  return out;
}

uint32_t PortView::interfaceType() const {
  switch (number("kind", 0)) {
    case 1: return 3;
    case 2: return 4;
    default: return 1;
  }
}

void targetWwnn(const PortView &port, const Target &t, uint8_t out[8]) {
  copyOr(t.section.get("wwnn"), out, 8,
         {0x50, 0x0A, 0x1D, 0x00, low8(port.adapterOrdinal + 1), low8(port.port->index), 0x80, low8(t.index)});
}

void targetWwpn(const PortView &port, const Target &t, uint8_t out[8]) {
  copyOr(t.section.get("wwpn"), out, 8,
         {0x50, 0x0A, 0x1D, 0x00, low8(port.adapterOrdinal + 1), low8(port.port->index), 0x00, low8(t.index)});
}

void targetPortId(const PortView &port, const Target &t, uint8_t out[3]) {
  copyOr(t.section.get("port_id"), out, 3,
         {0x02, low8(port.adapterOrdinal + 1), low8((port.port->index << 5) | (t.index & 0x1F))});
}

bool targetIsNvme(const Target &t) { return t.section.number("type", 0) == 1; }

Presence targetPresence(const Target &t) { return static_cast<Presence>(t.section.number("presence", 0)); }

bool targetLoggedIn(const PortView &port, const Target &t) {
  Presence p = targetPresence(t);
  return port.online() && (p == Presence::Discovered || p == Presence::Hidden);
}

uint16_t targetId(const Target &t) { return static_cast<uint16_t>(t.section.number("target_id", t.index)); }

std::string targetNqn(const PortView &port, const Target &t) {
  std::string nqn = t.section.text("nqn", "");
  if (!nqn.empty()) return nqn;
  uint8_t w[8];
  targetWwpn(port, t, w);
  char buf[64];
  snprintf(buf, sizeof buf, "nqn.2014-08.com.zendar:subsystem.%02x%02x%02x%02x%02x%02x%02x%02x", w[0], w[1], w[2],
           w[3], w[4], w[5], w[6], w[7]);
  return buf;
}

std::vector<const Target *> PortView::discovered() const {
  if (index) return index->discovered();
  std::vector<const Target *> out;
  if (!online()) return out;
  for (const Target &t : port->targets) {
    if (targetPresence(t) == Presence::Discovered) out.push_back(&t);
  }
  return out;
}

std::vector<const Target *> PortView::loggedIn() const {
  if (index) return index->loggedIn();
  std::vector<const Target *> out;
  if (!online()) return out;
  for (const Target &t : port->targets) {
    Presence p = targetPresence(t);
    if (p == Presence::Discovered || p == Presence::Hidden) out.push_back(&t);
  }
  return out;
}

size_t PortView::discoveredCount() const {
  if (const UnreadTargets *u = port->targets.unread()) {
    return online() && !port->targets.refused() ? u->targets - u->hidden - u->away : 0;
  }
  return index ? index->discovered().size() : discovered().size();
}

size_t PortView::loggedInCount() const {
  if (const UnreadTargets *u = port->targets.unread()) {
    return online() && !port->targets.refused() ? u->targets - u->away : 0;
  }
  return index ? index->loggedIn().size() : loggedIn().size();
}

const Target *PortView::discoveredAt(size_t i) const {
  if (index) return i < index->discovered().size() ? index->discovered()[i] : nullptr;
  std::vector<const Target *> list = discovered();
  return i < list.size() ? list[i] : nullptr;
}

void PortView::fabricPortWwn(uint8_t out[8]) const {
  if (const Value *v = get("fabric_port_wwn")) {
    if (v->bytes.size() == 8) {
      std::copy(v->bytes.begin(), v->bytes.end(), out);
      return;
    }
  }
  fabricWwn(out);
}

const Lun kSharedLun = [] {
  Lun l;
  l.section.kind = SectionKind::Lun;
  return l;
}();

const Lun *findLunCounted(const Target &t, uint32_t number, uint64_t lunCount) {
  if (number < t.luns.size() && t.luns[number].number == number) return &t.luns[number];  // LUNs from 0 up
  if (!t.luns.empty()) {
    auto it = std::lower_bound(t.luns.begin(), t.luns.end(), number,
                               [](const Lun &l, uint32_t n) { return l.number < n; });
    if (it != t.luns.end() && it->number == number) return &*it;
  }
  return number < lunCount ? &kSharedLun : nullptr;
}

const Lun *findLun(const Target &t, uint32_t number) {
  if (const Lun *l = findLunCounted(t, number, 0)) return l;
  return number < t.section.number("lun_count", 0) ? &kSharedLun : nullptr;
}

std::vector<uint32_t> lunNumbers(const Target &t) {
  uint32_t count = static_cast<uint32_t>(t.section.number("lun_count", 0));
  std::vector<uint32_t> out;
  out.reserve(count + t.luns.size());
  size_t i = 0;
  for (uint32_t n = 0; n < count; ++n) {
    while (i < t.luns.size() && t.luns[i].number < n) out.push_back(t.luns[i++].number);
    if (i < t.luns.size() && t.luns[i].number == n) ++i;
    out.push_back(n);
  }
  while (i < t.luns.size()) out.push_back(t.luns[i++].number);
  return out;
}

uint64_t lunBlocks(const Lun &l) { return l.section.number("blocks", 2097152); }

uint32_t lunBlockSize(const Lun &l) { return static_cast<uint32_t>(l.section.number("block_size", 512)); }

uint32_t speedCode(uint32_t gb) {
  // The decimal digits read as hex digits.
  uint32_t code = 0, shift = 0;
  do {
    code |= (gb % 10) << shift;
    shift += 4;
    gb /= 10;
  } while (gb && shift < 32);
  return code;
}

uint8_t speedBit(uint32_t gb) {
  switch (gb) {
    case 1: return 0x01;
    case 2: return 0x02;
    case 4: return 0x08;
    case 8: return 0x10;
    case 10: return 0x04;
    case 16: return 0x20;
    case 32: return 0x40;
    case 64: return 0x80;
    default: return 0;
  }
}

}  // namespace zarudevo
