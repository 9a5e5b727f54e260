// QoS port lists: records, building, look-ups and single-entry operations.
#include "targets/QoSPortList.h"

#include <cstdio>
#include <cstring>

#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/SdmDevice.h"

namespace {

constexpr int kNotValid = 10;
constexpr int kTooMany = 11;
constexpr int kInvalidType = 374;
constexpr int kInvalidPriority = 375;
constexpr int kBeyondLimitEnable = 379;
constexpr int kBeyondLimitLock = 381;
constexpr int kOverflow = 378;

bool SameWwpn(const uint8_t *a, const uint8_t *b) { return memcmp(a, b, 8) == 0; }

bool UnderLimit(const QoSvPortEntry *e) { return e->vPortId < GetMaxVportsSupportQOS(e->Instance); }

bool ValidPriority(int16_t p) { return p == 1 || p == 3 || p == 5; }

// Finds the first entry with the WWPN: its list index and position.
bool Locate(const uint8_t *wwpn, int *listIndex, int *position, QoSvPortEntry **found) {
  if (!wwpn) return false;
  for (int i = 0; i < masterList.portCount; i++) {
    QoSvPortList *l = masterList.index[i];
    int pos = 0;
    for (QoSvPortEntry *e = l->head; e; e = e->next, pos++) {
      l->current = e;
      if (SameWwpn(e->WWPN, wwpn)) {
        *listIndex = i;
        *position = pos;
        *found = e;
        return true;
      }
    }
  }
  return false;
}

void FreeEntries(QoSvPortList *l) {
  QoSvPortEntry *e = l->head;
  while (e) {
    QoSvPortEntry *n = e->next;
    CoreFree(e);
    e = n;
  }
}

int SetLockEnable(QoSvPortEntry *e, QoSvPortList *l, int16_t lock) {
  if (!e || !l || !UnderLimit(e)) return kBeyondLimitLock;
  e->QoSSettingLock = lock;
  e->QoSSettingEnable = 1;
  return CalculateRemainingPercentageBW(l);
}

}  // namespace

