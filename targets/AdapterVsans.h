// The adapter's VSANs of a physical port: creation, deletion, binding of
// virtual ports and the read-out into a chain of VSAN records, where the
// placeholder VSAN 999 gathers the virtual ports bound to none.
#pragma once

#include <cstdint>

#include "platform/zarudevo/sd_vsan.h"
#include "targets/VPortCreate.h"
#include "targets/VirtualPorts.h"

extern "C" {

typedef SdVsanInfo VSAN_INFO;

struct RemoteVirtualSANInfo {
  uint32_t Instance;
  uint32_t VsanId;  // 999: the virtual ports bound to none
  uint32_t BoundCount;
  uint32_t Reserved[2];
  uint32_t Available;
  uint32_t InUse;
  RemoteHBAVirtualPortInfo *pVirtualPort;
  RemoteVirtualSANInfo *next;
};

struct VirtualSANReadOut {
  int32_t Status;  // 0 or -1
  RemoteVirtualSANInfo *First;
};

// Bind, unbind and delete: instance, VSAN id, vp_id (bind and unbind);
// creation and the read-out read only the instance.
struct VSANBindRequest {
  uint32_t Instance;
  uint32_t VsanId;
  uint32_t vp_id;
};

int BindHBAVportToVSAN(VSANBindRequest *request);
int UnbindHBAVportFromVSAN(VSANBindRequest *request);
// The creation result (vp_id = the new VSAN id, Counter1/Counter2 = the
// available and used VSANs, Status); the holder's record, or none.
VirtualCreateResult **CreateVirtualSAN(VSANBindRequest *request);
int DeleteVirtualSAN(VSANBindRequest *request);
// A new record the caller frees, or none.
VSAN_INFO *FindVSANByVSANID(uint32_t instance, uint32_t vsanId);
// The newest read-out (each call makes a new one; FreeVirtualSANInfo
// releases one).
VirtualSANReadOut **GetVirtualSANInfo(VSANBindRequest *request);
void FreeVirtualSANInfo(VirtualSANReadOut *result);
int CopySdmToRpcVSANInfo(uint32_t instance, RemoteVirtualSANInfo *rpc, VSAN_INFO *sdm, void *unused);
int CopySdmToRpcVPortInfo(uint32_t instance, RemoteHBAVirtualPortInfo *rpc, VPORT_INFO *sdm);
}
