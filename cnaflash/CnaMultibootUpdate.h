// Multiboot image updates of converged adapters: the frame the families
// share (update sequence, component copies into the combined buffer, the
// region writes of the NIC and the FC side, the version keywords of the VPD
// copies with restore from the other copy) and the whole flow of the
// earliest converged adapter (chip family 15).
//
// The copy steps and combines take the image's size right after the image
// pointer; the combined buffer is as large as the image, and a component
// outside it is refused.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flash/FlashComponentsVersion.h"
#include "flash/FlashImageVersion.h"
#include "flash/ImageLayoutTable.h"

extern "C" {

// Stores the earliest family's six codes: 0x2E, 0x41, 0x45, 0x40, 0x07, 0x01.
void InitCNAFlashUpdateSequence(uint32_t *sequence);

// Copy steps: 1 done, 0 failed (null pointer, component outside the image,
// PCI header rewrite failed, no valid flash layout locator behind the boot
// code chain).
int UpdateFirmware(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry);
int UpdateFCoEBootCode(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry,
                       const SubSystemInfo *target, uint16_t deviceId);
int UpdateNICBootCode(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry);
int UpdateMPIConfigParams(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry);
// One component by region code: 0 done (also a code without a copy); -21
// firmware, -20 FCoE boot code, -17 NIC boot code, -18 MPI firmware, -22
// MPI configuration, -19 EDC firmware.
int CombineImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, uint32_t imageSize,
                 const SubSystemInfo *target);
// Every component of the card type, then the table with a fresh timestamp:
// the number combined, or the low byte of the first failing combine.
int CombineImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, uint16_t number,
                                   int16_t cardType, const SubSystemInfo *target);

// Region writes, logged with size, instance and model. FC side: 8 for a
// missing pointer or a region the request does not cover (a whole image:
// 0x07 and 0x01); the reset-disabled answer becomes 0. NIC side: 8 unless a
// whole image is requested and the region is 0x2E, 0x40, 0x41 or 0x45; the
// reset-disabled answer is returned as it is.
uint32_t FCUpdateOptionRom(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size, uint16_t resetDisable);
uint32_t EthernetUpdateOptionRom(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size,
                                 uint16_t resetDisable);

// The multiboot version of the combined buffer's table into RM (else V9) of
// one NIC VPD copy (0x2C, 0x2D) of vpdSize bytes (the region's layout size;
// the keywords are looked for in the first 512 bytes, 1024 above chip family
// 15). 0 written (copy, when given, receives it); 8; 26 not a NIC VPD; 115;
// the read's, the keyword update's or the write's status.
uint32_t UpdateNicVpdRegion(SDMDevice *device, const uint8_t *combined, uint32_t region, uint32_t vpdSize,
                            uint8_t *copy, uint16_t resetDisable);
// V1, V3, V4, V5 and RM (else V9) of one FC VPD copy (0x14, 0x16) from the
// record's new versions. 0; 8; 36 not an FC VPD; 115; another status.
uint32_t UpdateFCVpdRegion(SDMDevice *device, const SFlashImageVersion *versions, uint32_t region, uint32_t vpdSize,
                           uint8_t *copy, uint16_t resetDisable);
// Both copies; a blank or corrupted copy is rebuilt from the other one.
// 0; 115; 161 the rebuilt copy could not be written; a copy's status.
uint32_t UpdateAndRestoreNicVpds(SDMDevice *device, const uint8_t *combined, uint32_t vpdSize, uint16_t resetDisable);
uint32_t UpdateAndRestoreFCVpds(SDMDevice *device, const SFlashImageVersion *versions, uint32_t vpdSize,
                                uint16_t resetDisable);

// The earliest family's flow. 0 written (also when a VPD update failed:
// the message tells); 0x20000100 written, a reboot makes it effective; 8;
// 286; 1; 33; 115; 38 layout unreadable; 37 empty layout; 36 boot code, or
// a region to be written, unreadable (nothing written); 450, 451, 505, 506,
// 507 the table; 451 no card type; 452 components; 453 combination; 34 a
// component larger than its region; 455-460 a region write failed or did
// not read back as written (458 also the BIOS defaults), the regions
// written before it put back.
uint32_t CNAOptionROMRegionUpdate(SDMDevice *device, const char *path, uint16_t resetDisable);

}  // extern "C"
