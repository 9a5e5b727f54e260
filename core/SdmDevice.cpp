// Device database records and lists.
#include "core/SdmDevice.h"

#include <string.h>

#include "core/CoreHooks.h"
#include "core/CoreLog.h"
#include "core/LocalDeviceList.h"
#include "core/RecordPool.h"
#include "core/ZdCalls.h"

namespace {

// The target and LUN records: thousands and tens of thousands on a large
// host, made by discovery and kept until the next one.
RecordPool gTargetRecords(sizeof(SDMTarget));
// Both pools have constexpr constructors with constant arguments, so they are ready before any
// dynamic initialiser runs. At 400 bytes a record, the first 64 KiB block holds 163 LUNs.
RecordPool gLunRecords(sizeof(SDMLun));

constexpr int kLogError = 3;
constexpr int kLogDebug = 100;

// The port id is part of the key: the same adapter port under a new port id counts as another
// device.
bool SameDeviceKey(const SDMDevice *a, const SDMDevice *b) {
  return memcmp(sdm::Wwnn(a), sdm::Wwnn(b), 8) == 0 && memcmp(sdm::Wwpn(a), sdm::Wwpn(b), 8) == 0 &&
         memcmp(sdm::PortId(a), sdm::PortId(b), 3) == 0;
}

bool SameTargetKey(const SDMTarget *a, const SDMTarget *b) {
  // One comparison covers three neighbouring fields: 8 + 8 + 3 = 19 bytes from the start of the
  // property.
  return memcmp(a->DiscTargetProperty, b->DiscTargetProperty, 19) == 0;  // node, port, port id
}

bool NamesMatch(const SDMTarget *t, const uint8_t *nodeWWN, const uint8_t *portWWN) {
  return memcmp(sdm::NodeWwn(t), nodeWWN, 8) == 0 && memcmp(sdm::PortWwn(t), portWWN, 8) == 0;
}

// Serves the three list types, which share their member names. It overwrites the record's links,
// so the record must not be in a list already.
template <typename List, typename Rec>
void Append(List &list, Rec *rec) {
  rec->next = nullptr;
  rec->prev = list.tail;
  if (list.tail)
    list.tail->next = rec;
  else
    list.head = rec;
  list.tail = rec;
  list.count++;
}

}  // namespace