extern "C" {

QoSMasterList masterList;
int QoSListInitialized = 0;
char printWwpn[40];

int InitPort(QoSvPortEntry **out) {
  *out = static_cast<QoSvPortEntry *>(CoreZMalloc(sizeof(QoSvPortEntry)));
  return *out ? 1 : 0;
}

void CopyPort(QoSvPortEntry *dst, const QoSvPortEntry *src) {
  if (dst && src) *dst = *src;
}

int InitPortList(QoSvPortList **out) {
  *out = static_cast<QoSvPortList *>(CoreZMalloc(sizeof(QoSvPortList)));
  return *out ? 1 : 0;
}

int AddNodeToPortList(QoSvPortList *list, QoSvPortEntry *entry) {
  if (list->NumOfVirtualPorts > 125) {
    PADMLogMessage(CORE_MSG_DEBUG, "AddNodeToPortList: Can't handle more than %d virtual ports", 126);
    return kTooMany;
  }
  entry->next = nullptr;
  if (!list->head) {
    entry->prev = nullptr;
    list->head = list->tail = list->current = entry;
    list->NumOfVirtualPorts = 1;
  } else {
    QoSvPortEntry *last = list->head;
    while (last->next) last = last->next;
    last->next = entry;
    entry->prev = last;
    list->tail = entry;
    list->NumOfVirtualPorts++;
  }
  return list->QoSType == QOS_BY_BANDWIDTH ? InitializePortListValues(list) : 0;
}

int AddVirtualPortToVirtualList(QoSvPortList **list, const QoSvPortEntry *entry) {
  if (!entry || !list || !*list) return 16;
  QoSvPortEntry *copy;
  if (!InitPort(&copy)) return 16;
  CopyPort(copy, entry);
  int s = AddNodeToPortList(*list, copy);
  if (s == kTooMany) CoreFree(copy);
  return s;
}

int CreateVirtualPortList(QoSvPortList **out, const QoSvPortEntry *physical, const AdapterNode *physicalEntry) {
  if (!physical) return 13;
  QoSvPortList *l;
  if (!InitPortList(&l)) return 14;
  *out = l;
  memcpy(l->physicalWwpn, physical->WWPN, 8);
  l->PortIndex = physical->PortIndex;
  l->QoSType = physical->QoSType;
  l->QoSBwType = physical->QoSBwType;
  l->QoSVal = physical->QoSVal;
  int status = 0;
  if (!physicalEntry) return status;
  for (uint32_t s = 0; s < kVirtualPortSlots; s++) {
    const uint8_t *w = physicalEntry->WindowsVPortArray[s];
    if (!w || !IsWwpnValid(w)) continue;
    memcpy(l->virtualWwpn[s], w, 8);
    const AdapterNode *v = FindAdapterInAdapterListByWWN(w);
    if (!v || !IsQoSSupportedDevice(v->DeviceId)) continue;
    QoSvPortEntry e;
    memset(&e, 0, sizeof e);
    e.vPortId = v->vPortId;
    memcpy(e.WWPN, v->WWPN, 8);
    e.PortIndex = v->PortNumber;
    e.QoSSettingEnable = v->QoSSettingEnable;
    e.QoSSettingLock = v->QoSSettingLock;
    e.QoSType = v->QoSType;
    e.QoSVal = v->QoSVal;
    e.PortSpeed = v->PortSpeed;
    e.Instance = v->Instance;
    status = AddVirtualPortToVirtualList(&l, &e);
    if (status != 0) PADMLogMessage(CORE_MSG_DEBUG, "CreateVirtualPortList: adding slot %u failed (%d)", s, status);
  }
  return status;
}

int InitializeQoSList(void) {
  PADMLogMessage(CORE_MSG_DEBUG, "InitializeQoSList: no port list is built");
  return 0;
}

void FreeQoSList(void) {
  for (int i = 0; i < masterList.portCount; i++) {
    if (masterList.index[i]) {
      FreeEntries(masterList.index[i]);
      CoreFree(masterList.index[i]);
    }
    masterList.index[i] = nullptr;
  }
  masterList.portCount = 0;
  QoSListInitialized = 0;
}

int IsVirtualListValid(const QoSvPortList *list) {
  if (!list) return 0;
  for (int i = 0; i < masterList.portCount; i++) {
    if (masterList.index[i] == list) return 1;
  }
  return 0;
}

int IsVirtualPortValid(const QoSvPortEntry *entry) {
  if (!entry) return 0;
  for (int i = 0; i < masterList.portCount; i++) {
    for (QoSvPortEntry *e = masterList.index[i]->head; e; e = e->next) {
      if (e == entry) return 1;
    }
  }
  return 0;
}

QoSvPortList *GetVirtualPortList(const uint8_t *wwpn) {
  int li, pos;
  QoSvPortEntry *e;
  return Locate(wwpn, &li, &pos, &e) ? masterList.index[li] : nullptr;
}

int GetVirtualPortListIndex(const uint8_t *wwpn) {
  int li, pos;
  QoSvPortEntry *e;
  return Locate(wwpn, &li, &pos, &e) ? li : -1;
}

QoSvPortEntry *GetVirtualPort(const uint8_t *wwpn) {
  int li, pos;
  QoSvPortEntry *e;
  return Locate(wwpn, &li, &pos, &e) ? e : nullptr;
}

int GetVirtualPortIndex(const uint8_t *wwpn) {
  int li, pos;
  QoSvPortEntry *e;
  return Locate(wwpn, &li, &pos, &e) ? pos : -1;
}

QoSvPortList *GetPhysicalPortList(const uint8_t *wwpn) {
  if (!wwpn) return nullptr;
  for (int i = 0; i < masterList.portCount; i++) {
    if (SameWwpn(masterList.index[i]->physicalWwpn, wwpn)) return masterList.index[i];
  }
  return nullptr;
}

int FindTargetVirtualList(const QoSvPortEntry *entry) {
  if (!entry || entry->vPortId >= kQoSMaxEntries) return -1;
  for (int i = 0; i < masterList.portCount; i++) {
    if (SameWwpn(masterList.index[i]->virtualWwpn[entry->vPortId], entry->WWPN)) return i;
  }
  return -1;
}

int IsVirtualPortLocked(const QoSvPortEntry *entry) {
  return entry && UnderLimit(entry) ? entry->QoSSettingLock : 1;
}

int IsVirtualPortEnabled(const QoSvPortEntry *entry) {
  return entry && UnderLimit(entry) ? entry->QoSSettingEnable : 0;
}

int SetPriority(QoSvPortEntry *entry, int16_t priority) {
  if (entry->QoSType != QOS_BY_PRIORITY) return kInvalidType;
  if (!ValidPriority(priority)) return kInvalidPriority;
  entry->QoSVal = priority;
  return 0;
}

int SetQosType(QoSvPortEntry *entry, int16_t type) {
  if (type != QOS_BY_PRIORITY && type != QOS_BY_BANDWIDTH) return kInvalidType;
  entry->QoSType = type;
  return 0;
}

int SetBwType(QoSvPortEntry *entry, int16_t bwType) {
  if (bwType != QOS_BW_PERCENTAGE && bwType != QOS_BW_SPEED) return kInvalidType;
  entry->QoSBwType = bwType;
  return 0;
}

int SetListQoSType(QoSvPortList *list, int16_t type) {
  if (type != QOS_BY_PRIORITY && type != QOS_BY_BANDWIDTH) return kInvalidType;
  if (!IsVirtualListValid(list)) return kNotValid;
  int status = 0;
  if (type != list->QoSType) {
    if (type == QOS_BY_BANDWIDTH) {
      list->QoSType = QOS_BY_BANDWIDTH;
      list->QoSVal = 0;
      status = InitializePortListValues(list);
    } else {
      list->QoSType = QOS_BY_PRIORITY;
      list->QoSVal = 1;
    }
  }
  QoSvPortEntry *e = list->head;
  for (int n = 0; e && n < list->NumOfVirtualPorts; n++, e = e->next) {
    list->current = e;
    SetQosType(e, type);
  }
  return status;
}

int SetListBwType(QoSvPortList *list, int16_t bwType) {
  if (bwType != QOS_BW_PERCENTAGE && bwType != QOS_BW_SPEED) return kInvalidType;
  if (!IsVirtualListValid(list)) return kNotValid;
  list->QoSBwType = bwType;
  QoSvPortEntry *e = list->head;
  for (int n = 0; e && n < list->NumOfVirtualPorts; n++, e = e->next) {
    list->current = e;
    SetBwType(e, bwType);
  }
  return 0;
}

int LockVirtualPort(QoSvPortEntry *entry, QoSvPortList *list) {
  if (!IsVirtualPortValid(entry) || !IsVirtualListValid(list)) return kNotValid;
  entry->QoSSettingLock = 1;
  return CalculateRemainingPercentageBW(list);
}

int UnlockVirtualPort(QoSvPortEntry *entry, QoSvPortList *list) {
  if (!IsVirtualPortValid(entry) || !IsVirtualListValid(list)) return kNotValid;
  entry->QoSSettingLock = 0;
  return CalculateRemainingPercentageBW(list);
}

int LockAndEnableVirtualPort(QoSvPortEntry *entry, QoSvPortList *list) { return SetLockEnable(entry, list, 1); }

int UnlockAndEnableVirtualPort(QoSvPortEntry *entry, QoSvPortList *list) { return SetLockEnable(entry, list, 0); }

int EnableVirtualPort(QoSvPortEntry *entry, QoSvPortList *list) {
  if (!IsVirtualPortValid(entry) || !IsVirtualListValid(list)) return kNotValid;
  if (!UnderLimit(entry)) return kBeyondLimitEnable;
  if (entry->QoSSettingEnable == 1) return 0;
  entry->QoSSettingEnable = 1;
  if (entry->QoSType == QOS_BY_PRIORITY) {
    entry->QoSVal = 1;
    return 0;
  }
  if (entry->QoSType == QOS_BY_BANDWIDTH) {
    int s = CalculateRemainingPercentageBW(list);
    if (s == kOverflow) {
      entry->QoSVal = 0;
      return 0;
    }
    return s;
  }
  return kInvalidType;
}

int DisableVirtualPort(QoSvPortEntry *entry, QoSvPortList *list) {
  if (!IsVirtualPortValid(entry) || !IsVirtualListValid(list)) return kNotValid;
  entry->QoSSettingEnable = 0;
  return 0;
}

char *GetWwpn(const uint8_t *wwpn) {
  if (!wwpn) {
    printWwpn[0] = '\0';
    return printWwpn;
  }
  snprintf(printWwpn, sizeof printWwpn, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", wwpn[0], wwpn[1], wwpn[2],
           wwpn[3], wwpn[4], wwpn[5], wwpn[6], wwpn[7]);
  return printWwpn;
}

void PrintWwpn(const uint8_t *wwpn) {
  if (!wwpn) return;
  char text[40];
  snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", wwpn[0], wwpn[1], wwpn[2], wwpn[3],
           wwpn[4], wwpn[5], wwpn[6], wwpn[7]);
  pafxPrint(text);
}

void PrintQoSList(void) {
  for (int i = 0; i < masterList.portCount; i++) {
    QoSvPortList *l = masterList.index[i];
    PADMLogMessage(CORE_MSG_DEBUG, "PrintQoSList: physical port %s", GetWwpn(l->physicalWwpn));
    for (QoSvPortEntry *e = l->head; e; e = e->next)
      PADMLogMessage(CORE_MSG_DEBUG, "PrintQoSList:   vPort %s id %u", GetWwpn(e->WWPN), e->vPortId);
  }
}

}  // extern "C"
