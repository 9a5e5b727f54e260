// Binding list, command-line list, persistent device list and target ids.
#include "targets/BindingList.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "targets/BindMode.h"
#include "targets/BindingSave.h"
#include "targets/Failover.h"
#include "targets/FoRecords.h"
#include "targets/PersistEntries.h"
#include "targets/TargetLookup.h"

extern "C" {
UsedTargetIDEntry *g_UsedTargetIDList = nullptr;
}

namespace hbacore {

int BindByName(SDMDevice *device) {
  uint32_t mode = 0;
  if (isBindByPortName(device, &mode) != 0) return 1;
  return mode ? 1 : 0;
}

void PortStoreKey(const SDMDevice *d, FoAdapterKey &key) {
  memset(&key, 0, sizeof key);
  memcpy(key.NodeName, sdm::Wwnn(d), 8);
  memcpy(key.PortName, sdm::Wwpn(d), 8);
  memcpy(key.Model, sdm::Model(d), sizeof key.Model);
}

bool StoreHasNoData(uint32_t status) { return status == kFoTextRefused || status == kFoNotAccessible; }

uint32_t ReadPersistentSummary(SDMDevice *d, FoPortSummaryList &list) {
  memset(&list, 0, sizeof list);
  FoAdapterKey key;
  PortStoreKey(d, key);
  uint32_t rc = FVXFoGetTargetData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(&list), 1);
  if (StoreHasNoData(rc)) {
    memset(&list, 0, sizeof list);
    return 0;
  }
  if (list.EntryCount > kFoEntries) list.EntryCount = kFoEntries;
  return rc;
}

}  // namespace hbacore

namespace {

using hbacore::StoreHasNoData;

bool Same(const uint8_t *a, const uint8_t *b, size_t n) { return memcmp(a, b, n) == 0; }

bool Matches(const TargetItem *i, const uint8_t *node, const uint8_t *port, const uint8_t *portId, int byName) {
  return byName ? Same(i->NodeName, node, 8) && Same(i->PortName, port, 8) : Same(i->PortId, portId, 3);
}

TargetItem *NewItem(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t id) {
  TargetItem *i = new (std::nothrow) TargetItem();
  if (!i) return nullptr;
  memcpy(i->NodeName, node, 8);
  memcpy(i->PortName, port, 8);
  memcpy(i->PortId, portId, 3);
  i->TargetId = id;
  return i;
}

void Append(TargetItem *&head, TargetItem *item) {
  TargetItem **p = &head;
  while (*p) p = &(*p)->next;
  *p = item;
}

void LogItem(const char *fn, const TargetItem *i) {
  const uint8_t *p = i->PortName;
  PADMLogMessage(CORE_MSG_DEBUG, "%s: %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x %02x%02x%02x id %u", fn, p[0], p[1],
                 p[2], p[3], p[4], p[5], p[6], p[7], i->PortId[0], i->PortId[1], i->PortId[2], i->TargetId);
}

void AdapterNotFound() { hbacore::BindingReport(1, hbacore::kAdapterNotFound, 0); }

// The port's stored bindings: 0, 8 no device, 114 unreadable, 116 none.
int ReadBindings(SDMDevice *device, FoPortSummaryList &list) {
  if (!device) {
    AdapterNotFound();
    return 8;
  }
  if (hbacore::ReadPersistentSummary(device, list) != 0) return 114;
  return list.EntryCount == 0 ? 116 : 0;
}

TargetItem *FirstHolding(uint16_t id) {
  for (TargetItem *i = g_headtargetitemlist; i; i = i->next)
    if (i->TargetId == id) return i;
  return nullptr;
}

PersistentDeviceEntry *AppendPersistent(const uint8_t *node, const uint8_t *port, const uint8_t *portId,
                                        uint16_t id) {
  auto *e = static_cast<PersistentDeviceEntry *>(CoreZMalloc(sizeof(PersistentDeviceEntry)));
  if (!e) return nullptr;
  memcpy(e->NodeName, node, 8);
  memcpy(e->PortName, port, 8);
  memcpy(e->PortId, portId, 3);
  e->TargetId = id;
  PersistentDeviceEntry **p = &g_GetDevicePersisListWWNList;
  while (*p) p = &(*p)->next;
  *p = e;
  return e;
}

}  // namespace

