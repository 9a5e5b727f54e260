// The prompt's line splitter, the adapter identifier resolver and the list
// verbs of the adapter and port namespaces over a hand-made tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/runtime/AdapterCmdsProcessor.h"
#include "plugin/runtime/MainCmdsProcessor.h"
#include "tests/fixtures/adapter_tree.h"

namespace {

TEST(RootSplit, WordsQuotesAndErrors) {
  struct Case {
    const char *line;
    bool ok;
    std::vector<std::string> words;
  } cases[] = {
      {"", true, {}},
      {" \t\r\n ", true, {}},
      {"-t adapter  list", true, {"-t", "adapter", "list"}},
      {"ab\"c d\"e", true, {"abc de"}},
      {"\"\" x", true, {"", "x"}},
      {"\"a b\" \"c\"\"d\"", true, {"a b", "cd"}},
      {"log \"/tmp/my file", false, {}},
      {"\"", false, {}},
  };
  for (const Case &c : cases) {
    CmdWords words;
    EXPECT_EQ(SplitIntoWords(c.line, &words), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(words, c.words) << c.line;
    }
  }
  int count = -1;
  char **block = SplitCommandLine("a bb ccc", &count);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_STREQ(block[2], "ccc");
  EXPECT_EQ(block[3], nullptr);
  free(block);
  // Every other character a separator: the most words a line can hold.
  std::string dense;
  for (int i = 0; i < 500; ++i) dense += "x ";
  block = SplitCommandLine(dense.c_str(), &count);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(count, 500);
  EXPECT_EQ(block[500], nullptr);
  free(block);
  EXPECT_TRUE(MainCmdsProcessor::HasQuitWord({"-t", "adapter", "Q"}));
  EXPECT_TRUE(MainCmdsProcessor::HasQuitWord({"VERSION"}));
  EXPECT_FALSE(MainCmdsProcessor::HasQuitWord({"quit", "versions"}));
  EXPECT_TRUE(MainCmdsProcessor::IsAllDigits(""));
  EXPECT_FALSE(MainCmdsProcessor::IsAllDigits("12a"));
}

TEST(RootSplit, NextTokenLikeStrtok) {
  std::string text = "__Adapter_HX_SN1__x";
  size_t pos = 0;
  std::vector<std::string> tokens;
  for (std::string t = NextToken(text, "_", &pos); !t.empty(); t = NextToken(text, "_", &pos)) tokens.push_back(t);
  EXPECT_EQ(tokens, (std::vector<std::string>{"Adapter", "HX", "SN1", "x"}));
  size_t end = text.size();
  EXPECT_EQ(NextToken(text, "_", &end), "");
  EXPECT_EQ(end, text.size());
}

class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gpAdapterList;
    gpAdapterList = tree_.list();
  }
  void TearDown() override { gpAdapterList = saved_; }
  fixtures::AdapterTree tree_;
  CoreAdapterEntryList *saved_ = nullptr;
};

TEST_F(TreeTest, AdapterIdentifierResolution) {
  CoreAdapterEntry *a = tree_.AddAdapter("HX3222", "ZSA001");
  CorePhyPortEntry *p1 = tree_.AddPort(a, 2);
  CoreProtocolEntry *f1 = tree_.AddFunction(p1, 1);
  CorePhyPortEntry *p0 = tree_.AddPort(a, 1);
  CoreProtocolEntry *f0 = tree_.AddFunction(p0, 0);
  CoreAdapterEntry *b = tree_.AddAdapter("HX0822", "ZSB002");
  tree_.AddFunction(tree_.AddPort(b, 1), 9, 2);  // a function readers skip
  tree_.AddAdapter("HX_UNDER", "ZSC003");
  (void)f1;

  struct Case {
    std::vector<std::string> words;
    CmdStatus status;
  } cases[] = {
      {{"Adapter_HX3222_ZSA001"}, 0},
      {{"adapter_hx3222_zsa001", "more"}, 0},
      {{"Adapter_HX3222_ZSA001_extra_parts"}, 0},
      {{"?"}, CMD_HELP_REQUESTED},
      {{}, CMD_INVALID_PARAM},
      {{"Board_HX3222_ZSA001"}, CMD_INVALID_PARAM},
      {{"Adapter_HX3222_ZSA009"}, CMD_INVALID_PARAM},
      {{"Adapter_HX0822_ZSB002"}, CMD_INVALID_PARAM},
      {{"Adapter_HX_UNDER_ZSC003"}, CMD_INVALID_PARAM},
  };
  for (const Case &c : cases) {
    CoreAdapterEntry *adapter = nullptr;
    CorePhyPortEntry *port = nullptr;
    CoreProtocolEntry *fc = nullptr;
    EXPECT_EQ(AdapterCmdsProcessor::GetPhyPortFromAdapterString(c.words, &adapter, &port, nullptr, &fc, nullptr),
              c.status)
        << (c.words.empty() ? "" : c.words[0]);
    if (c.status == 0) {
      // The lowest-numbered port of the adapter, and its function.
      EXPECT_EQ(adapter, a);
      EXPECT_EQ(port, p0);
      EXPECT_EQ(fc, f0);
    }
  }
  gpAdapterList = nullptr;
  CoreAdapterEntry *adapter = nullptr;
  EXPECT_EQ(AdapterCmdsProcessor::GetPhyPortFromAdapterString({"Adapter_HX3222_ZSA001"}, &adapter, nullptr, nullptr,
                                                              nullptr, nullptr),
            CMD_HOST_NOT_FOUND);
}

TEST_F(TreeTest, PortIdentifierResolution) {
  CoreAdapterEntry *a = tree_.AddAdapter("HX3222", "ZSA001");
  CorePhyPortEntry *p = tree_.AddPort(a, 1);
  tree_.AddFunction(p, 0x0a, 2);
  CoreProtocolEntry *fc = tree_.AddFunction(p, 0x0a);
  CoreProtocolEntry *fcoe = tree_.AddFunction(tree_.AddPort(a, 2), 0x0b, 1);
  struct Case {
    const char *id;
    CmdStatus status;
    CoreProtocolEntry *entry;
  } cases[] = {
      {"FC_21:00:00:1d:7a:ab:00:0a", 0, fc},
      {"FC_21:00:00:1d:7a:ab:00:0b", 0, fcoe},
      {"FC_21:00:00:1D:7A:AB:00:0A", CMD_INVALID_PARAM, nullptr},
      {"fc_21:00:00:1d:7a:ab:00:0a", CMD_INVALID_PARAM, nullptr},
      {"FCX_21:00:00:1d:7a:ab:00:0a", CMD_INVALID_PARAM, nullptr},
      {"FC_21:00:00:1d:7a:ab:00:0c", CMD_INVALID_PARAM, nullptr},
      {"-help", CMD_HELP_REQUESTED, nullptr},
  };
  for (const Case &c : cases) {
    CoreProtocolEntry *entry = nullptr;
    CoreAdapterEntry *adapter = nullptr;
    EXPECT_EQ(PhysicalPortCmdsProcessor::GetPhyPortFromPortString({c.id}, &adapter, nullptr, &entry), c.status) << c.id;
    EXPECT_EQ(entry, c.entry) << c.id;
    if (c.status == 0) {
      EXPECT_EQ(adapter, a);
    }
  }
}

}  // namespace
