#include "flash/CardTypeList.h"

#include "core/AdapterFamilies.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"

namespace {

constexpr uint16_t kVendor = 0x1D7A;

bool WildcardFamily(const ILT_CardTypeList_Entry_t *e, const char **matchText) {
  if (e->vendorID != kVendor) return false;
  const uint64_t facts = CoreAdapterFamilyRow(e->deviceID)->facts;
  if (facts & kFactCardWildcardBrenlow) {
    *matchText = "Matched Brenlow card type";
    return true;
  }
  if (facts & kFactCardWildcardK9T) {
    *matchText = "Matched K9T card type";
    return true;
  }
  return false;
}

// The chip family a PCI device id names: the functions of one converged chip
// (its FC, FCoE, NIC and iSCSI ids, and its 16 Gb FC sibling) count as one
// family; every other id by its chip family code.
int32_t ChipFamilyOf(uint16_t deviceId) {
  const int32_t family = CoreGetVCXTypeOfDeviceId(deviceId);
  return CoreFamilyHas(family, kTraitOrviaFunctions) ? kFamilyOrviaFcoe : family;
}

bool IdMatches(uint16_t entryId, uint32_t adapterId, bool wildcard) {
  return (wildcard && entryId == ILT_ANY_SUBSYSTEM_ID) || entryId == adapterId;
}

// Walks the card-type lists in table order: the list header and its entries.
class CardLists {
 public:
  explicit CardLists(const ILT_Header_t *table)
      : count_(ILT_CardType_Header_GetNumOfCardTypeList(table)),
        next_(reinterpret_cast<const uint8_t *>(ILT_CardTypeList_GetCardTypeListByIndex(table, 0))) {}
  uint32_t count() const { return count_; }
  // The next list; its entries follow it at once.
  const ILT_CardTypeList_t *Next() {
    const ILT_CardTypeList_t *list = reinterpret_cast<const ILT_CardTypeList_t *>(next_);
    next_ += sizeof(ILT_CardTypeList_t) + sizeof(ILT_CardTypeList_Entry_t) * static_cast<size_t>(list->noEntriesInList);
    return list;
  }
  static const ILT_CardTypeList_Entry_t *Entries(const ILT_CardTypeList_t *list) {
    return reinterpret_cast<const ILT_CardTypeList_Entry_t *>(list + 1);
  }

 private:
  uint32_t count_;
  const uint8_t *next_;
};

using EntryCompare = int (*)(const ILT_CardTypeList_Entry_t *, uint32_t deviceId, uint32_t, uint32_t);

int CompareSubsystemIds(const ILT_CardTypeList_Entry_t *entry, uint32_t, uint32_t ssdid, uint32_t ssvid) {
  return ILT_CardTypeList_CompareSignature(entry, ssdid, ssvid);
}

int MyCardType(const char *name, const ILT_Header_t *table, uint32_t ssdid, uint32_t ssvid,
               EntryCompare compare = CompareSubsystemIds, uint32_t deviceId = 0) {
  if (!table) return ILT_CARD_TYPE_NONE;
  CardLists lists(table);
  const uint32_t count = lists.count();
  PADMLogMessage(CORE_MSG_DEBUG, "%s: NumberOfCardTypeList=%u", name, count);
  for (uint32_t i = 0; i < count; ++i) {
    const ILT_CardTypeList_t *list = lists.Next();
    if (list->cardType == ILT_CARD_TYPE_DEFAULT && count != 1) continue;
    PADMLogMessage(CORE_MSG_DEBUG, "%s: list %u noEntriesInList=%u", name, i, list->noEntriesInList);
    const ILT_CardTypeList_Entry_t *entries = CardLists::Entries(list);
    for (uint32_t j = 0; j < list->noEntriesInList; ++j) {
      if (compare(&entries[j], deviceId, ssdid, ssvid)) {
        int type = static_cast<int16_t>(list->cardType);
        PADMLogMessage(CORE_MSG_DEBUG, "%s: returns with card type=%x", name, type);
        return type;
      }
    }
  }
  PADMLogMessage(CORE_MSG_DEBUG, "%s: returns with card type=%x", name, ILT_CARD_TYPE_NONE);
  return ILT_CARD_TYPE_NONE;
}

int CountImages(const ILT_Header_t *table, uint16_t cardType, const uint16_t *adapterChipRev) {
  if (!table) return 0;
  if (cardType & ILT_SWAP_BIT) cardType = 0;
  uint16_t count = 0;
  const int n = table->numberOfEntries;
  for (int i = 0; i + 1 < n; ++i) {
    const ILT_Region_t *r = ILT_Region_GetRegionByIndex(table, static_cast<uint16_t>(i));
    if (!CardTypeComapre(r->swapModeCardType, cardType)) continue;
    if (adapterChipRev && !HwRevComapre(*adapterChipRev, r->chipRevision)) continue;
    ++count;
  }
  return count;
}

}  // namespace

