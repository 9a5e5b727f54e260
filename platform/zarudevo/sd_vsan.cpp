// Virtual SAN calls over the port's `vsans` list and its virtual ports' `vsan`.
#include "platform/zarudevo/sd_vsan.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/vport_model.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

constexpr uint64_t kDefaultMaxVsans = 16;

std::vector<uint32_t> vsansOf(const Section &s) {
  const Value *v = s.get("vsans");
  return v ? v->list : std::vector<uint32_t>();
}

void storeVsans(Section &s, const std::vector<uint32_t> &ids) {
  std::string text;
  for (size_t i = 0; i < ids.size(); ++i) text += (i ? "," : "") + std::to_string(ids[i]);
  setValue(s, "vsans", text);
}

// The virtual port of a physical port by id, or nullptr.
Port *vportOf(Adapter &a, uint32_t physical, uint32_t vpId) {
  for (const VirtualPortSlot &slot : virtualPortsOf(a, physical))
    if (slot.vpId == vpId) return &a.ports[slot.position];
  return nullptr;
}

bool has(const std::vector<uint32_t> &ids, uint32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// A write on a physical FC port: the port's section and its adapter.
uint32_t onPhysical(uint32_t handle, const char *call,
                    const std::function<uint32_t(Adapter &, Port &, bool &changed)> &answer) {
  return runPortCallWrite(handle, call, [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    if (viewPort(fleet, ref).interfaceType() != SD_INTERFACE_FC) return SD_STATUS_NOT_SUPPORTED;
    Adapter &a = fleet.adapters[ref.adapter];
    return answer(a, a.ports[ref.port], changed);
  });
}

}  // namespace

extern "C" uint32_t SDVsanCreate(uint32_t handle, uint32_t *newId) {
  if (!newId) return SD_STATUS_INVALID_PARAMETER;
  return onPhysical(handle, "SDVsanCreate", [&](Adapter &, Port &p, bool &changed) {
    std::vector<uint32_t> ids = vsansOf(p.section);
    if (ids.size() >= p.section.number("max_vsans", kDefaultMaxVsans)) return SD_STATUS_GENERAL_FAILURE;
    uint32_t id = 1;
    while (id <= SD_VSAN_MAX_ID && has(ids, id)) ++id;
    if (id > SD_VSAN_MAX_ID) return SD_STATUS_GENERAL_FAILURE;
    ids.push_back(id);
    storeVsans(p.section, ids);
    *newId = id;
    changed = true;
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDVsanDelete(uint32_t handle, uint32_t vsanId) {
  return onPhysical(handle, "SDVsanDelete", [&](Adapter &, Port &p, bool &changed) {
    std::vector<uint32_t> ids = vsansOf(p.section);
    auto it = std::find(ids.begin(), ids.end(), vsanId);
    if (it == ids.end()) return SD_STATUS_INVALID_PARAMETER;
    ids.erase(it);
    storeVsans(p.section, ids);
    changed = true;
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDVsanBind(uint32_t handle, uint32_t vsanId, uint32_t vpId) {
  return onPhysical(handle, "SDVsanBind", [&](Adapter &a, Port &p, bool &changed) {
    if (!has(vsansOf(p.section), vsanId)) return SD_STATUS_INVALID_PARAMETER;
    Port *vp = vportOf(a, p.index, vpId);
    if (!vp) return SD_STATUS_INVALID_PARAMETER;
    setValue(vp->section, "vsan", std::to_string(vsanId));
    changed = true;
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDVsanUnbind(uint32_t handle, uint32_t vsanId, uint32_t vpId) {
  return onPhysical(handle, "SDVsanUnbind", [&](Adapter &a, Port &p, bool &changed) {
    Port *vp = vportOf(a, p.index, vpId);
    if (!vp || vsanId == 0 || vp->section.number("vsan", 0) != vsanId) return SD_STATUS_INVALID_PARAMETER;
    setValue(vp->section, "vsan", "0");
    changed = true;
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDVsanGetinfo(uint32_t handle, uint32_t index, SdVsanInfo *info) {
  if (!info || index >= SD_VSAN_SLOTS) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDVsanGetinfo", [&](const PortView &v) {
    if (v.interfaceType() != SD_INTERFACE_FC) return SD_STATUS_NOT_SUPPORTED;
    std::vector<uint32_t> ids = vsansOf(v.port->section);
    if (index >= ids.size()) return SD_STATUS_NO_MORE_DEVICES;
    std::memset(info, 0, sizeof *info);
    uint64_t max = v.port->section.number("max_vsans", kDefaultMaxVsans);
    info->InUse = static_cast<uint32_t>(ids.size());
    info->Available = max > ids.size() ? static_cast<uint32_t>(max - ids.size()) : 0;
    info->VsanId = ids[index];
    for (const VirtualPortSlot &slot : virtualPortsOf(*v.adapter, v.port->index)) {
      if (v.adapter->ports[slot.position].section.number("vsan", 0) != ids[index]) continue;
      if (info->BoundCount >= SD_VSAN_SLOTS) break;
      info->VpIds[info->BoundCount++] = slot.vpId;
    }
    return SD_STATUS_OK;
  });
}
