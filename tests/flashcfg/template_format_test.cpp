// Line grammar of the data files: classification, ranges, values, packing.
#include "flashcfg/TemplateDataFile.h"

#include "core/CoreLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Line {
  char text[300];
  explicit Line(const std::string &s) {
    snprintf(text, sizeof text, "%s", s.c_str());
  }
};

int Width(const std::string &s) {
  Line l(s);
  int pos = parseFwAreaDataType(l.text);
  return getFwAreaDataNumSize(l.text, pos);
}

TEST(FlashcfgFormat, RangeWidths) {
  struct {
    const char *line;
    int width;
  } cases[] = {
      {"Field [0-FFh] = 1\r\n", 8},         {"Field [0-255] = 1\r\n", 8},
      {"Field [0-1] = 1\r\n", 1},           {"Field [0-FFFFFFFFh] = 1\r\n", 32},
      {"Field [0-FF] = 1\r\n", 0},          {"Field [0-FFH] = 1\r\n", 0},
      {"Field [0- 7] = 1\r\n", 3},          {"Field [0] = 1\r\n", 0},
      {"Field [0-0] = 1\r\n", 0},           {"Field [0-1FFFFFFFFFh] = 1\r\n", 32},
      {"Field [0-65535 = 1\r\n", 0},  // no closing bracket
  };
  for (const auto &c : cases) EXPECT_EQ(Width(c.line), c.width) << c.line;
}

TEST(FlashcfgFormat, ValuesAreHexadecimal) {
  struct {
    const char *line;
    int bytes;
    uint32_t value;
  } cases[] = {
      {"Field [0-FFh] = 1F\r\n", 1, 0x1F},
      {"Field [0-FFh] = 1f\r\n", 1, 0x1F},
      {"Field [0-FFh] = 1 F\r\n", 1, 0x1F},
      {"Field [0-FFh] =\t\t1F  \r\n", 1, 0x1F},
      {"Field [0-FFh] = 0x1F\r\n", 1, 0},
      {"Field [0-FFFFFFFFh] = 123456789\r\n", 4, 0x23456789},
  };
  for (const auto &c : cases) {
    Line l(c.line);
    int pos = parseFwAreaDataType(l.text);
    int n = getFwAreaDataNumBufSize(l.text, getFwAreaDataNumSize(l.text, pos), 0, 0);
    EXPECT_EQ(n, c.bytes) << c.line;
    uint8_t out[8] = {};
    getFwAreaDataNum(out);
    uint32_t v = out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
    EXPECT_EQ(v, c.value) << c.line;
  }
  Line missing("Field [0-FFh] = \r\n");
  EXPECT_EQ(getFwAreaDataNumBufSize(missing.text, 8, 0, 0), -1);
  EXPECT_EQ(getFwAreaDataNumBufSize(nullptr, 8, 0, 0), -1);
}

