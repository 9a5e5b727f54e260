// Number conversions and bit helpers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "zduapi/src/common/src/utils.h"

namespace {

// Feeds literal inputs to the number parsers, hex writers and bit helpers and compares what they
// return or store. No fixture or shared state is involved, so the tests can run in any order. The
// helpers signal bad input differently, and the tests pin each convention: CheckNumber and bin2dec
// answer -1, hexToDec answers 0, and ValidateHexInput answers 135.
TEST(UtilsConvert, DecimalChecks) {
  struct {
    const char *text;
    int value;
  } cases[] = {{"0", 0}, {"123", 123}, {"", 0}, {"12a", -1}, {"-1", -1}, {" 1", -1}, {"99999999999", -1}};
  for (const auto &c : cases) {
    EXPECT_EQ(CheckNumber(c.text), c.value) << c.text;
    EXPECT_EQ(CheckLunID(c.text), c.value) << c.text;
  }
  // Null is refused with -1, although the empty string in the table counts as 0.
  EXPECT_EQ(CheckNumber(nullptr), -1);
  EXPECT_EQ(ValidateBinaryString("0101"), -1);
  EXPECT_EQ(bin2dec("1011"), 11);
  EXPECT_EQ(bin2dec("102"), -1);
}

TEST(UtilsConvert, HexReaders) {
  EXPECT_EQ(hexToDec("1A"), 26);
  EXPECT_EQ(hexToDec("1 A"), 26);
  EXPECT_EQ(hexToDec("1G"), 0);
  EXPECT_EQ(hexToDec(nullptr), 0);
  // Leading blanks and a sign are accepted, and reading ends at the first character that is no hex
  // digit: ff is 15 * 16 + 15, so the result is -255.
  EXPECT_EQ(HexToLong("  -ff zz"), -255);
  EXPECT_EQ(HexToLong("7fffffffffffffff"), INT64_MAX);
  EXPECT_EQ(hexToDec2("ffffffff"), -1);
  EXPECT_EQ(HexToULong("DeadBeef!"), 0xDEADBEEFu);
  EXPECT_EQ(HexToULong64("123456789abcdef0"), 0x123456789ABCDEF0ull);
  EXPECT_EQ(HexToULong(nullptr), 0u);
  EXPECT_EQ(TrimHexString("0x1f"), 0x1f);
  // Without the 0x prefix the text is read as decimal: 31 stays 31 and does not become 49.
  EXPECT_EQ(TrimHexString("31"), 31);
  EXPECT_EQ(TrimHexString(""), 0);
  EXPECT_EQ(TrimHexString(nullptr), -1);
  EXPECT_EQ(CheckHexNumber("0x1F"), 0);
  EXPECT_EQ(CheckHexNumber("1g"), -1);
  EXPECT_EQ(CheckHexNumber(""), -1);
}

TEST(UtilsConvert, HexWriters) {
  char t[40];
  DecToHex(0x1A2B, t);
  EXPECT_STREQ(t, "00001A2B");
  // A negative value is written as eight zeros, not as its two's complement digits.
  DecToHex(-5, t);
  EXPECT_STREQ(t, "00000000");
  int2hex(255, t, sizeof t);
  EXPECT_STREQ(t, "FF");
  EXPECT_STREQ(_itoa(123, t, 10), "123");
  EXPECT_STREQ(_itoa(255, t, 16), "ff");
  EXPECT_STREQ(_itoa(5, t, 2), "101");
  EXPECT_STREQ(_itoa(-42, t, 10), "-42");
  EXPECT_STREQ(_itoa(0, t, 10), "0");
  ConvertAsciiStrToHexStr(t, "Az0");
  EXPECT_STREQ(t, "417A30");
  uint8_t b = 0;
  BuildHexStr("a5zz", &b, 1);
  EXPECT_EQ(b, 0xA5);
}

TEST(UtilsConvert, HexInputAndDataPatterns) {
  char out[8];
  EXPECT_EQ(ValidateHexInput("0x1aB", out, sizeof out), 0);
  EXPECT_STREQ(out, "1aB");
  // Eight digits need nine bytes with the terminator, one more than out has.
  EXPECT_EQ(ValidateHexInput("12345678", out, sizeof out), 135);  // does not fit
  EXPECT_EQ(ValidateHexInput("12g", out, sizeof out), 135);
  EXPECT_EQ(ValidateHexInput(nullptr, out, sizeof out), 135);
  uint8_t pat[8] = {0};
  EXPECT_EQ(FillDataPattern("de-ad-be-ef", pat), 0);
  EXPECT_EQ(pat[0], 0xde);
  EXPECT_EQ(pat[3], 0xef);
  EXPECT_EQ(FillDataPattern("0102", pat), 0);
  EXPECT_EQ(pat[1], 0x02);
  EXPECT_EQ(FillDataPattern("01-zz", pat), -1);
}

TEST(UtilsConvert, FloatsVersionsAndNarrowing) {
  EXPECT_FLOAT_EQ(intBitsToFloat(0x3F800000u), 1.0f);
  // These bits are positive infinity in IEEE 754, yet the largest finite float comes back; the
  // negative NaN pattern after it gives -FLT_MAX.
  EXPECT_FLOAT_EQ(intBitsToFloat(0x7F800000u), FLT_MAX);
  EXPECT_FLOAT_EQ(intBitsToFloat(0xFFC00000u), -FLT_MAX);
  char v1[16] = "N/A";
  EXPECT_EQ(getVersion(v1), 0);
  EXPECT_STREQ(v1, "N/A");
  char v2[16] = "1.2.3";
  EXPECT_EQ(getVersion(v2), 6);
  char v3[16] = "0.0";
  EXPECT_EQ(getVersion(v3), 0);
  EXPECT_STREQ(v3, "N/A");
  int32_t l = 0;
  EXPECT_EQ(UnIntPtrToLong(0x7FFFFFFF, &l), 0);
  EXPECT_EQ(UnIntPtrToLong(0x80000000u, &l), -1);
  uint8_t c = 0;
  EXPECT_EQ(IntegerToUChar(0x1FF, &c), 0);
  EXPECT_EQ(c, 0xFF);
}

TEST(UtilsBits, SwapsAndBitTests) {
  EXPECT_EQ(GetMSB(0), 0);
  EXPECT_EQ(GetMSB(1), 0);
  EXPECT_EQ(GetMSB(0x80000000u), 31);
  EXPECT_EQ(Sign(-7), -1);
  EXPECT_EQ(Sign(0), 0);
  // The two low bytes change places and the upper half, 0xAABB, stays as it was.
  EXPECT_EQ(swapshort(0xAABB1122u), 0xAABB2211u);
  EXPECT_EQ(swapint(0x11223344u), 0x44332211u);
  EXPECT_EQ(swapData(0x1234), 0x3412);
  uint8_t buf[5] = {1, 2, 3, 4, 5};
  Chg_Endian(buf, 5);
  EXPECT_EQ(buf[0], 5);
  EXPECT_EQ(buf[4], 1);
  EXPECT_EQ(findbit(0x80, 7, 0), 1);
  EXPECT_EQ(findbit(0x8000, 15, 1), 1);
  EXPECT_EQ(findbit(0x8000, 15, 0), -1);
  EXPECT_EQ(bit_set(0, 3), 8u);
  EXPECT_EQ(bit_clr(0xF, 0), 0xEu);
  EXPECT_EQ(bit_tst(4, 2), 1);
  // Bits 0 up to the given position are inverted, not mirrored: 0x0F with position 3 turns four
  // ones into zeros, where mirroring would leave 0x0F.
  EXPECT_EQ(ReverseBits(0x0F, 3), 0u);
  EXPECT_EQ(ReverseBits(0x00, 7), 0xFFu);
}

}  // namespace
