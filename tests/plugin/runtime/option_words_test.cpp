// The check of a verb's words against its grammar: which word is refused
// and why, and the grammar of the program's verbs as the check reads it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/VerbGrammar.h"

namespace {

using grammar::IdKind;
using grammar::Param;
using grammar::ValueType;
using Words = std::vector<std::string>;

bool Even(const std::string &v) { return !v.empty() && (v.back() - '0') % 2 == 0; }

constexpr long kNoRange = 1, kNoHigh = 0;
const Param kParams[] = {
    {"mode", nullptr, nullptr, ValueType::kString, "BIOS|UEFI", kNoRange, kNoHigh, false, "", "BIOS"},
    {"speed", "--speed", "-s", ValueType::kString, "Auto|8_Gbps", kNoRange, kNoHigh, false, "", "Auto"},
    {"count", "--count", "-c", ValueType::kInt, nullptr, 1, 255, false, "", "1"},
    {"size", "--size", "-z", ValueType::kInt, "512|2048", 512, 2048, false, "", "512"},
    {"enable", "--enable", "-e", ValueType::kBool, "true|false", kNoRange, kNoHigh, false, "", "true"},
    {"name", "--name", "-n", ValueType::kString, nullptr, kNoRange, kNoHigh, false, "", "x"},
    {"even", "--even", "-v", ValueType::kString, nullptr, kNoRange, kNoHigh, false, "", "2", Even},
    {"now", "--now", "-w", ValueType::kFlag, nullptr, kNoRange, kNoHigh, false, "", ""},
};
const grammar::Verb kVerb = {"port.test", "setFile", nullptr, "", nullptr,
                             IdKind::kPort, {grammar::Targets::kNone}, kParams, 8, "stages", ""};

// A word the verb answers itself (a vendor it does not support) and a
// word it takes and ignores.
const Param kUpdateParams[] = {
    {"file", nullptr, nullptr, ValueType::kString, nullptr, kNoRange, kNoHigh, true, "", "/f"},
    {"vendor", nullptr, nullptr, ValueType::kString, "WTD", kNoRange, kNoHigh, true, "", "WTD", nullptr, true},
    {"mode", nullptr, nullptr, ValueType::kString, "BIOS|UEFI", kNoRange, kNoHigh, false, "", "UEFI", nullptr, false,
     true},
};
const grammar::Verb kUpdate = {"port.test", "update", nullptr, "", nullptr,
                               IdKind::kPort, {grammar::Targets::kNone}, kUpdateParams, 3, "", ""};

std::string Line(const Words &words) {
  std::string all;
  for (const std::string &w : words) all += w + " ";
  return all;
}

TEST(OptionWords, TheFirstWordNotTakenIsNamed) {
  struct Case {
    const grammar::Verb *verb;
    Words words;
    std::string word, reason;  // word empty: every word understood
  } cases[] = {
      {&kVerb, {"PORT"}, "", ""},
      {&kVerb, {"PORT", "uefi"}, "", ""},
      {&kVerb,
       {"PORT", "BIOS", "-s", "auto", "--COUNT", "255", "-z", "0512", "-e", "TRUE", "-n", "x", "-v", "4", "-w"},
       "",
       ""},
      {&kVerb, {"PORT", "LEGACY"}, "LEGACY", "word not understood"},
      {&kVerb, {"PORT", "BIOS", "--bogus", "1"}, "--bogus", "unknown option"},
      {&kVerb, {"PORT", "BIOS", "extra"}, "extra", "word not understood"},
      {&kVerb, {"PORT", "BIOS", "-c"}, "-c", "option without its value"},
      {&kVerb, {"PORT", "BIOS", "-c", "-s", "auto"}, "-c", "option without its value"},
      {&kVerb, {"PORT", "BIOS", "-c", "21", "-c", "22"}, "-c", "option given twice"},
      {&kVerb, {"PORT", "BIOS", "-c", "21", "--count", "22"}, "--count", "option given twice"},
      {&kVerb, {"PORT", "BIOS", "-w", "-w"}, "-w", "option given twice"},
      {&kVerb, {"PORT", "BIOS", "-c", "0"}, "0", "value not accepted for -c"},
      {&kVerb, {"PORT", "BIOS", "-c", "256"}, "256", "value not accepted for -c"},
      {&kVerb, {"PORT", "BIOS", "-c", "+5"}, "+5", "value not accepted for -c"},
      {&kVerb, {"PORT", "BIOS", "-c", "-5"}, "-5", "value not accepted for -c"},
      {&kVerb, {"PORT", "BIOS", "-c", "5x"}, "5x", "value not accepted for -c"},
      {&kVerb, {"PORT", "BIOS", "-c", "0x5"}, "0x5", "value not accepted for -c"},
      {&kVerb, {"PORT", "BIOS", "-c", " 5"}, " 5", "value not accepted for -c"},
      {&kVerb, {"PORT", "BIOS", "-c", ""}, "", "value not accepted for -c"},
      {&kVerb, {"PORT", "BIOS", "-c", "99999999999999999999"}, "99999999999999999999", "value not accepted for -c"},
      {&kVerb, {"PORT", "BIOS", "-z", "1024"}, "1024", "value not accepted for -z"},
      {&kVerb, {"PORT", "BIOS", "-s", "16_Gbps"}, "16_Gbps", "value not accepted for -s"},
      {&kVerb, {"PORT", "BIOS", "-s", "Auto "}, "Auto ", "value not accepted for -s"},
      {&kVerb, {"PORT", "BIOS", "-e", "yes"}, "yes", "value not accepted for -e"},
      {&kVerb, {"PORT", "BIOS", "-n", ""}, "", "value not accepted for -n"},
      {&kVerb, {"PORT", "BIOS", "-v", "3"}, "3", "value not accepted for -v"},
      // The verb's own answer for a vendor; a taken word that is ignored
      // still must be one of its words.
      {&kUpdate, {"PORT", "/f", "XYZ"}, "", ""},
      {&kUpdate, {"PORT", "/f", "WTD", "uefi"}, "", ""},
      {&kUpdate, {"PORT", "/f", "WTD", "LEGACY"}, "LEGACY", "word not understood"},
      {&kUpdate, {"PORT", "/f", "WTD", "UEFI", "extra"}, "extra", "word not understood"},
      {&kUpdate, {"PORT", "/f", "WTD", "UEFI", "-x"}, "-x", "unknown option"},
      // A verb the grammar lacks takes no word at all.
      {&grammar::VerbOf("port.nosuch", "set"), {"PORT"}, "PORT", "word not understood"},
  };
  for (const Case &c : cases) {
    std::string word = "unset", reason;
    const bool refused = optwords::FindRefusedWord(*c.verb, c.words, &word, &reason);
    EXPECT_EQ(refused, !c.reason.empty()) << Line(c.words);
    if (!refused) continue;
    EXPECT_EQ(word, c.word) << Line(c.words);
    EXPECT_EQ(reason, c.reason) << Line(c.words);
  }
}

// What the words understood give a worker: each positional word and option
// by its name, either form, its value as typed, its place among its words
// (either case), its number; nothing from words that are refused.
TEST(OptionWords, UnderstoodWordsAreReadByName) {
  optwords::GivenWords given;
  std::string word, reason;
  const Words words = {"PORT", "uefi", "--SPEED", "8_GBPS", "-z", "2048", "-e", "FALSE", "-w"};
  ASSERT_FALSE(optwords::FindRefusedWord(kVerb, words, &word, &reason, &given));
  EXPECT_TRUE(given.Has("mode"));
  EXPECT_EQ(given.Value("mode"), "uefi");
  EXPECT_EQ(given.WordIndex("mode"), 1);
  EXPECT_EQ(given.Value("speed"), "8_GBPS");
  EXPECT_EQ(given.WordIndex("speed"), 1);
  EXPECT_EQ(given.Number("size"), 2048u);
  EXPECT_EQ(given.WordIndex("size"), 1);
  EXPECT_TRUE(given.Has("enable"));
  EXPECT_FALSE(given.IsTrue("enable"));
  EXPECT_TRUE(given.Has("now"));
  EXPECT_EQ(given.Value("now"), "");
  for (const char *absent : {"count", "name", "even", "nosuch"}) {
    EXPECT_FALSE(given.Has(absent)) << absent;
    EXPECT_EQ(given.Value(absent), "") << absent;
    EXPECT_EQ(given.WordIndex(absent), -1) << absent;
    EXPECT_EQ(given.Number(absent), 0u) << absent;
  }
  ASSERT_FALSE(optwords::FindRefusedWord(kVerb, {"PORT", "BIOS", "-c", "7", "-e", "true"}, &word, &reason, &given));
  EXPECT_EQ(given.Number("count"), 7u);
  EXPECT_TRUE(given.IsTrue("enable"));
  EXPECT_FALSE(given.Has("speed")) << "a later read keeps nothing of an earlier";
  // A refusal gives nothing.
  ASSERT_TRUE(optwords::FindRefusedWord(kVerb, {"PORT", "BIOS", "-c", "7", "-x"}, &word, &reason, &given));
  EXPECT_EQ(given.Number("count"), 7u) << "the earlier read stays as it was";
  // The words of a parameter by their place.
  EXPECT_EQ(grammar::WordAt(kParams[1], 0), "Auto");
  EXPECT_EQ(grammar::WordAt(kParams[1], 1), "8_Gbps");
  EXPECT_EQ(grammar::WordAt(kParams[1], 2), "");
  EXPECT_EQ(grammar::WordAt(kParams[2], 0), "");
  // By the parameter's name, given or not, and all of them for a text.
  EXPECT_EQ(given.WordAt("speed", 1), "8_Gbps");
  EXPECT_EQ(given.WordAt("nosuch", 0), "");
  EXPECT_EQ(grammar::WordIndex(kVerb, "mode", "Uefi"), 1);
  EXPECT_EQ(grammar::WordIndex(kVerb, "nosuch", "Uefi"), -1);
  EXPECT_EQ(grammar::JoinedWords(kParams[0], " or "), "BIOS or UEFI");
  EXPECT_EQ(grammar::JoinedWords(kParams[2], ", "), "");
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

// Every verb of the grammar as the check reads it: found by its namespace
// and verb, its positional words before its options, each option with a
// long form ("--" and a name) and a short one ("-" and one character),
// neither shared with another option of the verb, a value kind with what it
// needs; and its own samples pass the check, each option in either form.
TEST(OptionWords, TheVerbsGrammarIsWhatTheCheckReads) {
  for (size_t i = 0; i < grammar::kVerbCount; ++i) {
    const grammar::Verb &v = grammar::kVerbs[i];
    const std::string verb = std::string(v.path) + " " + v.verb;
    EXPECT_EQ(grammar::FindVerb(v.path, v.verb), &v) << verb;
    EXPECT_EQ(&grammar::VerbOf(v.path, v.verb), &v) << verb;
    Words leading;
    if (v.id != IdKind::kNone) leading.push_back("ID");
    std::set<std::string> names;
    bool option = false;
    for (size_t p = 0; p < v.paramCount; ++p) {
      const Param &o = v.params[p];
      if (o.words) {
        EXPECT_TRUE(o.words[0]) << verb << " " << o.name;
      }
      if (o.type == ValueType::kInt) {
        EXPECT_TRUE(o.words || o.low <= o.high) << verb << " " << o.name;
      }
      if (!o.longForm) {
        EXPECT_FALSE(option) << verb << " " << o.name << ": a positional word after an option";
        if (!o.undeclared) leading.push_back(o.sample);
        continue;
      }
      option = true;
      const std::string l = o.longForm, s = o.shortForm;
      EXPECT_TRUE(l.size() > 2 && l.compare(0, 2, "--") == 0) << verb << " " << l;
      EXPECT_TRUE(s.size() == 2 && s[0] == '-' && s[1] != '-') << verb << " " << s;
      EXPECT_TRUE(names.insert(l).second && names.insert(s).second) << verb << " " << l << " " << s;
    }
    std::string word, reason;
    EXPECT_FALSE(optwords::FindRefusedWord(v, leading, &word, &reason)) << verb << ": " << word << " " << reason;
    for (size_t p = 0; p < v.paramCount; ++p) {
      const Param &o = v.params[p];
      if (!o.longForm) continue;
      for (const char *form : {o.longForm, o.shortForm}) {
        Words words = leading;
        words.push_back(form);
        if (o.type != ValueType::kFlag) words.push_back(o.sample);
        EXPECT_FALSE(optwords::FindRefusedWord(v, words, &word, &reason)) << Line(words) << ": " << reason;
      }
    }
  }
  EXPECT_NE(grammar::FindVerb("port.hbaparams", "setFile"), nullptr);
  EXPECT_NE(grammar::FindVerb("adapter.personality", "set"), nullptr);
  EXPECT_EQ(grammar::FindVerb("port.hbaparams", "nosuchverb"), nullptr);
}

// The forms of text values the grammar holds typed words to.
TEST(OptionWords, PortNamesAndBootDrivesAreWhole) {
  const struct {
    const char *text;
    bool name, drive;
  } cases[] = {
      {"50:0a:1d:00:32:00:00:00", true, true},
      {"50:0A:1D:0:32:0:0:0", true, true},
      {"50:0a:1d:00:32:00:00:00-7", false, true},
      {"50:0a:1d:00:32:00:00:00-65535", false, true},
      {"50:0a:1d:00:32:00:00:00-65536", false, false},
      {"50:0a:1d:00:32:00:00:00-", false, false},
      {"50:0a:1d:00:32:00:00:00-+1", false, false},
      {"50:0a:1d:00:32:00:00", false, false},
      {"50:0a:1d:00:32:00:00:00:00", false, false},
      {"500:0a:1d:00:32:00:00:00", false, false},
      {"50:0g:1d:00:32:00:00:00", false, false},
      {"", false, false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(grammar::IsPortName(c.text), c.name) << c.text;
    EXPECT_EQ(grammar::IsBootDrive(c.text), c.drive) << c.text;
  }
  unsigned char b[8] = {};
  ASSERT_TRUE(grammar::ReadPortName("50:0a:1d:00:32:00:00:7", b));
  EXPECT_EQ(b[0], 0x50);
  EXPECT_EQ(b[1], 0x0a);
  EXPECT_EQ(b[7], 0x07);
}

}  // namespace
