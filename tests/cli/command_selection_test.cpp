// The engine's option table and the grammars of the information commands.
#include <cstring>
#include <string>
#include <vector>

#include "cli/CommandSelection.h"
#include "cli/FirstPass.h"
#include "output/XmlFrame.h"
#include "tests/cli/command_line_fixture.h"

namespace {

using clitest::Argv;
using clitest::Capture;

// Runs whole command lines through both parser passes and checks the returned status, the printed
// lines and the global flags the parse leaves behind. ParseLine resets the engine before the words
// go in, so a global has to be read before the next parse() replaces it. The second pass runs only
// when the first returns 0 and leaves words in the list. One large table pins the information
// commands, shorter tests follow operands, help, a preference key and the XML form, and the last
// test looks words up in the command table without parsing.
struct Selection : clitest::CommandLineTest {
  // Both passes over the words; the lines printed go to printed_.
  int parse(const std::vector<std::string> &words) { return ParseLine(words, printed_); }
  std::vector<std::string> printed_;
};

const std::string kUnsupported = "Unsupported command line option!";
// The refusal that names the word, where kUnsupported does not; the table pins which of the two a
// command prints. "-c 7a" gives this one with 7a inside, "-c 0 1" the general one.
std::string Refused(const std::string &word) { return "Unsupported command line option '" + word + "'!"; }

// One command line and the state expected after it. The words leave out the program name, which
// Argv puts in front. {"-i", "200"} reads: status 135, one line naming 200, bHBAGenInfo at 1 and
// g_CmdOperation at 110.
struct Case {
  std::vector<std::string> words;
  int status;
  std::string message;  // "" when nothing is printed
  int *flag;            // set by the command, or NULL
  int operation;        // g_CmdOperation afterwards
};

// Refused rows check the flag and the operation too, which pins how far the selection got before
// the refusal: "-i 0 bogus" leaves operation 110 behind, "-pc 0 --type nic" leaves -1.
TEST_F(Selection, InformationCommands) {
  const Case cases[] = {
      {{"int", "anything"}, 0, "", &bMenu, -1},
      {{"/G"}, 0, "", &bHostInfo, -1},
      {{"-g", "0"}, 135, kUnsupported, &bHostInfo, -1},
      {{"-c"}, 0, "", &bHBAParams, -1},
      {{"-c", "all"}, 0, "", &bHBAParams, -1},
      {{"-c", "7a"}, 135, Refused("7a"), &bHBAParams, -1},
      {{"-c", "0", "1"}, 135, kUnsupported, &bHBAParams, -1},
      {{"-i"}, 0, "", &bHBAGenInfo, 110},
      {{"-i", "vpd"}, 0, "", &bHBAGenInfo, 111},
      {{"-i", "0", "--PCI"}, 0, "", &bHBAGenInfo, 112},
      {{"-i", "0", "/flash", "ignored"}, 0, "", &bHBAGenInfo, 162},
      {{"-i", "0", "sfp"}, 0, "", &bHBAGenInfo, 180},
      {{"-i", "rclock"}, 0, "", &bHBAGenInfo, 189},
      {{"-i", "0", "bogus"}, 135, Refused("bogus"), &bHBAGenInfo, 110},
      {{"-i", "200"}, 135, Refused("200"), &bHBAGenInfo, 110},
      {{"-t"}, 0, "", &bHBATargetInfo, -1},
      {{"-t", "all"}, 0, "", &bHBATargetInfo, -1},
      {{"-t", "all", "x"}, 135, Refused("all"), &bHBATargetInfo, -1},
      {{"-t", "0", "0a0b0c"}, 0, "", &bHBATargetInfo, -1},
      {{"-t", "0", "0a0b0"}, 131, "Invalid Port ID!", &bHBATargetInfo, -1},
      {{"-t", "7a"}, 130, "Invalid HBA number!", &bHBATargetInfo, -1},
      {{"-l"}, 134, "Option requires additional input(s)!", &bHBALunInfo, -1},
      {{"-l", "all"}, 130, "Please specify the HBA instance or WWPN number!", &bHBALunInfo, -1},
      {{"-l", "0"}, 0, "", &bHBALunInfo, -1},
      {{"-l", "0", "2100001d7a0100ab", "5"}, 0, "", &bHBALunInfo, -1},
      {{"-l", "0", "2100001d7a0100ab", "5x"}, 133, "Invalid LUN ID!", &bHBALunInfo, -1},
      {{"-l", "129"}, 130, "HBA instance number must be from 0 to 128!", &bHBALunInfo, -1},
      {{"-z"}, 0, "", &bAllInformation, -1},
      {{"-z", "all"}, 0, "", &bAllInformation, -1},
      {{"-z", "x"}, 130, "Invalid HBA number!", &bAllInformation, -1},
      {{"-a"}, 135, kUnsupported, &bAdapterLED, -1},
      {{"-a", "0"}, 0, "", &bSetAdapterLEDState, -1},
      {{"-a", "0", "VIEW"}, 0, "", &bGetAdapterLEDState, -1},
      {{"-a", "0", "set"}, 135, Refused("set"), &bAdapterLED, -1},
      {{"-a", "0", "info", "x"}, 135, kUnsupported, &bAdapterLED, -1},
      {{"-a", "all"}, 130, "Please specify the HBA instance or WWPN number!", &bAdapterLED, -1},
      {{"-v", "x", "y"}, 0, "", &bGetAppVersion, -1},
      {{"-ha", "0", "info"}, 0, "", &bGetHBAAlias, -1},
      {{"-pa", "0", "view"}, 0, "", &bGetHBAPortAlias, -1},
      {{"-ha", "0"}, 137, kUnsupported, &bSetHBAAlias, -1},
      {{"-ha", "0", std::string(101, 'a')}, 135, "HBA/Port alias name exceeds max length (100 characters)!",
       &bSetHBAAlias, -1},
      {{"-ei"}, 0, "", &bGetExitCode, -1},
      {{"-ei", "a", "b"}, 137, kUnsupported, &bGetExitCode, -1},
      {{"-sd"}, 0, "", &bSerdesParams, 26},
      {{"-sd", "x"}, 135, Refused("x"), &bSerdesParams, 26},
      {{"-sd", "0", "1"}, 135, kUnsupported, &bSerdesParams, 26},
      {{"-pc", "0"}, 134, "Option requires additional input(s)!", &bPersonalityChange, -1},
      {{"-pc", "0", "--info"}, 0, "", &bPersonalityChange, 33},
      {{"-pc", "0", "/type", "FCO"}, 0, "", &bPersonalityChange, 34},
      {{"-pc", "0", "--type", "1"}, 0, "", &bPersonalityChange, 35},
      {{"-pc", "0", "--type", "nic"}, 135, Refused("--type"), &bPersonalityChange, -1},
      {{"-pc", "0", "--info", "x"}, 135, Refused("--info"), &bPersonalityChange, -1},
      {{"-pc", "x", "--info"}, 130, "Invalid HBA number!", &bPersonalityChange, -1},
      {{"-bogus"}, 137, kUnsupported, nullptr, -1},
      {{"/topology"}, 137, kUnsupported, nullptr, -1},
      // The link cable beacon needs a setting after its adapter.
      {{"-lcb", "0"}, 134, "Option requires additional input(s)!", nullptr, -1},
  };
  for (const Case &c : cases) {
    int status = parse(c.words);
    std::string name = ::testing::PrintToString(c.words);
    EXPECT_EQ(status, c.status) << name;
    std::vector<std::string> expected;
    // An empty message stands for no line at all, not for one empty line, so a successful parse
    // that prints something fails here.
    if (!c.message.empty()) expected.push_back(c.message);
    EXPECT_EQ(printed_, expected) << name;
    // bParseErr only tells failure from success: 130, 134 and 137 alike are expected to leave it
    // at 1.
    EXPECT_EQ(bParseErr, c.status ? 1 : 0) << name;
    // Rows with a null flag, such as "-bogus", have no flag to look at; the pointer must be tested
    // before it is read.
    if (c.flag) {
      EXPECT_EQ(*c.flag, 1) << name;
    }
    EXPECT_EQ(g_CmdOperation, c.operation) << name;
  }
}

TEST_F(Selection, OperandsReachTheSelection) {
  EXPECT_EQ(parse({"-i", "0", "vpd"}), 0);
  // The number after -i selects one adapter, so the search by number is on and bAllHBA is off.
  // Without it, as in the next line, the same command covers all adapters.
  EXPECT_EQ(deviceNumber, 0);
  EXPECT_EQ(bSearchByDevNumber, 1);
  EXPECT_EQ(bAllHBA, 0);

  EXPECT_EQ(parse({"-i", "VPD"}), 0);
  EXPECT_EQ(bAllHBA, 1);
  EXPECT_EQ(g_CmdOperation, 111);

  // The port name may be written with colons. The six hex digits after it are taken as a target
  // port ID, and as no LUN follows, bAllLun is set.
  EXPECT_EQ(parse({"-l", "21:00:00:1d:7a:01:00:ab", "0a0b0c"}), 0);
  EXPECT_EQ(bSearchByDevWWPN, 1);
  EXPECT_EQ(bSearchByTargetPortID, 1);
  EXPECT_EQ(bAllLun, 1);

  EXPECT_EQ(parse({"-ha", "0", "delete"}), 0);
  // Deleting an alias goes through the set command: the word becomes a single space in FileName,
  // the same buffer that carries a new alias.
  EXPECT_STREQ(FileName, " ");
  EXPECT_EQ(bSetHBAAlias, 1);
  // 100 characters is the longest alias accepted; the table above has the refusal of 101.
  const std::string alias(100, 'q');
  EXPECT_EQ(parse({"/pa", "3", alias}), 0);
  EXPECT_EQ(std::string(FileName), alias);
  EXPECT_EQ(deviceNumber, 3);

  EXPECT_EQ(parse({"-a", "0"}), 0);
  // With no setting word, bAdapterLED is on together with the bSetAdapterLEDState that the table
  // checks for the same line.
  EXPECT_EQ(bAdapterLED, 1);
}

TEST_F(Selection, HelpSelectsWithoutCheckingOperands) {
  EXPECT_EQ(parse({"-h", "-b"}), 0);
  EXPECT_EQ(bSaveFlashToFile, 1);
  EXPECT_TRUE(printed_.empty());
  // The same "-l" without help is refused with 134 in the table, because its operands are missing.
  EXPECT_EQ(parse({"-h", "-l"}), 0);
  EXPECT_EQ(bHBALunInfo, 1);
  EXPECT_TRUE(printed_.empty());
  // The exit-code list checks its operands even with help.
  EXPECT_EQ(parse({"-h", "-ei", "a", "b"}), 137);
}

TEST_F(Selection, TopologyFollowsItsPreferenceKey) {
  // No preference file exists yet. The command is still accepted with status 0, but neither flag
  // is set, so a caller can't tell from the status that topology is off.
  EXPECT_EQ(parse({"-tp"}), 0);
  EXPECT_EQ(bOptionEnable, 0);
  EXPECT_EQ(bGetTopology, 0);
  // Written between two parses, so the second one has to read the file afresh.
  writePreferences("node.agent.fabric.scanning.enable=1\n");
  EXPECT_EQ(parse({"-TOPOLOGY"}), 0);
  EXPECT_EQ(bOptionEnable, 1);
  EXPECT_EQ(bGetTopology, 1);
  EXPECT_EQ(parse({"-tp", "a", "b"}), 137);
}

TEST_F(Selection, XmlRefusalIsOneStatusDocumentWithTheWordEscaped) {
  // The expected document comes from the emitter itself, so the comparison pins the arguments of
  // the call and that nothing else is printed, not the layout of the document.
  auto expected = Capture([] { XML_EmitStatusMessage(1, "Unsupported command line option '<a&b>'!", 0, 1, 1); });
  EXPECT_EQ(parse({"-x", "-i", "0", "<a&b>"}), 135);
  EXPECT_EQ(printed_, expected);
  // Both sides of the comparison above come from the same emitter and would agree even if it left
  // the word unescaped, so the escaped form is looked for on its own.
  bool escaped = false;
  for (const std::string &l : printed_) escaped |= l.find("&lt;a&amp;b&gt;") != std::string::npos;
  EXPECT_TRUE(escaped);
}

TEST_F(Selection, EveryCommandWordHasItsSpellings) {
  const char *words[] = {"-g",      "-c",      "-i",       "-t",       "-l",      "-n",     "-p",      "-b",
                         "-r",      "-gnvl",   "-m",       "-e",       "-z",      "-a",     "-kl",     "-kr",
                         "-fg",     "-fs",     "-gs",      "-ls",      "-tr",     "-tm",    "-tb",     "-v",
                         "-pn",     "-ha",     "-pa",      "-dm",      "-sfpdump", "-hexdump", "-tp",  "-q",
                         "-ei",     "-vp",     "-u",       "-sp",      "-sfp",    "-pcl",   "-qos",    "-pl",
                         "-sd",     "-pc",     "-mbiv",    "-fwdump",  "-trace",  "-fcetrace", "-fcp", "-fcping",
                         "-ctp",    "-ctping", "-ftr",     "-ftraceroute", "-fec", "-bbcr", "-ss",   "-dport",
                         "-fcep",   "-rdp",    "-lunqos",  "-lcb",     "-scm",    "-hscm",  "-mpidump", "-zmfgoem",
                         "-sfpupdate"};
  for (const char *w : words) {
    const hbacore::EngineCommand *dash = hbacore::FindEngineCommand(w);
    // w + 1 skips the dash, so "-fcp" is looked up again as "/fcp". Equal pointers mean that both
    // spellings reach the same table entry.
    std::string slash = std::string("/") + (w + 1);
    EXPECT_NE(dash, nullptr) << w;
    EXPECT_EQ(hbacore::FindEngineCommand(slash.c_str()), dash) << slash;
  }
  EXPECT_EQ(hbacore::FindEngineCommand("-topology"), hbacore::FindEngineCommand("-tp"));
  // Not every spelling has its twin: the long topology word exists with a dash only, and INT with
  // a slash but not with a dash.
  EXPECT_EQ(hbacore::FindEngineCommand("/topology"), nullptr);
  EXPECT_EQ(hbacore::FindEngineCommand("-INT"), nullptr);
  EXPECT_NE(hbacore::FindEngineCommand("/INT"), nullptr);
  EXPECT_EQ(hbacore::FindEngineCommand("-fcping"), hbacore::FindEngineCommand("/fcp"));
}

}  // namespace
