// The grammars of the diagnostics, statistics, temperature, credit recovery
// and driver feature commands, and their sub-parsers.
#include <cstring>
#include <string>
#include <vector>

#include "cli/CommandSelection.h"
#include "cli/DiagSubParsers.h"
#include "diag/DiagLists.h"
#include "diag/DiagSettings.h"
#include "diag/ElsEchoTest.h"
#include "diag/HbaStatistics.h"
#include "diag/BandwidthMonitor.h"
#include "diag/ScmrProfileEngine.h"
#include "diag/SwPortBeacon.h"
#include "targets/UserFeatureTable.h"
#include "tests/cli/command_line_fixture.h"
#include "tests/cli/grammar_case.h"

namespace {

// Feeds diagnostics, statistics and driver feature command lines through both parser passes and
// checks status, message, flags and the settings tables they fill. Tables of cases cover the
// grammar; after them single parses read back what was stored, which has to happen before the next
// parse resets the engine. Some tests call the sub-parsers directly, without the reset that
// ParseLine does, and so call Reset() themselves. Commands that depend on a preference key are run
// with the key on and off, the file being rewritten between parses.
struct DiagGrammar : clitest::CommandLineTest {
  int parse(const std::vector<std::string> &words) { return ParseLine(words, printed_); }
  std::vector<std::string> printed_;
};

const std::string kUnsupported = "Unsupported command line option!";
const std::string kNeedsInput = "Option requires additional input(s)!";
const std::string kOneAdapter = "Please specify the HBA instance or WWPN number!";
const std::string kBadOption = "Invalid/unsupported option!";
const std::string kBadInput = "Invalid/unsupported input!";
std::string Refused(const std::string &word) { return "Unsupported command line option '" + word + "'!"; }

using Case = clitest::GrammarCase;

// C++ leaves the order of the two arguments open, so ExpectGrammar has to take printed_ by
// reference: a copy could be made before parse() has filled it.
void Check(DiagGrammar &t, const Case &c) { clitest::ExpectGrammar(c, t.parse(c.words), t.printed_); }

// The increment TI must stay below the count TC: 20 with 5 passes, 3 with 5 is refused. An unknown
// option and a bad value both give 48 and differ only in the message.
TEST_F(DiagGrammar, LoopbackAndReadWriteBuffer) {
  const Case cases[] = {
      {{"-kl"}, 134, kNeedsInput, {}, {}, -1},
      {{"-kl", "x"}, 130, "Invalid HBA number!", {}, {}, -1},
      {{"-kl", "0", "TC", "20", "TI", "5"}, 0, "", {}, {}, -1},
      {{"-kl", "0", "TC", "3", "TI", "5"}, 48,
       "Diagnostics Test Increment value (5) must be less than Test Count value (3)!", {}, {}, -1},
      {{"-kl", "0", "XX", "5"}, 48, "Invalid diagnostics option (flag)!", {}, {}, -1},
      {{"-kl", "0", "TC", "5x"}, 48, "Invalid diagnostics option (value)!", {}, {}, -1},
      {{"-kr", "0", "TC"}, 134, kNeedsInput, {}, {}, -1},
      {{"-kr", "0"}, 0, "", {}, {}, -1},
      {{"-kr", "0", "-ex", "21"}, 130, "Invalid World Wide Port Name!", {}, {}, -1},
      {{"-kr", "0", "DP", "cjtpat"}, 0, "", {}, {&bCustomPattern}, -1},
  };
  for (const Case &c : cases) Check(*this, c);

  // -ex may be repeated; each use adds one port to the list of those left out, so two names make a
  // count of 2.
  EXPECT_EQ(parse({"-kr", "0", "-ex", "2100001b32aabb01", "-ex", "2100001b32aabb02"}), 0);
  EXPECT_EQ(CountDisableDiagDeviceList(), 2u);
}

TEST_F(DiagGrammar, PingCommands) {
  writePreferences("node.hba.diagnostics.fcping.enable=0\n");
  // One spelling of each ping command. With the key at 0 they return 136 and print nothing, so the
  // caller has to report the refusal.
  for (const char *word : {"-fcp", "/ctping", "-ftr"}) {
    EXPECT_EQ(parse({word, "0", "TC", "5"}), 136) << word;
    EXPECT_TRUE(printed_.empty());
  }
  // Replaces the file, since writeFile truncates it; the rows below need the key on to get as far
  // as their grammar.
  writePreferences("node.hba.diagnostics.fcping.enable=1\n");
  const Case cases[] = {
      {{"-fcp", "0", "TC"}, 134, kNeedsInput, {&bFCPingTest}, {}, -1},
      {{"-ctp", "all", "TC", "5"}, 130, kOneAdapter, {&bCTPingTest}, {}, -1},
      {{"-ftraceroute", "0", "-wwn", "2100001b32aabb01"}, 0, "", {&bCTFTRTest}, {}, -1},
      {{"-fcping", "0", "-fcid", "010203", "TC", "20"}, 0, "", {&bFCPingTest}, {}, -1},
      {{"-fcp", "0", "-fcid", "01x"}, 131, "Invalid Port ID!", {}, {}, -1},
  };
  for (const Case &c : cases) Check(*this, c);
  EXPECT_EQ(parse({"-fcp", "0", "-fcid", "010203"}), 0);
  // The port ID is stored in the order it is written, one byte for two digits: 010203 puts 03 at
  // index 2.
  EXPECT_EQ(targetPortID[2], 0x03);
}

// The statuses show where a line failed: 137 for a wrong form, 134 for a missing operand, and 52
// from the polling pairs such as AP or SR, with one message for an unknown name and another for a
// bad value.
TEST_F(DiagGrammar, StatisticsTemperatureAndCreditRecovery) {
  writePreferences("node.host.monitor.temperature.enable=1\n");
  bOptionEnable = 1;
  // A -bbcr number has to be from 1 to 15: 15 is accepted, 0 and 16 are refused by name. Those
  // refusals leave 128 or 129 in the operation, because the enable or disable word was already
  // understood.
  const Case cases[] = {
      {{"-gs"}, 137, kUnsupported, {}, {}, -1},
      {{"-gs", "0", "--reset"}, 0, "", {&bResetHBAStatistics}, {&bViewHBAStatistics}, -1},
      {{"-gs", "0", "now"}, 137, kUnsupported, {}, {&bResetHBAStatistics}, -1},
      {{"-gs", "0"}, 0, "", {&bViewHBAStatistics}, {}, -1},
      {{"-gs", "0", "AP", "5", "SR", "5"}, 0, "", {&bViewHBAStatistics}, {}, -1},
      {{"-gs", "0", "XX", "5", "SR", "5"}, 52, kBadOption, {}, {}, -1},
      {{"-gs", "0", "SR", "3", "LF", "x"}, 52, kBadInput, {}, {}, -1},
      {{"/ls", "0", "/reset"}, 0, "", {&bResetLinkStatus}, {}, -1},
      {{"-ls", "0", "AP", "a"}, 52, kBadInput, {&bViewLinkStatus}, {}, -1},
      {{"-tm"}, 134, kNeedsInput, {&bAsicTempareature}, {}, -1},
      {{"-tm", "0", "AP"}, 134, kNeedsInput, {}, {}, -1},
      {{"-tm", "x"}, 137, kUnsupported, {}, {}, -1},
      {{"-tm", "0", "AutoPoll", "5"}, 0, "", {&bAsicTempareature}, {}, 160},
      {{"-tm", "0", "Unknown", "5"}, 52, kBadOption, {}, {}, 160},
      {{"-bbcr", "0"}, 134, kNeedsInput, {&bBBCR}, {}, -1},
      {{"-bbcr", "0", "--info"}, 0, "", {}, {}, 127},
      {{"-bbcr", "0", "--info", "x"}, 137, kUnsupported, {}, {}, -1},
      {{"-bbcr", "0", "/stats", "AP", "5"}, 0, "", {}, {}, 130},
      {{"-bbcr", "0", "--enable", "15"}, 0, "", {}, {}, 128},
      {{"-bbcr", "0", "--disable", "16"}, 135, Refused("16"), {}, {}, 129},
      {{"-bbcr", "0", "--enable", "0"}, 135, Refused("0"), {}, {}, 128},
      {{"-bbcr", "0", "--enable"}, 137, kUnsupported, {}, {}, -1},
  };
  for (const Case &c : cases) Check(*this, c);
  EXPECT_EQ(parse({"-bbcr", "0", "/enable", "7"}), 0);
  // The number of the enable command ends up in g_BBCRSCN.
  EXPECT_EQ(g_BBCRSCN, 7);

  writePreferences("node.host.monitor.temperature.enable=0\n");
  // With the key off the same command is dropped silently: status 136, no line, and the flag stays
  // 0 although "-tm" alone sets it when the key is on.
  EXPECT_EQ(parse({"-tm", "0"}), 136);
  EXPECT_TRUE(printed_.empty());
  EXPECT_EQ(bAsicTempareature, 0);
}

// A setting takes a short or long name and "1" or "Enable". Wrong names and values such as 2 or 3
// all return -1 with one message, so the message does not tell which word was wrong.
TEST_F(DiagGrammar, DriverFeatures) {
  const Case cases[] = {
      {{"-fs", "0", "PO"}, 134, kNeedsInput, {&bSetFeatures}, {}, -1},
      {{"-fs", "all", "PO", "1"}, 130, kOneAdapter, {}, {}, -1},
      {{"-fs", "0", "BindPortID", "Enable"}, 0, "", {}, {}, -1},
      // One presentation mode set alone turns the other two off: accepted.
      {{"-fs", "0", "PO", "1"}, 0, "", {&bSetFeatures}, {}, -1},
      {{"-fs", "0", "PN", "Enable"}, 0, "", {&bSetFeatures}, {}, -1},
      {{"-fs", "0", "NO", "1"}, 0, "", {&bSetFeatures}, {}, -1},
      {{"-fs", "0", "NO", "3"}, -1, "Invalid driver parameter settings!", {}, {}, -1},
      {{"-fs", "0", "PO", "2"}, -1, "Invalid driver parameter settings!", {}, {}, -1},
      {{"-fs", "0", "XX", "1"}, -1, "Invalid driver parameter settings!", {}, {}, -1},
  };
  for (const Case &c : cases) Check(*this, c);
  EXPECT_EQ(parse({"-fs", "0", "BW", "Enable"}), 0);
  // Stored by its short name BW, read back by its long name BindWWPN: both lead to the same entry.
  EXPECT_EQ(RetrieveSpecificUserFeatureConfigData("BindWWPN"), 1);
  EXPECT_EQ(parse({"-fs", "0", "PO", "Enable"}), 0);
  // Enabling one mode must show in the table as well: PO reads 1, and PN and NO read 0.
  EXPECT_EQ(RetrieveSpecificUserFeatureConfigData("PO"), 1);
  EXPECT_EQ(RetrieveSpecificUserFeatureConfigData("PN"), 0);
  EXPECT_EQ(RetrieveSpecificUserFeatureConfigData("NO"), 0);
}

// Rows of 16 or 23 characters that do not parse give 3, an unrecognized pattern; other lengths
// give 4, a bad number. Eight bytes take 16 digits, or 23 characters with the seven dashes, so 23
// characters without those dashes in place are refused. Fewer digits, as in "0102", still make a
// custom pattern.
TEST_F(DiagGrammar, DataPatterns) {
  struct {
    const char *text;
    int result;
    int custom;
    std::string message;
  } const cases[] = {
      {"cjtpat", 0, 0, ""},
      {"A5", 0, 0, ""},
      {"0102030405060708", 0, 1, ""},
      {"01-02-03-04-05-06-07-08", 0, 1, ""},
      {"01020304050607g8", 3, 0, "Unrecognized data pattern!"},
      {"0102030405060708090a0b0", 3, 0, "Unrecognized data pattern!"},
      {"0102030405060708090a-0b", 3, 0, "Unrecognized data pattern!"},
      {"0102", 0, 1, ""},
      {"zz", 4, 0, "Invalid hexadecimal number (zz)!"},
      {"010203040506070809", 4, 0, "Invalid hexadecimal number (010203040506070809)!"},
  };
  for (const auto &c : cases) {
    // Clears the custom flag of the row before; otherwise "zz" could inherit a 1 from "0102".
    Reset();
    // Zeroed so that a successful parse, which is expected to leave no message, compares equal to
    // the empty string.
    char message[256] = {0};
    EXPECT_EQ(ParseDataPattern(c.text, message, sizeof message), c.result) << c.text;
    EXPECT_EQ(bCustomPattern, c.custom) << c.text;
    EXPECT_EQ(std::string(message), c.message) << c.text;
  }
  Reset();
  char message[256] = {0};
  ASSERT_EQ(ParseDataPattern("01-02-03-04-05-06-07-f8", message, sizeof message), 0);
  // The last pair of digits lands in the last of the eight bytes. f8 is above 127, so the
  // comparison also needs the bytes to be unsigned.
  EXPECT_EQ(CustomizedDataPattern[7], 0xf8);
  // A short buffer gets the message cut to its size.
  char small[8] = {0};
  EXPECT_EQ(ParseDataPattern("zz", small, sizeof small), 4);
  // Eight bytes hold the seven letters of "Invalid" and the terminating zero. The result stays 4
  // even though the message is cut.
  EXPECT_STREQ(small, "Invalid");
  EXPECT_EQ(CheckBBCRCmdInputs("--enable", "x"), -1);
  // A port to leave out needs its name.
  EXPECT_EQ(ParseDiagnosticsParameters("-ex", "", message, sizeof message), 132);
  EXPECT_STREQ(message, "Invalid World Wide Port Name!");
}

const std::string kT = "2100001b32aabb01", kN = "2000001b32aabb01";

// The echo test's one destination, checked and then released.
struct Destination {
  // The settings are compared whole, the port name and port ID by their last byte only: name
  // ...aabb01 gives 0x01, port ID 0a0b0c gives 0x0c.
  uint32_t size, count, interval;
  uint8_t lastNameByte, lastPortIdByte;
};
void ExpectOnlyDestination(const Destination &want) {
  const ElsEchoPingDestination *d = GetDiagnosticsElsEchoPingList();
  // Stops before the null pointer is read. As this is a helper, the failed assertion leaves only
  // the helper and the calling test goes on.
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->PayloadSize, want.size);
  EXPECT_EQ(d->Count, want.count);
  EXPECT_EQ(d->Interval, want.interval);
  EXPECT_EQ(d->PortName[7], want.lastNameByte);
  EXPECT_EQ(d->PortId[2], want.lastPortIdByte);
  // Nothing may be chained behind the first entry, so a destination left over from an earlier
  // command fails here.
  EXPECT_EQ(d->next, nullptr);
  // The list is global and outlives the parse, so it is released here, after the last read through
  // d.
  FreeDiagnosticsElsEchoPingList();
}

