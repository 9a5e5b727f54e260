// Target beacon on the stand-in: cycles and waits by flash count, Enter and
// other keys, matching the selected targets, the log file, the settings.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/OsLayer.h"
#include "diag/HbaStatistics.h"
#include "platform/zarudevo/host_state.h"
#include "targets/BeaconTargetList.h"
#include "diag/TargetBeacon.h"
#include "tests/cli/cli_fixture.h"

namespace {

const char kFleet[] = R"(
[adapter A]
model = HX1622
[port A/0]
[target A/0/0]
wwpn = 50:00:00:00:00:00:00:01
[target A/0/1]
wwpn = 50:00:00:00:00:00:00:02
[target A/0/2]
wwpn = 50:00:00:00:00:00:00:03
)";

const uint8_t kT1[8] = {0x50, 0, 0, 0, 0, 0, 0, 1};
const uint8_t kT2[8] = {0x50, 0, 0, 0, 0, 0, 0, 2};

std::vector<uint32_t> &Waits() {
  static std::vector<uint32_t> w;
  return w;
}
int gKeyPipe[2] = {-1, -1};
// What the sleep hook types at which wait (1-based), 0 for nothing.
size_t gTypeAt = 0;
char gTypeKey = 0;

struct TargetBeacon : clitest::SinkTest {
  void SetUp() override {
    SinkTest::SetUp();
    host = new clitest::SimulatedHost("beacon", kFleet);
    port = clitest::SimulatedHost::Port(0);
    ASSERT_NE(port, nullptr);
    // A terminal that has nothing typed until the test types it.
    ASSERT_EQ(pipe(gKeyPipe), 0);
    savedStdin = dup(STDIN_FILENO);
    dup2(gKeyPipe[0], STDIN_FILENO);
    Waits().clear();
    gTypeAt = 0;
    OSSSetSleepHook([](uint32_t s) {
      Waits().push_back(s);
      if (gTypeAt && Waits().size() == gTypeAt) {
        ASSERT_EQ(write(gKeyPipe[1], &gTypeKey, 1), 1);
      }
    });
    char rate[320];
    interval = static_cast<uint32_t>(GetStatisticsUserConfig("SR", rate));
  }
  void TearDown() override {
    OSSSetSleepHook(nullptr);
    dup2(savedStdin, STDIN_FILENO);
    close(savedStdin);
    close(gKeyPipe[0]);
    close(gKeyPipe[1]);
    FreeBeaconTargetList();
    AddUserDataForTargetBeacon("LF", "N/A");
    delete host;
    SinkTest::TearDown();
  }
  void Select(const char *request) {
    ASSERT_EQ(AddTargetToBeaconTargetList(port, kT1, request, 0, 0), 0);
    ASSERT_EQ(AddTargetToBeaconTargetList(port, kT2, request, 1, 0), 0);
    ASSERT_EQ(UpdateTargetBeaconControlFlag(port), 0);
  }
  // INQUIRY commands of one run and its waits.
  uint64_t Run(bool thread) {
    uint64_t before = zarudevo::testhooks::inquiryCalls();
    EXPECT_EQ(thread ? CreateThreadForTargetBeacon(port) : StartQueryTargetBeacon(port), 0);
    return zarudevo::testhooks::inquiryCalls() - before;
  }
  std::vector<uint32_t> Expected(size_t intervals) const {
    std::vector<uint32_t> w(intervals, interval);
    w.push_back(3);  // the closing wait
    return w;
  }
  clitest::SimulatedHost *host = nullptr;
  SDMDevice *port = nullptr;
  int savedStdin = -1;
  uint32_t interval = 0;
};

TEST_F(TargetBeacon, CyclesAndWaitsByFlashCount) {
  struct Case {
    const char *request;
    size_t typeAt;
    char key;
    uint64_t cycles;
    size_t intervals;
  };
  const Case cases[] = {
      {"Preset", 0, 0, 12, 11},   // no wait after the first cycle
      {"on", 0, 0, 12, 11},
      {"5", 0, 0, 6, 5},
      {"Preset", 2, 'x', 12, 10},  // another key: that cycle has no wait
      {"Preset", 4, '\n', 6, 4},   // Enter ends the run after the cycle that reads it
      {"0", 3, '\n', 4, 3},        // unbounded until Enter
      {"1", 1, '\n', 2, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.request);
    Select(c.request);
    Waits().clear();
    gTypeAt = c.typeAt;
    gTypeKey = c.key;
    EXPECT_EQ(Run(&c == cases), 2 * c.cycles);  // two selected targets
    EXPECT_EQ(Waits(), Expected(c.intervals));
    EXPECT_EQ(g_BeaconTargetList, nullptr) << "the worker frees the list";
    for (SDMTarget *t = port->TargetList.head; t; t = t->next) EXPECT_EQ(t->TargetBeaconState, 0u);
  }
}

