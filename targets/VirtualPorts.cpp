// Virtual port lookups, virtual port maximum, QoS consistency on the adapter
// list and the user VSAN list.
#include "targets/VirtualPorts.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "core/AdapterFamilies.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "platform/zarudevo/zarudevo.h"
#include "targets/QoSValidate.h"
#include "targets/UserVsans.h"
#include "zduapi/src/common/src/utils.h"

namespace {

// One physical port's answers for its 126 indexes, asked once per snapshot.
struct PortSnapshot {
  std::array<bool, kVirtualPortSlots> present{};
  std::array<VPORT_INFO, kVirtualPortSlots> info{};
};
bool g_snapshotOpen = false;
std::map<uint32_t, std::unique_ptr<PortSnapshot>> g_snapshots;  // by adapter handle

static_assert(sizeof(VPORT_INFO) == sizeof(SdVportInfo), "the adapter library fills the record");

uint32_t AskAdapter(uint32_t handle, uint32_t index, VPORT_INFO *info) {
  return SDVportGetinfo(handle, index, reinterpret_cast<SdVportInfo *>(info));
}

const PortSnapshot &SnapshotOf(uint32_t handle) {
  auto &slot = g_snapshots[handle];
  if (!slot) {
    slot.reset(new PortSnapshot());
    for (uint32_t i = 0; i < kVirtualPortSlots; i++) {
      VPORT_INFO v;
      memset(&v, 0, sizeof v);
      if (AskAdapter(handle, i, &v) == 0) {
        slot->present[i] = true;
        slot->info[i] = v;
      }
    }
  }
  return *slot;
}

void ClearSnapshots() { g_snapshots.clear(); }

int g_maxVports = 126;
int g_updateQoSListStatus = 1;
UserVSANEntry *g_userVSANList = nullptr;

int Revalidate(const AdapterNode *entry, int16_t value) {
  int flag = 1;
  return ValidateQoSTypeAndValue(entry->WWPN, QOS_BY_BANDWIDTH, value, &flag);
}

// Virtual port entry of a slot, or NULL for an empty, invalid or entry-less slot.
AdapterNode *SlotEntry(const AdapterNode *physical, uint32_t slot, bool *empty) {
  *empty = physical->WindowsVPortArray[slot] == nullptr;
  if (*empty || !IsWwpnValid(physical->WindowsVPortArray[slot])) return nullptr;
  return FindAdapterInAdapterListByWWN(physical->WindowsVPortArray[slot]);
}

enum class AtEmpty { Stop, Skip };

// The virtual ports of a physical entry's slots in slot order, each handed to
// fn until it returns false; an empty slot ends the walk or is passed over.
template <typename Fn>
void ForEachVirtualPort(const AdapterNode *physical, AtEmpty atEmpty, Fn fn) {
  for (uint32_t s = 0; s < kVirtualPortSlots; s++) {
    bool empty;
    AdapterNode *v = SlotEntry(physical, s, &empty);
    if (empty && atEmpty == AtEmpty::Stop) return;
    if (v && !fn(v)) return;
  }
}

bool Excluded(const SDMDevice *device) { return !CoreDeviceFamilyHas(device, kTraitVportQos); }

// The tests that make a device a VMware virtual port of one physical port.
class VMwareVirtualPortMatch {
 public:
  VMwareVirtualPortMatch(SDMDevice *physical, const char *adapterSerial)
      : physical_(physical), serial_(adapterSerial ? adapterSerial : "") {
    if (!physical || hbacore::InterfaceTypeOf(physical) == 3) return;
    pid_ = sdm::PortId(physical);
    if (pid_[0] == 0 && pid_[1] == 0 && pid_[2] == 0) return;
    byDomain_ = CoreDeviceFamilyHas(physical, kTraitFcoe) != 0;
    portIndex_ = hbacore::PhysPortNumberOf(physical);
    possible_ = true;
  }
  bool possible() const { return possible_; }
  // The virtual port id of `d` when it is a virtual port at the physical
  // port's place (the cheap tests), else a value no id has.
  uint32_t operator()(const SDMDevice *d) const {
    constexpr uint32_t kNone = 0x10000;
    if (hbacore::InterfaceTypeOf(d) != 3 || d->Instance == physical_->Instance) return kNone;
    if (hbacore::PhysPortNumberOf(d) != portIndex_) return kNone;
    if (byDomain_ ? sdm::PortId(d)[0] != pid_[0] : sdm::PciBus(d) != sdm::PciBus(physical_)) return kNone;
    return GetVirtualPortID(d);
  }
  // The serial comparison, run only for a device that passed the rest.
  bool sameAdapter(SDMDevice *d) const {
    char serial[32];
    GetAdapterSerialNo(d, serial);
    return striscmp(serial, serial_) == 0;
  }

