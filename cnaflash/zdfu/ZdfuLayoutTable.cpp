#include "cnaflash/zdfu/ZdfuLayoutTable.h"

#include <cstdio>
#include <cstring>

#include "cnaflash/zdfu/ZdfuDevice.h"
#include "cnaflash/zdfu/ZdfuFrame.h"
#include "flash/FlashBytes.h"

namespace {

constexpr size_t kEntry = 32;
constexpr size_t kCardHeader = sizeof(ILT_CardTypeHeader_t);
constexpr size_t kListHeader = sizeof(ILT_CardTypeList_t);
constexpr size_t kListEntry = sizeof(ILT_CardTypeList_Entry_t);
constexpr uint16_t kMaxRegionCount = 256;
constexpr uint16_t kMaxListEntries = 1024;

const ILT_Header_t *Header(const uint8_t *image, size_t size) {
  return image && size >= sizeof(ILT_Header_t) ? reinterpret_cast<const ILT_Header_t *>(image) : nullptr;
}

size_t CardHeaderOffset(const ILT_Header_t *h) { return kEntry * (static_cast<size_t>(h->numberOfEntries) + 1); }

using CardLists = zdfuCardListWalk;

int SameFamily(uint32_t a, uint32_t b, const char **name) {
  struct Family {
    int (*is)(uint32_t);
    const char *name;
  };
  static const Family kFamilies[] = {{zdfuIsBrenlowDevice, "Brenlow"},
                                     {zdfuIsK9TDevice, "K9T"},
                                     {zdfuIsOrviaDevice, "Orvia"},
                                     {zdfuIsTamraDevice, "Tamra"}};
  for (const Family &f : kFamilies) {
    if (f.is(a) && f.is(b)) {
      *name = f.name;
      return 1;
    }
  }
  return 0;
}

bool SubsystemMatches(uint16_t image, uint32_t adapter) {
  return image == 0xFFFF || adapter == 0xFFFF || image == adapter;
}

// The card type of the first list that holds an entry for the adapter; the
// default lists are searched only when searchDefault says so.
int FindCardType(const char *prefix, const uint8_t *image, size_t size, uint32_t deviceId, uint32_t ssdid,
                 uint32_t ssvid, bool k9t) {
  CardLists lists(image, size);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%snumberOfCardType=%x", prefix, lists.count());
  bool searchDefault = k9t || lists.count() == 1;
  int cardType = -1;
  uint16_t i = 0;
  for (const ILT_CardTypeList_t *list; cardType < 0 && (list = lists.Next()) != nullptr; ++i) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%si=%x list->noEntriesInList=%x", prefix, i, list->noEntriesInList);
    if (list->cardType == 0 && !searchDefault) continue;
    for (uint16_t e = 0; e < list->noEntriesInList; ++e) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sCardType=%x Entry=%x", prefix, list->cardType, e);
      if (zdfuILT_CardTypeList_CompareSignature(CardLists::Entry(list, e), deviceId, ssdid, ssvid)) {
        cardType = list->cardType;
        break;
      }
    }
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sreturns with card type=%x", prefix, static_cast<unsigned>(cardType));
  return cardType;
}

// The opening steps of the table checks: the header must lie inside the
// buffer (5) and carry an accepted signature (6). *status is set on refusal.
const ILT_Header_t *OpenTable(const char *fn, const uint8_t *image, size_t size, uint32_t *status) {
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Enter...", fn);
  const ILT_Header_t *h = Header(image, size);
  if (!h) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Image buffer too small", fn);
    *status = ZDFU_STATUS_MISMATCH;
    return nullptr;
  }
  if (!zdfuILT_Header_CompareSignature(h)) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: ILT signature not match!", fn);
    *status = ZDFU_STATUS_BAD_ILT_SIGNATURE;
    return nullptr;
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: ILT signature OK", fn);
  return h;
}

}  // namespace

