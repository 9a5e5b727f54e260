// The scmprofile verbs as whole program runs: the profile as the driver
// starts with it (the port's NVRAM), a policy activated and the driver's
// settings restored as later processes see them, the option matrix and the
// refusals that write nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;

const char kStars[] = "****************************************************\n";
// All but the last belong to adapter A, with the final byte as the port's index; the maintenance
// port is on B, whose status flag is set for the whole adapter.
const char kPort[] = "FC_21:00:00:1d:7a:01:00:00";
const char kNoProfilePort[] = "FC_21:00:00:1d:7a:01:00:01";
const char kNoScmPort[] = "FC_21:00:00:1d:7a:01:00:02";
const char kFailingPort[] = "FC_21:00:00:1d:7a:01:00:03";
const char kMaintenancePort[] = "FC_21:00:00:1d:7a:02:00:00";

// Port sections override the attributes of their adapter: 0x14000000 is 0x10000000 and 0x04000000
// together, and A/1 and A/2 keep one bit each, which gives them different refusals. A/0 starts
// from the two NVRAM variables and A/3 has none, so it shows the driver's own defaults.
const char kFleet[] = R"(
[adapter A]
driver_attributes = 0x14000000
[port A/0]
nvram_vars = 138:1, 141:2
[port A/1]
driver_attributes = 0x04000000
[port A/2]
driver_attributes = 0x10000000
[port A/3]
fault.SDSendSCMMgmt = 0x20000074 x2
[adapter B]
driver_attributes = 0x14000000
driver_status_flags = 1
)";

std::vector<std::string> Profile(const std::vector<std::string> &words) {
  std::vector<std::string> argv = {"-t", "port", "-s", "scmprofile"};
  argv.insert(argv.end(), words.begin(), words.end());
  return argv;
}

// The tail fills the last byte of both names, whose other bytes are those of adapter A, so this
// can't describe a port of B. The port state and the configuration status are fixed, as only ports
// that answer with a profile are compared.
std::string Data(const char *wwpnTail, const char *portId, const char *management, const char *activation) {
  return std::string("Node Name: 20:00:00:1d:7a:01:00:") + wwpnTail + "\n      Port Name: 21:00:00:1d:7a:01:00:" +
         wwpnTail + "\n      Port Id: " + portId + "\n      Port State: Online\n" +
         "      HSCM Configuration Status: true\n      HSCM Profile Management: " + management +
         "\n      HSCM Profile Activation: " + activation + "\n";
}

std::string Text(const std::string &data) {
  return std::string(kStars) + "PortHSCMProfile:\nMessage: Success\nCongestion Profile: CongestionProfileList:\nData: " +
         data + kStars;
}

// Without a profile the list is empty and the stars follow the field name on the same line; a
// usage line, where one is due, is appended by the caller.
std::string Error(const char *message) {
  return std::string(kStars) + "PortHSCMProfile:\nMessage: " + message + "\nCongestion Profile: " + kStars;
}

