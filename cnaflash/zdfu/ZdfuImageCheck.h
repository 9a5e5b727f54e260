// Boot-code versions and checks of a converged multiboot image, the
// per-family region dispatchers and the walks over all regions of an image:
// each component is checked on its own and its version recorded in the
// ZdfuImageVersions record. image is the whole image buffer of size bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cnaflash/zdfu/ZdfuFrame.h"
#include "flash/ImageLayoutTable.h"

extern "C" {

// Boot-version readers of a chain (size bytes from its first image): 0; 2 an
// image of a kind the reader does not take; 3 a header not found or a chain
// that breaks; 4 a boot type the reader does not know for the image's kind.
uint32_t zdfuGetImageBootVersions(const uint8_t *chain, size_t size, ZdfuImageVersions *record, uint32_t bootType);
uint32_t zdfuGetK9TImageBootVersions(const uint8_t *chain, size_t size, ZdfuImageVersions *record,
                                     uint32_t bootType);
uint32_t zdfuGetOrviaImageBootVersions(const uint8_t *chain, size_t size, ZdfuImageVersions *record,
                                       uint32_t bootType);

// Boot-code validators: 1 valid, 0 not.
int zdfuValidateNICBootCode(const uint8_t *image, size_t size, const ILT_Region_t *region, uint16_t deviceId,
                            ZdfuImageVersions *record);
int zdfuValidateFCoEBootCode(const uint8_t *image, size_t size, const ILT_Region_t *region, uint16_t deviceId,
                             ZdfuImageVersions *record);
int zdfuValidateK9TNICBootCode(const uint8_t *image, size_t size, const ILT_Region_t *region, uint16_t deviceId,
                               ZdfuImageVersions *record);
int zdfuValidateK9TNICPartition(const uint8_t *image, size_t size, const ILT_Region_t *region, uint16_t deviceId,
                                ZdfuImageVersions *record);
int zdfuValidateK9TiSCSIBootCode(const uint8_t *image, size_t size, const ILT_Region_t *region, uint16_t deviceId,
                                 ZdfuImageVersions *record);
int zdfuValidateK9TFCoEBootCode(const uint8_t *image, size_t size, const ILT_Region_t *region, uint16_t deviceId,
                                ZdfuImageVersions *record);
int zdfuValidateOrviaNICBootCode(const uint8_t *image, size_t size, const ILT_Region_t *region, uint16_t deviceId,
                                 ZdfuImageVersions *record);
int zdfuValidateOrviaFCBootCode(const uint8_t *image, size_t size, const ILT_Region_t *region, uint16_t deviceId,
                                ZdfuImageVersions *record);
int zdfuValidateOrviaiSCSIBootCode(const uint8_t *image, size_t size, const ILT_Region_t *region,
                                   uint16_t deviceId, ZdfuImageVersions *record);
int zdfuValidateOrviaFCoEBootCode(const uint8_t *image, size_t size, const ILT_Region_t *region, uint16_t deviceId,
                                  ZdfuImageVersions *record);

// Region dispatchers of the four families: 0 valid or not checked, else the
// negative code of the failing component.
int zdfuValidateImages(const ILT_Region_t *region, const uint8_t *image, size_t size, ZdfuImageVersions *record);
int zdfuValidateK9TImages(const ILT_Region_t *region, const uint8_t *image, size_t size, ZdfuImageVersions *record);
int zdfuValidateOrviaImages(const ILT_Region_t *region, const uint8_t *image, size_t size,
                            ZdfuImageVersions *record);
int zdfuValidateTamraImages(const ILT_Region_t *region, const uint8_t *image, size_t size,
                            ZdfuImageVersions *record);

// Checks every region entry meant for the chip revision and card type with
// the device family's dispatcher: the number checked, or -1.
int zdfuValidateImageComponents(uint32_t deviceId, uint16_t chipRevision, const uint8_t *image, size_t size,
                                int cardType, ZdfuImageVersions *record);
// Records the versions of every region: 0; 2 a Brenlow region other than MPI
// firmware; 9 a region that fails its check, or an image shorter than its
// header; 1 no image.
uint32_t zdfuGetImageFWVersions(const uint8_t *image, size_t size, ZdfuImageVersions *record);

}  // extern "C"
