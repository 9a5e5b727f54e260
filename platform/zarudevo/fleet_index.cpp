// The lookups of a loaded fleet.
#include "platform/zarudevo/fleet_index.h"

#include <cstring>

namespace zarudevo {

uint64_t wwnKey(const uint8_t name[8]) {
  uint64_t k = 0;
  std::memcpy(&k, name, sizeof k);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  k = __builtin_bswap64(k);  // the name's bytes read big-endian
#endif
  return k;
}

uint32_t portIdKey(const uint8_t id[3]) { return static_cast<uint32_t>(id[0]) << 16 | id[1] << 8 | id[2]; }

void buildIndex(const Fleet &fleet, FleetIndex &out) {
  out.instances = instances(fleet);
  out.ports.assign(out.instances.size(), PortIndex());
  out.views.assign(out.instances.size(), PortView());
  for (size_t i = 0; i < out.instances.size(); ++i) {
    PortView v = viewPort(fleet, out.instances[i]);
    PortIndex &p = out.ports[i];
    p.portFaults = !v.port->section.faults.empty() || !v.adapter->section.faults.empty();
    p.view = v;
    out.views[i] = v;
    out.views[i].index = &p;
  }
}

void PortIndex::makeTargetParts() const {
  TargetParts &p = parts_;
  const std::vector<Target> &targets = view.port->targets.list();
  p.first = targets.data();
  p.facts.resize(targets.size());
  bool faults = false;
  for (size_t i = 0; i < targets.size(); ++i) {
    const Target &t = targets[i];
    faults = faults || !t.section.faults.empty();
    for (const Lun &l : t.luns) faults = faults || !l.section.faults.empty();
    const Section &ts = t.section;
    TargetFacts &f = p.facts[i];
    f.lunCount = static_cast<uint32_t>(ts.number("lun_count", 0));
    f.nvme = targetIsNvme(t);
    if (const Value *x = ts.get("vendor")) f.vendor = &x->text;
    if (const Value *x = ts.get("product")) f.product = &x->text;
    if (const Value *x = ts.get("revision")) f.revision = &x->text;
  }
  // (The view without lookups walks the targets.)
  p.discovered = view.discovered();
  p.loggedIn = view.loggedIn();
  p.made = true;
  targetFaults = faults;
}

const Target *PortIndex::find(Lookup which, uint64_t key) const {
  if (!mapped_) {
    const std::vector<const Target *> &list = loggedIn();
    for (auto &m : maps_) m.reserve(list.size());
    for (const Target *t : list) {
      uint8_t b[8];
      targetWwpn(view, *t, b);
      maps_[static_cast<unsigned>(Lookup::Wwpn)].emplace(wwnKey(b), t);
      targetPortId(view, *t, b);
      maps_[static_cast<unsigned>(Lookup::PortId)].emplace(portIdKey(b), t);
      maps_[static_cast<unsigned>(Lookup::TargetId)].emplace(targetId(*t), t);
    }
    mapped_ = true;
  }
  const auto &m = maps_[static_cast<unsigned>(which)];
  const auto it = m.find(key);
  return it == m.end() ? nullptr : it->second;
}

}  // namespace zarudevo
