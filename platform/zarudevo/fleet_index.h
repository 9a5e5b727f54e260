// Lookups of a loaded fleet that a call would otherwise make by walking it:
// the port of an instance, and per port the targets the driver lists and
// the logged-in target of a port name, port id or target id. Built once per
// fleet the process holds, so that a call costs the same whatever the size
// of the simulated host.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/zarudevo/fleet_model.h"

namespace zarudevo {

// A target's keys that the SCSI and device-name calls read for every LUN,
// read once from its section.
struct TargetFacts {
  uint32_t lunCount = 0;  // `lun_count`
  bool nvme = false;      // `type` 1
  // The target's own identity texts (null when the section has none).
  const std::string *vendor = nullptr;
  const std::string *product = nullptr;
  const std::string *revision = nullptr;
};

// Answers a port gives from the fleet's values alone, which a call builds
// once and finds kept at its next call (PortIndex::kept).
enum class Kept : unsigned { Vpd, PortProperty, DefaultNvram, Count };

struct PortIndex {
  // Whether any fault script stands in the port's or its adapter's section.
  bool portFaults = false;
  // The port's view (without these lookups), which makes the tables.
  PortView view;

  // What follows is of the port's targets, made at the port's first ask of
  // them (a command that asks nothing of a port's targets neither makes it
  // nor reads their sections).
  // Whether any fault script may stand in a target's or its LUNs' sections:
  // true until the lookups are made, then whether one does.
  mutable bool targetFaults = true;
  // As PortView::discovered() and loggedIn() give them.
  const std::vector<const Target *> &discovered() const { return targetParts().discovered; }
  const std::vector<const Target *> &loggedIn() const { return targetParts().loggedIn; }
  // The facts of a target of the port's list, once the port's lookups
  // are made (any of the lookups above makes them); null before, and for a
  // target not of the list (callers then read its section). Inline and
  // without making anything: the SCSI calls ask it for every command.
  const TargetFacts *factsOf(const Target &t) const {
    // A target within the list's storage is one of its elements.
    const uintptr_t offset = reinterpret_cast<uintptr_t>(&t) - reinterpret_cast<uintptr_t>(parts_.first);
    return offset < parts_.facts.size() * sizeof(Target) ? &parts_.facts[offset / sizeof(Target)] : nullptr;
  }
  // The first logged-in target (in index order) of a name, port id or
  // driver target id, or null.
  const Target *byWwpn(uint64_t key) const { return find(Lookup::Wwpn, key); }
  const Target *byPortId(uint32_t key) const { return find(Lookup::PortId, key); }
  const Target *byTargetId(uint32_t key) const { return find(Lookup::TargetId, key); }

  // The answers built so far (a bit per Kept); they go with the lookups when
  // the fleet changes. Touched only by the call holding the fleet.
  mutable std::vector<uint8_t> kept[static_cast<unsigned>(Kept::Count)];
  mutable unsigned keptBuilt = 0;

 private:
  struct TargetParts {
    bool made = false;
    std::vector<const Target *> discovered, loggedIn;
    // By the target's place in the port's list, which starts at `first`.
    const Target *first = nullptr;
    std::vector<TargetFacts> facts;
  };
  const TargetParts &targetParts() const {
    if (!parts_.made) makeTargetParts();
    return parts_;
  }
  void makeTargetParts() const;
  enum class Lookup : unsigned { Wwpn, PortId, TargetId, Count };
  const Target *find(Lookup which, uint64_t key) const;
  // Touched only by the call holding the fleet, as `kept`.
  mutable TargetParts parts_;
  mutable bool mapped_ = false;
  mutable std::unordered_map<uint64_t, const Target *> maps_[static_cast<unsigned>(Lookup::Count)];
};

struct FleetIndex {
  std::vector<PortRef> instances;  // by instance number
  std::vector<PortIndex> ports;    // by instance number
  std::vector<PortView> views;     // by instance number, each with its port's lookups
};

// Builds the lookups of `fleet`; they stay valid while the fleet's sections
// are not changed.
void buildIndex(const Fleet &fleet, FleetIndex &out);

// The lookups of the fleet this process holds, when `fleet` is that fleet
// and it is unchanged since they were built; null otherwise (callers then
// walk the fleet).
const FleetIndex *heldIndex(const Fleet &fleet);

// The view of an instance's port with its lookups attached when there are
// any; false when there is no such instance.
bool indexedPort(const Fleet &fleet, size_t instance, PortRef &ref, PortView &view);

// The facts of a target of the port's own list, when the port has lookups
// and they are made (PortIndex::factsOf); null otherwise.
inline const TargetFacts *targetFacts(const PortView &port, const Target &t) {
  return port.index ? port.index->factsOf(t) : nullptr;
}

// findLun, with the target's facts when the port has them.
inline const Lun *findLun(const PortView &port, const Target &t, uint32_t number) {
  const TargetFacts *f = targetFacts(port, t);
  if (!f) return findLun(t, number);
  if (t.luns.empty()) return number < f->lunCount ? &kSharedLun : nullptr;
  return findLunCounted(t, number, f->lunCount);
}

// The answer `which` of the port, built by `build` (a callable giving a
// std::vector<uint8_t>) the first time and kept with the port's lookups; a
// port without lookups builds it into `scratch` at every call.
template <typename Build>
const std::vector<uint8_t> &keptAnswer(const PortView &port, Kept which, std::vector<uint8_t> &scratch,
                                       Build &&build) {
  if (!port.index) {
    scratch = build();
    return scratch;
  }
  const unsigned bit = 1u << static_cast<unsigned>(which);
  std::vector<uint8_t> &slot = port.index->kept[static_cast<unsigned>(which)];
  if (!(port.index->keptBuilt & bit)) {
    slot = build();
    port.index->keptBuilt |= bit;
  }
  return slot;
}

// Keys of the lookups.
uint64_t wwnKey(const uint8_t name[8]);
uint32_t portIdKey(const uint8_t id[3]);

}  // namespace zarudevo
