// Queries of the flash-update library over an image buffer: the image's
// multiboot version block, the versions of its components and the adapters
// (and chip revisions) it is meant for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cnaflash/zdfu/ZdfuFrame.h"

extern "C" {

enum : uint32_t {
  ZDFU_MBV_OFFSET = 0xBFFC0,  // multiboot version block of an image file
  ZDFU_CHIP_TEXT_SIZE = 128,
};

// 1 when the image holds the "ZMBV" block at its fixed offset, else 0.
int zdfuValidateMBV(const uint8_t *image, uint32_t size);
// Fills the record (zeroed first) from the image layout table or, without
// one, from the multiboot version block: 0; 1 no record or image; 25 neither.
uint32_t zdfuGetFirmwareImageVersion(ZdfuFlashVersions *versions, uint32_t size, const uint8_t *image);

// The adapters of the image's card-type lists, each once, in a block the
// caller frees with free(): 0; 1 missing out pointer; 4 no memory; 9 a list
// that lies outside the image (skipped); 25 no valid layout table.
uint32_t zdfuGetFirmwareImageSupportedAdapters(SupportedAdapterId **list, uint32_t *count, const uint8_t *image,
                                               uint32_t size);
// The same with a text of the chip revisions the image carries (128 bytes,
// the caller frees it).
uint32_t zdfuGetFirmwareImageSupportedAdaptersV2(SupportedAdapterId **list, uint32_t *count, char **chipText,
                                                 const uint8_t *image, uint32_t size);
// The same, recognising the firmware files of the two older Fibre Channel
// series first.
uint32_t zdfuGetFirmwareImageSupportedAdaptersV3(SupportedAdapterId **list, uint32_t *count, char **chipText,
                                                 const uint8_t *image, uint32_t size);

// Version texts shared with the adapter query: "%u.%u" of a boot version,
// the PXE form of a NIC boot version, "%u.%u.%u" of a component version
// (each only when the version is not all zero).
void zdfuFormatBootVersion(char *text, const ZdfuBootVersion &v);
void zdfuFormatPxeVersion(char *text, const ZdfuBootVersion &v);

}  // extern "C"
