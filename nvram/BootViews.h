// The engine's boot settings displays: all ports, one port's boot devices,
// the legacy BIOS parameters, the FCP boot drive mapping, the UEFI settings
// and the FC-NVMe boot block. Text goes to the engine's print sink, or to
// its XML emitters in XML output mode. Nothing on the adapter changes.
#pragma once

#include <cstdint>

#include "nvram/HbaParams.h"

struct SDMDevice;

extern "C" {

uint32_t ViewAllAdaptersAllBootDevices(void);
// 0; 8 no device; 7 unsupported; 99 no legacy BIOS in BIOS mode; the read's
// status.
uint32_t ViewSingleAdapterBootDevices(SDMDevice *device);
uint32_t DisplayAdapterBiosBootParams(SDMDevice *device);
uint32_t DisplayFCPBootDriveMapping(SDMDevice *device);
// Only in a mode with UEFI boot (8 silently otherwise).
uint32_t DisplayAdapterFCPBootSettings(SDMDevice *device);
uint32_t DisplayAdapterBfsParameters(SDMDevice *device);
// 0, 8 no device, 90 the settings could not be read.
uint32_t DisplayAdapterUEFIBootSettings(SDMDevice *device);
// 0; 8; 7 a chip without NVMe boot; the block read's status (88 none).
uint32_t DisplayNvmeBootDriveMapping(SDMDevice *device);
uint32_t DisplayNVRAMBootSettings(SDMDevice *device, const HBAParamsInfo *record);
uint32_t DisplayNVRAMBootDeviceEntries(SDMDevice *device, const HBAParamsInfo *record);
uint32_t PrintAdapterFCPBootDriveMapping(SDMDevice *device, const HBAParamsInfo *record);
void PrintBootDeviceInfo(SDMDevice *device, const HBAParamsInfo *record, void *ignored);

}  // extern "C"