extern "C" {

// ---- binding and command-line lists ----

int AddTargetItemToList(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t id, int keepId) {
  for (TargetItem *i = g_cmdtargetitemlist; i; i = i->next) {
    if (Same(i->NodeName, node, 8) && Same(i->PortName, port, 8) && Same(i->PortId, portId, 3)) {
      if (keepId == 0) i->TargetId = id;
      LogItem("AddTargetItemToList: present", i);
      return 0;
    }
    if (i->TargetId == id) return 110;
  }
  TargetItem *n = NewItem(node, port, portId, id);
  if (!n) return 115;
  Append(g_cmdtargetitemlist, n);
  LogItem("AddTargetItemToList: added", n);
  return 0;
}

int AddConfiguredTargetItemToList(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t id) {
  TargetItem *n = NewItem(node, port, portId, id);
  if (!n) return 115;
  Append(g_headtargetitemlist, n);
  return 0;
}

int AddNewEntryToTargetItemList(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t id,
                                int byName) {
  TargetItem *holder = FirstHolding(id);
  if (FindLocationInTargetItemList(node, port, portId, id, byName) < 0) {
    if (holder && !Same(holder->NodeName, node, 8) && !Same(holder->PortName, port, 8) &&
        !Same(holder->PortId, portId, 3)) {
      return 110;
    }
    TargetItem *n = NewItem(node, port, portId, id);
    if (!n) return 115;
    Append(g_headtargetitemlist, n);
    LogItem("AddNewEntryToTargetItemList: added", n);
    return 0;
  }
  TargetItem *own = SearchTargetInTargetItemList(node, port, portId, id, byName);
  const uint16_t old = own->TargetId;
  own->TargetId = id;
  if (holder) holder->TargetId = old;
  LogItem("AddNewEntryToTargetItemList: re-assigned", own);
  return 0;
}

int FindLocationInTargetItemList(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t id,
                                 int byName) {
  int pos = 0;
  for (TargetItem *i = g_headtargetitemlist; i; i = i->next, ++pos) {
    if (Matches(i, node, port, portId, byName)) return pos;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "FindLocationInTargetItemList: id %u not listed", id);
  return -1;
}

int UpdateTargetEntryInTargetItemList(const uint8_t *, const uint8_t *, const uint8_t *portId, uint16_t currentId,
                                      uint16_t newId, int byName) {
  int pos = 0;
  for (TargetItem *i = g_headtargetitemlist; i; i = i->next, ++pos) {
    if (byName && i->TargetId == currentId) {
      i->TargetId = newId;
      return pos;
    }
    if (!byName && Same(i->PortId, portId, 3)) return pos;
  }
  return -1;
}

int DeleteEntryInTargetItemList(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t id) {
  int pos = 0;
  for (TargetItem **p = &g_headtargetitemlist; *p; p = &(*p)->next, ++pos) {
    TargetItem *i = *p;
    if (Same(i->NodeName, node, 8) && Same(i->PortName, port, 8) && Same(i->PortId, portId, 3)) {
      LogItem("DeleteEntryInTargetItemList: removed", i);
      *p = i->next;
      delete i;
      return pos;
    }
  }
  PADMLogMessage(CORE_MSG_DEBUG, "DeleteEntryInTargetItemList: id %u not bound", id);
  return -1;
}

TargetItem *SearchTargetInTargetItemList(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t,
                                         int byName) {
  for (TargetItem *i = g_headtargetitemlist; i; i = i->next)
    if (Matches(i, node, port, portId, byName)) return i;
  return nullptr;
}

TargetItem *SearchPersistentDeviceInTargetItemList(const void *key) {
  const uint8_t *k = static_cast<const uint8_t *>(key);
  for (TargetItem *i = g_headtargetitemlist; i; i = i->next)
    if (Same(i->NodeName, k, 8) && Same(i->PortName, k + 8, 8)) return i;
  return nullptr;
}

int isUniqueID(const uint8_t *node, const uint8_t *port, const uint8_t *, uint16_t id) {
  const TargetItem *h = FirstHolding(id);
  if (!h) return 1;
  return Same(h->NodeName, node, 8) || Same(h->PortName, port, 8) ? 1 : 0;
}

uint16_t GetTotalTargetInTargetItemList(void) {
  uint16_t n = 0;
  for (TargetItem *i = g_headtargetitemlist; i; i = i->next) ++n;
  return n;
}

int checkForInvalidAndDuplicateID(SDMDevice *device) {
  if (!device) return 8;
  for (TargetItem *i = g_headtargetitemlist; i; i = i->next) {
    if (i->TargetId > hbacore::kMaxBindingId) return 111;
    for (TargetItem *j = i->next; j; j = j->next)
      if (j->TargetId == i->TargetId) return 110;
  }
  return 0;
}

int GetTargetItemBindingListfromHBA(SDMDevice *device, int byName) {
  FoPortSummaryList list;
  if (const int rc = ReadBindings(device, list)) return rc;
  for (uint32_t n = 0; n < list.EntryCount; ++n) {
    const FoPortSummaryEntry &e = list.Entry[n];
    if (FoAllZero(e.NodeName, 8) || FoAllZero(e.PortName, 8)) continue;
    const uint8_t *portId = e.PortId;
    if (byName) {
      const SDMTarget *t = FindTargetByWWNNAndWWPNInTargetList(device, e.NodeName, e.PortName);
      if (t) portId = sdm::TgtPortId(t);
    } else if (!FindTargetInTargetListByPortID(device, e.PortId)) {
      continue;
    }
    TargetItem *i = NewItem(e.NodeName, e.PortName, portId, e.TargetId);
    if (!i) continue;
    Append(g_headtargetitemlist, i);
    LogItem("GetTargetItemBindingListfromHBA", i);
  }
  return 0;
}

void FreeTargetItemList(void) {
  while (TargetItem *i = g_headtargetitemlist) {
    g_headtargetitemlist = i->next;
    delete i;
  }
}

void PrintTargetItemList(void) {
  for (TargetItem *i = g_headtargetitemlist; i; i = i->next) LogItem("PrintTargetItemList", i);
}

// ---- persistent device list ----

void GetPersistentDeviceList(void) {
  FreePersistentDeviceList();
  uint8_t names[256 * 8] = {0};
  if (FVXFoGetPersistentTargetEntryList(names) != 0) return;
  const uint8_t zero[3] = {0, 0, 0}, zeroName[8] = {0};
  uint16_t ordinal = 0;
  for (int n = 0; n < 256; ++n) {
    const uint8_t *name = names + 8 * n;
    if (FoAllZero(name, 8)) continue;
    if (!AppendPersistent(name, zeroName, zero, ordinal++)) return;
  }
}

int GetPersistentDeviceListSpecificHBA(SDMDevice *device, int byName) {
  FoPortSummaryList list;
  if (const int rc = ReadBindings(device, list)) return rc;
  for (uint32_t n = 0; n < list.EntryCount; ++n) {
    const FoPortSummaryEntry &e = list.Entry[n];
    if (FoAllZero(e.NodeName, 8) || FoAllZero(e.PortName, 8)) continue;
    if (!byName && !FindTargetInTargetListByPortID(device, e.PortId)) continue;
    if (SearchPersistentDeviceInPersistentDeviceListByWWPN(e.PortName, e.NodeName)) continue;
    AppendPersistent(e.NodeName, e.PortName, e.PortId, e.TargetId);
  }
  return 0;
}

void PrintPersistentDeviceList(void) {
  if (!g_GetDevicePersisListWWNList) PADMLogMessage(CORE_MSG_DEBUG, "PrintPersistentDeviceList: no entry");
  for (PersistentDeviceEntry *e = g_GetDevicePersisListWWNList; e; e = e->next) {
    const uint8_t *p = e->PortName;
    PADMLogMessage(CORE_MSG_DEBUG, "PrintPersistentDeviceList: %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x id %u", p[0],
                   p[1], p[2], p[3], p[4], p[5], p[6], p[7], e->TargetId);
  }
}

PersistentDeviceEntry *SearchPersistentDeviceInPersistentDeviceList(const uint8_t *node) {
  for (PersistentDeviceEntry *e = g_GetDevicePersisListWWNList; e; e = e->next)
    if (Same(e->NodeName, node, 8)) return e;
  return nullptr;
}

PersistentDeviceEntry *SearchPersistentDeviceInPersistentDeviceListByWWPN(const uint8_t *port, const uint8_t *node) {
  for (PersistentDeviceEntry *e = g_GetDevicePersisListWWNList; e; e = e->next)
    if (Same(e->PortName, port, 8) && Same(e->NodeName, node, 8)) return e;
  return nullptr;
}

PersistentDeviceEntry *SearchPersistentDeviceInPersistentDeviceListByPortId(const uint8_t *portId) {
  for (PersistentDeviceEntry *e = g_GetDevicePersisListWWNList; e; e = e->next)
    if (Same(e->PortId, portId, 3)) return e;
  return nullptr;
}

PersistentDeviceEntry *SearchDeviceInPersistentDeviceList(const void *key) {
  const uint8_t *k = static_cast<const uint8_t *>(key);
  for (PersistentDeviceEntry *e = g_GetDevicePersisListWWNList; e; e = e->next)
    if (Same(e->NodeName, k, 8) && Same(e->PortName, k + 8, 8) && Same(e->PortId, k + 16, 3)) return e;
  return nullptr;
}

int SearchTargetIDInPersistentDeviceList(const void *key, uint16_t id) {
  const uint8_t *k = static_cast<const uint8_t *>(key);
  for (PersistentDeviceEntry *e = g_GetDevicePersisListWWNList; e; e = e->next) {
    if (e->TargetId != id) continue;
    const int free = Same(e->NodeName, k, 8) && Same(e->PortName, k + 8, 8);
    if (!free) CoreLogMessage(CORE_MSG_DEBUG, "SearchTargetIDInPersistentDeviceList: id %u is taken", id);
    return free;
  }
  return 1;
}

int FindNextAvailableIDFromFOPortSumary(void) {
  const PersistentDeviceEntry *last = g_GetDevicePersisListWWNList;
  if (!last) return 0;
  while (last->next) last = last->next;
  return last->TargetId + 1;
}

int GetTargetIdFromFOPortSummaryPerAdapter(SDMDevice *device, SDMTarget *target, uint16_t *id) {
  if (!device) return 8;
  if (!target) return 119;
  *id = sdm::TargetId(target);
  FoPortSummaryList list;
  const uint32_t rc = hbacore::ReadPersistentSummary(device, list);
  if (rc != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetTargetIdFromFOPortSummaryPerAdapter: read failed (0x%x)", rc);
    return 114;
  }
  for (uint32_t n = 0; n < list.EntryCount; ++n) {
    const FoPortSummaryEntry &e = list.Entry[n];
    if (FoAllZero(e.NodeName, 8) || FoAllZero(e.PortName, 8)) continue;
    if (Same(e.NodeName, sdm::NodeWwn(target), 8) && Same(e.PortName, sdm::PortWwn(target), 8)) {
      *id = e.TargetId;
      break;
    }
  }
  return 0;
}

// ---- used-id list and allocation ----

int isUniqueTargetID(int id) {
  for (UsedTargetIDEntry *e = g_UsedTargetIDList; e; e = e->next)
    if (e->id == id) return 0;
  return 1;
}

int AddIDToUsedIDList(int id) {
  if (!isUniqueTargetID(id)) return 110;
  UsedTargetIDEntry *n = new (std::nothrow) UsedTargetIDEntry{id, nullptr};
  if (!n) return 0;
  UsedTargetIDEntry **p = &g_UsedTargetIDList;
  while (*p) p = &(*p)->next;
  *p = n;
  return 0;
}

int AddIDFromTargetItemList(void) {
  int last = 0xFFFF;
  for (TargetItem *i = g_headtargetitemlist; i; i = i->next) {
    AddIDToUsedIDList(i->TargetId);
    last = i->TargetId;
  }
  return last;
}

int AddIDFromFOPortSumary(void) {
  int last = -1;
  for (PersistentDeviceEntry *e = g_GetDevicePersisListWWNList; e; e = e->next) {
    AddIDToUsedIDList(e->TargetId);
    last = e->TargetId;
  }
  return last;
}

int GenRandomTargetID(int limit) {
  srand(static_cast<unsigned>(time(nullptr)));
  if (limit <= 0) return 0;
  for (int id = 0; id < limit; ++id) {
    if (isUniqueTargetID(id)) {
      AddIDToUsedIDList(id);
      return id;
    }
  }
  return limit - 1;
}

int GetAvailableIDFromTargetItemList(int, int highest) {
  if (highest < 0) return GenRandomTargetID(highest);
  for (int id = 0; id <= highest; ++id)
    if (isUniqueTargetID(id)) return id;
  return -1;
}

void PrintUsedTargetIDList(void) {
  int n = 0;
  for (UsedTargetIDEntry *e = g_UsedTargetIDList; e; e = e->next)
    PADMLogMessage(CORE_MSG_DEBUG, "%3d: Not available ID: %d", ++n, e->id);
}

void FreeUsedTargetIDList(void) {
  while (UsedTargetIDEntry *e = g_UsedTargetIDList) {
    g_UsedTargetIDList = e->next;
    delete e;
  }
}

int SearchTargetItemList(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t id, int byName) {
  for (TargetItem *i = g_headtargetitemlist; i; i = i->next) {
    if (byName) {
      if (Same(i->NodeName, node, 8) && Same(i->PortName, port, 8) && i->TargetId == id) return 1;
    } else if (Same(i->PortId, portId, 3)) {
      if (i->TargetId == id) return 1;
      FindTargetInTargetItemList(i->NodeName, i->PortName, i->PortId, i->TargetId, 0);
    }
  }
  return 0;
}

int FindTargetInTargetItemList(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t id,
                               int byName) {
  if (!g_headtargetitemlist) return 0;
  PersistentDeviceEntry *holder = nullptr;
  for (PersistentDeviceEntry *e = g_GetDevicePersisListWWNList; e && !holder; e = e->next)
    if (e->TargetId == id) holder = e;
  PersistentDeviceEntry *e = byName ? SearchPersistentDeviceInPersistentDeviceListByWWPN(port, node)
                                    : SearchPersistentDeviceInPersistentDeviceListByPortId(portId);
  if (!e) return 0;
  if (byName && e->TargetId == id) return 0;
  const uint16_t old = e->TargetId;
  e->TargetId = id;
  if (holder && holder != e) {
    holder->TargetId = old;
    AddTargetItemToList(holder->NodeName, holder->PortName, holder->PortId, old, 0);
  }
  return 1;
}

int FindAndUpdateTargetInTargetItemList(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t id) {
  const TargetItem *h = FirstHolding(id);
  if (!h) return 0;
  return Same(h->NodeName, node, 8) || Same(h->PortName, port, 8) || Same(h->PortId, portId, 3) ? 0 : 1;
}

}  // extern "C"
