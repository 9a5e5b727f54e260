// CRC-32 of known texts and the checksum helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zduapi/src/common/src/utils.h"

namespace {

TEST(UtilsCrc32, KnownTexts) {
  struct {
    const char *text;
    uint32_t crc;
  } cases[] = {
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {"a", 0xE8B7BE43u},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(GetCRC32Sum(c.text, static_cast<uint32_t>(strlen(c.text))), c.crc) << c.text;
  }
  EXPECT_EQ(GetCRC32Sum("", 0), 0u);
  EXPECT_EQ(GetCRC32Sum(nullptr, 5), 0u);
  EXPECT_EQ(CRC32_table[1], 0x77073096u);
  EXPECT_EQ(CRC32_table[255], 0x2D02EF8Du);
}

TEST(UtilsChecksum, ThirtyTwoBitSumStoresTheComplement) {
  uint8_t buf[8] = {1, 0, 0, 0, 2, 0, 0, 0};
  EXPECT_EQ(ComputeChecksum32(buf, 8, 4, 1), 0xFFFFFFFFu);
  const uint8_t want[8] = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(memcmp(buf, want, 8), 0);
  EXPECT_EQ(VerifyChecksum32(buf, 8, 4), 0u);
  buf[0] ^= 1;
  EXPECT_NE(VerifyChecksum32(buf, 8, 4), 0u);
  EXPECT_NE(VerifyChecksum32(nullptr, 8, 0), 0u) << "a missing buffer never verifies";
}

TEST(UtilsChecksum, ChecksumFieldOutsideTheBufferIsNotWritten) {
  uint8_t buf[6] = {1, 2, 3, 4, 5, 6};
  ComputeChecksum32(buf, 4, 4, 1);
  EXPECT_EQ(buf[4], 5);
  EXPECT_EQ(buf[5], 6);
  ComputeChecksum16(buf, 4, 3, 1);
  EXPECT_EQ(buf[4], 5);
  ComputeChecksum8(buf, 4, 4, 1);
  EXPECT_EQ(buf[4], 5);
}

TEST(UtilsChecksum, EightAndSixteenBitSumsMakeTheBufferSumToZero) {
  // A checksum in the middle of the record: the other bytes stay as they were.
  std::vector<uint8_t> b = {0x10, 0x20, 0x99, 0x30, 0x40};
  uint8_t c8 = ComputeChecksum8(b.data(), 5, 2, 1);
  EXPECT_EQ(b[2], c8);
  EXPECT_EQ(b[3], 0x30);
  EXPECT_EQ(b[4], 0x40);
  uint8_t s8 = 0;
  for (uint8_t x : b) s8 = static_cast<uint8_t>(s8 + x);
  EXPECT_EQ(s8, 0);

  std::vector<uint8_t> w = {0x34, 0x12, 0xAA, 0xBB, 0x78, 0x56};
  uint16_t c16 = ComputeChecksum16(w.data(), 6, 2, 1);
  EXPECT_EQ(c16, static_cast<uint16_t>(0u - (0x1234u + 0x5678u)));
  EXPECT_EQ(w[2] | w[3] << 8, c16);
  uint16_t s16 = 0;
  for (size_t i = 0; i < w.size(); i += 2) s16 = static_cast<uint16_t>(s16 + (w[i] | w[i + 1] << 8));
  EXPECT_EQ(s16, 0);
  // Asked not to store: the value is returned, the field left cleared.
  std::vector<uint8_t> n = {1, 2, 3};
  EXPECT_EQ(ComputeChecksum8(n.data(), 3, 2, 0), static_cast<uint8_t>(0u - 3u));
  EXPECT_EQ(n[2], 0);
}

}  // namespace