extern "C" {

int zdfuILT_Header_GetImageHeaderSize(const ILT_Header_t *) { return static_cast<int>(sizeof(ILT_Header_t)); }

int zdfuILT_Header_CompareSignature(const ILT_Header_t *header) {
  return memcmp(header->signature, "ZFIM", 4) == 0 || memcmp(header->signature, "ZILT", 4) == 0 ? 1 : 0;
}

uint16_t zdfuILT_Header_GetTableVersion(const ILT_Header_t *header) { return header->tableVersion; }
uint16_t zdfuILT_Header_GetTableLength(const ILT_Header_t *header) { return header->tableLength; }
uint16_t zdfuILT_Header_GetTableCheckSum(const ILT_Header_t *header) { return header->tableChecksum; }
uint16_t zdfuILT_Header_GetNumOfRegionEntries(const ILT_Header_t *header) { return header->numberOfEntries; }

int zdfuILT_Header_GetImageVersionNoSeparator(const ILT_Header_t *header, char *text) {
  char digits[10];
  int n = snprintf(digits, sizeof digits, "%02d%02d%02d", header->imageVerMajor, header->imageVerMinor,
                   header->imageVerSubMinor);
  memcpy(text, digits, static_cast<size_t>(n));
  return 0;
}

char *zdfuILT_Header_GetImageVersion(const ILT_Header_t *header, char *text) {
  snprintf(text, 12, "%02d.%02d.%02d", header->imageVerMajor, header->imageVerMinor, header->imageVerSubMinor);
  return text;
}

const ILT_Timestamp_t *zdfuILT_Region_GetTimeStampEntry(const ILT_Header_t *header, size_t size) {
  if (!header || size < sizeof(ILT_Header_t)) return nullptr;
  size_t at = kEntry * header->numberOfEntries;
  if (!flashbytes::InBounds(size, at, sizeof(ILT_Timestamp_t))) return nullptr;
  return reinterpret_cast<const ILT_Timestamp_t *>(reinterpret_cast<const uint8_t *>(header) + at);
}

const ILT_Region_t *zdfuILT_Region_GetRegionByIndex(const ILT_Header_t *header, size_t size, uint16_t index) {
  if (!header || size < sizeof(ILT_Header_t)) return nullptr;
  if (header->numberOfEntries < 2 || index > header->numberOfEntries - 2) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuILT_Region_GetRegionByIndex: invalid index %d", index);
    return nullptr;
  }
  size_t at = kEntry * (static_cast<size_t>(index) + 1);
  if (!flashbytes::InBounds(size, at, sizeof(ILT_Region_t))) return nullptr;
  return reinterpret_cast<const ILT_Region_t *>(reinterpret_cast<const uint8_t *>(header) + at);
}

int zdfuILT_ValidateILTHeader(const uint8_t *image, size_t size) {
  if (!image) return 0;
  auto refuse = [](const char *why) {
    zdfuLogMessage(ZDFU_LOG_INFO, "zdfuILT_ValidateILTHeader %s", why);
    return 0;
  };
  if (size < sizeof(ILT_Header_t)) return refuse("buffer is too small - no ILT_Header_t");
  const ILT_Header_t *h = reinterpret_cast<const ILT_Header_t *>(image);
  size_t count = h->numberOfEntries;
  if (count > kMaxRegionCount) return refuse("invalid ILT Region count");
  if (size < kEntry * count) return refuse("buffer is too small - missing ILT_Region_t");
  if (size < kEntry * count + kEntry) return refuse("buffer is too small - no ILT_Timestamp_t");
  if (size < kEntry * count + kEntry + kCardHeader) return refuse("buffer is too small - no ILT_CardTypeHeader_t");
  size_t at = CardHeaderOffset(h);
  uint16_t lists = reinterpret_cast<const ILT_CardTypeHeader_t *>(image + at)->numberOfCardTypeList;
  at += kCardHeader;
  for (uint16_t i = 0; i < lists; ++i) {
    if (!flashbytes::InBounds(size, at, kListHeader))
      return refuse("buffer is too small - no ILT_CardTypeList_t header");
    uint16_t entries = reinterpret_cast<const ILT_CardTypeList_t *>(image + at)->noEntriesInList;
    if (entries > kMaxListEntries) return refuse("invalid ILT Region count");
    at += kListHeader;
    if (!flashbytes::InBounds(size, at, kListEntry * entries))
      return refuse("buffer is too small - missing ILT_CardTypeList_Entry_t");
    at += kListEntry * entries;
  }
  return 1;
}