extern "C" {

int ILT_CardTypeList_CompareSignature(const ILT_CardTypeList_Entry_t *entry, uint32_t ssdid, uint32_t ssvid) {
  if (!entry) return 0;
  PADMLogMessage(CORE_MSG_DEBUG, "ILT_CardTypeList_CompareSignature: Adapter ssdid=0x%04x ssvid=0x%04x", ssdid,
                 ssvid);
  PADMLogMessage(CORE_MSG_DEBUG,
                 "ILT_CardTypeList_CompareSignature: Entry vendorID=0x%04x deviceID=0x%04x ssvid=0x%04x ssdid=0x%04x",
                 entry->vendorID, entry->deviceID, entry->ssvid, entry->ssdid);
  const char *matchText = "Matched card type";
  const bool wildcard = WildcardFamily(entry, &matchText);
  const int result = IdMatches(entry->ssdid, ssdid, wildcard) && IdMatches(entry->ssvid, ssvid, wildcard) ? 1 : 0;
  if (result) PADMLogMessage(CORE_MSG_DEBUG, "ILT_CardTypeList_CompareSignature: %s", matchText);
  PADMLogMessage(CORE_MSG_DEBUG, "ILT_CardTypeList_CompareSignature: return %d", result);
  return result;
}

int ILT_OrviaCardTypeList_CompareSignature(const ILT_CardTypeList_Entry_t *entry, uint32_t deviceId, uint32_t ssdid,
                                           uint32_t ssvid) {
  if (!entry) return 0;
  if (entry->ssdid != ssdid || entry->ssvid != ssvid) return 0;
  // Boards of two families can share their subsystem ids: the card type's
  // device id names the family whose image it is.
  if (ChipFamilyOf(entry->deviceID) != ChipFamilyOf(static_cast<uint16_t>(deviceId))) {
    PADMLogMessage(CORE_MSG_DEBUG,
                   "ILT_OrviaCardTypeList_CompareSignature: card type of device 0x%04x, not of the adapter's 0x%04x",
                   entry->deviceID, deviceId);
    return 0;
  }
  const char *family = "";
  if (entry->vendorID == kVendor) family = CoreAdapterFamilyRow(entry->deviceID)->cardTypeFamily;
  PADMLogMessage(CORE_MSG_DEBUG, "ILT_OrviaCardTypeList_CompareSignature: Found matching %scard type", family);
  return 1;
}

int ILT_CardTypeList_SearchSignatureInDefaultCardList(const ILT_Header_t *table, uint32_t ssdid, uint32_t ssvid) {
  if (!table) return 0;
  CardLists lists(table);
  PADMLogMessage(CORE_MSG_DEBUG, "SearchSignatureInDefaultCardList: NumberOfCardTypeList=%u", lists.count());
  int found = 0;
  for (uint32_t i = 0; i < lists.count(); ++i) {
    const ILT_CardTypeList_t *list = lists.Next();
    PADMLogMessage(CORE_MSG_DEBUG, "SearchSignatureInDefaultCardList: ListForCardType=0x%x", list->cardType);
    if (list->cardType != ILT_CARD_TYPE_DEFAULT) continue;
    const ILT_CardTypeList_Entry_t *entries = CardLists::Entries(list);
    for (uint32_t j = 0; j < list->noEntriesInList; ++j) {
      PADMLogMessage(CORE_MSG_DEBUG, "Searching List for CardType : CardType=0x%x Entry=0x%x", list->cardType, j);
      if (ILT_CardTypeList_CompareSignature(&entries[j], ssdid, ssvid)) {
        found = 1;
        break;
      }
    }
  }
  PADMLogMessage(CORE_MSG_DEBUG, "SearchSignatureInDefaultCardList: return %d", found);
  return found;
}

int ILT_CardTypeList_GetMyCardTypeFromCardList(const ILT_Header_t *table, uint32_t ssdid, uint32_t ssvid) {
  return MyCardType("ILT_CardTypeList_GetMyCardTypeFromCardList", table, ssdid, ssvid);
}

int ILT_K9TCardTypeList_GetMyCardTypeFromCardList(const ILT_Header_t *table, uint32_t ssdid, uint32_t ssvid) {
  return MyCardType("ILT_K9TCardTypeList_GetMyCardTypeFromCardList", table, ssdid, ssvid);
}

int ILT_OrviaCardTypeList_GetMyCardTypeFromCardList(const ILT_Header_t *table, uint32_t deviceId, uint32_t ssdid,
                                                    uint32_t ssvid) {
  return MyCardType("ILT_OrviaCardTypeList_GetMyCardTypeFromCardList", table, ssdid, ssvid,
                    ILT_OrviaCardTypeList_CompareSignature, deviceId);
}

void ResetSwapBit(uint16_t *mask) {
  if (mask) *mask = static_cast<uint16_t>(*mask & ~ILT_SWAP_BIT);
}

int CardTypeComapre(uint16_t regionMask, uint16_t cardType) {
  ResetSwapBit(&regionMask);
  ResetSwapBit(&cardType);
  if (regionMask == 0) return 1;
  if (regionMask & cardType) {
    PADMLogMessage(CORE_MSG_DEBUG, "CardTypeComapre: %d vs %d passed", regionMask, cardType);
    return 1;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "CardTypeComapre: %d vs %d failed", regionMask, cardType);
  return 0;
}

int HwRevComapre(uint16_t adapterChipRev, uint16_t regionChipRev) {
  return regionChipRev == 0 || regionChipRev == adapterChipRev ? 1 : 0;
}

int HowManyImagesForCardType(const ILT_Header_t *table, uint16_t cardType) {
  PADMLogMessage(CORE_MSG_DEBUG, "HowManyImagesForCardType: for cardtype %d", cardType);
  int count = CountImages(table, cardType, nullptr);
  PADMLogMessage(CORE_MSG_DEBUG, "HowManyImagesForCardType: %d images for cardtype %d", count, cardType);
  return count;
}

int HowManyImagesForCardTypeGeneric(const ILT_Header_t *table, uint16_t cardType, uint16_t adapterChipRev) {
  PADMLogMessage(CORE_MSG_DEBUG, "HowManyImagesForCardTypeGeneric: Enter...");
  int count = CountImages(table, cardType, &adapterChipRev);
  PADMLogMessage(CORE_MSG_DEBUG, "HowManyImagesForCardTypeGeneric: Found %d images for cardtype %d", count, cardType);
  return count;
}

}  // extern "C"
