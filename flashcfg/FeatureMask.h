// The adapter's feature mask (flash region 0x82).
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {
// Chip families 21 and 24 only (121 otherwise, 8 for no record): bits 22-23
// of the u32 at byte 12 of region 0x82, shifted down, into mask. 0 when the
// region was read, else the region reader's status (mask not written).
uint32_t GetAdapterFeatureMask(SDMDevice *device, uint8_t *mask);
}
