// The engine's bandwidth monitor: its settings table, the rates between two
// polls of a port from a baseline, the ports a pass measures and the loop
// bounded by its period, with the sleeps skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diag/BandwidthMonitor.h"
#include "tests/diag/stats/stats_fixture.h"

namespace {

using statstest::SetPortKey;

const char kHost[] = R"(
[adapter A]
device = 0x2261
model = ZX/2700
serial = SN-A
[port A/0]
io_count = 1000
mb_count = 10
[port A/1]
driver_status_flags = 1
[adapter B]
device = 0x2031
[port B/0]
)";

struct BandwidthMonitor : statstest::StatsTest {
  void SetUp() override {
    statstest::StatsTest::SetUp();
    InitializeUserMonitoringParams();
    OSSSetSleepHook([](uint32_t) {});
    OSSResetSleptSeconds();
  }
  void TearDown() override {
    InitializeUserMonitoringParams();
    OSSSetSleepHook(nullptr);
    statstest::StatsTest::TearDown();
  }
};

TEST_F(BandwidthMonitor, SettingsThroughTheParserAndTheValidator) {
  struct Case {
    const char *name, *value;
    int result;
    const char *message;
  } parsed[] = {
      {"--Period", "86400", 0, ""},
      {"-i", "86400", 0, ""},
      {"--FILE", "0", 0, ""},
      {"-i", "0", 60, "Invalid/unsupported input!"},
      {"-I", "86401", 60, "Invalid/unsupported input!"},
      {"-F", "2", 60, "Invalid/unsupported input!"},
      {"-P", "0", 60, "Invalid/unsupported input!"},
      {"-P", "12a", 60, "Invalid/unsupported input!"},
      {"-P", "", 60, "Invalid/unsupported input!"},
      {"-P", "4294967296", 60, "Invalid/unsupported input!"},
      {"-P", "0000000000003600", 60, "Invalid/unsupported input!"},  // 16 characters
      {"-X", "5", 60, "Invalid/unsupported option!"},
      {nullptr, "5", -1, ""},
      {"-P", nullptr, -1, ""},
  };
  for (const Case &c : parsed) {
    char message[256] = "";
    EXPECT_EQ(ParseUserMonitoringParams(c.name, c.value, message, sizeof message), c.result)
        << (c.name ? c.name : "null") << " " << (c.value ? c.value : "null");
    EXPECT_STREQ(message, c.message) << (c.name ? c.name : "null");
  }
  struct Value {
    int row;
    uint32_t value;
    int result;
    const char *message;
  } values[] = {
      {0, 0, 60, "Monitoring period must be 3600 (60 minutes),86400(24 hours) or 864000 (10 days)!"},
      {1, 0, 60, "Monitoring interval must be 60 (1 minutes), 3600 (1 hour) or 86400 (1 days)!"},
      {2, 2, 60, "Monitoring file setting must be 0 (Disable) or 1 (Enable)!"},
      {3, 0, 60, "Invalid diagnostics option (value)!"},
      {1, 1, 0, ""},
  };
  for (const Value &v : values) {
    char message[256] = "";
    EXPECT_EQ(ValidateUserMonitoringParamValue(v.row, v.value, message, sizeof message), v.result) << v.row;
    EXPECT_STREQ(message, v.message) << v.row;
  }
  char small[11] = "";
  EXPECT_EQ(ValidateUserMonitoringParamValue(2, 2, small, sizeof small), 60);
  EXPECT_STREQ(small, "Monitoring");
  EXPECT_EQ(ValidateUserMonitoringParamValue(2, 2, nullptr, 0), -1);

  EXPECT_EQ(AddUserMonitoringParamValue("-p", "7200"), 0);
  EXPECT_EQ(GetUserMonitoringParamValue("--Period"), 7200);
  EXPECT_EQ(AddUserMonitoringParamValue("--Period", "1234567890123456"), -1);
  EXPECT_EQ(GetUserMonitoringParamValue("-P"), 7200);
  EXPECT_EQ(AddUserMonitoringParamValue("-X", "1"), -1);
  EXPECT_EQ(GetUserMonitoringParamValue("-X"), -1);
  EXPECT_EQ(GetUserMonitoringParamValue("-i"), 60);
  EXPECT_EQ(ValidateUserMonitoringParamName("--file"), 2);
  EXPECT_EQ(ValidateUserMonitoringParamName(nullptr), -1);
}

