// Virtual (NPIV) ports of the simulated host: [port] sections with
// `kind = npiv` that hang off a physical port of the same adapter.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/zarudevo/fleet_model.h"

namespace zarudevo {

// The index of the physical port a port's physical properties come from: its
// own index, or for a virtual port its `parent` key (default 0).
uint32_t physicalPortIndex(const PortView &v);

// The virtual port id of a virtual port (0 for any other port): its `vp_id`
// key, else the lowest id from 1 that no other virtual port of the same
// physical port holds, given in fleet order.
uint16_t virtualPortId(const PortView &v);

// Positions (in the adapter's port list) of the virtual ports on the
// adapter's physical port `parentIndex`, in vp_id order, with their ids.
struct VirtualPortSlot {
  size_t position;
  uint16_t vpId;
};
std::vector<VirtualPortSlot> virtualPortsOf(const Adapter &adapter, uint32_t parentIndex);

}  // namespace zarudevo
