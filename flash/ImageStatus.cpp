#include "flash/ImageStatus.h"

#include "core/CoreLog.h"
#include "flash/FlashBytes.h"

using flashbytes::Le16;
using flashbytes::Le32;

namespace {

const uint8_t *Bytes(const ImageStatusHeader *h) { return reinterpret_cast<const uint8_t *>(h); }

// Sum of the little-endian 32-bit words of the first size bytes; a partial
// last word counts its bytes only.
uint32_t SumWords32(const uint8_t *buffer, uint32_t size) {
  uint32_t sum = 0;
  uint32_t i = 0;
  for (; i + 4 <= size; i += 4) sum += Le32(buffer + i);
  uint32_t tail = 0;
  for (uint32_t k = 0; i + k < size; ++k) tail |= static_cast<uint32_t>(buffer[i + k]) << (8 * k);
  return sum + tail;
}

}  // namespace

extern "C" {

uint32_t CoreGetImageStatusSignature(const ImageStatusHeader *header) {
  uint32_t v = header ? Le32(Bytes(header) + 12) : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "CoreGetImageStatusSignature: signature=0x%X", v);
  return v;
}

uint8_t CoreGetImageStatusMask(const ImageStatusHeader *header) {
  uint8_t v = header ? (Bytes(header)[0] & 1) : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "CoreGetImageStatusMask: mask=%u", v);
  return v;
}

uint16_t CoreGetImageStatusGenerationNumber(const ImageStatusHeader *header) {
  uint16_t v = header ? Le16(Bytes(header) + 1) : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "CoreGetImageStatusGenerationNumber: generation=%u", v);
  return v;
}

uint16_t CoreGetImageStatusVersion(const ImageStatusHeader *header) {
  uint16_t v = header ? Le16(Bytes(header) + 3) : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "CoreGetImageStatusVersion: version=%u.%u", v & 0xFF, v >> 8);
  return v;
}

uint8_t CoreGetImageStatusComponentsBitMap(const ImageStatusHeader *header) {
  uint8_t v = header ? Bytes(header)[5] : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "CoreGetImageStatusComponentsBitMap: bitmap=0x%X", v);
  return v;
}

uint8_t CoreGetImageStatusToolId(const ImageStatusHeader *header) {
  uint8_t v = header ? Bytes(header)[7] : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "CoreGetImageStatusToolId: toolId=0x%X", v);
  return v;
}

uint32_t CoreGetImageStatusCheckSum(const ImageStatusHeader *header) {
  uint32_t v = header ? Le32(Bytes(header) + 8) : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "CoreGetImageStatusCheckSum: checksum=0x%X", v);
  return v;
}

int CoreGetAuxImageStatusComponentsBitMap(const ImageStatusHeader *header, uint8_t bitNumber) {
  if (!header) return 0;
  uint32_t bitmap = Bytes(header)[5];
  int set = static_cast<int>((bitmap >> (bitNumber % 32u)) & 1u);
  PADMLogMessage(CORE_MSG_DEBUG, "CoreGetAuxImageStatusComponentsBitMap: bit %u = %d", bitNumber, set);
  return set;
}

uint32_t CoreCalculateChecksum32(uint8_t *buffer, uint32_t size, uint32_t checksumOffset) {
  if (!buffer || !flashbytes::InBounds(size, checksumOffset, 4)) {
    if (size != 0 || !buffer)
      CoreLogMessage(CORE_MSG_ERROR, "CoreCalculateChecksum32: checksum offset %u outside %u bytes",
                     checksumOffset, size);
    return 0;
  }
  flashbytes::PutLe32(buffer + checksumOffset, 0);
  uint32_t checksum = 0u - SumWords32(buffer, size);
  flashbytes::PutLe32(buffer + checksumOffset, checksum);
  return checksum;
}

int CoreValidateChecksum32(const uint8_t *buffer, uint32_t size) {
  if (size == 0) return 0;
  if (!buffer) return -1;
  return SumWords32(buffer, size) == 0 ? 0 : -1;
}

int CoreIsImageStatusRegionValid(const ImageStatusHeader *header, uint32_t expectedSignature) {
  if (!header) return 0;
  const uint8_t *b = Bytes(header);
  if (Le32(b + 12) != expectedSignature) {
    PADMLogMessage(CORE_MSG_DEBUG, "CoreIsImageStatusRegionValid: signature 0x%X, expected 0x%X",
                   Le32(b + 12), expectedSignature);
    return 0;
  }
  int valid = SumWords32(b, IMAGE_STATUS_HEADER_SIZE) == 0;
  PADMLogMessage(CORE_MSG_DEBUG, "CoreIsImageStatusRegionValid: checksum %s", valid ? "OK" : "failed");
  return valid;
}

}  // extern "C"
