// The NVMe boot device editor's copy of the user boot device list into a
// port's NVMe boot block, the commit of block and NVMe boot switches, and
// the display of a port's boot switches.
#pragma once

#include <cstdint>

#include "nvram/BootSettings.h"
#include "nvram/NVMeBootParams.h"

extern "C" {

// Copies the list into the block's boot entries (in memory only): 0; 8 no
// device; 95 no params or block, an FCP target in NVMe boot mode, or a
// discovered target without the namespace asked for (every entry naming a
// discovered target is checked). The refusal's text is left in
// EngineErrorText.
uint32_t UpdateNVMeBootDeviceEntryList(SDMDevice *device, HBAParamsInfo *params, FcNVMeBootParams *block,
                                       SDMBootDevice *list);
// Stores the NVMe boot switches into the port's current image, writes the
// block and then commits the image: 8 no device, the block write's failure
// (the image is not committed), else the commit's status (a failed commit
// gives the block its bytes before back).
uint32_t SetNVMeParametersAndDriveMapping(SDMDevice *device, const HBAParamsInfo *params,
                                          const FcNVMeBootParams *block);
// The copy, then on 0 the commit; the first nonzero status or 0.
uint32_t SetNVMeBootConfiguration(SDMDevice *device, HBAParamsInfo *params, FcNVMeBootParams *block,
                                  SDMBootDevice *list);
// The port header and its boot switches by the boot configuration mode: 0,
// or 8 without a device.
uint32_t PrintAdapterBootParams(SDMDevice *device, const HBAParamsInfo *params);

}  // extern "C"
