// The first pass of the engine's command line and the option file reader.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "cli/FirstPass.h"
#include "core/CoreLog.h"
#include "output/XmlFrame.h"
#include "tests/cli/command_line_fixture.h"

namespace {

using clitest::Argv;
using clitest::Capture;
using clitest::WordList;

using FirstPass = clitest::CommandLineTest;

const char kNoHelpWithXml[] = "Online help is not available with XML output!";
const char kNeedsInput[] = "Option requires additional input(s)!";

struct Case {
  std::vector<std::string> args;
  int status;
  std::vector<std::string> printed;
  std::vector<std::string> words;
};

TEST_F(FirstPass, GlobalOptionsAndTheWordList) {
  const Case cases[] = {
      // Help and XML in either order: XML is off again, the message is text.
      {{"-x", "-h"}, 136, {kNoHelpWithXml}, {}},
      {{"-h", "-x"}, 136, {kNoHelpWithXml}, {}},
      {{"/?", "-i"}, 0, {}, {"-i"}},
      {{"/X", "-I", "0"}, 0, {}, {"-I", "0"}},
      {{"-o"}, 134, {kNeedsInput}, {}},
      {{"-f"}, 134, {kNeedsInput}, {}},
      {{"-i", "-o"}, 134, {kNeedsInput}, {"-i"}},
      {{"-o", "-h", "-i"}, 136, {"Error: This option must be combined with other command!"}, {"-i"}},
      {{"-pr", "fc", "-i"}, 0, {}, {"-i"}},
      {{"-pr", "-i"}, 0, {}, {"-i"}},
      {{"-PR", "FC"}, 0, {}, {}},
      {{"-fc", "/FC", "-z"}, 0, {}, {"-z"}},
      {{"-f", "opts.txt", "-c"}, 0, {}, {"opts.txt", "-c"}},
      {{"-f", "-h"}, 0, {}, {}},
      {{"--fast", "/uefi", "--nvme", "--bios", "-g"}, 0, {}, {"-g"}},
  };
  for (const Case &c : cases) {
    Reset();
    Argv a(c.args);
    int status = 0;
    auto printed = Capture([&] { status = FirstPassParseArg(a.argc(), a.argv(), 0); });
    std::string name = ::testing::PrintToString(c.args);
    EXPECT_EQ(status, c.status) << name;
    EXPECT_EQ(printed, c.printed) << name;
    EXPECT_EQ(WordList(), c.words) << name;
    if (c.printed == std::vector<std::string>{kNoHelpWithXml}) {
      EXPECT_EQ(bXmlOutPut, 0) << name;
    }
    const bool helpAfterFile = c.args == std::vector<std::string>{"-f", "-h"};
    EXPECT_EQ(bParseErr, c.status != 0 || helpAfterFile ? 1 : 0) << name;
  }
}

TEST_F(FirstPass, SwitchesSetTheirState) {
  Argv a({"--FORCE", "/ports", "-hrn", "--97xx", "/k9t", "-dovo", "-s", "-x2", "-vp"});
  EXPECT_EQ(FirstPassParseArg(a.argc(), a.argv(), 0), 0);
  EXPECT_EQ(GetForceUpdateOption(), 1);
  EXPECT_EQ(bAllPorts, 1);
  EXPECT_EQ(GetOEMTypeFromCmdLine(), 3);
  EXPECT_EQ(g_AdapterFamilyType, 3);
  EXPECT_EQ(bEnableK9T, 1);
  EXPECT_EQ(bEnableDovo, 1);
  EXPECT_EQ(bSilent, 1);
  EXPECT_EQ(bXmlOutPut, 1);
  EXPECT_EQ(bXmlOutPut2, 1);
  EXPECT_EQ(bOptionEnable, 1);
  EXPECT_EQ(WordList(), std::vector<std::string>{"-vp"});
  // The consumed words are blanked in the caller's array, the others stay.
  for (size_t i = 1; i <= 8; ++i) EXPECT_EQ(a.word(i), "") << i;
  EXPECT_EQ(a.word(9), "-vp");
  bSilent = 0;

  const std::pair<const char *, int> series[] = {{"--49xx", 4}, {"/71XX", 5}, {"--93xx", 1}, {"--95xx", 2},
                                                 {"--73xx", 3}, {"--732x", 8}, {"--75xx", 7}, {"--77xx", 9}};
  CleanUpArgumentList();
  for (const auto &s : series) {
    Argv b({s.first});
    FirstPassParseArg(b.argc(), b.argv(), 0);
    EXPECT_EQ(g_AdapterFamilyType, s.second) << s.first;
  }
  Argv c({"/osko"});
  FirstPassParseArg(c.argc(), c.argv(), 0);
  EXPECT_EQ(GetOEMTypeFromCmdLine(), 1);
}

TEST_F(FirstPass, XmlOutputPrintsTheRefusalAsAStatusDocument) {
  auto expected = Capture([] { XML_EmitStatusMessage(1, "Option requires additional input(s)!", 0, 1, 1); });
  Argv a({"-x", "-i", "-o"});
  auto printed = Capture([&] { EXPECT_EQ(FirstPassParseArg(a.argc(), a.argv(), 0), 134); });
  EXPECT_EQ(printed, expected);
  ASSERT_FALSE(printed.empty());
}

TEST_F(FirstPass, SystemLogAndXmlDependOnTheirOrder) {
  Argv a({"-x", "-o", "system"});
  auto printed = Capture([&] { EXPECT_EQ(FirstPassParseArg(a.argc(), a.argv(), 0), 136); });
  auto expected = Capture(
      [] { XML_EmitStatusMessage(1, "Error: Cannot generate xml output format to the system log file", 0, 1, 1); });
  EXPECT_EQ(printed, expected);
  EXPECT_EQ(bSysLog, 0);
  EXPECT_EQ(a.word(2), "");
  EXPECT_EQ(a.word(3), "");
}

TEST_F(FirstPass, LogFileNameIsOpenedOrRefused) {
  Argv a({"-o", path("cmd.log").c_str(), "-g"});
  EXPECT_EQ(FirstPassParseArg(a.argc(), a.argv(), 0), 0);
  EXPECT_EQ(std::string(GetLogFileName()), path("cmd.log"));
  struct stat st;
  EXPECT_EQ(stat(path("cmd.log").c_str(), &st), 0);
  EXPECT_EQ(bSysLog, 0);
  EXPECT_EQ(WordList(), std::vector<std::string>{"-g"});
  PADMUnInitializeLogFile();

  // A name of more than 255 characters is refused before anything is opened.
  std::string longName = dir_ + "/" + std::string(256 - dir_.size(), 'n');
  ASSERT_EQ(longName.size(), 257u);
  Reset();
  Argv b({"-o", longName.c_str()});
  auto printed = Capture([&] { EXPECT_EQ(FirstPassParseArg(b.argc(), b.argv(), 0), 135); });
  EXPECT_EQ(printed, std::vector<std::string>{"Unsupported command line option!"});
  EXPECT_NE(stat(longName.c_str(), &st), 0);
  EXPECT_EQ(std::string(GetLogFileName()), path("cmd.log"));

  Reset();
  Argv c({"-o", (dir_ + "/missing/cmd.log").c_str()});
  printed = Capture([&] { EXPECT_EQ(FirstPassParseArg(c.argc(), c.argv(), 0), 1); });
  EXPECT_EQ(printed, std::vector<std::string>{"Unable to open file '" + dir_ + "/missing/cmd.log' for writing!"});
  EXPECT_EQ(bParseErr, 1);
}

TEST_F(FirstPass, AtMost255WordsFromTheCommandLine) {
  std::vector<std::string> words(255, "w");
  Argv a(words);
  EXPECT_EQ(FirstPassParseArg(a.argc(), a.argv(), 0), 0);
  EXPECT_EQ(argumentCount, 255);
  CleanUpArgumentList();
  words.push_back("one-more");
  Argv b(words);
  auto printed = Capture([&] { EXPECT_EQ(FirstPassParseArg(b.argc(), b.argv(), 0), 135); });
  EXPECT_EQ(printed, std::vector<std::string>{"Maximum number of command line options exceeded!"});
  EXPECT_EQ(argumentCount, 255);
  EXPECT_EQ(bParseErr, 1);
}

struct FileCase {
  const char *name;
  std::string data;
  int status;
  std::vector<std::string> printed;
  std::vector<std::string> words;
};

std::string Padded(const std::string &words, size_t size) { return words + std::string(size - words.size(), ' '); }

std::string ManyWords(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += "w\n";
  return s;
}

TEST_F(FirstPass, OptionFileWords) {
  const std::string w255(255, 'a');
  const FileCase cases[] = {
      {"4094 bytes", Padded("-i 0", 4094), 0, {}, {"-i", "0"}},
      {"4095 bytes", Padded("-i 0", 4095), 15, {"Maximum file size exceeded!"}, {}},
      {"255-byte word", w255 + "\n", 0, {}, {w255}},
      {"256-byte word", w255 + "b\n", 15, {"Command line options exceeded maximum length limit!"}, {}},
      {"254 words", ManyWords(254), 0, {}, std::vector<std::string>(254, "w")},
      {"255 words", ManyWords(255), 135, {"Maximum number of command line options exceeded!"}, {}},
      {"tab inside a word", "-i\t0 vpd\r\n", 0, {}, {"-i\t0", "vpd"}},
      {"0xFF separates", "-i\xff" "0\xff\xffvpd", 0, {}, {"-i", "0", "vpd"}},
      {"global options in the file", "-x -pr fc\n-c\n", 0, {}, {"-c"}},
      {"-f inside", "-f other.txt", 134, {"Unsupported command line option!"}, {"other.txt"}},
      {"empty file", "", 0, {}, {}},
  };
  for (const FileCase &c : cases) {
    Reset();
    writeFile("opts.txt", c.data);
    snprintf(FileName, sizeof FileName, "%s", path("opts.txt").c_str());
    int status = 0;
    auto printed = Capture([&] { status = ParseArgumentsFromFile(); });
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(printed, c.printed) << c.name;
    EXPECT_EQ(WordList(), c.words) << c.name;
    EXPECT_EQ(bParseErr, c.status ? 1 : 0) << c.name;
    CleanUpArgumentList();
  }
}

TEST_F(FirstPass, OptionFileMessagesAreTextEvenWithXml) {
  bXmlOutPut = 1;
  snprintf(FileName, sizeof FileName, "%s", path("absent.txt").c_str());
  auto printed = Capture([] { EXPECT_EQ(ParseArgumentsFromFile(), 1); });
  EXPECT_EQ(printed, std::vector<std::string>{"Unable to open file '" + path("absent.txt") + "' for reading!"});
  std::string big;
  while (big.size() < 5000) big += std::string(250, 'x') + " ";
  writeFile("big.txt", big);
  snprintf(FileName, sizeof FileName, "%s", path("big.txt").c_str());
  printed = Capture([] { EXPECT_EQ(ParseArgumentsFromFile(), 15); });
  EXPECT_EQ(printed, std::vector<std::string>{"Maximum file size exceeded!"});
}

}  // namespace
