// The engine's boot device editors: the Fibre Channel and NVMe boot entries
// of a port from the user boot device list, their clearing, the BIOS boot
// default and the selectable-boot options, and the single-entry forms.
#pragma once

#include <cstdint>

#include "nvram/BootSettings.h"

extern "C" {

// Each prints one result line (or XML status element). Common refusals: 8
// no device, 286 NPIV port, 66 maintenance mode, 7 unsupported adapter.
// 0; a read, copy (118, 321), commit or re-read status; 91 an unknown
// classification.
uint32_t SetAdapterBootDevices(SDMDevice *device);
// 0; 97 the device is already configured; a read or commit status.
uint32_t SetAdapterNVMeBootDevices(SDMDevice *device);
// The list through the NVMe editor in NVMe boot mode, else the FC editor.
uint32_t ClearBootDevices(SDMDevice *device);
// 286 an NPIV port, else the NVMe editor.
uint32_t ClearNVMeBootDevices(SDMDevice *device);
// The BIOS boot default (boot from the first device found); the further
// arguments are not looked at.
uint32_t SetAutoBootDevices(SDMDevice *device, ...);
// The user's HBA parameter options applied to the boot settings.
uint32_t SetSelectableBootOption(SDMDevice *device);
// The primary entry only: one list entry against the record (3 without an
// entry), and the edit of the record from a list (8 without a device).
uint32_t SearchBootDeviceEntries(SDMDevice *ignored, const HBAParamsInfo *record, const SDMBootDevice *entry);
uint32_t UpdateBootDeviceEntries(SDMDevice *device, HBAParamsInfo *record, const SDMBootDevice *list);
uint32_t CheckBootTargetID(void);

}  // extern "C"