extern "C" {

SDMDeviceList g_sdmDeviceList;

SDMDeviceList *GetDeviceList(void) { return &g_sdmDeviceList; }
int GetDeviceListCount(void) { return static_cast<int>(g_sdmDeviceList.count); }

// Forgets the records without freeing them; to free them as well, use
// RemoveAllDevicesFromDeviceList.
void InitDeviceList(void) {
  g_sdmDeviceList.count = 0;
  g_sdmDeviceList.head = nullptr;
  g_sdmDeviceList.tail = nullptr;
}

// Device records come from the core heap and not from a record pool, so DeleteDevice returns them
// with CoreFree.
SDMDevice *CreateNewDevice(void) { return static_cast<SDMDevice *>(CoreZMalloc(sizeof(SDMDevice))); }

SDMDevice *FindDeviceInDeviceList(const SDMDevice *device) {
  if (!device) return nullptr;
  for (SDMDevice *d = g_sdmDeviceList.head; d; d = d->next)
    if (SameDeviceKey(d, device)) return d;
  return nullptr;
}

uint32_t AddDeviceToDeviceList(SDMDevice *device) {
  // A refused record is neither linked nor freed: it still belongs to the caller.
  if (!device || FindDeviceInDeviceList(device)) return 0xFFFFFFFFu;
  Append(g_sdmDeviceList, device);
  return 0;
}

SDMDevice *FindSDMAPIAdapterByWWPN(const uint8_t *wwpn) {
  if (!wwpn) return nullptr;
  CoreLogMessage(kLogDebug, "FindSDMAPIAdapterByWWPN: wwpn 0x%02x%02x%02x%02x%02x%02x%02x%02x", wwpn[0], wwpn[1],
                 wwpn[2], wwpn[3], wwpn[4], wwpn[5], wwpn[6], wwpn[7]);
  for (SDMDevice *d = g_sdmDeviceList.head; d; d = d->next) {
    if (memcmp(sdm::Wwpn(d), wwpn, 8) == 0) {
      CoreLogMessage(kLogDebug, "FindSDMAPIAdapterByWWPN: Found wwpn=0x%02x%02x%02x%02x%02x%02x%02x%02x", wwpn[0],
                     wwpn[1], wwpn[2], wwpn[3], wwpn[4], wwpn[5], wwpn[6], wwpn[7]);
      return d;
    }
  }
  return nullptr;
}

uint32_t DeleteDevice(SDMDevice *device) {
  if (!device) return 0xFFFFFFFFu;
  // The targets go first, since they are reached through this record. Event reporting is then
  // switched off while the handle is still open, and the record is freed last because the log
  // lines read its Instance.
  RemoveAllTargetsFromTargetList(device);
  if (device->DeviceFlags & kSdmDevAenEnabled) {
    uint32_t rc = ZdCall(SDDisableAen, device->DeviceHandle);
    if (rc != 0)
      CoreLogMessage(kLogError, "SDDisableAen: Failed on device[%d]: (0x%x) (%s)", device->Instance, rc,
                     ZdErrorText(rc));
  }
  uint32_t rc = ZdCall(SDCloseDevice, device->DeviceHandle);
  // A failed close is logged and the record freed all the same, so the result is 0 for any
  // non-null device.
  if (rc != 0)
    CoreLogMessage(kLogError, "SDCloseDevice: Unable to close device[%d]: (0x%x) (%s)", device->Instance, rc,
                   ZdErrorText(rc));
  CoreFree(device);
  return 0;
}

void RemoveAllDevicesFromDeviceList(void) {
  SDMDevice *d = g_sdmDeviceList.head;
  while (d) {
    // The link is read before DeleteDevice frees the record that holds it.
    SDMDevice *next = d->next;
    DeleteDevice(d);
    d = next;
  }
  // DeleteDevice does not unlink, so until this reset the list still points at freed records.
  InitDeviceList();
}

SDMDevice *CloneCopySDMDeviceList(const SDMDeviceList *list) {
  if (!list) return nullptr;
  SDMDevice *first = nullptr;
  SDMDevice *last = nullptr;
  for (const SDMDevice *d = list->head; d; d = d->next) {
    auto *copy = static_cast<SDMDevice *>(CoreMalloc(sizeof(SDMDevice)));
    if (!copy) {
      CloneFreeSDMDeviceList(first);
      return nullptr;
    }
    // A flat copy: its TargetList points at the original's targets, which the copy does not own
    // and which are gone once the original is deleted.
    memcpy(copy, d, sizeof(SDMDevice));
    // The copied links lead into the source list and have to be replaced.
    copy->next = nullptr;
    copy->prev = last;
    if (last)
      last->next = copy;
    else
      first = copy;
    last = copy;
  }
  // Null for an empty list as well as for a failed allocation.
  return first;
}

// Frees the device records alone. DeleteDevice on a copy would also delete the original's targets
// and close its handle.
void CloneFreeSDMDeviceList(SDMDevice *first) {
  while (first) {
    SDMDevice *next = first->next;
    CoreFree(first);
    first = next;
  }
}

// ---- targets ----

void InitTargetList(SDMDevice *device) {
  if (!device) return;
  device->TargetList = SDMTargetList{0, nullptr, nullptr};
}

SDMTarget *CreateNewTarget(void) {
  auto *t = static_cast<SDMTarget *>(gTargetRecords.TakeZeroed());
  // Zero is a real SCSI device type (a disk), so a target that has not answered needs a value of
  // its own.
  if (t) t->TargetType = 999;
  return t;
}

SDMTarget *FindTargetInTargetList(SDMDevice *device, const SDMTarget *target) {
  if (!device || !target) return nullptr;
  for (SDMTarget *t = device->TargetList.head; t; t = t->next)
    if (SameTargetKey(t, target)) return t;
  return nullptr;
}

uint32_t AddTargetToTargetList(SDMDevice *device, SDMTarget *target) {
  // The search for the key makes each add walk the list, so adding n targets costs on the order of
  // n * n comparisons.
  if (!device || !target || FindTargetInTargetList(device, target)) return 0xFFFFFFFFu;
  Append(device->TargetList, target);
  return 0;
}

void AppendTargetToTargetList(SDMDevice *device, SDMTarget *target) {
  if (device && target) Append(device->TargetList, target);
}

SDMTarget *FindTargetByWWNNInTargetList(SDMDevice *device, const uint8_t *nodeWWN) {
  if (!device || !nodeWWN) return nullptr;
  // Ports of one node can share its node name; the first in list order is returned.
  for (SDMTarget *t = device->TargetList.head; t; t = t->next)
    if (memcmp(sdm::NodeWwn(t), nodeWWN, 8) == 0) return t;
  return nullptr;
}

SDMTarget *FindTargetByWWNNAndWWPNInTargetList(SDMDevice *device, const uint8_t *nodeWWN, const uint8_t *portWWN) {
  if (!device || !nodeWWN || !portWWN) return nullptr;
  for (SDMTarget *t = device->TargetList.head; t; t = t->next)
    if (NamesMatch(t, nodeWWN, portWWN)) return t;
  return nullptr;
}

SDMTarget *FindTargetByWWNNAndWWPNOrPortIdInTargetList(SDMDevice *device, const uint8_t *nodeWWN,
                                                       const uint8_t *portWWN, const uint8_t *portId) {
  if (!device) return nullptr;
  uint32_t mode = 1;
  // A failed query may have changed mode, so it is set back to matching by names.
  if (CoreAskBindMode(device, &mode) != 0) mode = 1;
  if (mode == 1) return FindTargetByWWNNAndWWPNInTargetList(device, nodeWWN, portWWN);
  // In the other modes the two names are ignored and the three-byte port id decides alone.
  if (!portId) return nullptr;
  for (SDMTarget *t = device->TargetList.head; t; t = t->next)
    if (memcmp(sdm::TgtPortId(t), portId, 3) == 0) return t;
  return nullptr;
}

// Either byte is enough: discovered type 1 or port type 0. A record with both bytes zero therefore
// counts as FCP.
SDMTarget *FindFCPTargetByWWNNAndWWPNInTargetList(SDMDevice *device, const uint8_t *nodeWWN, const uint8_t *portWWN) {
  if (!device || !nodeWWN || !portWWN) return nullptr;
  for (SDMTarget *t = device->TargetList.head; t; t = t->next)
    if (NamesMatch(t, nodeWWN, portWWN) && (sdm::DiscTargetType(t) == 1 || sdm::PortType(t) == 0)) return t;
  return nullptr;
}

// Accepts discovered type 2 or port type 1, so a record with both bytes zero is not found here.
SDMTarget *FindNVMeTargetByWWNNAndWWPNInTargetList(SDMDevice *device, const uint8_t *nodeWWN,
                                                   const uint8_t *portWWN) {
  if (!device || !nodeWWN || !portWWN) return nullptr;
  for (SDMTarget *t = device->TargetList.head; t; t = t->next)
    if (NamesMatch(t, nodeWWN, portWWN) && (sdm::DiscTargetType(t) == 2 || sdm::PortType(t) == 1)) return t;
  return nullptr;
}

// Searches the targets of every device in the global list. A null node name matches any node, and
// a target seen through two adapter ports is returned from the earlier device.
SDMTarget *FindTargetInTargetListPrim(const uint8_t *nodeWWN, const uint8_t *portWWN) {
  if (!portWWN) return nullptr;
  for (SDMDevice *d = g_sdmDeviceList.head; d; d = d->next)
    for (SDMTarget *t = d->TargetList.head; t; t = t->next) {
      if (memcmp(sdm::PortWwn(t), portWWN, 8) != 0) continue;
      if (!nodeWWN || memcmp(sdm::NodeWwn(t), nodeWWN, 8) == 0) return t;
    }
  return nullptr;
}

uint32_t DeleteTarget(SDMTarget *target) {
  if (!target) return 0xFFFFFFFFu;
  // The LUNs are reached through this record, so they are given back before it.
  RemoveAllLunsFromLunList(target);
  // The pool writes its free-list link over the record's first bytes and may hand the record out
  // again at the next CreateNewTarget, so no pointer to it may be kept.
  gTargetRecords.Give(target);
  return 0;
}

void RemoveAllTargetsFromTargetList(SDMDevice *device) {
  if (!device) return;
  SDMTarget *t = device->TargetList.head;
  while (t) {
    // Has to be read before the record goes back to the pool, where it may be reused.
    SDMTarget *next = t->next;
    DeleteTarget(t);
    t = next;
  }
  InitTargetList(device);
}

uint32_t CheckAndAddNewTargets(SDMDevice *) { return 0; }

// ---- LUNs ----

void InitLunList(SDMTarget *target) {
  if (!target) return;
  target->LunList = SDMLunList{0, nullptr, nullptr};
}

// Null when the pool has no memory; the caller has to check before filling the record.
SDMLun *CreateNewLun(void) { return static_cast<SDMLun *>(gLunRecords.TakeZeroed()); }

uint32_t DeleteLun(SDMLun *lun) {
  if (!lun) return 0xFFFFFFFFu;
  gLunRecords.Give(lun);
  return 0;
}

}  // extern "C"

