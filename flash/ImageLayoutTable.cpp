#include "flash/ImageLayoutTable.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/CoreLog.h"
#include "flash/FlashChecksum.h"

namespace {

uint8_t *At(const ILT_Header_t *table, size_t offset) {
  return const_cast<uint8_t *>(reinterpret_cast<const uint8_t *>(table)) + offset;
}

bool SignatureIs(const ILT_Header_t *table, const char *sig) {
  bool match = true;
  for (int i = 0; i < 4; ++i) {
    PADMLogMessage(CORE_MSG_DEBUG, "ILT_Header_CompareSignature: 0x%02x 0x%02x", table->signature[i],
                   static_cast<unsigned char>(sig[i]));
    if (table->signature[i] != static_cast<uint8_t>(sig[i])) match = false;
  }
  return match;
}

// End of the first card-type list header, then of each list in turn.
size_t CardHeaderPosition(const ILT_Header_t *table) {
  return static_cast<size_t>(ILT_ENTRY_SIZE) * (table->numberOfEntries + 1u);
}

}  // namespace

extern "C" {

int ILT_Header_CompareSignature(const ILT_Header_t *table) {
  int result = 0;
  if (table) result = SignatureIs(table, "ZFIM") || SignatureIs(table, "ZILT");
  PADMLogMessage(CORE_MSG_DEBUG, "ILT_Header_CompareSignature: Return %d", result);
  return result;
}

int ILT_Header_GetImageHeaderSize(const ILT_Header_t *table) {
  if (!table) return 0;
  PADMLogMessage(CORE_MSG_DEBUG, "ILT_Header_GetImageHeaderSize: %c%c%c%c", table->signature[0],
                 table->signature[1], table->signature[2], table->signature[3]);
  return 22;
}

uint16_t ILT_Header_GetTableVersion(const ILT_Header_t *table) { return table ? table->tableVersion : 0; }

int ILT_Header_IsTableVersionMatched(const ILT_Header_t *table, uint16_t limit) {
  if (!table) return 0;
  PADMLogMessage(CORE_MSG_DEBUG, "ILT_Header_IsTableVersionMatched: limit=%u tableVersion=%u", limit,
                 table->tableVersion);
  return table->tableVersion <= limit ? 1 : 0;
}

uint16_t ILT_Header_GetTableLength(const ILT_Header_t *table) { return table ? table->tableLength : 0; }
uint16_t ILT_Header_GetTableCheckSum(const ILT_Header_t *table) { return table ? table->tableChecksum : 0; }

uint16_t ILT_Header_GetNumOfRegionEntries(const ILT_Header_t *table) {
  uint16_t n = table ? table->numberOfEntries : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "ILT_Header_GetNumOfRegionEntries: %u", n);
  return n;
}

ILT_Region_t *ILT_Region_GetRegionByIndex(const ILT_Header_t *table, uint16_t index) {
  if (!table || static_cast<int>(index) > static_cast<int>(table->numberOfEntries) - 2) {
    PADMLogMessage(CORE_MSG_DEBUG, "ILT_Region_GetRegionByIndex: invalid index %d", index);
    return nullptr;
  }
  return reinterpret_cast<ILT_Region_t *>(At(table, ILT_ENTRY_SIZE * (index + 1u)));
}

ILT_Timestamp_t *ILT_Region_GetTimeStampEntry(const ILT_Header_t *table) {
  if (!table) return nullptr;
  return reinterpret_cast<ILT_Timestamp_t *>(At(table, static_cast<size_t>(ILT_ENTRY_SIZE) * table->numberOfEntries));
}

ILT_CardTypeHeader_t *ILT_CardType_Header_GetCardListHeader(const ILT_Header_t *table) {
  if (!table) return nullptr;
  return reinterpret_cast<ILT_CardTypeHeader_t *>(At(table, CardHeaderPosition(table)));
}

uint16_t ILT_CardType_Header_GetNumOfCardTypeList(const ILT_Header_t *table) {
  ILT_CardTypeHeader_t *h = ILT_CardType_Header_GetCardListHeader(table);
  return h ? h->numberOfCardTypeList : 0;
}

ILT_CardTypeList_t *ILT_CardTypeList_GetCardTypeListByIndex(const ILT_Header_t *table, uint16_t index) {
  if (!table) return nullptr;
  size_t pos = CardHeaderPosition(table) + sizeof(ILT_CardTypeHeader_t);
  if (index == 0) return reinterpret_cast<ILT_CardTypeList_t *>(At(table, pos));
  if (index >= ILT_CardType_Header_GetNumOfCardTypeList(table)) return nullptr;
  for (uint16_t i = 0; i < index; ++i) {
    const ILT_CardTypeList_t *list = reinterpret_cast<const ILT_CardTypeList_t *>(At(table, pos));
    pos += sizeof(ILT_CardTypeList_t) + sizeof(ILT_CardTypeList_Entry_t) * static_cast<size_t>(list->noEntriesInList);
  }
  return reinterpret_cast<ILT_CardTypeList_t *>(At(table, pos));
}