uint32_t zdfuValidateILTImageHeader(uint32_t deviceId, uint32_t ssdid, uint32_t ssvid, const uint8_t *image,
                                    size_t size) {
  const char *fn = "zdfuValidateILTImageHeader";
  uint32_t status = ZDFU_STATUS_SUCCESS;
  const ILT_Header_t *h = OpenTable(fn, image, size, &status);
  if (!h) return status;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: ILT header size=0x%hx", fn,
                 static_cast<unsigned short>(zdfuILT_Header_GetImageHeaderSize(h)));
  if (h->tableVersion != 1 && h->tableVersion != 2) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Unsupported ILT tableVersion=0x%hx", fn, h->tableVersion);
    return ZDFU_STATUS_BAD_ILT_HEADER;
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: ILT tableVersion=0x%hx", fn, h->tableVersion);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: ILT tableLength=0x%x", fn, h->tableLength);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: ILT tableCheckSum=0x%hx", fn, h->tableChecksum);
  // Everything read below must lie inside the buffer, the summed table too.
  if (!zdfuILT_ValidateILTHeader(image, size) || h->tableLength > size) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Image buffer too small", fn);
    return ZDFU_STATUS_BAD_ILT_HEADER;
  }
  for (uint16_t i = 0; i + 1 < h->numberOfEntries; ++i)
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: RegionType=0x%02x", fn, zdfuILT_Region_GetRegionByIndex(h, size, i)->regionType);
  uint16_t sum = zdfuHLPR_Sum16(image, h->tableLength / 2u);
  if (sum != 0) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: ILT Buffer Checksum is %u, instead of zero", fn, sum);
    return ZDFU_STATUS_BAD_ILT_HEADER;
  }
  CardLists lists(image, size);
  for (const ILT_CardTypeList_t *list; (list = lists.Next()) != nullptr;)
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: NoEntriesInList=%d", fn, list->noEntriesInList);
  if (!zdfuILT_CardTypeList_SearchSignatureInDefaultCardList(image, size, deviceId, ssdid, ssvid)) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: No matching card type (Signature not OK)", fn);
    status = ZDFU_STATUS_MISMATCH;
  } else {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Signature OK", fn);
    int cardType = zdfuILT_CardTypeList_GetMyCardTypeFromCardList(image, size, deviceId, ssdid, ssvid);
    if (cardType < 0) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: No matching card type!", fn);
      status = ZDFU_STATUS_MISMATCH;
    } else {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Current card type=0x%x", fn, static_cast<unsigned>(cardType));
    }
  }
  char version[12];
  zdfuLogMessage(ZDFU_LOG_DEBUG, "Image version=%s", zdfuILT_Header_GetImageVersion(h, version));
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: return %d", fn, static_cast<int>(status));
  return status;
}

uint32_t zdfuValidateILTChipVersion(uint32_t chipRevision, const uint8_t *image, size_t size) {
  const char *fn = "zdfuValidateILTChipVersion";
  uint32_t status = ZDFU_STATUS_SUCCESS;
  const ILT_Header_t *h = OpenTable(fn, image, size, &status);
  if (!h) return status;
  bool anyRevision = false, mine = false, firmware = false;
  uint32_t firmwareRegion = chipRevision == 0 ? 0 : chipRevision == 0x54 ? 0x74 : 0x97;
  for (uint16_t i = 0; i + 1 < h->numberOfEntries; ++i) {
    const ILT_Region_t *r = zdfuILT_Region_GetRegionByIndex(h, size, i);
    if (!r) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Image buffer too small", fn);
      return ZDFU_STATUS_MISMATCH;
    }
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Region Index=%d, RegionType=0x%02x, ILT Chip Revision=0x%02x", fn, i,
                   r->regionType, r->chipRevision);
    if (r->chipRevision != 0) anyRevision = true;
    if (chipRevision != 0 && r->chipRevision == chipRevision) mine = true;
    if (firmwareRegion != 0 && r->regionType == firmwareRegion) firmware = true;
  }
  status = firmware && (!anyRevision || mine) ? ZDFU_STATUS_SUCCESS : ZDFU_STATUS_CHIP_REVISION_NOT_IN_IMAGE;
  if (status != 0) zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: chipRevision 0x%02x not found in image", fn, chipRevision);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: return %d", fn, static_cast<int>(status));
  return status;
}

int zdfuGetSpecificImageComponentInBuffer(uint8_t *out, size_t outSize, const uint8_t *image, size_t size,
                                          const ILT_Region_t *region) {
  if (!region || !out || !image) return -1;
  const char *fn = "zdfuGetSpecificImageComponentInBuffer";
  uint32_t offset = zdfuHLPR_GetDoubleWord(region->offsetLow, region->offsetHigh);
  uint32_t length = zdfuHLPR_GetDoubleWord(region->sizeLow, region->sizeHigh);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: region 0x%x", fn, region->regionType);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: iOffset=0x%x", fn, offset);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: regionLen=0x%x", fn, length);
  if (!flashbytes::InBounds(size, offset, length) || length > outSize) return -1;
  memcpy(out, image + offset, length);
  return 0;
}