TEST_F(DiagGrammar, EchoTest) {
  writePreferences("node.hba.diagnostics.fcping.enable=0\n");
  EXPECT_EQ(parse({"-fcep", "0", "-wwn", kT}), 136);
  EXPECT_TRUE(printed_.empty());
  // Being switched off leaves the flag clear; the refused rows below that name bEchoPingTest
  // expect it set.
  EXPECT_EQ(bEchoPingTest, 0);
  writePreferences("node.hba.diagnostics.fcping.enable=1\n");
  const Case cases[] = {
      {{"-fcep", "0", "-L"}, 134, kNeedsInput, {&bEchoPingTest}, {}, -1},
      {{"/fcep", "all", "-L", "8"}, 130, kOneAdapter, {&bEchoPingTest}, {}, -1},
      {{"-fcep", "0", "-L", "7"}, 137, kUnsupported, {}, {}, -1},
      {{"-fcep", "0", "-Z", "1", "-C", "5"}, 137, kUnsupported, {}, {}, -1},
      {{"-fcep", "0", "-ex", kT}, 137, kUnsupported, {}, {}, -1},
      {{"-fcep", "0", "-wwn", "zz"}, 137, kUnsupported, {}, {}, -1},
  };
  for (const Case &c : cases) {
    Check(*this, c);
    // A refused command must leave no destination behind, even when the port name in it was good.
    EXPECT_EQ(GetDiagnosticsElsEchoPingList(), nullptr);
  }
  // The destination and its settings, the interval narrowed to a byte.
  ASSERT_EQ(parse({"-fcep", "0", "-wwn", kT, "--PayloadSize", "64", "-C", "5", "-I", "2", "-P", "cjtpat"}), 0);
  // Only a port name was given, so the last byte of the port ID stays 0.
  ExpectOnlyDestination({64, 5, 2, 0x01, 0x00});
}

