#include "targets/UserVsans.h"

#include "core/CoreLog.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "targets/UserLists.h"

namespace {

constexpr int kNothingBound = 288;
constexpr int kNotBound = 289;
constexpr int kAlreadyBound = 290;

bool Holds(const UserVSANEntry &e, int32_t id) {
  for (int32_t slot : e.BoundVportIds)
    if (slot == id) return true;
  return false;
}

// The bound ports of a node, or "No Bound vPorts" (also without a node).
void BoundLines(const UserVSANEntry *entry) {
  bool any = false;
  if (entry)
    for (int32_t slot : entry->BoundVportIds)
      if (slot != -1) {
        hbacore::EnginePrint("Bound to vPort %d", slot);
        any = true;
      }
  if (!any) hbacore::EnginePrint("No Bound vPorts");
}

}  // namespace

namespace user_vsans {

int Bind(UserVSANEntry &entry, const int32_t *vportIds) {
  int status = kNothingBound;
  if (!vportIds) return status;
  bool foundBound = false;
  for (int i = 0; i < kSlots; ++i) {
    int32_t id = vportIds[i];
    if (id == -1) continue;
    if (Holds(entry, id)) {
      status = kAlreadyBound;
      foundBound = true;
      continue;
    }
    if (foundBound) continue;
    int32_t *slot = nullptr;
    for (int32_t &s : entry.BoundVportIds)
      if (s == -1) {
        slot = &s;
        break;
      }
    if (!slot) break;  // a full list ends the binding
    *slot = id;
    status = 0;
  }
  return status;
}

void FreeChain(UserVSANEntry *&head) {
  while (head) {
    UserVSANEntry *n = head->next;
    CoreFree(head);
    head = n;
  }
}

int Unbind(UserVSANEntry &entry, const int32_t *vportIds) {
  if (!vportIds) return kNotBound;
  for (int i = 0; i < kSlots; ++i) {
    if (vportIds[i] == -1) continue;
    for (int32_t &s : entry.BoundVportIds)
      if (s == vportIds[i]) {
        s = -1;
        return 0;
      }
    return kNotBound;
  }
  return kNotBound;
}

}  // namespace user_vsans

extern "C" {

int GetTotalvSANCount(void) {
  int n = 0;
  for (const UserVSANEntry *e = GetUserVSANList(); e; e = e->next) ++n;
  return n;
}

int DoesVSANExist(int32_t id) {
  for (const UserVSANEntry *e = GetUserVSANList(); e; e = e->next)
    if (e->VsanId == id) return 1;
  return 0;
}

void FreeParsingvSANList(void) {
  UserVSANEntry *head = g_ParsingVSANList;
  user_vsans::FreeChain(head);
  g_ParsingVSANList = nullptr;
}

int DisplayUservSANInfo(uint32_t id) {
  const UserVSANEntry *match = nullptr;
  for (const UserVSANEntry *e = GetUserVSANList(); e; e = e->next) {
    hbacore::EnginePrint("VF (%d), QoS %d", e->VsanId, e->Qos);
    if (!match && static_cast<uint32_t>(e->VsanId) == id) match = e;
  }
  BoundLines(match);
  return 0;
}

int PrintVSANInfo(UserVSANEntry *entry) {
  if (!entry) return -1;
  hbacore::EnginePrint("VF (%d), QoS %d", entry->VsanId, entry->Qos);
  BoundLines(entry);
  return 0;
}

int ListAllvSANs(void) {
  int status = 0;
  PADMMenuLogMessage(CORE_MSG_DEBUG, "ListAllvSANs: %d vSANs", GetTotalvSANCount());
  for (UserVSANEntry *e = GetUserVSANList(); e; e = e->next) status = PrintVSANInfo(e);
  return status;
}

}  // extern "C"
