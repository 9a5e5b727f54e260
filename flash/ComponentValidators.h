// Validators of the single components of a multiboot image, each reached
// through its image layout table entry: RISC, EDC PHY and MPI firmware
// headers, the trailer-signed bootloader, CRBinit and pegtune components,
// the NIC firmware block and the MPI configuration parameters. Each checks
// the component's signature, checksum and version against its entry and
// stores the version in the image half of an SFlashImageVersion record.
// 1 valid, 0 not valid, unless said otherwise.
//
// Every function that takes the image takes its length in bytes last: a
// component whose offset and length do not lie inside the image is not
// valid, and nothing outside the image is read. Functions that start from a
// component take the component's length in bytes last.
#pragma once

#include <cstddef>
#include <cstdint>

#include "flash/FlashImageVersion.h"
#include "flash/ImageLayoutTable.h"

extern "C" {

enum : uint32_t {
  RISC_FW_HEADER_SIZE = 120,
  RISC_FW_ATTR_FCOE_EARLY = 8,  // attribute codes of the firmware kinds
  RISC_FW_ATTR_FCOE = 16,
  RISC_FW_ATTR_FC = 32,
  RISC_FW_ATTR_VAREK = 64,
  EDC_FW_HEADER_SIZE = 36,  // shared with the MPI firmware header
  EDC_FW_COOKIE = 0x5555BBBB,
  EDC_FW_SUPPORTED = 0x20000008,
  MPI_FW_SUPPORTED = 0x10000008,
  COMPONENT_TRAILER_SIZE = 32,
  CRBINIT_SIGNATURE = 0x40400000,
  PEGTUNE_SIGNATURE = 0x40400001,
  BOOTLOADER_SIGNATURE = 0x40400002,
  NIC_FW_SIGNATURE = 0x40400003,
  NIC_FW_HEADER_SIZE = 16,
  BOOTLOADER_FIXED_SIZE = 0x20000,  // also the pegtune component
  PEGTUNE_FIXED_SIZE = 0x20000,
  CRBINIT_FIXED_SIZE = 0x4000,
  MPI_CFG_SIGNATURE = 0x5555AAAA,
  MPI_CFG_CHECKED_BYTES = 1280,
  MPI_CFG_WORK_BUFFER = 0x10000,
  CHIP_REVISION_GATE = 0x53,     // revisions up to this one skip the revision-bound checks
  CRBINIT_ADAPTER_INVALID = 22,  // GetAdapterCRBinitVersion
};

// The first 120 bytes of a RISC firmware component; its words are big-endian:
// major, minor, subminor version at 16, 20, 24, the attribute code at 32.
struct RiscFirmwareHeader {
  uint8_t bytes[RISC_FW_HEADER_SIZE];
};

// The MPI configuration parameters header (little-endian).
struct __attribute__((packed)) MpiCfgParamsHeader {
  uint32_t signature;  // 0x5555AAAA
  uint32_t checksum;   // of the first 1280 bytes, taken with this word as 0
  uint32_t headerSize;
  uint32_t dataSize;
  uint32_t port0Offset;
  uint32_t port1Offset;
  uint16_t ssvid;
  uint16_t ssdid;
  uint32_t version;  // byte 2 major, byte 1 minor, byte 0 subminor
};
static_assert(sizeof(MpiCfgParamsHeader) == 32, "MPI configuration header is 32 bytes");
static_assert(offsetof(MpiCfgParamsHeader, ssvid) == 24, "ssvid");
static_assert(offsetof(MpiCfgParamsHeader, version) == 28, "version");

// The component of a region entry: 1 with its start and length when it lies
// inside the image, else 0 (also for a null image or entry).
int ILT_GetRegionComponent(const uint8_t *image, const ILT_Region_t *region, uint32_t imageLength,
                           const uint8_t **component, uint32_t *length);
// Copies the region's component into dst (which holds at least the region's
// length): 0; -1 without a region entry or for a component outside the image.
int GetSpecificImageComponentInBuffer(uint8_t *dst, const uint8_t *image, const ILT_Region_t *region,
                                      uint32_t imageLength);

// RISC firmware.
int GetFirmwareHeader(RiscFirmwareHeader *header, const uint8_t *component, uint32_t length);
uint32_t GetRiscHeaderWord(const RiscFirmwareHeader *header, uint32_t offset);
void GetRiscVersion(SFlashImageVersion *record, const RiscFirmwareHeader *header);
void PrintFirmwareHeader(const RiscFirmwareHeader *header);
// The region's three version bytes equal the header's version words and its
// attribute code equals code (8 for ValidateFirmware).
int ValidateFirmware(const ILT_Region_t *region, const RiscFirmwareHeader *header);
int ValidateFirmwareGeneric(const ILT_Region_t *region, uint32_t code, const RiscFirmwareHeader *header);
int ValidateRiscFirmwareImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                              uint32_t imageLength);
int ValidateRiscFirmwareImageGeneric(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                                     uint32_t code, uint32_t imageLength);

