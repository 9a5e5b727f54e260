// Multiboot image updates of the second (Orvia: chip families 21 and 24) and
// third (Tamra: chip family 26) converged families, and the component
// copies and combines the third family adds.
//
// Copy steps and combines take the image's size right after the image
// pointer; the combined buffer is as large as the image, and a component
// outside it is refused.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flash/FlashComponentsVersion.h"
#include "flash/ImageLayoutTable.h"

extern "C" {

// Clears count entries, then stores the second family's 13 codes 0x07,
// 0x2E, 0xA2, 0x4F, 0x70, 0x72, 0x73, 0xA4, 0x01, 0x97, 0x81, 0x14, 0x16
// (sequence holds 13); returns count.
uint32_t InitOrviaPFlashUpdateSequence(uint32_t *sequence, uint32_t count, uint16_t chipRevision);
// Clears count entries, then stores the third family's ten codes 0x2E, 0xA2,
// 0x4F, 0x70, 0x72, 0x73, 0xB1, 0xA3, 0x97, 0x81 (sequence holds 10);
// returns count.
uint32_t InitTamraFlashUpdateSequence(uint32_t *sequence, uint32_t count, uint16_t chipRevision);

// Copy steps of the reset sequence and the mini-dump templates: 1 done, 0 for
// a null pointer or a component outside the image.
int UpdateResetSequence(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry);
int UpdateMiniDumpTemplates(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry);
// One third-family component by region code: 0 done (also a code without a
// copy, and a CRBInit of another chip revision); -17, -20, -21, -23, -24 or
// -25 failed.
int CombineTamraImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, uint32_t imageSize,
                      const SubSystemInfo *target);
// Every component of the card type and chip revision, then the table with a
// fresh timestamp: the number combined, or the low byte of the first
// failing combine. number is not read.
int CombineTamraImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, uint16_t number,
                                        int16_t cardType, const SubSystemInfo *target, uint16_t chipRevision);

// The flows. 0 written (also when the VPD keywords could not take the
// versions: the message tells); 8; 286; 1; 33; 115; 38 layout unreadable;
// 37 empty layout; 36 current boot code, or a region to be written,
// unreadable (nothing written); 450, 451, 505, 506, 507 the table; 451 no
// card type; 452 components; 453 combination; 34 a component larger than
// its region, a region write (the flash memo block and the VPD included)
// failed or did not read back as written (also the firmware lockdown
// answer), or not every component of the image for this adapter was
// written: every region written is put back.
uint32_t CNAOrviaOptionROMRegionUpdate(SDMDevice *device, const char *path, uint16_t resetDisable);
uint32_t CNATamraOptionROMRegionUpdate(SDMDevice *device, const char *path, uint16_t resetDisable);

}  // extern "C"