// Here 2 is not an error: -fcid with a good port ID returns it with no message and a clear
// bParseErr. Settings out of range, such as a payload of 7 or a count of 1001, give 48.
TEST_F(DiagGrammar, EchoSubParsers) {
  struct {
    const char *option, *value;
    int result;
    std::string message;
  } const cases[] = {
      {"-P", "cjtpat", 0, ""},
      {"--payloadsize", "2048", 0, ""},
      {"-L", "7", 48, kBadInput},
      {"-L", "x", 48, kBadInput},
      {"--Count", "1001", 48, kBadInput},
      {"DP", "AA", 48, kBadOption},
      {"-fcid", "010203", 2, ""},
      {"-wwn", "", 132, "Invalid World Wide Port Name!"},
  };
  for (const auto &c : cases) {
    Reset();
    // The echo table's checks hold whatever test the flags name.
    bReadWriteBufferTest = 1;
    char message[256] = {0};
    EXPECT_EQ(ParseDiagnosticsElsEchoPingParameters(c.option, c.value, message, sizeof message), c.result)
        << c.option << " " << c.value;
    EXPECT_EQ(std::string(message), c.message) << c.option;
    EXPECT_EQ(bParseErr, c.result == 0 || c.result == 2 ? 0 : 1) << c.option;
  }

  // An empty node name is reported as a bad port name, an unreadable one as a bad node name, and
  // only with a good name is the port ID looked at.
  struct {
    const char *node, *portId;
    int result;
    std::string message;
  } const destinations[] = {
      {"", "010203", 130, "Invalid World Wide Port Name!"},
      {"zz", "010203", 130, "Invalid World Wide Node Name!"},
      {kN.c_str(), "01x", 131, "Invalid Port ID!"},
      {kN.c_str(), "0a0b0c", 0, ""},
  };
  for (const auto &c : destinations) {
    Reset();
    // The last three arguments are size, interval and count. 0x103 is 259, and its low byte 3 is
    // what the destination keeps as its interval.
    EXPECT_EQ(AddDiagnosticsElsEchoPingDestination(c.node, c.portId, 64, 0x103, 9), c.result) << c.node;
    // This function takes no message buffer; its text goes to g_ParseErrorMessage, which Reset()
    // has to empty so that the accepted row finds it blank.
    EXPECT_EQ(std::string(g_ParseErrorMessage), c.message) << c.node;
  }
  ExpectOnlyDestination({64, 9, 3, 0x01, 0x0c});
}

