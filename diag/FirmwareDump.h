// The stand-alone engine's firmware dump commands: a port's firmware dump, or
// the dump of every physical port of one adapter, fetched through the adapter
// library and appended to the file the caller names.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

// Results of the dump commands.
enum FirmwareDumpStatusCode {
  kFwDumpSaved = 0,
  kFwDumpRequestFailed = 1000,
  kFwDumpBufferTooSmall = 1001,
  kFwDumpOutOfMemory = 1002,
  kFwDumpNoDump = 1004,
  kFwDumpNotSupported = 1005,
  kFwDumpChipTooOld = 121,
  kFwDumpVirtualPort = 286,
};

extern "C" {

// Appends the port's dump to `path` ("a+" for a nonzero mode, "a+b" for 0;
// the mode is also the read kind). 0; 8 no port; 115 no memory; 121 chip
// family code below 16; -1 the dump could not be written to `path` (or its
// file could not be read); else the adapter library's status.
int GetAdapterFirmwareDump(SDMDevice *port, int mode, const char *path);
// The same with the engine's message; a FirmwareDumpStatusCode.
int GetAdapterPortFirmwareDump(SDMDevice *port, int mode, const char *path);
int GetAdapterPortFirmwareDumpRaw(SDMDevice *port, const char *path);
// Every physical port of the port's adapter (same serial number), in the
// local device list's order, to the one path: the last port's code, 8 when
// none was dumped, 121 for a chip family code below 16.
int GetAdapterFirmwareDumpAll(SDMDevice *port, int mode, const char *path);
// Not available in this version: the message, 0.
int ForceAdapterFirmwareDump(void);

}  // extern "C"
