// The command tree: word pairs, the execution protocol, listings and help.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plugin/runtime/CmdProcessor.h"
#include "plugin/runtime/ProgramEntry.h"

namespace {

// The verbs append here when they run, so a test can tell what was executed, how often and with
// which words. It is shared by all tests and has to be cleared before each check.
std::vector<std::string> gCalls;

// A namespace nested inside the adapter one, reached by its own pair "-s info" in addition to "-t
// adapter".
class InfoCmdsProcessor : public MultipleCmdsProcessor {
 public:
  explicit InfoCmdsProcessor(MultipleCmdsProcessor *owner)
      : MultipleCmdsProcessor(owner, "info", "-s", "information", false, 0, 0) {}
  std::vector<CmdProcessor *> *GetCmdsList() override {
    // Filled on the first call and returned unchanged afterwards; without the check each call
    // would build a new list and new verbs.
    if (!m_pCmdsList) {
      m_pCmdsList = new std::vector<CmdProcessor *>();
      m_pCmdsList->push_back(new CmdProcessor(this, "get", "", "get info", false, 0, 0,
                                              CMD_CALLBACK(&InfoCmdsProcessor::CmdGet), nullptr));
    }
    return m_pCmdsList;
  }
  CmdStatus CmdGet(CmdWords &words) {
    // Records how many words are left for the verb. "-t adapter -s info get more" gives
    // "info.get:1", since the pairs and the verb name are gone by then.
    gCalls.push_back("info.get:" + std::to_string(words.size()));
    return 0;
  }
};

// A namespace of the tests' own, registered as the namespace classes do.
class TestCmdsProcessor : public MultipleCmdsProcessor {
 public:
  // The nested namespace is handed this object as its owner while this object is still being
  // constructed.
  explicit TestCmdsProcessor(MultipleCmdsProcessor *owner)
      : MultipleCmdsProcessor(owner, "adapter", "-t", "adapters", false, 0, 0), info_(this) {}
  std::vector<CmdProcessor *> *GetCmdsList() override {
    if (!m_pCmdsList) {
      m_pCmdsList = new std::vector<CmdProcessor *>();
      // Each verb from "bad" onwards has its own usage number, so the printed "Usage: N" tells
      // which verb's help was asked for. withUsage false leaves the callback null.
      auto add = [this](const char *name, const char *desc, bool hidden, int usage, uint32_t flags, CmdCallback cb,
                        bool withUsage) {
        m_pCmdsList->push_back(new CmdProcessor(this, name, "", desc, hidden, usage, flags, cb,
                                                withUsage ? CMD_USAGE_CALLBACK(&TestCmdsProcessor::Usage) : nullptr));
      };
      add("list", "list adapters", false, 0, 0, CMD_CALLBACK(&TestCmdsProcessor::CmdList), false);
      add("listcli", "list adapters as text", false, 0, 0, CMD_CALLBACK(&TestCmdsProcessor::CmdListCli), true);
      add("bad", "wrong count", false, 1, 0, CMD_CALLBACK(&TestCmdsProcessor::CmdBad), true);
      add("badcli", "help wanted", false, 2, 0, CMD_CALLBACK(&TestCmdsProcessor::CmdHelpWanted), true);
      add("invalid", "invalid parameter", false, 3, 0, CMD_CALLBACK(&TestCmdsProcessor::CmdInvalid), true);
      add("fail", "fails", false, 4, 0, CMD_CALLBACK(&TestCmdsProcessor::CmdFail), true);
      add("secret", "engineering only", false, 5, kCmdFlagEngineering, CMD_CALLBACK(&TestCmdsProcessor::CmdList),
          true);
      add("ghost", "hidden verb", true, 6, 0, CMD_CALLBACK(&TestCmdsProcessor::CmdList), true);
      add("help", "this help", false, 7, 0, CMD_CALLBACK(&TestCmdsProcessor::CmdHelp), true);
      // The nested namespace is a member, not a heap object like the verbs above, so it ends with
      // this object and nothing else may own it.
      m_pCmdsList->push_back(&info_);
    }
    return m_pCmdsList;
  }
  CmdStatus CmdList(CmdWords &words) { return Record("list", words, 0); }
  CmdStatus CmdListCli(CmdWords &words) { return Record("listcli", words, 0); }
  CmdStatus CmdBad(CmdWords &words) { return Record("bad", words, 4); }
  // Asks for usage with status 5 only when the first word is a help word. The empty check has to
  // come before words[0] is read.
  CmdStatus CmdHelpWanted(CmdWords &words) { return Record("badcli", words, IsHelpWord(words.empty() ? "" : words[0].c_str()) ? 5 : 0); }
  CmdStatus CmdInvalid(CmdWords &words) { return Record("invalid", words, 6); }
  CmdStatus CmdFail(CmdWords &words) { return Record("fail", words, 13); }
  CmdStatus CmdHelp(CmdWords &words) { return ShowHelpListing("Adapter", words); }
  CmdStatus Usage(CmdWords &, int usageId) {
    OutputText(OUT_LISTING, "Usage: %d\r\n", usageId);
    return 0;
  }