TEST_F(TargetBeacon, MatchingSetsTheStateByTheRequestText) {
  ASSERT_EQ(AddTargetToBeaconTargetList(port, kT1, "Off", 0, 0), 0);
  ASSERT_EQ(AddTargetToBeaconTargetList(port, kT2, "0", 1, 0), 0);
  EXPECT_EQ(UpdateTargetBeaconControlFlag(port), 0);
  EXPECT_EQ(clitest::SimulatedHost::Target(port, 0)->TargetBeaconState, 0u);
  EXPECT_EQ(clitest::SimulatedHost::Target(port, 1)->TargetBeaconState, 1u);
  char value[320];
  EXPECT_EQ(GetTargetBeaconUserConfig("FC", value), 0);
  EXPECT_STREQ(value, "0");
  EXPECT_EQ(SetTargetBeaconOn(port), 0);
  FreeBeaconTargetList();
  const uint8_t other[8] = {0x50, 0, 0, 0, 0, 0, 0, 9};
  ASSERT_EQ(AddTargetToBeaconTargetList(port, other, "1", 0, 0), 0);
  Take();
  EXPECT_EQ(UpdateTargetBeaconControlFlag(port), 240);
  EXPECT_EQ(UpdateTargetBeaconControlFlag(nullptr), 8);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Unable to complete command. No device have been selected (HBA 0)!",
                                              "Adapter not found!"}));
  EXPECT_EQ(StartQueryTargetBeacon(nullptr), 8);
}

TEST_F(TargetBeacon, LogFileIsKeptNeverFollowedAndOwnerOnly) {
  struct Name { const char *value, *name; };
  const Name names[] = {{"N/A", ""}, {"n/a", ""}, {"beacon.CSV", "beacon.CSV"}, {"beacon.txt", "beacon.txtcsv"},
                        {"beacon", "beacon.csv"}, {"run.log more", "run.logcsv"}};
  for (const Name &n : names) EXPECT_EQ(hbacore::BeaconLogName(n.value), n.name) << n.value;

  char tmpl[] = "/tmp/beacon-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string made = dir + "/new.csv", kept = dir + "/kept.csv", link = dir + "/link.csv";
  std::ofstream(kept) << "earlier\n";
  ASSERT_EQ(symlink(kept.c_str(), link.c_str()), 0);
  struct Case { std::string file; bool opened; };
  for (const Case &c : {Case{made, true}, Case{kept, true}, Case{link, false}}) {
    Select("5");
    AddUserDataForTargetBeacon("LogFile", c.file.c_str());
    Take();
    Run(false);
    std::vector<std::string> lines = Take();
    bool refused = std::find(lines.begin(), lines.end(), "Unable to open log file (" + c.file + ")!") != lines.end();
    EXPECT_EQ(refused, !c.opened) << c.file;
  }
  struct stat st;
  ASSERT_EQ(stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::stringstream s;
  s << std::ifstream(kept).rdbuf();
  EXPECT_EQ(s.str(), "earlier\n");
  for (const std::string &f : {made, kept, link}) unlink(f.c_str());
  rmdir(dir.c_str());
}

TEST(TargetBeaconSettings, NamesAndValues) {
  EXPECT_EQ(ValidateTargetBeaconParamName("flashcount"), 0);
  EXPECT_EQ(ValidateTargetBeaconParamName("SR"), 1);
  EXPECT_EQ(ValidateTargetBeaconParamName("lf"), 2);
  EXPECT_EQ(ValidateTargetBeaconParamName("Rate"), -1);
  struct Case { int row; uint32_t value; int status; const char *text; };
  const Case cases[] = {
      {0, 256, 0, ""}, {0, 0, 0, ""},
      {0, 257, 244, "Invalid input. Set interations to 0 for infinite run or from 1 to 256 for count-based! "},
      {1, 5, 0, ""}, {1, 30, 0, ""},
      {1, 4, 244, "Error: Valid polling rate interval is from 5 to 30 (seconds)!"},
      {1, 31, 244, "Error: Valid polling rate interval is from 5 to 30 (seconds)!"},
      {2, 99999, 0, ""}, {3, 1, 244, ""},
  };
  for (const Case &c : cases) {
    char text[160] = "";
    EXPECT_EQ(ValidateTargetBeaconParamValue(c.row, c.value, text, sizeof text), c.status) << c.row << " " << c.value;
    EXPECT_STREQ(text, c.text);
  }
  EXPECT_EQ(GetTargetBeaconUserConfig("nothing", nullptr), -1);
  LEDCounter = 11;
  UpdateBeaconLED(nullptr);
  EXPECT_EQ(BeaconStatusIndicator[1], '*');
  LEDCounter = 12;
  UpdateBeaconLED(nullptr);
  EXPECT_EQ(LEDCounter, 0);
  EXPECT_EQ(BeaconStatusIndicator[1], ' ');
}

}  // namespace
