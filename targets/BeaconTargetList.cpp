#include "targets/BeaconTargetList.h"

#include <cstdio>
#include <cstring>

#include "core/CoreHooks.h"
#include "core/CoreLog.h"
#include "zduapi/src/common/src/utils.h"

namespace {

void setRequest(BeaconTargetEntry *e, const char *request) {
  memset(e->Request, 0, sizeof e->Request);
  snprintf(e->Request, sizeof e->Request, "%s", request ? request : "");
  e->SpeedCode = request ? static_cast<uint32_t>(hexToDec(request)) : 0;
}

BeaconTargetEntry *findByPortName(const uint8_t *name) {
  if (!name) return nullptr;
  for (BeaconTargetEntry *e = g_BeaconTargetList; e; e = e->next)
    if (memcmp(e->TargetPortName, name, 8) == 0) return e;
  return nullptr;
}

const char *wwnText(const uint8_t *w, char (&out)[24]) {
  snprintf(out, sizeof out, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", w[0], w[1], w[2], w[3], w[4], w[5], w[6],
           w[7]);
  return out;
}

}  // namespace

extern "C" {

BeaconTargetEntry *g_BeaconTargetList = nullptr;

int AddTargetToBeaconTargetList(const SDMDevice *device, const uint8_t *target, const char *request,
                                uint16_t entryNumber, uint32_t byPortId) {
  auto *e = static_cast<BeaconTargetEntry *>(CoreZMalloc(sizeof(BeaconTargetEntry)));
  if (!e) return 115;
  e->EntryNumber = entryNumber;
  if (device) {
    memcpy(e->AdapterPortName, sdm::Wwpn(device), 8);
    memcpy(e->AdapterNodeName, sdm::Wwnn(device), 8);
    memcpy(e->AdapterPortId, sdm::PortId(device), 3);
  }
  if (target) {
    if (byPortId)
      memcpy(e->TargetPortId, target, 3);
    else
      memcpy(e->TargetPortName, target, 8);
  }
  e->ByPortId = byPortId;
  setRequest(e, request);
  BeaconTargetEntry **tail = &g_BeaconTargetList;
  while (*tail) tail = &(*tail)->next;
  *tail = e;
  char a[24], t[24];
  PADMLogMessage(CORE_MSG_DEBUG, "AddTargetToBeaconTargetList: Added entry %d: HBA WWPN %s TargetWWPN %s %s 0x%x",
                 entryNumber, wwnText(e->AdapterPortName, a), wwnText(e->TargetPortName, t), e->Request,
                 e->SpeedCode);
  return 0;
}

BeaconTargetEntry *FindTargetInBeaconList(const SDMDevice *, const uint8_t *targetPortName) {
  return findByPortName(targetPortName);
}

BeaconTargetEntry *FindDeviceInFlashDeviceBeaconList(const uint8_t *targetPortName) {
  if (!targetPortName) return nullptr;
  char t[24];
  PADMLogMessage(CORE_MSG_DEBUG, "FindDeviceInFlashDeviceBeaconList: Looking for %s", wwnText(targetPortName, t));
  BeaconTargetEntry *e = findByPortName(targetPortName);
  PADMLogMessage(CORE_MSG_DEBUG, "FindDeviceInFlashDeviceBeaconList: %s", e ? "found" : "not found");
  return e;
}

void UpdateEntryInBeaconTargetList(const SDMDevice *device, const uint8_t *targetPortName, const char *request) {
  if (!targetPortName) return;
  for (BeaconTargetEntry *e = g_BeaconTargetList; e; e = e->next) {
    if (memcmp(e->TargetPortName, targetPortName, 8) != 0) continue;
    if (device && (memcmp(e->AdapterNodeName, sdm::Wwnn(device), 8) != 0 ||
                   memcmp(e->AdapterPortName, sdm::Wwpn(device), 8) != 0 ||
                   memcmp(e->AdapterPortId, sdm::PortId(device), 3) != 0))
      continue;
    setRequest(e, request);
    return;
  }
}

uint32_t CountTargetInBeaconList(const void *) {
  uint32_t count = 0;
  for (BeaconTargetEntry *e = g_BeaconTargetList; e; e = e->next) ++count;
  return count;
}

void DeleteBeaconEntryInBeaconTargetList(const uint8_t *targetPortName) {
  if (!targetPortName) return;
  char t[24];
  for (BeaconTargetEntry **at = &g_BeaconTargetList; *at; at = &(*at)->next) {
    if (memcmp((*at)->TargetPortName, targetPortName, 8) == 0) {
      BeaconTargetEntry *gone = *at;
      *at = gone->next;
      PADMLogMessage(CORE_MSG_DEBUG, "DeleteBeaconEntryInBeaconTargetList: Found Target %s to be deleted.",
                     wwnText(targetPortName, t));
      CoreFree(gone);
      return;
    }
  }
  PADMLogMessage(CORE_MSG_DEBUG, "DeleteBeaconEntryInBeaconTargetList: Target %s not found!",
                 wwnText(targetPortName, t));
}

void FreeBeaconTargetList(void) {
  while (BeaconTargetEntry *e = g_BeaconTargetList) {
    PADMLogMessage(CORE_MSG_DEBUG, "FreeBeaconTargetList: Freeing entry %d...", e->EntryNumber);
    g_BeaconTargetList = e->next;
    CoreFree(e);
  }
}

}  // extern "C"

namespace {

// FreeMyDeviceList (core/) frees this list.
const bool kReleaseHooked = (CoreSetListRelease(kReleaseBeaconTargets, FreeBeaconTargetList, "FreeBeaconTargetList"), true);

}  // namespace
