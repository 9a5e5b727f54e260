#include "flash/ImageLayoutValidation.h"

#include <cstring>
#include <iterator>

#include "core/CoreLog.h"
#include "flash/CardTypeList.h"
#include "flash/FlashChecksum.h"
#include "flash/ImageChipRevision.h"

namespace {

constexpr uint32_t kK9TCodes[] = {0x07, 0x4F, 0x2E, 0x70, 0x72, 0x73, 0x97, 0x81};
constexpr size_t kK9TFirmwareSlot = 6;  // 0x74 instead for chip revision 0x54
constexpr uint16_t kK9TRev54 = 0x54;
constexpr uint32_t kK9TFirmwareRev54 = 0x74;
constexpr uint32_t kOrviaCodes[] = {0x07, 0x2E, 0xA2, 0x4F, 0x70, 0x72, 0x73, 0xA4, 0x01, 0x97, 0x81, 0x14, 0x16};
constexpr uint32_t kTamraCodes[] = {0x2E, 0xA2, 0x4F, 0x70, 0x72, 0x73, 0xB1, 0xA3, 0x97, 0x81};
// Varek and Dovo share one list.
constexpr uint32_t kDualBankCodes[] = {0x9E, 0x07, 0xD3, 0xD1, 0x67, 0x01, 0x95, 0x96, 0x14, 0x16, 0xD4, 0xD6};

static_assert(std::size(kK9TCodes) == ILT_K9T_REGION_CODES, "K9T codes");
static_assert(std::size(kOrviaCodes) == ILT_ORVIA_REGION_CODES, "Orvia codes");
static_assert(std::size(kTamraCodes) == ILT_TAMRA_REGION_CODES, "Tamra codes");
static_assert(std::size(kDualBankCodes) == ILT_VAREK_REGION_CODES, "Varek codes");
static_assert(std::size(kDualBankCodes) == ILT_DOVO_REGION_CODES, "Dovo codes");

constexpr uint32_t kMaxSlots = ILT_DOVO_REGION_SLOTS;
constexpr uint16_t kNoChipRevision = 0;

void Fill(const char *name, bool logEnter, const uint32_t *codes, size_t codeCount, uint32_t *slots, uint32_t count) {
  if (!slots) return;
  if (logEnter) PADMLogMessage(CORE_MSG_DEBUG, "%s: Enter...", name);
  memset(slots, 0, sizeof(uint32_t) * count);
  memcpy(slots, codes, sizeof(uint32_t) * codeCount);
  for (uint32_t i = 0; i < count; ++i) PADMLogMessage(CORE_MSG_DEBUG, "%s: %d: 0x%x", name, i, slots[i]);
}

// What sets one family's validators apart from the others'.
struct Family {
  const char *validator;
  const char *sequenceCheck;
  void (*fill)(uint32_t *, uint32_t, uint16_t);
  uint32_t slots;
  const char *chipRevisionFailed;  // the 505 log text, before " with status=505"
  bool zeroRevisionSkipsChecks;    // chip revision 0: no table version or region check
  bool logsRevisionAfterVersion;   // the chip revision line comes after the version check
  bool logsEntryPlacement;         // region check logs mask, offset and length of every entry
  bool logsMaxSequence;
};

const Family kK9T = {"ValidateILTImageHeader", "ValidateILTImageRegionsToUpdate", ILT_InitK9TRegionsToUpdate,
                     ILT_K9T_REGION_SLOTS, "ValidateImageChipRevision failed",
                     true, false, false, false};
const Family kOrvia = {"ValidateOrviaILTImageHeader", "ValidateOrviaILTImageRegionsToUpdate",
                       ILT_InitOrviaRegionsToUpdate, ILT_ORVIA_REGION_SLOTS,
                       "ValidateImageChipRevision failed",
                       false, false, false, false};
const Family kTamra = {"ValidateTamraILTImageHeader", "ValidateTamraILTImageRegionsToUpdate",
                       ILT_InitTamraRegionsToUpdate, ILT_TAMRA_REGION_SLOTS,
                       "ValidateImageChipRevision failed",
                       false, false, false, true};
const Family kVarek = {"ValidateVarekILTImageHeader", "ValidateVarekILTImageRegionsToUpdate",
                       ILT_InitVarekSecuredOnlineRegionsToUpdate, ILT_VAREK_REGION_SLOTS,
                       "ValidateVarekILTImageHeader failed",
                       false, false, true, true};
const Family kDovo = {"ValidateDovoILTImageHeader", "ValidateDovoILTImageRegionsToUpdate",
                      ILT_InitDovoOnlineRegionsToUpdate, ILT_DOVO_REGION_SLOTS,
                      "Failed", false, true, true, true};

void LogHeader(const char *name, const ILT_Header_t *t) {
  char version[32];
  PADMLogMessage(CORE_MSG_DEBUG, "%s: ILT header size=%d", name, ILT_Header_GetImageHeaderSize(t));
  PADMLogMessage(CORE_MSG_DEBUG, "%s: ILT table version=%u", name, ILT_Header_GetTableVersion(t));
  PADMLogMessage(CORE_MSG_DEBUG, "%s: ILT table length=%u", name, ILT_Header_GetTableLength(t));
  PADMLogMessage(CORE_MSG_DEBUG, "%s: ILT checksum=0x%x", name, ILT_Header_GetTableCheckSum(t));
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Image version=%s", name, ILT_Header_GetImageVersion(t, version));
}

// Every expected code the table lists must be there in a version for the
// adapter's chip revision. 0, 505 or 507.
int CheckRegions(const Family &f, const ILT_Header_t *t, uint16_t chipRev) {
  uint32_t expected[kMaxSlots];
  uint32_t found[kMaxSlots] = {};
  uint32_t foundCount = 0;
  f.fill(expected, f.slots, chipRev);
  uint16_t lastSeen = 0;
  const int regions = static_cast<int>(ILT_Header_GetNumOfRegionEntries(t)) - 1;
  for (uint32_t k = 0; k < f.slots; ++k) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: expected region %u: 0x%x", f.validator, k, expected[k]);
    bool matched = false;
    for (int i = 0; i < regions; ++i) {
      const ILT_Region_t *r = ILT_Region_GetRegionByIndex(t, static_cast<uint16_t>(i));
      if (!r) {
        PADMLogMessage(CORE_MSG_DEBUG, "%s: Unable to read ILT from MBI image file!", f.validator);
        return ILT_STATUS_BAD_REGION_ENTRY;
      }
      if (f.logsEntryPlacement)
        PADMLogMessage(CORE_MSG_DEBUG, "%s: ILT region 0x%x swapModeCardType=0x%x offset=0x%x len=0x%x",
                       f.validator, r->regionType, r->swapModeCardType,
                       HLPR_GetDoubleWord(r->offsetLow, r->offsetHigh), HLPR_GetDoubleWord(r->sizeLow, r->sizeHigh));
      else
        PADMLogMessage(CORE_MSG_DEBUG, "%s: ILT region 0x%x", f.validator, r->regionType);
      if (r->regionType != expected[k] || matched) continue;
      int status = ValidateImageChipRevision(r, chipRev);
      lastSeen = r->regionType;
      if (status != 0) {
        PADMLogMessage(CORE_MSG_DEBUG, "%s: Skipping region 0x%x with status=%d", f.validator, r->regionType, status);
        continue;
      }
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Matched region 0x%x chipRevision=0x%x adapterChipRev=0x%x", f.validator,
                     r->regionType, r->chipRevision, chipRev);
      matched = true;
      found[foundCount++] = r->regionType;
    }
    if (expected[k] == lastSeen && !matched) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: %s with status=%d", f.validator, f.chipRevisionFailed,
                     ILT_STATUS_CHIP_REVISION);
      return ILT_STATUS_CHIP_REVISION;
    }
  }
  for (uint32_t k = 0; k < foundCount; ++k)
    if (found[k]) PADMLogMessage(CORE_MSG_DEBUG, "%s: found region 0x%x", f.validator, found[k]);
  return 0;
}

