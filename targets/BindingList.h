// Persistent target bindings in memory: the binding list of the adapter port
// being worked on and the command-line list, the persistent device list read
// from the driver's store, and the used-id list behind target-id allocation.
// Node name, port name and port id open every record here and the discovered
// target's property in the same order, so any of them serves as a key.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "targets/FoRecords.h"
#include "targets/UserLists.h"

extern "C" {

// One binding.
struct TargetItem {
  uint8_t NodeName[8];
  uint8_t PortName[8];
  uint8_t PortId[3];
  uint16_t TargetId;
  TargetItem *next;
};

// One taken target id.
struct UsedTargetIDEntry {
  int32_t id;
  UsedTargetIDEntry *next;
};

extern TargetItem *g_headtargetitemlist;
extern TargetItem *g_cmdtargetitemlist;
extern UsedTargetIDEntry *g_UsedTargetIDList;

// ---- binding and command-line lists ----
int AddTargetItemToList(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t id, int keepId);
int AddConfiguredTargetItemToList(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t id);
int AddNewEntryToTargetItemList(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t id,
                                int byName);
int FindLocationInTargetItemList(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t id,
                                 int byName);
int UpdateTargetEntryInTargetItemList(const uint8_t *node, const uint8_t *port, const uint8_t *portId,
                                      uint16_t currentId, uint16_t newId, int byName);
// Removes the first item matching all three keys: its position, or -1 when
// nothing matches (a removal at any position is told apart from "not bound").
int DeleteEntryInTargetItemList(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t id);
TargetItem *SearchTargetInTargetItemList(const uint8_t *node, const uint8_t *port, const uint8_t *portId,
                                         uint16_t id, int byName);
TargetItem *SearchPersistentDeviceInTargetItemList(const void *key);
int isUniqueID(const uint8_t *node, const uint8_t *port, const uint8_t *unused, uint16_t id);
uint16_t GetTotalTargetInTargetItemList(void);
// 8 NULL device; 111 an id above 254; 110 two items with one id; else 0.
int checkForInvalidAndDuplicateID(SDMDevice *device);
int GetTargetItemBindingListfromHBA(SDMDevice *device, int byName);
void FreeTargetItemList(void);
void PrintTargetItemList(void);

// ---- persistent device list ----
void GetPersistentDeviceList(void);
int GetPersistentDeviceListSpecificHBA(SDMDevice *device, int byName);
void PrintPersistentDeviceList(void);
PersistentDeviceEntry *SearchPersistentDeviceInPersistentDeviceList(const uint8_t *node);
PersistentDeviceEntry *SearchPersistentDeviceInPersistentDeviceListByWWPN(const uint8_t *port, const uint8_t *node);
PersistentDeviceEntry *SearchPersistentDeviceInPersistentDeviceListByPortId(const uint8_t *portId);
PersistentDeviceEntry *SearchDeviceInPersistentDeviceList(const void *key);
int SearchTargetIDInPersistentDeviceList(const void *key, uint16_t id);
int FindNextAvailableIDFromFOPortSumary(void);
int GetTargetIdFromFOPortSummaryPerAdapter(SDMDevice *device, SDMTarget *target, uint16_t *id);

// ---- used-id list and allocation ----
int isUniqueTargetID(int id);
int AddIDToUsedIDList(int id);
int AddIDFromTargetItemList(void);
int AddIDFromFOPortSumary(void);
int GenRandomTargetID(int limit);
// The lowest id 0..highest that the used-id list does not hold, not
// recorded; -1 when every one is taken.
int GetAvailableIDFromTargetItemList(int unused, int highest);
void PrintUsedTargetIDList(void);
void FreeUsedTargetIDList(void);
int SearchTargetItemList(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t id, int byName);
int FindTargetInTargetItemList(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t id,
                               int byName);
int FindAndUpdateTargetInTargetItemList(const uint8_t *node, const uint8_t *port, const uint8_t *portId, uint16_t id);

}  // extern "C"

namespace hbacore {
// Highest target id a binding may carry (the store keeps one byte; 255 is
// never handed out).
constexpr uint16_t kMaxBindingId = 254;
// The driver's binding mode of the device: 1 by port name (also when the
// query fails), 0 by port id.
int BindByName(SDMDevice *device);
// The port's key for the failover store.
void PortStoreKey(const SDMDevice *device, FoAdapterKey &key);
// The persistent port summary of the device: 0 (also for an empty store,
// which leaves it zero), or the failing status.
uint32_t ReadPersistentSummary(SDMDevice *device, FoPortSummaryList &list);
// The two statuses with which the store reports that it holds no data.
bool StoreHasNoData(uint32_t status);
}  // namespace hbacore
