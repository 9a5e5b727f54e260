// Component validation of the dual-bank Fibre Channel multiboot images: the
// Varek walk (into SFlashImageVersion), the Dovo walk and the
// family-independent walk of the image analysis (into
// SFlashComponentsVersion), their dispatchers and the checks only these
// families use: signature region, PEP firmware and SoftROM, board
// configurations, firmware preload area, PCIe SerDes, MPI firmware and
// SoftROM, and the RISC firmware against several attribute codes.
//
// Walks return the number of components validated or the first failing
// status of ComponentWalk.h; the count argument is not read. Every walk,
// dispatcher and check takes the image's length in bytes last; a component
// outside the image, or too short for the bytes a check reads, is not valid.
#pragma once

#include <cstdint>

#include "flash/ComponentWalk.h"
#include "flash/FlashComponentsVersion.h"
#include "flash/FlashImageVersion.h"
#include "flash/ImageLayoutTable.h"

extern "C" {

enum : uint32_t {
  SIGNATURE_REGION_SIGNATURE = 0x534B3830,  // "08KS", at 0 and at 388
  SIGNATURE_REGION_TAIL = 388,
  SIGNATURE_REGION_MIN_SIZE = 392,
};

int ValidateVarekImageComponents(const uint8_t *image, uint16_t count, int16_t cardType, SFlashImageVersion *record,
                                 const SubSystemInfo *info, uint32_t imageLength);
int ValidateDovoImageComponents(const uint8_t *image, uint16_t count, int16_t cardType, SFlashComponentsVersion *record,
                                const SubSystemInfo *info, uint32_t imageLength);
// Every region entry, whatever its card type and chip revision.
int ValidateGenericImageComponents(const uint8_t *image, SFlashComponentsVersion *record, const SubSystemInfo *info,
                                   uint32_t imageLength);

// Dispatchers: 0 valid (or a code not checked), else the status.
int ValidateVarekImages(const ILT_Region_t *region, const uint8_t *image, SFlashImageVersion *record,
                        const SubSystemInfo *info, uint32_t imageLength);
int ValidateGenericImages(const ILT_Region_t *region, const uint8_t *image, SFlashComponentsVersion *record,
                          const SubSystemInfo *info, uint32_t imageLength);

// Varek checks.
int ValidateVarekSignatureRegion(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                                 uint32_t imageLength);
int ValidateVarekTrunkingPepFw(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                               uint32_t imageLength);
int ValidateVarekMpiFw(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                       uint32_t imageLength);
int ValidateVarekPepFw(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                       uint32_t imageLength);
int ValidateVarekPepSoftROM(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                            uint32_t imageLength);
int ValidateVarekFCBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t deviceId,
                            SFlashImageVersion *record, uint32_t imageLength);

// Dovo and family-independent checks. The signature region needs both
// signatures, a covered length inside the component and a word sum of 0.
int ValidateDovoSignatureRegion(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                                uint32_t imageLength);
int ValidateMpiFw(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                  uint32_t imageLength);
int ValidateMPISoftROM(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                       uint32_t imageLength);
int ValidatePepFw(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                  uint32_t imageLength);
int ValidatePEPSoftROM(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                       uint32_t imageLength);
int ValidatePEPBoardConfig(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                           uint32_t imageLength);
int ValidateFwPreloadArea(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                          uint32_t imageLength);
int ValidateFcBoardConfig(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                          uint32_t imageLength);
int ValidatePCIeSerdes(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                       uint32_t imageLength);
int ValidateFcSoftROM(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                      uint32_t imageLength);
// The boot code expansion region (0x11) fills the expansion versions.
int ValidateDovoFCBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t deviceId,
                           SFlashComponentsVersion *record, uint32_t imageLength);
// The RISC firmware's version (stored whatever the outcome) and attribute
// code against the region entry.
int ValidateRiscFirmware(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                         uint32_t code, uint32_t imageLength);

}  // extern "C"