TEST_F(DiagGrammar, LinkCableBeacon) {
  writePreferences("node.hba.diagnostics.lcb.enable=1\n");
  const Case cases[] = {
      {{"-lcb"}, 134, kNeedsInput, {&bLCB}, {}, -1},
      {{"-lcb", "0", "-BC"}, 134, kNeedsInput, {}, {}, -1},
      {{"-lcb", "0"}, 134, kNeedsInput, {}, {}, -1},
      {{"-lcb", "all", "-BC", "on"}, 130, kOneAdapter, {}, {}, -1},
      {{"/lcb", "0", "-BC", "OFF", "--Frequency", "30"}, 0, "", {&bLCB}, {}, -1},
      {{"-lcb", "0", "-BC", "blink"}, 137, kBadInput, {}, {}, -1},
      {{"-lcb", "0", "-XX", "1"}, 137, kBadOption, {}, {}, -1},
      {{"-lcb", "0", "-DR", "121", "-FM", "3"}, 137, "Invalid/unsupported input!", {}, {}, -1},
  };
  // The two checks that follow read the beacon table as the last row left it, so the row with -DR
  // 121 has to stay last.
  for (const Case &c : cases) Check(*this, c);
  // The refused duration is not stored, the pair after it is.
  EXPECT_EQ(GetUserSwPortBeaconParamValue("-DR"), 20);
  EXPECT_EQ(GetUserSwPortBeaconParamValue("-FM"), 3);
  ASSERT_EQ(parse({"-lcb", "0", "-BC", "off", "-FQ", "30"}), 0);
  // "off" is stored as the number 2, and the long --Frequency and short -FQ name the same setting.
  EXPECT_EQ(GetUserSwPortBeaconParamValue("-BC"), 2);
  EXPECT_EQ(GetUserSwPortBeaconParamValue("-FQ"), 30);
  // A refused beacon command leaves the one in the table.
  ASSERT_EQ(parse({"-lcb", "0", "-BC", "blink"}), 137);
  // 1 and not the 2 of the parse before: ParseLine starts each command from the table's own
  // values.
  EXPECT_EQ(GetUserSwPortBeaconParamValue("-BC"), 1);
  char small[8] = {0};
  // Called directly, the sub-parser returns 244 for a frequency of 61; the whole command line
  // turns such refusals into 137.
  EXPECT_EQ(ParseSwPortBeaconParameters("-FQ", "61", small, sizeof small), 244);
  EXPECT_STREQ(small, "Invalid");
  // A null option name is answered with -1 instead of being compared.
  EXPECT_EQ(ParseSwPortBeaconParameters(nullptr, "1", small, sizeof small), -1);
  // Switched off: parsed, but without the flag (the run refuses it).
  writePreferences("");
  EXPECT_EQ(parse({"-lcb", "0", "-BC", "on"}), 0);
  // Status 0 alone does not mean that the beacon will run; the caller has to look at the flags.
  EXPECT_EQ(bLCB, 0);
  EXPECT_EQ(bOptionEnable, 0);
}