// EDC PHY and MPI firmware (36-byte header, version bytes 17 to 19).
int GetEdcFirmwareHeader(uint8_t *header, const uint8_t *component, uint32_t length);
int GetMpiFirmwareHeader(uint8_t *header, const uint8_t *component, uint32_t length);
void GetEdcFirmwareVersion(SFlashImageVersion *record, const uint8_t *header);
void GetMpiFirmwareVersion(SFlashImageVersion *record, const uint8_t *header);
void PrintEdcFirmwareHeader(const uint8_t *header);
void PrintMpiFirmwareHeader(const uint8_t *header);
int ValidateEdcFirmware(const ILT_Region_t *region, const uint8_t *header);
int ValidateMpiFirmware(const ILT_Region_t *region, const uint8_t *header);
int ValidateEdcFirmwareImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                             uint32_t imageLength);
int ValidateMpiFirmwareImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                             uint32_t imageLength);

// Trailer-signed components: signature and version in the last 32 bytes, the
// component's 32-bit words summing to 0. The fixed variants take the
// component as its fixed size (it must be at least that long); the Generic
// ones as the region's length (at least 32 bytes).
int ValidateBootloader(const uint8_t *component, const ILT_Region_t *region, SFlashImageVersion *record,
                       uint32_t length);
int ValidateCRBinit(const uint8_t *component, const ILT_Region_t *region, SFlashImageVersion *record, uint32_t length);
int ValidatePegtune(const uint8_t *component, const ILT_Region_t *region, SFlashImageVersion *record, uint32_t length);
int ValidateBootloaderGeneric(const uint8_t *component, const ILT_Region_t *region, SFlashImageVersion *record,
                              uint32_t length);
int ValidateCRBinitGeneric(const uint8_t *component, const ILT_Region_t *region, SFlashImageVersion *record,
                           uint32_t length);
int ValidatePegtuneGeneric(const uint8_t *component, const ILT_Region_t *region, SFlashImageVersion *record,
                           uint32_t length);
// Fixed variants behind the chip-revision gate: an entry bound to another
// revision, or to one of 0x53 or below, passes unchecked; no entry passes.
int ValidateBootloaderImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                            uint16_t chipRev, uint32_t imageLength);
int ValidateCRBinitImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record, uint16_t chipRev,
                         uint32_t imageLength);
int ValidatePegtuneImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record, uint16_t chipRev,
                         uint32_t imageLength);
// Generic variants: no entry is not valid.
int ValidateBootloaderImageGeneric(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                                   uint32_t imageLength);
int ValidateCRBinitImageGeneric(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                                uint32_t imageLength);
int ValidatePegtuneImageGeneric(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                                uint32_t imageLength);
// A CRBinit region read from the adapter (at least 0x4000 bytes): 0 with its
// version in the adapter half of the record, else 22.
int GetAdapterCRBinitVersion(const uint8_t *regionBuffer, SFlashImageVersion *record, uint32_t length);

// NIC firmware: signature 0x40400003 and the 32-bit word checksum over the
// length at byte 12, which must lie inside the component.
int ValidateK9TFirmware(const uint8_t *component, const ILT_Region_t *region, SFlashImageVersion *record,
                        uint32_t length);
int ValidateNicFirmware(const uint8_t *component, const ILT_Region_t *region, SFlashImageVersion *record,
                        uint32_t length);
// No entry is not valid; an entry (0x74 or 0x97) bound to the adapter's
// revision above 0x53, or bound to none, is checked; any other passes.
int ValidateK9TFirmwareImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                             uint16_t chipRev, uint32_t imageLength);
int ValidateNicFirmwareImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                             uint32_t imageLength);

// MPI configuration parameters. A component longer than the 64 KiB work
// buffer is not valid.
int GetMpiCfgParamsHeader(MpiCfgParamsHeader *header, const uint8_t *component, uint32_t length);
void GetMpiCfgParamsVersion(SFlashImageVersion *record, const MpiCfgParamsHeader *header);
void PrintMpiCfgParamsHeaderInfo(const MpiCfgParamsHeader *header);
int ValidateMpiCfgParamsSignature(const ILT_Region_t *region, const MpiCfgParamsHeader *header);
// The two's complement of the 32-bit sum of the buffer's first 1280 bytes,
// taken with the checksum word as 0, equals the header's checksum (length
// at least 1280).
int VerifyMpiCfgParamsHeaderChkSum(const uint8_t *buffer, uint32_t length, const MpiCfgParamsHeader *header);
int ValidateMpiConfigParamImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                                uint32_t imageLength);

}  // extern "C"
