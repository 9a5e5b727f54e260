// The scanning services of the data file format: the case-insensitive
// keyword search (one keyword and a table of them), against the plain form
// it stands for (the line reader's tests are tests/core/line_reader_test.cpp).
#include "flashcfg/FwAreaSupport.h"
#include "zduapi/src/common/src/utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The plain form: both texts cut to 255 characters, lower-cased, searched.
int PlainFind(const std::string &text, const std::string &pattern) {
  std::string t = text.substr(0, std::min<size_t>(text.find('\0'), 255));
  std::string p = pattern.substr(0, 255);
  for (char &c : t) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  for (char &c : p) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  const size_t at = t.find(p);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

struct Keyword {
  const char *text;
};
const Keyword kTable[] = {{"checksum"}, {"subsystem vendor id"}, {"subsystem device id"}, {"signature"},
                          {"file version minor"}, {"HostFECsupport"}, {"Training enable"},
                          {"BB_SC_N enable"}, {"BB_SC_N"}, {"x"}};

// The same without the one-character keyword: scanned by windows of seven.
const Keyword kLongTable[] = {{"checksum"}, {"subsystem vendor id"}, {"subsystem device id"}, {"signature"},
                              {"file version minor"}, {"HostFECsupport"}, {"Training enable"},
                              {"BB_SC_N enable"}, {"BB_SC_N"}};

template <size_t N>
int PlainFirst(const Keyword (&table)[N], const std::string &text) {
  for (size_t i = 0; i < N; ++i)
    if (PlainFind(text, table[i].text) >= 0) return static_cast<int>(i);
  return -1;
}

TEST(LineScan, KeywordSearchAgreesWithThePlainSearch) {
  const std::string tail = std::string(240, '.');
  const struct {
    std::string text, pattern;
  } cases[] = {
      {"Hello World", "WORLD"},
      {"Board CHECKSUM [0-FFh] = 0", "checksum"},
      {"checksu", "checksum"},
      {"", ""},
      {"abc", ""},
      {"aab", "ab"},
      {tail + "0123456789ABCDEF", "abcde"},       // ends at the 255th character: found
      {tail + "0123456789ABCDEFG", "bcdefg"},     // would end at the 256th: not found
      {std::string(300, 'a'), std::string(256, 'a')},  // the pattern counts to 255 too
      {"caf\xC9 au lait", "\xC9 AU"},
  };
  for (const auto &c : cases) {
    const char *hit = strnistr(c.text.c_str(), c.pattern.c_str(), 0);
    const int at = hit ? static_cast<int>(hit - c.text.c_str()) : -1;
    EXPECT_EQ(at, PlainFind(c.text, c.pattern)) << c.text << " / " << c.pattern;
    EXPECT_EQ(fwarea::ContainsNoCase(c.text.c_str(), c.pattern.c_str()), at >= 0) << c.text;
  }
  EXPECT_FALSE(fwarea::ContainsNoCase(nullptr, "a"));
  EXPECT_FALSE(fwarea::ContainsNoCase("a", nullptr));
}

TEST(LineScan, KeywordSetFindsTheFirstKeywordOfTheTable) {
  const fwarea::KeywordSet set(kTable);
  const struct {
    std::string line;
    int first;
  } cases[] = {
      {"Reserved 0010 [0-FFFFFFFFh] = 0", -1},
      {"Port 1 BB_SC_N enable [0-1] = 0", 7},  // before "BB_SC_N", which it holds too
      {"bb_sc_n [0-Fh] = 3", 8},
      {"SerDes Signature then a checksum [0-FFh] = 0", 0},  // later in the line, earlier in the table
      {"Subsystem Device ID [0-FFFFh] = 0", 2},
      {"the letter X [0-1] = 0", 9},
      {std::string(250, ' ') + "checksum", -1},  // beyond the 255th character
      {std::string(247, ' ') + "checksum", 0},
      {"", -1},
  };
  for (const auto &c : cases) EXPECT_EQ(set.First(c.line.c_str()), c.first) << c.line;
  EXPECT_EQ(set.First(nullptr), -1);

  const fwarea::KeywordSet longSet(kLongTable);
  EXPECT_EQ(longSet.First("Port 1 BB_SC_N enable [0-1] = 0"), 7);
  EXPECT_EQ(longSet.First("the letter X [0-1] = 0"), -1);
  EXPECT_EQ(longSet.First((std::string(248, ' ') + "bb_sc_n").c_str()), 8);  // ends at the 255th character
  EXPECT_EQ(longSet.First((std::string(249, ' ') + "bb_sc_n").c_str()), -1);

  // Lines made of keyword pieces, cases mixed, agree with the table searched
  // keyword by keyword, in either kind of scan.
  std::mt19937 random(117);
  const std::vector<std::string> pieces = {"check", "sum", "CHECKSUM", "Sub", "system ", "vendor ", "id",
                                           "BB_", "sc_n", " enable", "Host", "FEC", "support", "sig",
                                           "nature", "X", "0-FFh", "[", "]", " = ", "\t", "s", "bb_sc_"};
  for (int round = 0; round < 5000; ++round) {
    std::string line;
    const int count = 1 + static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) line += pieces[random() % pieces.size()];
    ASSERT_EQ(set.First(line.c_str()), PlainFirst(kTable, line)) << line;
    ASSERT_EQ(longSet.First(line.c_str()), PlainFirst(kLongTable, line)) << line;
  }

  const Keyword withEmpty[] = {{"checksum"}, {""}};
  EXPECT_EQ(fwarea::KeywordSet(withEmpty).First("no keyword"), 1);
  EXPECT_EQ(fwarea::KeywordSet(withEmpty).First("a Checksum"), 0);
}

}  // namespace
