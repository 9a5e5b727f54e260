#include "targets/TargetLookup.h"

#include <cstring>

#include "core/CoreLog.h"
#include "core/LocalDeviceList.h"
#include "core/ZdCalls.h"

namespace hbacore {

uint32_t RefreshDiscTarget(const SDMDevice *device, SDMTarget *target, uint32_t position) {
  static_assert(sizeof(DiscTargetProperty) == kSdmDiscTargetPropertySize, "discovered-target property");
  return ZdCall(SDGetDiscTargetProperty, device->DeviceHandle, 0u, position, 0u,
                reinterpret_cast<DiscTargetProperty *>(target->DiscTargetProperty));
}

}  // namespace hbacore

namespace {

bool same(const uint8_t *a, const uint8_t *b, size_t n) { return memcmp(a, b, n) == 0; }

template <typename Match>
SDMTarget *firstTarget(SDMDevice *device, Match match) {
  if (!device) return nullptr;
  for (SDMTarget *t = device->TargetList.head; t; t = t->next)
    if (match(t)) return t;
  return nullptr;
}

}  // namespace

extern "C" {

SDMTarget *FindTargetInTargetListByWWPN(SDMDevice *device, const uint8_t *wwpn) {
  if (!device || !wwpn || device->TargetList.count == 0) return nullptr;
  uint32_t position = 0;
  for (SDMTarget *t = device->TargetList.head; t; t = t->next, ++position) {
    if (position >= device->TargetList.count) continue;
    hbacore::RefreshDiscTarget(device, t, position);
    if (same(sdm::PortWwn(t), wwpn, 8)) return t;
  }
  return nullptr;
}

SDMTarget *FindTargetInTargetListByPortID(SDMDevice *device, const uint8_t *portId) {
  if (!portId) return nullptr;
  return firstTarget(device, [&](const SDMTarget *t) { return same(sdm::TgtPortId(t), portId, 3); });
}

SDMTarget *FindTargetInTargetListByWWNN(SDMDevice *device, const uint8_t *wwnn) {
  if (!wwnn) return nullptr;
  return firstTarget(device, [&](const SDMTarget *t) { return same(sdm::NodeWwn(t), wwnn, 8); });
}

SDMTarget *FindTargetInSpecificHBA(SDMDevice *device, const SDMTarget *key) {
  if (!key) return nullptr;
  return firstTarget(device, [&](const SDMTarget *t) {
    return same(sdm::NodeWwn(t), sdm::NodeWwn(key), 8) && same(sdm::PortWwn(t), sdm::PortWwn(key), 8) &&
           same(sdm::TgtPortId(t), sdm::TgtPortId(key), 3);
  });
}

SDMTarget *FindTargetInAllDeviceList(const uint8_t *wwpn) {
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next)
    if (SDMTarget *t = FindTargetInTargetListByWWPN(d, wwpn)) return t;
  return nullptr;
}

SDMTarget *FindTarget(const uint8_t *nodeWWN, const uint8_t *portWWN) {
  if (!nodeWWN || !portWWN) return nullptr;
  SDMTarget *hit = nullptr;
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    SDMTarget *t = firstTarget(
        d, [&](const SDMTarget *c) { return same(sdm::NodeWwn(c), nodeWWN, 8) && same(sdm::PortWwn(c), portWWN, 8); });
    if (t) hit = t;
  }
  return hit;
}

SDMDevice *FindWhichHBAConnected(const SDMDevice *deviceKey, const SDMTarget *targetKey) {
  if (!targetKey || !deviceKey) return nullptr;
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    if (!FindTargetInSpecificHBA(d, targetKey)) continue;
    if (same(sdm::Wwnn(d), sdm::Wwnn(deviceKey), 8) && same(sdm::Wwpn(d), sdm::Wwpn(deviceKey), 8) &&
        same(sdm::PortId(d), sdm::PortId(deviceKey), 3))
      return d;
  }
  return nullptr;
}

SDMTarget *FindFirstTargetFromDevice(SDMDevice *device) {
  if (!device) return nullptr;
  for (SDMTarget *t = device->TargetList.head; t; t = t->next) {
    if (!t->LunList.head) return nullptr;
    if (t->LunList.head->LunID == 0) return t;
  }
  return nullptr;
}

uint16_t GetCurrentTargetID(SDMDevice *, const SDMTarget *target) {
  if (!target) return 0;
  uint16_t id = sdm::TargetId(target);
  PADMLogMessage(CORE_MSG_DEBUG, "Target ID=%d", id);
  return id;
}

uint32_t GetDiscTargetCount(const SDMDevice *device) { return device ? device->TargetList.count : 0; }

uint32_t GetTotalTargetCount(void) {
  uint32_t total = 0;
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) total += d->TargetList.count;
  return total;
}

int IsNvmeTarget(const SDMTarget *target) {
  int nvme = target && (target->TargetFlags & kSdmTgtNvme) ? 1 : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "IsNvmeTarget: return %d", nvme);
  return nvme;
}

int ListNvmeDevicesAllHBAs(void) { return 0; }

}  // extern "C"
