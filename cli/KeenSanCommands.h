// The KeenSAN fabric feature's status and configuration commands of the
// engine. The adapter library of this host offers no KeenSAN request, so on
// every family that has the feature the query reports a failure.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// 920 the query failed (also for a missing port); 923 the family lacks
// KeenSAN or no port qualifies; 66 the port is in maintenance mode.
int GetKeenSANStatusFC(SDMDevice *device, int main, int hba);
int GetKeenSANStatusFCAllAdapters(void);
int ConfigureKeenSANFC(SDMDevice *device, uint32_t value);
int ConfigureKeenSANFCAllAdapters(uint32_t value);

}  // extern "C"
