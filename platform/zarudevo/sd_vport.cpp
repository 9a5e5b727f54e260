// Virtual port calls: the virtual ports of a physical port by index, their
// creation and deletion.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/vport_model.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace zarudevo {

namespace {

bool isVirtual(const Adapter &a, const Port &p) {
  PortView v;
  v.adapter = &a;
  v.port = &p;
  return v.interfaceType() == SD_INTERFACE_NPIV;
}

uint32_t parentOf(const Port &p) { return static_cast<uint32_t>(p.section.number("parent", 0)); }

// The ids of the virtual ports of one physical port, in port order: explicit
// `vp_id` keys first, then the lowest free ids for the others.
std::vector<uint16_t> assignIds(const Adapter &a, uint32_t parentIndex, std::vector<size_t> &positions) {
  positions.clear();
  for (size_t i = 0; i < a.ports.size(); ++i) {
    if (isVirtual(a, a.ports[i]) && parentOf(a.ports[i]) == parentIndex) positions.push_back(i);
  }
  std::vector<uint16_t> ids(positions.size(), 0);
  std::vector<bool> taken(SD_VPORT_MAX_ID + 1, false);
  for (size_t k = 0; k < positions.size(); ++k) {
    uint64_t id = a.ports[positions[k]].section.number("vp_id", 0);
    if (id >= 1 && id <= SD_VPORT_MAX_ID && !taken[id]) {
      ids[k] = static_cast<uint16_t>(id);
      taken[id] = true;
    }
  }
  uint16_t next = 1;
  for (size_t k = 0; k < positions.size(); ++k) {
    if (ids[k]) continue;
    while (next <= SD_VPORT_MAX_ID && taken[next]) ++next;
    if (next > SD_VPORT_MAX_ID) break;
    ids[k] = next;
    taken[next] = true;
  }
  return ids;
}

uint16_t lowestFreeId(const Adapter &a, uint32_t parentIndex) {
  std::vector<bool> taken(SD_VPORT_MAX_ID + 1, false);
  for (const VirtualPortSlot &s : virtualPortsOf(a, parentIndex)) taken[s.vpId] = true;
  for (uint16_t id = 1; id <= SD_VPORT_MAX_ID; ++id) {
    if (!taken[id]) return id;
  }
  return 0;
}

bool wwpnInUse(const Fleet &fleet, const uint8_t *wwpn) {
  for (const PortRef &r : instances(fleet)) {
    uint8_t w[8];
    viewPort(fleet, r).wwpn(w);
    if (std::memcmp(w, wwpn, 8) == 0) return true;
  }
  return false;
}

std::string wwnText(const uint8_t *w) {
  char buf[32];
  snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", w[0], w[1], w[2], w[3], w[4], w[5], w[6],
           w[7]);
  return buf;
}

}  // namespace

uint32_t physicalPortIndex(const PortView &v) {
  return v.interfaceType() == SD_INTERFACE_NPIV ? parentOf(*v.port) : v.port->index;
}

uint16_t virtualPortId(const PortView &v) {
  if (v.interfaceType() != SD_INTERFACE_NPIV) return 0;
  std::vector<size_t> positions;
  std::vector<uint16_t> ids = assignIds(*v.adapter, parentOf(*v.port), positions);
  for (size_t k = 0; k < positions.size(); ++k) {
    if (&v.adapter->ports[positions[k]] == v.port) return ids[k];
  }
  return 0;
}

std::vector<VirtualPortSlot> virtualPortsOf(const Adapter &adapter, uint32_t parentIndex) {
  std::vector<size_t> positions;
  std::vector<uint16_t> ids = assignIds(adapter, parentIndex, positions);
  std::vector<VirtualPortSlot> out;
  for (size_t k = 0; k < positions.size(); ++k) {
    if (ids[k]) out.push_back({positions[k], ids[k]});
  }
  std::sort(out.begin(), out.end(), [](const VirtualPortSlot &x, const VirtualPortSlot &y) { return x.vpId < y.vpId; });
  return out;
}

}  // namespace zarudevo

extern "C" uint32_t SDVportGetinfo(uint32_t handle, uint32_t index, SdVportInfo *info) {
  if (!info || index >= SD_VPORT_SLOTS) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDVportGetinfo", [&](const PortView &v) {
    if (v.interfaceType() != SD_INTERFACE_FC) return SD_STATUS_NOT_SUPPORTED;
    std::vector<VirtualPortSlot> slots = virtualPortsOf(*v.adapter, v.port->index);
    if (index >= slots.size()) return SD_STATUS_NO_MORE_DEVICES;
    PortView vp = v;
    vp.port = &v.adapter->ports[slots[index].position];
    std::memset(info, 0, sizeof *info);
    info->VportsInUse = static_cast<uint32_t>(slots.size());
    info->VportsFree = SD_VPORT_MAX_ID - info->VportsInUse;
    info->VpId = slots[index].vpId;
    info->Vsan = static_cast<uint32_t>(vp.port->section.number("vsan", 0));
    vp.wwnn(info->NodeWWN);
    vp.wwpn(info->PortWWN);
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDCreateVport(uint32_t handle, const uint8_t *wwnn, const uint8_t *wwpn, uint32_t vsan,
                                  uint32_t *vpId) {
  if (!wwnn || !wwpn || !vpId) return SD_STATUS_INVALID_PARAMETER;
  return runPortCallWrite(handle, "SDCreateVport", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    Adapter &a = fleet.adapters[ref.adapter];
    PortView v = viewPort(fleet, ref);
    if (v.interfaceType() != SD_INTERFACE_FC) return SD_STATUS_NOT_SUPPORTED;
    if (wwpnInUse(fleet, wwpn)) return SD_STATUS_INVALID_PARAMETER;
    uint16_t id = lowestFreeId(a, v.port->index);
    uint32_t index = a.ports.back().index + 1;
    if (id == 0 || index > SD_FLEET_MAX_PORT_INDEX) return SD_STATUS_GENERAL_FAILURE;
    Port p;
    p.index = index;
    p.section.kind = SectionKind::Port;
    setValue(p.section, "kind", "npiv");
    setValue(p.section, "parent", std::to_string(v.port->index));
    setValue(p.section, "vp_id", std::to_string(id));
    setValue(p.section, "vsan", std::to_string(vsan));
    setValue(p.section, "wwnn", wwnText(wwnn));
    setValue(p.section, "wwpn", wwnText(wwpn));
    a.ports.push_back(std::move(p));
    *vpId = id;
    changed = true;
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDDeleteVport(uint32_t handle, uint32_t vpId) {
  return runPortCallWrite(handle, "SDDeleteVport", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    Adapter &a = fleet.adapters[ref.adapter];
    PortView v = viewPort(fleet, ref);
    if (v.interfaceType() != SD_INTERFACE_FC) return SD_STATUS_NOT_SUPPORTED;
    for (const VirtualPortSlot &s : virtualPortsOf(a, v.port->index)) {
      if (s.vpId != vpId) continue;
      a.ports.erase(a.ports.begin() + static_cast<std::ptrdiff_t>(s.position));
      changed = true;
      return SD_STATUS_OK;
    }
    return SD_STATUS_INVALID_PARAMETER;
  });
}
