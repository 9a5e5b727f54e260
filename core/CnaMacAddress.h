// The ENode MAC address of a converged adapter's FCoE function.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {
// Copies bytes 64-69 of the record's current NVRAM image into out (6 bytes);
// 0, or 8 for a missing record.
int GetDeviceMacAddress(const SDMDevice *device, uint8_t *out);
}
