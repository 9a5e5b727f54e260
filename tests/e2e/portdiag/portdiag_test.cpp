// The port diagnostic namespaces (loopback, rwbuffer, ctdiag, fcping,
// fcecho, rdp) run as whole programs against the simulated host: the exact
// documents in both forms, the refusals and the pass counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/rdp_payloads.h"
#include "tests/fixtures/vpd_images.h"
#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;

const char kStars[] = "****************************************************\n";

// The document the output writer prints, built call by call.
class Doc {
 public:
  explicit Doc(int mode) : xml_(mode == 1) {
    out_ = xml_ ? "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n" : kStars;
  }
  Doc &begin(const std::string &type) {
    out_ += xml_ ? "<structure typeName=\"" + type + "\">\n" : type + ":\n";
    return *this;
  }
  Doc &end() {
    if (xml_) out_ += "</structure>\n";
    return *this;
  }
  Doc &str(const std::string &name, const std::string &value) {
    out_ +=
        xml_ ? "<field name=\"" + name + "\">\n<string>" + value + "</string></field>\n" : name + ": " + value + "\n";
    return *this;
  }
  Doc &num(const std::string &name, unsigned value) {
    const std::string v = std::to_string(value);
    out_ += xml_ ? "<field name=\"" + name + "\">\n<int>" + v + "</int></field>\n" : name + ": " + v + "\n";
    return *this;
  }
  Doc &list(const std::string &field) {
    out_ += xml_ ? "<field name=\"" + field + "\">\n<list type=\"structure\">\n" : field + ": ";
    return *this;
  }
  Doc &endList() {
    if (xml_) out_ += "</list>\n</field>\n";
    return *this;
  }
  std::string done() { return out_ + (xml_ ? "</output>\n" : kStars); }

 private:
  bool xml_;
  std::string out_;
};

std::string Port(int adapter, int port) {
  char id[32];
  snprintf(id, sizeof id, "FC_21:00:00:1d:7a:%02x:00:%02x", adapter + 1, port);
  return id;
}

// Each echo's response time ("%6.2f (ms)", processor time) as "T".
std::string MaskTimes(std::string doc) {
  for (size_t at = doc.find("Response Time"); at != std::string::npos; at = doc.find("Response Time", at + 1)) {
    const size_t end = doc.find(" (ms)", at);
    const size_t start = end == std::string::npos ? end : doc.find_last_not_of(" 0123456789.", end - 1);
    if (start == std::string::npos) break;
    doc.replace(start + 1, end + 5 - (start + 1), doc[start] == ':' ? " T" : "T");
  }
  return doc;
}

// '&' and '<' as the XML writer escapes them.
std::string Escaped(const std::string &text) {
  std::string out;
  for (char c : text) out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : std::string(1, c);
  return out;
}

const char kTarget[] = "50:0a:1d:00:01:00:00:00";  // the target of A/0
const char kFabric[] = "10:00:00:1d:7a:f0:00:01";  // the default fabric's name

// The error document of each namespace: its structure, "Message" and an
// empty result list; ctdiag and fcping name the test and its result.
std::string ErrorDoc(const std::string &ns, int mode, const std::string &message, const std::string &test = "") {
  Doc d(mode);
  if (ns == "ctdiag" || ns == "fcping") {
    d.begin(ns == "ctdiag" ? "CTDiagResult" : "FCPingResult")
        .str("Diagnostic Test", ns == "ctdiag" ? test : "FCPing")
        .str("Test Result", message)
        .end();
    return d.done();
  }
  struct Shape {
    const char *ns, *structure, *list;
  } shapes[] = {{"loopback", "LoopbackTestInfo", "LoopbackTestResult"},
                {"rwbuffer", "RWBufferTestInfo", "RWBufferTestResult"},
                {"fcecho", "FCEchoResult", "FCEchoTestResults"},
                {"rdp", "RDPInformation", "Read Diagnostics Parameters Data"}};
  for (const Shape &s : shapes)
    if (ns == s.ns) d.begin(s.structure).str("Message", message).list(s.list).endList().end();
  return d.done();
}

const char kFleetTemplate[] = R"(
[adapter A]
device = 0x2261
[port A/0]
rdp_payload = @RDP@
[target A/0/0]
[lun A/0/0/0]
[port A/1]
loopback_status = 4,3,0,1
fault.SDSendElsPassThru = 0x20000097 x1
[target A/1/0]
[lun A/1/0/0]
[port A/2]
state = linkdown
[adapter B]
device = 0x2261
driver_status_flags = 1
[port B/0]
[target B/0/0]
)";

