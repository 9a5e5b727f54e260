// Signature tests and checksum words of the configuration regions.
#include "flashcfg/RegionSignature.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FlashcfgSignature, EachTestAcceptsOnlyItsValues) {
  using Test = int (*)(uint32_t);
  struct {
    const char *name;
    Test test;
    std::vector<uint32_t> accepted;
  } tests[] = {
      {"preload FC", isFirmwarePreloadFCImage, {0xCABA3821}},
      {"preload FCoE", isFirmwarePreloadFCoEImage, {0xCABA4821}},
      {"preload Orvia", isOrviaFirmwarePreloadImage, {0xCABA8030}},
      {"preload Varek", isVarekFirmwarePreloadImage, {0x54524F56}},
      {"preload Dovo", isDovoFirmwarePreloadImage, {0x444F564A}},
      {"serdes", isSerdesImage, {0x5343465A}},
      {"serdes Varek", isVarekSerdesImage, {0x75534C55}},
      {"serdes Dovo", isDovoSerdesImage, {0x77534C55}},
      {"jump Orvia", isOrviaFJTableImage, {0x464A5400}},
      {"jump Varek", isVarekFJTableImage, {0x504B474E}},
      {"PEP", isPEPBoardConfigImage, {0x5F4C545F, 0x444F5649}},
      {"PEP Dovo", isDovoPEPBoardConfigImage, {0x444F5649}},
  };
  // Every value any test accepts, plus near misses.
  std::vector<uint32_t> all = {0, 0xFFFFFFFF, 0x5A464353, 0xCABA3822, 0x5F4C5450};
  for (const auto &t : tests) all.insert(all.end(), t.accepted.begin(), t.accepted.end());
  for (const auto &t : tests) {
    for (uint32_t v : all) {
      bool want = false;
      for (uint32_t a : t.accepted) want = want || a == v;
      EXPECT_EQ(t.test(v), want ? 1 : 0) << t.name << " 0x" << std::hex << v;
    }
  }
}

TEST(FlashcfgSignature, Checksum32OnKnownBytes) {
  const uint8_t two[] = {0x01, 0, 0, 0, 0x02, 0, 0, 0};
  EXPECT_EQ(Compute32BitsChecksum(two, 8), 0xFFFFFFFDu);
  const uint8_t three[] = {0x01, 0, 0, 0, 0x02, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Compute32BitsChecksum(three, 12), 0u);  // the words sum to zero
  EXPECT_EQ(Compute32BitsChecksum(two, 0), 0u);
  EXPECT_EQ(Compute32BitsChecksum(nullptr, 8), 0u);

  // A partial last word counts with its missing bytes as 0, and nothing past
  // the length is read.
  const uint8_t five[] = {0x10, 0, 0, 0, 0x01, 0xAA, 0xBB, 0xCC};
  EXPECT_EQ(Compute32BitsChecksum(five, 5), 0u - 0x11u);
  // Unaligned buffer, little-endian words.
  uint8_t raw[9] = {0xEE, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0};
  EXPECT_EQ(Compute32BitsChecksum(raw + 1, 4), 0u - 0x12345678u);
}

TEST(FlashcfgSignature, Checksum16StoresWordThatZeroesTheSum) {
  uint8_t buf[8] = {0x34, 0x12, 0x01, 0x00, 0xFF, 0xFF, 0xAA, 0xAA};
  uint16_t c = Compute16BitsChecksum(buf, 8);
  uint16_t expect = static_cast<uint16_t>(0u - (0x1234u + 0x0001u + 0xFFFFu));
  EXPECT_EQ(c, expect);
  EXPECT_EQ(buf[6] | buf[7] << 8, expect);
  uint16_t sum = 0;
  for (int i = 0; i < 8; i += 2) sum = static_cast<uint16_t>(sum + (buf[i] | buf[i + 1] << 8));
  EXPECT_EQ(sum, 0);

  uint8_t one[2] = {0x55, 0x66};
  EXPECT_EQ(Compute16BitsChecksum(one, 2), 0);
  EXPECT_EQ(one[0], 0);
  EXPECT_EQ(one[1], 0);
  uint8_t tiny[1] = {0x77};
  EXPECT_EQ(Compute16BitsChecksum(tiny, 1), 0);
  EXPECT_EQ(tiny[0], 0x77);
  EXPECT_EQ(Compute16BitsChecksum(nullptr, 8), 0);
}

}  // namespace
