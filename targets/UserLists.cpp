#include "targets/UserLists.h"

#include "core/CoreHooks.h"
#include "core/CoreLog.h"
#include "targets/VirtualPorts.h"

namespace {

template <typename Node>
void freeChain(Node *&head) {
  while (head) {
    Node *next = head->next;
    CoreFree(head);
    head = next;
  }
}

}  // namespace

extern "C" {

PersistentDeviceEntry *g_GetDevicePersisListWWNList = nullptr;
FeatureResult *g_ptrGetFeatureList = nullptr;
FeatureSetEntry *g_ptrSetFeatureList = nullptr;
UserVPortOption *g_UserVPortOption = nullptr;
QoSLunItem *gQoSLunList = nullptr;

void FreePersistentDeviceList(void) {
  while (PersistentDeviceEntry *e = g_GetDevicePersisListWWNList) {
    const uint8_t *w = e->PortName;
    PADMLogMessage(CORE_MSG_DEBUG,
                   "FreePersistentDeviceList: Freeing %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x (target id %u)", w[0],
                   w[1], w[2], w[3], w[4], w[5], w[6], w[7], static_cast<unsigned>(e->TargetId));
    g_GetDevicePersisListWWNList = e->next;
    CoreFree(e);
  }
}

uint32_t PersistentDeviceListCount(void) {
  uint32_t count = 0;
  for (PersistentDeviceEntry *e = g_GetDevicePersisListWWNList; e; e = e->next) ++count;
  return count;
}

void FreeGetFeatureResultList(void) { freeChain(g_ptrGetFeatureList); }

void FreeSetFeatureResultList(void) { freeChain(g_ptrSetFeatureList); }

void FreeUserVportOptions(void) {
  if (!g_UserVPortOption) return;
  CoreFree(g_UserVPortOption);
  g_UserVPortOption = nullptr;
}

void FreeQoSLunList(void) { freeChain(gQoSLunList); }

}  // extern "C"

namespace {

// FreeMyDeviceList (core/) frees these lists, and the user VSAN list of
// targets/VirtualPorts.cpp.
const bool kReleasesHooked = (
    CoreSetListRelease(kReleasePersistentDevices, FreePersistentDeviceList, "FreePersistentDeviceList"),
    CoreSetListRelease(kReleaseSetFeatureResults, FreeSetFeatureResultList, "FreeSetFeatureResultList"),
    CoreSetListRelease(kReleaseGetFeatureResults, FreeGetFeatureResultList, "FreeGetFeatureResultList"),
    CoreSetListRelease(kReleaseUserVportOptions, FreeUserVportOptions, "FreeUserVportOptions"),
    CoreSetListRelease(kReleaseUservSANs, FreeUservSANList, "FreeUservSANList"),
    CoreSetListRelease(kReleaseQoSLuns, FreeQoSLunList, "FreeQoSLunList"),
    true);

}  // namespace
