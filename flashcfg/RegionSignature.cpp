// Signature tests and checksum words of the configuration regions.
#include "flashcfg/RegionSignature.h"

#include "core/AdapterFamilies.h"
#include "core/CoreLog.h"
#include "flashcfg/FwAreaSupport.h"

namespace {

int Accept(const char *test, uint32_t signature, bool ok) {
  fwarea::Debug("%s: signature 0x%08X", test, signature);
  return ok ? 1 : 0;
}

}  // namespace

extern "C" {

int isFirmwarePreloadFCImage(uint32_t s) { return Accept(__func__, s, s == 0xCABA3821u); }
int isFirmwarePreloadFCoEImage(uint32_t s) { return Accept(__func__, s, s == 0xCABA4821u); }
int isOrviaFirmwarePreloadImage(uint32_t s) { return Accept(__func__, s, s == 0xCABA8030u); }
int isVarekFirmwarePreloadImage(uint32_t s) { return Accept(__func__, s, s == 0x54524F56u); }
int isDovoFirmwarePreloadImage(uint32_t s) { return Accept(__func__, s, s == 0x444F564Au); }
int isSerdesImage(uint32_t s) { return Accept(__func__, s, s == 0x5343465Au); }
int isVarekSerdesImage(uint32_t s) { return Accept(__func__, s, s == 0x75534C55u); }
int isDovoSerdesImage(uint32_t s) { return Accept(__func__, s, s == 0x77534C55u); }
int isOrviaFJTableImage(uint32_t s) { return Accept(__func__, s, s == 0x464A5400u); }
int isVarekFJTableImage(uint32_t s) { return Accept(__func__, s, s == 0x504B474Eu); }
int isPEPBoardConfigImage(uint32_t s) { return Accept(__func__, s, s == 0x5F4C545Fu || s == 0x444F5649u); }
int isDovoPEPBoardConfigImage(uint32_t s) { return Accept(__func__, s, s == 0x444F5649u); }

uint32_t Compute32BitsChecksum(const uint8_t *buffer, uint32_t length) {
  if (!buffer || length == 0) return 0;
  uint32_t sum = 0;
  for (uint32_t off = 0; off < length; off += 4) {
    uint32_t word = 0;
    for (uint32_t i = 0; i < 4 && off + i < length; ++i) word |= static_cast<uint32_t>(buffer[off + i]) << (8 * i);
    sum += word;
    if (length - off < 4) break;
  }
  uint32_t checksum = 0u - sum;
  CoreLogMessage(100, "Compute32BitsChecksum: 0x%08X over %u bytes", checksum, length);
  return checksum;
}

uint16_t Compute16BitsChecksum(uint8_t *buffer, uint32_t length) {
  if (!buffer) return 0;
  uint32_t n = length / 2;
  if (n == 0) return 0;
  uint16_t sum = 0;
  for (uint32_t i = 0; i + 1 < n; ++i)
    sum = static_cast<uint16_t>(sum + (buffer[2 * i] | (buffer[2 * i + 1] << 8)));
  uint16_t checksum = static_cast<uint16_t>(0u - sum);
  buffer[2 * (n - 1)] = static_cast<uint8_t>(checksum);
  buffer[2 * (n - 1) + 1] = static_cast<uint8_t>(checksum >> 8);
  return checksum;
}

int isFirmwarePreloadImageOfFamily(uint32_t vcxType, uint32_t signature) {
  switch (CoreFamilyTraits(static_cast<int32_t>(vcxType))->tables) {
    case kTablesFc: return isFirmwarePreloadFCImage(signature);
    case kTablesBrenlow: return isFirmwarePreloadFCoEImage(signature);
    case kTablesOrvia: return isOrviaFirmwarePreloadImage(signature);
    case kTablesVarek: return isVarekFirmwarePreloadImage(signature);
    case kTablesDovo: return isDovoFirmwarePreloadImage(signature);
    default: return 0;
  }
}

}  // extern "C"