// The option word sets the operation before the adapter is checked, so "-scm x --hba" fails with
// 130 but leaves 169. Bad pairs after --stats give 52, after --mon 137. A bare --stats is
// accepted, a bare --mon is not.
TEST_F(DiagGrammar, CongestionManagement) {
  const Case cases[] = {
      {{"-scm"}, 137, kUnsupported, {&bSCM}, {}, -1},
      {{"-scm", "0"}, 137, kUnsupported, {&bSCM}, {}, -1},
      {{"-scm", "0", "--hba"}, 0, "", {&bSCM}, {}, 169},
      {{"/hscm", "0", "/clear"}, 0, "", {&bSCM}, {}, 170},
      {{"-hscm", "all", "--chk"}, 0, "", {&bAllHBA}, {}, 163},
      {{"-scm", "0", "/config"}, 0, "", {}, {}, 164},
      {{"-scm", "0", "--enable"}, 0, "", {}, {}, 165},
      {{"-scm", "0", "--disable"}, 0, "", {}, {}, 166},
      {{"-scm", "0", "--hba", "x"}, 137, kUnsupported, {}, {}, -1},
      {{"-scm", "0", "--mon"}, 137, kUnsupported, {}, {}, -1},
      {{"-scm", "0", "--bogus", "1"}, 137, kUnsupported, {}, {}, -1},
      {{"-scm", "0", "--stats"}, 0, "", {}, {}, 167},
      {{"-scm", "0", "/tgtstats", "AP", "5", "SR", "10"}, 0, "", {}, {}, 168},
      {{"-scm", "0", "--stats", "AP", "x"}, 52, kBadInput, {}, {}, 167},
      {{"-scm", "0", "--mon", "-I", "0"}, 137, kBadInput, {}, {}, 183},
      {{"-scm", "0", "--mon", "-Z", "1"}, 137, kBadOption, {}, {}, 183},
      {{"-scm", "0", "--profile", "AC", "4"}, 137, kUnsupported, {}, {}, 171},
      {{"-scm", "x", "--hba"}, 130, "Invalid HBA number!", {}, {}, 169},
  };
  for (const Case &c : cases) Check(*this, c);

  ASSERT_EQ(parse({"-scm", "0", "--stats"}), 0);
  char text[64] = {0};
  // With no pairs given, AP reads 1. The value is the return value; text is only the buffer the
  // call requires.
  EXPECT_EQ(GetStatisticsUserConfig("AP", text), 1);
  ASSERT_EQ(parse({"-scm", "0", "--tgtstats", "AP", "5", "SR", "15"}), 0);
  EXPECT_EQ(GetStatisticsUserConfig("SR", text), 15);
  ASSERT_EQ(parse({"-scm", "0", "--mon", "-P", "7200", "--Interval", "120"}), 0);
  // Both the short -P and the long --Interval are read back by their short names.
  EXPECT_EQ(GetUserMonitoringParamValue("-P"), 7200);
  EXPECT_EQ(GetUserMonitoringParamValue("-I"), 120);
  // A pair left open is not read: the table keeps its defaults.
  ASSERT_EQ(parse({"-scm", "0", "--mon", "-I"}), 0);
  // 60 and not the 120 set just before, which also shows that the table was reset between the two
  // parses.
  EXPECT_EQ(GetUserMonitoringParamValue("-I"), 60);
  ASSERT_EQ(parse({"-scm", "0", "--profile", "RD", "1", "Activation", "2"}), 0);
  EXPECT_EQ(GetScmrProfileParamValue("RD"), 1);
  // Stored under the long name Activation and read as AC. The value 2 is accepted, while the table
  // above refuses 4.
  EXPECT_EQ(GetScmrProfileParamValue("AC"), 2);
}

}  // namespace
