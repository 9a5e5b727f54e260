// Validators of the single components of a converged multiboot image, each
// reached through its image layout table entry: firmware headers, the small
// trailer-signed tables, the K9T firmware block, the MPI configuration
// parameters and the flash layout table locator. Each records the component's
// version in the ZdfuImageVersions record; 1 valid, 0 invalid.
//
// image is the whole image buffer of size bytes; a component that does not
// lie inside it is invalid. Functions that start from a component take the
// bytes it holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cnaflash/zdfu/ZdfuFrame.h"
#include "flash/ImageLayoutTable.h"

extern "C" {

enum : uint32_t {
  ZDFU_RISC_HEADER_SIZE = 120,
  ZDFU_MPI_HEADER_SIZE = 36,
  ZDFU_TRAILER_SIZE = 32,
  ZDFU_FLT_LOCATOR_SIZE = 16,
  ZDFU_EDC_COOKIE = 0x5555BBBB,
  ZDFU_EDC_KIND = 0x20000008,
  ZDFU_MPI_KIND = 0x10000008,
  ZDFU_CRBINIT_SIGNATURE = 0x40400000,
  ZDFU_PEGTUNE_SIGNATURE = 0x40400001,
  ZDFU_BOOTLOADER_SIGNATURE = 0x40400002,
  ZDFU_K9T_FIRMWARE_SIGNATURE = 0x40400003,
  ZDFU_MPI_CFG_SIGNATURE = 0x5555AAAA,
  ZDFU_MPI_CFG_CHECKED_BYTES = 1280,
  ZDFU_MPI_CFG_WORK_BUFFER = 64 * 1024,
};

// The MPI configuration parameters header (little-endian).
struct __attribute__((packed)) ZdfuMpiCfgParamsHeader {
  uint32_t signature;  // 0x5555AAAA
  uint32_t checksum;   // of the first 1280 bytes
  uint32_t headerSize;
  uint32_t dataSize;
  uint32_t port0Offset;
  uint32_t port1Offset;
  uint16_t ssvid;
  uint16_t ssdid;
  uint32_t version;  // byte 2 major, byte 1 minor, byte 0 sub-minor
};
static_assert(sizeof(ZdfuMpiCfgParamsHeader) == 32, "MPI configuration header");
static_assert(offsetof(ZdfuMpiCfgParamsHeader, ssvid) == 24, "ssvid");
static_assert(offsetof(ZdfuMpiCfgParamsHeader, version) == 28, "version");

// The component of a region entry: 1 with its start and length when it lies
// inside the image, else 0.
int zdfuGetComponent(const uint8_t *image, size_t size, const ILT_Region_t *region, const uint8_t **component,
                     size_t *length);

// Flash layout table locator ("ZFLT", eight 16-bit words summing to 0).
int zdfuValidateFLTLocator(const uint8_t *locator, size_t size);
int zdfuValidateK9TFLTLocator(const uint8_t *locator, size_t size);

// RISC firmware (header words stored big-endian).
int zdfuGetFirmwareHeader(uint8_t *header, const uint8_t *source, size_t size);
void zdfuGetRiscVersion(ZdfuImageVersions *record, const uint8_t *header);
void zdfuPrintFirmwareHeader(const uint8_t *header);
int zdfuValidateFirmware(const ILT_Region_t *region, uint32_t attributes, const uint8_t *header);
int zdfuValidateRiscFirmwareImage(const uint8_t *image, size_t size, const ILT_Region_t *region,
                                  ZdfuImageVersions *record, uint32_t attributes);

// EDC PHY and MPI firmware.
int zdfuGetEdcFirmwareHeader(uint8_t *header, const uint8_t *source, size_t size);
int zdfuGetMpiFirmwareHeader(uint8_t *header, const uint8_t *source, size_t size);
void zdfuGetEdcFirmwareVersion(ZdfuImageVersions *record, const uint8_t *header);
void zdfuGetMpiFirmwareVersion(ZdfuImageVersions *record, const uint8_t *header);
void zdfuPrintEdcFirmwareHeader(const uint8_t *header);
void zdfuPrintMpiFirmwareHeader(const uint8_t *header);
int zdfuValidateEdcFirmware(const ILT_Region_t *region, const uint8_t *header);
int zdfuValidateMpiFirmware(const ILT_Region_t *region, const uint8_t *header);
int zdfuValidateEdcFirmwareImage(const uint8_t *image, size_t size, const ILT_Region_t *region,
                                 ZdfuImageVersions *record);
int zdfuValidateMpiFirmwareImage(const uint8_t *image, size_t size, const ILT_Region_t *region,
                                 ZdfuImageVersions *record);

// Trailer-signed components: signature and version in the last 32 bytes,
// 32-bit words summing to 0.
int zdfuValidateBootloader(const uint8_t *component, const ILT_Region_t *region, ZdfuImageVersions *record,
                           size_t length);
int zdfuValidateCRBinit(const uint8_t *component, const ILT_Region_t *region, ZdfuImageVersions *record,
                        size_t length);
int zdfuValidatePegtune(const uint8_t *component, const ILT_Region_t *region, ZdfuImageVersions *record,
                        size_t length);
int zdfuValidateBootloaderImage(const uint8_t *image, size_t size, const ILT_Region_t *region,
                                ZdfuImageVersions *record);
int zdfuValidateCRBinitImage(const uint8_t *image, size_t size, const ILT_Region_t *region,
                             ZdfuImageVersions *record);
int zdfuValidatePegtuneImage(const uint8_t *image, size_t size, const ILT_Region_t *region,
                             ZdfuImageVersions *record);

// K9T firmware block: signature, version, a length at byte 12 over which the
// 32-bit words sum to 0 (it must lie inside size bytes).
int ValidateK9TFirmwareBlock(const uint8_t *component, size_t size, ZdfuImageVersions *record);
int zdfuValidateK9TFirmwareBuffer(const uint8_t *component, size_t size);
int zdfuValidateK9TFirmwareImage(const uint8_t *image, size_t size, const ILT_Region_t *region,
                                 ZdfuImageVersions *record);

// MPI configuration parameters. A component above 64 KiB is invalid.
int zdfuGetMpiCfgParamsHeader(ZdfuMpiCfgParamsHeader *header, const uint8_t *source, size_t size);
void zdfuGetMpiCfgParamsVersion(ZdfuImageVersions *record, const ZdfuMpiCfgParamsHeader *header);
void zdfuPrintMpiCfgParamsHeaderInfo(const ZdfuMpiCfgParamsHeader *header);
int zdfuVerifyMpiCfgParamsHeaderChkSum(const uint8_t *buffer, size_t length, const ZdfuMpiCfgParamsHeader *header);
int zdfuValidateMpiCfgParamsSignature(const ILT_Region_t *region, const ZdfuMpiCfgParamsHeader *header);
int zdfuValidateMpiConfigParamImage(const uint8_t *image, size_t size, const ILT_Region_t *region,
                                    ZdfuImageVersions *record);

// Region entries (chip revision 0 or the given one, card type mask matching)
// as an 8-bit count; an entry that cannot be read sets the count to -1.
uint8_t zdfuHowManyImagesForCardType(const uint8_t *image, size_t size, int cardType, uint16_t chipRevision);
// Copies the source table (tableLength bytes) into out, stamps its time-stamp
// entry with the local time and renews its checksum: 1; 0 when the table, its
// time-stamp entry or the copy do not lie inside the buffers.
int zdfuUdpateTimeStamp(uint8_t *out, size_t outSize, const uint8_t *source, size_t sourceSize);

}  // extern "C"
