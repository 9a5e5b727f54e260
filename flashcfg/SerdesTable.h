// The SerDes table of the Fibre Channel adapters: region 0x2B on the chips
// without a board configuration region, the second part of the FC board
// configuration region (0xBA, alternate copy 0x10B) on the others. Its
// version record, the update of one adapter from a data file and the save of
// the table through its template.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// The process-wide version record of the last retrievals.
typedef struct SerdesVersion {
  uint32_t FileSignature;     // first four bytes of the last file-mode buffer
  uint32_t AdapterSignature;  // first four bytes of the last adapter-mode buffer
  uint16_t SubSysVendorId;    // not filled; stays 0
  uint16_t SubSysDeviceId;    // not filled; stays 0
  uint8_t AdapterMajor;
  uint8_t AdapterMinor;
  uint8_t AdapterSubminor;
  uint8_t FileMajor;
  uint8_t FileMinor;
  uint8_t FileSubminor;
  uint16_t EntryCount;  // of the copy retrieved last
} SerdesVersion;
static_assert(sizeof(SerdesVersion) == 20, "SerdesVersion is 20 bytes");
static_assert(offsetof(SerdesVersion, AdapterMajor) == 12, "adapter version");
static_assert(offsetof(SerdesVersion, FileMajor) == 15, "file version");
static_assert(offsetof(SerdesVersion, EntryCount) == 18, "entry count");

SerdesVersion *GetSerdesVersion(void);
void FreeSerdesVersion(void);
// Fills the adapter part (mode 0) or the file part (other modes) from a
// table buffer of bufferSize bytes. 0; 8 no device; 7 chip family below 12;
// 115 no memory; 15 the buffer does not hold the version bytes.
uint32_t RetrieveSerdesVersionOfBuffer(uint32_t vcxType, const uint8_t *buffer, uint32_t bufferSize,
                                       uint32_t mode);
uint32_t RetrieveSerdesVersion(SDMDevice *device, const uint8_t *buffer, uint32_t bufferSize, uint32_t mode);
// File version against adapter version, major then minor, as numbers:
// negative (file older), 0, positive (file newer); 0 without a record.
int CompareSerdesTableVersion(void);

// The region of a port's table for an update or a save: 0xBA on chip
// families 21, 24 and 25; the active board configuration copy on 27 (0xBA
// also when the query fails); 0x2B otherwise.
uint32_t ChooseSerdesRegion(SDMDevice *device);

// Reads the region, compiles the data file onto it and writes it whole (on
// chip family 27 the table is laid on the copy the image status headers make
// current, whatever the driver names, and the other copy is written, then
// made current through the auxiliary image status). Nothing is written after
// a refusal. 0; 286 virtual port; 7 not supported; 1, 2, 11, 13, 15, 35,
// 115, 354 from the compile; the region read's status; 360 the image status
// cannot be read (nothing written), the write or its read-back failed, or
// the status flip failed.
uint32_t UpdateSerdesTableFromDatFile(SDMDevice *device, uint32_t region, const char *path);
// The single-adapter update with its checks and its one report.
uint32_t UpdateAdapterSerdesRegionFromFile(SDMDevice *device, const char *path);

// Saves one region as a data file through the adapter's template.
uint32_t SaveSerdesParametersToDatFile(SDMDevice *device, uint32_t region, const char *path);
// The save of a port's table with its report.
uint32_t SaveAdapterSerdesRegionToFile(SDMDevice *device, const char *path);

// Reads the adapter's table into the adapter part of the version record:
// 0; 8 no device; 121 a family without a table; the region read's status;
// 363 no version obtained.
uint32_t GetSerdesVersionFromAdapter(SDMDevice *device);
// Compiles the data file (checked against the adapter) into the file part of
// the record: 0; 8; 121 no table or no path; the compile's refusal; 362 no
// version obtained.
uint32_t GetSerdesVersionFromFile(SDMDevice *device, const char *path);
// One line of a version report from the record (nothing without a device).
void PrintSerdesPreloadVersionFromAdapter(SDMDevice *device);
void PrintSerdesPreloadVersionFromFile(SDMDevice *device);
// Reads and shows the adapter's version, then frees the record; the read's
// status (8 "Adapter not found!" without a device).
uint32_t DisplayAdapterSerdesTablesVersion(SDMDevice *device);
// Reads and shows the adapter's firmware preload table version, then frees
// its record: 0, or the read's status.
uint32_t DisplayAdapterFwPreloadTablesVersion(SDMDevice *device);

// The update of every eligible port of the local device list from one file,
// each reported; the status of the last port updated (34 for a failure
// without a text of its own), 8 no ports, 1 or 13 the file.
uint32_t UpdateSerdesTableToAllHBAsFromFile(const char *path);

// Manufacturing forms (area kind 3): one port of chip family 12 (360 for any
// other port or kind), and every port of the list whose PCI subsystem device
// id is the filter (0xFFFF any): 360 when one failed, else the last status.
uint32_t ZMFGUpdateFCSerdesAreaFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t areaKind);
uint32_t ZMFGUpdateFCSerdesAreaFromFileToAllHBAs(const char *path, uint32_t areaKind, int ssdidFilter);

}  // extern "C"