const std::vector<uint8_t> kRdp = fixtures::RdpBuilder()
                                      .descriptor(0x00010001, {0x0E000200})
                                      .descriptor(0x00010008, fixtures::TextWords("A<B&C", 60))
                                      .bytes();

class PortDiagE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string fleet = kFleetTemplate;
    fleet.replace(fleet.find("@RDP@"), 5, fixtures::HexText(kRdp));
    sb_.writeFleet(fleet);
    sb_.setEnv("HBACORE_NO_SLEEP=1");
  }
  // The document of one run; the response times of echoes (processor
  // time) are shown as "T".
  std::string Run(std::vector<std::string> words) {
    words.insert(words.begin(), {"-t", "port", "-s"});
    hbatest::RunResult r = sb_.plugin(words);
    EXPECT_EQ(r.status, 0);
    if (r.out.compare(0, 5, "<?xml") == 0) {
      EXPECT_TRUE(hbatest::xmlWellFormed(r.out)) << r.out;
    }
    return MaskTimes(r.out);
  }
  Sandbox sb_{"portdiag"};
};

// Every namespace's words for a run on a port; the first word is the port.
std::vector<std::string> Words(const std::string &ns, const std::string &port) {
  if (ns == "loopback") return {port, "1", "1", "8", "Ignore", "Internal", "CRPAT"};
  if (ns == "rwbuffer") return {port, "1", "1", "8", "Ignore", "CRPAT"};
  if (ns == "ctdiag") return {port, "CTPing", kTarget, "1", "false"};
  if (ns == "fcping" || ns == "fcecho") return {port, kTarget, "1", "false"};
  return {port};
}

TEST_F(PortDiagE2E, SharedRefusalsAsWholeDocuments) {
  const std::string lower = Port(0, 0);
  std::string upper = lower;
  upper[upper.size() - 5] = 'D';  // ...:1D:... is not the port's text
  struct Case {
    const char *name;
    std::string port;
    size_t keep;  // words kept (0: all)
    bool linkChecked;
    std::string message;
  } cases[] = {
      {"help word as port", "help", 0, false, "Failed, Unknown"},
      {"upper-case port identifier", upper, 0, false, "Failed, Invalid parameter"},
      {"no such port", Port(0, 9), 0, false, "Failed, Invalid parameter"},
      {"too few words", lower, 1, false, "Failed, Invalid parameter"},
      {"link down", Port(0, 2), 0, true, "Failed, Feature requires link up"},
      {"maintenance mode", Port(1, 0), 0, false, "Failed, Command not supported when adapter port in maintenance mode"},
  };
  for (const std::string ns : {"loopback", "rwbuffer", "ctdiag", "fcping", "fcecho", "rdp"}) {
    for (const Case &c : cases) {
      std::vector<std::string> w = Words(ns, c.port);
      if (c.keep) {
        if (ns == "rdp") continue;
        w.resize(c.keep);
      }
      std::string message = c.message;
      // The loopback and read/write buffer tests do not need the link; the
      // others meet the maintenance mode through the library.
      if (c.linkChecked && (ns == "loopback" || ns == "rwbuffer")) continue;
      // The library refuses the tests towards remote ports in maintenance
      // mode (see the echo test).
      if (c.name == std::string("maintenance mode") && (ns == "ctdiag" || ns == "fcping" || ns == "fcecho")) continue;
      const std::string test = c.keep ? "Unknown" : "CTPing";
      for (int mode : {1, 2}) {
        std::vector<std::string> words = {ns, mode == 1 ? (ns == "rdp" ? "get" : "run") : "runcli"};
        words.insert(words.end(), w.begin(), w.end());
        EXPECT_EQ(Run(words), ErrorDoc(ns, mode, message, test)) << ns << ": " << c.name << " mode " << mode;
      }
    }
  }
}