// Works on the newest block of each pool. Records in use keep their addresses and contents, and
// later records can still come from the trimmed part.
void TrimDeviceRecords() {
  gTargetRecords.Trim();
  gLunRecords.Trim();
}

extern "C" {

void RemoveAllLunsFromLunList(SDMTarget *target) {
  if (!target) return;
  SDMLun *l = target->LunList.head;
  while (l) {
    SDMLun *next = l->next;
    DeleteLun(l);
    l = next;
  }
  InitLunList(target);
}

SDMLun *FindLunInLunList(SDMTarget *target, const SDMLun *lun) {
  if (!target || !lun) return nullptr;
  // LunID alone is the key, and it is compared within this one target.
  for (SDMLun *l = target->LunList.head; l; l = l->next)
    if (l->LunID == lun->LunID) return l;
  return nullptr;
}

uint32_t AddLunToLunList(SDMTarget *target, SDMLun *lun) {
  if (!target || !lun || FindLunInLunList(target, lun)) return 0xFFFFFFFFu;
  Append(target->LunList, lun);
  return 0;
}

}  // extern "C"

void AppendNewLunToLunList(SDMTarget *target, SDMLun *lun) {
  // A second LUN with the same LunID would stay hidden behind the first in FindLunInLunList.
  if (target && lun) Append(target->LunList, lun);
}

extern "C" {

// Edits of the LUN masks start from what the driver reports now.
void CoreInitializeTargets(void) {
  // Overwrites PendingLunData in every LUN of that list, so edits not yet written are lost.
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next)
    for (SDMTarget *t = d->TargetList.head; t; t = t->next)
      for (SDMLun *l = t->LunList.head; l; l = l->next) l->PendingLunData = l->LunData;
}

uint32_t IsWwpnValid(const uint8_t *wwpn) {
  if (!wwpn) return 0;
  // Invalid: eight bytes all 0x00, all 0xFF or all '0' (compared as one word;
  // the adapter list checks every virtual-port slot of every port).
  uint64_t word;
  // Copied rather than read through a cast, as the name may lie at any alignment. Each pattern
  // repeats one byte, so the byte order of the machine does not matter.
  memcpy(&word, wwpn, 8);
  static const uint64_t kInvalid[3] = {0, ~uint64_t{0}, 0x3030303030303030ull};
  for (uint64_t v : kInvalid)
    if (word == v) return 0;
  return 1;
}

}  // extern "C"
