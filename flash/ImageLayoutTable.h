// The image layout table at the start of a multiboot image: its records and
// the accessors every image validator and update flow reads it through.
//
// Layout, from the first byte of the table, n = numberOfEntries (region
// entries plus the timestamp entry):
//   0              ILT_Header_t
//   32 * (i + 1)   ILT_Region_t i, for i = 0 .. n - 2
//   32 * n         ILT_Timestamp_t
//   32 * (n + 1)   ILT_CardTypeHeader_t
//   then           ILT_CardTypeList_t, each followed by its entries
// All values little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "flash/FlashImageVersion.h"

extern "C" {

struct __attribute__((packed)) ILT_Header_t {
  uint8_t signature[4];  // "ZFIM" or "ZILT"
  uint16_t tableVersion;
  uint16_t tableLength;    // bytes of the whole table, card-type part included
  uint16_t tableChecksum;  // the table's 16-bit words sum to 0
  uint16_t numberOfEntries;
  uint8_t reserved1;
  uint8_t imageVerMajor;
  uint8_t imageVerMinor;
  uint8_t imageVerSubMinor;
  uint8_t buildMonth;
  uint8_t buildDay;
  uint16_t buildYear;
  uint8_t reserved2;
  uint8_t ffvVersion[4];
  uint8_t activationCompatibilityLevel;  // meaningful for table versions above 4
  uint8_t reserved3[6];
};
static_assert(sizeof(ILT_Header_t) == 32, "ILT header is 32 bytes");
static_assert(offsetof(ILT_Header_t, tableVersion) == 4, "tableVersion");
static_assert(offsetof(ILT_Header_t, tableLength) == 6, "tableLength");
static_assert(offsetof(ILT_Header_t, tableChecksum) == 8, "tableChecksum");
static_assert(offsetof(ILT_Header_t, numberOfEntries) == 10, "numberOfEntries");
static_assert(offsetof(ILT_Header_t, imageVerMajor) == 13, "imageVerMajor");
static_assert(offsetof(ILT_Header_t, buildMonth) == 16, "buildMonth");
static_assert(offsetof(ILT_Header_t, buildYear) == 18, "buildYear");
static_assert(offsetof(ILT_Header_t, ffvVersion) == 21, "ffvVersion");
static_assert(offsetof(ILT_Header_t, activationCompatibilityLevel) == 25, "activation level");

struct __attribute__((packed)) ILT_Region_t {
  uint16_t regionType;  // flash region code of the component
  uint8_t regionVerLen;
  uint8_t regionVerMajor;
  uint8_t regionVerMinor;
  uint8_t regionVerSubMinor;
  uint16_t offsetLow;  // offset from the first byte of the table
  uint16_t offsetHigh;
  uint16_t sizeLow;  // length in bytes
  uint16_t sizeHigh;
  uint16_t swapModeCardType;  // bits 0-14 card types (0 = all), bit 15 swap bit
  uint16_t chipRevision;      // 0 = any revision
  uint8_t reserved[14];
};
static_assert(sizeof(ILT_Region_t) == 32, "ILT region entry is 32 bytes");
static_assert(offsetof(ILT_Region_t, regionVerLen) == 2, "regionVerLen");
static_assert(offsetof(ILT_Region_t, offsetLow) == 6, "offsetLow");
static_assert(offsetof(ILT_Region_t, offsetHigh) == 8, "offsetHigh");
static_assert(offsetof(ILT_Region_t, sizeLow) == 10, "sizeLow");
static_assert(offsetof(ILT_Region_t, sizeHigh) == 12, "sizeHigh");
static_assert(offsetof(ILT_Region_t, swapModeCardType) == 14, "swapModeCardType");
static_assert(offsetof(ILT_Region_t, chipRevision) == 16, "chipRevision");

struct __attribute__((packed)) ILT_Timestamp_t {
  uint8_t reserved1[6];
  uint16_t year;
  uint8_t month;  // 1 to 12
  uint8_t day;
  uint8_t hour;
  uint8_t minute;
  uint16_t reserved2;  // written as 0x1400
  uint8_t reserved3[18];
};
static_assert(sizeof(ILT_Timestamp_t) == 32, "ILT timestamp entry is 32 bytes");
static_assert(offsetof(ILT_Timestamp_t, year) == 6, "year");
static_assert(offsetof(ILT_Timestamp_t, month) == 8, "month");
static_assert(offsetof(ILT_Timestamp_t, minute) == 11, "minute");
static_assert(offsetof(ILT_Timestamp_t, reserved2) == 12, "0x1400 word");

struct __attribute__((packed)) ILT_CardTypeHeader_t {
  uint16_t numberOfCardTypeList;
  uint8_t reserved[6];
};
static_assert(sizeof(ILT_CardTypeHeader_t) == 8, "card-type header is 8 bytes");

struct __attribute__((packed)) ILT_CardTypeList_t {
  uint16_t cardType;  // 0 = the default (common) list
  uint16_t noEntriesInList;
  uint8_t reserved[4];
};
static_assert(sizeof(ILT_CardTypeList_t) == 8, "card-type list header is 8 bytes");
static_assert(offsetof(ILT_CardTypeList_t, noEntriesInList) == 2, "noEntriesInList");

struct __attribute__((packed)) ILT_CardTypeList_Entry_t {
  uint16_t vendorID;
  uint16_t deviceID;
  uint16_t ssvid;
  uint16_t ssdid;
};
static_assert(sizeof(ILT_CardTypeList_Entry_t) == 8, "card-type entry is 8 bytes");
static_assert(offsetof(ILT_CardTypeList_Entry_t, ssdid) == 6, "ssdid");

enum {
  ILT_ENTRY_SIZE = 32,
  ILT_MAX_ENTRIES = 256,
  ILT_MAX_CARD_LIST_ENTRIES = 1024,
  // Statuses shared with the per-family validators.
  ILT_STATUS_BAD_SIGNATURE = 450,
  ILT_STATUS_BUFFER_TOO_SMALL = 451,
  ILT_STATUS_BAD_REGION_ENTRY = 507,
};

// The accessors read fixed positions of a table held in memory and do not
// check that the buffer reaches them: run ILT_ValidateILTHeader (or
// ILT_ValidateImageBounds for a whole image) on outside input first.
int ILT_Header_CompareSignature(const ILT_Header_t *table);
int ILT_Header_GetImageHeaderSize(const ILT_Header_t *table);
uint16_t ILT_Header_GetTableVersion(const ILT_Header_t *table);
int ILT_Header_IsTableVersionMatched(const ILT_Header_t *table, uint16_t limit);
uint16_t ILT_Header_GetTableLength(const ILT_Header_t *table);
uint16_t ILT_Header_GetTableCheckSum(const ILT_Header_t *table);
uint16_t ILT_Header_GetNumOfRegionEntries(const ILT_Header_t *table);
ILT_Region_t *ILT_Region_GetRegionByIndex(const ILT_Header_t *table, uint16_t index);
ILT_Timestamp_t *ILT_Region_GetTimeStampEntry(const ILT_Header_t *table);
ILT_CardTypeHeader_t *ILT_CardType_Header_GetCardListHeader(const ILT_Header_t *table);
uint16_t ILT_CardType_Header_GetNumOfCardTypeList(const ILT_Header_t *table);
ILT_CardTypeList_t *ILT_CardTypeList_GetCardTypeListByIndex(const ILT_Header_t *table, uint16_t index);
// "%02d.%02d.%02d" with its NUL (the destination holds 32 bytes).
char *ILT_Header_GetImageVersion(const ILT_Header_t *table, char *destination);
// "%02d%02d%02d" without a NUL into a zeroed destination; returns 0.
int ILT_Header_GetImageVersionNoSeparator(const ILT_Header_t *table, char *destination);
// 450 for a bad signature, else copies the build date into the record; 0.
int GetILTImageBuildDate(const ILT_Header_t *table, SFlashImageVersion *version);
// Copies the source table's tableLength bytes to the destination, stamps the
// destination's timestamp entry with the local time and recomputes its
// checksum. 1 done; 0 for a null pointer or a source whose timestamp entry
// does not lie inside its tableLength (nothing written then).
int UdpateTimeStamp(ILT_Header_t *destination, const ILT_Header_t *source);
int GetImageTimeStamp(const ILT_Header_t *table);
// 1 when header, entries, timestamp, card-type header and every card-type
// list lie inside bufferSize bytes, else 0 with a log line.
int ILT_ValidateILTHeader(const ILT_Header_t *table, uint32_t bufferSize);

// Whole-image check for an image file of imageSize bytes that begins with the
// table: the table's structure as ILT_ValidateILTHeader, a known signature,
// a tableLength that covers the structure and lies inside the image, and
// every region entry's component inside the image. 0 accepted; 451 a table
// that does not fit; 450 a bad signature; 507 a component outside the image.
int ILT_ValidateImageBounds(const ILT_Header_t *table, uint32_t imageSize);
// 1 when the tableLength / 2 words of the table sum to 0 (the caller has
// bounded the table), else 0.
int ILT_IsTableChecksumValid(const ILT_Header_t *table);

}  // extern "C"