TEST_F(PortDiagE2E, HelpListsTheVerbs) {
  struct Case {
    const char *ns, *mode, *verbs;
  } cases[] = {
      {"loopback", "LoopbackTest",
       "run         : run Loopback test on Zendar adapter port\r\nhelp        : list of available commands\r\n"
       "runcli      : run Loopback Test on Zendar adapter port\r\n"},
      {"rwbuffer", "RWBuffer",
       "run         : run Read Write Buffer test on Zendar adapter port\r\nhelp        : list of available "
       "commands\r\nruncli      : run Read Write Buffer Test on Zendar adapter port\r\n"},
      {"ctdiag", "CTDiag",
       "run         : run CTDiag test on Zendar adapter port\r\nhelp        : list of available commands\r\n"
       "runcli      : run CTDiag Test on Zendar adapter port\r\n"},
      {"fcping", "FCPing",
       "run         : run FCPing test on Zendar adapter port\r\nhelp        : list of available commands\r\n"
       "runcli      : run FCPing Test on Zendar adapter port\r\n"},
      {"fcecho", "FCEcho",
       "run         : run FCEcho test on Zendar adapter port\r\nhelp        : list of available commands\r\n"
       "runcli      : run FCEcho Test on Zendar adapter port\r\n"},
      {"rdp", "RDP",
       "get         : Read Diagnostic Parameters on Zendar adapter port\r\nhelp        : list of available "
       "commands\r\nruncli      : Read Diagnostic Parameters on Zendar adapter port\r\n"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Run({c.ns, "help"}), std::string("\r\nFollowing is the list of available commands in the ") + c.mode +
                                       " command mode.\r\nFor detailed information of each command, please type "
                                       "'command ?'\r\nAll commands are case insensitive.\r\n\r\n" +
                                       c.verbs)
        << c.ns;
  EXPECT_EQ(Run({"rdp", "getcli", Port(0, 0)}), "Unknown command or invalid target identifier!\r\n");
}

std::string LoopbackDoc(int mode, const std::string &message, const std::string &status, unsigned crc, unsigned frame,
                        unsigned passes, unsigned ok, unsigned failed) {
  return Doc(mode)
      .begin("LoopbackTestInfo")
      .str("Message", message)
      .list("LoopbackTestResult")
      .begin("LoopbackTestResultList")
      .str("Test Status", status)
      .num("Crc Error", crc)
      .num("Disparity Error", 0)
      .num("Frame Length Error", frame)
      .num("Test Iteration", passes)
      .num("Success Count", ok)
      .num("Failure Count", failed)
      .end()
      .endList()
      .end()
      .done();
}

TEST_F(PortDiagE2E, LoopbackPassesCountedByStopOnError) {
  const std::string failed = "Failed, Diagnostic test failed";
  struct Case {
    const char *name;
    int port;
    std::vector<std::string> tail;  // after count and increment
    std::string doc;
  } cases[] = {
      {"all passed",
       0,
       {"3", "8", "Stop", "External", "01010101"},
       LoopbackDoc(2, "Success", "Success", 0, 0, 3, 3, 0)},
      {"stop counts the pass that stopped",
       1,
       {"3", "8", "STOP", "Internal", "CRPAT"},
       LoopbackDoc(2, failed, "Error", 90, 30, 1, 0, 1)},
      {"ignore runs every pass",
       1,
       {"3", "8", "Ignore", "Internal", "Random"},
       LoopbackDoc(2, failed, "Error", 90, 30, 3, 0, 3)},
      {"loop runs every pass",
       1,
       {"2", "65535", "loop", "External", "Custom", "-d", "A-B-C-D-E-F-G-H"},
       LoopbackDoc(2, failed, "Error", 90, 30, 2, 0, 2)},
  };
  for (const Case &c : cases) {
    std::vector<std::string> w = {"loopback", "runcli", Port(0, c.port), "1"};
    w.insert(w.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(Run(w), c.doc) << c.name;
  }
  EXPECT_EQ(Run({"loopback", "run", Port(0, 0), "1", "1", "8", "Ignore", "Internal", "CRPAT"}),
            LoopbackDoc(1, "Success", "Success", 0, 0, 1, 1, 0));
}

TEST_F(PortDiagE2E, LoopbackAndBufferWordRefusals) {
  const std::string p = Port(0, 0);
  struct Case {
    const char *ns;
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {"loopback", {p, "0", "1", "8", "Stop", "Internal", "CRPAT"}, "Failed, Invalid parameter"},
      {"loopback", {p, "65536", "1", "8", "Stop", "Internal", "CRPAT"}, "Failed, Invalid parameter"},
      {"loopback", {p, "1", "0", "8", "Stop", "Internal", "CRPAT"}, "Failed, Invalid parameter"},
      {"loopback", {p, "1", "1", "100", "Stop", "Internal", "CRPAT"}, "Failed, Invalid parameter"},
      {"loopback",
       {p, "1", "1", "8", "Stop", "Internal_10bit", "CRPAT"},
       "Failed, Loopback type not supported for this adapter"},
      {"loopback",
       {p, "1", "1", "8", "Stop", "FCoE_Echo", "CRPAT"},
       "Failed, Loopback type not supported for this adapter"},
      {"loopback",
       {p, "1", "1", "8", "Stop", "Internal", "Custom", "-d", "12345678"},
       "Failed, Custom Data should be of 8 chars separated by '-' (hifen)"},
      {"rwbuffer", {p, "10001", "1", "8", "Stop", "CRPAT"}, "Failed, Invalid parameter"},
      {"rwbuffer", {p, "1", "1", "256", "Stop", "CRPAT"}, "Failed, Invalid parameter"},
      {"rwbuffer",
       {"-d", "1-2", p, "1", "1", "8", "Stop", "Custom"},
       "Failed, Custom Data should be of 8 chars separated by '-' (hifen)"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> w = {c.ns, "runcli"};
    w.insert(w.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(Run(w), ErrorDoc(c.ns, 2, c.message)) << c.ns << " " << c.words[1] << " " << c.words.back();
  }
}

// The custom pattern is taken whole: eight characters other than '-',
// separated by '-' (15 in all), or refused with its text before anything
// runs, the value named on standard error.
TEST_F(PortDiagE2E, TheCustomPatternIsCheckedWhole) {
  const std::string p = Port(0, 0);
  const std::string refused = "Failed, Custom Data should be of 8 chars separated by '-' (hifen)";
  const struct {
    const char *value;
    bool taken;
  } cases[] = {{"1-2-3-4-5-6-7-8", true},    {"A-b-#-~-0-z-_-.", true},    {"1-2-3-4-5-6-7-8-9", false},
               {"1-2-3-4-5-6-7-8xyz", false}, {"---------------", false},   {"1-2-3-4-5-6-7-", false},
               {"1-2-3-4-5-6-7", false},      {"12-3-4-5-6-7-8-", false},   {"1-2-3-4-5-6-7--", false},
               {"", false}};
  for (const auto &c : cases) {
    for (const char *ns : {"loopback", "rwbuffer"}) {
      SCOPED_TRACE(std::string(ns) + " " + c.value);
      std::vector<std::string> w = {"-t", "port", "-s", ns, "runcli", p, "1", "1", "8", "Ignore"};
      if (std::string(ns) == "loopback") w.push_back("Internal");
      w.insert(w.end(), {"Custom", "-d", c.value});
      const hbatest::RunResult r = sb_.plugin(w);
      if (c.taken) {
        EXPECT_NE(r.out.find("Message: Success\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
        continue;
      }
      EXPECT_EQ(MaskTimes(r.out), ErrorDoc(ns, 2, refused));
      EXPECT_EQ(r.err, std::string("run: not a custom pattern (eight characters separated by '-', 15 in all): \"") +
                           c.value + "\"\n");
    }
  }
}

TEST_F(PortDiagE2E, BufferResultPerTarget) {
  EXPECT_EQ(Run({"rwbuffer", "runcli", Port(0, 0), "10000", "2", "128", "Ignore", "CJTPAT"}),
            Doc(2)
                .begin("RWBufferTestInfo")
                .str("Message", "Success")
                .list("RWBufferTestResult")
                .begin("RWBufferTestResultList")
                .str("Test Status", "Success")
                .str("Port ID", "02:01:00")
                .num("Data Miscompare", 0)
                .num("Link Failure", 0)
                .num("Loss Of Sync", 0)
                .num("Loss Of Signal", 0)
                .num("Invalid CRC", 0)
                .num("Test Iteration", 2)
                .num("Success Count", 2)
                .num("Failure Count", 0)
                .end()
                .endList()
                .end()
                .done());
}

TEST_F(PortDiagE2E, PingAndCtResults) {
  const std::string p = Port(0, 0);
  struct Case {
    std::vector<std::string> words;
    std::string doc;
  } cases[] = {
      {{"fcping", "runcli", p, "50:0A:1d:0:1:0:0:0", "3", "true"}, ErrorDoc("fcping", 2, "Success")},
      {{"fcping", "runcli", p, "50:0a:1d:00:01:00:00:09", "3", "true"},
       ErrorDoc("fcping", 2, "Failed, Target not found")},
      {{"fcping", "runcli", p, "50:0a:1d:00:01:00:00", "3", "true"},
       ErrorDoc("fcping", 2, "Failed, Invalid parameter")},
      {{"fcping", "runcli", p, "500a1d0001000000", "3", "true"}, ErrorDoc("fcping", 2, "Failed, Invalid parameter")},
      {{"fcping", "runcli", p, kTarget, "65536", "true"}, ErrorDoc("fcping", 2, "Failed, Invalid parameter")},
      {{"ctdiag", "runcli", p, "ctping", kTarget, "2", "yes"}, ErrorDoc("ctdiag", 2, "Success", "CTPing")},
      {{"ctdiag", "runcli", p, "Ping", kTarget, "2", "yes"},
       ErrorDoc("ctdiag", 2, "Failed, Invalid parameter", "Unknown")},
      {{"ctdiag", "run", Port(0, 9), "CTTrace", kTarget, "2", "yes"},
       ErrorDoc("ctdiag", 1, "Failed, Invalid parameter", "Unknown")},
      {{"ctdiag", "runcli", p, "CTFCTraceRoute", "50:0a:1d:00:01:00:00:09", "1", "true"},
       ErrorDoc("ctdiag", 2, "Failed, Target not found", "CTFCTraceRoute")},
  };
  for (const Case &c : cases) EXPECT_EQ(Run(c.words), c.doc) << c.words[0] << " " << c.words[3];
}

std::string EchoDoc(int mode, const std::string &message, const std::string &to,
                    const std::vector<std::string> &statuses) {
  Doc d(mode);
  d.begin("FCEchoResult").str("Message", message).list("FCEchoTestResults");
  unsigned n = 0;
  for (const std::string &s : statuses) {
    const bool sent = !s.empty();  // a refused echo sends nothing
    d.begin("FCEchoTestResultList")
        .str("Destination WWN", to)
        .num("Ping Sequence Number", ++n)
        .num("Frame Sent", sent ? 1 : 0)
        .num("Frame Received", s == "Success" ? 1 : 0)
        .num("Response Length", sent ? 256 : 0)
        .str("Response Time", "T")
        .str("Echo Status", s)
        .end();
  }
  return d.endList().end().done();
}

TEST_F(PortDiagE2E, EchoesListedOneByOne) {
  const std::string failed = "Failed, Diagnostic test failed";
  // A/1 answers its first echo with a resource error.
  EXPECT_EQ(Run({"fcecho", "runcli", Port(0, 1), kFabric, "3", "false"}),
            EchoDoc(2, failed, kFabric, {"Resource Error", "Success", "Success"}));
  EXPECT_EQ(Run({"fcecho", "run", Port(0, 1), kFabric, "3", "true"}),
            EchoDoc(1, "Success", kFabric, {"Success", "Success", "Success"}));
  EXPECT_EQ(Run({"fcecho", "runcli", Port(0, 0), "50:0A:1D:00:01:00:00:00", "2", "true"}),
            EchoDoc(2, "Success", kTarget, {"Success", "Success"}));
  EXPECT_EQ(Run({"fcecho", "runcli", Port(0, 0), "50:0a:1d:00:01:00:00:07", "2", "true"}),
            ErrorDoc("fcecho", 2, "Failed, Target not found"));
  // Maintenance mode: every echo is refused by the library and listed.
  EXPECT_EQ(Run({"fcecho", "runcli", Port(1, 0), kFabric, "2", "false"}),
            EchoDoc(2, "Failed, Command not supported when adapter port in maintenance mode", kFabric, {"", ""}));
}

TEST_F(PortDiagE2E, RdpShowsTheDecodedPayload) {
  const std::string decoded =
      "---------------------------------\nPort Speed Information\n---------------------------------\n"
      "Port Speed Capabilities: 32 16 8 Gbps\nPort Operating Speed: 32 Gbps\n\n"
      "---------------------------------\nOptical Product Data Information\n---------------------------------\n"
      "Vendor Name: A<B&C\nPart Number: \nSerial Number: \nRevision: \nDate: \n\n";
  EXPECT_EQ(Run({"rdp", "runcli", Port(0, 0)}),
            std::string(kStars) +
                "RDPInformation:\nMessage: Success\nRead Diagnostics Parameters Data: RDPDataList:\n"
                "RDPInfo: " +
                decoded + kStars);
  EXPECT_EQ(Run({"rdp", "get", Port(0, 0)}),
            "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"RDPInformation\">\n"
            "<field name=\"Message\">\n<string>Success</string></field>\n<field name=\"Read Diagnostics Parameters "
            "Data\">\n<list type=\"structure\">\n<structure typeName=\"RDPDataList\">\n<field name=\"RDPInfo\">\n"
            "<string>" +
                Escaped(decoded) +
                "</string></field>\n</structure>\n</list>\n</field>\n</structure>\n</output>\n");
  // A/1's pass-through fails once: the test fails.
  EXPECT_EQ(Run({"rdp", "runcli", Port(0, 1)}), ErrorDoc("rdp", 2, "Failed, Diagnostic test failed"));
}

}  // namespace
