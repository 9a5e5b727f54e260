// Creating, deleting and listing virtual (NPIV) ports through the adapter
// library, with the adapter list kept in step.
//
// Status numbers: 0, 7 no virtual port support (chip family 8 or less), 8 no
// device record or nothing selected, 66 port in maintenance mode, 115 no
// memory, 280 creation failed, 281 deletion failed, 283 and 284 virtual port
// not found, 293 WWPN for creation reserved or not unique.
#pragma once

#include <cstdint>

#include "core/AdapterList.h"
#include "core/SdmDevice.h"

extern "C" {

// The create request (also a list node of the VSAN code).
struct RemoteHBAVirtualPortInfo {
  uint32_t Instance;
  uint32_t vp_id;  // out
  uint8_t NodeWWN[8];
  uint8_t PortWWN[8];
  uint32_t Vsan;
  uint32_t Counter1;
  uint32_t Counter2;
  RemoteHBAVirtualPortInfo *pNextEntry;
};

struct VirtualCreateResult {
  uint32_t vp_id;
  uint32_t Counter1;
  uint32_t Counter2;
  uint32_t Status;  // 0, the adapter library's status, or 283
};

struct VirtualPortDeleteRequest {
  uint32_t Instance;
  uint32_t Unused;
  uint32_t vp_id;
};

// The engine's displays of a listed virtual port, which the engine registers
// (cli/HbaGenInfo.cpp): the virtual port element of its adapter list entry,
// and the general information element and text of its port. Unregistered,
// a listing shows no port.
struct VirtualPortDisplays {
  int (*virtualPortElement)(const AdapterNode *entry, int mainFlag, int hbaFlag);
  int (*genInfoElement)(SDMDevice *device, int mainFlag, int hbaFlag);
  int (*genInfoText)(SDMDevice *device);
};
void SetVirtualPortDisplays(const VirtualPortDisplays *displays);

int CreateVirtualPortHBA(SDMDevice *physical);
VirtualCreateResult *CreateVirtualPortAdapter(RemoteHBAVirtualPortInfo *request);
int AddNewvPortToAdapterList(SDMDevice *physical, RemoteHBAVirtualPortInfo *request);
int CmdLineCreateVirtualPortsHBA(SDMDevice *physical);

int DeleteVirtualPort(VirtualPortDeleteRequest *request);
int DeleteVirtualPortHBA(SDMDevice *physical);
int DeletevPortInAdapterList(AdapterNode *entry);
int CmdLineDeleteVirtualPortHBA(SDMDevice *physical);

int ListVirtualPortsHBA(SDMDevice *physical);
int ListVirtualPortsHBA_1(SDMDevice *physical);
int CmdLineListVirtualPortsHBA(SDMDevice *physical);
int PrintVirtualPortInfo(const AdapterNode *entry, int vfEnabled);
int16_t GetvPortBindingState(const AdapterNode *entry);
int UpdatevPortBoundvSANId(const AdapterNode *entry, uint16_t vsan);

}  // extern "C"
