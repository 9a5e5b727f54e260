// The firmware preload table of one adapter port: its version on the
// adapter and in a data file, their comparison, the compile of a data file
// onto the adapter's copy of the table, the update of the adapter from a
// data file and the save of the adapter's table as a data file.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flash/FwPreloadVersion.h"
#include "flashcfg/DataFileValidation.h"

extern "C" {

enum : uint32_t {
  FWPRELOAD_REGION = 0x13,
  FWPRELOAD_REGION_SECONDARY = 0x107,  // chip family 27 with the secondary image set active
};

// The region of the adapter's table: 0x13, or 0x107 on chip family 27 when
// the primary image set is not the active one.
uint32_t FwPreloadRegionOf(SDMDevice *adapter);

// The adapter's table into the version record (adapter slot and subsystem
// ids; the slot is cleared first, so a failed read leaves no version). 0; 8
// no adapter; 121 chip family 13, 17 or below 12; the region's size or read
// status; 36 a region too small to hold the version; 115 no memory; 352 no
// record.
uint32_t GetFwPreloadVersionFromAdapter(SDMDevice *adapter);
// The data file's table into the file slot and the signature (the slot is
// cleared first). 0; 8; 1 no path or the file does not open; 121; the
// validation status of the file (11, 12, 13, 14, 15, 35, 354, ...); 353 no
// record.
uint32_t GetFwPreloadVersionFromFile(SDMDevice *adapter, const char *path);
// Adapter version against file version, major, minor and subminor as
// numbers: below 0 when the adapter's is older, 0 equal (or no record),
// above 0 when newer.
int CompareFwPreloadVersion(void);

void PrintFwPreloadVersionFromAdapter(SDMDevice *adapter);
void PrintFwPreloadVersionFromFile(SDMDevice *adapter);

// Compiles a data file onto buffer (size bytes, the adapter's copy of region
// 0x13, 0x107 or 0x2B) with the adapter's identity kept; on the preload
// regions the checksum word is computed at the file's checksum line (a file
// without one is refused) and, on chip family 15, bytes 0x94-0xA3 of the
// adapter's copy are kept. buffer changes only on success. 0; 8 no adapter;
// 1 no file; 2 read error; 13 empty; 15 malformed line, field past the
// buffer, or no usable checksum line; 11 another board's subsystem ids; 35
// signature of another family; 354 major version not allowed; 115.
uint32_t updateFwAreaBuffer(SDMDevice *adapter, const char *path, uint8_t *buffer, uint32_t size,
                            uint32_t region);

// The compile itself for an adapter description.
uint32_t CompileFwAreaDataFile(const FwAreaAdapterInfo *adapter, const char *path, uint8_t *buffer, uint32_t size,
                               uint32_t region);

// Bytes 0x94-0xA3 from source to target (both at least 0xA4 bytes). 0; -1
// either is null.
int PreserveFirmwarePreloadData(uint8_t *target, const uint8_t *source);
// Bytes 0x80-0x9F (chip family 21) or 0x1540-0x155F (24, 25, 27) from
// source to target (both at least 0x1560 bytes for those families). 0.
int PreserveOrviaFirmwarePreloadData(uint32_t vcxType, uint8_t *target, const uint8_t *source);

// Compiles a data file into a zero-filled image of size bytes through the
// data file check and, on success, leaves it in the shared file buffer
// (allocated anew with that size). -1 size 0; 115; else the check's status.
int PopulateFwPreloadTableBufferReadFromFile(SDMDevice *adapter, uint32_t region, uint32_t size, const char *path);

// The update of one adapter with its report. 0; 201 written, reboot needed;
// 8, 66, 286, 121 refusals; 1, 13 the data file; the region's size or read
// status; the check's or compile's status; 115; 350 the write failed.
uint32_t UpdateAdapterFirmwareTableFromFile(SDMDevice *adapter, const char *path);

// Saves the adapter's table as a data file through its family's template.
// 0; 8; 7 not supported; 121; region status; 115; 194 no template; the
// template check's or the writer's status; 353.
uint32_t SaveFwAreaDataToFile(SDMDevice *adapter, const char *outputPath);
// The same with its report; 286 for a virtual port.
uint32_t SaveAdapterFirmwareTableToFile(SDMDevice *adapter, const char *outputPath);

}  // extern "C"