 private:
  SDMDevice *physical_;
  const char *serial_;
  const uint8_t *pid_ = nullptr;
  bool byDomain_ = false;
  uint32_t portIndex_ = 0;
  bool possible_ = false;
};

}  // namespace

namespace hbacore {

void BeginVportSnapshot() {
  ClearSnapshots();
  g_snapshotOpen = true;
}
bool VportSnapshotOpen() { return g_snapshotOpen; }
void EndVportSnapshot() {
  ClearSnapshots();
  g_snapshotOpen = false;
}

bool VirtualPortsOfPort(SDMDevice *physical, std::vector<VPORT_INFO> &out) {
  out.clear();
  if (!physical) return false;
  // The list ends where the adapter says there is no further port; any
  // other answer leaves the list unknown.
  for (uint32_t i = 0; i < kVirtualPortSlots; i++) {
    VPORT_INFO v;
    memset(&v, 0, sizeof v);
    const uint32_t st = AskAdapter(physical->DeviceHandle, i, &v);
    if (st == SD_STATUS_NO_MORE_DEVICES) return true;
    if (st != 0) {
      PADMLogMessage(CORE_MSG_DEBUG, "VirtualPortsOfPort: HBA %u: index %u answered 0x%x", physical->Instance, i, st);
      out.clear();
      return false;
    }
    out.push_back(v);
  }
  return true;
}

}  // namespace hbacore

