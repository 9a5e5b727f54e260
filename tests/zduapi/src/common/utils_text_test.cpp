// World-wide name and port id text forms, and the string helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/CoreLog.h"
#include "zduapi/src/common/src/utils.h"

namespace {

// Checks the conversions between text and binary for 8-byte world-wide names and 3-byte port ids,
// then the string helpers. The parsers are driven by tables of text and expected status, where 130
// refuses a name and 131 a port id, and the decoded bytes are compared after a success. The string
// tests pass writable arrays to helpers that edit in place and separate output buffers to those
// that copy.
struct WwnCase {
  const char *text;
  int status;
};

TEST(UtilsWwn, ParsesEverySeparatorAndRefusesBadForms) {
  const uint8_t expect[8] = {0x21, 0x00, 0x00, 0x24, 0xff, 0x12, 0x34, 0x56};
  const WwnCase cases[] = {
      {"21:00:00:24:ff:12:34:56", 0},  {"21-00-00-24-ff-12-34-56", 0}, {"21.00.00.24.FF.12.34.56", 0},
      {"21000024ff123456", 0},         {"21:00-00.24:ff:12:34:56", 0}, {"21:00:00:24:ff:12:34", 130},
      {"21:00:00:24:ff:12:34;56", 130}, {"21 00 00 24 ff 12 34 56", 130}, {"21000024ff12345", 130},
      {"21000024ff1234567", 130},      {"21000024fg123456", 130},      {"2g:00:00:24:ff:12:34:56", 130},
      {"", 130},                       {"21::00:00:24:ff:12:34:5", 130},
  };
  for (const auto &c : cases) {
    // A fresh zeroed buffer for each case keeps the bytes of an earlier success from passing for
    // the result of this one.
    uint8_t wwn[8] = {0};
    EXPECT_EQ(WWNatoi(c.text, wwn), c.status) << c.text;
    if (c.status == 0) {
      EXPECT_EQ(memcmp(wwn, expect, 8), 0) << c.text;
    }
  }
  uint8_t wwn[8];
  EXPECT_EQ(WWNatoi(nullptr, wwn), 130);
}

TEST(UtilsWwn, ParsesPortIdsWithHyphenOrColonOnly) {
  const WwnCase cases[] = {{"0a1b2c", 0},   {"0a-1b-2c", 0},  {"0A:1B:2C", 0}, {"0a.1b.2c", 131},
                           {"0a1b2", 131},  {"0a1b2c3", 131}, {"0x1b2c", 131}, {"0a-1b-2", 131}};
  for (const auto &c : cases) {
    uint8_t id[3] = {0};
    EXPECT_EQ(PortIDatoi(c.text, id), c.status) << c.text;
    if (c.status == 0) {
      EXPECT_EQ(id[0], 0x0a);
      EXPECT_EQ(id[1], 0x1b);
      EXPECT_EQ(id[2], 0x2c);
    }
  }
}

TEST(UtilsWwn, TextFormsAreLowerCaseHex) {
  const uint8_t wwn[8] = {0x21, 0x00, 0x00, 0x24, 0xFF, 0x7A, 0xBC, 0xDE};
  char text[32];
  // The return value counts characters without the terminator: two digits for each of the 8 bytes.
  EXPECT_EQ(GetStringWWN(wwn, text, sizeof text), 16);
  EXPECT_STREQ(text, "21000024ff7abcde");
  EXPECT_EQ(GetStringWWN(nullptr, text, sizeof text), -1);
  const uint8_t id[3] = {0x0A, 0xB0, 0x01};
  EXPECT_EQ(GetStringPortID(id, text, sizeof text), 6);
  EXPECT_STREQ(text, "0ab001");
  // A short buffer is never overrun.
  char small[5];
  // Five bytes hold four digits and the terminator, so the text is cut to its first two name
  // bytes.
  GetStringWWN(wwn, small, sizeof small);
  EXPECT_STREQ(small, "2100");
}

TEST(UtilsStrings, StriscmpCodes) {
  // The codes tell the reasons apart: -1 for differing characters or a null argument, -2 for an
  // empty first string, -3 for an empty second one, -4 when "ab" meets the longer "abc".
  EXPECT_EQ(striscmp("abc", "ABD"), -1);
  EXPECT_EQ(striscmp("", "a"), -2);
  EXPECT_EQ(striscmp("a", ""), -3);
  EXPECT_EQ(striscmp("ab", "abc"), -4);
  EXPECT_EQ(striscmp("abc", "ABC"), 0);
  EXPECT_EQ(striscmp(nullptr, "a"), -1);
}

TEST(UtilsStrings, TrimmingKeepsTrailingBlanks) {
  char t[] = " \t abc  ";
  Trim(t);
  EXPECT_STREQ(t, "abc  ");
  char b[] = "xxabcxx";
  TrimBuf(b, 'x');
  EXPECT_STREQ(b, "abc");
  char z[] = "xabc";
  TrimBuf(z, 0);
  EXPECT_STREQ(z, "xabc");
}

TEST(UtilsStrings, CleanersKeepTheirCharacterSets) {
  char out[64];
  // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
  // and the c would become part of it.
  EXPECT_EQ(CleanStr(" ab\x01" "c d!\n", out), 0);
  EXPECT_STREQ(out, "abc d!");
  EXPECT_EQ(CleanStr("", out), -1);
  EXPECT_EQ(CleanStr3(" v1.2-b3", out), 0);
  EXPECT_STREQ(out, "1.23");
  EXPECT_EQ(CleanDeviceStr("QLE (2562)/x*y#", out), 0);
  EXPECT_STREQ(out, "QLE(2562)/xy");
  // Blanks inside the name are removed as well, and -2312 is appended; the next name already
  // carries that ending and does not get it twice.
  EXPECT_EQ(StripEndWhiteSpace("  HRN VT51 ", out), 0);
  EXPECT_STREQ(out, "HRNVT51-2312");
  EXPECT_EQ(StripEndWhiteSpace("FCXB-2312", out), 0);
  EXPECT_STREQ(out, "FCXB-2312");
}

TEST(UtilsStrings, SubstringsAndStaticSlices) {
  char *s = substring("abcdef", 2, 3);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "cde");
  // substring hands over memory the caller has to release with CoreFree; the slices from left,
  // right and mid below are not freed.
  CoreFree(s);
  // A range that runs past the end gives null, whereas right shortens an oversized request to the
  // whole string.
  EXPECT_EQ(substring("abc", 2, 2), nullptr);
  EXPECT_STREQ(left("abcdef", 2), "ab");
  EXPECT_STREQ(right("abcdef", 2), "ef");
  EXPECT_STREQ(right("ab", 5), "ab");
  EXPECT_STREQ(mid("abcdef", 1, 3), "bcd");
  EXPECT_STREQ(mid("abc", 5, 2), "");
  // The limit applies to the length asked for, not to the text: 1025 is refused even for three
  // characters, while 1024 is served.
  EXPECT_EQ(left("abc", 1025), nullptr);
  std::string big(2000, 'q');
  ASSERT_NE(left(big.c_str(), 1024), nullptr);
  EXPECT_EQ(strlen(left(big.c_str(), 1024)), 1024u);
}

