#include "flash/FlashLayoutTable.h"

#include "core/CoreLog.h"
#include "flash/FlashBytes.h"
#include "flash/FlashChecksum.h"

using flashbytes::InBounds;
using flashbytes::Le16;
using flashbytes::Le32;

namespace {

const uint8_t *Bytes(const FlashLayoutTable *t) { return reinterpret_cast<const uint8_t *>(t); }

// Logs the header under the caller's prefix; false when the buffer does
// not hold it.
bool LogHeader(const char *who, const char *versionFormat, const FlashLayoutTable *t, uint32_t size) {
  if (!InBounds(size, 0, sizeof(FlashLayoutTable))) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: buffer of %u bytes holds no table header", who, size);
    return false;
  }
  const uint8_t *b = Bytes(t);
  PADMLogMessage(CORE_MSG_DEBUG, versionFormat, Le16(b));
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Flash Layout Table Length   : 0x%X", who, Le16(b + 2));
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Flash Layout Table Checksum : 0x%X", who, Le16(b + 4));
  return true;
}

// The 16-bit sum test over the protected words: true when they sum to 0.
// False as well when they run past the buffer.
bool ChecksumHolds(const char *who, const FlashLayoutTable *t, uint32_t size) {
  const uint8_t *b = Bytes(t);
  const uint32_t words = (static_cast<uint32_t>(Le16(b + 2)) + FLASH_LAYOUT_CHECKSUM_EXTRA) / 2;
  if (!InBounds(size, 0, 2ull * words)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: checksum range of %u words runs past the buffer of %u bytes", who, words,
                   size);
    return false;
  }
  const uint16_t sum = CalculateChksum(reinterpret_cast<const uint16_t *>(b), static_cast<int>(words));
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Calculated Checksum : 0x%X", who, sum);
  return sum == 0;
}

}  // namespace

extern "C" {

uint16_t GetFlashLayoutVersion(const FlashLayoutTable *table, uint32_t bufferSize) {
  if (!table || bufferSize < 2) return 0;
  if (LogHeader("GetFlashLayoutVersion", "GetFlashLayoutVersion: Flash Layout Table Version  : 0x%X", table,
                bufferSize))
    ChecksumHolds("GetFlashLayoutVersion", table, bufferSize);  // logged only
  return Le16(Bytes(table));
}

int ValidateFlashLayout2(const FlashLayoutTable *table, uint32_t bufferSize) {
  if (!table) return 0;
  if (!LogHeader("GetFlashLayoutVersion", "GetFlashLayoutVersion: Flash Layout Table Version  : 0x%X", table,
                 bufferSize) ||
      !ChecksumHolds("GetFlashLayoutVersion", table, bufferSize)) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetFlashLayoutVersion: FLT Checksum Failed!");
    return 0;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "GetFlashLayoutVersion: flt_version=%d", Le16(Bytes(table)));
  return 1;
}

int ValidateFlashLayout(const FlashLayoutTable *table, uint32_t bufferSize) {
  if (!table) {
    PADMLogMessage(CORE_MSG_DEBUG, "ValidateFlashLayout: Invalid buffer");
    return 1;
  }
  if (!LogHeader("ValidateFlashLayout", "ValidateFlashLayout: Flash Layout Table Version  : %X", table, bufferSize) ||
      !ChecksumHolds("ValidateFlashLayout", table, bufferSize)) {
    PADMLogMessage(CORE_MSG_DEBUG, "ValidateFlashLayout: FLT Checksum Failed!");
    return 1;
  }
  return 0;
}

const FlashLayoutEntry *GetFlashLayoutEntryByRegionCode(const FlashLayoutTable *table, uint32_t bufferSize,
                                                        uint32_t regionCode) {
  if (!table || !InBounds(bufferSize, 0, sizeof(FlashLayoutTable))) return nullptr;
  const uint8_t *b = Bytes(table);
  const uint32_t count = Le16(b + 2) / FLASH_LAYOUT_ENTRY_SIZE;
  if (!InBounds(bufferSize, sizeof(FlashLayoutTable), static_cast<uint64_t>(count) * FLASH_LAYOUT_ENTRY_SIZE)) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetFlashLayoutEntryByRegionCode: %u entries run past the buffer of %u bytes",
                   count, bufferSize);
    return nullptr;
  }
  const uint8_t code = static_cast<uint8_t>(regionCode);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t *e = b + sizeof(FlashLayoutTable) + static_cast<size_t>(i) * FLASH_LAYOUT_ENTRY_SIZE;
    PADMLogMessage(CORE_MSG_DEBUG,
                   "GetFlashLayoutEntryByRegionCode: [%u] Region Code 0x%x Attribute 0x%x Length 0x%x Offset 0x%x", i,
                   e[0], e[2], Le32(e + 4), Le32(e + 8));
    if (e[0] == code) {
      PADMLogMessage(CORE_MSG_DEBUG, "GetFlashLayoutEntryByRegionCode: Region Code (%x) match at [%d] ", regionCode,
                     static_cast<int>(i));
      return reinterpret_cast<const FlashLayoutEntry *>(e);
    }
  }
  return nullptr;
}

void DestroyFlashLayout(FlashLayoutTable **table) {
  if (!table || !*table) return;
  CoreFree(*table);
  *table = nullptr;
}

}  // extern "C"
