// Finding the discovered targets of the local device list by world-wide
// name or port id, counting them, and telling NVMe targets. The results are
// pointers into the live lists; nothing is allocated or freed.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// The first of the device's first TargetList.count targets whose port name
// equals wwpn; each target visited is refreshed from the driver first
// (SDGetDiscTargetProperty by its position), so a reordered driver list is
// judged by its new contents. NULL for a NULL device, no targets or no match.
SDMTarget *FindTargetInTargetListByWWPN(SDMDevice *device, const uint8_t *wwpn);
// No refresh: the first target whose port id (all three bytes), node name,
// or node name, port name and port id of the key equal the given ones.
SDMTarget *FindTargetInTargetListByPortID(SDMDevice *device, const uint8_t *portId);
SDMTarget *FindTargetInTargetListByWWNN(SDMDevice *device, const uint8_t *wwnn);
SDMTarget *FindTargetInSpecificHBA(SDMDevice *device, const SDMTarget *key);
// FindTargetInTargetListByWWPN over every port of the local device list; the
// first hit.
SDMTarget *FindTargetInAllDeviceList(const uint8_t *wwpn);
// The target with both names over all ports; of several ports, the last
// port's (within one port its first such target).
SDMTarget *FindTarget(const uint8_t *nodeWWN, const uint8_t *portWWN);
// The first port of the local device list that sees the target key and whose
// node name, port name and port id equal the device key's.
SDMDevice *FindWhichHBAConnected(const SDMDevice *deviceKey, const SDMTarget *targetKey);
// The first target whose first LUN has id 0; the walk ends (NULL) at a
// target without LUNs.
SDMTarget *FindFirstTargetFromDevice(SDMDevice *device);
uint16_t GetCurrentTargetID(SDMDevice *device, const SDMTarget *target);
uint32_t GetDiscTargetCount(const SDMDevice *device);
uint32_t GetTotalTargetCount(void);
int IsNvmeTarget(const SDMTarget *target);
int ListNvmeDevicesAllHBAs(void);

}  // extern "C"

namespace hbacore {
// Overwrites the discovered-target property at the start of the target
// record with the driver's current one of the target at that position;
// the adapter library's status.
uint32_t RefreshDiscTarget(const SDMDevice *device, SDMTarget *target, uint32_t position);
}  // namespace hbacore
