// The port bbcr, fec and beacon namespaces as whole program runs: whole
// documents of their results and errors, refusals that change nothing, the
// credit recovery cache file through setFile, a hand edit and set, the beacon
// state seen by a later process, and their help listings.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/fixtures/link_settings_regions.h"
#include "tests/support/sandbox.h"

namespace {

// Opens and closes each plain text answer built by the helpers below. The newline is part of it,
// so a helper puts the title straight after the opening row.
const char kStars[] = "****************************************************\n";
// The sixth byte of these names follows the adapter's place in the fleet text of SetUp (A 01, M
// 02, Z 03, V 04) and the last byte is the port's index, so a change to that order or to the port
// sections has to be matched here and in kCache.
const char kUp16[] = "FC_21:00:00:1d:7a:01:00:00";    // FEC on, counters 7 and 3
const char kUp8[] = "FC_21:00:00:1d:7a:01:00:01";     // FEC off, link at 8 Gbps
const char kMezz[] = "FC_21:00:00:1d:7a:02:00:00";    // a mezzanine board
const char kOther[] = "FC_21:00:00:1d:7a:03:00:00";   // a family without either feature
const char kVirtual[] = "FC_21:00:00:1d:7a:04:00:01";  // an NPIV port

// Gives each test a sandbox of its own with the same four adapters, so a setting committed in one
// test can't show in another. Within a test, state does carry over from run to run, and several
// tests depend on the order of their runs.
class PortConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name is part of the sandbox name, which keeps the tests of this fixture apart.
    box_ = std::make_unique<hbatest::Sandbox>(std::string("port-config-") + info->name());
    const std::string stage = box_->workDir() + "/stage";
    // The templates are added to a private copy, so the stage other tests share stays as it was.
    // The copy has to come first, since the streams below write into its data directory. A failed
    // copy ends SetUp and the test body doesn't run.
    ASSERT_EQ(hbatest::runCommand({"/bin/cp", "-a", hbatest::stageDir(), stage}).status, 0);
    // The board configuration templates that tell where each port's FEC bits lie.
    for (uint32_t vcx : {25u, 27u})
      std::ofstream(stage + "/data/" + hbafixture::BoardConfigTemplateName(vcx))
          << hbafixture::BoardConfigTemplate(vcx);
    box_->setStageDir(stage);
    // The region starts as a generated one for the first template number, 25; only the first
    // port's settings are then switched on. Port numbers given to these helpers start at 1, so 1
    // here is A/0 in the fleet text, the port kUp16.
    std::vector<uint8_t> region = hbafixture::BoardConfigRegion(25, 2);
    region[hbafixture::FecBytesOf(25, 1).enable] |= 0x01;
    region[hbafixture::FecBytesOf(25, 1).fec] |= 0x02;
    // The high four bits hold the count, bit 3 the on switch, and bits 0-2 belong to neither: 0x9B
    // is 1001 1 011, so count 9, on, and a remainder of 3 that a commit has to keep.
    region[hbafixture::BbcrByteOf(1)] = 0x9B;  // recovery on, BB_SC_N 9
    // Has to follow the last edit of the region, because the checksums cover the bytes changed
    // above.
    hbafixture::FixBoardConfigChecksums(region);
    const std::string file = hbafixture::WriteRegionFile(box_->workDir() + "/fbc.bin", region);
    // The values here and in the region have to agree with the expected texts: bbcr_configured 9
    // is the live count that goes with the stored 0x9B, and the counters 7 and 3 are what the FEC
    // tests read back. The flash layout gives region 0xBA the size 0x20000, which the commit test
    // checks again.
    box_->writeFleet(
        "[adapter A]\ndevice = 0x2261\nflash_reset_disabled = yes\nflash_layout = 0xBA:0x20000\n"
        "region.0xBA.file = " +
        file +
        "\n[port A/0]\nspeed = 16\nfec_corrected = 7\nfec_uncorrected = 3\nbbcr_configured = 9\n"
        "bbcr_negotiated = 3\n[port A/1]\nspeed = 8\n"
        "[adapter M]\ndevice = 0x2261\nsubvendor = 0x1D7A\nsubsystem = 0x0234\n"
        "[adapter Z]\ndevice = 0x8031\n"
        "[adapter V]\ndevice = 0x2261\n[port V/0]\n[port V/1]\nkind = npiv\n");
  }
  // Each call is a new plugin process, so whatever a later call still sees was kept outside the
  // process. The words begin with the verb, then the port and the options; verbs ending in "cli"
  // answer in plain text, and plain "get" in XML.
  hbatest::RunResult run(const char *ns, const std::vector<std::string> &words) {
    std::vector<std::string> argv = {"-t", "port", "-s", ns};
    argv.insert(argv.end(), words.begin(), words.end());
    return box_->plugin(argv);
  }
  std::unique_ptr<hbatest::Sandbox> box_;
};

