// Builders of the components a multiboot image carries and of PCI VPD
// images, made in code from their formats (the stand-in's image maker and the
// tests' fixtures use them):
//  - RISC firmware with its 120-byte header (big-endian words);
//  - EDC PHY and MPI firmware with their 36-byte header;
//  - trailer-signed tables (CRBinit, pegtune, bootloader) and the K9T
//    firmware block, each with a 32-bit word sum of 0;
//  - MPI configuration parameters with their header checksum;
//  - the flash layout table locator;
//  - VPD images (identifier string, read-only area with "RV", end tag).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/zarudevo/flash_image_builders.h"

namespace zarudevo {
namespace images {

// Makes the whole legacy BIOS image at imageOffset sum to 0 by its last byte.
void FixBiosImageSum(Bytes &b, size_t imageOffset);

// size bytes (at least 120) of RISC firmware with version words 4-6 and the
// attributes word 8.
Bytes BuildRiscFirmware(const uint8_t version[3], uint32_t attributes, size_t size = 512);
// EDC (edc) or MPI firmware: cookie, version in word 4, kind word 8.
Bytes BuildMpiStyleFirmware(bool edc, const uint8_t version[3], size_t size = 256);
// A component ending in a trailer with the signature and version, whose
// 32-bit words sum to 0 (length a multiple of 4, at least 64).
Bytes BuildTrailerComponent(uint32_t signature, const uint8_t version[3], size_t length = 256);
// K9T firmware block: signature, version, the summed length at byte 12.
Bytes BuildK9TFirmwareBlock(const uint8_t version[3], size_t length = 256);
// MPI configuration parameters of length bytes (at least 1280) with a
// header checksum over the first 1280 bytes.
Bytes BuildMpiConfigParams(uint32_t version, size_t length = 2048);
// A flash layout table locator ("ZFLT", the offset halves, words summing to 0).
Bytes BuildFltLocator(uint32_t tableOffset = 0x00200000);

// A PEP firmware or SoftROM component: version bytes (most significant
// first) at 79, 78, 77, 76.
Bytes BuildPepComponent(const uint8_t version[4], size_t size = 128);
// A board configuration, firmware preload area or PCIe SerDes component:
// version bytes (most significant first) at 7, 6, 5, 4.
Bytes BuildConfigComponent(const uint8_t version[4], size_t size = 64);
// A signature region ("08KS" at 0 and, unless withTail is false, at 388;
// version parts third, second, first at 5, 6, 7; the 32-bit words over
// coveredLength (0: the whole region) summing to 0 by the word at 8).
Bytes BuildSignatureRegion(const uint8_t version[3], size_t size = 512, bool withTail = true,
                           uint32_t coveredLength = 0);
// A boot code chain (BIOS, EFI, FCode images of the device id) whose code
// revisions are base, base + 0x0101, base + 0x0202.
Bytes BuildBootCodeChain(uint16_t deviceId, uint16_t base = 0x0312);

// Component families: each one's dispatcher checks its own region codes.
enum class ComponentFamily { kEarliest, kK9T, kOrvia, kTamra, kVarek, kDovo };
// A multiboot image spec holding one valid component for every region code
// the family checks (and those it accepts unchecked), every region entry
// announcing its component's version, every entry for all card types and
// chip revisions, one default card-type list of (vendor 0x1D7A, deviceId,
// 0x1D7A, 0x0150). deviceId is the adapter's PCI device id: the boot code
// type of the Varek and Dovo boot codes.
IltSpec ComponentFamilySpec(ComponentFamily family, uint16_t deviceId = 0x2261);

// A VPD image: identifier string, read-only area of the fields (keyword,
// data) followed by "RV" with a right checksum byte and the given padding,
// then the end tag. withRv false leaves "RV" out.
struct VpdField {
  std::string keyword;
  std::string data;
};
Bytes BuildVpd(const std::string &identifier, const std::vector<VpdField> &fields, bool withRv = true,
               const std::vector<VpdField> &fieldsAfterRv = {});
// 0 when the bytes from 0 through the RV checksum byte sum to 0.
uint8_t VpdChecksumSum(const Bytes &vpd);

// A configuration table the dual-bank stampers accept: signature, version
// bytes 4-7, the checksum word at 8 and the data length in words at 12.
Bytes StampableConfigTable(uint32_t signature, uint32_t words = 0x50);

// An FC board configuration region of the newest family (size bytes, at
// least 0x1300): the board part (0x1200 bytes, SFP poll time at 0x1C0,
// data bytes from `fill`) and the SerDes part after it, each summing to 0.
Bytes DovoBoardConfigRegion(uint32_t size, uint8_t pollTime, uint8_t fill);

// A multiboot image spec of the 32 Gb (kVarek) or 64 Gb (kDovo) family for
// one board (PCI device id, subsystem vendor 0x1D7A and subsystem id), as a
// board maker ships it: every component valid and, on the 64 Gb family, the
// configuration tables stampable, the FC board configuration and the PEP
// board configuration (its 0x110-byte table, then zeros) each filling the
// default region of the simulated board (0x20000 bytes: all that the PEP
// version check sums).
IltSpec ShippedBoardImageSpec(ComponentFamily family, uint16_t deviceId, uint16_t subsystem);

}  // namespace images
}  // namespace zarudevo
