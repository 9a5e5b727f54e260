// The port statistics verbs as whole program runs: both counter sets in both
// output forms, the mode words, the reset as later processes and the prompt
// see it, and the refusals that leave the counters as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;

// Neither this identifier nor the ones for B and C further down is set in the fleet text. In all
// three the sixth byte goes with the adapter: 01 for A, 02 for B, 03 for C.
const char kPort[] = "FC_21:00:00:1d:7a:01:00:00";
const char kStars[] = "****************************************************\n";

// The first six numbers of a statistics line are the driver's counters and the next six the
// firmware's, both in the order they are printed. B and C stop at the seventh, so their link
// failure count is 5 and C's remaining firmware counters read 0. C's fault makes a reset fail
// while its counters can still be read.
const char kFleet[] = R"(
[adapter A]
[port A/0]
statistics = 1,2,3,4,5,6,7,8,9,10,11,4294967295
[adapter B]
driver_status_flags = 1
statistics = 0,0,0,0,0,0,5
[adapter C]
fault.SDGetPrivStatsEx = 0x20000074
statistics = 0,0,0,0,0,0,5
)";

const char kDriverData[] =
    "Controller Error Count: 1\n"
    "      Device Error Count: 2\n"
    "      IO Count: 3\n"
    "      Mega Bytes Count: 4\n"
    "      LIP Reset Count: 5\n"
    "      Interrupt Count: 6\n";
// The last counter is the largest 32-bit unsigned value, so a signed conversion on the way to the
// output would show up as -1.
const char kFirmwareData[] =
    "Link Failure Count: 7\n"
    "      Loss Of Sync Count: 8\n"
    "      Loss Of Signal Count: 9\n"
    "      Primitive Sequence Protocol Error Count: 10\n"
    "      Invalid Transmission Word Count: 11\n"
    "      Invalid CRC Count: 4294967295\n";

// The tail has to bring the other five counter lines, with their indent and final newline, because
// only the link failure line is built here.
std::string FirmwareData(uint32_t linkFailures, const char *tail) {
  return "Link Failure Count: " + std::to_string(linkFailures) + "\n" + tail;
}
const char kZeroTail[] =
    "      Loss Of Sync Count: 0\n"
    "      Loss Of Signal Count: 0\n"
    "      Primitive Sequence Protocol Error Count: 0\n"
    "      Invalid Transmission Word Count: 0\n"
    "      Invalid CRC Count: 0\n";

// The closing stars follow the data directly, so the data must end in a newline. Its first line
// has no indent because it continues the "Data: " line.
std::string TextDoc(const std::string &data) {
  return std::string(kStars) + "FCStatistics:\nMessage: Success\nFCStats: FCStatsList:\nData: " + data + kStars;
}

// The data goes in unescaped, which holds only while the counter text contains no markup
// characters. Its final newline stays inside the string element.
std::string XmlDoc(const std::string &data) {
  return "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"FCStatistics\">\n"
         "<field name=\"Message\">\n<string>Success</string></field>\n<field name=\"FCStats\">\n"
         "<list type=\"structure\">\n<structure typeName=\"FCStatsList\">\n<field name=\"Data\">\n<string>" +
         data +
         "</string></field>\n</structure>\n</list>\n</field>\n</structure>\n</output>\n";
}

// With no counters to list, the closing stars stand on the same line as "FCStats: ", and the usage
// line comes after them.
std::string GetErrorText(const char *message, const char *usage) {
  return std::string(kStars) + "FCStatistics:\nMessage: " + message + "\nFCStats: " + kStars + usage;
}

// Unlike GetErrorText this adds no usage line: only the invalid parameter refusals print one, and
// those callers append it themselves.
std::string ResetText(const char *message) {
  return std::string(kStars) + "ResetFCStatistics:\nMessage: " + message + "\n" + kStars;
}

std::vector<std::string> Stats(const std::vector<std::string> &words) {
  std::vector<std::string> argv = {"-t", "port", "-s", "stats"};
  argv.insert(argv.end(), words.begin(), words.end());
  return argv;
}

