// Virtual (NPIV) port lookups, the per-port virtual port maximum, the QoS
// consistency helpers over the adapter list and the user VSAN list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/AdapterList.h"
#include "core/SdmDevice.h"

// What the adapter library reports of one virtual port (36 bytes, zeroed by
// the caller before each call).
struct VPORT_INFO {
  uint32_t Counter1;
  uint32_t Counter2;
  uint32_t vp_id;
  uint32_t Reserved;
  uint32_t Vsan;  // 0: bound to none
  uint8_t NodeWWN[8];
  uint8_t PortWWN[8];
};
static_assert(sizeof(VPORT_INFO) == 36, "virtual port record");
static_assert(offsetof(VPORT_INFO, vp_id) == 8, "vp_id");
static_assert(offsetof(VPORT_INFO, NodeWWN) == 20, "node WWN");
static_assert(offsetof(VPORT_INFO, PortWWN) == 28, "port WWN");

// One node of the user VSAN list.
struct UserVSANEntry {
  int32_t VsanId;
  int32_t Qos;
  int32_t BoundCount;
  int32_t BoundVportIds[126];
  UserVSANEntry *next;
};

enum : int16_t { QOS_BY_PRIORITY = 0, QOS_BY_BANDWIDTH = 1 };

extern "C" {

extern VPORT_INFO *g_ptrVirtualPortInfoStruct;

// Lookups.
VPORT_INFO *FindVPortByVPortID(uint32_t instance, uint32_t vpId);
SDMDevice *FindVMwareVirtualPort(SDMDevice *physical, const char *adapterSerial, int vpId);
// FindVMwareVirtualPort for every virtual port id of the slots, in one walk
// of the device list.
void FindVMwareVirtualPorts(SDMDevice *physical, const char *adapterSerial, SDMDevice *slots[kVirtualPortSlots]);

// Virtual port maximum per physical port (126 at load).
int GetMaxSupportedNoVports(SDMDevice *device);
void SetMaxSupportedNoVports(int count);
void SetMaxSupportedVPortsByDriver(SDMDevice *device, const char *driverVersion);

// QoS.
uint32_t GetDeviceMaxVportsSupportQOS(const SDMDevice *device);
uint32_t GetMaxVportsSupportQOS(uint32_t instance);
int DetectQoSTypeInconsistenciesPerHBA(SDMDevice *physical);
int CheckVirtualPortsQoSType(SDMDevice *device);
int AddjustVirtualPortsQoS(SDMDevice *device);
int GetUpdateQoSListStatus(void);
void SetUpdateQoSListStatus(int value);
// 1 for the PCI device ids of adapters with virtual-port QoS.
int IsQoSSupportedDevice(uint16_t deviceId);
int DetectAndAdjustQoSInconsistenciesPerHBA(SDMDevice *physical);
int UpdateQoSForVPortsPerHBA(SDMDevice *device, int16_t type);
int DetectAndReAdjustQoSSettings(void);
int16_t GetCurrentAdapterQoSType(SDMDevice *physical);
int IsQoSTypeChanged(SDMDevice *physical, int16_t *current, int16_t newType);
int GetRemainingPercentageBW(SDMDevice *physical);
AdapterNode *ModifyAdapterEntryQoSAdapterEntryQoS(SDMDevice *device, int16_t type, int16_t value);
float GetQoSMaxLineRate(uint32_t linkSpeed);
int SpeedToPercentage(uint32_t linkSpeed, float speed);
float PercentageToSpeed(int16_t percentage, uint32_t linkSpeed);

// User VSAN list.
UserVSANEntry *GetUserVSANList(void);
int AddUserVSANParameters(int32_t vsanId, int32_t qos, const int32_t *vportIds, uint32_t userCmd);
void CreateUservSANs(void);
void FreeUservSANList(void);

}  // extern "C"

namespace hbacore {

// While a snapshot is open, each physical port's 126 indexes are asked of
// the adapter library once and FindVPortByVPortID answers from that copy.
// The enumeration opens one for its whole run (the host's virtual ports do
// not change under the initialisation lock).
void BeginVportSnapshot();
void EndVportSnapshot();
bool VportSnapshotOpen();

// The virtual ports the adapter holds for a physical port, in the order the
// adapter library gives them (asked of it, a snapshot open or not), whether
// or not discovery listed them: false when the list cannot be had whole (a
// query that fails before its end, a virtual or converged port).
bool VirtualPortsOfPort(SDMDevice *physical, std::vector<VPORT_INFO> &out);

}  // namespace hbacore
