// The stand-in's statistics calls: the words a port and a target report,
// resets that a new process sees, and the scripted failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"

namespace {

// A/0 and A/1 inherit the adapter's words; A/1 sets words 2 and 3 by the
// older keys. B/0 refuses one private-statistics read.
const char kFleet[] = R"(
[adapter A]
statistics = 1,2,3,4,5,6,7,8,9,10,11,12,0,0,0,0,0,0,0,0,0,0,22,23,24,25
fec_corrected = 5
fec_uncorrected = 6
[port A/0]
[target A/0/0]
wwpn = 50:00:00:00:00:00:00:01
statistics = 0,0,0,0,0,0,0,0,1
[target A/0/1]
wwpn = 50:00:00:00:00:00:00:02
fault.SDGetPortStatisticsFC = 0x2000006F
[port A/1]
io_count = 300
mb_count = 400
[adapter B]
fault.SDGetPrivStatsEx = 0x20000074 x1
)";

class StandInStatistics : public ::testing::Test {
 protected:
  void SetUp() override {
    zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/zarudevo-statistics", kFleet);
  }
  void TearDown() override { zarudevo_test::forgetHost(); }
  static uint32_t Open(uint32_t instance) {
    uint32_t h = 0;
    EXPECT_EQ(SDOpenDevice(instance, &h), SD_STATUS_OK);
    return h;
  }
  // Words 0-25 of a port's statistics as a comma list, read by a new process.
  static std::string WordsInNewProcess(uint32_t instance) {
    std::string out;
    zarudevo_test::inChild([&] {
      HbaDeviceStatistics s;
      if (SDGetStatistics(Open(instance), 0, &s) != SD_STATUS_OK) return 1;
      FILE *f = fopen((std::string(HBA_SANDBOX_WORK) + "/zarudevo-statistics/words").c_str(), "w");
      const uint32_t *w = reinterpret_cast<const uint32_t *>(&s);
      for (int i = 0; i < 26; ++i) fprintf(f, "%s%u", i ? "," : "", w[i]);
      fclose(f);
      return 0;
    });
    FILE *f = fopen((std::string(HBA_SANDBOX_WORK) + "/zarudevo-statistics/words").c_str(), "r");
    char buf[512] = {0};
    if (f) {
      fgets(buf, sizeof buf, f);
      fclose(f);
    }
    return buf;
  }
};

const char kAll[] = "1,2,3,4,5,6,7,8,9,10,11,12,0,0,0,0,0,0,0,0,0,0,22,23,24,25";

TEST_F(StandInStatistics, WordsOfPortsAndResetsSeenByANewProcess) {
  EXPECT_EQ(WordsInNewProcess(0), kAll);
  EXPECT_EQ(WordsInNewProcess(1), "1,2,300,400,5,6,7,8,9,10,11,12,0,0,0,0,0,0,0,0,0,0,22,23,24,25");
  uint8_t buffer[512];
  // Option 1 clears the link words 6-11 of this port only.
  EXPECT_EQ(SDGetPrivStatsEx(Open(0), 0, buffer, sizeof buffer, SD_PRIV_RESET_LINK), SD_STATUS_OK);
  EXPECT_EQ(WordsInNewProcess(0), "1,2,3,4,5,6,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,22,23,24,25");
  EXPECT_EQ(WordsInNewProcess(1), "1,2,300,400,5,6,7,8,9,10,11,12,0,0,0,0,0,0,0,0,0,0,22,23,24,25");
  // Option 4 answers the FEC counters once more, then they are 0.
  EXPECT_EQ(SDGetPrivStatsEx(Open(1), 0, buffer, sizeof buffer, SD_PRIV_RESET_FEC), SD_STATUS_OK);
  uint32_t words[SD_PRIV_STATS_WORDS];
  std::memcpy(words, buffer, sizeof words);
  EXPECT_EQ(words[58], 5u);
  EXPECT_EQ(words[59], 6u);
  EXPECT_EQ(SDGetPrivStats(Open(1), 0, buffer, sizeof buffer), SD_STATUS_OK);
  std::memcpy(words, buffer, sizeof words);
  EXPECT_EQ(words[58] + words[59], 0u);
  EXPECT_EQ(SDGetPrivStatsEx(Open(1), 0, buffer, 16, SD_PRIV_RESET_LINK), SD_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(WordsInNewProcess(1), "1,2,300,400,5,6,7,8,9,10,11,12,0,0,0,0,0,0,0,0,0,0,22,23,24,25");
  // The whole record, words 2 and 3 of the older keys too.
  EXPECT_EQ(SDResetStatistics(Open(1), 0), SD_STATUS_OK);
  EXPECT_EQ(WordsInNewProcess(1), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
  EXPECT_EQ(WordsInNewProcess(0), "1,2,3,4,5,6,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,22,23,24,25");
  // A refused reset clears nothing.
  EXPECT_EQ(SDGetPrivStatsEx(Open(2), 0, buffer, sizeof buffer, SD_PRIV_RESET_LINK), 0x20000074u);
  EXPECT_EQ(WordsInNewProcess(2), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
  EXPECT_EQ(SDResetStatistics(0xDEAD, 0), SD_STATUS_INVALID_HANDLE);
}

TEST_F(StandInStatistics, RemotePortStatisticsByPortName) {
  uint32_t h = Open(0);
  struct Case {
    uint16_t type;
    uint8_t last;  // last byte of the WWPN asked for
    uint32_t status;
    uint32_t lossOfSignal;
  } cases[] = {
      {SD_ADDRESS_PORT_WWN, 1, SD_STATUS_OK, 1},
      {SD_ADDRESS_PORT_WWN, 2, 0x2000006Fu, 0},
      {SD_ADDRESS_PORT_WWN, 3, SD_STATUS_NO_SUCH_TARGET, 0},
      {SD_ADDRESS_PORT_ID, 1, SD_STATUS_INVALID_PARAMETER, 0},
  };
  for (const Case &c : cases) {
    SdScsiAddress a;
    std::memset(&a, 0, sizeof a);
    a.AddressType = c.type;
    const uint8_t wwpn[8] = {0x50, 0, 0, 0, 0, 0, 0, c.last};
    std::memcpy(a.Address, wwpn, 8);
    HbaDeviceStatistics s;
    std::memset(&s, 0, sizeof s);
    EXPECT_EQ(SDGetPortStatisticsFC(h, 0, &a, &s), c.status) << int(c.last);
    EXPECT_EQ(s.LossOfSignal, c.lossOfSignal) << int(c.last);
  }
}

}  // namespace