TEST(UtilsStrings, SafeConcatenationStaysInside) {
  char buf[8] = "abc";
  // The size is that of the whole buffer: 3 characters present, 4 added and the terminator fill
  // all 8 bytes. The cut is not reported, as the status is still 0.
  EXPECT_EQ(StrSafeCat(buf, sizeof buf, "defghij"), 0);
  EXPECT_STREQ(buf, "abcdefg");
  EXPECT_EQ(StrSafeCat(nullptr, 4, "x"), -1);
}

TEST(UtilsStrings, SearchAndExtensions) {
  const char *t = "Hello World";
  // The last argument selects case: 0 ignores it, 1 demands an exact match.
  EXPECT_EQ(strnistr(t, "WORLD", 0), t + 6);
  EXPECT_EQ(strnistr(t, "WORLD", 1), nullptr);
  char ext[16];
  EXPECT_STREQ(GetFileExtension("fw.v2.BIN", ext), "BIN");
  EXPECT_STREQ(ext, "BIN");
  EXPECT_EQ(GetFileExtension("noext", nullptr), nullptr);
  EXPECT_EQ(CheckFileExtension("BIN", "bin"), 0);
  EXPECT_EQ(CheckFileExtension("bi", "bin"), 140);
  char name[] = "image.v1.bin";
  GetFileNameNoExtension(name, sizeof name);
  EXPECT_STREQ(name, "image.v1");
  char arr[8];
  EXPECT_EQ(StringToArray("abcd", 4, arr), 0);
  EXPECT_STREQ(arr, "abcd");
  // The count has to equal the string's length; a smaller one is refused, not taken as a request
  // to truncate.
  EXPECT_EQ(StringToArray("abcd", 3, arr), -1);
}

}  // namespace
