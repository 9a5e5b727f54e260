// The per-target link speed, link statistics and congestion verbs run as
// whole programs against fleets of their own: exact documents in both
// forms, the speed table with clamping, the set refusals before any library
// call, a set read back by a later run, the statistics with a scripted
// failure, both congestion layouts and the order of the congestion checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;

// Frames the text documents at both ends; in error documents it directly follows the list field's
// colon and space.
const char kStars[] = "****************************************************\n";

// The three names that vary between the verbs' documents; Doc supplies the rest. The pointers
// refer to string literals, so copies and references stay valid throughout the run.
struct Names {
  const char *structure, *listField, *entry;
};
// One set for each command namespace: iidma, stats, scmstats and scmchk, in this order. The list
// field contains spaces, while the structure and entry names do not.
const Names kIIDMA = {"TargetIIDMAInformation", "Target IIDMA Info", "TargetIIDMAInfoList"};
const Names kStats = {"TargetStatistics", "Target Stats", "TargetStatsList"};
const Names kScmStats = {"TargetHSCMStatistics", "Target HSCM Stats", "TargetHSCMStatsList"};
const Names kScmChk = {"TargetHSCMInformation", "Target HSCM Status", "TargetHSCMStatusList"};

// The per-target document; data null gives the error form.
std::string Doc(int mode, const Names &n, const std::string &message, const std::string *data = nullptr) {
  // Mode 1 is XML, anything else text. Message and data are inserted without escaping, which is
  // enough here because the expected values hold no markup characters.
  if (mode == 1) {
    std::string d = std::string("<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"") +
                    n.structure + "\">\n<field name=\"Message\">\n<string>" + message +
                    "</string></field>\n<field name=\"" + n.listField + "\">\n<list type=\"structure\">\n";
    // The list element is written with or without data, so a failure shows an empty list, not a
    // missing one.
    if (data)
      d += std::string("<structure typeName=\"") + n.entry + "\">\n<field name=\"Data\">\n<string>" + *data +
           "</string></field>\n</structure>\n";
    return d + "</list>\n</field>\n</structure>\n</output>\n";
  }
  std::string d = std::string(kStars) + n.structure + ":\nMessage: " + message + "\n" + n.listField + ": ";
  // The data has to end in a newline so that the closing stars start a line of their own.
  if (data) d += std::string(n.entry) + ":\nData: " + *data;
  return d + kStars;
}

// Target t of port p of adapter a (a byte of its own in every name).
std::string Wwpn(int a, int p, int t) {
  // For example, Wwpn(0x0a, 0, 3) gives 50:00:00:00:00:0a:00:03. Names built this way do not
  // collide between adapters, ports and targets as long as each number fits in one byte.
  char s[32];
  snprintf(s, sizeof s, "50:00:00:00:00:%02x:%02x:%02x", a, p, t);
  return s;
}
// Builds the identifier the commands take: Id(0x0a, 0, 3) is
// FC_21:00:00:00:00:00:0a:00_Target_50:00:00:00:00:0a:00:03. The port part must match the wwpn
// that Port writes. It does not require the target to exist, which the refusal cases use with
// target 9.
std::string Id(int a, int p, int t) {
  char s[48];
  snprintf(s, sizeof s, "FC_21:00:00:00:00:00:%02x:%02x_Target_", a, p);
  return s + Wwpn(a, p, t);
}
// The extra keys are whole lines ending in newlines; they belong to this section because they come
// before the next bracketed header. The adapter number is written in hex in the header and the
// port number in decimal.
std::string Port(int a, int p, const std::string &keys = "") {
  char s[160];
  snprintf(s, sizeof s, "[port %02x/%d]\nwwnn = 20:00:00:00:00:00:%02x:%02x\nwwpn = 21:00:00:00:00:00:%02x:%02x\n", a, p,
           a, p, a, p);
  return s + keys;
}
// The index t places the target in the fleet and in its names, while number becomes its target_id.
// Keeping them apart lets a test notice an answer that shows the index in place of the configured
// number.
std::string Target(int a, int p, int t, int number, const std::string &keys = "") {
  char s[200];
  snprintf(s, sizeof s,
           "[target %02x/%d/%d]\nwwnn = 58:00:00:00:00:%02x:%02x:%02x\nwwpn = %s\nport_id = %02x%02x%02x\ntarget_id = %d\n",
           a, p, t, a, p, t, Wwpn(a, p, t).c_str(), a, p, t, number);
  return s + keys;
}
// Takes the same arguments as Target and gives the lines its section should produce; a change in
// one needs the same change in the other. The first line has no indent because it follows "Data:
// ".
std::string Identity(int a, int p, int t, int number) {
  char s[200];
  snprintf(s, sizeof s,
           "Node Name: 58:00:00:00:00:%02x:%02x:%02x\n      Port Name: %s\n      Port Id: %02x:%02x:%02x\n"
           "      Target Number: %d\n",
           a, p, t, Wwpn(a, p, t).c_str(), a, p, t, number);
  return s;
}

// The position in this table is the target index on port 0 of the speed fleet, and shown in
// SpeedsShownClampedToThePort lists the expected words in the same order.
const int kSpeeds[] = {1, 2, 4, 8, 10, 16, 32, 64, 128};
const char kBothSpeedFaults[] =
    "fault.SDGetTargetIDMALinkSpeed = 0x20000074\nfault.SDSetTargetIDMALinkSpeed = 0x20000074\n";

// Adapter 0x0a (family with per-target speeds): port 0 with 4, 8 and 16
// Gb/s and one target per speed, numbered backwards; port 1 with no speed
// bit; port 2 up to 64 Gb/s; port 3 refusing both speed calls; virtual
// port 4; port 5 refusing the set only. Adapter 0x0c is converged.
std::string SpeedFleet() {
  // The ports with both speed faults reveal a call made too early: a check that should refuse
  // first would otherwise be hidden behind a read or set failure message.
  std::string f = "[adapter 0a]\ndevice = 0x2261\n" + Port(0x0a, 0, "supported_speeds = 4,8,16\n");
  // Numbering backwards gives target 0 the number 8 and target 8 the number 0, so index and number
  // agree at target 4 alone.
  for (int t = 0; t < 9; ++t) f += Target(0x0a, 0, t, 8 - t, "link_speed = " + std::to_string(kSpeeds[t]) + "\n");
  f += Port(0x0a, 1, "supported_speeds =\n") + Target(0x0a, 1, 0, 0, "link_speed = 8\n");
  f += Port(0x0a, 2, "supported_speeds = 16,32,64\n") + Target(0x0a, 2, 0, 0, "link_speed = 64\n") +
       Target(0x0a, 2, 1, 1, "link_speed = 16\n");
  f += Port(0x0a, 3, std::string("supported_speeds = 4,8,16\n") + kBothSpeedFaults) +
       Target(0x0a, 3, 0, 0, "link_speed = 8\n");
  // The virtual port also fails both calls, so its expected refusal shows that the port kind is
  // checked before a speed is read.
  f += Port(0x0a, 4, std::string("kind = npiv\nparent = 0\n") + kBothSpeedFaults) + Target(0x0a, 4, 0, 0);
  // Reading works here and setting does not, which allows a test of a set that is not needed as
  // well as one that fails.
  f += Port(0x0a, 5, "supported_speeds = 4,8,16\nfault.SDSetTargetIDMALinkSpeed = 0x20000074\n") +
       Target(0x0a, 5, 0, 0, "link_speed = 8\n");
  f += "[adapter 0c]\ndevice = 0x8021\n" + Port(0x0c, 0, kBothSpeedFaults) + Target(0x0c, 0, 0, 0);
  return f;
}

// Both get and a successful set answer with this data, so the tests use it for either verb.
std::string SpeedData(int a, int p, int t, int number, const std::string &word) {
  return Identity(a, p, t, number) + "      Target Maximum Link Speed: " + word + "\n";
}

// The namespace goes after -v and the verb after it; the identifier and any speed follow as the
// remaining words.
std::vector<std::string> Words(const char *ns, const char *verb, const std::vector<std::string> &rest) {
  std::vector<std::string> argv = {"-t", "target", "-v", ns, verb};
  argv.insert(argv.end(), rest.begin(), rest.end());
  return argv;
}

// The text form, then the XML form of the same command; usage the line the
// text verb prints after a refused parameter.
void ExpectBoth(const Sandbox &sb, const char *ns, const char *verb, const std::vector<std::string> &rest,
                const Names &n, const std::string &message, const std::string *data, const std::string &usage = "") {
  // The label for failure messages guards against an empty word list, because rest[0] would then
  // be out of range.
  const std::string what = std::string(ns) + " " + verb + " " + (rest.empty() ? "" : rest[0]);
  // The text verb is the XML verb with "cli" added: get becomes getcli. Usage is expected after
  // the text document but not after the XML one.
  EXPECT_EQ(sb.plugin(Words(ns, (std::string(verb) + "cli").c_str(), rest)).out, Doc(2, n, message, data) + usage)
      << what;
  // The command really runs a second time. For set, this helper is therefore used with refusals,
  // while successful sets are run one by one in SetReadBackByALaterRun.
  auto xml = sb.plugin(Words(ns, verb, rest));
  EXPECT_EQ(xml.out, Doc(1, n, message, data)) << what;
  EXPECT_TRUE(hbatest::xmlWellFormed(xml.out)) << what;
}

TEST(TargetLinkE2E, SpeedsShownClampedToThePort) {
  Sandbox sb("target_link_get");
  sb.writeFleet(SpeedFleet());
  // The port's top speed is 16. Targets at 32 and 64 are shown as 16_Gbps, while 1, 2 and 10 stay
  // as they are although the port does not list them: clamping looks at the top speed alone. The
  // value 128 is Unknown, not clamped.
  const char *shown[] = {"1_Gbps", "2_Gbps", "4_Gbps", "8_Gbps", "10_Gbps", "16_Gbps", "16_Gbps", "16_Gbps", "Unknown"};
  for (int t = 0; t < 9; ++t) {
    const std::string data = SpeedData(0x0a, 0, t, 8 - t, shown[t]);
    ExpectBoth(sb, "iidma", "get", {Id(0x0a, 0, t)}, kIIDMA, "Success", &data);
  }
  // A port without speeds gives Unknown even though its target is set to 8. The port that goes up
  // to 64 shows that 16 is a limit of port 0, not of the verb.
  const std::string none = SpeedData(0x0a, 1, 0, 0, "Unknown"), top = SpeedData(0x0a, 2, 0, 0, "64_Gbps");
  ExpectBoth(sb, "iidma", "get", {Id(0x0a, 1, 0)}, kIIDMA, "Success", &none);
  ExpectBoth(sb, "iidma", "get", {Id(0x0a, 2, 0)}, kIIDMA, "Success", &top);
  ExpectBoth(sb, "iidma", "get", {Id(0x0a, 3, 0)}, kIIDMA, "Failed, IIDMA read failed", nullptr);
  ExpectBoth(sb, "iidma", "get", {Id(0x0a, 4, 0)}, kIIDMA, "Failed, Feature not supported for virtual port", nullptr);
  // Target 9 is not in the fleet. Unlike the read failure and the virtual port refusal above, a
  // bad identifier brings the usage line in text form.
  ExpectBoth(sb, "iidma", "get", {Id(0x0a, 0, 9)}, kIIDMA, "Failed, Invalid parameter", nullptr,
             "Usage: get [port identifier]\r\n");
}

// Covers the checks made before a speed is set. Ports 3 and 4 of adapter 0x0a and the port of 0x0c
// fail both speed calls, so reaching the library would change the message.
TEST(TargetLinkE2E, SetRefusalsMakeNoLibraryCall) {
  Sandbox sb("target_link_refused");
  sb.writeFleet(SpeedFleet());
  const std::string usage = "Usage: set [target identifier] [1_Gbps|2_Gbps|4_Gbps|8_Gbps|10_Gbps|16_Gbps|32_Gbps|64_Gbps]\r\n";
  // The rows fix an order of checks. On the converged adapter even the word "fast" gets the
  // read-only message, so the adapter is checked before the word. On port 3, 10_Gbps is refused
  // although it lies between supported speeds: a set needs an exact match, where the display
  // merely clamps.
  const struct {
    std::vector<std::string> words;
    const char *message;
    std::string usage;
  } cases[] = {
      {{Id(0x0a, 4, 0), "8_Gbps"}, "Failed, Feature not supported for virtual port", ""},
      {{Id(0x0c, 0, 0), "8_Gbps"}, "Failed, Read-Only feature for this adapter", ""},
      {{Id(0x0c, 0, 0), "fast"}, "Failed, Read-Only feature for this adapter", ""},
      {{Id(0x0a, 3, 0), "10_Gbps"}, "Failed, Speed not supported for this adapter", ""},
      {{Id(0x0a, 3, 0), "32_Gbps"}, "Failed, Speed not supported for this adapter", ""},
      {{Id(0x0a, 1, 0), "1_Gbps"}, "Failed, Speed not supported for this adapter", ""},
      {{Id(0x0a, 3, 0), "fast"}, "Failed, Invalid parameter", usage},
      {{Id(0x0a, 3, 0)}, "Failed, Invalid parameter", usage},
      {{"FC_21:00:00:00:00:00:0a:03", "8_Gbps"}, "Failed, Invalid parameter", usage},
      {{"help"}, "Failed, Unknown", usage},
  };
  // The usage is empty for refusals by port, adapter or speed, and present where the words
  // themselves could not be used.
  for (const auto &c : cases) ExpectBoth(sb, "iidma", "set", c.words, kIIDMA, c.message, nullptr, c.usage);
}

TEST(TargetLinkE2E, SetReadBackByALaterRun) {
  Sandbox sb("target_link_set");
  sb.writeFleet(SpeedFleet());
  const std::string set32 = SpeedData(0x0a, 2, 1, 1, "32_Gbps");
  // The speed word is accepted in lower case, and the answer already shows the new speed.
  EXPECT_EQ(sb.plugin(Words("iidma", "setcli", {Id(0x0a, 2, 1), "32_gbps"})).out, Doc(2, kIIDMA, "Success", &set32));
  // This is a new run of the program, so the speed must have been kept outside the process that
  // set it.
  EXPECT_EQ(sb.plugin(Words("iidma", "get", {Id(0x0a, 2, 1)})).out, Doc(1, kIIDMA, "Success", &set32));
  // The other target of the port keeps its speed.
  const std::string other = SpeedData(0x0a, 2, 0, 0, "64_Gbps");
  // Guards against a set that is applied to the whole port and not to the one target.
  EXPECT_EQ(sb.plugin(Words("iidma", "getcli", {Id(0x0a, 2, 0)})).out, Doc(2, kIIDMA, "Success", &other));
  // A port refusing the set: the speed it already runs at needs none.
  const std::string same = SpeedData(0x0a, 5, 0, 0, "8_Gbps");
  // The set call would fail on this port, so success here proves that the call is skipped when the
  // speed is unchanged.
  EXPECT_EQ(sb.plugin(Words("iidma", "setcli", {Id(0x0a, 5, 0), "8_Gbps"})).out, Doc(2, kIIDMA, "Success", &same));
  // With a different speed the call is made and its failure is reported, without a usage line
  // since the words were valid.
  EXPECT_EQ(sb.plugin(Words("iidma", "setcli", {Id(0x0a, 5, 0), "4_Gbps"})).out,
            Doc(2, kIIDMA, "Failed, IIDMA set failed"));
  // A failed set must leave the old speed of 8 in place.
  EXPECT_EQ(sb.plugin(Words("iidma", "getcli", {Id(0x0a, 5, 0)})).out, Doc(2, kIIDMA, "Success", &same));
}

TEST(TargetLinkE2E, LinkStatistics) {
  Sandbox sb("target_link_stats");
  // The statistics lists start with six other counters. The nines of target 1 and the zeros of the
  // virtual port's target fill those places; a nine in the answer would mean reading started too
  // early.
  sb.writeFleet("[adapter 0a]\ndevice = 0x2261\n" + Port(0x0a, 0) + Target(0x0a, 0, 0, 4) +
                Target(0x0a, 0, 1, 5, "statistics = 9,9,9,9,9,9,4294967295,1,2,3,4,5,6\n") +
                Target(0x0a, 0, 2, 6, "fault.SDGetPortStatisticsFC = 0x2000006F\n") +
                Port(0x0a, 1, "kind = npiv\n") + Target(0x0a, 1, 0, 0, "statistics = 0,0,0,0,0,0,7\n"));
  // Expects six values in label order, the seventh to twelfth entries of the configured list. For
  // target 1 these are 4294967295, 1, 2, 3, 4 and 5; the trailing 6 is not shown.
  auto data = [](int p, int t, int number, const std::vector<unsigned long> &v) {
    const char *labels[] = {"Link Failure Count",          "Loss Of Sync Count",
                            "Loss Of Signal Count",        "Primitive Sequence Protocol Error Count",
                            "Invalid Transmission Word Count", "Invalid CRC Count"};
    std::string d = Identity(0x0a, p, t, number);
    for (size_t i = 0; i < 6; ++i) d += std::string("      ") + labels[i] + ": " + std::to_string(v[i]) + "\n";
    return d;
  };
  // The value 4294967295 is the largest a 32-bit unsigned counter holds, so a signed conversion on
  // the way would show up as -1. A target without a statistics key reads as zeros.
  const std::string zero = data(0, 0, 4, {0, 0, 0, 0, 0, 0}), full = data(0, 1, 5, {4294967295, 1, 2, 3, 4, 5}),
                    vport = data(1, 0, 0, {7, 0, 0, 0, 0, 0});
  ExpectBoth(sb, "stats", "get", {Id(0x0a, 0, 0)}, kStats, "Success", &zero);
  ExpectBoth(sb, "stats", "get", {Id(0x0a, 0, 1)}, kStats, "Success", &full);
  // Statistics work through a virtual port, unlike the speed verbs.
  ExpectBoth(sb, "stats", "get", {Id(0x0a, 1, 0)}, kStats, "Success", &vport);
  ExpectBoth(sb, "stats", "get", {Id(0x0a, 0, 2)}, kStats, "Failed, Statistics read error", nullptr);
  // A question mark followed by other text is an ordinary bad identifier, not a request for the
  // usage line.
  ExpectBoth(sb, "stats", "get", {"?x"}, kStats, "Failed, Invalid parameter", nullptr, "Usage: get [port identifier]\r\n");
}

// Adapter 0x0b: first driver generation; 0x0d: second generation, with a
// virtual port (1) and a port with the feature disabled (2); 0x0e: the
// virtual-lane family; 0x0f: a family without congestion management.
std::string CongestionFleet() {
  // Each counter holds its own position from 0 to 27, so an expected number in the first layout
  // tells directly which counter was read.
  std::string stats = "statistics = ";
  for (int i = 0; i < 28; ++i) stats += std::to_string(i) + (i < 27 ? "," : "\n");
  // The second layout's list counts from 1, so here a value is the position counted from one: the
  // third entry is 3.
  std::string scmr = "scmr_statistics = ";
  for (int i = 1; i <= 27; ++i) scmr += std::to_string(i) + (i < 27 ? "," : "\n");
  // Adapter 0x0a has no driver attributes, and 0x0f has those of the second generation on a family
  // without the feature. Together they separate the driver check from the adapter check. On 0x0d,
  // port 2 is an ordinary port except for the nvram_vars key that turns the feature off.
  return "[adapter 0a]\ndevice = 0x2261\n" + Port(0x0a, 0) + Target(0x0a, 0, 0, 0) +
         "[adapter 0b]\ndevice = 0x2261\ndriver_attributes = 0x00800000\n" + Port(0x0b, 0) +
         Target(0x0b, 0, 0, 3,
                stats + "scm_flags = 0x000E\nli_event_type = 3\nli_threshold = 250\ndelivery_reason = 2\n"
                        "pc_event_type = 15\npc_period = 4294967295\n") +
         Target(0x0b, 0, 1, 4, "scm_flags = 0x0001\nli_event_type = 7\ndelivery_reason = 3\npc_event_type = 4\n") +
         "[adapter 0d]\ndevice = 0x2261\ndriver_attributes = 0x04800000\n" + Port(0x0d, 0) +
         Target(0x0d, 0, 0, 1,
                scmr + "congestion_state = 1\nli_events = 1\nseconds_since_event = 42\nio_throttle_state = 2\n") +
         Port(0x0d, 1, "kind = npiv\n") + Target(0x0d, 1, 0, 0) + Port(0x0d, 2, "nvram_vars = 137:1\n") +
         Target(0x0d, 2, 0, 0) + "[adapter 0e]\ndevice = 0x2281\ndriver_attributes = 0xC4000000\n" + Port(0x0e, 0) +
         Target(0x0e, 0, 0, 0) + "[adapter 0f]\ndevice = 0x2532\ndriver_attributes = 0x04800000\n" + Port(0x0f, 0) +
         Port(0x0f, 1, "kind = npiv\n") + Target(0x0f, 1, 0, 0);
}

TEST(TargetLinkE2E, CongestionStatisticsBothLayouts) {
  Sandbox sb("target_link_scmstats");
  sb.writeFleet(CongestionFleet());
  // The loop runs over the labels, so values must have at least as many entries.
  auto lines = [](const std::vector<const char *> &labels, const std::vector<int> &values) {
    std::string d;
    for (size_t i = 0; i < labels.size(); ++i) d += std::string("      ") + labels[i] + ": " + std::to_string(values[i]) + "\n";
    return d;
  };
  // The display order is not the storage order: the unknown and device specific link events come
  // from counters 26 and 27, between counters 6 to 11. Flags 0x000E have three bits set and name
  // three notifications. The period is the 32-bit maximum and must be printed unsigned.
  const std::string first =
      Identity(0x0b, 0, 0, 3) + "      Congestion Notification: Delivery, Link Integrity, Peer Congestion\n" +
      "      Link Event Type: Loss Of Signal\n      Link Event Threshold: 250 (ms)\n" +
      lines({"Link Failure Count", "Link Unknown Event Count", "Loss Of Sync Count", "Loss Of Signal Count",
             "Link Device Specific Event Count", "Primitive Sequence Protocol Error Count",
             "Invalid Transmission Word Count", "Invalid CRC Count"},
            {6, 26, 7, 8, 27, 9, 10, 11}) +
      "      Delivery Notification: Unable To Route\n" +
      lines({"Delivery Failure Unknown Count", "Delivery Timeout Count", "Delivery Unable To Route Count",
             "Delivery Failure Device Specific Count"},
            {12, 13, 14, 15}) +
      "      Peer Congestion Event Type: Device Specific\n      Peer Congestion Event Period: 4294967295 (ms)\n" +
      lines({"Peer Congestion Clear Count", "Peer Congestion Lost Credit Count", "Peer Congestion Credit Stall Count",
             "Peer Congestion Oversubscription Count", "Peer Congestion Device Specific Count"},
            {16, 17, 18, 19, 20});
  ExpectBoth(sb, "scmstats", "get", {Id(0x0b, 0, 0)}, kScmStats, "Success", &first);
  // Flags 0x0001 name none of the three notifications, and an empty line stands where the
  // notification line would be. The event type 7 has no name and shows as Reserved, and the
  // threshold not given in the fleet is 0.
  const std::string reserved =
      Identity(0x0b, 0, 1, 4) + "\n      Link Event Type: Reserved\n      Link Event Threshold: 0 (ms)\n";
  // Searched in parts, since this case is about the unnamed codes; the full layout is already
  // compared above.
  std::string out = sb.plugin(Words("scmstats", "getcli", {Id(0x0b, 0, 1)})).out;
  EXPECT_NE(out.find(reserved), std::string::npos) << out;
  EXPECT_NE(out.find("      Delivery Notification: Reserved\n"), std::string::npos) << out;
  EXPECT_NE(out.find("      Peer Congestion Event Type: Reserved\n"), std::string::npos) << out;

  const std::string dash = "      -----------------------------------\n";
  // The second layout groups its counters under ruled headings. Throttled Up is entry 5 and
  // Throttled Down entry 4, so the labels cross the storage order; the link device specific count,
  // 15, also comes before 12. Entries 1, 2, 16 to 19 and 25 are not shown. The trailing space
  // after "Impact" belongs to the expected text.
  const std::string second =
      Identity(0x0d, 0, 0, 1) + dash + "      Congestion Mitigation\n" + dash +
      lines({"Cleared Congestion Count", "Throttled Up Count", "Throttled Down Count", "Bottomed Out Count",
             "Returned Busy Count"},
            {3, 5, 4, 7, 6}) +
      dash + "      Rx Fabric Performance Impact \n      Notifications\n" + dash +
      lines({"Link Failure Count", "Link Unknown Event Count", "Loss Of Sync Count", "Loss Of Signal Count",
             "Link Device Specific Event Count", "Primitive Sequence Protocol Error Count",
             "Invalid Transmission Word Count", "Invalid CRC Count", "Link Uncorrectable FEC Count",
             "Congestion Clear Count", "Congestion Lost Credit Count", "Congestion Credit Stall Count",
             "Congestion Oversubscription Count", "Congestion Device Specific Count", "PUN Count"},
            {8, 9, 10, 11, 15, 12, 13, 14, 27, 20, 21, 22, 23, 24, 26});
  ExpectBoth(sb, "scmstats", "get", {Id(0x0d, 0, 0)}, kScmStats, "Success", &second);
}

TEST(TargetLinkE2E, CongestionStateAndCheckOrder) {
  Sandbox sb("target_link_scmchk");
  sb.writeFleet(CongestionFleet());
  // The adapter's driver does not report virtual lanes, so the lane is NA. The other four values
  // come from the target's keys: 1, 1, 42 and 2.
  const std::string sarnick = Identity(0x0d, 0, 0, 1) +
                              "      Congestion Current State: Congested\n      Link Integrity Events: Yes\n"
                              "      Seconds Since Last Event: 42\n      Virtual Lane: NA\n      I/O Throttling: Active\n";
  // This target sets no congestion keys, so it shows the resting values. The lane reads
  // Non-Operational and not NA, because this adapter does report lanes.
  const std::string dovo = Identity(0x0e, 0, 0, 0) +
                           "      Congestion Current State: Healthy\n      Link Integrity Events: No\n"
                           "      Seconds Since Last Event: 0\n      Virtual Lane: Non-Operational\n"
                           "      I/O Throttling: Disabled\n";
  ExpectBoth(sb, "scmchk", "get", {Id(0x0d, 0, 0)}, kScmChk, "Success", &sarnick);
  ExpectBoth(sb, "scmchk", "get", {Id(0x0e, 0, 0)}, kScmChk, "Success", &dovo);
  // Rows with two reasons for refusal settle which one wins. The 0x0f target is behind a virtual
  // port, yet the adapter message is given. Target 9 on the disabled port is an invalid parameter,
  // so the identifier is resolved before the port's setting is looked at.
  const struct {
    std::string id;
    const char *stats, *chk;
  } cases[] = {
      {Id(0x0f, 1, 0), "Failed, Feature not supported for this adapter", "Failed, Feature not supported for this adapter"},
      {Id(0x0a, 0, 0), "Failed, Driver/Firmware does not support this feature",
       "Failed, Driver/Firmware does not support this feature"},
      {Id(0x0d, 1, 0), "Failed, Feature not supported for virtual port", "Failed, Feature not supported for virtual port"},
      {Id(0x0d, 2, 0), "Failed, Feature disabled on the port", "Failed, Feature disabled on the port"},
      {Id(0x0d, 2, 9), "Failed, Invalid parameter", "Failed, Invalid parameter"},
  };
  const std::string usage = "Usage: get [port identifier]\r\n";
  // Both congestion verbs must refuse in the same way, and the usage line follows for the bad
  // identifier alone.
  for (const auto &c : cases) {
    const bool invalid = std::string(c.stats) == "Failed, Invalid parameter";
    ExpectBoth(sb, "scmstats", "get", {c.id}, kScmStats, c.stats, nullptr, invalid ? usage : "");
    ExpectBoth(sb, "scmchk", "get", {c.id}, kScmChk, c.chk, nullptr, invalid ? usage : "");
  }
  // The first driver generation: congestion statistics but no state.
  ExpectBoth(sb, "scmchk", "get", {Id(0x0b, 0, 0)}, kScmChk, "Failed, Driver/Firmware does not support this feature",
             nullptr);
}

TEST(TargetLinkE2E, HelpListings) {
  Sandbox sb("target_link_help");
  sb.writeFleet(CongestionFleet());
  // The mode name is the one varying part; the lines end in a carriage return and line feed, as
  // the commands listed after it do.
  auto header = [](const std::string &mode) {
    return "\r\nFollowing is the list of available commands in the " + mode +
           " command mode.\r\nFor detailed information of each command, please type 'command ?'\r\n"
           "All commands are case insensitive.\r\n\r\n";
  };
  EXPECT_EQ(sb.plugin({"-t", "target", "-v", "iidma", "help"}).out,
            header("FC Target iidma") +
                "get         : get Zendar FC Target IIDMA Speed\r\n"
                "set         : set Zendar FC Target IIDMA Speed\r\n"
                "help        : list of available commands\r\n"
                "getcli      : get Zendar FC Target IIDMA Speed\r\n"
                "setcli      : set Zendar FC Target IIDMA Speed\r\n");
  // These three namespaces can be read but not set, so they share one listing and differ in the
  // header's name alone.
  for (const char *ns : {"stats", "scmstats", "scmchk"})
    EXPECT_EQ(sb.plugin({"-t", "target", "-v", ns, "help"}).out,
              header(std::string("FC Target ") + ns) +
                  "get         : get Zendar FC Target information\r\n"
                  "help        : list of available commands\r\n"
                  "getcli      : get Zendar FC Target information\r\n")
        << ns;
  // The question mark is handled before an identifier is looked for: the usage line appears alone,
  // without the error document seen for "help".
  EXPECT_EQ(sb.plugin({"-t", "target", "-v", "iidma", "setcli", "?"}).out,
            "Usage: set [target identifier] [1_Gbps|2_Gbps|4_Gbps|8_Gbps|10_Gbps|16_Gbps|32_Gbps|64_Gbps]\r\n");
}

}  // namespace