// The reboot line stands after the message and is left out when reboot is null, as for a get. A
// set passes "true" or "false" as text.
std::string FecText(const char *status, int corrected, int uncorrected, const char *reboot = nullptr) {
  return std::string(kStars) + "FECInfo:\nMessage: Success\n" +
         (reboot ? std::string("Reboot Required: ") + reboot + "\n" : "") + "FEC: FECList:\nFEC_Status: " +
         status + "\nCorrectable FEC errors: " + std::to_string(corrected) +
         "\nUncorrectable FEC errors: " + std::to_string(uncorrected) + "\n" + kStars;
}
// Unlike a success, a refusal has its reboot line before the message, and only a set has one. The
// closing stars follow "FEC: " on the same line, since there is no list to print.
std::string FecError(const char *message, bool reboot) {
  return std::string(kStars) + "FECInfo:\n" + (reboot ? "Reboot Required: false\n" : "") + "Message: " + message +
         "\nFEC: " + kStars;
}

TEST_F(PortConfig, FecGetShowsTheSettingByTheSpeedRule) {
  struct Case {
    const char *port;
    std::string expected;
  } cases[] = {
      {kUp16, FecText("true", 7, 3)},
      {kUp8, FecText("false", 0, 0)},
      {kMezz, FecText("true", 0, 0)},
      {kOther, FecError("Failed, Feature not supported for this adapter", false)},
      {kVirtual, FecError("Failed, Feature not supported for virtual port", false)},
      {"FC_21:00:00:1d:7a:0f:00:00", FecError("Failed, Invalid parameter", false) + "Usage: get\r\n"},
  };
  // The 8 Gbps port reads false, while the mezzanine port reads true although a set on it is
  // refused. The last case names a port no adapter in the fleet has, which brings the usage line
  // as well as the error.
  for (const Case &c : cases) EXPECT_EQ(run("fec", {"getcli", c.port}).out, c.expected) << c.port;
  auto xml = run("fec", {"get", kUp16});
  EXPECT_EQ(xml.out,
            "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"FECInfo\">\n"
            "<field name=\"Message\">\n<string>Success</string></field>\n<field name=\"FEC\">\n"
            "<list type=\"structure\">\n<structure typeName=\"FECList\">\n"
            "<field name=\"FEC_Status\">\n<string>true</string></field>\n"
            "<field name=\"Correctable FEC errors\">\n<int>7</int></field>\n"
            "<field name=\"Uncorrectable FEC errors\">\n<int>3</int></field>\n"
            "</structure>\n</list>\n</field>\n</structure>\n</output>\n");
  EXPECT_TRUE(hbatest::xmlWellFormed(xml.out));
  // A refusal in XML is checked for form only; its wording is covered by the text cases above.
  auto error = run("fec", {"get", kOther});
  EXPECT_TRUE(hbatest::xmlWellFormed(error.out)) << error.out;
}

