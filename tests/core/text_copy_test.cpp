// The bounded text writers against what snprintf writes for the same field.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/HexDigits.h"
#include "core/TextCopy.h"

namespace {

// Each writer fills one buffer while snprintf fills a second with the same size limit, and the two
// are compared whole. Both start filled with 'x', so a byte written past the terminator or the
// given size shows up as a difference. The digit readers are checked in the same way against
// strtol, and then against the encoder's own output.
TEST(TextCopy, CText) {
  const struct {
    const char *text;
    size_t size;
  } cases[] = {{"abc", 8}, {"abc", 4}, {"abc", 3}, {"abc", 1}, {"", 5}, {"0123456789", 6}};
  for (const auto &c : cases) {
    char got[16], want[16];
    memset(got, 'x', sizeof got);
    memset(want, 'x', sizeof want);
    hbacore::CopyText(got, c.size, c.text);
    snprintf(want, c.size, "%s", c.text);
    EXPECT_EQ(std::string(got, sizeof got), std::string(want, sizeof want)) << c.text << " in " << c.size;
  }
  char got[4] = {'x', 'x', 'x', 'x'};
  hbacore::CopyText(got, sizeof got, static_cast<const char *>(nullptr));
  EXPECT_STREQ(got, "");
  hbacore::CopyText(got, 0, "abc");  // no room: untouched
  EXPECT_EQ(got[1], 'x');
}

TEST(TextCopy, HexOfBytes) {
  const uint8_t w[8] = {0x21, 0x00, 0x00, 0x24, 0xff, 0x1a, 0x3B, 0x09};
  const struct {
    size_t size;
    bool upper;
    // Eight bytes need 17 characters with the terminator, or 24 with separators. The smaller sizes
    // cut the text at different points: 23 loses the last digit, 10 ends just after a separator, 2
    // keeps one digit and 1 holds the terminator alone.
    char separator;
  } cases[] = {{17, false, '\0'}, {24, false, '\0'}, {9, false, '\0'}, {24, true, '-'}, {23, true, '-'},
               {10, true, '-'}, {2, true, '-'}, {1, false, '\0'}};
  for (const auto &c : cases) {
    char got[32], want[32];
    memset(got, 'x', sizeof got);
    memset(want, 'x', sizeof want);
    hbacore::HexText(got, c.size, w, 8, c.upper, c.separator);
    if (c.separator)
      snprintf(want, c.size, "%02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    else
      snprintf(want, c.size, "%02x%02x%02x%02x%02x%02x%02x%02x", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    EXPECT_EQ(std::string(got, sizeof got), std::string(want, sizeof want)) << c.size << " " << c.upper;
  }
}

// Every character's digit value is what strtol reads of it in base 16;
// with the letters of one case only, a letter of the other is no digit.
TEST(TextCopy, HexDigitValues) {
  for (int c = -128; c < 128; ++c) {
    const char text[2] = {static_cast<char>(c), 0};
    char *end = nullptr;
    const long v = strtol(text, &end, 16);
    // The test for c > 0 comes first because isxdigit must not be given a negative value, and
    // because strtol reads the empty text of c == 0 as 0.
    const int expected = c > 0 && *end == 0 && isxdigit(c) ? static_cast<int>(v) : -1;
    EXPECT_EQ(hbacore::HexDigitValue(static_cast<char>(c)), expected) << c;
    EXPECT_EQ(hbacore::IsHexDigit(static_cast<char>(c)), expected >= 0) << c;
    EXPECT_EQ(hbacore::HexDigitValue(static_cast<char>(c), hbacore::HexLetters::kUpper),
              c >= 'a' && c <= 'f' ? -1 : expected)
        << c;
    EXPECT_EQ(hbacore::HexDigitValue(static_cast<char>(c), hbacore::HexLetters::kLower),
              c >= 'A' && c <= 'F' ? -1 : expected)
        << c;
  }
  // The decoder reads back what the encoder writes.
  const uint8_t bytes[] = {0x00, 0x9A, 0xF0, 0x5c};
  for (bool upper : {false, true}) {
    // Four bytes make eight digits, plus the terminator.
    char text[9];
    hbacore::HexText(text, sizeof text, bytes, sizeof bytes, upper, '\0');
    for (size_t i = 0; i < sizeof bytes; ++i)
      EXPECT_EQ(hbacore::HexDigitValue(text[2 * i]) << 4 | hbacore::HexDigitValue(text[2 * i + 1]), bytes[i]);
  }
}

}  // namespace