TEST(StatsE2E, BothSetsInBothForms) {
  Sandbox sb("stats_get");
  sb.writeFleet(kFleet);
  struct Case {
    const char *verb;
    const char *mode;
    std::string expected;
  } cases[] = {
      {"getcli", "Driver", TextDoc(kDriverData)},
      {"getcli", "Firmware", TextDoc(kFirmwareData)},
      {"get", "Driver", XmlDoc(kDriverData)},
      {"get", "Firmware", XmlDoc(kFirmwareData)},
  };
  for (const Case &c : cases) {
    auto r = sb.plugin(Stats({c.verb, kPort, c.mode}));
    EXPECT_EQ(r.out, c.expected) << c.verb << " " << c.mode;
    if (std::string(c.verb) == "get") {
      EXPECT_TRUE(hbatest::xmlWellFormed(r.out));
    }
  }
}

TEST(StatsE2E, ModeWordsAndIdentifiers) {
  Sandbox sb("stats_modes");
  sb.writeFleet(kFleet);
  // The usage line names "get" although the cases below run "getcli".
  const std::string invalid = GetErrorText("Failed, Invalid parameter", "Usage: get [port identifier] [Driver|Firmware]\r\n");
  // The mode is matched in any letter case but as a whole word, so "Drivers" fails. The identifier
  // must match exactly: upper-case hex digits or a lower-case prefix are refused, just like a port
  // the fleet does not have.
  struct Case {
    std::vector<std::string> words;
    std::string expected;
  } cases[] = {
      {{kPort, "dRiVeR"}, TextDoc(kDriverData)},
      {{kPort, "FIRMWARE"}, TextDoc(kFirmwareData)},
      {{kPort, "Drivers"}, invalid},
      {{kPort, ""}, invalid},
      {{kPort}, invalid},
      {{"FC_21:00:00:1D:7A:01:00:00", "Driver"}, invalid},
      {{"fc_21:00:00:1d:7a:01:00:00", "Driver"}, invalid},
      {{"FC_21:00:00:1d:7a:0f:00:00", "Driver"}, invalid},
  };
  for (const Case &c : cases) {
    std::vector<std::string> words = {"getcli"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    auto r = sb.plugin(Stats(words));
    EXPECT_EQ(r.out, c.expected) << (c.words.size() > 1 ? c.words[1] : c.words[0]);
  }
}

// Each plugin call is a process of its own, so a reset can only be seen through state the sandbox
// keeps between runs. The steps therefore depend on their order: the refusals need the counters
// still at 7 to 4294967295.
TEST(StatsE2E, ResetIsSeenByLaterProcessesAndRefusalsChangeNothing) {
  Sandbox sb("stats_reset");
  sb.writeFleet(kFleet);
  const std::string usage = "Usage: reset [port identifier]\r\n";
  // Only the firmware set is read back after a refusal, since that is the set a reset clears.
  const std::string untouched = TextDoc(kFirmwareData);
  // Refused requests first: the counters stay.
  struct Refusal {
    // "Driver" is a valid mode for get but not for reset, which takes the firmware mode alone and
    // insists on having it.
    std::vector<std::string> words;
    std::string expected;
  } refusals[] = {
      {{kPort, "Driver"}, ResetText("Failed, Invalid parameter") + usage},
      {{kPort}, ResetText("Failed, Invalid parameter") + usage},
      {{"FC_21:00:00:1D:7A:01:00:00", "Firmware"}, ResetText("Failed, Invalid parameter") + usage},
  };
  for (const Refusal &c : refusals) {
    std::vector<std::string> words = {"resetcli"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(sb.plugin(Stats(words)).out, c.expected);
    // Reading back inside the loop ties a changed counter to the request that changed it.
    EXPECT_EQ(sb.plugin(Stats({"getcli", kPort, "Firmware"})).out, untouched);
  }
  EXPECT_EQ(sb.plugin(Stats({"resetcli", kPort, "firmware"})).out, ResetText("Success"));
  EXPECT_EQ(sb.plugin(Stats({"getcli", kPort, "Firmware"})).out, TextDoc(FirmwareData(0, kZeroTail)));
  // The driver's counters are not the reset's.
  EXPECT_EQ(sb.plugin(Stats({"getcli", kPort, "Driver"})).out, TextDoc(kDriverData));
  // The counters are already zero here, and a second reset still answers with success.
  auto xml = sb.plugin(Stats({"reset", kPort, "Firmware"}));
  EXPECT_EQ(xml.out,
            "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"ResetFCStatistics\">\n"
            "<field name=\"Message\">\n<string>Success</string></field>\n</structure>\n</output>\n");
  EXPECT_TRUE(hbatest::xmlWellFormed(xml.out));
}

TEST(StatsE2E, MaintenanceModeAndAFailingResetKeepTheCounters) {
  Sandbox sb("stats_reset_refused");
  sb.writeFleet(kFleet);
  // A port in maintenance mode is not operational: discovery reads no
  // counters of it, so only the refusal is seen here.
  EXPECT_EQ(sb.plugin(Stats({"resetcli", "FC_21:00:00:1d:7a:02:00:00", "Firmware"})).out,
            ResetText("Failed, Command not supported when adapter port in maintenance mode"));
  const char kRefusing[] = "FC_21:00:00:1d:7a:03:00:00";
  EXPECT_EQ(sb.plugin(Stats({"resetcli", kRefusing, "Firmware"})).out, ResetText("Failed, Statistics clear error"));
  // The link failure count of 5 from the fleet must survive the failed reset; a 0 here would mean
  // the counters were cleared despite the error.
  EXPECT_EQ(sb.plugin(Stats({"getcli", kRefusing, "Firmware"})).out, TextDoc(FirmwareData(5, kZeroTail)));
}

// All three commands go through one process, so a second get answered from values remembered from
// the first would show 7 instead of 0.
TEST(StatsE2E, GetAfterResetAtThePromptShowsTheCountersAsTheyAre) {
  Sandbox sb("stats_prompt");
  sb.writeFleet(kFleet);
  sb.setEnv("HBACORE_NO_SLEEP=1");
  const std::string get = std::string("-t port -s stats getcli ") + kPort + " Firmware\n";
  auto r = sb.plugin({}, get + "-t port -s stats resetcli " + kPort + " Firmware\n" + get + "q\n");
  // The input is not echoed, so the output is one prompt before each answer and a fourth before
  // the "q" that ends the session.
  EXPECT_EQ(r.out, "$>" + TextDoc(kFirmwareData) + "$>" + ResetText("Success") + "$>" +
                       TextDoc(FirmwareData(0, kZeroTail)) + "$>");
}

TEST(StatsE2E, PortHelpListsTheChildrenInOrder) {
  Sandbox sb("stats_port_help");
  sb.writeFleet(kFleet);
  auto r = sb.plugin({"-t", "port", "help"});
  const char *names[] = {"list", "updatenvram", "help", "listcli", "updatenvramcli", "info", "stats", "dmi",
                         "vpd",       "hbaparams", "bbcr",         "fec",      "bootconfig", "bootconfigext",
                         "fwdump",    "beacon",   "scmstats",      "scmchk",   "scmprofile", "dportdiag",
                         "ctdiag",    "fcping",   "fcecho",        "rdp",      "loopback",   "rwbuffer"};
  std::string order;
  // The command list starts after the first blank line of the help text; the 4 added below skips
  // its two line ends.
  size_t at = r.out.find("\r\n\r\n");
  ASSERT_NE(at, std::string::npos) << r.out;
  for (size_t line = at + 4; line < r.out.size();) {
    size_t end = r.out.find("\r\n", line);
    if (end == std::string::npos) break;
    // The name ends at the first space or colon, so "stats       : use this..." adds "stats,".
    order += r.out.substr(line, r.out.find_first_of(" :", line) - line) + ",";
    line = end + 2;
  }
  // Joining the names in the same way lets one comparison catch a missing, extra or misplaced
  // command.
  std::string expected;
  for (const char *n : names) expected += std::string(n) + ",";
  EXPECT_EQ(order, expected);
  EXPECT_NE(r.out.find("stats       : use this command to get Zendar Fibre Chanel Port Statistics\r\n"),
            std::string::npos);
  auto stats = sb.plugin(Stats({"help"}));
  EXPECT_EQ(stats.out,
            "\r\nFollowing is the list of available commands in the port stats command mode.\r\n"
            "For detailed information of each command, please type 'command ?'\r\n"
            "All commands are case insensitive.\r\n\r\n"
            "get         : get Zendar Physical Port Statistics\r\n"
            "reset       : reset Zendar Physical Port Statistics\r\n"
            "help        : list of available commands\r\n"
            "getcli      : get Zendar Physical Port Statistics\r\n"
            "resetcli    : reset Zendar Physical Port Statistics\r\n");
}

}  // namespace
