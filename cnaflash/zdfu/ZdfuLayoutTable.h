// The flash-update library's accessors and checks of the image layout table
// at the start of a converged multiboot image: header fields, region entries,
// bounds, the check of a table against an adapter and its chip revision, the
// card-type lists and the card-type mask comparison.
//
// Functions that start from an image take the bytes the buffer holds from
// that pointer (size) and read nothing past them; the header field accessors
// read the 32-byte header only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "flash/FlashBytes.h"
#include "flash/ImageLayoutTable.h"

extern "C" {

enum : uint32_t {
  ZDFU_ILT_VENDOR_ID = 0x1D7A,
  ZDFU_ILT_SWAP_BIT = 0x8000,
};

int zdfuILT_Header_GetImageHeaderSize(const ILT_Header_t *header);
int zdfuILT_Header_CompareSignature(const ILT_Header_t *header);
uint16_t zdfuILT_Header_GetTableVersion(const ILT_Header_t *header);
uint16_t zdfuILT_Header_GetTableLength(const ILT_Header_t *header);
uint16_t zdfuILT_Header_GetTableCheckSum(const ILT_Header_t *header);
uint16_t zdfuILT_Header_GetNumOfRegionEntries(const ILT_Header_t *header);
// "%02d%02d%02d" of the image version, without a NUL (6 characters, up to 9
// for version bytes above 99); 0.
int zdfuILT_Header_GetImageVersionNoSeparator(const ILT_Header_t *header, char *text);
// "%02d.%02d.%02d" with its NUL (text holds 12 bytes); returns text.
char *zdfuILT_Header_GetImageVersion(const ILT_Header_t *header, char *text);

// The time-stamp entry, or none when it does not lie inside size bytes.
const ILT_Timestamp_t *zdfuILT_Region_GetTimeStampEntry(const ILT_Header_t *header, size_t size);
// Region entry index (0 .. count - 2), or none for another index or an entry
// that does not lie inside size bytes.
const ILT_Region_t *zdfuILT_Region_GetRegionByIndex(const ILT_Header_t *header, size_t size, uint16_t index);

// 1 when header, region entries, time-stamp entry, card-type header and every
// card-type list lie inside size bytes, else 0.
int zdfuILT_ValidateILTHeader(const uint8_t *image, size_t size);
// Is the image meant for this adapter: 0; 5 buffer too small or no matching
// card type; 6 signature; 25 table version, table bounds or checksum.
uint32_t zdfuValidateILTImageHeader(uint32_t deviceId, uint32_t ssdid, uint32_t ssvid, const uint8_t *image,
                                    size_t size);
// Does the image carry firmware for the chip revision: 0; 5; 6; 26.
uint32_t zdfuValidateILTChipVersion(uint32_t chipRevision, const uint8_t *image, size_t size);
// Copies the region's component into out (outSize bytes); 0, or -1 for no
// entry or a component outside the image or larger than out.
int zdfuGetSpecificImageComponentInBuffer(uint8_t *out, size_t outSize, const uint8_t *image, size_t size,
                                          const ILT_Region_t *region);

// Card-type lists (none / 0 / -1 when the part asked for lies outside size).
const ILT_CardTypeHeader_t *zdfuILT_CardType_Header_GetCardListHeader(const uint8_t *image, size_t size);
uint16_t zdfuILT_CardType_Header_GetNumOfCardTypeList(const uint8_t *image, size_t size);
const ILT_CardTypeList_t *zdfuILT_CardTypeList_GetCardTypeListByIndex(const uint8_t *image, size_t size,
                                                                     uint16_t index);
int zdfuILT_CardTypeList_CompareSignature(const ILT_CardTypeList_Entry_t *entry, uint32_t deviceId, uint32_t ssdid,
                                          uint32_t ssvid);
int zdfuILT_CardTypeList_SearchSignatureInDefaultCardList(const uint8_t *image, size_t size, uint32_t deviceId,
                                                          uint32_t ssdid, uint32_t ssvid);
int zdfuILT_CardTypeList_GetMyCardTypeFromCardList(const uint8_t *image, size_t size, uint32_t deviceId,
                                                   uint32_t ssdid, uint32_t ssvid);
int zdfuILT_K9TCardTypeList_GetMyCardTypeFromCardList(const uint8_t *image, size_t size, uint32_t deviceId,
                                                      uint32_t ssdid, uint32_t ssvid);

void zdfuResetSwapBit(uint16_t *mask);
int zdfuCardTypeCompare(uint16_t regionMask, uint16_t cardType);

}  // extern "C"

// Steps through the card-type lists once, from list to list. Next() gives
// the next list whose header and entries lie inside the buffer; none at the
// end of the lists or at the first list that does not fit.
class zdfuCardListWalk {
 public:
  zdfuCardListWalk(const uint8_t *image, size_t size) : image_(image), size_(size) {
    if (!image || size < sizeof(ILT_Header_t)) return;
    const ILT_Header_t *h = reinterpret_cast<const ILT_Header_t *>(image);
    size_t at = 32 * (static_cast<size_t>(h->numberOfEntries) + 1);
    if (!flashbytes::InBounds(size, at, sizeof(ILT_CardTypeHeader_t))) return;
    count_ = reinterpret_cast<const ILT_CardTypeHeader_t *>(image + at)->numberOfCardTypeList;
    at_ = at + sizeof(ILT_CardTypeHeader_t);
  }
  uint16_t count() const { return count_; }
  const ILT_CardTypeList_t *Next() {
    if (index_ >= count_ || !flashbytes::InBounds(size_, at_, sizeof(ILT_CardTypeList_t))) return nullptr;
    const ILT_CardTypeList_t *list = reinterpret_cast<const ILT_CardTypeList_t *>(image_ + at_);
    size_t entries = static_cast<size_t>(list->noEntriesInList) * sizeof(ILT_CardTypeList_Entry_t);
    if (!flashbytes::InBounds(size_, at_ + sizeof(ILT_CardTypeList_t), entries)) return nullptr;
    at_ += sizeof(ILT_CardTypeList_t) + entries;
    ++index_;
    return list;
  }
  static const ILT_CardTypeList_Entry_t *Entry(const ILT_CardTypeList_t *list, uint16_t i) {
    return reinterpret_cast<const ILT_CardTypeList_Entry_t *>(reinterpret_cast<const uint8_t *>(list) +
                                                              sizeof(ILT_CardTypeList_t) + sizeof(ILT_CardTypeList_Entry_t) * i);
  }

 private:
  const uint8_t *image_;
  size_t size_;
  size_t at_ = 0;
  uint16_t count_ = 0;
  uint16_t index_ = 0;
};