// The steps build on each other in one sandbox, each seeing what the process before it left, so
// their order can't be changed.
TEST(ScmProfileE2E, SetHoldsForLaterProcesses) {
  Sandbox sb("scmprofile_set");
  sb.writeFleet(kFleet);
  EXPECT_EQ(sb.plugin(Profile({"getcli", kPort})).out, Text(Data("00", "01:01:00", "NVRAM", "Moderate")));
  const std::string xml = sb.plugin(Profile({"get", kPort})).out;
  EXPECT_EQ(xml, std::string("<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n") +
                     "<structure typeName=\"PortHSCMProfile\">\n<field name=\"Message\">\n<string>Success</string>"
                     "</field>\n<field name=\"Congestion Profile\">\n<list type=\"structure\">\n"
                     "<structure typeName=\"CongestionProfileList\">\n<field name=\"Data\">\n<string>" +
                     Data("00", "01:01:00", "NVRAM", "Moderate") +
                     "</string></field>\n</structure>\n</list>\n</field>\n</structure>\n</output>\n");
  EXPECT_TRUE(hbatest::xmlWellFormed(xml));
  // A set answers with the profile as it stands afterwards, in the spelling of the program and not
  // of the command line. Restoring the driver's settings changes only the management line:
  // Aggressive stays until another policy is activated, and that activation brings the management
  // back to NVRAM. A set without options changes nothing and just shows the profile.
  const struct {
    std::vector<std::string> words;
    std::string shown;
  } steps[] = {
      {{"setcli", kPort, "-a", "aggressive"}, Data("00", "01:01:00", "NVRAM", "Aggressive")},
      {{"getcli", kPort}, Data("00", "01:01:00", "NVRAM", "Aggressive")},
      {{"setcli", kPort, "--restore", "driver_settings"}, Data("00", "01:01:00", "Driver_Settings", "Aggressive")},
      {{"setcli", kPort}, Data("00", "01:01:00", "Driver_Settings", "Aggressive")},
      {{"setcli", kPort, "--activation", "Defensive"}, Data("00", "01:01:00", "NVRAM", "Defensive")},
  };
  for (const auto &s : steps) EXPECT_EQ(sb.plugin(Profile(s.words)).out, Text(s.shown)) << s.words.size();
}

TEST(ScmProfileE2E, OptionMatrixAndRefusalsWriteNothing) {
  Sandbox sb("scmprofile_refusals");
  sb.writeFleet(kFleet);
  const char kInvalid[] = "Failed, Invalid parameter";
  // The usage line follows an invalid parameter only; the other refusals end with the document.
  const std::string invalidSet = Error(kInvalid) + "Usage: set\r\n";
  // Option values are judged before the options are weighed against each other: restore with
  // Moderate is refused as mutually exclusive, but restore with Fastest as an invalid parameter.
  // Restore takes Driver_Settings and refuses NVRAM.
  const struct {
    std::vector<std::string> words;
    std::string doc;
  } cases[] = {
      {{"setcli", kPort, "-r", "NVRAM"}, invalidSet},
      {{"setcli", kPort, "-a"}, invalidSet},
      {{"setcli", kPort, "-r"}, invalidSet},
      {{"setcli", kPort, "-a", "Fastest"}, invalidSet},
      {{"setcli", kPort, "-r", "Driver_Settings", "-a", "Moderate"},
       Error("Failed, Restore and Activation command-line options are mutually exclusive")},
      {{"setcli", kPort, "-r", "Driver_Settings", "-a", "Fastest"}, invalidSet},
      {{"setcli", kNoScmPort, "-a", "Moderate"}, Error("Failed, Driver/Firmware does not support this feature")},
      {{"getcli", kNoProfilePort}, Error("Failed, NVRAM read failed")},
      {{"setcli", kFailingPort, "-a", "Moderate"}, Error("Failed, NVRAM update failed")},
      {{"setcli", kMaintenancePort, "-a", "Moderate"},
       Error("Failed, Command not supported when adapter port in maintenance mode")},
      {{"getcli", "FC_21:00:00:1d:7a:09:00:00"}, Error(kInvalid) + "Usage: get\r\n"},
  };
  for (const auto &c : cases) {
    std::string words;
    for (const auto &w : c.words) words += w + " ";
    EXPECT_EQ(sb.plugin(Profile(c.words)).out, c.doc) << words;
  }
  // Still the fleet's starting profile, so none of the refused sets on this port was stored.
  EXPECT_EQ(sb.plugin(Profile({"getcli", kPort})).out, Text(Data("00", "01:01:00", "NVRAM", "Moderate")));
  // The failed update left A/3 on the driver's defaults; Moderate, the policy asked for, must not
  // appear.
  EXPECT_EQ(sb.plugin(Profile({"getcli", kFailingPort})).out, Text(Data("03", "01:01:03", "Driver_Settings", "Monitor_Only")));
}

}  // namespace
