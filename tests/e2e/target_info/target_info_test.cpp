// The target and LUN information verbs run as whole programs: exact
// documents in both forms for a SCSI and an NVMe target and for their LUNs,
// the refused identifiers and the help listings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;

// The text form opens and closes with this line; the XML branch of Doc has no use for it.
const char kStars[] = "****************************************************\n";

// The per-target result document: data null gives the error form.
std::string Doc(int mode, const std::string &structure, const std::string &listField, const std::string &entry,
                const std::string &message, const std::string *data) {
  // Mode 1 selects XML and any other value the text form; the callers here pass 1 or 2.
  if (mode == 1) {
    // The message and data go in exactly as given, so a caller has to pass data whose markup
    // characters are already escaped. That is why Shown carries two strings.
    std::string d = "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"" + structure +
                    "\">\n<field name=\"Message\">\n<string>" + message + "</string></field>\n<field name=\"" +
                    listField + "\">\n<list type=\"structure\">\n";
    // Without data the list element stays in place but empty, so a refused command still yields a
    // complete document.
    if (data)
      d += "<structure typeName=\"" + entry + "\">\n<field name=\"Data\">\n<string>" + *data +
           "</string></field>\n</structure>\n";
    return d + "</list>\n</field>\n</structure>\n</output>\n";
  }
  // The list field ends in a colon and a space with no line break. With data, the entry name
  // follows on the same line ("TargetInfo: TargetInfoList:"); without data, the row of stars does.
  std::string d = std::string(kStars) + structure + ":\nMessage: " + message + "\n" + listField + ": ";
  // The data must end in a newline, or the closing stars would join its last line.
  if (data) d += entry + ":\nData: " + *data;
  return d + kStars;
}

// Leaving out the data gives the document of a refused command, which is how RefusedIdentifiers
// calls it.
std::string TargetDoc(int mode, const std::string &message, const std::string *data = nullptr) {
  return Doc(mode, "TargetInformation", "TargetInfo", "TargetInfoList", message, data);
}
std::string LunDoc(int mode, const std::string &message, const std::string *data = nullptr) {
  return Doc(mode, "LunInformation", "LunInfo", "LunInfoList", message, data);
}

// A 64 Gb adapter whose driver reports virtual lanes and throttling, with a
// SCSI target of two LUNs (512- and 4096-byte blocks, the second without a
// world-wide name) and an NVMe target of two namespaces.
const char kFleet[] = R"(
[adapter d]
device = 0x2281
model = HX6422
serial = ZSD001
driver_attributes = 0xC0000000
[port d/0]
wwnn = 20:00:00:00:00:00:0d:00
wwpn = 21:00:00:00:00:00:0d:00
port_id = 010d00
[target d/0/0]
wwnn = 50:00:00:00:00:00:8d:00
wwpn = 50:00:00:00:00:00:0d:00
port_id = 020d00
vendor = ACME
product = R&D<ARRAY>
revision = 0100
serial = SER-0001
security = on
congestion_state = 1
vl_state = 3
io_throttle_state = 2
[lun d/0/0/0]
wwuln = 600a1d70000102030405060708090a0b
[lun d/0/0/1]
blocks = 262144
block_size = 4096
wwuln = 00
[target d/0/1]
wwnn = 50:00:00:00:00:00:8d:01
wwpn = 50:00:00:00:00:00:0d:01
port_id = 020d01
type = nvme
vendor = ACME
product = FLASH
revision = 0200
nqn = nqn.2014-08.com.acme:array&1
controller_id = 0x1a
[lun d/0/1/1]
[lun d/0/1/2]
)";

// An identifier joins the port's wwpn and the target's wwpn, so both constants must change
// together with kFleet. The two targets sit on the same port and differ in the last byte alone.
const std::string kScsi = "FC_21:00:00:00:00:00:0d:00_Target_50:00:00:00:00:00:0d:00";
const std::string kNvme = "FC_21:00:00:00:00:00:0d:00_Target_50:00:00:00:00:00:0d:01";

// The two forms differ where a value holds an ampersand or angle brackets, as the product
// R&D<ARRAY> does; otherwise the same string serves for both.
struct Shown {
  std::string id;
  std::string text;  // as the text form shows it
  std::string xml;   // as the XML form carries it
};

