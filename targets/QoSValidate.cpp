/*
 * Checks QoS types, values, locks and enable states for virtual ports and carries accepted ones
 * into the adapter list. SetvPortQoS works on the alias file and the adapter entry, then sends a
 * request through UpdatevPortQoSTypeAndValue. AutoAdjustAndUpdateQoS and ValidateQoSTypeAndValue
 * instead change the port lists of masterList, after which CommitChangesToAdapterList copies the
 * lists over the adapter entries. The lists must therefore be built beforehand, and an edit made
 * only in the adapter list is overwritten by the next commit. Several walks also move the shared
 * current pointer of a list.
 */
#include "targets/QoSValidate.h"

#include <cstring>

#include "core/CoreLog.h"
#include "core/PortIdentity.h"
#include "targets/QoSPortList.h"
#include "targets/QoSPreferences.h"
#include "targets/VirtualPorts.h"
#include "zduapi/src/common/src/utils.h"

namespace {

constexpr int kPortListNotFound = 10;
constexpr int kNotPositioned = 12;
constexpr int kNegativeValue = 17;
constexpr int kNoDevice = 283;
constexpr int kLocked = 291;
constexpr int kInvalidType = 374;
constexpr int kInvalidPriority = 375;
constexpr int kAbove100 = 376;
constexpr int kOverflow = 378;
// The port-list model also uses 379, for a virtual port id beyond the QoS limit, so the number has
// to be read together with the function that returned it.
constexpr int kDisabled = 379;

// These three are the only priorities accepted; wherever this file replaces a bad one it uses 1.
bool ValidPriority(int16_t v) { return v == 1 || v == 3 || v == 5; }

}  // namespace

extern "C" {

int UpdateAdapterQoS(SDMDevice *device, VPortQoSRequest *request) {
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateAdapterQoS: HBA %u vPort %u type %u value %d", device ? device->Instance : 0,
                 request ? request->VPortId : 0, request ? request->QoSType : 0, request ? request->QoSVal : 0);
  return 0;
}

// The request lives only for this call and is released right after UpdateAdapterQoS, which must
// not keep the pointer. A failed allocation returns 115.
int UpdatevPortQoSTypeAndValue(SDMDevice *device, int16_t type, int16_t value) {
  VPortQoSRequest *r = static_cast<VPortQoSRequest *>(CoreZMalloc(sizeof(VPortQoSRequest)));
  if (!r) return 115;
  if (device) {
    r->Instance = device->Instance;
    r->VPortId = GetVirtualPortID(device);
  }
  r->QoSType = static_cast<uint32_t>(type);
  r->QoSVal = value;
  int s = UpdateAdapterQoS(device, r);
  CoreFree(r);
  return s;
}

// For type, lock and enable, -1 means leave as it is. The present states come from the alias file,
// with the entry's members as fallback, and a port that is disabled is refused before anything is
// written.
int SetvPortQoS(SDMDevice *device, int16_t type, int16_t lock, int16_t enable, int16_t value) {
  AdapterNode *entry = device ? FindAdapterInAdapterListBySDMDevice(device) : nullptr;
  if (!entry) return -1;
  char buf[16];
  int curEnable = GetQoSEnableState(entry, buf, 1);
  if (curEnable == 0) return kDisabled;
  int curLock = GetQoSLockState(entry, buf, 1);

  int s;
  bool lockSet = false;
  if (lock == curLock) {
    s = 0;
  } else if (lock == -1) {
    s = -1;
  } else if (curLock == 0) {
    s = SetQoSLockState(entry, "true", 1);
    // Takes this call past the lock test below, so that one call can both set a value and lock the
    // port.
    lockSet = true;
  } else {
    s = SetQoSLockState(entry, lock == 0 ? "false" : "true", 1);
    if (s == 0) entry->QoSSettingLock = lock;
  }

  // Marks a kept setting that is no longer acceptable when the port is enabled without a new type:
  // a list total above 100 percent or a priority other than 1, 3 or 5. The setting is then
  // replaced by share 0 or priority 1.
  bool reset = false;
  if (enable == curEnable) {
    s = 0;
  } else if (enable == -1) {
    // kept
  } else if (enable == 0) {
    int w = SetQoSEnableState(entry, "false", 1);
    if (w == 0) entry->QoSSettingEnable = 0;
    s = w;
  } else {
    int w = SetQoSEnableState(entry, "true", 1);
    if (type == -1) {
      if (entry->QoSType == QOS_BY_BANDWIDTH) {
        QoSvPortList *l = masterList.portCount ? GetVirtualPortList(entry->WWPN) : nullptr;
        if (l && GetTotalPercentageBW(l, entry->QoSVal) > 100) reset = true;
      } else if (entry->QoSType == QOS_BY_PRIORITY) {
        reset = !ValidPriority(entry->QoSVal);
      } else {
        PADMLogMessage(CORE_MSG_DEBUG, "SetvPortQoS: QoS type %d of vPort %s", entry->QoSType, GetWwpn(entry->WWPN));
      }
    }
    if (w != 0) {
      s = w;
      if (type == -1 && !reset) return s;
    } else {
      entry->QoSSettingEnable = enable;
      s = 0;
    }
  }

  if (type == -1 && !reset) return s;
  // A locked port refuses a new type and value with 291, but a reset still goes through.
  if (!lockSet && entry->QoSSettingLock != 0) {
    s = kLocked;
    if (!reset) return kLocked;
  }
  int16_t newType, newValue;
  if (reset) {
    if (entry->QoSType == QOS_BY_PRIORITY) {
      entry->QoSVal = 1;
      newType = QOS_BY_PRIORITY, newValue = 1;
    } else if (entry->QoSType == QOS_BY_BANDWIDTH) {
      entry->QoSVal = 0;
      newType = QOS_BY_BANDWIDTH, newValue = 0;
    } else {
      newType = 0, newValue = 0;
    }
  } else {
    entry->QoSType = type;
    entry->QoSVal = value;
    newType = type, newValue = value;
  }
  if (lockSet) entry->QoSSettingLock = lock;
  return UpdatevPortQoSTypeAndValue(device, newType, newValue);
}

