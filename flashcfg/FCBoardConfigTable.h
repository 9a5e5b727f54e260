// The FC board configuration table of chip families 21, 24, 25 and 27
// (region 0xBA): the compile of a data file onto one adapter and its write,
// the manufacturing commands, the version comparison and the version-checked
// updates from the board's payload file.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// Version comparison results.
enum {
  FCBOARDCFG_ADAPTER_NEWER = 0x8000,  // or a version that cannot be read
  FCBOARDCFG_EQUAL = 0x8001,
  FCBOARDCFG_FILE_NEWER = 0x8002,
};

// Reads the region, compiles the data file onto a copy and writes it. 0;
// 201 written, the adapter not reset; 8 no device; 286 virtual port; 7 not
// enabled in the support list; 1, 13 the file; the region read's status;
// the compile's refusal; a failing write status of the adapter library.
uint32_t UpdateFCBoardCfgFromDatFile(SDMDevice *device, uint32_t region, const char *path);

// Area kind 3 on families 21 and 24, 7 or 8 on 25, 9 on 27; 360 for another
// kind, a virtual port or no device; else UpdateFCBoardCfgFromDatFile's.
uint32_t ZMFGUpdateFCBoardConfigFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t areaKind);
// Every physical port of the list of the kind's families whose PCI subsystem
// device id is the filter (0xFFFF any) and whose flash may be updated: 360
// when one failed, else the last status (0 when none ran); 8 no ports; 1, 13
// the file.
uint32_t ZMFGUpdateFCBoardConfigFromFileToAllHBAs(const char *path, uint32_t areaKind, int ssdidFilter);

// File version against adapter version, major, minor, subminor as numbers.
uint32_t CompareFCBoardConfigVersion(SDMDevice *device, const char *path);

// The version-checked update of one adapter, reported. 0 or 201 written;
// 213 the adapter is newer, 214 equal (nothing written); 215 the port's
// flash is not to be updated; 8 not applicable (no device or path, virtual
// port, area kind outside 7-9, family other than 25 and 27); the status of a
// version read that failed; the write's refusal (1, 2, 8, 11, 13, 15, 35,
// 115) or 360.
uint32_t UpdateAdapterFCBoardConfigFromFile(SDMDevice *device, const char *path, int updateAllPorts,
                                            uint32_t areaKind);
// The board's payload file of that name (ids from the port's current NVRAM
// image) into path (size bytes): 1 found, 0 not.
int FindFCBoardConfigPayloadFile(SDMDevice *device, const char *name, char *path, int size);

// Every adapter from its own payload file: 0 when every candidate was done,
// else 360; 215 no ports; 1, 13 a payload file that cannot be read.
uint32_t UpdateFCBoardConfigFromFileToAllHBAs(const char *payloadName, uint32_t areaKind);

}  // extern "C"
