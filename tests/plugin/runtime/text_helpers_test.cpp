// The plug-in's address, CRC and bounded string helpers as one table of
// their edge cases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/runtime/TextHelpers.h"

namespace {

// Calls the address, CRC and bounded string helpers directly and compares both return values and
// output with fixed expectations. The address checks and the two string functions run through
// tables, so a new edge case is a new row. Copy and append rows give the status and the target's
// final content, which shows whether a refused call touched it.
TEST(TextHelpers, AddressesCrcAndBoundedStrings) {
  std::string text = "unchanged";
  const uint8_t v4[4] = {192, 168, 0, 1};
  uint32_t address;
  // Copying the bytes keeps them in network order on any machine, so the first byte in memory is
  // the first number of the text.
  memcpy(&address, v4, 4);
  EXPECT_EQ(Ipv4ToText(address, text), 1);
  EXPECT_EQ(text, "192.168.0.1");
  EXPECT_EQ(Ipv4ToTextAt(&address, text), 1);
  EXPECT_EQ(Ipv4ToTextAt(nullptr, text), 0);
  uint8_t v6[16] = {0};
  v6[15] = 1;
  EXPECT_EQ(Ipv6ToText(v6, text), 1);
  EXPECT_EQ(text, "::1");
  uint8_t parsed[16];
  EXPECT_TRUE(TextToIpv4("10.0.0.1", parsed));
  EXPECT_EQ(parsed[0], 10);
  EXPECT_EQ(parsed[3], 1);
  struct Case {
    const char *text;
    bool v4, v6;
  } addresses[] = {{"10.0.0.1", true, false}, {"256.1.1.1", false, false}, {"::1", false, true},
                   {"fe80::1:2", false, true}, {"", false, false},         {"1.2.3", false, false}};
  for (const Case &c : addresses) {
    EXPECT_EQ(IsIpv4Text(c.text), c.v4) << c.text;
    EXPECT_EQ(IsIpv6Text(c.text), c.v6) << c.text;
  }
  EXPECT_FALSE(IsIpv4Text(nullptr));

  const char digits[] = "123456789";
  // The helper does no inversion itself: the caller starts with all ones and inverts the result,
  // which gives the standard CRC-32 check value for these nine digits.
  EXPECT_EQ(~Crc32Update(reinterpret_cast<const uint8_t *>(digits), 9, 0xFFFFFFFFu), 0xCBF43926u);
  EXPECT_EQ(Crc32Update(nullptr, 4, 0x1234u), 0x1234u);

  // A count of -1 copies what fits: size 4 takes three characters and the terminator. A real count
  // is not cut: 10 characters of "abcdef" into 4 bytes return 22 and leave an empty string.
  struct Copy {
    const char *name;
    size_t size;
    const char *source;
    size_t count;
    int status;
    const char *result;
  } copies[] = {
      {"all, cut to fit", 4, "abcdef", static_cast<size_t>(-1), 0, "abc"},
      {"counted, too long", 4, "abcdef", 10, 22, ""},
      {"counted, fits", 4, "abcdef", 3, 0, "abc"},
      {"counted, shorter source", 8, "ab", 5, 0, "ab"},
      {"size 0", 0, "ab", 1, 22, "xyz"},
      {"no source", 4, nullptr, 1, 22, "xyz"},
  };
  for (const Copy &c : copies) {
    // Filled anew for each row, so the rows with size 0 or no source can show that "xyz" was left
    // alone.
    char target[8] = "xyz";
    EXPECT_EQ(strncpy_s(target, c.size, c.source, c.count), c.status) << c.name;
    EXPECT_STREQ(target, c.result) << c.name;
  }
  EXPECT_EQ(strncpy_s(nullptr, 4, "a", 1), 22);

  // The size includes the terminator: "ab" and "cde" need 6 bytes, so 6 succeeds, while 5 returns
  // 34 and leaves "ab".
  struct Append {
    const char *name;
    const char *start;
    size_t size;
    const char *source;
    int status;
    const char *result;
  } appends[] = {
      {"fits", "ab", 8, "cde", 0, "abcde"},
      {"exactly fits", "ab", 6, "cde", 0, "abcde"},
      {"one too long", "ab", 5, "cde", 34, "ab"},
      {"onto a full target", "abcdefg", 8, "h", 34, "abcdefg"},
      {"empty source", "ab", 3, "", 0, "ab"},
      {"no source", "ab", 8, nullptr, 22, "ab"},
  };
  for (const Append &c : appends) {
    char target[8] = {0};
    strcpy(target, c.start);
    EXPECT_EQ(strcat_s(target, c.size, c.source), c.status) << c.name;
    EXPECT_STREQ(target, c.result) << c.name;
  }
  // With no terminator within its 4 bytes the target is refused, and its content must stay as it
  // was.
  char unterminated[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(strcat_s(unterminated, sizeof unterminated, "e"), 22);
  EXPECT_EQ(memcmp(unterminated, "abcd", 4), 0);
  EXPECT_EQ(strcat_s(nullptr, 4, "e"), 22);
}

}  // namespace
