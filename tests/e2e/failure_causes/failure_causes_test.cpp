// Failures whose cause the program knows answer with that cause, never as a
// refusal of the user's words or of the adapter's features: a port discovery
// could not read, a save or an update whose file cannot be used, a commit with
// nothing staged or with something else at the cache path. Each row: the
// fault or the file, the command, the exact answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;
using Words = std::vector<std::string>;

const char kProgram[] = "/opt/PelgFcEsxcliPlugin/bin/hbaplugin";

// The answer of a document: its "Message" line, else its "Test Result" line
// (the remote diagnostics), "" when it has neither.
std::string Answer(const std::string &doc) {
  for (const char *label : {"Message: ", "Test Result: "}) {
    const size_t at = doc.find(label);
    if (at == std::string::npos) continue;
    const size_t from = at + std::string(label).size();
    return doc.substr(from, doc.find('\n', from) - from);
  }
  return "";
}

struct Row {
  const char *name;
  std::string setup;  // shell words run first, in the same run (its /tmp)
  Words args;         // the program's words
  const char *answer;
};

// Runs each row's setup and command in one run of the sandbox.
void Check(const Sandbox &sb, const std::vector<Row> &rows) {
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Words argv = {"/bin/sh", "-c", (r.setup.empty() ? "" : r.setup + " && ") + "exec \"$0\" \"$@\"", kProgram};
    argv.insert(argv.end(), r.args.begin(), r.args.end());
    const hbatest::RunResult run = sb.run(argv);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Answer(run.out), r.answer) << run.out;
  }
}

Words Port(const std::string &ns, Words words) {
  Words args = {"-t", "port", "-s", ns};
  args.insert(args.end(), words.begin(), words.end());
  return args;
}

// A: a port that never opens, and one that does. B: a port whose node
// property cannot be read. C: a 32 Gb port whose chip property cannot be read.
const char kFaultFleet[] =
    "[adapter A]\ndevice = 0x2261\nsubsystem = 0x0432\n"
    "[port A/0]\nfault.SDOpenDevice = 0x20000066 x100000\n"
    "[port A/1]\n"
    "[adapter B]\ndevice = 0x2261\nsubsystem = 0x0432\n"
    "[port B/0]\nfault.SDGetHbaDeviceNodeProperty = 0x20000066 x100000\n"
    "[adapter C]\ndevice = 0x2261\nsubsystem = 0x0432\ndriver_attributes = 0x14800000\n"
    "[port C/0]\nfault.SDGetHbaDeviceChipProperty = 0x20000066 x100000\n";

TEST(FailureCauses, APortDiscoveryCouldNotReadIsNotFound) {
  Sandbox sb("failure_causes_unread_port");
  sb.writeFleet(kFaultFleet);
  const std::string target = "50:0a:1d:00:01:00:00:00";
  std::vector<Row> rows;
  for (const char *port : {"FC_21:00:00:1d:7a:01:00:00", "FC_21:00:00:1d:7a:02:00:00"}) {
    const std::string p = port;
    for (const Row &r : std::vector<Row>{
             {"info get", "", Port("info", {"getcli", p}), "Failed, Adapter not found"},
             {"hbaparams get", "", Port("hbaparams", {"getcli", p}), "Failed, Adapter not found"},
             {"hbaparams setFile", "", Port("hbaparams", {"setFilecli", p, "-u", "9"}), "Failed, Adapter not found"},
             {"bootconfig get", "", Port("bootconfig", {"getcli", p}), "Failed, Adapter not found"},
             {"stats get", "", Port("stats", {"getcli", p, "Driver"}), "Failed, Adapter not found"},
             {"fec get", "", Port("fec", {"getcli", p}), "Failed, Adapter not found"},
             {"beacon get", "", Port("beacon", {"getcli", p}), "Failed, Adapter not found"},
             {"loopback run", "", Port("loopback", {"runcli", p, "1", "1", "8", "Ignore", "Internal", "CRPAT"}),
              "Failed, Adapter not found"},
             {"fcping run", "", Port("fcping", {"runcli", p, target, "1", "false"}), "Failed, Adapter not found"},
             {"updatenvram", "touch /tmp/n.dat", {"-t", "port", "updatenvramcli", p, "/tmp/n.dat"},
              "Failed, Adapter not found"},
         })
      rows.push_back(r);
  }
  // An adapter none of whose ports could be read.
  const std::string unread = "Adapter_HX1600_ZSIM000002";
  rows.push_back({"adapter info", "", {"-t", "adapter", "-s", "info", "getcli", unread}, "Failed, Adapter not found"});
  rows.push_back({"adapter update", "echo x > /tmp/i.bin", {"-t", "adapter", "updatecli", unread, "/tmp/i.bin", "MBI"},
                  "Failed, Adapter not found"});
  Check(sb, rows);
  // The readable port of the same host still answers.
  EXPECT_EQ(Answer(sb.plugin(Port("hbaparams", {"getcli", "FC_21:00:00:1d:7a:01:00:01"})).out), "Success");
}