// Runs the info verb twice as separate commands, getcli for text and get for XML, and compares the
// complete output, so one stray line or space fails the test. It covers successful answers;
// refusals have a loop of their own.
void ExpectBothForms(const Sandbox &sb, const char *ns, const Shown &s) {
  // Converted to a string first because comparing the two char pointers would compare addresses,
  // not letters.
  const bool lun = std::string(ns) == "lun";
  auto text = sb.plugin({"-t", ns, "-v", "info", "getcli", s.id});
  EXPECT_EQ(text.out, lun ? LunDoc(2, "Success", &s.text) : TargetDoc(2, "Success", &s.text)) << s.id;
  auto xml = sb.plugin({"-t", ns, "-v", "info", "get", s.id});
  EXPECT_EQ(xml.out, lun ? LunDoc(1, "Success", &s.xml) : TargetDoc(1, "Success", &s.xml)) << s.id;
  // The comparison above would accept a badly escaped answer if the expected string had the same
  // mistake; this check does not depend on the expected string.
  EXPECT_TRUE(hbatest::xmlWellFormed(xml.out)) << s.id;
}

TEST(TargetInfoE2E, ScsiAndNvmeTargets) {
  Sandbox sb("target_info_targets");
  sb.writeFleet(kFleet);
  // The first line has no indent because it follows "Data: " directly; later lines are indented by
  // six spaces. The port_id 020d00 is shown as 02:0d:00, and the vendor is padded to eight
  // characters, the width of that field in SCSI INQUIRY data.
  const std::string scsiHead =
      "Target Node Name: 50:00:00:00:00:00:8d:00\n"
      "      Target Port Name: 50:00:00:00:00:00:0d:00\n"
      "      Target Port ID: 02:0d:00\n"
      "      Target Number: 0\n"
      "      Vendor ID: ACME    \n";
  // These lines show the target's keys as words: congestion_state 1 becomes Congested, vl_state 3
  // Fast and io_throttle_state 2 Active. The count and the names of the LUNs follow from the two
  // lun sections under d/0/0.
  const std::string scsiTail =
      "      Product Revision: 0100\n"
      "      Product Type: FCP Disk\n"
      "      Serial Number: SER-0001\n"
      "      Lun Count: 2\n"
      "      Luns: LUN_0, LUN_1\n"
      "      Remote Type: Target\n"
      "      Session State: Auth Complete\n"
      "      Secure Mode: Enabled\n"
      "      Congestion Current State: Congested\n"
      "      Virtual Lane: Fast\n"
      "      I/O Throttling: Active\n"
      "      Status: Online\n";
  // The product line is the one line that differs between the forms, so it stands apart from the
  // head and tail. Padding to 16 characters is counted before escaping: the ten characters of
  // R&D<ARRAY> get six spaces in XML too.
  ExpectBothForms(sb, "target",
                  {kScsi, scsiHead + "      Product ID: R&D<ARRAY>      \n" + scsiTail,
                   scsiHead + "      Product ID: R&amp;D&lt;ARRAY&gt;      \n" + scsiTail});

  // NVMe strings have their own widths: the revision is padded to 8 characters and the serial
  // number to 20, where the SCSI revision takes 4. The fleet text sets no serial for this target,
  // so the expected value is the sandbox's default.
  const std::string nvmeHead =
      "Target Node Name: 50:00:00:00:00:00:8d:01\n"
      "      Target Port Name: 50:00:00:00:00:00:0d:01\n"
      "      Target Port ID: 02:0d:01\n"
      "      Target Number: 1\n"
      "      Vendor ID: ACME    \n"
      "      Product ID: FLASH           \n"
      "      Product Revision: 0200    \n"
      "      Product Type: NVMe Disk\n"
      "      Serial Number: ZN00000D01          \n";
  // The fleet leaves out the security, congestion, lane and throttle keys here, so these lines pin
  // what a target shows without them. Namespaces are named by their identifiers, 1 and 2, not by
  // position from zero.
  const std::string nvmeTail =
      "      Storage Controller ID: 0x1a\n"
      "      Namespace Count: 2\n"
      "      Namespaces: NSID_1, NSID_2\n"
      "      Remote Type: Target\n"
      "      Session State: NA\n"
      "      Secure Mode: Disabled\n"
      "      Congestion Current State: Healthy\n"
      "      Virtual Lane: Non-Operational\n"
      "      I/O Throttling: Disabled\n"
      "      Status: Online\n";
  ExpectBothForms(sb, "target",
                  {kNvme, nvmeHead + "      Storage NQN: nqn.2014-08.com.acme:array&1\n" + nvmeTail,
                   nvmeHead + "      Storage NQN: nqn.2014-08.com.acme:array&amp;1\n" + nvmeTail});
}

