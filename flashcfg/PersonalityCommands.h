// The engine's personality commands: show or change the personality of one
// adapter port or of every converged adapter of the chip families 21 and 24.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {
// 0; 7; 8; 121; 802 the user may not change it (personality not shown);
// 115 or a read status. standalone: the call writes the XML document;
// closeDocument: the footer flag of the closing status element.
uint32_t DisplayAdapterActiveFeatureConfig(SDMDevice *device, int standalone, int closeDocument);
// The last non-zero status of the ports shown, 0 when all succeeded; 8 for
// an empty device list.
uint32_t DisplayAllAdapterActiveFeatureConfig(void);
// 0 changed; 7; 8; 66 maintenance mode; 121; 802; 803 already the requested
// personality (nothing written); 800 the change failed; 115 or a read status.
uint32_t ChangeAdapterActiveFeatureConfig(SDMDevice *device, uint8_t personality, int standalone,
                                          int closeDocument);
// The last non-zero status of the ports changed; 8 for an empty device list.
uint32_t ChangeAllAdaptersActiveFeatureConfig(uint8_t personality);
}  // extern "C"
