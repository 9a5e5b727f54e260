// The run sequence of the engine's command line: help, version, refused and
// switched-off lines, the option file in place of the words, cleanup, the
// termination work, the exit-code listing and the version text.
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "cli/EngineRun.h"
#include "cli/XmlBuildInfo.h"
#include "core/DeviceEnumeration.h"
#include "diag/DiagSettings.h"
#include "output/XmlFrame.h"
#include "tests/cli/command_line_fixture.h"

namespace {

using clitest::Argv;
using clitest::Capture;

struct EngineRun : clitest::CommandLineTest {
  int run(const std::vector<std::string> &words) {
    Argv a(words);
    int status = -1;
    printed_ = Capture([&] { status = RunFCCommandLine(a.argc(), a.argv()); });
    return status;
  }
  std::vector<std::string> printed_;
};

TEST_F(EngineRun, MenuModeWithoutWordsOrWithInt) {
  for (const std::vector<std::string> &words : {std::vector<std::string>{}, {"INT", "-bogus"}}) {
    Reset();
    Argv a(words);
    auto printed = Capture([&] { EXPECT_EQ(ParseArg(a.argc(), a.argv()), 0); });
    EXPECT_EQ(bMenu, 1);
    EXPECT_EQ(bOptionEnable, 1);
    EXPECT_EQ(bParseErr, 0);
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(a.word(words.empty() ? 0 : 2), words.empty() ? "engine" : "-bogus");  // nothing parsed
  }
}

TEST_F(EngineRun, HelpAndVersionRunNoCommand) {
  EXPECT_EQ(run({"-h", "-i"}), 0);
  EXPECT_TRUE(printed_.empty());
  EXPECT_EQ(bHBAGenInfo, 1);
  // Help with XML output: the refusal of the first pass is the only text.
  EXPECT_EQ(run({"-h", "-x"}), 0);
  EXPECT_EQ(printed_, std::vector<std::string>{"Online help is not available with XML output!"});

  auto build = Capture([] { XML_EmitAppBuildInfo(1); });
  EXPECT_EQ(run({"-x", "-v"}), 0);
  EXPECT_EQ(printed_, build);
  EXPECT_TRUE(hbatest::xmlWellFormed(Document(printed_)));
  EXPECT_EQ(run({"-v"}), 0);
  EXPECT_TRUE(printed_.empty());
}

TEST_F(EngineRun, RefusedLinesReturnTheirStatus) {
  EXPECT_EQ(run({"-bogus"}), 137);
  EXPECT_EQ(printed_, std::vector<std::string>{"Unsupported command line option!"});
  EXPECT_EQ(run({"-l", "all"}), 130);
  EXPECT_EQ(printed_, std::vector<std::string>{"Please specify the HBA instance or WWPN number!"});
  EXPECT_EQ(run({"-t", "0", "2100001d7a0100ag"}), 132);
  EXPECT_EQ(printed_, std::vector<std::string>{"Invalid World Wide Port Name!"});

  auto expected = Capture([] { XML_EmitStatusMessage(1, "Unsupported command line option!", 0, 1, 1); });
  EXPECT_EQ(run({"/x", "-bogus"}), 137);
  EXPECT_EQ(printed_, expected);
  EXPECT_TRUE(hbatest::xmlWellFormed(Document(printed_)));
  // Nothing was initialised, so cleanup has nothing to release.
  EXPECT_EQ(cleanup(), 1);
}

TEST_F(EngineRun, SwitchedOffCommandIsRefused) {
  EXPECT_EQ(run({"-tp"}), 136);
  EXPECT_EQ(printed_, std::vector<std::string>{"This feature is not available or disabled!"});
  auto expected = Capture([] { XML_EmitStatusMessage(1, "This feature is not available or disabled!", 0, 1, 1); });
  EXPECT_EQ(run({"-x", "-tp"}), 136);
  EXPECT_EQ(printed_, expected);
  // A preference that is not 0 switches it on; the line then parses.
  writePreferences("node.agent.fabric.scanning.enable=0\n");
  EXPECT_EQ(run({"-tp"}), 136);
}

TEST_F(EngineRun, OptionFileReplacesTheWordsAndKeepsTheGlobalOptions) {
  writeFile("opts.txt", "-i 0\nbogus\n");
  EXPECT_EQ(run({"-x", "-f", path("opts.txt"), "-c"}), 135);
  auto expected = Capture([] { XML_EmitStatusMessage(1, "Unsupported command line option 'bogus'!", 0, 1, 1); });
  EXPECT_EQ(printed_, expected);
  EXPECT_EQ(bHBAGenInfo, 1);
  EXPECT_EQ(bHBAParams, 0);

  writeFile("opts.txt", std::string(4095, ' '));
  EXPECT_EQ(run({"-f", path("opts.txt"), "-c"}), 15);
  EXPECT_EQ(printed_, std::vector<std::string>{"Maximum file size exceeded!"});
  EXPECT_EQ(bHBAParams, 0);

  EXPECT_EQ(run({"-f", path("absent.txt")}), 1);
  EXPECT_EQ(printed_, std::vector<std::string>{"Unable to open file '" + path("absent.txt") + "' for reading!"});
  EXPECT_EQ(argumentCount, 0);
}

TEST_F(EngineRun, TerminationStopsADiagnosticAndReRaisesTheSignal) {
  EXPECT_EXIT(
      {
        g_DiagState = 2;
        g_ResourcesDeallocated = 1;  // nothing to release in this process
        termination_handler(SIGTERM);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  // The signal reaches the termination thread; the process ends with it.
  EXPECT_EXIT(
      {
        g_ResourcesDeallocated = 1;
        hbacore::InstallTerminationHandling();
        kill(getpid(), SIGHUP);
        for (;;) pause();
      },
      ::testing::KilledBySignal(SIGHUP), "");
}

TEST_F(EngineRun, ExitCodeListing) {
  writeFile("fcpadm-exitcodes.txt",
            "# comment\n-- rule\n0=Success,The command completed.\n\n130 = No HBA , , Bad adapter\n");
  auto printed = Capture([] { EXPECT_EQ(DisplayAppExitCodes(), 0); });
  const std::string rule(79, '-');
  auto row = [](const std::string &code, const std::string &name, const std::string &text) {
    return code + "\t" + name + std::string(39 - name.size(), ' ') + " " + text;
  };
  std::vector<std::string> expected = {rule,
                                       "Return",
                                       "Code" + std::string(4, ' ') + "Name" + std::string(20, ' ') + "\t\tDescription",
                                       rule,
                                       row("0", "Success", "The command completed."),
                                       row("0", "", ""),
                                       row("130", "No HBA", "Bad adapter")};
  EXPECT_EQ(printed, expected);

  // With XML output the document is the whole answer.
  bXmlOutPut = 1;
  auto xml = Capture([] { XML_DisplayAppExitCodes(); });
  printed = Capture([] { EXPECT_EQ(DisplayAppExitCodes(), 0); });
  EXPECT_EQ(printed, xml);
  bXmlOutPut = 0;

  // In menu mode the listing pauses before its 26th line and every 24 lines
  // after that.
  std::string rows;
  for (int i = 0; i < 50; ++i) rows += std::to_string(i) + "=N" + std::to_string(i) + ",d\n";
  writeFile("fcpadm-exitcodes.txt", rows);
  bMenu = 1;
  printed = Capture([] { EXPECT_EQ(DisplayAppExitCodes(), 0); });
  bMenu = 0;
  const std::string pause = "\n\t\tPress <Enter> to continue: ";
  ASSERT_EQ(printed.size(), 4 + 50 + 2u);
  EXPECT_EQ(printed[25], pause);
  EXPECT_EQ(printed[26], row("21", "N21", "d"));
  EXPECT_EQ(printed[50], pause);
  EXPECT_EQ(printed[51], row("45", "N45", "d"));

  unlink(path("fcpadm-exitcodes.txt").c_str());
  printed = Capture([] { EXPECT_EQ(DisplayAppExitCodes(), 1); });
  ASSERT_EQ(printed.size(), 5u);
  EXPECT_EQ(printed[4], "Unable to open file '" + path("fcpadm-exitcodes.txt") + "' for reading!");
}

TEST(EngineVersion, GetAppVersion) {
  EXPECT_EQ(GetAppVersion(nullptr, 10), 0x03000003u);
  char buf[64];
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(GetAppVersion(buf, 8), 0x03000003u);
  EXPECT_STREQ(buf, "3.0.0.3");
  EXPECT_EQ(buf[8], 'x');
  EXPECT_EQ(GetAppVersion(buf, sizeof buf), 0x03000003u);
  EXPECT_STREQ(buf, "3.0.0.3 Sep 27 2023 12:00:33");
  buf[0] = 'y';
  EXPECT_EQ(GetAppVersion(buf, 1), 0x03000003u);
  EXPECT_EQ(buf[0], '\0');
}

}  // namespace