// The adapter's subsystem ids must be in a default list and give it a card
// type. 0 or 451.
int CheckCardType(const char *name, const ILT_Header_t *t, uint32_t ssdid, uint32_t ssvid) {
  const uint16_t lists = ILT_CardType_Header_GetNumOfCardTypeList(t);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: numberOfCardTypeList=%u", name, lists);
  const uint8_t *at = reinterpret_cast<const uint8_t *>(ILT_CardTypeList_GetCardTypeListByIndex(t, 0));
  for (uint32_t i = 0; i < lists; ++i) {
    const ILT_CardTypeList_t *list = reinterpret_cast<const ILT_CardTypeList_t *>(at);
    PADMLogMessage(CORE_MSG_DEBUG, "%s: list %u noEntriesInList=%u", name, i, list->noEntriesInList);
    at += sizeof(ILT_CardTypeList_t) + sizeof(ILT_CardTypeList_Entry_t) * static_cast<size_t>(list->noEntriesInList);
  }
  if (!ILT_CardTypeList_SearchSignatureInDefaultCardList(t, ssdid, ssvid)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: No matching card type (Signature not OK)", name);
    return ILT_STATUS_BUFFER_TOO_SMALL;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Signature OK", name);
  const int cardType = ILT_CardTypeList_GetMyCardTypeFromCardList(t, ssdid, ssvid);
  if (cardType == ILT_CARD_TYPE_NONE) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: No matching card type!", name);
    return ILT_STATUS_BUFFER_TOO_SMALL;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Current card type=0x%x", name, cardType);
  return 0;
}

int ValidateHeader(const Family &f, uint32_t ssdid, uint32_t ssvid, const ILT_Header_t *t, uint32_t length,
                   uint16_t chipRev) {
  const char *name = f.validator;
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Enter...", name);
  if (!f.logsRevisionAfterVersion) CoreLogMessage(CORE_MSG_DEBUG, "%s:: adapterChipRev=0x%x", name, chipRev);
  int status = 0;
  if (!t || length < sizeof(ILT_Header_t)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Image buffer too small", name);
    status = ILT_STATUS_BUFFER_TOO_SMALL;
  } else if (!ILT_Header_CompareSignature(t)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: ILT signature not match!", name);
    status = ILT_STATUS_BAD_SIGNATURE;
  } else if ((status = ILT_ValidateImageBounds(t, length)) != 0) {
    // The table, its card-type lists and every component lie inside the
    // buffer before anything below reads them.
    PADMLogMessage(CORE_MSG_DEBUG, "%s: ILT does not fit the image buffer", name);
  } else if (!ILT_IsTableChecksumValid(t)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: ILT checksum not match!", name);
    status = ILT_STATUS_BAD_SIGNATURE;
  } else {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: ILT signature OK", name);
    LogHeader(name, t);
    if (!(f.zeroRevisionSkipsChecks && chipRev == kNoChipRevision)) {
      if (!ILT_Header_IsTableVersionMatched(t, ILT_MAX_TABLE_VERSION)) {
        PADMLogMessage(CORE_MSG_DEBUG, "%s: ILT table version not match!", name);
        status = ILT_STATUS_TABLE_VERSION;
      } else {
        if (f.logsRevisionAfterVersion) CoreLogMessage(CORE_MSG_DEBUG, "%s: adapterChipRev=0x%x", name, chipRev);
        status = CheckRegions(f, t, chipRev);
      }
    }
    if (status == 0) status = CheckCardType(name, t, ssdid, ssvid);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "%s: return %d", name, status);
  return status;
}

int CheckSequence(const Family &f, const ILT_Header_t *t, const uint32_t *sequence, uint16_t length,
                  uint16_t chipRev) {
  const char *name = f.sequenceCheck;
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Enter...", name);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: adapterChipRev=0x%x", name, chipRev);
  if (f.logsMaxSequence) PADMLogMessage(CORE_MSG_DEBUG, "%s: iMaxSeqSize = %d", name, length);
  int matchedCount = 0;
  if (t) {
    if (!ILT_Header_CompareSignature(t)) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: ILT signature not match!", name);
      return ILT_STATUS_BAD_SIGNATURE;
    }
    if (!ILT_Header_IsTableVersionMatched(t, ILT_MAX_TABLE_VERSION)) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: ILT table version not match!", name);
      return ILT_STATUS_TABLE_VERSION;
    }
    LogHeader(name, t);
    const int regions = static_cast<int>(ILT_Header_GetNumOfRegionEntries(t)) - 1;
    PADMLogMessage(CORE_MSG_DEBUG, "%s: region entries=%d", name, regions);
    if (sequence && length >= 2 && !(f.zeroRevisionSkipsChecks && chipRev == kNoChipRevision)) {
      for (int k = 0; k + 1 < length; ++k) {
        PADMLogMessage(CORE_MSG_DEBUG, "%s: flashUpdateSequence %d: RegionNo=0x%02x", name, k, sequence[k]);
        const uint16_t code = static_cast<uint16_t>(sequence[k]);
        for (int i = 0; i < regions; ++i) {
          const ILT_Region_t *r = ILT_Region_GetRegionByIndex(t, static_cast<uint16_t>(i));
          if (r && r->regionType == code) {
            ++matchedCount;
            break;
          }
        }
      }
    }
  }
  PADMLogMessage(CORE_MSG_DEBUG, "%s: numberOfMatchedRegion=%d, max seq size=%d", name, matchedCount, length - 1);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: return %d", name, 0);
  return 0;
}

}  // namespace

