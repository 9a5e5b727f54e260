// Loopback and read/write buffer tests through the library API against the
// simulated host, in separate program runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

const char kFleet[] = R"(
[adapter A]
device = 0x2261
[port A/0]
loopback_status = 4,2,0,1
[port A/1]
fault.SDRunDiagLoopbackEx = 0x20000067 x3
[target A/1/0]
[target A/1/1]
rw_buffer = corrupt
[target A/1/2]
rw_buffer = unsupported
[target A/1/3]
fault.TestUnitReady = 0x20000079
[adapter B]
device = 0x2261
driver_status_flags = 1
[port B/0]
[target B/0/0]
)";

TEST(LinkTestsE2E, LoopbackAndBufferResultsThroughTheApi) {
  hbatest::Sandbox sb("linktests");
  sb.writeFleet(kFleet);
  sb.setEnv("HBACORE_NO_SLEEP=1");  // the retry waits are counted, not waited
  const std::string client = std::string(HBA_TEST_BIN_DIR) + "/test_e2e_linktests_client";
  const struct {
    const char *name, *wwpn;
    std::vector<std::string> ops;
    const char *expected;
  } cases[] = {
      {"errors counted over 30 attempts", "2100001d7a010000", {"lb=2:3:0", "lb=0:1:8"},
       "lb 4 \"Error\" 60 0 30 42 size 8\nlb 4 \"Error\" 60 0 30 42 size 1512\n"},
      {"busy three times, then passed; buffers per target, an absent one failed", "2100001d7a010001", {"lb=0:0:64", "rw=4:512"},
       "lb 1 \"Success\" 0 0 0 0 size 64\n"
       "rw 020120 0 \"Success\" 0 0 \"\"\n"
       "rw 020121 -7 \"Data mis-compare\" 4 43 \"Data mis-compare occurred\"\n"
       "rw 020122 -1 \"R/W Buffer not supported\" 0 42 \"SCSI Cmd WRITE_DATA_BUFF is not supported on target\"\n"
       "rw 020123 -16 \"Unknown/Device not present\" 0 44 \"Target (50:0a:1d:00:01:01:00:03) not present. "
       "Skipping...\"\n"},
      {"maintenance mode", "2100001d7a020000", {"lb=2:0:8", "rw=1:8", "defaults=1"},
       "lb 150 \"Command not supported when adapter port in maintenance mode\" 0 0 0 0 size 8\n"
       "rw none\n"
       "defaults 10 1 8 0 3\n"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> argv = {client, c.wwpn};
    argv.insert(argv.end(), c.ops.begin(), c.ops.end());
    auto out = sb.run(argv);
    EXPECT_EQ(out.status, 0) << c.name;
    EXPECT_EQ(out.err, c.expected) << c.name;
  }
}

}  // namespace
