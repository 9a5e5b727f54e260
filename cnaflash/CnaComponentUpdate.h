// Component copies and FC VPD helpers that the dual-bank Fibre Channel
// update flows share with the converged families: the firmware and boot
// code copies of one image layout table entry into the combined buffer, the
// version-keyword update of one VPD region and the check that a VPD region
// holds a VPD worth updating.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flash/FlashComponentsVersion.h"
#include "flash/FlashImageVersion.h"
#include "flash/ImageLayoutTable.h"

extern "C" {

// Copy the entry's component (offset and length from the entry) from image
// to the same offset of buffer; both hold imageLength bytes. 1 done; 0 for a
// null pointer or a component that does not lie inside imageLength (nothing
// copied).
int UpdateCNAFirmware(uint8_t *buffer, const uint8_t *image, const ILT_Region_t *entry, uint32_t imageLength);
// As UpdateCNAFirmware, then the PCI headers of every image of the copied
// boot code chain get the target's subsystem ids, the device id and its
// model. 1 done; 0 when the copy or the header rewrite fails.
int UpdateCNAFCoEBootCode(uint8_t *buffer, const uint8_t *image, const ILT_Region_t *entry,
                          const SubSystemInfo *target, uint16_t deviceId, uint32_t imageLength);

// Rewrites the version keywords of one VPD region (size bytes) from the
// image's new versions, writes it and reads it back. 0; 8 no device; 37 not
// a VPD region or unreadable; 115 no memory; 39 write failed; 161 read-back
// differs; 168 no room for the version text; another keyword status.
// save (may be NULL) receives the VPD written.
uint32_t UpdateK9TVpdRegion(SDMDevice *device, const SFlashImageVersion *versions, uint32_t region, uint32_t size,
                            uint8_t *save, uint16_t resetDisable);
// UpdateK9TVpdRegion on one FC VPD region with a scratch save buffer.
uint32_t UpdateAndRestoreOrviaFcVPD(SDMDevice *device, const SFlashImageVersion *versions, uint32_t size,
                                    uint32_t region, uint16_t resetDisable);
// 0 a valid VPD; 166 blank; 161 a tag missing; 36 not a VPD region or
// unreadable; 8 no device; 115 no memory; the layout's status. A length of
// 0 reads nothing and returns 0; any other length is what is read.
uint32_t CheckForValidVpdRegion(SDMDevice *device, uint32_t region, uint32_t length);

}  // extern "C"

namespace hbacore {
namespace cna {

// The version keywords of a VPD image (size bytes) rewritten in place from
// the image's new versions: the FC versions (chip families up to 12), RM
// (else V9) with the multiboot version, VV. 0; 8; 168 no room for the
// version text; another keyword status.
uint32_t EditVpdVersions(SDMDevice *device, const SFlashImageVersion *versions, uint8_t *vpd, uint32_t size);

}  // namespace cna
}  // namespace hbacore