// The features of a chip family are unknown when the chip property was not
// read: the port's commands fail with their namespace's read failure.
TEST(FailureCauses, AChipPropertyThatWasNotReadIsAReadFailure) {
  Sandbox sb("failure_causes_unread_chip");
  sb.writeFleet(kFaultFleet);
  const std::string p = "FC_21:00:00:1d:7a:03:00:00";
  Check(sb, {
      {"bbcr get", "", Port("bbcr", {"getcli", p}), "Failed, NVRAM read failed"},
      {"bbcr setFile", "", Port("bbcr", {"setFilecli", p, "-c", "8"}), "Failed, NVRAM read failed"},
      {"fec get", "", Port("fec", {"getcli", p}), "Failed, FEC read failed"},
      {"beacon get", "", Port("beacon", {"getcli", p}), "Failed, Beacon read failed"},
      {"scmstats get", "", Port("scmstats", {"getcli", p}), "Failed, Statistics read error"},
      {"scmchk get", "", Port("scmchk", {"getcli", p}), "Failed, HSCM settings read error"},
      {"scmprofile get", "", Port("scmprofile", {"getcli", p}), "Failed, NVRAM read failed"},
      {"dportdiag get", "", Port("dportdiag", {"getcli", p}), "Failed, DPortDiag read failed"},
      {"bootconfig get", "", Port("bootconfig", {"getcli", p}), "Failed, Boot Config read failed"},
      {"bootconfig setFile UEFI", "", Port("bootconfig", {"setFilecli", p, "-b", "UEFI"}),
       "Failed, Boot Config read failed"},
      {"bootconfigext get UEFI", "", Port("bootconfigext", {"getcli", p, "UEFI"}), "Failed, Boot Config read failed"},
  });
  // The port's reads that need no chip family still answer.
  EXPECT_EQ(Answer(sb.plugin(Port("hbaparams", {"getcli", p})).out), "Success");
}

TEST(FailureCauses, ANameOfNoPortIsStillTheUsersError) {
  Sandbox sb("failure_causes_no_such_port");  // the built-in fleet: every port reads
  Check(sb, {{"typo", "", Port("hbaparams", {"getcli", "FC_21:00:00:1d:7a:32:00:09"}), "Failed, Invalid parameter"}});
}

TEST(FailureCauses, SavesUpdatesAndCommitsNameTheirFilesFault) {
  Sandbox sb("failure_causes_files");  // the built-in fleet
  const std::string p32 = "FC_21:00:00:1d:7a:32:00:00", p64 = "FC_21:00:00:1d:7a:64:00:00";
  const std::string a32 = "Adapter_HX3222_ZSA32C0003";
  const std::string cache = "/opt/PelgFcEsxcliPlugin/tmp/HBAParams_" + p32;
  const std::string dir = "mkdir -p /tmp/d", empty = ": > /tmp/empty", fifo = "mkfifo /tmp/fifo";
  Check(sb, {
      {"save into a directory", dir, Port("hbaparams", {"savecli", p32, "/tmp/d"}), "Failed, File Open Error"},
      {"save into a missing folder", "", Port("hbaparams", {"savecli", p32, "/tmp/missing/p.dat"}),
       "Failed, File Open Error"},
      {"save onto a device", "", Port("hbaparams", {"savecli", p32, "/dev/full"}), "Failed, File Open Error"},
      {"updatenvram from a directory", dir, {"-t", "port", "updatenvramcli", p32, "/tmp/d"}, "Failed, File Open Error"},
      {"updatenvram from a FIFO", fifo, {"-t", "port", "updatenvramcli", p32, "/tmp/fifo"}, "Failed, File Open Error"},
      {"updatenvram from an empty file", empty, {"-t", "port", "updatenvramcli", p32, "/tmp/empty"},
       "Failed, Invalid File Size"},
      {"updatenvram from a missing folder", "", {"-t", "port", "updatenvramcli", p32, "/tmp/missing/n.dat"},
       "Failed, File not found"},
      {"update from a directory", dir, {"-t", "adapter", "updatecli", a32, "/tmp/d", "MBI"}, "Failed, File Open Error"},
      {"update from a FIFO", fifo, {"-t", "adapter", "updatecli", a32, "/tmp/fifo", "MBI"}, "Failed, File Open Error"},
      {"update from an empty file", empty, {"-t", "adapter", "updatecli", a32, "/tmp/empty", "MBI"},
       "Failed, Invalid File Size"},
      {"SFP update from a directory", dir, Port("dmi", {"updatecli", p64, "/tmp/d", "WTD"}), "Failed, File Open Error"},
      {"SFP update from a FIFO", fifo, Port("dmi", {"updatecli", p64, "/tmp/fifo", "WTD"}), "Failed, File Open Error"},
      {"SFP update from an empty file", empty, Port("dmi", {"updatecli", p64, "/tmp/empty", "WTD"}),
       "Failed, Invalid File Size"},
      {"hbaparams set, nothing staged", "", Port("hbaparams", {"setcli", p32}), "Failed, Invalid Request"},
      {"bootconfig set, nothing staged", "", Port("bootconfig", {"setcli", p32}), "Failed, Invalid Request"},
      {"bbcr set, nothing staged", "", Port("bbcr", {"setcli", p64}), "Failed, Invalid Request"},
      {"set, a FIFO at the cache path", "rm -f " + cache + " && mkfifo " + cache, Port("hbaparams", {"setcli", p32}),
       "Failed, File Open Error"},
      {"setFile, a FIFO at the cache path", "rm -f " + cache + " && mkfifo " + cache, Port("hbaparams", {"setFilecli", p32, "-u", "9"}),
       "Failed, File Open Error"},
  });
}

}  // namespace
