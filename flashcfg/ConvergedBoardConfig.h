// The board configuration region (0x71) of the converged adapters in its two
// layouts (K9T generation: 4096 bytes handled, checksum at 0xFFC; Orvia and
// Tamra: 20480 bytes, checksum at 0x1C): checksums, updates from a data file
// that keep the board's own MAC addresses, and saves through a template.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// Two's complement of the word sum below size with the word at 0xFFC taken
// as 0 (set to 0 when the buffer holds it); not stored.
uint32_t ComputeBrdConfigChecksum(uint8_t *buffer, uint32_t size);
// 0 for a zero checksum word or a consistent buffer, else the word sum; the
// buffer leaves with its correct checksum.
uint32_t ValidateBrdConfigChecksum(uint8_t *buffer, uint32_t size);
// 0 when the word at offset was the buffer's checksum, else 14; the buffer
// leaves with its correct checksum.
uint32_t ValidateOrviaBrdConfigChecksum(uint8_t *buffer, uint32_t size, uint32_t offset);

// The flash image's MAC slots into the new image: 0-7 (K9T), 0-15 (Orvia).
void PreserveBrdConfigData(uint8_t *newImage, const uint8_t *flashImage);
void PreserveBrdConfigData_orvia(uint8_t *newImage, const uint8_t *flashImage);

// K9T-layout updates: subsystem ids checked (chip families 16-18, region
// 0x71), the magic word checked (16-18, 0x71), and the feature
// configuration region 0xA6 of families 21 and 24. 0; 201 written, reset
// disabled (UpdateK9TAdapterBrdCfgFromDatFile: also 201); 1, 13 the file;
// 5 the file is for another board; 7; 8; 14; 115; 121; 286; 470 the write
// failed; the compile's, region size or read status. Nothing is written on
// any failure.
uint32_t UpdateAdapterBrdCfgFromDatFile(SDMDevice *device, const char *path);
uint32_t UpdateK9TAdapterBrdCfgFromDatFile(SDMDevice *device, const char *path);
uint32_t UpdateAdapterFeatureConfigFromDatFile(SDMDevice *device, const char *path);

// Orvia-layout updates (families 21 and 24; Tamra 26): 0; 1801 the write
// failed; otherwise as the K9T-layout updates.
uint32_t UpdateOrviaAdapterBrdCfgFromDatFile(SDMDevice *device, const char *path);
uint32_t UpdateTamraAdapterBrdCfgFromDatFile(SDMDevice *device, const char *path);

// Compiles an Orvia board configuration data file onto buffer (size bytes;
// changed only when the whole file compiles). 0; 8; 1; 2; 13; 15; 115.
uint32_t updateOrviaBoardConfigBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size,
                                      uint32_t region);

// Save of the K9T layout through <install>/data/brdcfg.dat: 0; 7; 8; 121;
// 194 no template; the region's or the writer's status.
uint32_t SaveBrdCfgDataToFile(SDMDevice *device, const char *outputPath);
// The command around it, reporting each status with its text.
uint32_t SaveAdapterBrdCfgToDatFile(SDMDevice *device, const char *outputPath);
// Save of region 0x71 (bcf_cna_orvia.dat) or 0xBA (serdes_table_orvia.dat)
// of a family 21 or 24 adapter: 0; 7; 8; 35 another region; 121; 286; the
// region's or the writer's status.
uint32_t SaveOrviaAdapterBrdCfgToDatFile(SDMDevice *device, const char *outputPath, uint32_t region);

}  // extern "C"
