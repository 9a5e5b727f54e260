// Board-configuration texts: the parse into bit fields and the update of the
// board-configuration region through the test device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cnaflash/zdfu/ZdfuBoardConfig.h"
#include "tests/cnaflash/zdfu/zdfu_test_device.h"

namespace {

using zdfutest::Logged;
using zdfutest::TheFlash;

uint32_t Parse(const std::string &text, BoardConfigItem **items, uint32_t *count) {
  return parseBoardConfigBuffer(static_cast<uint32_t>(text.size()), text.data(), items, count);
}

TEST(ZdfuBoardConfig, ParseItems) {
  zdfutest::UseLoggingDevice();
  BoardConfigItem *items = nullptr;
  uint32_t count = 0;
  // The last line has no newline and keeps its last character.
  std::string text =
      "; comment\n\n   LINK_SPEED [0-FFFFFFFFh] = 12345678\nFLAG_A[0-1]=1\nMODE [0-7] = 0F\nBYTE[0-255]=ab\n"
      "HALF [0-FFFFh] = 1234\nLAST [0-3] = 2";
  ASSERT_EQ(Parse(text, &items, &count), 0u);
  struct Expect {
    const char *id, *range;
    uint32_t bits, byteOffset, bitOffset, value;
  } expect[] = {{"LINK_SPEED", "0-FFFFFFFFh", 32, 0, 0, 0x12345678},
                {"FLAG_A", "0-1", 1, 4, 0, 1},
                {"MODE", "0-7", 3, 4, 1, 7},  // masked to its width
                {"BYTE", "0-255", 8, 4, 4, 0xAB},
                {"HALF", "0-FFFFh", 16, 5, 4, 0x1234},
                {"LAST", "0-3", 2, 7, 4, 2}};
  ASSERT_EQ(count, sizeof expect / sizeof expect[0]);
  for (uint32_t i = 0; i < count; ++i) {
    EXPECT_STREQ(items[i].id, expect[i].id) << i;
    EXPECT_STREQ(items[i].range, expect[i].range) << i;
    EXPECT_EQ(items[i].bits, expect[i].bits) << i;
    EXPECT_EQ(items[i].byteOffset, expect[i].byteOffset) << i;
    EXPECT_EQ(items[i].bitOffset, expect[i].bitOffset) << i;
    EXPECT_EQ(items[i].value, expect[i].value) << i;
  }
  free(items);
  EXPECT_EQ(Parse("", &items, &count), 0u);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(items, nullptr);
}

TEST(ZdfuBoardConfig, MalformedTextsGiveNoItems) {
  zdfutest::UseLoggingDevice();
  struct Case {
    const char *text, *log;
  } cases[] = {
      {"A 0-1] = 1", "parseBoardConfigBuffer() - missing '[' marker for item 'A 0-1] = 1'"},
      {"[0-1] = 1", "parseBoardConfigBuffer() - missing missing ID"},
      {"A [0-1 = 1", "parseBoardConfigBuffer() - missing ']' marker for item 'A'"},
      {"A [1-3] = 1", "parseBoardConfigBuffer() - invalid range, expected 0-xxxxx for item 'A'"},
      {"A [0-ffh] = 1", "parseBoardConfigBuffer() - unexpected char in upper range [f] for item 'A'"},
      {"A [0-5] = 1", "parseBoardConfigBuffer() - unexpected char in upper range [5] for item 'A'"},
      {"A [0-1] 1", "parseBoardConfigBuffer() - missing '=' marker for item 'A'"},
      {"A [0-1] =   ", "parseBoardConfigBuffer() - missing VALUE for item 'A'"},
      {"OK [0-1] = 1\nB [0-1] =", "parseBoardConfigBuffer() - missing VALUE for item 'B'"},
  };
  for (const Case &c : cases) {
    BoardConfigItem *items = reinterpret_cast<BoardConfigItem *>(1);
    uint32_t count = 5;
    EXPECT_EQ(Parse(c.text, &items, &count), 9u) << c.text;
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(Logged(std::string("3 ") + c.log)) << c.log;
  }
  BoardConfigItem *items = nullptr;
  uint32_t count = 0;
  EXPECT_EQ(parseBoardConfigBuffer(4, nullptr, &items, &count), 27u);
}

uint32_t Sum32(const std::vector<uint8_t> &b) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 4 <= b.size(); i += 4) sum += b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (b[i + 3] << 24);
  return sum;
}