char *ILT_Header_GetImageVersion(const ILT_Header_t *table, char *destination) {
  if (!table || !destination) return destination;
  PADMLogMessage(CORE_MSG_DEBUG, "ILT_Header_GetImageVersion: %c%c%c%c", table->signature[0],
                 table->signature[1], table->signature[2], table->signature[3]);
  char text[32];
  snprintf(text, sizeof text, "%02d.%02d.%02d", table->imageVerMajor, table->imageVerMinor,
           table->imageVerSubMinor);
  memcpy(destination, text, strlen(text) + 1);
  return destination;
}

int ILT_Header_GetImageVersionNoSeparator(const ILT_Header_t *table, char *destination) {
  if (!table || !destination) return 0;
  char text[32];
  int n = snprintf(text, sizeof text, "%02d%02d%02d", table->imageVerMajor, table->imageVerMinor,
                   table->imageVerSubMinor);
  memcpy(destination, text, static_cast<size_t>(n));
  return 0;
}

int GetILTImageBuildDate(const ILT_Header_t *table, SFlashImageVersion *version) {
  if (!ILT_Header_CompareSignature(table)) {
    CoreLogMessage(CORE_MSG_ERROR, "GetILTImageBuildDate: ILT signature not match!");
    return ILT_STATUS_BAD_SIGNATURE;
  }
  if (version) {
    version->BuildMonth = table->buildMonth;
    version->BuildDay = table->buildDay;
    version->BuildYear = table->buildYear;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "GetILTImageBuildDate: Flash Image Build Date: %02d/%02d/%02d",
                 table->buildMonth, table->buildDay, table->buildYear);
  return 0;
}

int UdpateTimeStamp(ILT_Header_t *destination, const ILT_Header_t *source) {
  if (!destination || !source) return 0;
  uint16_t length = source->tableLength;
  uint16_t n = source->numberOfEntries;
  // The timestamp entry must be inside what is copied, and there must be one.
  if (n == 0 || static_cast<size_t>(ILT_ENTRY_SIZE) * (n + 1u) > length) {
    CoreLogMessage(CORE_MSG_ERROR, "UdpateTimeStamp: no timestamp entry inside the table (entries=%u length=%u)",
                   n, length);
    return 0;
  }
  memmove(destination, source, length);
  ILT_Timestamp_t *ts = ILT_Region_GetTimeStampEntry(destination);
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local)) {
    ts->month = static_cast<uint8_t>(local.tm_mon + 1);
    ts->day = static_cast<uint8_t>(local.tm_mday);
    ts->year = static_cast<uint16_t>(local.tm_year + 1900);
    ts->hour = static_cast<uint8_t>(local.tm_hour);
    ts->minute = static_cast<uint8_t>(local.tm_min);
    ts->reserved2 = 0x1400;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "UdpateTimeStamp: %02d/%02d/%04d %02d:%02d", ts->month, ts->day, ts->year,
                 ts->hour, ts->minute);
  PADMLogMessage(CORE_MSG_DEBUG, "UdpateTimeStamp: updatedheader->tableChecksum=%x (%d)",
                 destination->tableChecksum, destination->tableChecksum);
  destination->tableChecksum = 0;
  const void *raw = destination;
  destination->tableChecksum = CalculateChksum(static_cast<const uint16_t *>(raw), length / 2);
  PADMLogMessage(CORE_MSG_DEBUG, "UdpateTimeStamp: updatedheader->tableChecksum=%x (%d)",
                 destination->tableChecksum, destination->tableChecksum);
  return 1;
}

int GetImageTimeStamp(const ILT_Header_t *table) {
  if (!table || table->numberOfEntries == 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetImageTimeStamp: no timestamp entry");
    return 0;
  }
  const ILT_Timestamp_t *ts = ILT_Region_GetTimeStampEntry(table);
  PADMLogMessage(CORE_MSG_DEBUG, "GetImageTimeStamp: %02d/%02d/%04d %02d:%02d", ts->month, ts->day, ts->year,
                 ts->hour, ts->minute);
  return 0;
}

