// PCI expansion ROM images (boot code: BIOS, FCode, PXE, EFI) and the chains
// they form in image files and in the boot code flash regions.
//
// Each image starts with the ROM header (0x55 0xAA, the offset of its PCI
// data structure at 0x18); the data structure ("PCIR") gives ids, length in
// 512-byte units, code type and the last-image flag. The next image starts
// at the current one's start plus its length.
//
// Every function that starts from an image takes the number of bytes from
// that image to the end of its buffer (size) and reads nothing past it; the
// field accessors take a record already found inside the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" {

struct __attribute__((packed)) PciRomHeader {
  uint8_t signature[2];  // 0x55 0xAA
  uint8_t reserved[0x16];
  uint16_t dataOffset;  // PCI data structure, from the image start
};
static_assert(sizeof(PciRomHeader) == 0x1A, "ROM header");
static_assert(offsetof(PciRomHeader, dataOffset) == 0x18, "data offset");

struct __attribute__((packed)) PciDataStructure {
  uint8_t signature[4];  // "PCIR"
  uint16_t vendorId;
  uint16_t deviceId;  // 1, 2, 3: data images; anything else a driver image
  uint16_t deviceListOffset;
  uint16_t length;  // of this structure
  uint8_t revision;
  uint8_t classCode[3];
  uint16_t imageLength;   // of 512 bytes
  uint16_t codeRevision;  // byte 19 major, byte 18 minor
  uint8_t codeType;       // PCI_CODE_TYPE_*
  uint8_t indicator;      // bit 7: last image of the chain
  uint16_t reserved;
};
static_assert(sizeof(PciDataStructure) == 24, "PCI data structure");
static_assert(offsetof(PciDataStructure, vendorId) == 4, "vendor id");
static_assert(offsetof(PciDataStructure, deviceId) == 6, "device id");
static_assert(offsetof(PciDataStructure, length) == 10, "structure length");
static_assert(offsetof(PciDataStructure, imageLength) == 16, "image length");
static_assert(offsetof(PciDataStructure, codeRevision) == 18, "code revision");
static_assert(offsetof(PciDataStructure, codeType) == 20, "code type");
static_assert(offsetof(PciDataStructure, indicator) == 21, "indicator");

enum {
  PCI_CODE_TYPE_BIOS = 0,
  PCI_CODE_TYPE_FCODE = 1,
  PCI_CODE_TYPE_PXE = 2,
  PCI_CODE_TYPE_EFI = 3,
  PCI_LAST_IMAGE_FLAG = 0x80,
  PCI_ROM_UNIT = 512,
  PCI_VENDOR_ID_MAKER = 0x1D7A,
  PCI_NIC_ANY_DEVICE_ID = 0x8030,  // passes every NIC device id comparison
  // Results of the chain updaters (shared with the image patchers).
  PCI_UPDATE_PATCH_FAILED = 9,
  PCI_UPDATE_SSID_MISMATCH = 10,
  PCI_UPDATE_BAD_CHECKSUM = 12,
  PCI_UPDATE_INVALID_CHAIN = 22,
  // validate_nic_pci_headers_helper2
  PCI_NIC_NO_DATA_STRUCTURE = 31,
  PCI_NIC_DEVICE_MISMATCH = 10,
};

// Field accessors (no failure results).
uint16_t zdpci_chg_endian(const uint8_t *bytes, int width);
// The first strlen(text) bytes equal the text.
bool CompareSignature(const void *buffer, const char *text);
uint16_t GetDataOffset(const PciRomHeader *header);
uint16_t GetDataLength(const PciDataStructure *data);
uint32_t GetImageLength(const PciDataStructure *data);
bool IsVendorImage(const PciDataStructure *data);
bool IsDriverImage(const PciDataStructure *data);
bool IsBiosImage(const PciDataStructure *data);
bool IsFcodeImage(const PciDataStructure *data);
bool IsPXEImage(const PciDataStructure *data);
bool IsEfiImage(const PciDataStructure *data);
bool IsLastImage(const PciDataStructure *data);

// The image's data structure when the ROM header and the whole data
// structure lie inside size bytes and the structure says "PCIR"; else NULL.
// requireRomSignature 0 skips the 0x55 0xAA test.
const PciDataStructure *PciRomFindDataStructure(const uint8_t *image, size_t size, int requireRomSignature);

// Tests on an image start.
int IsThisPciImage(const uint8_t *image, size_t size);
int IsBiosRomImage(const uint8_t *image, size_t size);
int IsEfiRomImage(const uint8_t *image, size_t size);
int IsFcodeRomImage(const uint8_t *image, size_t size);
int IsLastRomImage(const uint8_t *image, size_t size);
int IsPxeRomImage(const uint8_t *image, size_t size);
// Image length in bytes when both signatures are present, else 0.
uint32_t GetRomImageLength(const uint8_t *image, size_t size);
int GetHeaderAndData(const uint8_t *image, size_t size, const PciRomHeader **header,
                     const PciDataStructure **data);
char validate_nic_pci_headers_helper2(const uint8_t *image, size_t size, uint16_t deviceId);

// Chain functions (image = the first image of a chain of size bytes). A chain
// must reach an image with the last-image flag, each image lying wholly
// inside the buffer; anything else is an invalid chain.
const uint8_t *GetBootCodeEnd(const uint8_t *image, size_t size);
int GetFileImageHeader(FILE *file, uint8_t *header32, uint8_t *data32, long offset);
void PrintDataStructure(const PciRomHeader *header, const PciDataStructure *data, int index);
int UpdateAllPciHeaders(uint8_t *image, size_t size, uint32_t ssvid, uint32_t ssdid, uint16_t deviceId,
                        const char *model);
int UpdateiSCSIPciHeaders(uint8_t *image, size_t size, uint32_t ssvid, uint32_t ssdid, uint16_t deviceId,
                          const char *model);
int ValidateFCoEPciHeaders(const uint8_t *image, size_t size, uint16_t deviceId);
int ValidateiSCSIPciHeaders(const uint8_t *image, size_t size, uint16_t deviceId);
int ValidateNICPciHeaders(const uint8_t *image, size_t size, uint16_t deviceId);
int ValidateNICPartitionPciHeaders(const uint8_t *image, size_t size, uint16_t deviceId);

}  // extern "C"
