#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "flash/FlashChecksum.h"
#include "flash/ImageStatus.h"
#include "tests/fixtures/flash_images.h"

using hbatest::flash::Bytes;
using hbatest::flash::FixWord32Checksum;
using hbatest::flash::Put32;

namespace {

TEST(FlashChecksum, Sum32OfKnownWords) {
  const uint32_t zero[4] = {1, 2, 3, 0xFFFFFFFAu};
  const uint32_t other[4] = {1, 2, 3, 4};
  EXPECT_EQ(HLPR_Sum32(zero, 4), 0u);
  EXPECT_EQ(HLPR_Sum32(other, 4), 0xFFFFFFF6u);
  EXPECT_EQ(HLPR_Sum32(other, 0), 0u);
  EXPECT_EQ(HLPR_Sum32(nullptr, 4), 0u);
}

// A valid component sums to zero; every corrupted byte makes the sum non-zero,
// whatever its position.
TEST(FlashChecksum, Sum32DetectsEveryCorruptedByte) {
  Bytes component(1024);
  for (size_t i = 0; i < component.size(); ++i) component[i] = static_cast<uint8_t>(i * 13 + 5);
  FixWord32Checksum(component, 0, component.size(), 8);
  ASSERT_EQ(HLPR_Sum32(component.data(), 256), 0u);
  for (size_t at : {size_t{0}, size_t{3}, size_t{8}, size_t{511}, size_t{1023}}) {
    Bytes bad = component;
    bad[at] ^= 0x10;
    EXPECT_NE(HLPR_Sum32(bad.data(), 256), 0u) << "byte " << at;
  }
}

TEST(FlashChecksum, SumsReadExactlyCountWords) {
  Bytes a(64, 0x11), b(64, 0x11);
  for (size_t i = 32; i < 64; ++i) b[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(HLPR_Sum32(a.data(), 8), HLPR_Sum32(b.data(), 8));
  EXPECT_EQ(HLPR_Sum16(reinterpret_cast<const uint16_t *>(a.data()), 16),
            HLPR_Sum16(reinterpret_cast<const uint16_t *>(b.data()), 16));
}

TEST(FlashChecksum, Sum16TableChecksum) {
  uint16_t table[8] = {0x1234, 0x0001, 0, 0xFFFF, 0x8000, 7, 9, 0};
  table[2] = CalculateChksum(table, 8);  // the checksum word was 0
  EXPECT_EQ(CalculateChksum(table, 8), 0);
  table[5] ^= 0x0100;
  EXPECT_NE(CalculateChksum(table, 8), 0);
  EXPECT_EQ(CalculateChksum(nullptr, 8), 0);
  EXPECT_EQ(CalculateChksum(table, 0), 0);
  EXPECT_EQ(HLPR_Sum16(table, 0), 0);
}

TEST(FlashChecksum, ByteHelpers) {
  EXPECT_EQ(HLPR_GetDoubleWord(0x1234, 0x0002), 0x00021234u);
  const uint8_t be[4] = {0, 0, 0, 8};
  EXPECT_EQ(HLPR_BEndian4(be), 8u);
  EXPECT_EQ(HLPR_GetByte0(0x44332211), 0x11);
  EXPECT_EQ(HLPR_GetByte1(0x44332211), 0x22);
  EXPECT_EQ(HLPR_GetByte2(0x44332211), 0x33);
  EXPECT_EQ(HLPR_GetByte3(0x44332211), 0x44);
}

TEST(ImageStatusChecksum, CalculateStoresTwosComplement) {
  uint8_t h[16] = {1, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD, 3, 0, 0, 0};
  EXPECT_EQ(CoreCalculateChecksum32(h, 16, 8), 0xFFFFFFFAu);
  EXPECT_EQ(h[8], 0xFA);
  EXPECT_EQ(h[11], 0xFF);
  EXPECT_EQ(CoreValidateChecksum32(h, 16), 0);
  h[0] = 2;
  EXPECT_EQ(CoreValidateChecksum32(h, 16), -1);
}

TEST(ImageStatusChecksum, OffsetOutsideSizeWritesNothing) {
  uint8_t h[16];
  memset(h, 0x5A, sizeof h);
  EXPECT_EQ(CoreCalculateChecksum32(h, 8, 8), 0u);
  EXPECT_EQ(CoreCalculateChecksum32(h, 10, 8), 0u);
  for (uint8_t b : h) EXPECT_EQ(b, 0x5A);
  EXPECT_EQ(validateImageStatusChecksum(h, 8, 6), 0xFFFFFFFFu);
}

TEST(ImageStatusChecksum, PartialLastWordStaysInsideTheSize) {
  // Six bytes: one whole word and two bytes of the next; the bytes after the
  // size must not count.
  uint8_t a[8] = {0, 0, 0, 0, 0x01, 0x02, 0x77, 0x77};
  uint8_t b[8] = {0, 0, 0, 0, 0x01, 0x02, 0x00, 0x99};
  EXPECT_EQ(CoreCalculateChecksum32(a, 6, 0), CoreCalculateChecksum32(b, 6, 0));
  EXPECT_EQ(a[6], 0x77);
}

TEST(ImageStatusHeaderHelpers, ResetPrimaryAndSecondary) {
  uint8_t raw[16] = {0, 0x05, 0x03, 1, 0, 0x12, 0, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0};
  uint8_t second[16];
  memcpy(second, raw, 16);

  ImageStatusHeader *h = reinterpret_cast<ImageStatusHeader *>(second);
  resetImageStatusHeader(&h, 2);
  EXPECT_EQ(memcmp(second, raw, 8), 0);
  EXPECT_EQ(CoreGetImageStatusSignature(h), 0xFACEFADEu);
  EXPECT_EQ(CoreIsImageStatusRegionValid(h, IMAGE_STATUS_SIGNATURE_VAREK), 1);
  EXPECT_EQ(CoreIsImageStatusRegionValid(h, IMAGE_STATUS_SIGNATURE_DOVO), 0);

  h = reinterpret_cast<ImageStatusHeader *>(raw);
  resetImageStatusHeader(&h, 1);
  EXPECT_EQ(CoreGetImageStatusMask(h), 1);
  EXPECT_EQ(CoreGetImageStatusGenerationNumber(h), 0x0301);
  EXPECT_EQ(CoreGetImageStatusToolId(h), 0x0B);
  EXPECT_EQ(CoreIsImageStatusRegionValid(h, IMAGE_STATUS_SIGNATURE_VAREK), 1);
  raw[3] ^= 1;  // any change breaks the checksum
  EXPECT_EQ(CoreIsImageStatusRegionValid(h, IMAGE_STATUS_SIGNATURE_VAREK), 0);

  ImageStatusHeader *none = nullptr;
  resetImageStatusHeader(&none, 1);
  resetImageStatusHeader(nullptr, 1);
  EXPECT_EQ(CoreIsImageStatusRegionValid(nullptr, IMAGE_STATUS_SIGNATURE_VAREK), 0);
}

TEST(ImageStatusHeaderHelpers, StoredChecksumCheckRepairs) {
  uint8_t h[16] = {1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xDE, 0xFA, 0xCE, 0xFA};
  uint32_t right = CoreCalculateChecksum32(h, 16, 8);
  EXPECT_EQ(validateImageStatusChecksum(h, 16, 8), 0u);
  h[8] ^= 0xFF;
  EXPECT_EQ(validateImageStatusChecksum(h, 16, 8), right);
  EXPECT_EQ(CoreValidateChecksum32(h, 16), 0);  // repaired in place
}

TEST(ImageStatusHeaderHelpers, AuxiliaryBitmap) {
  uint8_t raw[16] = {0, 0, 0, 0, 0, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const ImageStatusHeader *h = reinterpret_cast<const ImageStatusHeader *>(raw);
  EXPECT_EQ(getAuxImageStatusBitMap(h), 0x12);
  EXPECT_EQ(getAuxiliaryComponentBitmapMask(h, 1), 1);
  EXPECT_EQ(getAuxiliaryComponentBitmapMask(h, 0), 0);
  EXPECT_EQ(getAuxiliaryComponentBitmapMask(h, 8), -1);
  EXPECT_EQ(getAuxiliaryComponentBitmapMask(nullptr, 1), 0);
  EXPECT_EQ(CoreGetAuxImageStatusComponentsBitMap(h, 4 + 32), 1);
  ImageStatusHeader copy;
  getImageStatusHeader(&copy, h);
  EXPECT_EQ(memcmp(&copy, raw, 16), 0);
}

TEST(FlashLayoutLocator, SignatureCases) {
  struct Case {
    const char *bytes;
    int valid;
  } cases[] = {
      {"ZFLT\0abcdefghij", 1}, {"zflt\0abcdefghij", 1}, {"ZfLt\0abcdefghij", 1},
      {"ZFLTxabcdefghij", 0},  {"ZFLX\0abcdefghij", 0}, {"ZFL\0\0abcdefghij", 0},
  };
  for (const Case &c : cases) {
    uint8_t l[16];
    memcpy(l, c.bytes, 16);
    EXPECT_EQ(ValidateFLTLocator(l), c.valid) << c.bytes;
    EXPECT_EQ(ValidateK9TFLTLocator(l), c.valid) << c.bytes;
  }
  EXPECT_EQ(ValidateFLTLocator(nullptr), 0);
}

}  // namespace
