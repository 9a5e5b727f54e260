// Component validation of the converged-adapter multiboot images (the
// earliest converged adapter, K9T, Orvia, Tamra): the walks over the image
// layout table, the per-region dispatchers, the boot code checks, and the
// stand-alone check of a RISC firmware file.
//
// A walk returns the number of components validated (an entry whose code the
// family does not know counts as validated) or the first failing status of
// ComponentWalk.h; it fills the image half of the SFlashImageVersion record.
// The count argument is not read. Every walk, dispatcher and check takes the
// image's length in bytes last; a component outside the image is not valid.
#pragma once

#include <cstdint>

#include "flash/ComponentWalk.h"
#include "flash/FlashImageVersion.h"
#include "flash/ImageLayoutTable.h"

extern "C" {

enum {
  RISC_FILE_VALID = 28,  // ValidateRiscFirmwareGeneric
  RISC_FILE_INVALID = 30,
};

// Walks.
int ValidateImageComponents(const uint8_t *image, uint16_t count, int16_t cardType, SFlashImageVersion *record,
                            uint32_t imageLength);
int ValidateK9TImageComponents(const uint8_t *image, uint16_t count, int16_t cardType, SFlashImageVersion *record,
                               uint16_t chipRev, uint32_t imageLength);
int ValidateOrviaImageComponents(const uint8_t *image, uint16_t count, int16_t cardType, SFlashImageVersion *record,
                                 uint16_t chipRev, uint32_t imageLength);
int ValidateTamraImageComponents(const uint8_t *image, uint16_t count, int16_t cardType, SFlashImageVersion *record,
                                 uint16_t chipRev, uint32_t imageLength);

// Dispatchers: 0 valid (or a code the family does not check), else the status.
int ValidateImages(const ILT_Region_t *region, const uint8_t *image, SFlashImageVersion *record, uint32_t imageLength);
int ValidateK9TImages(const ILT_Region_t *region, const uint8_t *image, SFlashImageVersion *record, uint16_t chipRev,
                      uint32_t imageLength);
int ValidateOrviaImages(const ILT_Region_t *region, const uint8_t *image, SFlashImageVersion *record,
                        uint32_t imageLength);
int ValidateTamraImages(const ILT_Region_t *region, const uint8_t *image, SFlashImageVersion *record,
                        uint32_t imageLength);

// Boot code checks: the component's PCI ROM chain for the function kind, the
// family's version walk and, for the earliest adapter and K9T (not the NIC
// partition), a valid flash layout table locator just past the chain.
int ValidateNICBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                        SFlashImageVersion *record, uint32_t imageLength);
int ValidateFCoEBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                         SFlashImageVersion *record, uint32_t imageLength);
int ValidateK9TNICBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                           SFlashImageVersion *record, uint32_t imageLength);
int ValidateK9TFCoEBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                            SFlashImageVersion *record, uint32_t imageLength);
int ValidateK9TiSCSIBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                             SFlashImageVersion *record, uint32_t imageLength);
int ValidateK9TNICPartition(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                            SFlashImageVersion *record, uint32_t imageLength);
int ValidateOrviaNICBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                             SFlashImageVersion *record, uint32_t imageLength);
int ValidateOrviaFCoEBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                              SFlashImageVersion *record, uint32_t imageLength);
int ValidateOrviaiSCSIBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                               SFlashImageVersion *record, uint32_t imageLength);
int ValidateOrviaFCBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                            SFlashImageVersion *record, uint32_t imageLength);
int ValidateTamraNICBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                             SFlashImageVersion *record, uint32_t imageLength);
int ValidateTamraFCoEBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                              SFlashImageVersion *record, uint32_t imageLength);
int ValidateTamraiSCSIBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                               SFlashImageVersion *record, uint32_t imageLength);

// A RISC firmware file of length bytes held in memory: 28 when its attribute
// code equals supported and header bytes 85 to 92 hold "Firmware", else 30
// (also for a file shorter than its 120-byte header). The firmware version
// goes into the record when one is given.
int ValidateRiscFirmwareGeneric(const uint8_t *firmware, uint32_t length, SFlashImageVersion *record,
                                uint32_t supported);

}  // extern "C"
