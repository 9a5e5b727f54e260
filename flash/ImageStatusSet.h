// Which image set of a dual-bank adapter (chip family 25 and above) is
// active, as the image status regions tell it: the primary-to-set region
// mapping, the active flag of one set, the active code of a region, a fresh
// image status header in memory, the engine's display of the active regions
// and the switch of the active set or of one auxiliary component's copy.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flash/ImageStatus.h"

extern "C" {

// The region code in the set: set 1 the code itself, any other value its
// secondary-set code (codes outside the pairs come back unchanged); also
// stored through out.
uint32_t GetActiveRegionNumber(uint32_t region, uint32_t *out, uint32_t regionSet);
// *active = 1 when the set's image status record (0x96 for set 2, else
// 0x95) marks its copy active. 0; 8 no device; 7 chip family below 25; the
// region size status; 115 no memory; 36 read failed; 22 invalid record.
uint32_t GetAdapterImageStatusMask(SDMDevice *device, int regionSet, uint8_t *active);
// *out = the region's code in the active set (the input code on failure).
// The primary set when its record is valid and active, the secondary set
// when its own record is valid and active. 0; 8 no device; 36 otherwise.
uint32_t GetActiveRegionNumberFromHBA(SDMDevice *device, uint32_t region, uint32_t *out);
// Set 1: status mask 1 and generation low byte 1; signature 0xFACEFADF
// (0xFACEFAED with aux) and a fresh checksum. Nothing for NULL.
void resetDovoImageStatusHeader(ImageStatusHeader **header, uint32_t regionSet, uint8_t aux);
// The engine's display of the active regions. 0; -1 no device or chip
// family below 25; the reader's status.
int32_t DisplayAdapterActiveRegions(SDMDevice *device);
// Request 0: the set (2 secondary, else primary) becomes active; nonzero:
// the lowest requested auxiliary component's copy flips (family 27 only).
// 0; 8, 66, 286, 121 refused; the active regions' status; 203, 204 failed.
uint32_t SetAdapterActiveRegion(SDMDevice *device, uint8_t regionSet, uint8_t componentRequest);

}  // extern "C"
