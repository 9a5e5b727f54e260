// The lookups of a loaded fleet.
#include "platform/zarudevo/fleet_index.h"

namespace zarudevo {

uint64_t wwnKey(const uint8_t name[8]) {
  uint64_t k = 0;
  for (int i = 0; i < 8; ++i) k = k << 8 | name[i];
  return k;
}

uint32_t portIdKey(const uint8_t id[3]) { return static_cast<uint32_t>(id[0]) << 16 | id[1] << 8 | id[2]; }

void buildIndex(const Fleet &fleet, FleetIndex &out) {
  out.instances = instances(fleet);
  out.ports.assign(out.instances.size(), PortIndex());
  for (size_t i = 0; i < out.instances.size(); ++i) {
    PortView v = viewPort(fleet, out.instances[i]);
    PortIndex &p = out.ports[i];
    p.portFaults = !v.port->section.faults.empty() || !v.adapter->section.faults.empty();
    for (const Target &t : v.port->targets) {
      p.targetFaults = p.targetFaults || !t.section.faults.empty();
      for (const Lun &l : t.luns) p.targetFaults = p.targetFaults || !l.section.faults.empty();
    }
    p.discovered = v.discovered();
    p.loggedIn = v.loggedIn();
    p.byWwpn.reserve(p.loggedIn.size());
    p.byPortId.reserve(p.loggedIn.size());
    p.byTargetId.reserve(p.loggedIn.size());
    for (const Target *t : p.loggedIn) {
      uint8_t b[8];
      targetWwpn(v, *t, b);
      p.byWwpn.emplace(wwnKey(b), t);
      targetPortId(v, *t, b);
      p.byPortId.emplace(portIdKey(b), t);
      p.byTargetId.emplace(targetId(*t), t);
    }
  }
}

bool indexedPort(const Fleet &fleet, size_t instance, PortRef &ref, PortView &view) {
  if (const FleetIndex *index = heldIndex(fleet)) {
    if (instance >= index->instances.size()) return false;
    ref = index->instances[instance];
    view = viewPort(fleet, ref);
    view.index = &index->ports[instance];
    return true;
  }
  if (!instanceAt(fleet, instance, ref)) return false;
  view = viewPort(fleet, ref);
  return true;
}

}  // namespace zarudevo
