// Numeric comparison of version texts and the Varek family's comparison of
// one component's version on the adapter against the image's.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flash/FlashComponentsVersion.h"
#include "flash/FlashImageVersion.h"

extern "C" {

// Split at '-', ':' and '.' into at most four decimal numbers (missing ones
// 0; the texts are split in place) and compare over as many positions as
// text 2 has numbers: 1 text 1 greater, -1 smaller, 0 equal; -2 a text
// missing or text 2 without a number.
int VersionCompare(char *text1, char *text2);
// Adapter against image for component type 1 (boot code: BIOS, FCode, EFI
// in turn), 9 PEP SoftROM, 10 PEP firmware, 11 MPI firmware, 12 FC
// firmware: the VersionCompare result; -1 without a device or record, for
// chip families 24 and below and for other types.
int CompareVarekFlashComponentsVersion(SDMDevice *device, const SFlashComponentsVersion *adapter,
                                       const SFlashImageVersion *image, uint32_t type);

}  // extern "C"

extern "C" {
// The Dovo comparison, both records of the adapter's form: 1 boot code, 2
// expansion boot code (BIOS, FCode, EFI in turn), 3 MPI SoftROM, 4 PCIe
// SerDes, 5 PEP board configuration, 6 FC board configuration, 7 firmware
// preload, 8 FC SoftROM, 9 PEP SoftROM, 10 PEP firmware, 11 MPI firmware,
// 12 FC firmware, 14 signature region; -1 for other types.
int CompareFlashComponentsVersion(SDMDevice *device, const SFlashComponentsVersion *adapter,
                                  const SFlashComponentsVersion *image, uint32_t type);
}  // extern "C"