TEST(FlashcfgFormat, PackingCarriesHeldBits) {
  // Two nibbles make one byte.
  Line a("Low nibble [0-Fh] = 3\r\n"), b("High nibble [0-Fh] = A\r\n");
  ASSERT_EQ(getFwAreaDataNumBufSize(a.text, 4, 0, 0), 1);
  EXPECT_EQ(getFwAreaDataNumBufUsed(), 4);
  uint8_t held = g_fwAreaNumBuf[0];
  ASSERT_EQ(getFwAreaDataNumBufSize(b.text, 4, held, 4), 1);
  EXPECT_EQ(getFwAreaDataNumBufUsed(), 0);
  EXPECT_EQ(g_fwAreaNumBuf[0], 0xA3);

  // A 1-bit field given 3 leaves bit 1 in the held byte.
  Line one("Flag [0-1] = 3\r\n"), next("Rest [0-7Fh] = 0\r\n");
  ASSERT_EQ(getFwAreaDataNumBufSize(one.text, 1, 0, 0), 1);
  held = g_fwAreaNumBuf[0];
  ASSERT_EQ(getFwAreaDataNumBufSize(next.text, 7, held, 1), 1);
  EXPECT_EQ(g_fwAreaNumBuf[0], 0x03);

  // A 32-bit value behind 7 held bits keeps its top bits: five bytes.
  Line word("Word [0-FFFFFFFFh] = FFFFFFFF\r\n");
  ASSERT_EQ(getFwAreaDataNumBufSize(word.text, 32, 0x55, 7), 5);
  EXPECT_EQ(g_fwAreaNumBufLen, 5u);
  EXPECT_EQ(getFwAreaDataNumBufUsed(), 7);
  const uint8_t expect[5] = {0xD5, 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_EQ(0, memcmp(g_fwAreaNumBuf, expect, 5));
}

TEST(FlashcfgFormat, ClassificationAndKeywords) {
  struct {
    const char *line;
    bool tableB;
    uint16_t type;
    int pos;  // -1: do not check
  } cases[] = {
      {"; a comment with [0-FFh] = 1\r\n", false, 0x1, 0},
      {"sh[0]=1\r\n", false, 0x1, 0},  // ten characters or fewer
      {"\r\n", false, 0x1, 0},
      {"\t  Plain field [0-FFh] = 1\r\n", false, 0x4, 13},
      {"Model name [ \"16\"] = \"abc\"\r\n", false, 0x2, 13},
      {"Without any bracket = 5\r\n", false, 0x0, 0},
      {"Table checksum [0-FFFFFFFFh] = 0\r\n", false, 0x24, -1},
      {"SUBSYSTEM VENDOR ID [0-FFFFh] = 1D7A\r\n", false, 0x44, -1},
      {"16G Training enable [0-1] = 1\r\n", false, 0x8004, -1},
      {"BB_SC_N enable [0-1] = 1\r\n", false, 0x4004, -1},
      {"BB_SC_N value [0-Fh] = 1\r\n", false, 0x14, -1},
      {"Length (dwords) [0-FFh] = 1\r\n", false, 0x14, -1},
      {"Board version [0-FFh] = 1\r\n", true, 0x24, -1},
      {"Signature [0-FFFFFFFFh] = 1\r\n", true, 0x84, -1},
      {"Checksum version [0-FFh] = 1\r\n", true, 0x14, -1},  // first keyword in table order
      {"Subsystem Device ID [0-FFFFh] = 1\r\n", true, 0x2004, -1},
  };
  for (const auto &c : cases) {
    Line l(c.line);
    int pos = c.tableB ? parseOrviaBoardConfigDataType(l.text) : parseFwAreaDataType(l.text);
    EXPECT_EQ(getFwAreaDataType(), c.type) << c.line;
    if (c.pos >= 0) {
      EXPECT_EQ(pos, c.pos) << c.line;
    }
  }
  Line hex("Checksum [0-FFh] = 1\r\n");
  parseHex32DataType(hex.text);
  EXPECT_EQ(getHex32DataType(), 0x4);
  parseFwAreaDataType(nullptr);
  EXPECT_EQ(getFwAreaDataType(), 0x1);
}

TEST(FlashcfgFormat, StringFieldsNeedTheirDeclaredLength) {
  Line good("Name [\"5\"] = \"ABCDE\"\r\n"), shorter("Name [\"16\"] = \"fifteen chars..\"\r\n");
  int pos = parseFwAreaDataType(good.text);
  ASSERT_EQ(getFwAreaDataCharSize(good.text, pos), 5);
  char dest[512] = {};
  getFwAreaDataChar(good.text, 5, dest);
  EXPECT_STREQ(dest, "ABCDE");

  pos = parseFwAreaDataType(shorter.text);
  ASSERT_EQ(getFwAreaDataCharSize(shorter.text, pos), 16);
  char untouched[512] = {};
  getFwAreaDataChar(shorter.text, 16, untouched);
  EXPECT_EQ(untouched[0], 0);
}

TEST(FlashcfgFormat, TokenizerHelpers) {
  EXPECT_EQ(GetIndex("a=b=c", '=', 0), 1);
  EXPECT_EQ(GetIndex("a=b=c", '=', 2), 3);
  EXPECT_EQ(GetIndex("a=b=c", '=', 5), -1);
  EXPECT_EQ(GetIndex("abc", 'x', 0), -1);
  EXPECT_EQ(GetIndex(nullptr, 'x', 0), -1);

  std::string longLine(" \t" + std::string(400, 'x'));
  std::vector<char> buf(longLine.begin(), longLine.end());
  buf.push_back(0);
  ignoreWhiteSpace(buf.data());
  EXPECT_EQ(strlen(buf.data()), 255u);
  EXPECT_EQ(buf[0], 'x');
}

TEST(FlashcfgFormat, SharedBuffersFreeCleanly) {
  FreeOptionRomRegionBuffer();  // nothing there
  g_ptrOptionROMData = static_cast<uint8_t *>(CoreMalloc(16));
  EXPECT_NE(GetOptionRomRegionBuffer(), nullptr);
  FreeOptionRomRegionBuffer();
  EXPECT_EQ(GetOptionRomRegionBuffer(), nullptr);
  FreeOptionRomBufferReadFromFile();
  EXPECT_EQ(GetOptionRomBufferReadFromFile(), nullptr);
}

}  // namespace