 private:
  // Stores the verb's name and its remaining words as one string, such as "listcli x y", and
  // passes the given status through, so a verb above needs just one line.
  CmdStatus Record(const char *name, CmdWords &words, CmdStatus r) {
    std::string call = name;
    for (const auto &w : words) call += " " + w;
    gCalls.push_back(call);
    return r;
  }
  InfoCmdsProcessor info_;
};

class TestRoot : public MultipleCmdsProcessor {
 public:
  TestRoot() : MultipleCmdsProcessor(nullptr, "main", "", "root", false, 0, 0), adapter_(this) {}
  std::vector<CmdProcessor *> *GetCmdsList() override {
    if (!m_pCmdsList) {
      m_pCmdsList = new std::vector<CmdProcessor *>();
      m_pCmdsList->push_back(&adapter_);
    }
    return m_pCmdsList;
  }
  // Public because the listing test calls ListCommands on it directly.
  TestCmdsProcessor adapter_;
};

// When found is false nothing was executed, and status keeps the CMD_UNKNOWN_COMMAND that Run
// starts with.
struct Outcome {
  bool found;
  CmdStatus status;
  std::string out;
};

// The call record and the program flags are global, so they are reset around each test. The
// command tree itself is new for each test, as the framework builds a fresh fixture object.
class CmdTree : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    ClearProgramFlags(0xFFFFFFFFu);
  }
  void TearDown() override { ClearProgramFlags(0xFFFFFFFFu); }

  // Finds and runs the words the way the root does.
  Outcome Run(CmdWords words, bool oneShot = true) {
    // Switches just the one-shot flag, which tells a command line from the prompt. Other flags a
    // test has set, such as engineering mode, stay in force.
    if (oneShot)
      SetProgramFlags(PROGRAM_FLAG_ONE_SHOT);
    else
      ClearProgramFlags(PROGRAM_FLAG_ONE_SHOT);
    // Text still buffered from earlier would otherwise end up in the captured output. The flush
    // after the command makes sure its own text is written before the capture is read.
    fflush(stdout);
    testing::internal::CaptureStdout();
    Outcome o{false, CMD_UNKNOWN_COMMAND, ""};
    // The same words go to the search and then to the execution, and the verb sees just those not
    // used to find it. Run works on its own copy, so the callers' tables stay intact.
    CmdProcessor *cmd = root_.FindCmd(&root_, words);
    if (cmd) {
      o.found = true;
      o.status = root_.ExecuteCmd(&root_, cmd, words);
    }
    fflush(stdout);
    o.out = testing::internal::GetCapturedStdout();
    return o;
  }
  TestRoot root_;
};

// The pair may stand before or after the verb, letter case does not count, and the two pairs of a
// nested namespace may come in either order.
TEST_F(CmdTree, WordPairsFindTheVerbAnywhere) {
  struct {
    CmdWords words;
    const char *call;
  } cases[] = {
      {{"-t", "adapter", "list"}, "list"},
      {{"list", "-t", "adapter"}, "list"},
      {{"-T", "ADAPTER", "LIST"}, "list"},
      {{"-t", "adapter", "listcli", "x", "y"}, "listcli x y"},
      {{"-s", "info", "-t", "adapter", "get"}, "info.get:0"},
      {{"-t", "adapter", "-s", "info", "get", "more"}, "info.get:1"},
  };
  for (auto &c : cases) {
    // SetUp runs once for the whole table, so the record is emptied for each row; otherwise the
    // size check below would fail on the second one.
    gCalls.clear();
    Outcome o = Run(c.words);
    ASSERT_TRUE(o.found) << c.call;
    EXPECT_EQ(o.status, 0u) << c.call;
    ASSERT_EQ(gCalls.size(), 1u) << c.call;
    EXPECT_EQ(gCalls[0], c.call);
  }
}

