// The user VSAN list beyond its creation: binding and unbinding virtual port
// ids, look-ups, the displays and the engine's parsed VSAN list.
#pragma once

#include <cstdint>

#include "targets/VirtualPorts.h"

// A node of the engine's parsed VSAN list: the user list's form, of which
// only the id and the priority are used.
struct UservSAN : UserVSANEntry {};

namespace user_vsans {
constexpr int kSlots = 126;
// Binds the listed ids (slots holding -1 are skipped): 0 when one was bound,
// 290 when a listed id was bound already (the ids after it are not bound),
// 288 when nothing was bound.
int Bind(UserVSANEntry &entry, const int32_t *vportIds);
// Unbinds the first listed id: 0, or 289 when it was not bound.
int Unbind(UserVSANEntry &entry, const int32_t *vportIds);
// Frees every node of a list and clears its head.
void FreeChain(UserVSANEntry *&head);
}  // namespace user_vsans

extern "C" {
int GetTotalvSANCount(void);
int DoesVSANExist(int32_t id);
void FreeParsingvSANList(void);
// "VF (%d), QoS %d" per node, then the bound ports of the node with the id.
int DisplayUservSANInfo(uint32_t id);
int PrintVSANInfo(UserVSANEntry *entry);
int ListAllvSANs(void);
}
