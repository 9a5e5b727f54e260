// Configuration changes that end in a new discovery: the whole database's
// view applied to the failover driver, and a target replaced by another.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {
int ApplyDeviceConfiguration(void);
int CoreTargetDeviceReplacement(SDMDevice *device, const uint8_t *oldNodeWWN, const uint8_t *oldPortWWN,
                                const uint8_t *oldPortId, const uint8_t *newNodeWWN, const uint8_t *newPortWWN,
                                const uint8_t *newPortId);
}