std::string Repeat(const std::string &line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

const char kIdentity[] = "SUBVEND_SUBDEV_ID [0-FFFFFFFFh] = 04001D7A\nDEVICE_ID_0 [0-FFFFh] = 8021\n";

TEST(ZdfuBoardConfig, UpdateStoresItemsAndChecksum) {
  zdfutest::Register({0x8021});
  std::vector<uint8_t> region(64, 0xEE);
  TheFlash().layout = {{0x71, 64}};
  TheFlash().regions[0x71] = region;
  std::string text = std::string(kIdentity) +
                     "MAC_ADDRESS_0 [0-FFFFh] = 1111\nBITS [0-3] = 1\nMORE [0-1] = 0\nPAD [0-7h] = 0\nP2 [0-3] = 0\n"
                     "B [0-FFh] = 5\nH [0-FFFFh] = 0\nWORD [0-FFFFFFFFh] = A1B2C3D4\nCHECKSUM [0-FFFFFFFFh] = 99999999\n";
  uint8_t dummy;
  ASSERT_EQ(zdfuUpdateBoardConfigData(&dummy, 0x8021, 0x0400, 0x1D7A, text.size(), text.data()), 0u);
  const std::vector<uint8_t> &now = TheFlash().regions[0x71];
  // Identity (bytes 0-5) and MAC address (6-7) are left as they were.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(now[i], 0xEE) << i;
  EXPECT_EQ(now[8], 0x01);  // four narrow fields share the byte
  EXPECT_EQ(now[9], 0x05);
  EXPECT_EQ(now[12], 0xD4);
  EXPECT_EQ(now[15], 0xA1);
  EXPECT_EQ(now[20], 0xEE);  // behind the checksum
  EXPECT_EQ(Sum32(now), 0u);

  struct Case {
    std::string text;
    uint32_t ssid, status;
  } cases[] = {
      {text, 0x0401, 5},                                                      // identity mismatch
      {std::string(kIdentity) + "WORD [0-FFFFFFFFh] = 1\n", 0x0400, 9},       // no checksum item
      {std::string(kIdentity) + "CHECKSUM [0-FFFFFFFFh] = 0\n" + Repeat("FAR [0-FFFFFFFFh] = 1\n", 20), 0x0400,
       9},  // past the region's end
      {std::string(kIdentity) + "ODD [0-1Fh] = 3\nCHECKSUM [0-FFFFFFFFh] = 0\n", 0x0400, 9},  // 5-bit field
  };
  for (const Case &c : cases) {
    TheFlash().regions[0x71] = region;
    EXPECT_EQ(zdfuUpdateBoardConfigData(&dummy, 0x8021, c.ssid, 0x1D7A, c.text.size(), c.text.data()), c.status);
    EXPECT_EQ(TheFlash().regions[0x71], region);  // nothing written
  }
  EXPECT_TRUE(Logged("3 zdfuUpdateBoardConfigData: skip overwrite past end of region buffer"));

  // A failed write is the write's status.
  TheFlash().writeFaults[0x71] = 0x20000077;
  EXPECT_EQ(zdfuUpdateBoardConfigData(&dummy, 0x8021, 0x0400, 0x1D7A, text.size(), text.data()), 0x20000077u);
  EXPECT_EQ(TheFlash().regions[0x71], region);
  EXPECT_EQ(zdfuUpdateBoardConfigData(&dummy, 0x9999, 0x0400, 0x1D7A, text.size(), text.data()), 2u);
  EXPECT_EQ(zdfuUpdateBoardConfigData(&dummy, 0x8021, 0x0400, 0x1D7A, 0, ""), 9u);
}

TEST(ZdfuBoardConfig, ReplaceStoresDoubleWordsOnly) {
  zdfutest::Register({0x8021});
  std::vector<uint8_t> region(16, 0);
  TheFlash().layout = {{0x71, 16}};
  TheFlash().regions[0x71] = region;
  std::string good = "A [0-FFFFFFFFh] = 11223344\nCHECKSUM [0-FFFFFFFFh] = 0\n";
  uint8_t dummy;
  ASSERT_EQ(zdfuReplaceBoardConfigData(&dummy, 0x8021, good.size(), good.data()), 0u);
  EXPECT_EQ(TheFlash().regions[0x71][0], 0x44);
  EXPECT_EQ(Sum32(TheFlash().regions[0x71]), 0u);
  std::string narrow = "A [0-FFFFh] = 1\nCHECKSUM [0-FFFFFFFFh] = 0\n";
  TheFlash().regions[0x71] = region;
  EXPECT_EQ(zdfuReplaceBoardConfigData(&dummy, 0x8021, narrow.size(), narrow.data()), 9u);
  EXPECT_EQ(TheFlash().regions[0x71], region);
  EXPECT_TRUE(Logged("3 zdfuReplaceBoardConfigData: skip overwrite past end of region buffer"));
}

}  // namespace
