#include "targets/AdapterVsans.h"

#include <cstring>

#include "core/AdapterChangeLock.h"
#include "core/CoreLog.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/ZdCalls.h"

namespace {

constexpr uint32_t kPlaceholder = 999;
constexpr uint32_t kSlots = SD_VSAN_SLOTS;
constexpr uint32_t kMaxVportId = 125;

VirtualCreateResult *g_createResult = nullptr;
VirtualSANReadOut *g_readOut = nullptr;

// The adapter calls hold the process-wide critical section for their run.
struct Critical {
  Critical() { OSSEnterCriticalSection(); }
  ~Critical() { OSSLeaveCriticalSection(); }
};

SDMDevice *PortOf(const VSANBindRequest *r) { return r ? FindSDMDeviceInSDMDeviceList(r->Instance) : nullptr; }

// A change of the adapter's VSANs waits for any other process's change of
// the adapter; one refused for it fails as the adapter's general failure.
constexpr uint32_t kChangeBusy = SD_STATUS_GENERAL_FAILURE;

bool Refused(const hbacore::AdapterChangeLock &lock, const char *what) {
  if (lock.held()) return false;
  PADMLogMessage(CORE_MSG_DEBUG, "%s: %s", what, hbacore::AdapterChangeLock::RefusalText());
  return true;
}

void AppendVport(RemoteHBAVirtualPortInfo *node, RemoteHBAVirtualPortInfo **&tail) {
  *tail = node;
  tail = &node->pNextEntry;
}

void FreeVports(RemoteHBAVirtualPortInfo *p) {
  while (p) {
    RemoteHBAVirtualPortInfo *n = p->pNextEntry;
    CoreFree(p);
    p = n;
  }
}

int BindCall(VSANBindRequest *request, uint32_t (*call)(uint32_t, uint32_t, uint32_t), const char *failure) {
  Critical lock;
  SDMDevice *port = PortOf(request);
  if (!port) return -1;
  hbacore::AdapterChangeLock change(port);
  if (Refused(change, "VSAN binding")) return static_cast<int>(kChangeBusy);
  uint32_t rc = call(port->DeviceHandle, request->VsanId, request->vp_id);
  if (rc != 0) PADMLogMessage(CORE_MSG_DEBUG, failure, request->vp_id, request->VsanId, rc, ZdErrorText(rc));
  return static_cast<int>(rc);
}

}  // namespace

extern "C" {

int BindHBAVportToVSAN(VSANBindRequest *request) {
  return BindCall(request, SDVsanBind, "Failed to bind Vport %d to VSAN %d, error 0x%x (%s)");
}

int UnbindHBAVportFromVSAN(VSANBindRequest *request) {
  return BindCall(request, SDVsanUnbind, "Failed to unbind Vport %d to VSAN %d, error 0x%x (%s)");
}

VirtualCreateResult **CreateVirtualSAN(VSANBindRequest *request) {
  Critical lock;
  if (!g_createResult) g_createResult = static_cast<VirtualCreateResult *>(CoreZMalloc(sizeof(VirtualCreateResult)));
  SDMDevice *port = PortOf(request);
  if (!g_createResult || !port) return &g_createResult;
  hbacore::AdapterChangeLock change(port);
  if (Refused(change, "CreateVirtualSAN")) {
    g_createResult->Status = kChangeBusy;
    return &g_createResult;
  }
  uint32_t id = 0;
  uint32_t rc = SDVsanCreate(port->DeviceHandle, &id);
  if (rc != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "CreateVirtualSAN: %s", ZdErrorText(rc));
    g_createResult->Status = rc;
    return &g_createResult;
  }
  VSAN_INFO *info = FindVSANByVSANID(port->Instance, id);
  if (!info) {
    g_createResult->Status = static_cast<uint32_t>(-1);
    return &g_createResult;
  }
  g_createResult->vp_id = id;
  g_createResult->Counter1 = info->Available;
  g_createResult->Counter2 = info->InUse;
  g_createResult->Status = 0;
  PADMLogMessage(CORE_MSG_DEBUG, "Available VSANs: %d, Used VSANs: %d", info->Available, info->InUse);
  CoreFree(info);
  return &g_createResult;
}

