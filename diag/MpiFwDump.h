// The engine's MPI firmware dump commands: one port, the first port of an
// adapter that gives one, and the forced dump (not available).
#pragma once

#include "core/SdmDevice.h"

enum : int {
  kMpiDumpNoPort = 8,
  kMpiDumpNoFamily = 121,
  kMpiDumpForceUnavailable = 136,
  kMpiDumpNone = 368,
  kMpiDumpFailed = 369,
};

extern "C" {
// Appends the port's MPI firmware dump to path: 0, 8, 121, 368 or 369.
int GetAdapterMpiFwDump(SDMDevice *device, const char *path);
// Tries every physical port of the port's adapter in list order until one
// dump is saved: 0 at the first saved; 8 no port or none matched; else the
// last failure (368, 369).
int GetAdapterMpiFwDumpAll(SDMDevice *device, const char *path);
// 136: forcing a dump is not available.
int ForceAdapterMpiFwDump(SDMDevice *device);
}
