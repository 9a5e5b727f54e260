// The scmstats and scmchk verbs as whole program runs: the counters of both
// driver generations, the clear as a later process sees it, the congestion
// state, the refusals before any read or clear, and a failure at the prompt
// that does not spoil the next command of the same process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;

const char kStars[] = "****************************************************\n";
// The fleet below gives its ports no names, so these constants spell out the ones the runs use:
// the byte after 7a tells the adapter (01 for A, 02 for B, 03 for C) and the last byte is the
// port's index, so A/1 is the name ending in 01:00:01.
const char kV2Port[] = "FC_21:00:00:1d:7a:01:00:00";
const char kV1Port[] = "FC_21:00:00:1d:7a:01:00:01";
const char kDisabledPort[] = "FC_21:00:00:1d:7a:01:00:02";
const char kMaintenancePort[] = "FC_21:00:00:1d:7a:01:00:03";
const char kDovoPort[] = "FC_21:00:00:1d:7a:02:00:00";
const char kOldFamilyPort[] = "FC_21:00:00:1d:7a:03:00:00";
// Well formed, but no adapter of the fleet has the 09 byte, so the lookup of this port fails.
const char kUnknownPort[] = "FC_21:00:00:1d:7a:09:00:00";

// Each counter of A/0 holds its own place in the list, so a counter shown under a wrong label
// gives a wrong number. The first holds 4294967296 instead, one more than 32 bits can carry, so a
// cut value would show. The 99s belong to a target behind the same port and must not turn up in
// the port's answer. C has the driver attributes of A/0 but another device, so its refusal rests
// on the adapter and not on the driver.
const char kFleet[] = R"(
[adapter A]
[port A/0]
driver_attributes = 0x04800000
scmr_statistics = 4294967296,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27
[target A/0/0]
scmr_statistics = 99,99,99,99,99,99,99,99,99,99,99,99,99,99,99,99,99,99,99,99,99,99,99,99,99,99,99
[port A/1]
driver_attributes = 0x00800000
statistics = 0,0,0,0,0,0,1,2,3,4,5,6,0,0,0,0,0,0,0,0,0,0,0,1,7,0
scm_current_events = 5
scm_link_integrity_event_type = 3
scm_link_integrity_event_threshold = 250
scm_delivery_notification = 2
scm_congestion_event_type = 9
scm_congestion_event_period = 100
scm_congestion_severity = 0xF7
[port A/2]
driver_attributes = 0x04800000
nvram_vars = 137:1
[port A/3]
driver_attributes = 0x04800000
driver_status_flags = 1
[adapter B]
device = 0x2281
driver_attributes = 0x84000000
scm_fabric_connection_flags = 7
scm_current_state = 1
scm_congestion_severity = 0xF1
scm_virtual_lane_state = 1
scm_seconds_since_last_event = 42
scm_link_integrity_events = 1
[adapter C]
device = 0x2532
driver_attributes = 0x04800000
)";

// The namespace word goes behind -s and the verb with its arguments follows, so one helper serves
// both scmstats and scmchk.
std::vector<std::string> Scm(const char *ns, const std::vector<std::string> &words) {
  std::vector<std::string> argv = {"-t", "port", "-s", ns};
  argv.insert(argv.end(), words.begin(), words.end());
  return argv;
}

// The first line has no indent because the caller puts it right behind "Data: " or an opening
// string tag; the others are indented by six spaces, the width of "Data: ". The state is fixed to
// Online, so this fits only ports expected to be up.
std::string PortLines(const char *wwnn, const char *wwpn, const char *portId) {
  return std::string("Node Name: ") + wwnn + "\n      Port Name: " + wwpn + "\n      Port Id: " + portId +
         "\n      Port State: Online\n";
}

// The closing stars follow the data with nothing between them, so the data must end in a line end
// of its own.
std::string TextDoc(const char *structure, const char *field, const char *list, const std::string &data) {
  return std::string(kStars) + structure + ":\nMessage: Success\n" + field + ": " + list + ":\nData: " + data + kStars;
}

