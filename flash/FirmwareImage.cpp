#include "flash/FirmwareImage.h"

#include <cstdio>
#include <cstring>

#include "cnaflash/MultibootFirmware.h"
#include "core/CoreLog.h"
#include "flash/FlashBytes.h"
#include "zduapi/src/common/src/utils.h"

namespace {

const char *const kFirmwareChips[] = {"VCX2422", "VCX2432", "VCX2532", "VCX8001"};

bool KnownFirmwareChip(const char *chip) {
  for (const char *name : kFirmwareChips)
    if (striscmp(chip, name) == 0) return true;
  return false;
}

// Sum of the big-endian words [from, from + count) added to sum.
uint32_t SumWords(const uint8_t *image, uint64_t from, uint64_t count, uint32_t sum) {
  for (uint64_t i = 0; i < count; ++i) sum += flashbytes::Be32(image + 4 * (from + i));
  return sum;
}

}  // namespace

extern "C" {

int validateFirmware(const uint8_t *image, const char *chip, uint32_t size, int flag) {
  if (!image || !chip || flag != 1 || !KnownFirmwareChip(chip)) return FW_IMAGE_WRONG_CHIP;
  const int32_t n = size > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(size);
  int st = isCorrectFirmwareImage(image, chip, n);
  return st == FW_IMAGE_ACCEPTED ? computeFirmwareChecksum(image, n) : st;
}

int isCorrectFirmwareImage(const uint8_t *image, const char *chip, int32_t size) {
  PADMLogMessage(CORE_MSG_DEBUG, "isCorrectFirmwareImage enters.");
  if (!image || !chip || strlen(chip) < 5 || size < 16) return FW_IMAGE_WRONG_CHIP;
  char head[8] = {'V', 'C', 'X', chip[3], chip[4], 'x', 'x', 0};
  for (int32_t i = 0; i + 16 <= size; ++i) {
    if (memcmp(image + i, head, 7) == 0 && memcmp(image + i + 8, "Firmware", 8) == 0) return FW_IMAGE_ACCEPTED;
  }
  return FW_IMAGE_WRONG_CHIP;
}

int computeFirmwareChecksum(const uint8_t *image, int32_t size) {
  if (!image || size < 16) return FW_IMAGE_TOO_SHORT;
  const uint64_t words = static_cast<uint64_t>(size) / 4;
  const uint64_t length1 = flashbytes::Be32(image + 12);
  // The length of segment 2 is its fourth word: it must lie inside the file.
  if (length1 + 3 >= words) return FW_IMAGE_TOO_SHORT;
  const uint64_t length2 = flashbytes::Be32(image + 4 * (length1 + 3));
  if (length1 == 0 || length2 == 0) return FW_IMAGE_BAD_CHECKSUM;
  if (length1 + length2 > words) return FW_IMAGE_TOO_SHORT;
  uint32_t sum = SumWords(image, 0, length1, 0);
  if (sum != 0) return FW_IMAGE_BAD_CHECKSUM;
  sum = SumWords(image, length1, length2, sum);
  return sum == 0 ? FW_IMAGE_ACCEPTED : FW_IMAGE_BAD_CHECKSUM;
}

int isCarvaFirmwareImage(const uint8_t *image, const char *, int32_t size) {
  if (!image || size < 87) return FW_IMAGE_WRONG_CHIP;
  if (memcmp(image + 82, "Carva", 5) != 0) return FW_IMAGE_WRONG_CHIP;
  for (int32_t i = 1; i <= 128 && i + 8 <= size; ++i)
    if (memcmp(image + i, "Firmware", 8) == 0) return FW_IMAGE_ACCEPTED;
  return FW_IMAGE_WRONG_CHIP;
}

int validateCarvaFirmware(const uint8_t *image, const char *chip, int32_t size, int flag) {
  if (!chip || flag != 1 || striscmp(chip, "VCX8432") != 0) return FW_IMAGE_WRONG_CHIP;
  int st = isCarvaFirmwareImage(image, chip, size);
  if (st != FW_IMAGE_ACCEPTED) return st;
  st = computeFirmwareChecksum(image, size);
  return st == FW_IMAGE_ACCEPTED ? 0 : st;
}

int GetCarvaFirmwareVersionFromImage(const uint8_t *image, uint32_t, char *text) {
  if (!image || !text) return 0;
  char version[32];
  memset(version, 0, sizeof version);
  const uint32_t word = flashbytes::Le32(image + 8);
  snprintf(version, sizeof version, "%x.%x.%x", (word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF);
  memcpy(text, version, strlen(version) + 1);
  return 0;
}

int getMBImageVersionInFirmware(const uint8_t *block, SFlashImageVersion *versions) {
  if (!block || !versions) return 0;
  uint8_t v[3] = {0, 0, 0};
  if (isCorrectFirmwareMBImage(block) == 1) {
    memcpy(v, block + 4, 3);
    PADMLogMessage(CORE_MSG_DEBUG, "getMBImageVersionInFirmware: %d.%d.%d", v[0], v[1], v[2]);
  } else {
    PADMLogMessage(CORE_MSG_DEBUG, "isCorrectFirmwareMBImage: No signature found!");
  }
  PADMLogMessage(CORE_MSG_DEBUG, "getMBImageVersionInFirmware: pImageVer = %d.%02d.%02d", v[0], v[1], v[2]);
  memcpy(versions->MultibootExisting, v, 3);
  return 0;
}

}  // extern "C"
