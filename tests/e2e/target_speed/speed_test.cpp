// Per-target link speed through the library API against the simulated host:
// a rate set by one program run is what the next run reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

// One simulated host with four adapters serves all the cases: a case picks a port by WWPN, each of
// its runs starts the client anew with a list of requests, and the exit status and standard error
// are compared exactly. The cases share one sandbox, so an expected value may come from an earlier
// run.
const char kFleet[] = R"(
[adapter A]
device = 0x2261
[port A/0]
[target A/0/0]
link_speed = 8
[target A/0/1]
[target A/0/2]
type = nvme
[adapter B]
device = 0x5432
[port B/0]
[target B/0/0]
[adapter C]
device = 0x8021
[port C/0]
[target C/0/0]
[adapter D]
device = 0x2261
[port D/0]
fault.SDSetTargetIDMALinkSpeed = 0x20000074
[target D/0/0]
)";

struct ProgramRun {
  // Carried out in this order. Speeds are hexadecimal: set=0:16 asks for 0x16.
  std::vector<std::string> ops;
  // A get that ends in 0x77 shows the client's own starting value, left untouched by the failed
  // call.
  std::string expected;
};

TEST(TargetSpeedE2E, SetInOneRunReadInTheNext) {
  hbatest::Sandbox sb("target_speed");
  sb.writeFleet(kFleet);
  const std::string client = std::string(HBA_TEST_BIN_DIR) + "/test_e2e_speed_client";
  struct Case {
    const char *name, *wwpn;
    // Order matters: the second run of family 25 expects 0x16 for target 0 because the first one
    // set it.
    std::vector<ProgramRun> runs;
  } cases[] = {
      {"family 25",
       "2100001d7a010000",
       {{{"get=0", "get=1", "set=0:16", "index"}, "get 0 0x8\nget 0 0x16\nset 0\nindex 0 1\n"},
        {{"get=0", "set=1:10", "set=3:4", "get=3"}, "get 0 0x16\nset 143\nset 139\nget 139 0x77\n"},
        // Two FC targets set, the NVMe target passed over.
        {{"all=4"}, "all 143 0000000000000000\n"},
        {{"get=0", "get=1", "port", "target=2", "target=3"}, "get 0 0x4\nget 0 0x4\nport 0\ntarget 0\ntarget 139\n"}}},
      {"family 9", "2100001d7a020000", {{{"set=0:4", "get=0"}, "set 141\nget 4294967295 0x0\n"}}},
      {"converged family", "2100001d7a030000", {{{"set=0:4", "all=4"}, "set 113\nall 113 ffffffffffffffff\n"}}},
      {"adapter refuses", "2100001d7a040000",
       {{{"set=0:8", "all=8", "get=0"}, "set 143\nall 143 500a1d0004000000\nget 0 0x16\n"}}},
  };
  for (const Case &c : cases)
    for (const ProgramRun &r : c.runs) {
      std::vector<std::string> argv = {client, c.wwpn};
      argv.insert(argv.end(), r.ops.begin(), r.ops.end());
      auto out = sb.run(argv);
      EXPECT_EQ(out.status, 0) << c.name;
      EXPECT_EQ(out.err, r.expected) << c.name << ": " << r.ops.front();
    }
}

}  // namespace