extern "C" {

VPORT_INFO *g_ptrVirtualPortInfoStruct = nullptr;

VPORT_INFO *FindVPortByVPortID(uint32_t instance, uint32_t vpId) {
  SDMDevice *d = FindSDMDeviceInSDMDeviceList(instance);
  if (!d) return nullptr;
  if (!g_ptrVirtualPortInfoStruct) {
    g_ptrVirtualPortInfoStruct = static_cast<VPORT_INFO *>(CoreZMalloc(sizeof(VPORT_INFO)));
    if (!g_ptrVirtualPortInfoStruct) {
      PADMLogMessage(CORE_MSG_DEBUG, "FindVPortByVPortID: Unable allocated memory!");
      return nullptr;
    }
  }
  VPORT_INFO *v = g_ptrVirtualPortInfoStruct;
  const PortSnapshot *snap = g_snapshotOpen ? &SnapshotOf(d->DeviceHandle) : nullptr;
  for (uint32_t i = 0; i < kVirtualPortSlots; i++) {
    memset(v, 0, sizeof *v);
    bool found;
    if (snap) {
      found = snap->present[i];
      if (found) *v = snap->info[i];
    } else {
      found = AskAdapter(d->DeviceHandle, i, v) == 0;
    }
    if (found && v->vp_id == vpId) {
      PADMLogMessage(CORE_MSG_DEBUG, "FindVPortByVPortID: HBA %u vPort id %u found at index %u", instance, vpId, i);
      return v;
    }
  }
  CoreFree(g_ptrVirtualPortInfoStruct);
  g_ptrVirtualPortInfoStruct = nullptr;
  return nullptr;
}

SDMDevice *FindVMwareVirtualPort(SDMDevice *physical, const char *adapterSerial, int vpId) {
  VMwareVirtualPortMatch match(physical, adapterSerial);
  for (SDMDevice *d = GetDeviceList()->head; match.possible() && d; d = d->next) {
    if (match(d) == static_cast<uint16_t>(vpId) && match.sameAdapter(d)) return d;
  }
  return nullptr;
}

void FindVMwareVirtualPorts(SDMDevice *physical, const char *adapterSerial, SDMDevice *slots[kVirtualPortSlots]) {
  for (uint32_t i = 0; i < kVirtualPortSlots; i++) slots[i] = nullptr;
  VMwareVirtualPortMatch match(physical, adapterSerial);
  for (SDMDevice *d = GetDeviceList()->head; match.possible() && d; d = d->next) {
    uint32_t id = match(d);
    if (id < kVirtualPortSlots && !slots[id] && match.sameAdapter(d)) slots[id] = d;
  }
}

int GetMaxSupportedNoVports(SDMDevice *) { return g_maxVports; }
void SetMaxSupportedNoVports(int count) { g_maxVports = count; }
void SetMaxSupportedVPortsByDriver(SDMDevice *, const char *) { SetMaxSupportedNoVports(63); }

uint32_t GetDeviceMaxVportsSupportQOS(const SDMDevice *) { return 15; }
uint32_t GetMaxVportsSupportQOS(uint32_t instance) {
  return GetDeviceMaxVportsSupportQOS(FindSDMDeviceInSDMDeviceList(instance));
}

int DetectQoSTypeInconsistenciesPerHBA(SDMDevice *physical) {
  AdapterNode *p = FindAdapterInAdapterListBySDMDevice(physical);
  if (!p) return 0;
  bool haveRef = false, differ = false;
  int16_t ref = 0;
  ForEachVirtualPort(p, AtEmpty::Stop, [&](const AdapterNode *v) {
    if (!haveRef) {
      ref = v->QoSType;
      haveRef = true;
    }
    differ = v->QoSType != ref;
    return !differ;
  });
  if (differ) PADMLogMessage(CORE_MSG_DEBUG, "DetectQoSTypeInconsistenciesPerHBA: HBA %u QoS types differ", p->Instance);
  return differ ? 1 : 0;
}

int CheckVirtualPortsQoSType(SDMDevice *device) {
  if (!device) return 8;
  if (Excluded(device)) return 0;
  AdapterNode *p = FindAdapterInAdapterListBySDMDevice(device);
  if (!p) return 0;
  int last = 0;
  ForEachVirtualPort(p, AtEmpty::Skip, [&](const AdapterNode *v) {
    last = v->QoSType == QOS_BY_BANDWIDTH ? 1 : v->QoSType;
    return v->QoSType != QOS_BY_BANDWIDTH;
  });
  return last;
}

int AddjustVirtualPortsQoS(SDMDevice *device) {
  uint32_t limit = GetDeviceMaxVportsSupportQOS(device);
  if (!device) return 8;
  int mode = CheckVirtualPortsQoSType(device);
  AdapterNode *p = FindAdapterInAdapterListBySDMDevice(device);
  if (Excluded(device) || !p) return 0;
  int16_t total = 0;
  int result = 0;
  ForEachVirtualPort(p, AtEmpty::Skip, [&](AdapterNode *v) {
    v->PortNumber = p->PortNumber;
    if (v->vPortId >= limit || v->QoSSettingEnable != 1 || mode != 1) return true;
    int16_t value = v->QoSVal;
    if (value == 0) {
      if (total > 100) result = Revalidate(v, 0);
      return true;
    }
    total = static_cast<int16_t>(total + value);
    if (total <= 100) return true;
    if (value >= 2) {
      AdapterNode *copy = static_cast<AdapterNode *>(CoreZMalloc(sizeof(AdapterNode)));
      if (copy) {
        *copy = *v;
        copy->QoSType = QOS_BY_BANDWIDTH;
        copy->QoSVal = 0;
        UpdateAdapterEntryInAdapterList(copy);
        CoreFree(copy);  // a shallow copy: the slots stay with the entry
      }
    }
    result = Revalidate(v, value);
    return true;
  });
  return result;
}

int GetUpdateQoSListStatus(void) { return g_updateQoSListStatus; }
void SetUpdateQoSListStatus(int value) { g_updateQoSListStatus = value; }

int IsQoSSupportedDevice(uint16_t deviceId) { return CoreAdapterFamilyHas(deviceId, kFactQos); }

int UpdateQoSForVPortsPerHBA(SDMDevice *device, int16_t type) {
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateQoSForVPortsPerHBA: HBA %u type %d", device ? device->Instance : 0, type);
  return 0;
}

int DetectAndAdjustQoSInconsistenciesPerHBA(SDMDevice *physical) {
  return DetectQoSTypeInconsistenciesPerHBA(physical) ? UpdateQoSForVPortsPerHBA(physical, QOS_BY_BANDWIDTH) : 0;
}

int DetectAndReAdjustQoSSettings(void) {
  int status = 0;
  for (SDMDevice *d = GetDeviceList()->head; d; d = d->next) {
    if (IsQoSSupportedDevice(sdm::DeviceId(d)) && hbacore::InterfaceTypeOf(d) == 1)
      status = DetectAndAdjustQoSInconsistenciesPerHBA(d);
  }
  return status;
}

int16_t GetCurrentAdapterQoSType(SDMDevice *physical) {
  AdapterNode *p = FindAdapterInAdapterListBySDMDevice(physical);
  int16_t type = 0;
  if (p)
    ForEachVirtualPort(p, AtEmpty::Stop, [&](const AdapterNode *v) {
      type = v->QoSType;
      return false;
    });
  return type;
}

int IsQoSTypeChanged(SDMDevice *physical, int16_t *current, int16_t newType) {
  AdapterNode *p = FindAdapterInAdapterListBySDMDevice(physical);
  bool changed = false;
  if (p)
    ForEachVirtualPort(p, AtEmpty::Stop, [&](const AdapterNode *v) {
      if (current) *current = v->QoSType;
      changed = v->QoSType != newType;
      return !changed;
    });
  return changed ? 1 : 0;
}

int GetRemainingPercentageBW(SDMDevice *physical) {
  if (!physical) return 8;
  AdapterNode *p = FindAdapterInAdapterListBySDMDevice(physical);
  if (!p) return 100;
  int16_t sum = 0;
  ForEachVirtualPort(p, AtEmpty::Skip, [&](const AdapterNode *v) {
    if (v->QoSType == QOS_BY_BANDWIDTH && v->QoSSettingLock == 1 && v->QoSSettingEnable == 1)
      sum = static_cast<int16_t>(sum + v->QoSVal);
    return sum <= 100;
  });
  return sum > 100 ? 0 : 100 - sum;
}

AdapterNode *ModifyAdapterEntryQoSAdapterEntryQoS(SDMDevice *device, int16_t type, int16_t value) {
  if (!device) return nullptr;
  for (AdapterNode *e = GetAdapterList()->head; e; e = e->next) {
    if (memcmp(e->WWNN, sdm::Wwnn(device), 8) == 0 && memcmp(e->WWPN, sdm::Wwpn(device), 8) == 0) {
      e->QoSType = type;
      e->QoSVal = value;
      return e;
    }
  }
  return nullptr;
}

int SpeedToPercentage(uint32_t linkSpeed, float speed) {
  return static_cast<int>(speed / GetQoSMaxLineRate(linkSpeed) * 100.0f);
}

float GetQoSMaxLineRate(uint32_t linkSpeed) {
  switch (linkSpeed) {
    case 1: return 1.0625f;
    case 2: return 2.125f;
    case 4: return 4.25f;
    case 8: return 8.5f;
    case 10: return 10.52f;
    case 16: return 14.025f;
    case 32: return 28.05f;
    case 64: return 57.8f;
    case 128: return 112.2f;
    case 256: return 231.2f;
    default: return 21.04f;
  }
}

float PercentageToSpeed(int16_t percentage, uint32_t linkSpeed) {
  float s = static_cast<float>(percentage) * GetQoSMaxLineRate(linkSpeed) / 100.0f;
  if (s < 1.0f) s = s * 1024.0f / 1000.0f;
  return s;
}

UserVSANEntry *GetUserVSANList(void) { return g_userVSANList; }

int AddUserVSANParameters(int32_t vsanId, int32_t qos, const int32_t *vportIds, uint32_t userCmd) {
  if (qos > 7 || vsanId > 127) return -1;
  UserVSANEntry *last = nullptr;
  for (UserVSANEntry *e = g_userVSANList; e; e = e->next) {
    if (e->VsanId == vsanId) {
      if (userCmd <= 1) return 0;
      if (userCmd == 2) {
        e->Qos = qos;
        return 0;
      }
      if (userCmd == 4) return user_vsans::Bind(*e, vportIds);
      if (userCmd == 5) return user_vsans::Unbind(*e, vportIds);
      return 288;
    }
    last = e;
  }
  UserVSANEntry *n = static_cast<UserVSANEntry *>(CoreZMalloc(sizeof(UserVSANEntry)));
  if (!n) return 115;
  n->VsanId = vsanId;
  n->Qos = qos;
  for (int32_t &slot : n->BoundVportIds) slot = -1;
  if (last)
    last->next = n;
  else
    g_userVSANList = n;
  return 0;
}

void CreateUservSANs(void) {
  int created = 0;
  for (int id = 0; id < 7; id++) {
    bool exists = false;
    for (UserVSANEntry *e = g_userVSANList; e; e = e->next) exists = exists || e->VsanId == id;
    if (!exists && AddUserVSANParameters(id, id / 2, nullptr, 1) == 0) created++;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "Total vSANs created: %d", created);
}

void FreeUservSANList(void) { user_vsans::FreeChain(g_userVSANList); }

}  // extern "C"
