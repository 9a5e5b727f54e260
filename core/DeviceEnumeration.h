// Device enumeration at initialisation: the whole rebuild of the device
// database, the local device list and the adapter list (defined in
// discovery/DeviceEnumeration.cpp, which only the layers above discovery/
// call). The port kinds are core/DeviceFacts.cpp's, the refresh of the
// fabric devices core/OsLayer.cpp's.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

extern uint8_t g_ResourcesDeallocated;

int PADMReinitializeDevices(void);
void *BuildPADMDevices(void);
SDMDevice *SortAdapterList(SDMDeviceList *database);
int FindLocationInList(const SDMDevice *listed, const SDMDevice *candidate, int vmware);
SDMDevice *AddVirtualPortsToAdapterList(SDMDevice *physical);
SDMDevice *BuildPADMDeviceList(SDMDevice *chain);
int isVirtualPortHBA(const SDMDevice *record);
int isFCOeHBA(const SDMDevice *record);
int UpdatePhysicalPortNumbers(int unused);
int PADMUpdateCoreDevices(void);

}  // extern "C"
