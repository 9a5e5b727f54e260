// The version-checked update of the PEP board configuration from a data
// file: one adapter, every adapter from its own payload file, every adapter
// from one file.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// The payload name of the PEP board configuration.
#define PEP_BOARD_CONFIG_PAYLOAD "PEP75BC.dat"

// Writes the file when its version is newer than the adapter's (or with the
// engine's force option). 0 or 201 written; 8 missing argument, virtual
// port, area kind outside 7-9 or a chip family other than 25 and 27; 66
// maintenance mode; 215 the port does not carry the flash; 213 the adapter
// is newer; 214 equal; a version that cannot be read fails with the read's
// status; else the per-port update's status.
uint32_t UpdateAdapterPEPBoardConfigFromFile(SDMDevice *device, const char *path, int updateAllPorts,
                                             uint32_t areaKind);
// Every adapter from its own payload file "x<SSVID>x<SSDID>_<name>". 0 all
// candidates up to date or written; 211 any not; 215 no ports; 1, 13 a
// payload file that does not open or is empty.
uint32_t UpdatePEPBoardConfigFromFileToAllHBAs(const char *payloadName, uint32_t areaKind);
// Every adapter from one file (area kinds 7 and 8 only).
uint32_t UpdatePEPBoardConfigFromFileCmdLineToAllHBAs(const char *path, uint32_t areaKind);

}  // extern "C"