TEST_F(PortConfig, FecSetChecksEveryOptionBeforeItChangesAnything) {
  const std::string invalid = FecError("Failed, Invalid parameter", true) + "Usage: set\r\n";
  // The first case pairs a good value with a bad one: "-f false" alone would be accepted, so
  // carrying it out before "-r clear" is looked at would show in the get after the loop.
  struct Refusal {
    const char *port;
    std::vector<std::string> options;
    std::string expected;
  } refusals[] = {
      {kUp16, {"-f", "false", "-r", "clear"}, invalid},
      {kUp16, {"-f", "maybe"}, invalid},
      {kUp16, {"--reset", "now"}, invalid},
      {kUp8, {"-f", "true"},
       FecError("Failed, Read-Only parameter for non 16Gbps or Unknown speed or mezz adapter", true)},
      {kMezz, {"-f", "false"},
       FecError("Failed, Read-Only parameter for non 16Gbps or Unknown speed or mezz adapter", true)},
      {kOther, {"-f", "true"}, FecError("Failed, Feature not supported for this adapter", true)},
  };
  for (const Refusal &c : refusals) {
    std::vector<std::string> words = {"setcli", c.port};
    words.insert(words.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(run("fec", words).out, c.expected) << c.port << " " << c.options[0];
  }
  // Has to run before the accepted set below: the setting and both counters are still those from
  // SetUp, so none of the refusals left a trace.
  EXPECT_EQ(run("fec", {"getcli", kUp16}).out, FecText("true", 7, 3));
  // Without options: the current values, nothing to reboot for.
  EXPECT_EQ(run("fec", {"setcli", kUp16}).out, FecText("true", 7, 3, "false"));
  // The change and the reset: the counters as they were before the reset.
  EXPECT_EQ(run("fec", {"setcli", kUp16, "-r", "RESET", "--fec-status", "FALSE"}).out,
            FecText("false", 7, 3, "true"));
  // The reset itself shows only here, in the next process: 7 and 3 in the set's answer, 0 and 0
  // now.
  EXPECT_EQ(run("fec", {"getcli", kUp16}).out, FecText("false", 0, 0));
}

// One helper serves successes and refusals alike, because the state line is printed in both; a
// refusal gives "Unknown" there.
std::string BeaconText(const char *message, const char *state) {
  return std::string(kStars) + "BeaconInfo:\nMessage: " + message + "\nBeacon State: " + state + "\n" + kStars;
}

TEST_F(PortConfig, BeaconSwitchIsSeenByALaterProcess) {
  EXPECT_EQ(run("beacon", {"getcli", kUp16}).out, BeaconText("Success", "OFF"));
  EXPECT_EQ(run("beacon", {"setcli", kUp16, "oN"}).out, BeaconText("Success", "ON"));
  auto xml = run("beacon", {"get", kUp16});
  EXPECT_EQ(xml.out,
            "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"BeaconInfo\">\n"
            "<field name=\"Message\">\n<string>Success</string></field>\n<field name=\"Beacon State\">\n"
            "<string>ON</string></field>\n</structure>\n</output>\n");
  EXPECT_TRUE(hbatest::xmlWellFormed(xml.out));
  // The other port of the same adapter stays off, so the beacon belongs to a port and not to the
  // whole board.
  EXPECT_EQ(run("beacon", {"getcli", kUp8}).out, BeaconText("Success", "OFF"));
  EXPECT_EQ(run("beacon", {"setcli", kUp16, "OFF"}).out, BeaconText("Success", "OFF"));
}

TEST_F(PortConfig, BeaconRefusalsShowAnUnknownState) {
  const std::string invalid = BeaconText("Failed, Invalid parameter", "Unknown") + "Usage: set\r\n";
  const std::string board = BeaconText("Failed, Feature not supported for this adapter", "Unknown");
  // Each case needs at least two words, as the failure message prints the second one.
  struct Case {
    std::vector<std::string> words;
    std::string expected;
  } cases[] = {
      {{"setcli", kUp16, "blink"}, invalid},
      {{"setcli", kUp16}, invalid},
      {{"setcli", kMezz, "on"}, board},
      {{"getcli", kMezz}, board},
      {{"getcli", kOther}, board},
      {{"setcli", kVirtual, "on"}, BeaconText("Failed, Feature not supported for virtual port", "Unknown")},
  };
  for (const Case &c : cases) EXPECT_EQ(run("beacon", c.words).out, c.expected) << c.words[0] << " " << c.words[1];
  // Neither "blink" nor the missing state switched the beacon on.
  EXPECT_EQ(run("beacon", {"getcli", kUp16}).out, BeaconText("Success", "OFF"));
}

TEST_F(PortConfig, HelpListingsAndUsage) {
  // The positional %1$s lets a single argument fill all four places in the listing.
  const char kVerbs[] =
      "get         : get Zendar adapter's %1$s information\r\n"
      "set         : set Zendar adapter's %1$s information\r\n"
      "help        : list of available commands\r\n"
      "getcli      : get Zendar adapter's %1$s information\r\n"
      "setcli      : set Zendar adapter's %1$s information\r\n";
  for (const char *ns : {"fec", "beacon"}) {
    const std::string mode = std::string(ns) == "fec" ? "FEC" : "Beacon";
    char verbs[512];
    // The buffer has to hold the whole listing: snprintf would cut a longer one short and the
    // comparison would fail.
    snprintf(verbs, sizeof verbs, kVerbs, mode.c_str());
    EXPECT_EQ(run(ns, {"help"}).out, "\r\nFollowing is the list of available commands in the " + mode +
                                         " command mode.\r\nFor detailed information of each command, please type "
                                         "'command ?'\r\nAll commands are case insensitive.\r\n\r\n" +
                                         verbs);
    // The usage names the verb without its "cli" ending, so both forms of a verb share one text.
    EXPECT_EQ(run(ns, {"getcli", "?"}).out, "Usage: get\r\n");
    EXPECT_EQ(run(ns, {"setcli", "?"}).out, "Usage: set\r\n");
  }
}

// The data has to end in a newline of its own, since the closing stars are added directly after
// it.
std::string BbcrText(const std::string &data, const char *reboot = nullptr) {
  return std::string(kStars) + "BBCRInfo:\nMessage: Success\n" +
         (reboot ? std::string("Reboot Required: ") + reboot + "\n" : "") + "BBCR: BBCRList:\nData: " + data +
         kStars;
}
std::string BbcrError(const char *message, bool reboot) {
  return std::string(kStars) + "BBCRInfo:\n" + (reboot ? "Reboot Required: false\n" : "") + "Message: " +
         message + "\nBBCR: " + kStars;
}
// The file name ends in the port's name, so this is the cache of kUp16 alone.
const char kCache[] = "/opt/PelgFcEsxcliPlugin/tmp/BBCR_FC_21:00:00:1d:7a:01:00:00";

TEST_F(PortConfig, BbcrGetShowsTheSettingAndTheLiveState) {
  // The negotiated count is expected only while the state is Online; an offline port's data ends
  // with the state line.
  struct Case {
    const char *port;
    std::string expected;
  } cases[] = {
      {kUp16, BbcrText("BBCR Status: true\n      BBCR Configured: 9\n      BBCR State: Online\n"
                       "      BBCR Negotiated: 3\n")},
      {kUp8, BbcrText("BBCR Status: false\n      BBCR Configured: 0\n      BBCR State: Offline\n")},
      {kOther, BbcrError("Failed, Feature not supported for this adapter", false)},
      {kVirtual, BbcrError("Failed, Feature not supported for virtual port", false)},
  };
  for (const Case &c : cases) EXPECT_EQ(run("bbcr", {"getcli", c.port}).out, c.expected) << c.port;
  auto xml = run("bbcr", {"get", kUp16});
  EXPECT_EQ(xml.out,
            "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"BBCRInfo\">\n"
            "<field name=\"Message\">\n<string>Success</string></field>\n<field name=\"BBCR\">\n"
            "<list type=\"structure\">\n<structure typeName=\"BBCRList\">\n<field name=\"Data\">\n"
            "<string>BBCR Status: true\n      BBCR Configured: 9\n      BBCR State: Online\n"
            "      BBCR Negotiated: 3\n</string></field>\n</structure>\n</list>\n</field>\n</structure>\n"
            "</output>\n");
  EXPECT_TRUE(hbatest::xmlWellFormed(xml.out));
}

TEST_F(PortConfig, BbcrStagesInTheCacheFileAndCommitsWithAReboot) {
  // Nothing staged: set says so and changes nothing.
  EXPECT_EQ(run("bbcr", {"setcli", kUp16}).out, BbcrError("Failed, Invalid Request", true));
  // Status and count come from the staged file, state and negotiated count from the live port,
  // which still runs with 9.
  const std::string staged = "BBCR Status: true\n      BBCR Configured: 8\n      BBCR State: Online\n"
                             "      BBCR Negotiated: 3\n";
  EXPECT_EQ(run("bbcr", {"setFilecli", kUp16, "-c", "8", "-b", "TRUE"}).out, BbcrText(staged));
  // /bin/true changes nothing, so this just reads the file back from the sandbox.
  EXPECT_EQ(box_->runThenCat({"/bin/true"}, kCache).out, "BBCR_Count=8\nBBCR_Status=1\n");
  // A refused value stages nothing, also not the accepted option beside it.
  for (const std::vector<std::string> &options :
       {std::vector<std::string>{"-b", "false", "-c", "16"}, std::vector<std::string>{"--bbcr-status", "yes"},
        std::vector<std::string>{"-c", "4294967304"}}) {
    std::vector<std::string> words = {"setFilecli", kUp16};
    words.insert(words.end(), options.begin(), options.end());
    EXPECT_EQ(run("bbcr", words).out, BbcrError("Failed, Invalid parameter", false) + "Usage: setFile\r\n");
    EXPECT_EQ(box_->runThenCat({"/bin/true"}, kCache).out, "BBCR_Count=8\nBBCR_Status=1\n");
  }
  // A hand edit out of range is ignored: the adapter's value stays.
  box_->run({"/bin/sh", "-c", std::string("printf 'BBCR_Status = 0 # off\\nBBCR_Count=20\\n' > ") + kCache});
  // Each line of the file counts by itself: the status 0 is taken, spaces and remark included,
  // while the count 20 is dropped and the adapter's 9 shown.
  EXPECT_EQ(run("bbcr", {"setFilecli", kUp16}).out,
            BbcrText("BBCR Status: false\n      BBCR Configured: 9\n      BBCR State: Online\n"
                     "      BBCR Negotiated: 3\n"));
  EXPECT_EQ(run("bbcr", {"setFilecli", kUp16, "--bbcr-configured", "4"}).out,
            BbcrText("BBCR Status: false\n      BBCR Configured: 4\n      BBCR State: Online\n"
                     "      BBCR Negotiated: 3\n"));
  // Only the count line was rewritten; the hand-written status line keeps its spacing and remark.
  EXPECT_EQ(box_->runThenCat({"/bin/true"}, kCache).out, "BBCR_Status = 0 # off\nBBCR_Count=4\n");
  // The library writes the change with a reboot to follow: a success.
  EXPECT_EQ(run("bbcr", {"setcli", kUp16}).out,
            BbcrText("BBCR Status: false\n      BBCR Configured: 4\n      BBCR State: Online\n"
                     "      BBCR Negotiated: 3\n",
                     "true"));
  EXPECT_NE(box_->runThenCat({"/bin/true"}, kCache).status, 0) << "the cache file is gone";
  EXPECT_EQ(run("bbcr", {"getcli", kUp16}).out,
            BbcrText("BBCR Status: false\n      BBCR Configured: 4\n      BBCR State: Offline\n"));
  // The commit used up the staged values, so a second one finds nothing to do.
  EXPECT_EQ(run("bbcr", {"setcli", kUp16}).out, BbcrError("Failed, Invalid Request", true));
}

// A commit stores the staged values in the board configuration (bits 0-2 of
// the port's byte kept, both checksum words right). A port whose recovery is
// on there shows what its firmware runs with until the reboot the commit
// asks for: the live BB_SC_N (9 here), not the one stored; one whose
// recovery is off shows the stored values.
TEST_F(PortConfig, BbcrCommitStoresTheValuesAndGetShowsWhatThePortRuns) {
  // The steps build on each other: the second starts from the region and settings the first
  // committed. Stored bytes, with the low bits 011 kept: count 8 and on is 1000 1 011, or 0x8B;
  // count 12 and off is 1100 0 011, or 0xC3.
  const struct {
    const char *enable, *count;
    std::string committed;  // the commit's answer: the values committed, the port's live state
    uint8_t stored;
    std::string shown;
  } steps[] = {
      {"true", "8",
       "BBCR Status: true\n      BBCR Configured: 8\n      BBCR State: Online\n      BBCR Negotiated: 3\n", 0x8B,
       "BBCR Status: true\n      BBCR Configured: 9\n      BBCR State: Online\n      BBCR Negotiated: 3\n"},
      {"false", "12",
       "BBCR Status: false\n      BBCR Configured: 12\n      BBCR State: Online\n      BBCR Negotiated: 3\n", 0xC3,
       "BBCR Status: false\n      BBCR Configured: 12\n      BBCR State: Offline\n"},
  };
  for (const auto &step : steps) {
    SCOPED_TRACE(std::string("-b ") + step.enable + " -c " + step.count);
    // Both options are given in each step, so the commit rests on nothing left from the step
    // before.
    ASSERT_EQ(run("bbcr", {"setFilecli", kUp16, "-b", step.enable, "-c", step.count}).status, 0);
    EXPECT_EQ(run("bbcr", {"setcli", kUp16}).out, BbcrText(step.committed, "true"));
    // The sandbox's stored copy of adapter A's region 0xBA, read after the commit, shows what was
    // really written and not just what the plugin answered.
    std::ifstream blob(box_->stateDir() + "/blobs/region.A.ba", std::ios::binary);
    const std::vector<uint8_t> region((std::istreambuf_iterator<char>(blob)), std::istreambuf_iterator<char>());
    // Stops the test before the index below could reach past the end of a missing or short file.
    ASSERT_EQ(region.size(), 0x20000u);
    EXPECT_EQ(region[hbafixture::BbcrByteOf(1)], step.stored);
    EXPECT_TRUE(hbafixture::BoardConfigChecksumsValid(region));
    EXPECT_EQ(run("bbcr", {"getcli", kUp16}).out, BbcrText(step.shown));
  }
}

// Apart from the shared help text, this namespace has its own listing: the setFile verbs exist
// here and not in the other two, which is why it isn't part of the loop in HelpListingsAndUsage.
TEST_F(PortConfig, BbcrHelpListing) {
  EXPECT_EQ(run("bbcr", {"help"}).out,
            "\r\nFollowing is the list of available commands in the BBCR command mode.\r\nFor detailed "
            "information of each command, please type 'command ?'\r\nAll commands are case insensitive.\r\n\r\n"
            "get         : get Zendar adapter's Buffer-to-Buffer Credit information\r\n"
            "setFile     : set Zendar adapter's Buffer-to-Buffer Credit information in a local cache file\r\n"
            "set         : set Zendar adapter's Buffer-to-Buffer Credit information\r\n"
            "help        : list of available commands\r\n"
            "getcli      : get Zendar adapter's Buffer-to-Buffer Credit information\r\n"
            "setFilecli  : set Zendar adapter's Buffer-to-Buffer Credit information in a local cache file\r\n"
            "setcli      : set Zendar adapter's Buffer-to-Buffer Credit information\r\n");
  EXPECT_EQ(run("bbcr", {"getcli", "?"}).out, "Usage: get\r\n");
  EXPECT_EQ(run("bbcr", {"setFilecli", "?"}).out, "Usage: setFile\r\n");
  EXPECT_EQ(run("bbcr", {"setcli", "?"}).out, "Usage: set\r\n");
}

}  // namespace