TEST(TargetInfoE2E, LunsAndNamespaces) {
  Sandbox sb("target_info_luns");
  sb.writeFleet(kFleet);
  const std::string head = "Vendor ID: ACME    \n";
  // The 32 hex digits of wwuln are shown as 16 pairs joined by colons.
  const std::string scsi0 =
      "      Product Revision: 0100\n"
      "      Lun Number: 0\n"
      "      Lun Size In MB: 1024\n"
      "      Lun Worldwide Unique ID: 60:0a:1d:70:00:01:02:03:04:05:06:07:08:09:0a:0b\n";
  // The size must take the block size into account: 262144 blocks of 4096 bytes make 1073741824
  // bytes, or 1024 MB, while counting 512 bytes a block would give 128. A wwuln of 00 is shown as
  // NA.
  const std::string scsi1 =
      "      Product Revision: 0100\n"
      "      Lun Number: 1\n"
      "      Lun Size In MB: 1024\n"
      "      Lun Worldwide Unique ID: NA\n";
  const std::string product = "      Product ID: R&D<ARRAY>      \n";
  const std::string productXml = "      Product ID: R&amp;D&lt;ARRAY&gt;      \n";
  ExpectBothForms(sb, "lun", {kScsi + "_LUN_0", head + product + scsi0, head + productXml + scsi0});
  ExpectBothForms(sb, "lun", {kScsi + "_LUN_1", head + product + scsi1, head + productXml + scsi1});
  // A namespace shows its identifier and size but has no line for a unique ID. Nothing in it needs
  // escaping, so one string serves both forms.
  const std::string ns2 = head +
                          "      Product ID: FLASH           \n"
                          "      Product Revision: 0200    \n"
                          "      Namespace ID: 2\n"
                          "      Namespace Size In MB: 1024\n";
  ExpectBothForms(sb, "lun", {kNvme + "_NSID_2", ns2, ns2});
}

// A tape answers no READ CAPACITY: its size is not available, in the way an
// absent identifier shows.
TEST(TargetInfoE2E, TapeLunHasNoSize) {
  Sandbox sb("target_info_tape");
  // The port and target names repeat those of kFleet, so that kScsi also addresses this tape.
  sb.writeFleet(
      "[adapter d]\ndevice = 0x2281\nmodel = HX6422\nserial = ZSD001\n"
      "[port d/0]\nwwpn = 21:00:00:00:00:00:0d:00\n"
      "[target d/0/0]\nwwpn = 50:00:00:00:00:00:0d:00\nvendor = ACME\nproduct = LTO-9\nrevision = 0100\n"
      "[lun d/0/0/0]\ntype = 1\nwwuln = 00\n");
  // The revision, number and product lines still appear for a tape; the missing size changes one
  // value, not the layout.
  const std::string tape =
      "Vendor ID: ACME    \n"
      "      Product ID: LTO-9           \n"
      "      Product Revision: 0100\n"
      "      Lun Number: 0\n"
      "      Lun Size In MB: NA\n"
      "      Lun Worldwide Unique ID: NA\n";
  ExpectBothForms(sb, "lun", {kScsi + "_LUN_0", tape, tape});
}

