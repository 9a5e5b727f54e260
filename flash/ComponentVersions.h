// Versions carried by the components of a multiboot image: the code
// revisions of the PCI expansion ROM images of a boot code chain, the RISC
// firmware header's version and the PEP firmware and SoftROM version bytes.
//
// A boot code type is the PCI device id of the adapter function a boot code
// serves; it selects the record slots each image kind (BIOS or PXE, FCode,
// EFI) fills. Every function that takes a component or an image takes its
// length in bytes last and reads nothing past it.
#pragma once

#include <cstdint>

#include "flash/ComponentValidators.h"
#include "flash/FlashComponentsVersion.h"
#include "flash/FlashImageVersion.h"
#include "flash/ImageLayoutTable.h"

extern "C" {

// Results of the PCI ROM version walks.
enum {
  BOOT_VERSIONS_OK = 0,       // the image marked last was reached
  BOOT_VERSIONS_BROKEN = 3,   // an image without its ROM header or PCI data structure, of length 0 while not
                              // marked last, or running past the component
  BOOT_VERSIONS_NO_SLOT = 4,  // an image kind has no slot for the boot code type
};

// PCI ROM version walks from the chain's first image (component of length
// bytes) into the image half of an SFlashImageVersion record: the earliest
// converged adapter, K9T, Orvia and Tamra (the boot code type is the device
// id of the chip's NIC, FC or FCoE, iSCSI or NIC partition function; the slot
// tables of ComponentVersions.cpp give each) and Varek (the adapter's own
// device id, FC slots, for the ids the family table marks).
int GetImageVersions(const uint8_t *component, SFlashImageVersion *record, uint16_t bootCodeType, uint32_t length);
int GetK9TImageVersions(const uint8_t *component, SFlashImageVersion *record, uint16_t bootCodeType, uint32_t length);
int GetOrviaImageVersions(const uint8_t *component, SFlashImageVersion *record, uint16_t bootCodeType, uint32_t length);
int GetTamraImageVersions(const uint8_t *component, SFlashImageVersion *record, uint16_t bootCodeType, uint32_t length);
int GetVarekImageVersions(const uint8_t *component, SFlashImageVersion *record, uint16_t bootCodeType, uint32_t length);
// The same into the BIOS, FCode and EFI versions of an SFlashComponentsVersion
// record (Dovo family, image analysis, boot code region read from flash).
int GetImageBootCodesVersion(const uint8_t *component, SFlashComponentsVersion *record, uint16_t bootCodeType,
                             uint32_t length);

// The header's firmware version (low byte of each version word).
void GetRiscFirmwareVersion(SFlashComponentsVersion *record, RiscFirmwareHeader header);
// Version readers of one region's component: 1 after reading, 0 when the
// component (or the bytes read) do not lie inside the image.
int GetRiscFirmwareVersionFromFlashImage(const uint8_t *image, const ILT_Region_t *region,
                                         SFlashComponentsVersion *record, uint32_t imageLength);
// Boot code versions of the region's chain whatever the walk's result; a
// boot code expansion region (0x11) fills the expansion versions.
int GetFCBootCodeVersion(const uint8_t *image, const ILT_Region_t *region, uint16_t deviceId,
                         SFlashComponentsVersion *record, uint32_t imageLength);
// Component bytes 79, 78, 77, 76 as the PEP firmware / PEP SoftROM version.
int GetPepFwVersion(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                    uint32_t imageLength);
int GetPEPSoftROMVersion(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                         uint32_t imageLength);

}  // extern "C"

namespace flashcomponents {

enum { kBootCodeRegion = 0x07, kBootCodeExpansionRegion = 0x11 };

// The walk of GetImageBootCodesVersion into the versions of the region code
// it came from: the expansion versions for 0x11, else the boot code ones.
int ImageBootCodesVersionForRegion(const uint8_t *component, SFlashComponentsVersion *record, uint16_t deviceId,
                                   uint16_t regionCode, uint32_t length);

// The region's component when it lies inside the image and holds at least
// need bytes (its length in *length), else null with a log line.
const uint8_t *ComponentWithAtLeast(const char *fn, const uint8_t *image, const ILT_Region_t *region,
                                    uint32_t imageLength, uint32_t need, uint32_t *length);

// How many bytes from the start of a boot code region of `size` bytes the
// chain walk above reads, as far as the first `have` of them tell: each
// image's ROM header and PCI data structure up to the image that ends the
// walk. 0 when `have` bytes hold all of them (or the region holds no more);
// else the bytes to read, at most `size`. A walk over `have` bytes then
// stores what a walk over the whole region stores.
uint32_t BootChainBytesWanted(const uint8_t *chain, uint32_t have, uint32_t size);

// The low bytes of the big-endian words at 16, 20 and 24 (a firmware
// header's major, minor and subminor version) into out[0..2].
void ReadWordVersion(const uint8_t *component, uint8_t *out);

// The four version bytes at offset - 3 .. offset of the component, most
// significant (at offset) first; false when they lie outside it.
bool ReadVersionBytesDown(const uint8_t *component, uint32_t length, uint32_t offset, uint8_t *out, int count);

}  // namespace flashcomponents
