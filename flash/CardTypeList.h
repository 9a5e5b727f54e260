// Which boards a multiboot image serves: the adapter's card type from the
// image layout table's card-type lists, and the card-type and chip-revision
// comparisons that pick the components meant for it.
//
// The adapter is named by its PCI subsystem ids, ssdid (subsystem device) and
// ssvid (subsystem vendor). Functions that take a table walk its card-type
// lists or region entries in place without a buffer size: the caller has
// bounded the table first (ILT_ValidateImageBounds, or a header validator).
#pragma once

#include <cstdint>

#include "flash/ImageLayoutTable.h"

extern "C" {

enum {
  ILT_CARD_TYPE_DEFAULT = 0,  // cardType of the default (common) list
  ILT_CARD_TYPE_NONE = -1,    // no list gives the adapter a card type
  ILT_SWAP_BIT = 0x8000,      // bit 15 of a region's card-type mask
  ILT_ANY_SUBSYSTEM_ID = 0xFFFF,
};

// 1 when the entry matches the adapter, else 0 (also for a null entry).
// Entries of the first two converged families (vendor 0x1D7A, the device ids
// the family table marks as card-type wildcards) take 0xFFFF in ssvid or
// ssdid as any value; every other entry needs both subsystem ids equal.
int ILT_CardTypeList_CompareSignature(const ILT_CardTypeList_Entry_t *entry, uint32_t ssdid, uint32_t ssvid);
// The same for the later families: both subsystem ids equal, no wildcard,
// and the entry's device id of the chip family of the adapter's PCI device
// id (the functions of one converged chip count as one family), so that an
// image of another family with the same subsystem ids does not match.
int ILT_OrviaCardTypeList_CompareSignature(const ILT_CardTypeList_Entry_t *entry, uint32_t deviceId, uint32_t ssdid,
                                           uint32_t ssvid);

// 1 when an entry of a default list (cardType 0) matches the adapter, else 0.
int ILT_CardTypeList_SearchSignatureInDefaultCardList(const ILT_Header_t *table, uint32_t ssdid, uint32_t ssvid);
// The cardType of the first typed list holding a matching entry (a lone
// default list counts as well), as a signed 16-bit value; -1 when none.
int ILT_CardTypeList_GetMyCardTypeFromCardList(const ILT_Header_t *table, uint32_t ssdid, uint32_t ssvid);
int ILT_K9TCardTypeList_GetMyCardTypeFromCardList(const ILT_Header_t *table, uint32_t ssdid, uint32_t ssvid);
// The same with the later families' comparison (no wildcard, the adapter's
// PCI device id's family), used by the Orvia, Tamra, Varek and Dovo flows.
int ILT_OrviaCardTypeList_GetMyCardTypeFromCardList(const ILT_Header_t *table, uint32_t deviceId, uint32_t ssdid,
                                                    uint32_t ssvid);

// Clears the swap bit in place (nothing for a null pointer).
void ResetSwapBit(uint16_t *mask);
// 1 when the region mask serves the card type: a mask of 0 serves every card
// type, else they share a bit among bits 0 to 14. The swap bit is ignored.
int CardTypeComapre(uint16_t regionMask, uint16_t cardType);
// 1 when the region's chip revision is 0 (any) or equals the adapter's.
int HwRevComapre(uint16_t adapterChipRev, uint16_t regionChipRev);

// Region entries whose mask serves the card type; a card type with bit 15 set
// (such as -1) counts as 0, so only components for every card type count.
int HowManyImagesForCardType(const ILT_Header_t *table, uint16_t cardType);
// The same, counting only entries whose chip revision fits the adapter's.
int HowManyImagesForCardTypeGeneric(const ILT_Header_t *table, uint16_t cardType, uint16_t adapterChipRev);

}  // extern "C"