// Checks that an identifier must match exactly, in letter case as well as in words, and must name
// something in the fleet.
TEST(TargetInfoE2E, RefusedIdentifiers) {
  Sandbox sb("target_info_refused");
  sb.writeFleet(kFleet);
  const std::string usage = "Usage: get [port identifier]\r\n";
  const std::string invalid = "Failed, Invalid parameter";
  const std::string unknown = "Failed, Unknown";
  // An empty word list stands for a command without an identifier. The help words get "Failed,
  // Unknown", which tells them apart from a malformed or absent identifier. A LUN suffix on the
  // NVMe target, or a namespace suffix on the SCSI one, is refused like an unknown number.
  struct Case {
    const char *ns;
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {"target", {}, invalid},
      {"target", {"FC_21:00:00:00:00:00:0D:00_Target_50:00:00:00:00:00:0D:00"}, invalid},
      {"target", {"fc_21:00:00:00:00:00:0d:00_target_50:00:00:00:00:00:0d:00"}, invalid},
      {"target", {"FC_21:00:00:00:00:00:0d:00_Tgt_50:00:00:00:00:00:0d:00"}, invalid},
      {"target", {"FC_21:00:00:00:00:00:0d:00_Target_50:00:00:00:00:00:0d:09"}, invalid},
      {"target", {"Adapter_HX6422_ZSD001"}, invalid},
      {"target", {"help"}, unknown},
      {"target", {"-h"}, unknown},
      {"lun", {}, invalid},
      {"lun", {kScsi + "_LUN_7"}, invalid},
      {"lun", {kScsi + "_NSID_0"}, invalid},
      {"lun", {kNvme + "_LUN_1"}, invalid},
      {"lun", {kScsi + "_lun_0"}, invalid},
      {"lun", {kScsi + "_DISK_0"}, invalid},
      {"lun", {kScsi}, invalid},
      {"lun", {"FC_21:00:00:00:00:00:0D:00_Target_50:00:00:00:00:00:0d:00_LUN_0"}, invalid},
      {"lun", {"/help"}, unknown},
  };
  for (const Case &c : cases) {
    const bool lun = std::string(c.ns) == "lun";
    const std::string what = std::string(c.ns) + " " + (c.words.empty() ? "(none)" : c.words[0]);
    // The verb must stay at index 4, because the loop later overwrites args[4] to run the same
    // words in XML form.
    std::vector<std::string> args = {"-t", c.ns, "-v", "info", "getcli"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    auto text = sb.plugin(args);
    // The usage line comes after the closing stars, and in the text form alone; the XML form ends
    // with its document, as extra text would make it malformed.
    EXPECT_EQ(text.out, (lun ? LunDoc(2, c.message) : TargetDoc(2, c.message)) + usage) << what;
    args[4] = "get";
    auto xml = sb.plugin(args);
    EXPECT_EQ(xml.out, lun ? LunDoc(1, c.message) : TargetDoc(1, c.message)) << what;
    EXPECT_TRUE(hbatest::xmlWellFormed(xml.out)) << what;
  }
  // "?" asks for the usage line alone.
  EXPECT_EQ(sb.plugin({"-t", "target", "-v", "info", "getcli", "?"}).out, usage);
  // The XML verb has no usage text to give, so its output is empty, without even a document.
  EXPECT_EQ(sb.plugin({"-t", "lun", "-v", "info", "get", "?"}).out, "");
}

// A command sends SCSI commands only to the targets its answer shows: a
// target whose first TEST UNIT READY fails (a counted fault, kept across
// commands) answers it to the first command that probes it, and shows as
// offline there and online after.
TEST(TargetInfoE2E, CommandsProbeOnlyTheTargetsTheyShow) {
  Sandbox sb("target_info_probes");
  // The suffix x1 makes the fault fire once. Targets a/0/0 and a/1/0 each have one, so their first
  // probe can be told from later ones; a/0/1 has none.
  sb.writeFleet(R"(
[adapter a]
device = 0x2261
[port a/0]
wwpn = 21:00:00:00:00:00:0a:00
[target a/0/0]
wwpn = 50:00:00:00:00:00:0a:00
lun_count = 2
fault.TestUnitReady = 0x20000074 x1
[target a/0/1]
wwpn = 50:00:00:00:00:00:0a:01
lun_count = 1
[port a/1]
wwpn = 21:00:00:00:00:00:0a:01
[target a/1/0]
wwpn = 50:00:00:00:00:00:0b:00
lun_count = 1
fault.TestUnitReady = 0x20000074 x1
)");
  // The second target shares the port of the faulted one. Showing it must leave the neighbour
  // unprobed, which a command that probes whole ports would not do.
  const std::string port = "FC_21:00:00:00:00:00:0a:00", faulted = port + "_Target_50:00:00:00:00:00:0a:00",
                    other = port + "_Target_50:00:00:00:00:00:0a:01";
  // If one of these commands probed the faulted target, it would use up the single fault, and the
  // info command further down would find the target online and fail the test.
  const std::vector<std::vector<std::string>> showNeither = {
      {"-t", "adapter", "list"},
      {"-t", "port", "list"},
      {"-t", "target", "listcli"},
      {"-t", "port", "-s", "info", "get", port},
      {"-t", "target", "-v", "info", "getcli", other},
      {"-t", "lun", "-v", "info", "getcli", other + "_LUN_0"},
      {"-t", "port", "-s", "fcping", "runcli", port, "50:00:00:00:00:00:0a:01", "1", "false"},
  };
  // The answers are ignored here; what matters is whether a command consumes a fault.
  for (const auto &words : showNeither) sb.plugin(words);
  // Naming a target needs no probe, so the list holds both faulted targets while their faults are
  // still unspent.
  EXPECT_EQ(sb.plugin({"-t", "target", "listcli"}).out,
            std::string(kStars) + "TargetList:\nTargets: " + faulted + "\nTargetList:\nTargets: " + other +
                "\nTargetList:\nTargets: FC_21:00:00:00:00:00:0a:01_Target_50:00:00:00:00:00:0b:00\n" + kStars);
  // This is the first command to probe the target, so the fault fires: no LUNs are counted and the
  // status is offline.
  auto info = sb.plugin({"-t", "target", "-v", "info", "getcli", faulted}).out;
  EXPECT_NE(info.find("Lun Count: 0\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Status: Offline\n"), std::string::npos) << info;
  // The same command again, with the fault spent, finds both LUNs. The two runs cannot be merged
  // or swapped.
  info = sb.plugin({"-t", "target", "-v", "info", "getcli", faulted}).out;
  EXPECT_NE(info.find("Luns: LUN_0, LUN_1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Status: Online\n"), std::string::npos) << info;
  // The LUN list shows every target's LUNs: the first one probes the other
  // port's target for the first time.
  const std::string otherPort = "FC_21:00:00:00:00:00:0a:01_Target_50:00:00:00:00:00:0b:00_LUN_0";
  // This run spends the fault of a/1/0, so its LUN is missing; the next run finds it. The order of
  // the two lines is therefore part of the test.
  EXPECT_EQ(sb.plugin({"-t", "lun", "listcli"}).out.find(otherPort), std::string::npos);
  EXPECT_NE(sb.plugin({"-t", "lun", "listcli"}).out.find(otherPort), std::string::npos);
}

TEST(TargetInfoE2E, HelpListings) {
  Sandbox sb("target_info_help");
  sb.writeFleet(kFleet);
  // Help text ends its lines with a carriage return and a line feed, unlike the result documents,
  // which use a line feed alone.
  auto header = [](const std::string &mode) {
    return "\r\nFollowing is the list of available commands in the " + mode +
           " command mode.\r\nFor detailed information of each command, please type 'command ?'\r\n"
           "All commands are case insensitive.\r\n\r\n";
  };
  EXPECT_EQ(sb.plugin({"-t", "target", "-v", "info", "help"}).out,
            header("FC Target info") +
                "get         : get Zendar FC Target information\r\n"
                "help        : list of available commands\r\n"
                "getcli      : get Zendar FC Target information\r\n");
  // Without -v the listing covers the namespace itself, so info appears as a command next to the
  // two list verbs.
  EXPECT_EQ(sb.plugin({"-t", "lun", "help"}).out,
            header("FC Target") +
                "list        : Discover list of Zendar FC LUNs\r\n"
                "help        : list of available commands\r\n"
                "listcli     : Discover list of Zendar FC LUNs\r\n"
                "info        : use this command to get Zendar FC LUN info\r\n");
  EXPECT_EQ(sb.plugin({"-t", "lun", "-v", "info", "help"}).out,
            header("FC LUN info") +
                "get         : get Zendar FC LUN information\r\n"
                "help        : list of available commands\r\n"
                "getcli      : get Zendar FC LUN information\r\n");
}

}  // namespace
