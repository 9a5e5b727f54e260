// The check of a verb's words against its table: which word is refused and
// why, and the tables the verbs keep.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "plugin/runtime/OptionWords.h"

namespace {

using optwords::Value;
using Words = std::vector<std::string>;

bool Even(const std::string &v) { return !v.empty() && (v.back() - '0') % 2 == 0; }

const optwords::Option kOptions[] = {
    {"--speed", "-s", Value::kWord, "Auto|8_Gbps"},
    {"--count", "-c", Value::kNumber, nullptr, 1, 255},
    {"--size", "-z", Value::kNumber, "512|2048", 512, 2048},
    {"--enable", "-e", Value::kSwitch},
    {"--name", "-n", Value::kText},
    {"--even", "-v", Value::kText, nullptr, 0, 0, Even},
    {"--now", "-w", Value::kNone},
};
const char *const kLead[] = {nullptr, "BIOS|UEFI"};
constexpr optwords::Grammar kGrammar = optwords::MakeGrammar("setFile", 2, kOptions, kLead);

TEST(OptionWords, TheFirstWordNotTakenIsNamed) {
  struct Case {
    Words words;
    std::string word, reason;  // word empty: every word understood
  } cases[] = {
      {{"PORT"}, "", ""},
      {{"PORT", "uefi"}, "", ""},
      {{"PORT", "BIOS", "-s", "auto", "--COUNT", "255", "-z", "0512", "-e", "TRUE", "-n", "x", "-v", "4", "-w"}, "", ""},
      {{"PORT", "LEGACY"}, "LEGACY", "word not understood"},
      {{"PORT", "BIOS", "--bogus", "1"}, "--bogus", "unknown option"},
      {{"PORT", "BIOS", "extra"}, "extra", "word not understood"},
      {{"PORT", "BIOS", "-c"}, "-c", "option without its value"},
      {{"PORT", "BIOS", "-c", "-s", "auto"}, "-c", "option without its value"},
      {{"PORT", "BIOS", "-c", "21", "-c", "22"}, "-c", "option given twice"},
      {{"PORT", "BIOS", "-c", "21", "--count", "22"}, "--count", "option given twice"},
      {{"PORT", "BIOS", "-w", "-w"}, "-w", "option given twice"},
      {{"PORT", "BIOS", "-c", "0"}, "0", "value not accepted for -c"},
      {{"PORT", "BIOS", "-c", "256"}, "256", "value not accepted for -c"},
      {{"PORT", "BIOS", "-c", "+5"}, "+5", "value not accepted for -c"},
      {{"PORT", "BIOS", "-c", "-5"}, "-5", "value not accepted for -c"},
      {{"PORT", "BIOS", "-c", "5x"}, "5x", "value not accepted for -c"},
      {{"PORT", "BIOS", "-c", "0x5"}, "0x5", "value not accepted for -c"},
      {{"PORT", "BIOS", "-c", " 5"}, " 5", "value not accepted for -c"},
      {{"PORT", "BIOS", "-c", ""}, "", "value not accepted for -c"},
      {{"PORT", "BIOS", "-c", "99999999999999999999"}, "99999999999999999999", "value not accepted for -c"},
      {{"PORT", "BIOS", "-z", "1024"}, "1024", "value not accepted for -z"},
      {{"PORT", "BIOS", "-s", "16_Gbps"}, "16_Gbps", "value not accepted for -s"},
      {{"PORT", "BIOS", "-s", "Auto "}, "Auto ", "value not accepted for -s"},
      {{"PORT", "BIOS", "-e", "yes"}, "yes", "value not accepted for -e"},
      {{"PORT", "BIOS", "-n", ""}, "", "value not accepted for -n"},
      {{"PORT", "BIOS", "-v", "3"}, "3", "value not accepted for -v"},
  };
  for (const Case &c : cases) {
    std::string word = "unset", reason;
    const bool refused = optwords::FindRefusedWord(kGrammar, c.words, &word, &reason);
    std::string all;
    for (const std::string &w : c.words) all += w + " ";
    EXPECT_EQ(refused, !c.reason.empty()) << all;
    if (!refused) continue;
    EXPECT_EQ(word, c.word) << all;
    EXPECT_EQ(reason, c.reason) << all;
  }
}

TEST(OptionWords, ReadVerbsRefuseOnlyStrayOptions) {
  struct Case {
    Words words;
    bool refused;
  } cases[] = {
      {{"PORT"}, false},          {{"PORT", "Driver"}, false}, {{"PORT", "-1"}, false},
      {{"PORT", "-"}, false},     {{"PORT", "-h"}, false},     {{"-x"}, false},  // the identifier is the verb's
      {{"PORT", "-x"}, true},     {{"PORT", "--all"}, true},   {{"PORT", "a", "-Q"}, true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(optwords::RefuseStrayOptions("Test", "get", c.words), c.refused) << c.words.back();
}

// Every verb's table is found by its namespace and verb, each option has a
// long form ("--" and a name) and a short one ("-" and one character),
// neither shared with another option of the verb, and a value kind with what
// it needs.
TEST(OptionWords, TheVerbsTablesAreWellFormed) {
  std::set<std::string> seen;
  for (const optwords::Registration *r = optwords::Registered(); r; r = r->next) {
    const optwords::Grammar &g = *r->grammar;
    const std::string verb = std::string(r->path) + " " + g.verb;
    EXPECT_TRUE(seen.insert(verb).second) << verb << " registered twice";
    EXPECT_EQ(optwords::FindGrammar(r->path, g.verb), &g) << verb;
    EXPECT_GE(g.positional, 1u) << verb;
    std::set<std::string> names;
    for (size_t i = 0; i < g.optionCount; ++i) {
      const optwords::Option &o = g.options[i];
      const std::string l = o.longName, s = o.shortName;
      EXPECT_TRUE(l.size() > 2 && l.compare(0, 2, "--") == 0) << verb << " " << l;
      EXPECT_TRUE(s.size() == 2 && s[0] == '-' && s[1] != '-') << verb << " " << s;
      EXPECT_TRUE(names.insert(l).second && names.insert(s).second) << verb << " " << l << " " << s;
      if (o.value == Value::kWord) {
        EXPECT_TRUE(o.words && o.words[0]) << verb << " " << l;
      }
      if (o.value == Value::kNumber) {
        EXPECT_LE(o.low, o.high) << verb << " " << l;
      }
    }
  }
  EXPECT_NE(optwords::FindGrammar("port hbaparams", "setFile"), nullptr);
  EXPECT_NE(optwords::FindGrammar("adapter personality", "set"), nullptr);
  EXPECT_EQ(optwords::FindGrammar("port hbaparams", "nosuchverb"), nullptr);
}

}  // namespace
