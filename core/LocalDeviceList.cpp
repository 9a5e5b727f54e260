// The local device list and its release.
#include "core/LocalDeviceList.h"

#include <cstring>

#include "core/AdapterList.h"
#include "core/CoreHooks.h"
#include "core/CoreLog.h"
#include "core/PortIdentity.h"

namespace {

// Node name and port name must both agree, 8 bytes each; the port id is left to the callers.
bool SameNames(const SDMDevice *a, const SDMDevice *b) {
  return memcmp(sdm::Wwnn(a), sdm::Wwnn(b), 8) == 0 && memcmp(sdm::Wwpn(a), sdm::Wwpn(b), 8) == 0;
}

}  // namespace

namespace hbacore {

SDMDevice *CopyDeviceRecord(const SDMDevice *record) {
  if (!record) return nullptr;
  SDMDevice *c = static_cast<SDMDevice *>(CoreMalloc(sizeof(SDMDevice)));
  if (!c) return nullptr;
  memcpy(c, record, sizeof *c);
  // The source's links came along with the memcpy; left in place, a walk from the copy would run
  // into the source's own list.
  c->next = c->prev = nullptr;
  return c;
}

}  // namespace hbacore

extern "C" {

SDMDeviceList g_myDeviceList = {0, nullptr, nullptr};

void InitMyDeviceList(void) { g_myDeviceList = {0, nullptr, nullptr}; }

SDMDeviceList *GetMyDeviceList(void) { return &g_myDeviceList; }

int RemoveAllDevicesFromMyDeviceList(void) {
  SDMDevice *d = g_myDeviceList.head;
  while (d) {
    // Read before the free, since the link lies in the record being released.
    SDMDevice *n = d->next;
    CoreFree(d);  // a copy: targets, LUNs and the handle stay with the database
    d = n;
  }
  return 0;
}

// The loop steps through the release ids by number, so an id placed between its two ends is
// released here too. With freeUserVportOptions 0 the user's vport options survive the release.
void FreeMyDeviceList(int freeUserVportOptions) {
  PADMLogMessage(CORE_MSG_DEBUG, "FreeMyDeviceList: enter...");
  // The lists of the subsystems above, as they registered them (core/CoreHooks.h).
  for (int list = kReleaseDisabledDiagDevices; list <= kReleaseBoardTemperatures; list++)
    CoreReleaseList(static_cast<CoreListRelease>(list));
  PADMLogMessage(CORE_MSG_DEBUG, "FreeMyDeviceList: Calling RemoveAllDevicesFromMyDeviceList()...");
  RemoveAllDevicesFromMyDeviceList();
  // The removal frees the records but leaves head, tail and count as they were; this reset keeps
  // later walks off freed memory.
  InitMyDeviceList();
  PADMLogMessage(CORE_MSG_DEBUG, "FreeMyDeviceList: Calling RemoveAllAdaptersFromAdapterList()...");
  RemoveAllAdaptersFromAdapterList();
  if (freeUserVportOptions) CoreReleaseList(kReleaseUserVportOptions);
  CoreReleaseList(kReleaseUservSANs);
  CoreReleaseList(kReleaseOptionRomRequest);
  CoreReleaseList(kReleaseQoSLuns);
  PADMLogMessage(CORE_MSG_DEBUG, "FreeMyDeviceList: exit...");
}

// Frees a chain of records linked by next, not what they point to. The result is always NULL, so a
// caller can clear its own pointer by assigning it.
SDMDevice *CloneFreePADMDeviceList(SDMDevice *chain) {
  while (chain) {
    SDMDevice *n = chain->next;
    PADMLogMessage(CORE_MSG_DEBUG, "CloneFreePADMDeviceList: Deallocating HBA port %d...", chain->Instance);
    CoreFree(chain);
    chain = n;
  }
  return nullptr;
}

// Stricter than the deletion below: the 3-byte port id must match too, so a port whose id has
// changed since the copy was made is not found. The result is still owned by the list.
SDMDevice *FindDeviceInPADMDeviceList(const SDMDevice *record) {
  if (!record) return nullptr;
  for (SDMDevice *d = g_myDeviceList.head; d; d = d->next)
    if (SameNames(d, record) && memcmp(sdm::PortId(d), sdm::PortId(record), 3) == 0) return d;
  return nullptr;
}

SDMDevice *FindDeviceInDeviceListByAdapterEntry(const AdapterNode *entry) {
  if (!entry) return nullptr;
  for (SDMDevice *d = g_myDeviceList.head; d; d = d->next)
    if (memcmp(sdm::Wwnn(d), entry->WWNN, 8) == 0 && memcmp(sdm::Wwpn(d), entry->WWPN, 8) == 0) return d;
  return nullptr;
}

// Removes the first copy with the record's names, whatever its port id; -1 when there is none. If
// record is itself that copy, it is freed and the caller's pointer is dead.
int DeleteSDMDeviceFromSDMDeviceList(const SDMDevice *record) {
  if (!record || !g_myDeviceList.head) return -1;
  for (SDMDevice *d = g_myDeviceList.head; d; d = d->next) {
    if (!SameNames(d, record)) continue;
    const uint8_t *w = sdm::Wwpn(d);
    PADMLogMessage(CORE_MSG_DEBUG,
                   "DeleteSDMDeviceFromSDMDeviceList: Found %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x instance %d", w[0],
                   w[1], w[2], w[3], w[4], w[5], w[6], w[7], d->Instance);
    // A missing neighbour means an end of the list, so head or tail moves instead. Deleting the
    // only record sets both to NULL and takes count from 1 to 0.
    if (d->prev)
      d->prev->next = d->next;
    else
      g_myDeviceList.head = d->next;
    if (d->next)
      d->next->prev = d->prev;
    else
      g_myDeviceList.tail = d->prev;
    g_myDeviceList.count--;
    CoreFree(d);
    return 0;
  }
  return -1;
}

// Walks the list GetDeviceList() gives, not g_myDeviceList by name as the lookups above do.
SDMDevice *FindSDMDeviceInSDMDeviceList(uint32_t instance) {
  for (SDMDevice *d = GetDeviceList()->head; d; d = d->next)
    if (d->Instance == instance) return d;
  return nullptr;
}

// Finds another port of the same adapter by equal serial number. The first record that differs in
// node name, port name and instance is taken; the record itself drops out at the node name test,
// as does a port sharing its node name.
SDMDevice *FindAdapterPortMultiPortHBA(SDMDevice *record) {
  if (!record) return nullptr;
  char mine[32];
  GetAdapterSerialNo(record, mine);
  for (SDMDevice *d = GetDeviceList()->head; d; d = d->next) {
    char s[32];
    GetAdapterSerialNo(d, s);
    if (strcmp(s, mine) != 0) continue;
    if (memcmp(sdm::Wwnn(d), sdm::Wwnn(record), 8) == 0) continue;
    if (memcmp(sdm::Wwpn(d), sdm::Wwpn(record), 8) != 0 && d->Instance != record->Instance) {
      const uint8_t *w = sdm::Wwpn(d);
      PADMLogMessage(CORE_MSG_DEBUG, "FindAdapterPortMultiPortHBA: HBA %s %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x",
                     sdm::Model(d), w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
      return d;
    }
  }
  return nullptr;
}

}  // extern "C"
