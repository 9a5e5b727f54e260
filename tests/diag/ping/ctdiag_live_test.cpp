// The CT command through the real common HBA API library, which loads the
// stand-in from /etc/hba.conf inside the sandbox: fabric pings and trace
// routes to logged-in ports, rejects of unknown names and scripted busy or
// refusing fabrics, the name server's answers, and the refusals.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/sandbox.h"

namespace {

// Runs a separate probe program in a sandbox and compares the outcome lines it prints. Fleet
// composes the description of a simulated adapter, Probe writes it into a new sandbox, starts the
// program with groups of four arguments (port name, count, stop flag, command type), and Printed
// reduces the output to the lines under test. Commands given in one run share one process, so
// rejects used up by the first are gone for the second.
const char kHbaConf[] = "com.zarudevo.sim     /opt/PelgFcEsxcliPlugin/lib64/libzarudevo.so\n";

// Other output of the program is dropped, so extra messages do not disturb the comparison. Each
// kept line gets a newline back because getline strips it.
std::string Printed(const std::string &out) {
  std::istringstream in(out);
  std::string line, kept;
  while (std::getline(in, line))
    if (line.rfind("status ", 0) == 0 || line.rfind("gid_pn ", 0) == 0 || line.rfind("gpn_ft ", 0) == 0 ||
        line == "no port")
      kept += line + "\n";
  return kept;
}

std::string probe() { return std::string(HBA_TEST_BIN_DIR) + "/test_ctdiag_probe"; }

// The text depends on position: switches must follow the adapter heading and portExtra the port
// keys, since a key belongs to the section above it. Both need their own trailing newline. The
// second target has no lun_count, which the refusal cases rely on.
std::string Fleet(const std::string &portExtra, const std::string &switches = "") {
  return "[adapter a]\n" + switches +
         "[port a/0]\nwwnn = 2000001d7a000100\nwwpn = 2100001d7a000100\nport_id = 010203\n" + portExtra +
         "[target a/0/0]\nwwpn = 500a1d0000000101\nport_id = 0a0b0c\nlun_count = 1\n"
         "[target a/0/1]\nwwpn = 500a1d0000000102\nport_id = 0a0b0d\n";
}

// The name selects the sandbox. A nonzero exit of the program is reported with its error output,
// but the printed lines are still returned for comparison.
std::string Probe(const std::string &fleet, const std::vector<std::string> &args, const char *name) {
  hbatest::Sandbox box(name);
  box.setHbaConf(kHbaConf);
  box.writeFleet(fleet);
  std::vector<std::string> argv{probe()};
  argv.insert(argv.end(), args.begin(), args.end());
  auto r = box.run(argv);
  EXPECT_EQ(r.status, 0) << r.err;
  return Printed(r.out);
}

TEST(CtDiagLive, PingsAndTraceRoutesOfAFabric) {
  const std::string two = "fabric_switches = 1000001d7af00001/1, 1000001d7af00002/2\n";
  // Seven commands in one run, answered in order. Type 1 is the ping and fails with 209, here for
  // a count of 0; type 2 is the trace route, and the unknown type 7 ends with its failure status
  // 210. The target without a LUN and the unlisted name both give 208, and text that is no port
  // name gives 207.
  EXPECT_EQ(Probe(Fleet("", two),
                {"500a1d0000000101", "3", "1", "1", "500a1d0000000101", "3", "1", "2", "500a1d0000000101", "0", "1",
                 "1", "500a1d0000000101", "1", "1", "7", "500a1d0000000102", "1", "1", "1", "nonsense", "1", "1", "1",
                 "500a1d00000001ff", "1", "1", "2"},
                "ctdiag-fabric"),
            "status 0 text Success slept 0\n"
            "status 0 text Success slept 0\n"
            "status 209 text Failed slept 0\n"
            "status 210 text Failed slept 0\n"
            "status 208 text Unable to send CT command on selected target device (LUN 0 not available). slept 0\n"
            "status 207 text Invalid World Wide Port Name! slept 0\n"
            "status 208 text Unable to send CT command on selected target device (LUN 0 not available). slept 0\n");
}

// A second port of an adapter sends from itself: the first port is down
// and has no fabric, the second reaches its targets.
TEST(CtDiagLive, PingAndTraceRouteFromTheSecondPort) {
  // Built by hand instead of through Probe because the environment variable has to be set before
  // the run.
  hbatest::Sandbox box("ctdiag-second-port");
  box.setHbaConf(kHbaConf);
  box.writeFleet("[adapter a]\nfabric_switches = 1000001d7af00001/1, 1000001d7af00002/2\n"
                 "[port a/0]\nwwpn = 2100001d7a000100\nstate = linkdown\n"
                 "[port a/1]\nwwpn = 2100001d7a000101\nport_id = 010204\n"
                 "[target a/1/0]\nwwpn = 500a1d0000000201\nport_id = 0a0b1c\nlun_count = 1\n");
  // The program steps this many entries along its device list, so 1 selects port a/1.
  box.setEnv("CTDIAG_PORT=1");
  auto r = box.run({probe(), "500a1d0000000201", "2", "1", "1", "500a1d0000000201", "1", "1", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Printed(r.out), "status 0 text Success slept 0\nstatus 0 text Success slept 0\n");
}

TEST(CtDiagLive, OneSwitchIsARouteAndFiftyOneAreRefused) {
  std::string many = "fabric_switches = ";
  for (int i = 0; i < 51; ++i) {
    char sw[40];
    // Switch names end in 00 to 32 hexadecimal while the domain numbers run from 1 to 51; the
    // separator is left out before the first.
    snprintf(sw, sizeof sw, "%s1000001d7af000%02x/%d", i ? ", " : "", i, i + 1);
    many += sw;
  }
  EXPECT_EQ(Probe(Fleet("", "fabric_switches = 1000001d7af00001/1\n"), {"500a1d0000000101", "1", "1", "2"}, "ctdiag-one"),
            "status 0 text Success slept 0\n");
  // 51 switches make one path entry more than the 50 a trace route takes, so the command fails
  // without a retry.
  EXPECT_EQ(Probe(Fleet("", many + "\n"), {"500a1d0000000101", "1", "1", "2"}, "ctdiag-many"),
            "status 210 text Failed slept 0\n");
}

TEST(CtDiagLive, BusyAndRefusingFabrics) {
  // Five busy answers, then the accept: six requests, five seconds.
  EXPECT_EQ(Probe(Fleet("ct_reject = 5 x5\n"), {"500a1d0000000101", "1", "1", "1", "500a1d0000000101", "1", "1", "2"},
                "ctdiag-busy"),
            "status 0 text Success slept 5\nstatus 0 text Success slept 0\n");
  // Without a repeat count the reject applies to every request, so the command gives up after five
  // one-second waits.
  EXPECT_EQ(Probe(Fleet("ct_reject = 3\n"), {"500a1d0000000101", "1", "1", "2"}, "ctdiag-always-busy"),
            "status 210 text Failed slept 5\n");
  // Reason 9 is no busy answer: the first ping fails without waiting, and the second succeeds
  // because x1 covered a single request.
  EXPECT_EQ(Probe(Fleet("ct_reject = 9 x1\n"), {"500a1d0000000101", "1", "1", "1", "500a1d0000000101", "1", "1", "1"},
                "ctdiag-reject"),
            "status 209 text Failed slept 0\nstatus 0 text Success slept 0\n");
  // Without a fabric the pass-through fails.
  EXPECT_EQ(Probe(Fleet("topology = loop\n"), {"500a1d0000000101", "1", "1", "1"}, "ctdiag-loop"),
            "status 209 text Failed slept 0\n");
}

TEST(CtDiagLive, NameServerAnswersForLoggedInPorts) {
  // The name server knows the second target although it has no LUN; 0a0b0d is its port_id in the
  // fleet text.
  EXPECT_EQ(Probe(Fleet(""), {"ns", "500a1d0000000102"}, "ctdiag-ns"), "gid_pn 0a0b0d\ngpn_ft 0\n");
  // An unknown name yields no port id, yet listing the port names still returns 0.
  EXPECT_EQ(Probe(Fleet(""), {"ns", "500a1d00000001ff"}, "ctdiag-ns-unknown"), "gid_pn none\ngpn_ft 0\n");
}

}  // namespace
