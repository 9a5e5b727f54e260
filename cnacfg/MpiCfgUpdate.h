// The MPI configuration of the earliest converged family: the version record
// of the adapter and of a data file, the template lookup, and saving region
// 0x41 to a data file and updating it from one.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// Adapter half, then file half.
typedef struct MpiCfgVersionHalf {
  uint8_t Table;  // byte 32 of the region the half was taken from
  uint8_t Zero;
  uint8_t Major;
  uint8_t Minor;
  uint8_t SubMinor;
} MpiCfgVersionHalf;
typedef struct MpiCfgVersion {
  MpiCfgVersionHalf Adapter;
  MpiCfgVersionHalf File;
} MpiCfgVersion;

MpiCfgVersion *GetMpiCfgVersion(void);
void FreeMpiCfgVersion(void);
uint32_t RetrieveMpiCfgFileVersion(SDMDevice *device, const uint8_t *buffer, uint32_t half);
uint32_t GetMpiCfgVersionFromBuffer(const uint8_t *buffer, uint32_t half);
uint32_t GetMpiCfgVersionFromAdapter(SDMDevice *device);
uint32_t GetMpiCfgVersionFromFile(SDMDevice *device, const char *path);
// Numeric comparison of the file half against the adapter half (major, then
// minor, then subminor): negative file older, 0 equal or no record,
// positive file newer.
int CompareMpiCfgVersion(void);
void PrintMpiCfgVersionFromAdapter(SDMDevice *device);
void PrintMpiCfgFileVersionFromFile(SDMDevice *device);

// The family's template in <install>/data (path holds 256 bytes): 0, or 194
// when it cannot be opened.
uint32_t FindMpiTemplateDir(char *path, uint32_t ssdid, uint32_t ssvid, int32_t vcxType);

uint32_t SaveMpiDataToFile(SDMDevice *device, const char *outputPath);
// With the user's message (text or XML). 0 or a status.
uint32_t SaveAdapterMpiCfgToDatFile(SDMDevice *device, const char *outputPath);
// 0, 201 (written, takes effect after a reboot) or a status; the flash is
// written only after the whole file compiled over the region's current
// content.
uint32_t UpdateAdapterMpiCfgFromDatFile(SDMDevice *device, const char *path);
uint32_t UpdateAllAdaptersWithMpiCfgFile(uint32_t region, const char *path);

}  // extern "C"
