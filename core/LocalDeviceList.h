// The local device list: one working copy of a device record per physical
// and virtual port, in the enumeration's order. Copies share targets, LUNs
// and handles with the device database and own only their 2560 bytes.
#pragma once

#include <cstdint>

#include "core/AdapterList.h"
#include "core/SdmDevice.h"

extern "C" {

extern SDMDeviceList g_myDeviceList;

void InitMyDeviceList(void);
SDMDeviceList *GetMyDeviceList(void);
int RemoveAllDevicesFromMyDeviceList(void);
void FreeMyDeviceList(int freeUserVportOptions);
SDMDevice *CloneFreePADMDeviceList(SDMDevice *chain);
SDMDevice *FindDeviceInPADMDeviceList(const SDMDevice *record);
SDMDevice *FindDeviceInDeviceListByAdapterEntry(const AdapterNode *entry);
int DeleteSDMDeviceFromSDMDeviceList(const SDMDevice *record);
SDMDevice *FindSDMDeviceInSDMDeviceList(uint32_t instance);
SDMDevice *FindAdapterPortMultiPortHBA(SDMDevice *record);

}  // extern "C"

namespace hbacore {
// A working copy of a device record: the 2560 bytes with the links cleared
// (NULL without memory).
SDMDevice *CopyDeviceRecord(const SDMDevice *record);
}  // namespace hbacore
