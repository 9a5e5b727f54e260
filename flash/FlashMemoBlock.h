// The flash memo block: the record at the start of one flash region of the
// newer adapters that names the multiboot image and family firmware versions
// last written, the image's build date, the tool that wrote it with its
// version, the time of the update and the activation compatibility level.
// The record, its check, the writer of the update flows, the reader behind
// the API's query, the adapter version texts and the engine's displays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"
#include "flash/FlashImageVersion.h"

extern "C" {

// 48 bytes at offset 0 of its region, little-endian.
struct __attribute__((packed)) SFlashMemoBlock {
  uint32_t Signature;    // FLASH_MEMO_SIGNATURE, the bytes "FMBS"
  uint32_t Length;       // in 32-bit words (12)
  uint32_t Version;      // 3, or 4 once an activation compatibility level was recorded
  uint32_t Checksum;     // the words of the first Length words sum to 0
  uint8_t FfvVersion[4];  // family firmware version (image layout table header bytes 21-24)
  uint8_t MbiVersion[3];  // multiboot image version: major, minor, subminor
  uint8_t Spare;          // never written
  char BuildTime[8];      // YYYYMMDD, no terminator
  char ToolId[4];         // four letters, no terminator
  uint16_t UpdateYear;
  uint8_t UpdateMonth;  // 1-12
  uint8_t UpdateDay;
  uint8_t UpdateHour;
  uint8_t UpdateMinute;
  uint8_t UpdateSecond;
  uint8_t ActCompLevel;  // 0xFF or 0 when never set
  uint8_t ToolVersion[4];
};
static_assert(sizeof(SFlashMemoBlock) == 48, "flash memo block is 48 bytes");
static_assert(offsetof(SFlashMemoBlock, Checksum) == 12, "checksum");
static_assert(offsetof(SFlashMemoBlock, FfvVersion) == 16, "FFV version");
static_assert(offsetof(SFlashMemoBlock, MbiVersion) == 20, "MBI version");
static_assert(offsetof(SFlashMemoBlock, Spare) == 23, "spare byte");
static_assert(offsetof(SFlashMemoBlock, BuildTime) == 24, "build time");
static_assert(offsetof(SFlashMemoBlock, ToolId) == 32, "tool id");
static_assert(offsetof(SFlashMemoBlock, UpdateYear) == 36, "update year");
static_assert(offsetof(SFlashMemoBlock, UpdateSecond) == 42, "update second");
static_assert(offsetof(SFlashMemoBlock, ActCompLevel) == 43, "activation compatibility level");
static_assert(offsetof(SFlashMemoBlock, ToolVersion) == 44, "tool version");

enum : uint32_t {
  FLASH_MEMO_SIGNATURE = 0x53424D46u,
  FLASH_MEMO_SIZE = 48,
  FLASH_MEMO_WORDS = 12,
  FLASH_MEMO_CHECKSUM_OFFSET = 12,
  FLASH_MEMO_REGION = 0xDF,        // Varek and Dovo (primary set)
  FLASH_MEMO_REGION_ORVIA = 0x89,  // Orvia converged and 16 Gb adapters
  FLASH_MEMO_REGION_DOVO_SECONDARY = 0x124,
};

// A length or version word stored either way round: any value below 256
// comes back unchanged.
uint32_t FlashMemoFoldWord(uint32_t word);

// 1 when the buffer (size bytes) starts with a valid record: signature, a
// length that covers the checksum word and lies inside the buffer, word sum
// 0 over that length. 0 otherwise, also for NULL or a buffer below 48 bytes.
int isCorrectFlashMemoBlockSignature(const void *block, uint32_t size);

// Rewrites the record at the start of region (size bytes, the whole region
// as read): a valid record is kept and updated, anything else becomes a new
// record over a region of 0xFF. versions may be NULL (then only the tool
// fields and the time stamp change). 0; 115 no region, size 0 or below 48;
// -1 no device or no memory.
int UpdateFlashMemoBlockData(SDMDevice *device, uint8_t *region, uint32_t size, const SFlashImageVersion *versions);

// Reads, rebuilds, writes and verifies the adapter's block: 0; 8 no device;
// 526 any failure.
int UpdateFlashMemoBlockRegion(SDMDevice *device, const SFlashImageVersion *versions);

// The region that holds the adapter's block for the readers; 0 for chip
// families below 24.
uint32_t FlashMemoBlockReadRegion(SDMDevice *device);

// The adapter's 48-byte record: 0; 8 no device; 7 chip family below 24; the
// region size status; 37 read failed; 35 not a valid record; 115 no output
// or no memory.
int GetAdapterFlashMemoBlock(SDMDevice *device, SFlashMemoBlock *out);

// The abbreviated name of month 1-12 (low byte) into buffer (zero-filled,
// at most length - 1 characters); empty for another month; NULL for no
// buffer.
char *GetAbbreviationNameOfMonth(uint32_t month, char *buffer, uint32_t length);

// The adapter's multiboot image version as text: dotted "%d.%02d.%02d" up
// to chip family 12, six digits above. 135 bad buffer; 0 without a device.
int RetrieveMBIVersionFromAdapter(SDMDevice *device, char *text, int32_t size);
// The family firmware version "%02d.%02d.%02d"; with withMbi the adapter's
// multiboot version when the block's differs. 8 no device; 35 chip family
// below 24 or an invalid block (without withMbi).
int RetrieveFFVVersionFromAdapter(SDMDevice *device, char *text, int32_t size, uint8_t withMbi);

// The engine's displays (console lines or XML through the engine's sink).
int DisplayMBImageVersionFromAdapter(SDMDevice *device);
int DisplayFFVVersionFromAdapter(SDMDevice *device, uint8_t withMbi);
// mode 0 whole record, 1 family firmware version, 2 multiboot version.
int DisplayAdapterFlashMemoBlock(SDMDevice *device, uint8_t mode);

}  // extern "C"

// The display text of a four-letter tool id (case-insensitive), "Unknown"
// for any other.
const char *FlashMemoToolName(const char *id4);
