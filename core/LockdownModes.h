// Whether a port's adapter has configuration updates, firmware updates or
// its management processor (MPI) interfaces locked down by its firmware.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// Lockdown kinds.
enum : int { kLockdownConfig = 0, kLockdownFwUpdate = 1, kLockdownMpi = 2 };

// Answers of the lockdown readers. Not lockable: kLockdownNoFamily,
// kLockdownNoMpiFw, kLockdownNoFwSupport, kLockdownNoDriverSupport. Cannot
// tell: kLockdownMpiNotRunning, kLockdownNoMemory and a failed state read
// passed on unchanged.
enum : int {
  kLockdownNoPort = 8,
  kLockdownNoMemory = 115,
  kLockdownNoFamily = 121,
  kLockdownNoMpiFw = 221,
  kLockdownNoFwSupport = 222,
  kLockdownNoDriverSupport = 223,
  kLockdownMpiNotRunning = 224,
};

// 0 and *flag (1 locked, 0 not) for the kind; else one of the answers above
// (flag untouched before the state read, 0 after a failed one).
int GetAdapterLockdownMode(SDMDevice *device, int kind, uint8_t *flag);

// The per-kind readers: every lockdown bit logged, the flag set; 0, 8, 115,
// 121 or the failed state read's answer.
int GetAdapterConfigLockdownMode(SDMDevice *device, uint8_t *flag);
int GetAdapterFwLockdownMode(SDMDevice *device, uint8_t *flag);
int GetAdapterMpiDisableMode(SDMDevice *device, uint8_t *flag);

}  // extern "C"

namespace hbacore {

// Value bit `bit` of a disable flags word, counted only when its validity
// bit (24 places higher) is set.
bool LockdownBit(uint32_t flags, int bit);

}  // namespace hbacore
