// The dportdiag verbs as whole program runs: the option shown and changed
// (kept across processes), the test through both interfaces, the refusals
// before any test, the firmware's refusal, and the help and usage texts.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/fixtures/dport_response.h"
#include "tests/support/sandbox.h"

namespace {

using fixtures::DPortResponse;
using hbatest::Sandbox;

// Frames each text document. In a failure of the run verb it follows the "DPortDiagResult: " label
// on the same line, because there is no entry to end that line.
const char kStars[] = "****************************************************\n";
// In these names the sixth byte is the adapter counted from 1 and the last byte the port counted
// from 0, so 01 and 00 stand for A/0 and 03 and 00 for C/0. They must stay in step with the
// sections of Fleet().
const char kV1Port[] = "FC_21:00:00:1d:7a:01:00:00";
// A/1 differs from A/0 in its driver_attributes value, which makes the program use the second
// interface.
const char kV2Port[] = "FC_21:00:00:1d:7a:01:00:01";
// A/2 has no nvram_vars line, and the get verb reports its option as false.
const char kOffPort[] = "FC_21:00:00:1d:7a:01:00:02";
const char kLinkDownPort[] = "FC_21:00:00:1d:7a:01:00:03";
const char kSlowPort[] = "FC_21:00:00:1d:7a:02:00:00";
const char kRefusedPort[] = "FC_21:00:00:1d:7a:02:00:01";
const char kOldBoardPort[] = "FC_21:00:00:1d:7a:03:00:00";
const char kMaintenance[] = "Failed, Command not supported when adapter port in maintenance mode";

// An nvram_vars entry of 132:1 is what makes the get verb answer "true". On adapter D the ports
// come in pairs, D/0 with D/1 and D/2 with D/3: both ports of a pair have the same obstacle, and
// the second one adds the attribute for the second interface.
std::string Fleet() {
  // The two mailbox values must be set before second() builds the record. B/1 returns this record
  // together with a failing dport_status, and the run verb answers with the switch message.
  DPortResponse refused;
  refused.mbx1 = 0x4005;
  refused.mbx2 = 0x8061;
  // One passed result in the layout of each interface. A/0 gets the first and A/1 the second,
  // matching their attributes.
  const std::string passed1 = DPortResponse::hex(fixtures::PassedResponse().first());
  const std::string passed2 = DPortResponse::hex(fixtures::PassedResponse().second());
  return "[adapter A]\n"
         "[port A/0]\nnvram_vars = 132:1\nnvram_reload = reboot\ndport_response = " + passed1 + "\n"
         "[port A/1]\nnvram_vars = 132:1\ndriver_attributes = 0x20000000\ndport_response = " + passed2 + "\n"
         "[port A/2]\n"
         "[port A/3]\nnvram_vars = 132:1\nstate = linkdown\n"
         "[adapter B]\n"
         "[port B/0]\nnvram_vars = 132:1\nspeed = 8\n"
         "[port B/1]\nnvram_vars = 132:1\ndriver_attributes = 0x20000000\ndport_status = 0x20000115\n"
         "dport_response = " + DPortResponse::hex(refused.second()) + "\n"
         "[adapter C]\ndevice = 0x2532\n[port C/0]\nnvram_vars = 132:1\n"
         "[adapter D]\n"
         "[port D/0]\nnvram_vars = 132:1\ndriver_status_flags = 1\n"
         "[port D/1]\nnvram_vars = 132:1\ndriver_status_flags = 1\ndriver_attributes = 0x20000000\n"
         "[port D/2]\nnvram_vars = 132:1, 72:0x50\n"
         "[port D/3]\nnvram_vars = 132:1, 72:0x50\ndriver_attributes = 0x20000000\n";
}

// Puts the fixed words in front of the verb, so a test row lists just the verb and what follows
// it.
std::vector<std::string> DPort(const std::vector<std::string> &words) {
  std::vector<std::string> argv = {"-t", "port", "-s", "dportdiag"};
  argv.insert(argv.end(), words.begin(), words.end());
  return argv;
}

// A null reboot leaves the line out, as in the answers of get. The set verbs pass "true" or
// "false", on a refusal as well. The other two arguments must not be null.
std::string InfoText(const char *message, const char *reboot, const char *status) {
  std::string doc = std::string(kStars) + "DPortDiagInfo:\nMessage: " + message + "\n";
  if (reboot) doc += std::string("Reboot Required: ") + reboot + "\n";
  return doc + "Diagnostics Port Status: " + status + "\n" + kStars;
}

// Takes the same arguments as InfoText, so a row can move from one form to the other unchanged.
// The two flags are written as bool elements and the message as a string.
std::string InfoXml(const char *message, const char *reboot, const char *status) {
  std::string doc = std::string("<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n") +
                    "<structure typeName=\"DPortDiagInfo\">\n<field name=\"Message\">\n<string>" + message +
                    "</string></field>\n";
  if (reboot) doc += std::string("<field name=\"Reboot Required\">\n<bool>") + reboot + "</bool></field>\n";
  return doc + "<field name=\"Diagnostics Port Status\">\n<bool>" + status + "</bool></field>\n</structure>\n</output>\n";
}

// The label has no entry behind it and the closing stars come directly after its blank. A line
// break added here would no longer match the program.
std::string ErrorText(const char *message) {
  return std::string(kStars) + "DPortDiagInfo:\nMessage: " + message + "\nDPortDiagResult: " + kStars;
}

// Unlike the Info documents, a failed run keeps its result field, with an empty list inside.
std::string ErrorXml(const char *message) {
  return std::string("<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n") +
         "<structure typeName=\"DPortDiagInfo\">\n<field name=\"Message\">\n<string>" + message +
         "</string></field>\n<field name=\"DPortDiagResult\">\n<list type=\"structure\">\n</list>\n</field>\n"
         "</structure>\n</output>\n";
}

// The data must end with a line break, since the closing stars are appended directly.
std::string ResultText(const std::string &data) {
  return std::string(kStars) + "DPortDiagInfo:\nMessage: Success\nDPortDiagResult: DPortDiagResultList:\nData: " +
         data + kStars;
}

// The two time texts of a result as one fixed word.
std::string WithoutTimes(const std::string &doc) {
  // Matches the ctime() layout, where a one-digit day is padded with a blank, hence [ 0-9] before
  // the second digit. A time written in another layout is left as it stands, and the comparison
  // then fails, so the format is still checked. The object is static and so is compiled once.
  static const std::regex times("(Start Time|Stop Time): [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n");
  // The $1 keeps the label, so a start line becomes "Start Time: T" and a stop line "Stop Time:
  // T", which is the spelling kPassedHead expects.
  return std::regex_replace(doc, times, "$1: T\n");
}

// This is a printf format whose one conversion takes the port value. The first line has no indent
// because it follows "Data: ", while the others are indented by six blanks. Any literal percent
// sign added here would have to be doubled.
const char kPassedHead[] =
    "Start Time: T\n      Stop Time: T\n"
    "      HBA Port Value: 0x%x\n      HBA Port Status: 1\n      HBA Port Result: Passed\n"
    "      Electrical Loopback Value: 0x1\n      Electrical Loopback Status: 1\n"
    "      Electrical Loopback Result: Passed\n      Optical Loopback Value: 0x2\n      Optical Loopback Status: 1\n"
    "      Optical Loopback Result: Passed\n      Link Traffic Value: 0x3\n      Link Traffic Status: 1\n"
    "      Link Traffic Result: Passed\n";

// PassedHead(1) gives "HBA Port Value: 0x1", the value expected for A/0, and PassedHead(2) that
// for A/1. A text longer than 1023 characters would be cut off by snprintf.
std::string PassedHead(unsigned port) {
  char text[1024];
  snprintf(text, sizeof text, kPassedHead, port);
  return text;
}

// GoogleTest builds a new fixture object for each test, so the fleet is written again before each
// body. Runs inside one test share the sandbox, and that is how a changed option can be seen by
// the next process.
class DPortDiag : public ::testing::Test {
 protected:
  DPortDiag() : box_("dportdiag") { box_.writeFleet(Fleet()); }
  hbatest::RunResult Run(const std::vector<std::string> &words) { return box_.plugin(DPort(words)); }
  Sandbox box_;
};

// A port that cannot answer still gets a status line, with "false" under the failure message.
// Usage follows the invalid parameter in the text twin but not the old board's failure, and not
// the XML form.
TEST_F(DPortDiag, GetShowsTheOption) {
  const struct {
    const char *verb, *port;
    std::string doc;
  } cases[] = {
      {"getcli", kV1Port, InfoText("Success", nullptr, "true")},
      {"get", kV1Port, InfoXml("Success", nullptr, "true")},
      {"getcli", kOffPort, InfoText("Success", nullptr, "false")},
      {"getcli", kOldBoardPort, InfoText("Failed, Feature not supported for this adapter", nullptr, "false")},
      {"get", "FC_21:00:00:1d:7a:09:00:00", InfoXml("Failed, Invalid parameter", nullptr, "false")},
      {"getcli", "FC_21:00:00:1d:7a:09:00:00",
       InfoText("Failed, Invalid parameter", nullptr, "false") + "Usage: get\r\n"},
  };
  for (const auto &c : cases) {
    hbatest::RunResult r = Run({c.verb, c.port});
    EXPECT_EQ(r.out, c.doc) << c.verb << " " << c.port;
    // The XML parser is applied to the bare verb alone, as the documents of getcli are plain text.
    if (std::string(c.verb) == "get") {
      EXPECT_TRUE(hbatest::xmlWellFormed(r.out));
    }
  }
}

// The order of the runs carries the proof. The option starts as true, is set to false and read
// back by a new process, then survives the refusals, and last returns to true. "FALSE" also shows
// that the value's case does not matter.
TEST_F(DPortDiag, SetIsKeptAcrossProcessesAndBadValuesChangeNothing) {
  EXPECT_EQ(Run({"setcli", kV1Port, "FALSE"}).out, InfoText("Success", "true", "false"));
  EXPECT_EQ(Run({"getcli", kV1Port}).out, InfoText("Success", nullptr, "false"));
  // Covers a bad value in both forms and a missing value. The answers report "false" for both
  // flags, and the usage appears in the text twin alone.
  const struct {
    std::vector<std::string> words;
    std::string doc;
  } refusals[] = {
      {{"setcli", kV1Port, "yes"}, InfoText("Failed, Invalid parameter", "false", "false") + "Usage: set\r\n"},
      {{"set", kV1Port, "yes"}, InfoXml("Failed, Invalid parameter", "false", "false")},
      {{"setcli", kV1Port}, InfoText("Failed, Invalid parameter", "false", "false") + "Usage: set\r\n"},
  };
  for (const auto &c : refusals) EXPECT_EQ(Run(c.words).out, c.doc) << c.words.back();
  // The option was false before the refusals, so this read would show "true" if "yes" had been
  // taken as a value that switches it on.
  EXPECT_EQ(Run({"getcli", kV1Port}).out, InfoText("Success", nullptr, "false"));
  hbatest::RunResult set = Run({"set", kV1Port, "true"});
  EXPECT_EQ(set.out, InfoXml("Success", "true", "true"));
  EXPECT_TRUE(hbatest::xmlWellFormed(set.out));
  EXPECT_EQ(Run({"getcli", kV1Port}).out, InfoText("Success", nullptr, "true"));
}

TEST_F(DPortDiag, RunThroughBothInterfaces) {
  // The first interface yields the common head and nothing after it, so the whole document can be
  // compared once the times are fixed.
  hbatest::RunResult v1 = Run({"runcli", kV1Port});
  EXPECT_EQ(WithoutTimes(v1.out), ResultText(PassedHead(1))) << v1.out;
  hbatest::RunResult v2 = Run({"runcli", kV2Port});
  // The second interface adds its lines after the same head. Each Diff is Tx less Rx: egress is
  // -1.549019 + 3.010300 = 1.461281. The dBm figures are 10 * log10 of milliwatts, so 0.7 mW gives
  // -1.549019 and 0.5 mW gives -3.010300.
  EXPECT_EQ(WithoutTimes(v2.out),
            ResultText(PassedHead(2) +
                       "      Tx Power: 0x1b58\n      Rx Power: 0xfa0\n      Mbx1: 0x81\n      Mbx2: 0x0\n"
                       "      Roundtrip Link Latency: 250 ns\n      Cable Link Distance: 1000 meters\n"
                       "      Allowable Power Loss: 7.000000\n"
                       "      Egress Power: Tx: -1.549019 dBm, Rx: -3.010300 dBm, Diff: 1.461281 dBm\n"
                       "      Ingress Power: Tx: -2.218487 dBm, Rx: -3.979400 dBm, Diff: 1.760913 dBm\n"))
      << v2.out;
  hbatest::RunResult xml = Run({"run", kV2Port});
  EXPECT_TRUE(hbatest::xmlWellFormed(xml.out)) << xml.out;
  // The search ends at "Start Time: " because the time behind it changes from run to run. It
  // checks that the result sits in a list entry, as the text form is already compared in full.
  EXPECT_NE(xml.out.find("<structure typeName=\"DPortDiagResultList\">\n<field name=\"Data\">\n<string>Start Time: "),
            std::string::npos)
      << xml.out;
}

// Each row expects the empty result document, so no partial result may appear beside the message.
// One row uses the XML verb and the others the text twin.
TEST_F(DPortDiag, RefusalsBeforeAnyTest) {
  const struct {
    const char *verb, *port;
    std::string doc;
  } cases[] = {
      {"runcli", kOffPort, ErrorText("Failed, Port not in diagnostics mode")},
      {"runcli", kLinkDownPort, ErrorText("Failed, Feature requires link up")},
      {"run", kSlowPort, ErrorXml("Failed, Feature supported for speeds 16 Gbps and above")},
      {"runcli", kOldBoardPort, ErrorText("Failed, Feature not supported for this adapter")},
      {"runcli", kRefusedPort, ErrorText("Failed, Command not supported with Current Switch")},
      // Maintenance mode: the first interface's empty record is no result.
      {"runcli", "FC_21:00:00:1d:7a:04:00:00", ErrorText(kMaintenance)},
      {"runcli", "FC_21:00:00:1d:7a:04:00:01", ErrorText(kMaintenance)},
      // A port that boots from SAN, through either interface.
      {"runcli", "FC_21:00:00:1d:7a:04:00:02", ErrorText("Failed, Feature not supported in Boot-From-SAN mode")},
      {"runcli", "FC_21:00:00:1d:7a:04:00:03", ErrorText("Failed, Feature not supported in Boot-From-SAN mode")},
      // No usage after the run verbs.
      {"runcli", "FC_21:00:00:1d:7a:09:00:00", ErrorText("Failed, Invalid parameter")},
  };
  for (const auto &c : cases) EXPECT_EQ(Run({c.verb, c.port}).out, c.doc) << c.verb << " " << c.port;
}

TEST_F(DPortDiag, HelpAndUsages) {
  // The order is fixed: the XML verbs, then help, then the text twins with the same descriptions.
  // Lines end in "\r\n", and the text has no frame of stars.
  EXPECT_EQ(Run({"help"}).out,
            "\r\nFollowing is the list of available commands in the DPortDiag command mode.\r\nFor detailed "
            "information of each command, please type 'command ?'\r\nAll commands are case insensitive.\r\n\r\n"
            "get         : get Zendar adapter port's DPortDiag information\r\n"
            "set         : set Zendar adapter port's DPortDiag information\r\n"
            "run         : run DPortDiag on Zendar adapter port\r\n"
            "help        : list of available commands\r\n"
            "getcli      : get Zendar adapter port's DPortDiag information\r\n"
            "setcli      : set Zendar adapter port's DPortDiag information\r\n"
            "runcli      : run DPortDiag on Zendar adapter port\r\n");
  // A "?" after getcli or setcli prints the usage under the bare verb's name. After runcli it
  // prints nothing, in line with the run verbs having no usage, and the XML verb get is silent as
  // well.
  EXPECT_EQ(Run({"getcli", "?"}).out, "Usage: get\r\n");
  EXPECT_EQ(Run({"setcli", "?"}).out, "Usage: set\r\n");
  EXPECT_EQ(Run({"runcli", "?"}).out, "");
  EXPECT_EQ(Run({"get", "?"}).out, "");
}

}  // namespace