const ILT_CardTypeHeader_t *zdfuILT_CardType_Header_GetCardListHeader(const uint8_t *image, size_t size) {
  const ILT_Header_t *h = Header(image, size);
  if (!h || !flashbytes::InBounds(size, CardHeaderOffset(h), kCardHeader)) return nullptr;
  return reinterpret_cast<const ILT_CardTypeHeader_t *>(image + CardHeaderOffset(h));
}

uint16_t zdfuILT_CardType_Header_GetNumOfCardTypeList(const uint8_t *image, size_t size) {
  return CardLists(image, size).count();
}

const ILT_CardTypeList_t *zdfuILT_CardTypeList_GetCardTypeListByIndex(const uint8_t *image, size_t size,
                                                                     uint16_t index) {
  CardLists lists(image, size);
  if (index >= lists.count()) return nullptr;
  const ILT_CardTypeList_t *list = nullptr;
  for (uint32_t i = 0; i <= index; ++i)
    if (!(list = lists.Next())) return nullptr;
  return list;
}

int zdfuILT_CardTypeList_CompareSignature(const ILT_CardTypeList_Entry_t *entry, uint32_t deviceId, uint32_t ssdid,
                                          uint32_t ssvid) {
  const char *fn = "ILT_CardTypeList_CompareSignature";
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Enter...", fn);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Adapter did=0x%04x ssdid=0x%04x ssvid=0x%04x", fn, deviceId, ssdid, ssvid);
  int match = 0;
  if (entry) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Image VCX deviceID=0x%x vendorID=0x%x", fn, entry->deviceID,
                   entry->vendorID);
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Image ssdid=0x%x ssvid=0x%x", fn, entry->ssdid, entry->ssvid);
    const char *family = nullptr;
    if (SameFamily(deviceId, entry->deviceID, &family) && entry->vendorID == ZDFU_ILT_VENDOR_ID &&
        SubsystemMatches(entry->ssdid, ssdid) && SubsystemMatches(entry->ssvid, ssvid)) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Matched %s card type", fn, family);
      match = 1;
    }
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: return %d", fn, match);
  return match;
}

int zdfuILT_CardTypeList_SearchSignatureInDefaultCardList(const uint8_t *image, size_t size, uint32_t deviceId,
                                                          uint32_t ssdid, uint32_t ssvid) {
  CardLists lists(image, size);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "SearchSignatureInDefaultCardList: NumberOfCardTypeList=%d", lists.count());
  int found = 0;
  for (const ILT_CardTypeList_t *list; !found && (list = lists.Next()) != nullptr;) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "SearchSignatureInDefaultCardList: ListForCardType=0x%x", list->cardType);
    if (list->cardType != 0) continue;
    for (uint16_t e = 0; e < list->noEntriesInList && !found; ++e) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "Searching List for CardType : CardType=0x%x Entry=0x%x", list->cardType, e);
      found = zdfuILT_CardTypeList_CompareSignature(CardLists::Entry(list, e), deviceId, ssdid, ssvid);
    }
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "SearchSignatureInDefaultCardList: return %d", found);
  return found;
}

int zdfuILT_CardTypeList_GetMyCardTypeFromCardList(const uint8_t *image, size_t size, uint32_t deviceId,
                                                   uint32_t ssdid, uint32_t ssvid) {
  return FindCardType("ILT_CardTypeList_GetMyCardTypeFromCardList: ", image, size, deviceId, ssdid, ssvid, false);
}

int zdfuILT_K9TCardTypeList_GetMyCardTypeFromCardList(const uint8_t *image, size_t size, uint32_t deviceId,
                                                      uint32_t ssdid, uint32_t ssvid) {
  return FindCardType("ILT_K9TCardTypeList_GetMyCardTypeFromCardList: ", image, size, deviceId, ssdid, ssvid, true);
}

void zdfuResetSwapBit(uint16_t *mask) {
  if (mask) *mask = static_cast<uint16_t>(*mask & ~ZDFU_ILT_SWAP_BIT);
}

int zdfuCardTypeCompare(uint16_t regionMask, uint16_t cardType) {
  zdfuResetSwapBit(&regionMask);
  zdfuResetSwapBit(&cardType);
  if (regionMask == 0) return 1;
  if (regionMask & cardType) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "CardTypeCompare: %d vs %d passed", regionMask, cardType);
    return 1;
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "CardTypeCompare: %d vs %d failed", regionMask, cardType);
  return 0;
}

}  // extern "C"
