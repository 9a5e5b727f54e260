// Chains of PCI expansion ROM images in the boot-code components of the
// flash-update library: tests on a ROM header and a PCI data structure, the
// walk to the end of a chain, the checks of a chain against an adapter and
// the stamping of every image of a chain for an adapter.
//
// Every function that starts from an image takes the number of bytes from
// that image to the end of its buffer (size). A chain is walked image by
// image; it must reach an image marked last, each image lying wholly inside
// the buffer with a length other than 0; anything else breaks the chain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "flash/PciRom.h"

extern "C" {

enum : uint32_t { ZDFU_PCI_BROKEN_CHAIN = 22 };

// Tests on a PCI data structure.
int zdfuIsVendorImage(const PciDataStructure *data);
int zdfuIsDriverImage(const PciDataStructure *data);
int zdfuIsBIOSImage(const PciDataStructure *data);
int zdfuIsBiosImage(const PciDataStructure *data);
int zdfuIsFcodeImage(const PciDataStructure *data);
int zdfuIsEfiImage(const PciDataStructure *data);
int zdfuIsPXEImage(const PciDataStructure *data);  // code type 0 or 2
int zdfuIsLastImage(const PciDataStructure *data);

uint16_t zdfuGetDataOffset(const PciRomHeader *header);
uint16_t zdfuGetDataLength(const PciDataStructure *data);
uint32_t zdfuGetImageLength(const PciDataStructure *data);
// 1 when the buffer starts with the text's characters.
int zdfuCompareSignature(const void *buffer, const char *signature);

// Tests on an image start.
int zdfuIsBootImageHeader(const uint8_t *image, size_t size);
int zdfuIsBIOSImageHeader(const uint8_t *image, size_t size);
int zdfuIsEfiImageHeader(const uint8_t *image, size_t size);
int zdfuIsFcodeImageHeader(const uint8_t *image, size_t size);
int zdfuIsPXEImageHeader(const uint8_t *image, size_t size);  // "PCIR" only
int zdfuIsLastImageHeader(const uint8_t *image, size_t size);
uint32_t zdfuGetImageHeaderLength(const uint8_t *image, size_t size);
int zdfuImageDeviceIdDiffers(const uint8_t *image, size_t size, uint16_t deviceId);

// 1 for a boot image; *header is always set, *data when the data structure
// lies inside the buffer.
int zdfuGetHeaderAndData(const uint8_t *image, size_t size, const PciRomHeader **header,
                         const PciDataStructure **data);
// Just past the image marked last, or none when the chain breaks first.
const uint8_t *zdfuGetBootCodeEnd(const uint8_t *image, size_t size);
void zdfuPrintDataStructure(const uint8_t *image, const PciDataStructure *data, int number);
int zdfuGetFileImageHeader(FILE *file, uint8_t *header32, uint8_t *data32, long offset);

// 1 when the chain is good for the adapter, else 0.
int zdfuValidateFCoEPciHeaders(const uint8_t *image, size_t size, uint16_t deviceId);
int zdfuValidateiSCSIPciHeaders(const uint8_t *image, size_t size, uint16_t deviceId);
int zdfuValidateNICPciHeaders(const uint8_t *image, size_t size, uint16_t deviceId);
int zdfuValidateNICPartitionPciHeaders(const uint8_t *image, size_t size, uint16_t deviceId);

// Stamps every image of the chain for the adapter: 0, 22 broken chain, or
// the status of the first stamper or check that fails.
uint32_t zdfuUpdateAllPciHeaders(uint8_t *image, size_t size, uint16_t value, uint32_t unused, uint16_t deviceId,
                                 const char *model);
uint32_t zdfuUpdateiSCSIPciHeaders(uint8_t *image, size_t size, uint16_t value, uint32_t unused, uint16_t deviceId,
                                   const char *model);

// Byte count 2 (or more): little-endian; below 2: big-endian.
uint16_t zdfu_zdpci_chg_endian(const uint8_t *bytes, int count);

// Carries the legacy BIOS defaults of the old option-ROM chain into every
// legacy BIOS image of the new chain: the subsystem vendor bytes behind
// "SVID" and the 512-byte block behind "MEVCX ", then re-checksums a changed
// image so that its bytes sum to 0. 0 done; -1 for an image of length 0, an
// image or block that does not lie inside its buffer, or a broken chain.
int zdfuPreserveVCXDefaults(const uint8_t *oldImage, size_t oldSize, uint8_t *newImage, size_t newSize);

}  // extern "C"
