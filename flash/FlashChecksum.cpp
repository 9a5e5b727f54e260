#include "flash/FlashChecksum.h"

#include <cctype>
#include <cstring>

#include "core/CoreLog.h"
#include "flash/FlashBytes.h"

using flashbytes::Le16;
using flashbytes::Le32;

extern "C" {

uint16_t HLPR_Sum16(const uint16_t *words, uint32_t count) {
  if (!words || count == 0) return 0;
  const uint8_t *p = reinterpret_cast<const uint8_t *>(words);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) sum += Le16(p + 2 * i);
  uint16_t result = static_cast<uint16_t>(0u - sum);
  PADMLogMessage(CORE_MSG_DEBUG, "HLPR_Sum16: count=%u sum=0x%x result=0x%x", count, sum & 0xFFFF, result);
  return result;
}

uint16_t CalculateChksum(const uint16_t *words, int count) {
  if (!words || count <= 0) return 0;
  uint16_t sum = HLPR_Sum16(words, static_cast<uint32_t>(count));
  PADMLogMessage(CORE_MSG_DEBUG, "CalculateChksum: Checksum=%x (%d)", sum, sum);
  return sum;
}

uint32_t HLPR_Sum32(const void *buffer, uint32_t count) {
  if (!buffer || count == 0) return 0;
  const uint8_t *p = static_cast<const uint8_t *>(buffer);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) sum += Le32(p + 4 * static_cast<size_t>(i));
  uint32_t result = 0u - sum;
  PADMLogMessage(CORE_MSG_DEBUG, "HLPR_Sum32: count=%u result=0x%x", count, result);
  return result;
}

uint32_t HLPR_GetDoubleWord(uint16_t low, uint16_t high) {
  return static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16);
}
uint8_t HLPR_GetByte0(uint32_t value) { return static_cast<uint8_t>(value); }
uint8_t HLPR_GetByte1(uint32_t value) { return static_cast<uint8_t>(value >> 8); }
uint8_t HLPR_GetByte2(uint32_t value) { return static_cast<uint8_t>(value >> 16); }
uint8_t HLPR_GetByte3(uint32_t value) { return static_cast<uint8_t>(value >> 24); }
uint32_t HLPR_BEndian4(const void *bytes) {
  return bytes ? flashbytes::Be32(static_cast<const uint8_t *>(bytes)) : 0;
}

void resetImageStatusHeader(ImageStatusHeader **header, uint32_t imageSet) {
  PADMLogMessage(CORE_MSG_DEBUG, "resetImageStatusHeader: Image Region Set=%d", imageSet);
  if (!header || !*header) return;
  uint8_t *h = reinterpret_cast<uint8_t *>(*header);
  PADMLogMessage(CORE_MSG_DEBUG, "resetImageStatusHeader: curChkSum = 0x%x", CoreGetImageStatusCheckSum(*header));
  if (imageSet == 1) {
    h[0] = 1;
    h[1] = 1;  // low byte of the generation number
  }
  flashbytes::PutLe32(h + 12, IMAGE_STATUS_SIGNATURE_VAREK);
  uint32_t sum = CoreCalculateChecksum32(h, IMAGE_STATUS_HEADER_SIZE, IMAGE_STATUS_CHECKSUM_OFFSET);
  PADMLogMessage(CORE_MSG_DEBUG, "resetImageStatusHeader: newChkSum = 0x%x", sum);
}

void getImageStatusHeader(ImageStatusHeader *destination, const ImageStatusHeader *source) {
  PADMLogMessage(CORE_MSG_DEBUG, "getImageStatusHeader:  Enter....");
  if (destination && source) memcpy(destination, source, sizeof(ImageStatusHeader));
  PADMLogMessage(CORE_MSG_DEBUG, "getImageStatusHeader:  .....Exit.");
}

uint8_t getAuxImageStatusBitMap(const ImageStatusHeader *header) {
  uint8_t map = header ? reinterpret_cast<const uint8_t *>(header)[5] : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "getAuxImageStatusBitMap: uBitMap=0x%X", map);
  return map;
}

int getAuxiliaryComponentBitmapMask(const ImageStatusHeader *header, uint8_t bitNumber) {
  if (!header) return 0;
  uint8_t map = getAuxImageStatusBitMap(header);
  int result = bitNumber > 7 ? -1 : ((map >> bitNumber) & 1);
  PADMLogMessage(CORE_MSG_DEBUG, "getAuxiliaryComponentBitmapMask: bitmap=0x%X bit=%u result=%d", map,
                 bitNumber, result);
  return result;
}

uint32_t validateImageStatusChecksum(uint8_t *buffer, uint32_t size, uint32_t checksumOffset) {
  if (!buffer || !flashbytes::InBounds(size, checksumOffset, 4)) {
    CoreLogMessage(CORE_MSG_ERROR, "validateImageStatusChecksum: checksum offset %u outside %u bytes",
                   checksumOffset, size);
    return 0xFFFFFFFFu;
  }
  uint32_t stored = Le32(buffer + checksumOffset);
  PADMLogMessage(CORE_MSG_DEBUG, "validateImageStatusChecksum: curchecksum: 0x%x", stored);
  uint32_t computed = CoreCalculateChecksum32(buffer, size, checksumOffset);
  uint32_t result = stored == computed ? 0 : computed;
  PADMLogMessage(CORE_MSG_DEBUG, "validateImageStatusChecksum: realchecksum=0x%X", result);
  return result;
}

}  // extern "C"

namespace {

int CheckLocator(const void *locator, const char *okText, const char *sumFormat, const char *failText) {
  if (!locator) return 0;
  const uint8_t *l = static_cast<const uint8_t *>(locator);
  static const char kSig[] = "ZFLT";
  bool match = l[4] == 0;
  for (int i = 0; match && i < 4; ++i)
    match = tolower(l[i]) == tolower(static_cast<unsigned char>(kSig[i]));
  if (!match) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s", failText);
    return 0;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "%s", okText);
  uint16_t sum = CalculateChksum(static_cast<const uint16_t *>(locator), FLTDS_SIZE / 2);
  PADMLogMessage(CORE_MSG_DEBUG, sumFormat, sum);
  return 1;
}

}  // namespace

extern "C" {

int ValidateFLTLocator(const void *locator) {
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateFLTLocator: Enter..");
  return CheckLocator(locator, "ValidateFLTLocator: FLTDS OK!", "ValidateFLTLocator: checksum=%d",
                      "ValidateFLTLocator: Signature Match Failed!");
}

int ValidateK9TFLTLocator(const void *locator) {
  return CheckLocator(locator, "ValidateK9TFLTLocator: FLTDS signature OK!",
                      "ValidateK9TFLTLocator: Checksum =%d!", "ValidateK9TFLTLocator: FLTDS Signature Failed!");
}

}  // extern "C"