// Changes the port list first and commits only when each step has succeeded, so after a failure
// the adapter list still holds the former values.
int ValidateQoSTypeAndValue(const uint8_t *wwpn, int16_t type, int16_t value, int *taken) {
  if (type == -1) return 0;
  QoSvPortList *list = GetVirtualPortList(wwpn);
  QoSvPortEntry *entry = GetVirtualPort(wwpn);
  if (!IsVirtualListValid(list) || !IsVirtualPortValid(entry)) return kPortListNotFound;
  if (type == QOS_BY_PRIORITY) {
    // The value is tested first, so a bad priority is turned down before the type of the whole
    // list changes.
    if (!ValidPriority(value) || SetListQoSType(list, QOS_BY_PRIORITY) != 0 || SetPriority(entry, value) != 0)
      return kInvalidPriority;
    CommitChangesToAdapterList();
    return 0;
  }
  if (type == QOS_BY_BANDWIDTH) {
    int s = SetListQoSType(list, QOS_BY_BANDWIDTH);
    if (s == 0) s = SetListBwType(list, QOS_BW_PERCENTAGE);
    int flag = 0;
    if (s == 0) s = SetPercentBwFor(entry, list, value, &flag);
    if (s != 0) return s;
    CommitChangesToAdapterList();
    // taken is only ever set to 1 and never cleared, so the caller has to zero it before the call.
    if (flag && taken) *taken = 1;
    return 0;
  }
  return kInvalidType;
}

int CommitChangesToAdapterList(void) {
  for (int i = 0; i < masterList.portCount; i++) {
    QoSvPortList *l = masterList.index[i];
    // The physical port follows the type of its list but gets a neutral value, share 0 or priority
    // 1. With another list type its entry is left alone.
    if (AdapterNode *p = FindAdapterInAdapterListByWWN(l->physicalWwpn)) {
      if (l->QoSType == QOS_BY_BANDWIDTH) {
        p->QoSType = QOS_BY_BANDWIDTH;
        p->QoSVal = 0;
      } else if (l->QoSType == QOS_BY_PRIORITY) {
        p->QoSType = QOS_BY_PRIORITY;
        p->QoSVal = 1;
      }
    }
    QoSvPortEntry *e = l->head;
    // Pointer and count both bound the walk, so it ends even if the two disagree.
    for (int n = 0; e && n < l->NumOfVirtualPorts; n++, e = e->next) {
      l->current = e;
      AdapterNode *v = FindAdapterInAdapterListByWWN(e->WWPN);
      if (!v) continue;
      v->QoSSettingEnable = e->QoSSettingEnable;
      v->QoSSettingLock = e->QoSSettingLock;
      v->QoSType = e->QoSType;
      v->QoSBandwidthType = e->QoSBwType;
      v->QoSVal = e->QoSVal;
      // Only the adapter entry is corrected here; the list entry keeps its own value. Entries
      // corrected this way are the only ones passed to UpdateAdapterEntryInAdapterList.
      if (v->QoSType == QOS_BY_PRIORITY && !ValidPriority(v->QoSVal)) {
        v->QoSVal = 1;
        UpdateAdapterEntryInAdapterList(v);
      }
    }
  }
  return 0;
}

int SetAdapterListQoSType(const uint8_t *physicalWwpn, int16_t type) {
  if (!physicalWwpn) return kPortListNotFound;
  if (!masterList.portCount) return 0;
  QoSvPortList *l = GetPhysicalPortList(physicalWwpn);
  // A port without a valid list has nothing to set, which counts as success; only a null name
  // gives 10.
  return IsVirtualListValid(l) ? SetListQoSType(l, type) : 0;
}

int SetAdapterListQoSBwType(const uint8_t *physicalWwpn, int16_t bwType) {
  if (!physicalWwpn) return kPortListNotFound;
  if (!masterList.portCount) return 0;
  QoSvPortList *l = GetPhysicalPortList(physicalWwpn);
  return IsVirtualListValid(l) ? SetListBwType(l, bwType) : 0;
}

