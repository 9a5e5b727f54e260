// Builders of flash images for the simulated adapters, made in code from the
// formats (the stand-in's image maker, zarudevo-mkimage, and the tests'
// fixtures use them):
//  - PCI expansion ROM images (legacy BIOS, FCode, PXE, EFI) with their PCI
//    data structures, and option-ROM chains of them;
//  - multiboot images that begin with an image layout table (region entries,
//    timestamp, card-type lists) followed by the components;
//  - a firmware update package header in front of an image.
// All multi-byte values are written little-endian. Each builder returns a
// fresh byte vector; the patch helpers change one in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zarudevo {
namespace images {

using Bytes = std::vector<uint8_t>;

// ---- PCI expansion ROM images ------------------------------------------

enum CodeType : uint8_t { kBios = 0, kFcode = 1, kPxe = 2, kEfi = 3 };

struct RomImageSpec {
  uint8_t codeType = kBios;
  uint16_t vendorId = 0x1D7A;
  uint16_t deviceId = 0x2532;     // 1, 2, 3 make a data image
  uint16_t units = 1;             // image length in 512-byte units (PCIR and, for BIOS, byte 2)
  uint16_t codeRevision = 0x0312; // major 3, minor 0x12
  uint16_t dataOffset = 0x60;     // where the PCI data structure lies in the image
  // BIOS images only: chip code at 0x09, type code at 0x14, "MODL" at 0x40
  // for a common image; the checksum byte is made right.
  std::string chipCode = "2532";
  uint8_t typeCode = 0x2F;
  bool commonBios = false;
};

// One image; last sets the last-image flag (indicator bit 7).
Bytes BuildRomImage(const RomImageSpec &spec, bool last);
// A chain of the images in order; the last one carries the last-image flag
// unless flagLast is false.
Bytes BuildOptionRomChain(const std::vector<RomImageSpec> &images, bool flagLast = true);
// A common chain of legacy BIOS (common "MODL" image), EFI and FCode images;
// biosTypeCode is the adapter type code of the BIOS image (0x40 fits the
// newer chips; a 2322 accepts only 0x1D and 0x1F).
Bytes BuildBiosEfiFcodeChain(uint16_t deviceId = 0x2532, uint8_t biosTypeCode = 0x40);
// Start offsets of the images of a chain built from these specs.
std::vector<size_t> ChainImageOffsets(const std::vector<RomImageSpec> &images);

// Offsets inside an image (and of its PCI data structure at dataOffset).
enum : size_t {
  kRomDataOffsetField = 0x18,
  kPcirVendor = 4,
  kPcirDevice = 6,
  kPcirImageLength = 16,
  kPcirCodeRevision = 18,
  kPcirCodeType = 20,
  kPcirIndicator = 21,
};
void Put16(Bytes &b, size_t offset, uint16_t value);
void Put32(Bytes &b, size_t offset, uint32_t value);
uint16_t Get16(const Bytes &b, size_t offset);
uint32_t Get32(const Bytes &b, size_t offset);
// Recomputes the checksum byte of the BIOS image at imageOffset.
void FixBiosChecksum(Bytes &b, size_t imageOffset);

// ---- Image layout table and multiboot image ----------------------------

struct IltRegionSpec {
  uint16_t regionType = 0x01;
  uint8_t version[3] = {1, 0, 0};
  Bytes payload;  // the component, laid after the table
  uint16_t cardTypeMask = 0;
  uint16_t chipRevision = 0;
};

struct IltCardEntry {
  uint16_t vendorId, deviceId, ssvid, ssdid;
};

struct IltCardList {
  uint16_t cardType = 0;  // 0 = the default list
  std::vector<IltCardEntry> entries;
};

struct IltSpec {
  std::string signature = "ZILT";  // four characters
  uint16_t tableVersion = 5;
  uint8_t imageVersion[3] = {12, 8, 51};
  uint8_t buildMonth = 3, buildDay = 14;
  uint16_t buildYear = 2024;
  uint8_t ffv[4] = {14, 2, 0, 7};
  uint8_t activationLevel = 1;
  std::vector<IltRegionSpec> regions;
  uint16_t tsYear = 2024, tsMonth = 3, tsDay = 15, tsHour = 10, tsMinute = 30;
  std::vector<IltCardList> cardLists;
  uint32_t componentAlign = 16;  // components start at multiples of this
};

// Table (header, regions, timestamp, card-type part) with a right checksum,
// followed by the components at the offsets its entries give.
Bytes BuildMultibootImage(const IltSpec &spec);
// Bytes of the table alone (tableLength of an image built from spec).
size_t IltTableLength(const IltSpec &spec);
// Offset of region entry i / of the timestamp entry in the table.
inline size_t IltRegionEntryOffset(size_t i) { return 32 * (i + 1); }
inline size_t IltTimestampOffset(size_t entries) { return 32 * entries; }
// Rewrites the table checksum (offset 8) over tableLength bytes.
void FixIltChecksum(Bytes &image);
// A typical spec: firmware (0x01, with a 32-bit word checksum), boot code
// (0x07, a BIOS/EFI/FCode chain) and one default card-type list.
IltSpec TypicalIltSpec(uint32_t firmwareBytes = 4096);

// Chip families whose update flows check an image's layout table against
// the adapter before writing it.
enum class IltFamily { kK9T, kOrvia, kTamra, kVarek, kDovo };
// The region codes a family's flow expects of an image, in the flow's order
// (K9T: 0x74 for chip revision 0x54, 0x97 for any other).
std::vector<uint16_t> IltFamilyExpectedCodes(IltFamily family, uint16_t chipRevision);
// The PCI device id of the family's adapters, as a card-type entry names it.
uint16_t IltFamilyDeviceId(IltFamily family);
// An image for one adapter of the family: a small component (revision 0,
// every card type) for each expected code except those the chip-revision
// check never accepts (0x67, 0x81), and one default card-type list holding
// the adapter's subsystem ids.
IltSpec FamilyIltSpec(IltFamily family, uint16_t chipRevision, uint16_t ssvid, uint16_t ssdid);
// The entry index of the first region of code in spec, or -1.
int IltRegionIndex(const IltSpec &spec, uint16_t code);

// Makes the 32-bit little-endian words of b[offset, offset + size) sum to 0
// by writing the word at checksumOffset (relative to offset).
void FixWord32Checksum(Bytes &b, size_t offset, size_t size, size_t checksumOffset);

// ---- Firmware images, multiboot files, board configuration -------------

// A RISC firmware image of big-endian 32-bit words in two segments (words1
// and words2 words, each at least 5 and 4), each summing to 0, with the
// identification text "VCX" + chip[3..4] + "xx Firmware" at byte 32.
Bytes BuildFirmwareImage(const std::string &chip = "VCX2532", uint32_t words1 = 64, uint32_t words2 = 32);
// Rewrites the checksum words (the last of each segment) of a firmware image
// so that both segments sum to 0 again.
void FixFirmwareChecksums(Bytes &fw);

struct MultibootFileSpec {
  uint16_t deviceId = 0x2532;
  size_t size = 0x100000;
  bool edcBlock = false;  // "ZEDC" at 0xC0000
  uint8_t fill = 0x00;    // every byte not otherwise given
  uint8_t biosTypeCode = 0x40;  // of the common BIOS image at 0
};
// A whole-flash file: a common BIOS/EFI/FCode chain at 0, firmware at
// 0x80000, the EDC firmware block at 0xC0000 (0x20000 bytes of 0xED after
// its signature) when asked.
Bytes BuildMultibootFile(const MultibootFileSpec &spec = MultibootFileSpec());

// An FC board configuration: signature "CBFw" (0x77464243), version, data
// length in words, subsystem ids, the per-port bytes, a right checksum.
Bytes BuildFcBoardConfig(uint32_t dataBytes = 0x1000, uint16_t ssvid = 0x1D7A, uint16_t ssdid = 0x0400);

// Puts the SVID marker with value svid at 0x1C of the BIOS image at offset
// and, when defaults is not empty, the default NVRAM block marker "ME" +
// "VCX " at blockOffset (from the image start) followed by the block bytes;
// recomputes the image checksum.
void PutBiosDefaults(Bytes &b, size_t offset, uint16_t svid, size_t blockOffset, const Bytes &defaults);

// ---- Firmware update package header ------------------------------------

// identifier 0 or 1 picks one of the two package header identifiers;
// headerSize is the PackageHeaderSize written (the header occupies that many
// bytes in front of the image; at least 36 + the version string).
Bytes WrapInPldmPackage(const Bytes &image, uint16_t headerSize = 0x120, int identifier = 0,
                        const std::string &version = "14.2.0.7");
// The 16 identifier bytes.
Bytes PldmIdentifier(int identifier);

}  // namespace images
}  // namespace zarudevo
