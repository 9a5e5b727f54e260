// LUN QoS calls over the port's `lun_qos` and each LUN's `qos`.
#include "platform/zarudevo/sd_lun_qos.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

// The logged-in target of the port whose port name is wwpn.
Target *targetOf(Fleet &fleet, const PortRef &ref, const uint8_t *wwpn) {
  PortView v = viewPort(fleet, ref);
  for (Target &t : fleet.adapters[ref.adapter].ports[ref.port].targets) {
    if (!targetLoggedIn(v, t)) continue;
    uint8_t w[8];
    targetWwpn(v, t, w);
    if (std::memcmp(w, wwpn, 8) == 0) return &t;
  }
  return nullptr;
}

uint8_t qosOf(const Target &t, uint32_t lun) {
  const Lun *l = findLun(t, lun);
  return l ? static_cast<uint8_t>(l->section.number("qos", 0)) : 0;
}

// The LUN's own section, made when the LUN so far took the target's shared
// defaults.
Lun &ownSection(Target &t, uint32_t number) {
  auto it = std::lower_bound(t.luns.begin(), t.luns.end(), number,
                             [](const Lun &l, uint32_t n) { return l.number < n; });
  if (it != t.luns.end() && it->number == number) return *it;
  Lun made;
  made.section.kind = SectionKind::Lun;
  made.number = number;
  return *t.luns.insert(it, made);
}

}  // namespace

extern "C" uint32_t SDGetLunQosEnable(uint32_t handle, uint32_t, uint8_t *enabled) {
  if (!enabled) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetLunQosEnable", [&](const PortView &v) {
    *enabled = v.port->section.text("lun_qos", "off") == "on" ? 1 : 0;
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDGetLunQos(uint32_t handle, uint32_t, SdLunQosData *record) {
  if (!record) return SD_STATUS_INVALID_PARAMETER;
  return runPortCallWrite(handle, "SDGetLunQos", [&](Fleet &fleet, const PortRef &ref, bool &) {
    const Target *t = targetOf(fleet, ref, record->TargetWwpn);
    if (!t) return SD_STATUS_NO_SUCH_TARGET;
    std::memset(record->Reserved, 0, sizeof record->Reserved);
    for (uint32_t lun = 0; lun < SD_LUN_QOS_LUNS; ++lun) record->Qos[lun] = qosOf(*t, lun);
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDSetLunQos(uint32_t handle, uint32_t, const SdLunQosData *record) {
  if (!record) return SD_STATUS_INVALID_PARAMETER;
  return runPortCallWrite(handle, "SDSetLunQos", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    Target *t = targetOf(fleet, ref, record->TargetWwpn);
    if (!t) return SD_STATUS_NO_SUCH_TARGET;
    for (uint32_t lun = 0; lun < SD_LUN_QOS_LUNS; ++lun)
      if (findLun(*t, lun) && record->Qos[lun] > SD_LUN_QOS_MAX) return SD_STATUS_INVALID_PARAMETER;
    for (uint32_t lun = 0; lun < SD_LUN_QOS_LUNS; ++lun) {
      if (!findLun(*t, lun) || qosOf(*t, lun) == record->Qos[lun]) continue;
      if (!setValue(ownSection(*t, lun).section, "qos", std::to_string(record->Qos[lun])))
        return SD_STATUS_GENERAL_FAILURE;
      changed = true;
    }
    if (changed) fleet.adapters[ref.adapter].ports[ref.port].implicit = false;
    return SD_STATUS_OK;
  });
}