// Goes through every list, not just the one holding the entry, and brings ports of another type
// over to the given one. The result is the last error met even when the adjustment worked, so a
// nonzero return does not mean that nothing changed.
int ValidateAndAdjustQoSList(const AdapterNode *entry, int16_t type, int16_t value) {
  if (!masterList.portCount) return 0;
  if (!entry) return kPortListNotFound;
  int remembered = 0;
  bool changed = false;
  for (int i = 0; i < masterList.portCount; i++) {
    QoSvPortList *l = masterList.index[i];
    if (!l->head) {
      PADMLogMessage(CORE_MSG_DEBUG, "ValidateAndAdjustQoSList: list %d has no virtual port", i);
      continue;
    }
    int16_t total = 0;
    QoSvPortEntry *e = l->head;
    for (int n = 0; e && n < l->NumOfVirtualPorts; n++, e = e->next) {
      l->current = e;
      if (memcmp(e->WWPN, entry->WWPN, 8) == 0) {
        e->QoSType = type;
        e->QoSVal = value;
      }
      int error = 0;
      if (e->QoSType != type) {
        e->QoSType = type == QOS_BY_BANDWIDTH ? QOS_BY_BANDWIDTH : QOS_BY_PRIORITY;
        error = kInvalidType;
      } else if (type == QOS_BY_PRIORITY) {
        if (!ValidPriority(e->QoSVal)) error = kInvalidPriority;
      } else if (type == QOS_BY_BANDWIDTH) {
        // The cast turns a negative share into a number above 100, so one test covers both ends. A
        // refused share is not added: with 60, 30 and 20 the third fails at 110, the total stays
        // 90, and a following 10 still fits.
        if (static_cast<uint16_t>(e->QoSVal) > 100 || total + e->QoSVal > 100)
          error = kAbove100;
        else
          total = static_cast<int16_t>(total + e->QoSVal);
      } else {
        e->QoSType = type;
        error = kInvalidType;
      }
      if (!error) continue;
      remembered = error;
      SDMDevice *d = FindDeviceInDeviceListByDeviceWWPN(e->WWPN);
      // Ends the walk at once, ahead of the commit below.
      if (!d) return kNoDevice;
      int s = UpdatevPortQoSTypeAndValue(d, type, e->QoSVal);
      if (s != 0) return s;
      changed = true;
    }
  }
  if (changed) CommitChangesToAdapterList();
  return remembered;
}

// Every failure gives 0, so the caller cannot tell a full list from an unknown port.
int GetMaxQoSBandWidthValue(const uint8_t *wwpn, int16_t type) {
  if (type == -1) return 0;
  QoSvPortList *l = GetVirtualPortList(wwpn);
  if (!l) return 0;
  SetMaxPercentageBW(l, MAX_BW_PERCENTAGE);
  QoSvPortEntry *e = GetVirtualPort(wwpn);
  if (!e || !IsVirtualPortValid(e) || type != QOS_BY_BANDWIDTH) return 0;
  int s = CalculateRemainingPercentageBW(l);
  if (s == 0) return l->MaxRemainingPercentageBW;
  // On overflow no remainder is available, so the limit is what the locked ports leave: a maximum
  // of 100 with 30 locked gives 70.
  if (s == kOverflow) return l->MaxPercentageBW - GetLockedPercentBw(l);
  return 0;
}

int AutoAdjustAndUpdateQoS(const AdapterNode *entry, int16_t type, int16_t value, int *taken) {
  if (!entry) return -1;
  if (value < 0) return kNegativeValue;
  if (!masterList.portCount) return -1;
  int li = GetVirtualPortListIndex(entry->WWPN);
  int pos = GetVirtualPortIndex(entry->WWPN);
  if (li < 0 || pos < 0) return -1;
  QoSvPortList *l = masterList.index[li];
  l->current = l->head;
  // Moves current to the port itself, whose PortSpeed is read below; position 2 takes two steps
  // from the head. Running off the end means index and list disagree and gives 12.
  for (int i = 0; i < pos && l->current; i++) l->current = l->current->next;
  if (!l->current) return kNotPositioned;
  if (type == QOS_BY_PRIORITY) return ValidateQoSTypeAndValue(entry->WWPN, QOS_BY_PRIORITY, value, taken);
  // Unlike ValidateQoSTypeAndValue, a type of -1 is an error here and not a request to keep the
  // setting.
  if (type != QOS_BY_BANDWIDTH) return -1;
  if (entry->QoSBandwidthType == QOS_BW_PERCENTAGE) {
    if (value > 100) return kAbove100;
  } else {
    if (entry->QoSBandwidthType == QOS_BW_SPEED)
      PADMLogMessage(CORE_MSG_DEBUG, "AutoAdjustAndUpdateQoS: present share %d%% is %f Gbit/s", entry->QoSVal,
                     PercentageToSpeed(entry->QoSVal, l->current->PortSpeed));
    if (entry->QoSVal > 100) return kAbove100;
  }
  return ValidateQoSTypeAndValue(entry->WWPN, QOS_BY_BANDWIDTH, value, taken);
}

}  // extern "C"