int DeleteVirtualSAN(VSANBindRequest *request) {
  Critical lock;
  SDMDevice *port = PortOf(request);
  if (!port) return -1;
  // Its ports unbound and the VSAN deleted as one change of the adapter.
  hbacore::AdapterChangeLock change(port);
  if (Refused(change, "DeleteVirtualSAN")) return static_cast<int>(kChangeBusy);
  for (uint32_t vp = 1; vp <= kMaxVportId; ++vp) SDVsanUnbind(port->DeviceHandle, request->VsanId, vp);
  uint32_t rc = SDVsanDelete(port->DeviceHandle, request->VsanId);
  if (rc != 0)
    PADMLogMessage(CORE_MSG_DEBUG, "Failed to delete VSAN id %d, error 0x%x (%s)", request->VsanId, rc,
                   ZdErrorText(rc));
  return static_cast<int>(rc);
}

VSAN_INFO *FindVSANByVSANID(uint32_t instance, uint32_t vsanId) {
  SDMDevice *port = FindSDMDeviceInSDMDeviceList(instance);
  if (!port) return nullptr;
  auto *info = static_cast<VSAN_INFO *>(CoreZMalloc(sizeof(VSAN_INFO)));
  if (!info) {
    PADMLogMessage(CORE_MSG_DEBUG, "FindVSANByVSANID: Memory error allocating for pVirtualSANInfoStruct, returning!");
    return nullptr;
  }
  for (uint32_t i = 0; i < kSlots; ++i) {
    memset(info, 0, sizeof *info);
    if (SDVsanGetinfo(port->DeviceHandle, i, info) == 0 && info->VsanId == vsanId) return info;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "FindVSANByVSANID: Could not find a matching VSAN from SDVSANGetInfo call!");
  CoreFree(info);
  return nullptr;
}

int CopySdmToRpcVPortInfo(uint32_t instance, RemoteHBAVirtualPortInfo *rpc, VPORT_INFO *sdm) {
  if (!rpc || !sdm) return -1;
  rpc->Instance = instance;
  rpc->vp_id = sdm->vp_id;
  memcpy(rpc->NodeWWN, sdm->NodeWWN, 8);
  memcpy(rpc->PortWWN, sdm->PortWWN, 8);
  rpc->Counter1 = sdm->Counter1;
  rpc->Counter2 = sdm->Counter2;
  return 0;
}

int CopySdmToRpcVSANInfo(uint32_t instance, RemoteVirtualSANInfo *rpc, VSAN_INFO *sdm, void *) {
  if (!rpc) return -1;
  rpc->Instance = instance;
  RemoteHBAVirtualPortInfo **tail = &rpc->pVirtualPort;
  while (*tail) tail = &(*tail)->pNextEntry;
  if (!sdm) {
    // The placeholder: every virtual port bound to none.
    SDMDevice *port = FindSDMDeviceInSDMDeviceList(instance);
    if (!port) return -1;
    VPORT_INFO v;
    for (uint32_t i = 0; i < kSlots; ++i) {
      memset(&v, 0, sizeof v);
      if (SDVportGetinfo(port->DeviceHandle, i, reinterpret_cast<SdVportInfo *>(&v)) != 0 || v.Vsan != 0) continue;
      auto *node = static_cast<RemoteHBAVirtualPortInfo *>(CoreZMalloc(sizeof(RemoteHBAVirtualPortInfo)));
      if (!node) return -1;
      CopySdmToRpcVPortInfo(instance, node, &v);
      AppendVport(node, tail);
      rpc->BoundCount++;
    }
    return 0;
  }
  rpc->VsanId = sdm->VsanId;
  rpc->BoundCount = sdm->BoundCount;
  rpc->Available = sdm->Available;
  rpc->InUse = sdm->InUse;
  uint32_t bound = sdm->BoundCount < kSlots ? sdm->BoundCount : kSlots;
  for (uint32_t i = 0; i < bound; ++i) {
    VPORT_INFO *v = FindVPortByVPortID(instance, sdm->VpIds[i]);
    if (!v) {
      PADMLogMessage(CORE_MSG_DEBUG,
                     "CopySdmToRpcVSANInfo: Error finding matching VPORT_INFO for VPort ID (pSdm->vp_id[iter]): %u",
                     sdm->VpIds[i]);
      return -1;
    }
    auto *node = static_cast<RemoteHBAVirtualPortInfo *>(CoreZMalloc(sizeof(RemoteHBAVirtualPortInfo)));
    int rc = node ? CopySdmToRpcVPortInfo(instance, node, v) : -1;
    CoreFree(g_ptrVirtualPortInfoStruct);
    g_ptrVirtualPortInfoStruct = nullptr;
    if (rc != 0) return -1;
    AppendVport(node, tail);
  }
  return 0;
}