int ILT_ValidateILTHeader(const ILT_Header_t *table, uint32_t bufferSize) {
  if (!table) return 0;
  const uint64_t b = bufferSize;
  if (b < sizeof(ILT_Header_t)) {
    CoreLogMessage(CORE_MSG_ERROR, "ILT_ValidateILTHeader: buffer is too small - no ILT_Header_t");
    return 0;
  }
  const uint64_t n = table->numberOfEntries;
  if (n > ILT_MAX_ENTRIES) {
    CoreLogMessage(CORE_MSG_ERROR, "ILT_ValidateILTHeader: invalid ILT Region count");
    return 0;
  }
  if (b < 32 * n) {
    CoreLogMessage(CORE_MSG_ERROR, "ILT_ValidateILTHeader: buffer is too small - missing ILT_Region_t");
    return 0;
  }
  if (b < 32 * n + 32) {
    CoreLogMessage(CORE_MSG_ERROR, "ILT_ValidateILTHeader: buffer is too small - no ILT_Timestamp_t");
    return 0;
  }
  if (b < 32 * n + 40) {
    CoreLogMessage(CORE_MSG_ERROR, "ILT_ValidateILTHeader: buffer is too small - no ILT_CardTypeHeader_t");
    return 0;
  }
  uint16_t lists = ILT_CardType_Header_GetNumOfCardTypeList(table);
  if (lists == 0) return 1;
  uint64_t end = 32 * n + 48;
  for (uint16_t i = 0; i < lists; ++i) {
    if (b < end) {
      CoreLogMessage(CORE_MSG_ERROR, "ILT_ValidateILTHeader: buffer is too small - no ILT_CardTypeList_t header");
      return 0;
    }
    const ILT_CardTypeList_t *list = reinterpret_cast<const ILT_CardTypeList_t *>(At(table, end - 8));
    if (list->noEntriesInList > ILT_MAX_CARD_LIST_ENTRIES) {
      CoreLogMessage(CORE_MSG_ERROR, "ILT_ValidateILTHeader: invalid ILT Region count");
      return 0;
    }
    end += 8u * list->noEntriesInList;
    if (b < end) {
      CoreLogMessage(CORE_MSG_ERROR, "ILT_ValidateILTHeader: buffer is too small - missing ILT_CardTypeList_Entry_t");
      return 0;
    }
    end += 8;
  }
  return 1;
}

int ILT_ValidateImageBounds(const ILT_Header_t *table, uint32_t imageSize) {
  if (!table || !ILT_ValidateILTHeader(table, imageSize)) return ILT_STATUS_BUFFER_TOO_SMALL;
  if (!ILT_Header_CompareSignature(table)) {
    CoreLogMessage(CORE_MSG_ERROR, "ILT_ValidateImageBounds: ILT signature not match!");
    return ILT_STATUS_BAD_SIGNATURE;
  }
  const uint32_t n = table->numberOfEntries;
  if (n == 0) {
    CoreLogMessage(CORE_MSG_ERROR, "ILT_ValidateImageBounds: table has no timestamp entry");
    return ILT_STATUS_BUFFER_TOO_SMALL;
  }
  // The structure ends after the last card-type list (ILT_ValidateILTHeader
  // has bounded every list by the image).
  uint64_t structureEnd = 32ull * n + 40;
  uint16_t lists = ILT_CardType_Header_GetNumOfCardTypeList(table);
  for (uint16_t i = 0; i < lists; ++i) {
    const ILT_CardTypeList_t *list = reinterpret_cast<const ILT_CardTypeList_t *>(At(table, structureEnd));
    structureEnd += 8 + 8ull * list->noEntriesInList;
  }
  if (table->tableLength < structureEnd || table->tableLength > imageSize) {
    CoreLogMessage(CORE_MSG_ERROR, "ILT_ValidateImageBounds: table length %u does not fit (table %llu, image %u bytes)",
                   table->tableLength, static_cast<unsigned long long>(structureEnd), imageSize);
    return ILT_STATUS_BUFFER_TOO_SMALL;
  }
  for (uint16_t i = 0; i + 1u < n; ++i) {
    const ILT_Region_t *r = ILT_Region_GetRegionByIndex(table, i);
    uint64_t offset = HLPR_GetDoubleWord(r->offsetLow, r->offsetHigh);
    uint64_t length = HLPR_GetDoubleWord(r->sizeLow, r->sizeHigh);
    if (offset > imageSize || length > imageSize - offset) {
      CoreLogMessage(CORE_MSG_ERROR,
                     "ILT_ValidateImageBounds: region 0x%x at 0x%llx, 0x%llx bytes, runs past the image (%u bytes)",
                     r->regionType, static_cast<unsigned long long>(offset), static_cast<unsigned long long>(length),
                     imageSize);
      return ILT_STATUS_BAD_REGION_ENTRY;
    }
  }
  return 0;
}

int ILT_IsTableChecksumValid(const ILT_Header_t *table) {
  if (!table) return 0;
  const void *raw = table;
  return CalculateChksum(static_cast<const uint16_t *>(raw), table->tableLength / 2) == 0 ? 1 : 0;
}

}  // extern "C"
