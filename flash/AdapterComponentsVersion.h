// The versions of the firmware components an adapter's flash holds, read
// region by region into one SFlashComponentsVersion record.
#pragma once

#include "core/SdmDevice.h"
#include "flash/FlashComponentsVersion.h"

extern "C" {

// Fills the components the chip family carries; an unreadable component is
// skipped (its bytes keep their value). 8 without a device or record; else
// the sizing or read status of the family's last component region (0 when
// that region is empty or cannot be allocated).
int GetAdapterFlashComponentsVersion(SDMDevice *device, SFlashComponentsVersion *record);

}  // extern "C"