TEST_F(CmdTree, UnmatchedWordsFindNothing) {
  const CmdWords cases[] = {
      {"-t", "adapter"},          // no verb
      {"adapter", "-t"},          // option word last never pairs
      {"-t", "adapter", "nope"},  // unknown verb
      {"-t"},
      {},
  };
  for (const auto &words : cases) {
    Outcome o = Run(words);
    EXPECT_FALSE(o.found);
    EXPECT_TRUE(gCalls.empty());
  }
}

TEST_F(CmdTree, PromptPairsOnlyWithTwoWordsOrMore) {
  // One word at the prompt names the namespace itself: nothing done.
  Outcome one = Run({"adapter"}, false);
  ASSERT_TRUE(one.found);
  // The namespace is found but has no verb to run, which is reported differently from an unknown
  // command.
  EXPECT_EQ(one.status, CMD_NOTHING_DONE);
  EXPECT_EQ(one.out, "");
  // Two words without the option word do not pair.
  EXPECT_FALSE(Run({"adapter", "list"}, false).found);
  Outcome pair = Run({"-t", "adapter", "list"}, false);
  EXPECT_TRUE(pair.found);
  EXPECT_EQ(pair.status, 0u);
}

// The status is returned unchanged whether or not usage follows. Status 13 is a failure as well,
// but prints no usage.
TEST_F(CmdTree, UsageFollowsStatusesFourFiveSix) {
  struct {
    CmdWords words;
    CmdStatus status;
    const char *out;
  } cases[] = {
      {{"-t", "adapter", "bad"}, 4, "Usage: 1\r\n"},
      {{"-t", "adapter", "badcli", "help"}, 5, "Usage: 2\r\n"},
      {{"-t", "adapter", "invalid"}, 6, "Usage: 3\r\n"},
      {{"-t", "adapter", "fail"}, 13, ""},
      {{"-t", "adapter", "badcli"}, 0, ""},
      // A plain verb without usage callback prints nothing more.
      {{"-t", "adapter", "list", "?"}, 0, ""},
  };
  for (auto &c : cases) {
    Outcome o = Run(c.words);
    ASSERT_TRUE(o.found);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.out, c.out);
  }
}

// The question mark is answered before the verb's callback is reached, so the record stays empty
// and the status is 0.
TEST_F(CmdTree, QuestionMarkShowsUsageAndRunsNothing) {
  Outcome o = Run({"-t", "adapter", "listcli", "?"});
  EXPECT_EQ(o.status, 0u);
  EXPECT_EQ(o.out, "Usage: 0\r\n");
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(CmdTree, EngineeringVerbRunsOnlyInEngineeringMode) {
  Outcome off = Run({"-t", "adapter", "secret"});
  // Outside engineering mode the verb is still found and reports success. The empty call record is
  // what shows that it was held back.
  EXPECT_TRUE(off.found);
  EXPECT_EQ(off.status, 0u);
  EXPECT_EQ(off.out, "");
  EXPECT_TRUE(gCalls.empty());
  SetProgramFlags(PROGRAM_FLAG_ENGINEERING);
  Outcome on = Run({"-t", "adapter", "secret"});
  EXPECT_EQ(on.status, 0u);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0], "list");  // the verb shares the list worker
}

TEST_F(CmdTree, ListingsAndHelp) {
  // The expected text is split where the hidden verb belongs, between "fail" and "help", so both
  // listings can be built from the same two parts. Names are padded to twelve columns.
  const std::string visible =
      "list        : list adapters\r\n"
      "listcli     : list adapters as text\r\n"
      "bad         : wrong count\r\n"
      "badcli      : help wanted\r\n"
      "invalid     : invalid parameter\r\n"
      "fail        : fails\r\n";
  const std::string tail =
      "help        : this help\r\n"
      "info        : information\r\n";
  CmdWords none;
  // ListCommands is called without Run, so the flushes and the capture are repeated here.
  fflush(stdout);
  testing::internal::CaptureStdout();
  root_.adapter_.ListCommands(none);
  fflush(stdout);
  // Hidden and engineering-only children are left out of the listing.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), visible + tail);

  Outcome help = Run({"-t", "adapter", "help"});
  EXPECT_EQ(help.status, 0u);
  // The help listing keeps hidden children but not engineering ones.
  EXPECT_EQ(help.out,
            "\r\nFollowing is the list of available commands in the Adapter command mode.\r\n"
            "For detailed information of each command, please type 'command ?'\r\n"
            "All commands are case insensitive.\r\n\r\n" +
                visible + "ghost       : hidden verb\r\n" + tail);
}

