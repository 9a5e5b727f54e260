// The topology scan through the real common HBA API library, loading the
// stand-in adapter library from /etc/hba.conf inside the sandbox.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/sandbox.h"

namespace {

// Runs the probe program in a sandbox with its own hba.conf and simulated adapters, then compares
// what it prints with the expected topology. The probe is a separate process, so the library loads
// afresh for each test. Printed drops log lines first, because they arrive on the same output.
const char kHbaConf[] = "com.zarudevo.sim     /opt/PelgFcEsxcliPlugin/lib64/libzarudevo.so\n";

// The probe's own lines, without the library's log lines.
std::string Printed(const std::string &out) {
  std::istringstream in(out);
  std::string line, kept;
  while (std::getline(in, line)) {
    // rfind with position 0 matches only at the start of the line, so a probe line that merely
    // contains such a word is kept.
    if (line.rfind("Debug: ", 0) == 0 || line.rfind("Error: ", 0) == 0 || line.rfind("Warning: ", 0) == 0) {
      continue;
    }
    kept += line + "\n";
  }
  return kept;
}

std::string probe() { return std::string(HBA_TEST_BIN_DIR) + "/test_topology_probe"; }

TEST(TopologyLive, NoAdapterFailsAndLeavesNothing) {
  hbatest::Sandbox box("topology-none");
  box.setHbaConf("# no libraries\n");
  auto r = box.run({probe()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The scan reports failure as 1 in its output, while the probe itself still exits with 0.
  EXPECT_EQ(Printed(r.out), "scan 1\nleft 0\n");
}

TEST(TopologyLive, WithoutFabricTheDiscoveredPortsAreAttached) {
  hbatest::Sandbox box("topology-direct");
  box.setHbaConf(kHbaConf);
  box.writeFleet(
      "[adapter a]\nmodel = HX3222\nserial = ZS0001\n"
      "[port a/0]\nwwnn = 2000001d7a000100\nwwpn = 2100001d7a000100\nport_id = 010203\ntopology = none\n"
      "[target a/0/0]\nwwnn = 500a1d0000000100\nwwpn = 500a1d0000000101\nport_id = 0a0b0c\nvendor = ZSIM\n"
      "product = DISK\nrevision = 0001\nlun_count = 1\n"
      "[port a/1]\nwwnn = 2000001d7a000101\nwwpn = 2100001d7a000101\nport_id = 010204\nstate = offline\n");
  auto r = box.run({probe()});
  ASSERT_EQ(r.status, 0) << r.err;
  // Without a fabric the host port's node stands as the element, and the target hangs below its
  // port. The offline port a/1 does not appear.
  EXPECT_EQ(Printed(r.out),
            "scan 0\n"
            "slot 0\n"
            " element 2000001d7a000100 type c ports 1 identity ZS0001 beacon 100\n"
            "  port 2100001d7a000100 entry 5 0 2\n"
            "   attached 500a1d0000000101 node 500a1d0000000100 type 0 ZSIM     DISK             0001\n"
            "left 0\n");
}

}  // namespace
