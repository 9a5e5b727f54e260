// The flash layout table that newer adapters keep in a region of their own:
// an 8-byte header (version, length of the entry area, 16-bit checksum) and
// 16-byte entries placing each flash region. Every function takes the size
// of the buffer that holds the table and reads nothing beyond it.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Little-endian, as read from the region.
struct __attribute__((packed)) FlashLayoutTable {
  uint16_t Version;
  uint16_t Length;  // bytes of the entry area: Length / 16 entries
  uint16_t Checksum;
  uint16_t Reserved;
};
static_assert(sizeof(FlashLayoutTable) == 8, "flash layout table header");

struct __attribute__((packed)) FlashLayoutEntry {
  uint8_t RegionCode;  // the low byte of the adapter library's region code
  uint8_t Reserved1;
  uint8_t Attribute;
  uint8_t Reserved2;
  uint32_t RegionLength;  // bytes
  uint32_t RegionOffset;  // in flash
  uint32_t Reserved3;
};
static_assert(sizeof(FlashLayoutEntry) == 16, "flash layout table entry");
static_assert(offsetof(FlashLayoutEntry, Attribute) == 2, "attribute");
static_assert(offsetof(FlashLayoutEntry, RegionLength) == 4, "region length");
static_assert(offsetof(FlashLayoutEntry, RegionOffset) == 8, "region offset");

enum {
  FLASH_LAYOUT_ENTRY_SIZE = 16,
  // The checksum covers the header, the entry area and 16 bytes beyond it.
  FLASH_LAYOUT_CHECKSUM_EXTRA = 24,
};

// The table's version; 0 for a NULL table or a buffer shorter than it.
uint16_t GetFlashLayoutVersion(const FlashLayoutTable *table, uint32_t bufferSize);
// 1 when the 16-bit words of the first Length + 24 bytes sum to 0; 0 when
// they do not, when they run past the buffer, and for a NULL table.
int ValidateFlashLayout2(const FlashLayoutTable *table, uint32_t bufferSize);
// 0 for an intact table; 1 for a NULL table or a failing checksum.
int ValidateFlashLayout(const FlashLayoutTable *table, uint32_t bufferSize);
// The first entry whose code byte is the low byte of regionCode; NULL when
// there is none, for a NULL table and when the entries run past the buffer.
const FlashLayoutEntry *GetFlashLayoutEntryByRegionCode(const FlashLayoutTable *table, uint32_t bufferSize,
                                                        uint32_t regionCode);
// Frees a table of the library's memory helpers and sets the pointer NULL.
void DestroyFlashLayout(FlashLayoutTable **table);

}  // extern "C"
