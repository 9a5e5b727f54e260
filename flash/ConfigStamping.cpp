#include "flash/ConfigStamping.h"

#include "core/CoreLog.h"
#include "flash/FlashBytes.h"
#include "flash/FlashChecksum.h"

namespace {

constexpr uint32_t kNoIdentity = 9;
constexpr uint32_t kInvalid = 22;
constexpr uint32_t kTableWords = 0x8000;
constexpr uint32_t kLengthMask = 0x3FFFFFFF;
constexpr uint32_t kChecksumOffset = 8;
constexpr uint32_t kLengthOffset = 12;
constexpr uint32_t kSsvidOffset = 16;
constexpr uint32_t kSsdidOffset = 18;
constexpr uint32_t kHeaderBytes = 20;
constexpr uint32_t kPepSsdidOffset = 0x108;
constexpr uint32_t kPepSsvidOffset = 0x10A;

int gVpdUpdateRetCode = 0;

using flashbytes::Le32;
using flashbytes::PutLe32;

void PutId(uint8_t *p, uint32_t id) { flashbytes::PutLe16(p, static_cast<uint16_t>(id)); }

// The part of a table at `block` (inside size bytes): its header fits, its
// data length fits, its signature is right and its words, up to `words` of
// them within the table, sum to 0.
bool BlockValid(const uint8_t *table, uint32_t size, uint32_t block, uint32_t signature, uint32_t words,
                uint32_t *length, uint32_t lengthMask = 0xFFFFFFFFu) {
  if (size < block || size - block < kHeaderBytes) return false;
  const uint8_t *b = table + block;
  const uint64_t dataBytes = static_cast<uint64_t>(Le32(b + kLengthOffset) & lengthMask) * 4;
  if (Le32(b) != signature || dataBytes > size - block) {
    PADMLogMessage(CORE_MSG_DEBUG, "Table at 0x%x: signature 0x%x or length 0x%x refused", block, Le32(b),
                   Le32(b + kLengthOffset));
    return false;
  }
  const uint32_t room = (size - block) / 4;
  if (HLPR_Sum32(b, words < room ? words : room) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "Table at 0x%x: checksum error", block);
    return false;
  }
  *length = static_cast<uint32_t>(dataBytes / 4);
  return true;
}

// The identity at 16/18 and the checksum word of the block's data length.
void Stamp(uint8_t *block, uint32_t lengthWords, const PEPBrdCfgAdapterInfo *info) {
  PutId(block + kSsdidOffset, info->SubDeviceId);
  PutId(block + kSsvidOffset, info->SubVendorId);
  PutLe32(block + kChecksumOffset, 0);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < lengthWords; ++i) sum += Le32(block + 4 * i);
  PutLe32(block + kChecksumOffset, 0u - sum);
}

}  // namespace

extern "C" {

uint32_t UpdateFWAPreloadBuffer(uint8_t *table, uint32_t size, const PEPBrdCfgAdapterInfo *info) {
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateFWAPreloadBuffer: region size 0x%x", size);
  if (!info) return kNoIdentity;
  if (!table) return 0;
  uint32_t length = 0;
  if (!BlockValid(table, size, 0, PRELOAD_SIGNATURE, kTableWords, &length)) return kInvalid;
  Stamp(table, length, info);
  return 0;
}

uint32_t UpdateFBCBuffer(uint8_t *table, uint32_t size, const PEPBrdCfgAdapterInfo *info) {
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateFBCBuffer: region size 0x%x", size);
  if (!info) return kNoIdentity;
  if (!table) return 0;
  uint32_t length = 0;
  if (!BlockValid(table, size, 0, BOARD_CONFIG_SIGNATURE, kTableWords, &length)) return kInvalid;
  Stamp(table, length, info);
  uint32_t serdesLength = 0;
  if (!BlockValid(table, size, SERDES_BLOCK_OFFSET, SERDES_SIGNATURE, kTableWords, &serdesLength)) return kInvalid;
  Stamp(table + SERDES_BLOCK_OFFSET, serdesLength, info);
  return 0;
}

uint32_t UpdatePEPBrdCfgBuffer(uint8_t *table, uint32_t size, const PEPBrdCfgAdapterInfo *info) {
  PADMLogMessage(CORE_MSG_DEBUG, "UpdatePEPBrdCfgBuffer: region size 0x%x", size);
  if (!table) return 0;
  if (size < kHeaderBytes) return kInvalid;
  const uint32_t words = Le32(table + kLengthOffset) & kLengthMask;
  uint32_t length = 0;
  if (!BlockValid(table, size, 0, PEP_BOARD_CONFIG_SIGNATURE, words, &length, kLengthMask)) return kInvalid;
  if (!info) return 0;
  if (size < kPepSsvidOffset + 2) return kInvalid;
  PutId(table + kPepSsdidOffset, info->SubDeviceId);
  PutId(table + kPepSsvidOffset, info->SubVendorId);
  Stamp(table, length, info);
  return 0;
}

void UpdateVpdRetCode(int code) { gVpdUpdateRetCode = code; }

int GetVpdUpdateRetCode(void) { return gVpdUpdateRetCode; }

}  // extern "C"
