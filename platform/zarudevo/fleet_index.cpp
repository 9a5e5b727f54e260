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
    for (const Target &t : v.port->targets) {
      p.targetFaults = p.targetFaults || !t.section.faults.empty();
      for (const Lun &l : t.luns) p.targetFaults = p.targetFaults || !l.section.faults.empty();
    }
    p.targets.resize(v.port->targets.size());
    for (size_t i = 0; i < v.port->targets.size(); ++i) {
      const Section &ts = v.port->targets[i].section;
      TargetFacts &f = p.targets[i];
      f.lunCount = static_cast<uint32_t>(ts.number("lun_count", 0));
      f.nvme = targetIsNvme(v.port->targets[i]);
      if (const Value *x = ts.get("vendor")) f.vendor = &x->text;
      if (const Value *x = ts.get("product")) f.product = &x->text;
      if (const Value *x = ts.get("revision")) f.revision = &x->text;
    }
    p.discovered = v.discovered();
    p.loggedIn = v.loggedIn();
    p.view = v;
    out.views[i] = v;
    out.views[i].index = &p;
  }
}

const Target *PortIndex::find(Lookup which, uint64_t key) const {
  if (!mapped_) {
    for (auto &m : maps_) m.reserve(loggedIn.size());
    for (const Target *t : loggedIn) {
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
