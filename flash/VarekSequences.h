// The Varek family's ordered region lists of its update flows and the
// translation of a primary-set region code into the code of the image set
// written (1 primary; any other value counts as the secondary set). Pure
// functions; a list builder writes at most count codes (0 is an empty slot).
#pragma once

#include <cstdint>

extern "C" {

// Clears seq[0..count-1], then the image status regions, the one of the set
// being made active first: {0x95, 0x96} for set 1, else {0x96, 0x95}.
void InitImageStatusFlashUpdateSequence(uint32_t *seq, uint32_t count, uint32_t chipRevision, uint8_t imageSet);
// The four VPD regions, without clearing: {0x14, 0x16, 0xD4, 0xD6} for set
// 1 and 2, else {0x50, 0x52, 0xD8, 0xDA}.
void InitVarekVpdUpdateSequence(uint32_t *seq, uint32_t count, uint32_t chipRevision, uint32_t imageSet);
// Clears seq[0..count-1], then the twelve codes of the primary-set update.
void InitVarekFlashUpdateSequence(uint32_t *seq, uint32_t count, uint32_t chipRevision);
// Clears seq[0..count-1], then the fourteen codes of the secured online
// update of set 1 or 2; nothing for another set.
void InitVarekSecuredOnlineFlashUpdateSequence(uint32_t *seq, uint32_t count, uint32_t chipRevision,
                                               uint32_t imageSet);
// The region code to write for the image set, also stored through out.
uint32_t GetActualRegionToUpdate(uint32_t region, uint32_t *out, uint32_t imageSet);
// The region's code in the image set under the image layout table's mapping.
uint32_t GetVarekFlashImageILTRegion(uint32_t region, uint32_t imageSet);

}  // extern "C"
