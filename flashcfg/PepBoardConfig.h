// The PEP board configuration of the Varek (chip family 25) and Dovo (27)
// adapters: region 0xCF (0x106 on Dovo when the secondary image set is
// active), a signature, a four-part version and a 32-bit checksum word,
// exchanged as a data file read with keyword table B. The compile of a data
// file onto the adapter's copy, the update of one port, the manufacturing
// commands, and the version readers of an image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"
#include "flash/ConfigStamping.h"
#include "flashcfg/DataFileValidation.h"

extern "C" {

enum : uint32_t {
  PEP_BOARD_CONFIG_REGION = 0xCF,
  PEP_BOARD_CONFIG_REGION_SECONDARY = 0x106,
  PEP_BOARD_CONFIG_FILE_IMAGE_SIZE = 0x20000,  // buffer of a compiled file image
  PEP_BOARD_CONFIG_SUM_WORDS = 0x8000,         // words of the image check
};

// Versions major, minor, subminor, build (table bytes 7, 6, 5, 4).
struct PEPBrdCfgVersion {
  uint8_t Head[12];  // neither read nor written here
  uint8_t AdapterVersion[4];
  uint8_t FileVersion[4];
};
static_assert(sizeof(PEPBrdCfgVersion) == 20, "PEP board configuration version record");
static_assert(offsetof(PEPBrdCfgVersion, AdapterVersion) == 12, "adapter version");
static_assert(offsetof(PEPBrdCfgVersion, FileVersion) == 16, "file version");

// The region of the port's table.
uint32_t PepBoardConfigRegionOf(SDMDevice *device);

// Compiles the data file onto buffer (length bytes, the adapter's copy),
// the adapter's subsystem ids put into blank id fields, the checksum word
// computed at the file's checksum line; on chip family 27 the identity is
// then stamped. buffer changes only on success. 0; 1; 2; 8; 11 another
// board's ids; 13 empty, or cut short (its lines end before the table's
// data length field or before the last field that length counts); 15
// malformed line, a field past the buffer, a string over 128 bytes, no
// usable checksum line; 35 signature; 115; 22 the stamping's check failed.
uint32_t updatePEPBoardConfigBuffer(SDMDevice *device, const char *path, uint8_t *buffer, int length,
                                    uint32_t region);
// The compile itself for an adapter description; stamp (may be NULL) is
// the identity stamped afterwards (chip family 27).
uint32_t CompilePEPBoardConfigDataFile(const FwAreaAdapterInfo *adapter, const char *path, uint8_t *buffer,
                                       uint32_t length, const PEPBrdCfgAdapterInfo *stamp);
// The same compile without the identity stamping (region not used).
uint32_t GetPEPBoardConfigBufferFromFile(SDMDevice *device, const char *path, uint8_t *buffer, int length,
                                         uint32_t region);

// Reads the region, compiles, writes, reports. 0; 201 written, reboot
// needed; 8; 286; 121; 7; 1, 13 the file; the region's status; the
// compile's; 115; 211 the write failed.
uint32_t UpdatePEPBrdCfgFromDatFile(SDMDevice *device, const char *path);
// Area kind 7 or 8: chip family 25; 9: 27. 211 refusals, else the update's.
uint32_t ZMFGUpdatePEPBoardConfigFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t areaKind);
// Every matching port (ssdidFilter 0xFFFF: all). 8 no ports; 1, 13 the
// file; 211 any update failed; else the last update's status (0 none).
uint32_t ZMFGUpdatePEPBoardConfigFromFileToAllHBAs(const char *path, uint32_t areaKind, int ssdidFilter);

// The version of an image of size bytes: valid when its signature passes
// and its first words (0x8000, or as many as it holds) sum to 0. 0 stored
// (adapter slot for the two adapter reads, file slot for the file read); 0
// and the record untouched for a null image; 22 invalid (record untouched).
uint32_t GetAdapterPEPBrdCfgVersion(const uint8_t *image, uint32_t size, PEPBrdCfgVersion *record);
uint32_t GetDovoAdapterPEPBrdCfgVersion(const uint8_t *image, uint32_t size, PEPBrdCfgVersion *record);
uint32_t GetPEPBrdCfgVersionFromFile(const uint8_t *image, uint32_t size, PEPBrdCfgVersion *record);

// Compiles a data file onto a zero-filled image and stores its version in
// the file slot. 0; 8; 121; 135 no path; 1, 13 the file; 115 no memory; the
// compile's status; 22 the image fails its check.
uint32_t ReadPEPBoardConfigBufferFromFile(SDMDevice *device, const char *path, PEPBrdCfgVersion *record);

}  // extern "C"
