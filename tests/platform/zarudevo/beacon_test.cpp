// The stand-in's beacon: switched by one process, read back by the next;
// ports without a beacon refuse, bad words change nothing, and a scripted
// failure is used up.
#include <gtest/gtest.h>

#include <string>

#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"

using namespace zarudevo;

namespace {

// A/0 is the port of an adapter without [port] sections.
const char kFleet[] = R"(
[adapter A]
[adapter B]
[port B/0]
beacon = unsupported
[port B/1]
beacon = unknown
fault.SDUpdateBeaconControl = 0x2000006F x1
)";

class StandInBeacon : public ::testing::Test {
 protected:
  void SetUp() override { zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/zarudevo-beacon", kFleet); }
  void TearDown() override { zarudevo_test::forgetHost(); }
};

TEST_F(StandInBeacon, SwitchedStateIsReadBackByTheNextProcess) {
  struct Step {
    uint32_t instance;
    uint32_t word;
    uint32_t status;
    uint32_t readStatus, readWord;  // what a new process then reads
  } steps[] = {
      {0, SD_BEACON_ON, SD_STATUS_OK, SD_STATUS_OK, SD_BEACON_ON},
      {0, 0x01ED0000u, SD_STATUS_INVALID_PARAMETER, SD_STATUS_OK, SD_BEACON_ON},
      {0, SD_BEACON_OFF, SD_STATUS_OK, SD_STATUS_OK, SD_BEACON_OFF},
      {1, SD_BEACON_ON, SD_STATUS_NOT_SUPPORTED, SD_STATUS_NOT_SUPPORTED, SD_STATUS_NOT_SUPPORTED},
      {2, SD_BEACON_ON, 0x2000006Fu, SD_STATUS_OK, SD_BEACON_UNKNOWN_WORD},
      {2, SD_BEACON_ON, SD_STATUS_OK, SD_STATUS_OK, SD_BEACON_ON},
  };
  int n = 0;
  for (const Step &s : steps) {
    SCOPED_TRACE(n++);
    uint32_t h = 0;
    ASSERT_EQ(SDOpenDevice(s.instance, &h), SD_STATUS_OK);
    EXPECT_EQ(SDUpdateBeaconControl(h, s.word), s.status);
    EXPECT_EQ(zarudevo_test::inChild([&] {
                uint32_t ch = 0, word = 0;
                if (SDOpenDevice(s.instance, &ch) != 0) return 10;
                if (SDGetBeaconControl(ch, &word) != s.readStatus) return 11;
                return word == s.readWord ? 0 : 12;
              }),
              0);
  }
}

}  // namespace