// Counts the verbs constructed and not yet destroyed; a verb left behind keeps it above zero, and
// one destroyed twice would take it below.
int gVerbsAlive = 0;

class CountedVerb : public CmdProcessor {
 public:
  // Both callbacks are null because these verbs are never executed.
  CountedVerb(MultipleCmdsProcessor *owner, const char *name)
      : CmdProcessor(owner, name, "", "", false, 0, 0, nullptr, nullptr) {
    ++gVerbsAlive;
  }
  ~CountedVerb() override { --gVerbsAlive; }
};

TEST(CmdTreeOwnership, VerbsGoWithTheirNamespace) {
  auto *ns = new MultipleCmdsProcessor(nullptr, "ns", "-t", "", false, 0, 0);
  ns->GetCmdsList()->push_back(new CountedVerb(ns, "a"));
  CountedVerb *early = new CountedVerb(ns, "b");
  ns->GetCmdsList()->push_back(early);
  EXPECT_EQ(gVerbsAlive, 2);
  // A verb its creator destroys first is not destroyed again.
  ns->GetCmdsList()->pop_back();
  delete early;
  EXPECT_EQ(gVerbsAlive, 1);
  // Takes the remaining verb with it. The count drops only if the verb's own destructor runs,
  // which relies on the virtual destructor of the base class.
  delete ns;
  EXPECT_EQ(gVerbsAlive, 0);
}

TEST(CmdTreeWords, FindWordPair) {
  // Starts at a value that no call below returns, so each check shows that the position was
  // written.
  int pos = 5;
  EXPECT_TRUE(FindWordPair({"a", "-t", "x", "-t", "adapter"}, "-t", "adapter", &pos));
  // The "-t" at index 1 is followed by "x" and does not count. The position is that of the option
  // word, 3, not of the name after it.
  EXPECT_EQ(pos, 3);
  EXPECT_FALSE(FindWordPair({"adapter", "-t"}, "-t", "adapter", &pos));
  EXPECT_EQ(pos, -1);
  // With an empty option word the name is matched alone, and the position is that of the name.
  EXPECT_TRUE(FindWordPair({"x", "Adapter"}, "", "adapter", &pos));
  EXPECT_EQ(pos, 1);
  EXPECT_FALSE(FindWordPair({}, "-t", "adapter", &pos));
}

TEST(CmdTreeWords, CompareAndHelpWords) {
  EXPECT_EQ(CompareNoCase("ADAPTER", "adapter"), 0);
  // These two bytes differ just in the bit that separates upper from lower case in ASCII, yet they
  // must not be folded together.
  EXPECT_NE(CompareNoCase("\xc4", "\xe4"), 0);
  EXPECT_EQ(CompareNoCase("", ""), 0);
  for (const char *w : {"help", "HELP", "/h", "/Help", "-h", "-HELP", "/?", "?"}) EXPECT_TRUE(IsHelpWord(w)) << w;
  for (const char *w : {"", "helpme", "h", "--help"}) EXPECT_FALSE(IsHelpWord(w)) << w;
  EXPECT_FALSE(IsHelpWord(nullptr));
  // An array, since the text is changed in place. The byte above ASCII has to stay as it is while
  // the Z after it is lowered.
  char text[] = "MiXeD-\xc4Z";
  ToLowerAscii(text);
  EXPECT_STREQ(text, "mixed-\xc4z");
}

// Options are read from index 1, in any letter case, up to the first word that is not one; first
// gets that index. "-DEBUG -Eng" gives 0x01 + 0x08 = 0x09 and 3, while an "-eng" after "-t" is not
// seen.
TEST(CmdTreeWords, ProgramOptions) {
  struct {
    std::vector<const char *> argv;
    uint32_t bits;
    int first;
  } cases[] = {
      {{"hbaplugin"}, 0, 1},
      {{"hbaplugin", "-DEBUG", "-Eng"}, 0x09, 3},
      {{"hbaplugin", "-eng", "-t", "adapter"}, 0x08, 2},
      {{"hbaplugin", "-t", "adapter", "-eng"}, 0, 1},
  };
  for (auto &c : cases) {
    int first = -1;
    EXPECT_EQ(ParseProgramOptions(static_cast<int>(c.argv.size()), const_cast<char **>(c.argv.data()), &first),
              c.bits);
    EXPECT_EQ(first, c.first);
  }
}

}  // namespace
