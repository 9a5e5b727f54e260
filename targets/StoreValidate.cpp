/*
 * Groups the port summary entries of all slots by target and gives each group consistent device
 * indexes. Entries are copied into groups keyed by port or node name, the indexes are checked or
 * renumbered on the copies, and the copies go back to the slots' lists only if one of them
 * changed. The table is edited in place, and a null table is ignored.
 */
#include "targets/StoreValidate.h"

#include <array>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr size_t kMaxGroups = 8192;

using Name = std::array<uint8_t, 8>;

Name NameOf(const uint8_t *b) {
  Name n;
  memcpy(n.data(), b, 8);
  return n;
}

struct Member {
  uint32_t slot;
  FoPortSummaryEntry entry;  // a copy, written back by port name
};

}  // namespace

extern "C" void zdapi_validate_portsummary_data(FoStoreSlot *table) {
  if (!table) return;
  std::vector<std::vector<Member>> groups;
  // Bit 0x10 of the control byte selects the lookup by port name, otherwise the node name is used.
  // Both names are then registered with emplace, which keeps the group a name was first tied to.
  std::map<Name, size_t> byPort, byNode;  // group of the first entry with the name
  for (uint32_t s = 0; s < kFoSlots; ++s) {
    const FoPortSummaryList *ps = table[s].PortSummary;
    if (!ps) continue;
    uint32_t count = ps->EntryCount < kFoEntries ? ps->EntryCount : kFoEntries;
    for (uint32_t k = 0; k < count; ++k) {
      const FoPortSummaryEntry &e = ps->Entry[k];
      Name port = NameOf(e.PortName), node = NameOf(e.NodeName);
      std::map<Name, size_t> &index = (e.Control & 0x10) ? byPort : byNode;
      auto it = index.find((e.Control & 0x10) ? port : node);
      size_t g;
      if (it != index.end()) {
        g = it->second;
      } else {
        if (groups.size() >= kMaxGroups) continue;
        g = groups.size();
        groups.emplace_back();
      }
      groups[g].push_back({s, e});
      byPort.emplace(port, g);
      byNode.emplace(node, g);
    }
  }
  bool changed = false;
  for (std::vector<Member> &members : groups) {
    unsigned zeroControls = 0;
    bool allZero = false;
    for (const Member &m : members) {
      if (m.entry.Control == 0 && ++zeroControls == 2) {
        allZero = true;
        break;
      }
    }
    // Two zero control bytes in a group give every member index 0 and skip the uniqueness check
    // below.
    if (allZero) {
      for (Member &m : members) {
        changed = changed || m.entry.DeviceIndex != 0;
        m.entry.DeviceIndex = 0;
      }
      continue;
    }
    std::vector<bool> seen(256, false);
    bool valid = true, hasZero = false;
    for (const Member &m : members) {
      uint8_t di = m.entry.DeviceIndex;
      // In a group of three, indexes 2, 0, 1 stand; 0, 1, 1 or 0, 1, 3 are renumbered 0, 1, 2 in
      // slot order.
      if (di >= members.size() || seen[di]) valid = false;
      seen[di] = true;
      hasZero = hasZero || di == 0;
    }
    if (valid && hasZero) continue;
    for (size_t i = 0; i < members.size(); ++i) {
      changed = changed || members[i].entry.DeviceIndex != static_cast<uint8_t>(i);
      members[i].entry.DeviceIndex = static_cast<uint8_t>(i);
    }
  }
  if (!changed) return;
  for (const std::vector<Member> &members : groups) {
    for (const Member &m : members) {
      FoPortSummaryList *ps = table[m.slot].PortSummary;
      uint32_t count = ps->EntryCount < kFoEntries ? ps->EntryCount : kFoEntries;
      for (uint32_t k = 0; k < count; ++k) {
        if (memcmp(ps->Entry[k].PortName, m.entry.PortName, 8) == 0) {
          ps->Entry[k] = m.entry;
          break;
        }
      }
    }
  }
}