VirtualSANReadOut **GetVirtualSANInfo(VSANBindRequest *request) {
  Critical lock;
  g_readOut = static_cast<VirtualSANReadOut *>(CoreZMalloc(sizeof(VirtualSANReadOut)));
  if (!g_readOut) return &g_readOut;
  auto *work = static_cast<VSAN_INFO *>(CoreZMalloc(sizeof(VSAN_INFO)));
  SDMDevice *port = PortOf(request);
  if (!work || !port) {
    g_readOut->Status = -1;
    CoreFree(work);
    return &g_readOut;
  }
  // One copy of the port's virtual port slots serves every look-up below.
  bool snapshot = !hbacore::VportSnapshotOpen();
  if (snapshot) hbacore::BeginVportSnapshot();
  RemoteVirtualSANInfo **tail = &g_readOut->First;
  for (uint32_t i = 0; i < kSlots; ++i) {
    memset(work, 0, sizeof *work);
    uint32_t rc = SDVsanGetinfo(port->DeviceHandle, i, work);
    if (rc != 0) {
      if (rc == 1) PADMLogMessage(CORE_MSG_DEBUG, "GetVirtualSANInfo: fatal error at index %u", i);
      continue;
    }
    auto *rpc = static_cast<RemoteVirtualSANInfo *>(CoreZMalloc(sizeof(RemoteVirtualSANInfo)));
    if (!rpc) {
      g_readOut->Status = -1;
      break;
    }
    *tail = rpc;
    tail = &rpc->next;
    if (CopySdmToRpcVSANInfo(port->Instance, rpc, work, nullptr) != 0)
      PADMLogMessage(CORE_MSG_DEBUG, "Error copying from Sdm to Rpc for VSAN: %d", work->VsanId);
  }
  if (g_readOut->Status == 0) {
    auto *rest = static_cast<RemoteVirtualSANInfo *>(CoreZMalloc(sizeof(RemoteVirtualSANInfo)));
    if (rest) {
      rest->VsanId = kPlaceholder;
      *tail = rest;
      CopySdmToRpcVSANInfo(port->Instance, rest, nullptr, nullptr);
      rest->VsanId = kPlaceholder;
    } else {
      g_readOut->Status = -1;
    }
  }
  if (snapshot) hbacore::EndVportSnapshot();
  CoreFree(work);
  return &g_readOut;
}

void FreeVirtualSANInfo(VirtualSANReadOut *result) {
  if (!result) return;
  RemoteVirtualSANInfo *r = result->First;
  while (r) {
    RemoteVirtualSANInfo *n = r->next;
    FreeVports(r->pVirtualPort);
    CoreFree(r);
    r = n;
  }
  if (g_readOut == result) g_readOut = nullptr;
  CoreFree(result);
}

}  // extern "C"