extern "C" {

int ValidateILTImageHeader(uint32_t ssdid, uint32_t ssvid, const ILT_Header_t *table, uint32_t bufferLength,
                           uint16_t adapterChipRev) {
  return ValidateHeader(kK9T, ssdid, ssvid, table, bufferLength, adapterChipRev);
}
int ValidateOrviaILTImageHeader(uint32_t ssdid, uint32_t ssvid, const ILT_Header_t *table, uint32_t bufferLength,
                                uint16_t adapterChipRev) {
  return ValidateHeader(kOrvia, ssdid, ssvid, table, bufferLength, adapterChipRev);
}
int ValidateTamraILTImageHeader(uint32_t ssdid, uint32_t ssvid, const ILT_Header_t *table, uint32_t bufferLength,
                                uint16_t adapterChipRev) {
  return ValidateHeader(kTamra, ssdid, ssvid, table, bufferLength, adapterChipRev);
}
int ValidateVarekILTImageHeader(uint32_t ssdid, uint32_t ssvid, const ILT_Header_t *table, uint32_t bufferLength,
                                uint16_t adapterChipRev) {
  return ValidateHeader(kVarek, ssdid, ssvid, table, bufferLength, adapterChipRev);
}
int ValidateDovoILTImageHeader(uint32_t ssdid, uint32_t ssvid, const ILT_Header_t *table, uint32_t bufferLength,
                               uint16_t adapterChipRev) {
  return ValidateHeader(kDovo, ssdid, ssvid, table, bufferLength, adapterChipRev);
}

int ValidateILTImageRegionsToUpdate(const ILT_Header_t *table, const uint32_t *sequence, uint16_t length,
                                    uint16_t adapterChipRev) {
  return CheckSequence(kK9T, table, sequence, length, adapterChipRev);
}
int ValidateOrviaILTImageRegionsToUpdate(const ILT_Header_t *table, const uint32_t *sequence, uint16_t length,
                                         uint16_t adapterChipRev) {
  return CheckSequence(kOrvia, table, sequence, length, adapterChipRev);
}
int ValidateTamraILTImageRegionsToUpdate(const ILT_Header_t *table, const uint32_t *sequence, uint16_t length,
                                         uint16_t adapterChipRev) {
  return CheckSequence(kTamra, table, sequence, length, adapterChipRev);
}
int ValidateVarekILTImageRegionsToUpdate(const ILT_Header_t *table, const uint32_t *sequence, uint16_t length,
                                         uint16_t adapterChipRev) {
  return CheckSequence(kVarek, table, sequence, length, adapterChipRev);
}
int ValidateDovoILTImageRegionsToUpdate(const ILT_Header_t *table, const uint32_t *sequence, uint16_t length,
                                        uint16_t adapterChipRev) {
  return CheckSequence(kDovo, table, sequence, length, adapterChipRev);
}

void ILT_InitK9TRegionsToUpdate(uint32_t *slots, uint32_t count, uint16_t adapterChipRev) {
  uint32_t codes[std::size(kK9TCodes)];
  memcpy(codes, kK9TCodes, sizeof codes);
  if (adapterChipRev == kK9TRev54) codes[kK9TFirmwareSlot] = kK9TFirmwareRev54;
  Fill("ILT_InitK9TRegionsToUpdate", false, codes, std::size(codes), slots, count);
}
void ILT_InitOrviaRegionsToUpdate(uint32_t *slots, uint32_t count, uint16_t) {
  Fill("ILT_InitOrviaRegionsToUpdate", false, kOrviaCodes, std::size(kOrviaCodes), slots, count);
}
void ILT_InitTamraRegionsToUpdate(uint32_t *slots, uint32_t count, uint16_t) {
  Fill("ILT_InitTamraRegionsToUpdate", false, kTamraCodes, std::size(kTamraCodes), slots, count);
}
void ILT_InitVarekSecuredOnlineRegionsToUpdate(uint32_t *slots, uint32_t count, uint16_t) {
  Fill("ILT_InitVarekSecuredOnlineRegionsToUpdate", true, kDualBankCodes, std::size(kDualBankCodes), slots, count);
}
void ILT_InitDovoOnlineRegionsToUpdate(uint32_t *slots, uint32_t count, uint16_t) {
  Fill("ILT_InitDovoOnlineRegionsToUpdate", true, kDualBankCodes, std::size(kDualBankCodes), slots, count);
}

int ValidateILTRegionLen(const ILT_Header_t *table, uint32_t regionCode, uint32_t flashLength) {
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateILTRegionLen: Enter...");
  int result = 0;
  const int regions = table ? static_cast<int>(table->numberOfEntries) - 1 : 0;
  for (int i = 0; i < regions; ++i) {
    const ILT_Region_t *r = ILT_Region_GetRegionByIndex(table, static_cast<uint16_t>(i));
    const uint32_t offset = HLPR_GetDoubleWord(r->offsetLow, r->offsetHigh);
    const uint32_t length = HLPR_GetDoubleWord(r->sizeLow, r->sizeHigh);
    PADMLogMessage(CORE_MSG_DEBUG, "ValidateILTRegionLen: region 0x%x offset=0x%x len=0x%x", r->regionType, offset,
                   length);
    if (r->regionType != regionCode) continue;
    PADMLogMessage(CORE_MSG_DEBUG, "ValidateILTRegionLen: FLT Region=0x%x Size=0x%x, ILT Region=0X%x Size=0x%x",
                   regionCode, flashLength, r->regionType, length);
    if (length > flashLength) {
      PADMLogMessage(CORE_MSG_DEBUG, "ValidateILTRegionLen: Incorrect region size!!!");
      result = ILT_STATUS_REGION_TOO_LONG;
    }
    break;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateILTRegionLen: returns %d", result);
  return result;
}

}  // extern "C"