TEST_F(BandwidthMonitor, RatesBetweenTwoPollsFromABaseline) {
  clitest::SimulatedHost host("bandwidth-rates", kHost);
  SDMDevice *port = clitest::SimulatedHost::Port(0);
  statstest::Clock() = 5000000;
  struct Poll {
    const char *name;
    time_t advance;
    uint32_t io, mb;
    float iops, mbps, response;
  } polls[] = {
      {"baseline", 0, 1000, 10, 0, 0, 0},
      {"a minute later", 60, 7000, 5010, 100, 87.381f, 10},
      {"the same second", 0, 9000, 6000, 0, 0, 0},
      {"from the kept counters", 30, 10000, 5010, 100, 0, 20},
  };
  for (const Poll &p : polls) {
    statstest::Clock() += p.advance;
    SetPortKey(0, 0, "io_count", std::to_string(p.io));
    SetPortKey(0, 0, "mb_count", std::to_string(p.mb));
    BandwidthEntry *e = GetHBABandwidth(port, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Status, 0u) << p.name;
    EXPECT_EQ(e->IOCount, p.io) << p.name;
    EXPECT_NEAR(e->IOPerSec, p.iops, 1e-3) << p.name;
    EXPECT_NEAR(e->MBps, p.mbps, 1e-3) << p.name;
    EXPECT_NEAR(e->AvgResponseTime, p.response, 1e-3) << p.name;
    EXPECT_STREQ(e->Model, "ZX/2700");
    EXPECT_STREQ(e->SerialNumber, "SN-A");
    FreeMonitoringBandwidthList(e);
  }
  BandwidthEntry given = {};
  EXPECT_EQ(GetHBABandwidth(nullptr, &given), &given);
  EXPECT_EQ(given.Status, 8u);
}

// Standard output into a file for the length of a scope.
class StdoutCapture {
 public:
  explicit StdoutCapture(const std::string &path) : path_(path) {
    fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    FILE *f = fopen(path.c_str(), "w");
    dup2(fileno(f), STDOUT_FILENO);
    fclose(f);
  }
  std::string Text() {
    fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  ~StdoutCapture() {
    if (saved_ >= 0) Text();
  }

 private:
  std::string path_;
  int saved_ = -1;
};

TEST_F(BandwidthMonitor, LoopMeasuresTheCapablePortsForItsPeriod) {
  clitest::SimulatedHost host("bandwidth-loop", kHost);
  AddUserMonitoringParamValue("-P", "180");
  AddUserMonitoringParamValue("-I", "60");
  statstest::KeyboardPipe keys;
  keys.Type("x");  // keys are read and dropped
  StdoutCapture out(std::string(HBA_SANDBOX_WORK) + "/bandwidth-loop.out");
  EXPECT_EQ(CreateThreadForMonitoringBandwidth(), 0);
  const std::string text = out.Text();
  // Three passes over the one capable port outside maintenance mode, an
  // interval apart.
  EXPECT_EQ(OSSGetSleptSeconds(), 120u);
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  ASSERT_EQ(rows.size(), 3u) << text;
  const uint8_t *w = sdm::Wwpn(clitest::SimulatedHost::Port(0));
  char wwpn[24];
  snprintf(wwpn, sizeof wwpn, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", w[0], w[1], w[2], w[3], w[4], w[5], w[6],
           w[7]);
  for (const std::string &r : rows) {
    EXPECT_EQ(r.substr(10), std::string(" ") + wwpn + " ZX/2700 SN-A 0.000 0.000 0.000") << r;
    EXPECT_EQ(r[2], '/');
  }
  EXPECT_EQ(g_bStopGetStat, 0);

  // The stop flag ends the loop after its pass.
  OSSResetSleptSeconds();
  g_bStopGetStat = 1;
  StdoutCapture again(std::string(HBA_SANDBOX_WORK) + "/bandwidth-stop.out");
  EXPECT_EQ(StartMonitoringBandwidthAllHBAs(), 0);
  again.Text();
  EXPECT_EQ(OSSGetSleptSeconds(), 0u);
  EXPECT_EQ(g_bStopGetStat, 0);
}

}  // namespace