// Carries the same data text as TextDoc, indents and line ends included. The data is inserted
// without escaping, so it must hold no markup characters.
std::string XmlDoc(const char *structure, const char *field, const char *list, const std::string &data) {
  return std::string("<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"") + structure +
         "\">\n<field name=\"Message\">\n<string>Success</string></field>\n<field name=\"" + field +
         "\">\n<list type=\"structure\">\n<structure typeName=\"" + list + "\">\n<field name=\"Data\">\n<string>" +
         data + "</string></field>\n</structure>\n</list>\n</field>\n</structure>\n</output>\n";
}

// A refusal leaves the list empty, and the closing stars then stand on the same line as the field
// name. Usage lines come after the whole document, so callers append them to the result.
std::string ErrorText(const char *structure, const char *field, const char *message) {
  return std::string(kStars) + structure + ":\nMessage: " + message + "\n" + field + ": " + kStars;
}

// The clear answers with a message and no list, so success and refusal share this one shape.
std::string ClearText(const char *message) {
  return std::string(kStars) + "HSCMStatisticsClear:\nMessage: " + message + "\n" + kStars;
}

// Builds the data expected for A/0 from labels in the order shown, paired by index with the places
// the counters have in the fleet's list. The 0 in the first table is no place: it marks the first
// counter, whose value is 4294967296. For example, Throttled Up Count comes fourth on screen but
// shows 5, the fifth counter of the list.
std::string V2Data() {
  const char *mitigation[] = {"Congestion Alarm Count", "Congestion Warning Count", "Cleared Congestion Count",
                              "Throttled Up Count",     "Throttled Down Count",     "Bottomed Out Count",
                              "Returned Busy Count"};
  // Counter numbers of the delivery order in the order shown.
  const unsigned mitigationValues[] = {0, 2, 3, 5, 4, 7, 6};
  // Labels and numbers are matched by index alone, so a new counter needs an entry in both arrays
  // and a higher bound in the loop below.
  const char *notifications[] = {
      "Link Failure Count",           "Link Unknown Event Count",       "Loss Of Sync Count",
      "Loss Of Signal Count",         "Link Device Specific Event Count", "Primitive Sequence Protocol Error Count",
      "Invalid Transmission Word Count", "Invalid CRC Count",           "Link Uncorrectable FEC Count",
      "Delivery Failure Unknown Count", "Delivery Timeout Count",       "Delivery Unable To Route Count",
      "Delivery Failure Device Specific Count", "Congestion Clear Count", "Congestion Lost Credit Count",
      "Congestion Credit Stall Count", "Congestion Oversubscription Count", "Congestion Device Specific Count"};
  // The order shown leaves the delivery order twice: the device specific link event takes 15 ahead
  // of 12, and the uncorrectable FEC count takes 27, the last of the list. Counters 25 and 26 are
  // not shown at all.
  const unsigned notificationValues[] = {8, 9, 10, 11, 15, 12, 13, 14, 27, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  const std::string dash = "      -----------------------------------\n";
  std::string data = PortLines("20:00:00:1d:7a:01:00:00", "21:00:00:1d:7a:01:00:00", "01:01:00") + dash +
                     "      Congestion Mitigation\n" + dash;
  for (size_t i = 0; i < 7; ++i)
    data += std::string("      ") + mitigation[i] + ": " +
            (mitigationValues[i] == 0 ? std::string("4294967296") : std::to_string(mitigationValues[i])) + "\n";
  // The space before the line end after "Impact" is part of the answer; the comparison covers the
  // whole document, so trimming it would fail the test.
  data += dash + "      Rx Fabric Performance Impact \n      Notifications\n" + dash;
  for (size_t i = 0; i < 18; ++i)
    data += std::string("      ") + notifications[i] + ": " + std::to_string(notificationValues[i]) + "\n";
  return data;
}

// The data expected for A/1 after its port lines. Event value 5 gives two names, Congestion and
// Link Integrity, and congestion type 9 comes out as Reserved. The two congestion counts come from
// the end of the statistics list, 0,1,7,0, read as pairs with the low half first: 0 + 1 *
// 4294967296 for the alarms and 7 + 0 for the warnings.
const char kV1Data[] =
    "      Congestion Notification: Congestion, Link Integrity\n"
    "      Link Event Type: Loss Of Signal\n"
    "      Link Event Threshold: 250 (ms)\n"
    "      Link Failure Count: 1\n"
    "      Loss Of Sync Count: 2\n"
    "      Loss Of Signal Count: 3\n"
    "      Primitive Sequence Protocol Error Count: 4\n"
    "      Invalid Transmission Word Count: 5\n"
    "      Invalid CRC Count: 6\n"
    "      Delivery Notification: Unable To Route\n"
    "      Congestion Event Type: Reserved\n"
    "      Congestion Event Period: 100 (ms)\n"
    "      Congestion Severity: Alarm\n"
    "      Congestion Alarm Count: 4294967296\n"
    "      Congestion Warning Count: 7\n";

// Structure, field and list names of one namespace, passed together and in this order to TextDoc
// and XmlDoc; ErrorText takes the first two.
const char kStats[] = "PortHSCMStatistics", kStatsField[] = "Port HSCM Stats", kStatsList[] = "PortHSCMStatsList";
const char kChk[] = "PortHSCMInformation", kChkField[] = "Port HSCM Status", kChkList[] = "PortHSCMStatusList";

// Both verbs are run on both ports, so a difference between the text and the XML answer can't hide
// in one generation. Reads change no counters, which lets the four cases share one sandbox.
TEST(ScmE2E, CountersOfBothGenerations) {
  Sandbox sb("scm_get");
  sb.writeFleet(kFleet);
  const std::string v1 = PortLines("20:00:00:1d:7a:01:00:01", "21:00:00:1d:7a:01:00:01", "01:01:01") + kV1Data;
  const struct {
    const char *verb, *port;
    std::string doc;
  } cases[] = {
      {"getcli", kV2Port, TextDoc(kStats, kStatsField, kStatsList, V2Data())},
      {"get", kV2Port, XmlDoc(kStats, kStatsField, kStatsList, V2Data())},
      {"getcli", kV1Port, TextDoc(kStats, kStatsField, kStatsList, v1)},
      {"get", kV1Port, XmlDoc(kStats, kStatsField, kStatsList, v1)},
  };
  for (const auto &c : cases) {
    auto r = sb.plugin(Scm("scmstats", {c.verb, c.port}));
    EXPECT_EQ(r.out, c.doc) << c.verb << " " << c.port;
    // Only get answers in XML; the getcli text would not parse.
    if (std::string(c.verb) == "get") {
      EXPECT_TRUE(hbatest::xmlWellFormed(r.out));
    }
  }
}

// The cases share one sandbox on purpose: had a refused clear got through, the read at the end
// would show it.
TEST(ScmE2E, RefusalsReadAndClearNothing) {
  Sandbox sb("scm_refusals");
  sb.writeFleet(kFleet);
  // Usage lines end in a carriage return and line feed, unlike the documents before them, and
  // follow only the invalid parameter answers.
  const char kUsageGet[] = "Usage: get [port identifier]\r\n";
  // A/1 shows that support is judged per verb: its counters can be read, as the test above does,
  // while the clear and scmchk are refused. The port with the feature disabled is refused for
  // reads and clears alike.
  const struct {
    const char *ns, *verb, *port;
    std::string doc;
  } cases[] = {
      {"scmstats", "getcli", kUnknownPort,
       ErrorText(kStats, kStatsField, "Failed, Invalid parameter") + kUsageGet},
      {"scmstats", "clearcli", kUnknownPort, ClearText("Failed, Invalid parameter") + "Usage: clear [port identifier]\r\n"},
      {"scmstats", "getcli", kOldFamilyPort, ErrorText(kStats, kStatsField, "Failed, Feature not supported for this adapter")},
      {"scmstats", "clearcli", kV1Port, ClearText("Failed, Driver/Firmware does not support this feature")},
      {"scmstats", "getcli", kDisabledPort, ErrorText(kStats, kStatsField, "Failed, Feature disabled on the port")},
      {"scmstats", "clearcli", kDisabledPort, ClearText("Failed, Feature disabled on the port")},
      {"scmstats", "clearcli", kMaintenancePort,
       ClearText("Failed, Command not supported when adapter port in maintenance mode")},
      {"scmchk", "getcli", kV1Port, ErrorText(kChk, kChkField, "Failed, Driver/Firmware does not support this feature")},
      {"scmchk", "getcli", kDisabledPort, ErrorText(kChk, kChkField, "Failed, Feature disabled on the port")},
      {"scmchk", "getcli", kUnknownPort, ErrorText(kChk, kChkField, "Failed, Invalid parameter") + kUsageGet},
  };
  for (const auto &c : cases) EXPECT_EQ(sb.plugin(Scm(c.ns, {c.verb, c.port})).out, c.doc) << c.ns << " " << c.verb << " " << c.port;
  // In XML the refused answer keeps its list element, only empty, and no usage line follows it as
  // it does for getcli.
  const std::string xml = sb.plugin(Scm("scmstats", {"get", kUnknownPort})).out;
  EXPECT_EQ(xml, "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"PortHSCMStatistics\">\n"
                 "<field name=\"Message\">\n<string>Failed, Invalid parameter</string></field>\n"
                 "<field name=\"Port HSCM Stats\">\n<list type=\"structure\">\n</list>\n</field>\n</structure>\n"
                 "</output>\n");
  EXPECT_TRUE(hbatest::xmlWellFormed(xml));
  // The refused clears left the counters as they were.
  EXPECT_EQ(sb.plugin(Scm("scmstats", {"getcli", kV1Port})).out.find("Congestion Warning Count: 7\n") ==
                std::string::npos,
            false);
}

// Each plugin call is a run of its own, so the zeros read after the clear must come from state
// kept in the sandbox and not from memory.
TEST(ScmE2E, ClearHoldsForLaterProcesses) {
  Sandbox sb("scm_clear");
  sb.writeFleet(kFleet);
  EXPECT_EQ(sb.plugin(Scm("scmstats", {"clearcli", kV2Port})).out, ClearText("Success"));
  const std::string doc = sb.plugin(Scm("scmstats", {"getcli", kV2Port})).out;
  // These two are the first and the last counter of the delivery order, so a clear that stopped
  // short of either end would show.
  EXPECT_NE(doc.find("      Congestion Alarm Count: 0\n"), std::string::npos) << doc;
  EXPECT_NE(doc.find("      Link Uncorrectable FEC Count: 0\n"), std::string::npos) << doc;
  // Before the clear the counters 10 to 19 all match this text; afterwards no count may start with
  // a 1.
  EXPECT_EQ(doc.find("Count: 1"), std::string::npos) << doc;
  const std::string xml = sb.plugin(Scm("scmstats", {"clear", kV2Port})).out;
  EXPECT_EQ(xml, "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"HSCMStatisticsClear\">\n"
                 "<field name=\"Message\">\n<string>Success</string></field>\n</structure>\n</output>\n");
}

// B has its congestion keys set in the fleet, while A/0 has none, so the second document shows
// what a port without events answers.
TEST(ScmE2E, CongestionState) {
  Sandbox sb("scm_state");
  sb.writeFleet(kFleet);
  // The keys of B traced to the lines: state 1 is Congested, severity 0xF1 is Warning where the
  // 0xF7 of A/1 gives Alarm, and the one link integrity event is shown as Yes and not as a count.
  const std::string dovo = PortLines("20:00:00:1d:7a:02:00:00", "21:00:00:1d:7a:02:00:00", "01:02:00") +
                           "      Congestion Current State: Congested\n"
                           "      Congestion Severity: Warning\n"
                           "      Link Integrity Events: Yes\n"
                           "      Delivery Notification Events: No\n"
                           "      Seconds Since Last Event: 42\n"
                           "      Fabric Connection Flags: RDF Completed (Brocade)\n"
                           "      Virtual Lane: Operational\n"
                           "      I/O Throttling: Disabled\n";
  // Neither port has a throttling key, yet the last lines differ: None here, Disabled for B.
  const std::string sarnick = PortLines("20:00:00:1d:7a:01:00:00", "21:00:00:1d:7a:01:00:00", "01:01:00") +
                              "      Congestion Current State: Healthy\n"
                              "      Congestion Severity: None\n"
                              "      Link Integrity Events: No\n"
                              "      Delivery Notification Events: No\n"
                              "      Seconds Since Last Event: 0\n"
                              "      Fabric Connection Flags: RDF Reject\n"
                              "      Virtual Lane: Disabled\n"
                              "      I/O Throttling: None\n";
  EXPECT_EQ(sb.plugin(Scm("scmchk", {"getcli", kDovoPort})).out, TextDoc(kChk, kChkField, kChkList, dovo));
  EXPECT_EQ(sb.plugin(Scm("scmchk", {"getcli", kV2Port})).out, TextDoc(kChk, kChkField, kChkList, sarnick));
  const std::string xml = sb.plugin(Scm("scmchk", {"get", kDovoPort})).out;
  EXPECT_EQ(xml, XmlDoc(kChk, kChkField, kChkList, dovo));
  EXPECT_TRUE(hbatest::xmlWellFormed(xml));
}

TEST(ScmE2E, HelpAndUsage) {
  Sandbox sb("scm_help");
  sb.writeFleet(kFleet);
  // The question mark stands where the port name would, and the answer is the usage alone, with no
  // document around it; it names the verb as clear even when clearcli was asked.
  EXPECT_EQ(sb.plugin(Scm("scmstats", {"clearcli", "?"})).out, "Usage: clear [port identifier]\r\n");
  const std::string help = sb.plugin(Scm("scmchk", {"help"})).out;
  EXPECT_EQ(help,
            "\r\nFollowing is the list of available commands in the port scmchk command mode.\r\nFor detailed "
            "information of each command, please type 'command ?'\r\nAll commands are case insensitive.\r\n\r\n"
            "get         : get Zendar Physical Port SAN Congetstion information\r\n"
            "help        : list of available commands\r\n"
            "getcli      : get Zendar Physical Port SCM information\r\n");
}

// Run without arguments, the program takes its commands from standard input until q. The failing
// port has to come first, since the test is about what the failure leaves behind for the command
// after it.
TEST(ScmE2E, AFailureAtThePromptDoesNotStopTheNextList) {
  Sandbox sb("scm_prompt");
  sb.writeFleet(kFleet);
  sb.setEnv("HBACORE_NO_SLEEP=1");
  const std::string input = std::string("-t port -s scmstats getcli ") + kMaintenancePort +
                            "\n-t port -s scmstats getcli " + kV2Port + "\nq\n";
  const std::string out = sb.plugin({}, input).out;
  EXPECT_NE(out.find("Message: Failed, Command not supported when adapter port in maintenance mode\n"),
            std::string::npos)
      << out;
  // The whole successful document must appear in one piece, so text left over from the failed
  // command inside it would break the match.
  EXPECT_NE(out.find(TextDoc(kStats, kStatsField, kStatsList, V2Data())), std::string::npos) << out;
}

}  // namespace
