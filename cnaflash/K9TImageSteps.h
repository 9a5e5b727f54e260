// Component copies, combines, region writes and VPD helpers of the first
// converged family (K9T, chip family 17) and the combine of the second
// (Orvia), and the first family's multiboot update flow.
//
// Copy steps: 1 done, 0 failed (null pointer, component outside the image,
// PCI header rewrite failed, no valid flash layout locator behind the boot
// code chain). They, and the combines, take the image's size right after
// the image pointer.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flash/FlashComponentsVersion.h"
#include "flash/FlashImageVersion.h"
#include "flash/ImageLayoutTable.h"

extern "C" {

int UpdateK9TFCoEBootCode(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry,
                          const SubSystemInfo *target, uint16_t deviceId);
int UpdateK9TNICBootCode(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry);
int UpdateCNANICBootCode(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry,
                         const SubSystemInfo *target, uint16_t deviceId);
int UpdateK9TNICPartition(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry);
int UpdateK9TiSCSIBootCode(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry,
                           const SubSystemInfo *target, uint16_t deviceId);
int UpdateCNAiSCSIBootCode(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry,
                           const SubSystemInfo *target, uint16_t deviceId);
int UpdateCNACRBInitRegion(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry);
int UpdateCNAPegTuneRegion(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry);
int UpdateK9TBoardConfigRegion(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry);
int UpdateCNABootLoaderRegion(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry);

// One component by region code: 0 done (also a code without a copy); -17,
// -20, -21 or -23 failed.
int CombineK9TImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, uint32_t imageSize,
                    const SubSystemInfo *target);
int CombineOrviaImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, uint32_t imageSize,
                      const SubSystemInfo *target);
// Every component of the card type (Orvia: and of the chip revision), then
// the table with a fresh timestamp: the number combined, or the low byte of
// the first failing combine. number is not read.
int CombineK9TImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, uint16_t number,
                                      int16_t cardType, const SubSystemInfo *target);
int CombineOrviaImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, uint16_t number,
                                        int16_t cardType, const SubSystemInfo *target, uint16_t chipRevision);

// Clears count entries, then stores the eight codes 0x07, 0x4F, 0x2E, 0x70,
// 0x72, 0x73, 0x74 (chip revision 0x54) or 0x97, 0x81; sequence holds 8.
void InitK9TFlashUpdateSequence(uint32_t *sequence, uint32_t count, uint16_t chipRevision);

// Region writes; the reset-disabled answer becomes 0. FC side: 19 for a
// missing pointer or a region the request and the chip revision do not
// allow. NIC side: 8 unless a whole image is requested and the region is
// 0x2E, 0x7A or 0x7B. Orvia: 19 for a missing pointer, any region.
uint32_t FCUpdateK9TOptionRom(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size, uint16_t resetDisable);
uint32_t EthernetUpdateK9TOptionRom(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size,
                                    uint16_t resetDisable);
uint32_t FCUpdateOrviaOptionRom(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size);

// UpdateK9TVpdRegion on the converged VPD region 0x81 with a scratch copy.
uint32_t UpdateAndRestoreK9TVPD(SDMDevice *device, const SFlashImageVersion *versions, uint32_t size,
                                uint16_t resetDisable);
// Prints the new component versions to the engine's console; 0.
int DisplayCNAK9TFlashComponentVersions(const SFlashImageVersion *versions);

// The first family's flow. 0 written (also when the VPD update failed: the
// message tells); 8; 286; 1; 33; 115; 38; 37; 36 boot code, or a region to
// be written, unreadable (nothing written); 450, 451, 452, 453, 505, 506,
// 507 the image; 34 a component larger than its region, a region write
// failed or did not read back as written, or not all seven regions were
// written (the regions written put back).
uint32_t CNAK9ORevA0ptionROMRegionUpdate(SDMDevice *device, const char *path, uint16_t resetDisable);

}  // extern "C"
