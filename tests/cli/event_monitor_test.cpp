// The engine's event monitor over a small simulated host: events per code,
// a port without events, a failing read, and the loop stopped after passes.
#include <atomic>
#include <string>
#include <vector>

#include "cli/EventMonitor.h"
#include "core/AdapterList.h"
#include "core/CoreInit.h"
#include "core/OsLayer.h"
#include "core/SdmDevice.h"
#include "tests/cli/cli_fixture.h"

namespace {

// Port A/0 goes down, A/1 comes up (and sees a LIP reset), B/0 has no
// asynchronous events, B/1 cannot be read, C/0 reports a D-Port diagnosis,
// an unknown code and FEC, C/1 an SCR and a device update.
const char kHost[] = R"(
[adapter A]
serial = EV-A
model = QLE-A
[port A/0]
events = 1,3
[port A/1]
events = 2,4
[adapter B]
serial = EV-B
model = QLE-B
[port B/0]
events = 3
fault.SDEnableAen = 0x20000065
[port B/1]
events = 3
fault.SDGetAen = 0x20000065
[adapter C]
serial = EV-C
model = QLE-C
[port C/0]
events = 8,7,9
[port C/1]
events = 5,6
)";

struct EventMonitor : clitest::SinkTest {
  static void SetUpTestSuite() { host = new clitest::SimulatedHost("events", kHost); }
  static void TearDownTestSuite() {
    delete host;
    host = nullptr;
  }
  static clitest::SimulatedHost *host;
  // The port of the local device list with that instance number.
  static SDMDevice *port(uint32_t instance) {
    for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next)
      if (d->Instance == instance) return d;
    return nullptr;
  }
};
clitest::SimulatedHost *EventMonitor::host = nullptr;

std::vector<std::string> EventLines(int instance, const char *model, std::vector<const char *> names) {
  std::vector<std::string> out = {""};
  for (size_t i = 0; i < names.size(); ++i)
    out.push_back("HBA " + std::to_string(instance) + "-" + model + ": Event[" + std::to_string(i) + "] (" +
                  names[i] + ")");
  return out;
}

TEST_F(EventMonitor, HandleAenFoldsEventsIntoTheNotificationStatus) {
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) d->NotificationStatus = 0;
  ASSERT_NE(port(5), nullptr);
  EXPECT_EQ(handleAEN(), -2);
  std::vector<std::string> expected = EventLines(0, "QLE-A", {"Lip Occurred", "Link Down"});
  for (auto &l : EventLines(1, "QLE-A", {"Link Up", "Lip Reset Occurred"})) expected.push_back(l);
  // B/0 has no asynchronous events: skipped without a line.
  expected.push_back("HBA 3-QLE-B: Unable to complete query AEN (0x20000065) (Invalid parameter)");
  for (auto &l : EventLines(4, "QLE-C", {"Dport Diagnosis", "**Unknown**", "FEC Active"})) expected.push_back(l);
  for (auto &l : EventLines(5, "QLE-C", {"SCR Update", "Device Update"})) expected.push_back(l);
  EXPECT_EQ(Take(), expected);
  EXPECT_EQ(port(0)->NotificationStatus, 0x1005u);  // LIP, link down, link-down notified
  EXPECT_EQ(port(1)->NotificationStatus, 0x8u);     // link up; the pending bit cleared again
  EXPECT_EQ(port(2)->NotificationStatus, 0u);
  EXPECT_EQ(port(3)->NotificationStatus, 0u);
  EXPECT_EQ(port(4)->NotificationStatus, 0x10000u);  // FEC stays, the D-Port bit does not
  EXPECT_EQ(port(5)->NotificationStatus, 0x10u);
  // The queues are empty now: nothing changes, nothing asks for a refresh.
  EXPECT_EQ(handleAEN(), 0);
  EXPECT_EQ(Take(), std::vector<std::string>{"HBA 3-QLE-B: Unable to complete query AEN (0x20000065) (Invalid parameter)"});
  EXPECT_EQ(port(0)->NotificationStatus, 0x1005u);
}

// One port with 70 queued Link Down events: a read takes at most 64.
const char kBusyHost[] = R"(
[adapter L]
serial = EV-L
model = QLE-L
[port L/0]
events = 3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3
)";

struct MonitorLoop : clitest::SinkTest {
  static void SetUpTestSuite() { host = new clitest::SimulatedHost("monitor-loop", kBusyHost); }
  static void TearDownTestSuite() {
    delete host;
    host = nullptr;
  }
  void SetUp() override {
    SinkTest::SetUp();
    gSleeps = 0;
    gTicks = 0;
    OSSSetSleepHook(stopAfterThree);
    hbacore::SetEventMonitorClock(clock);
  }
  void TearDown() override {
    OSSSetSleepHook(nullptr);
    hbacore::SetEventMonitorClock(nullptr);
    CoreSetSkipAen(0);
    SinkTest::TearDown();
  }
  // Each pass is 40 seconds after the one before: every pass polls.
  static time_t clock() { return 1000000 + 40 * gTicks++; }
  static void stopAfterThree(uint32_t) {
    if (++gSleeps == 3) OSSStopCorePollingLoop();
  }
  static clitest::SimulatedHost *host;
  static std::atomic<int> gSleeps;
  static std::atomic<int> gTicks;
};
clitest::SimulatedHost *MonitorLoop::host = nullptr;
std::atomic<int> MonitorLoop::gSleeps{0};
std::atomic<int> MonitorLoop::gTicks{0};

TEST_F(MonitorLoop, ChangesAreNoticedAfterTheFirstPassAndTheLoopStops) {
  g_localConfigChange = 0;
  OSSPreCorePollingLoop();
  EXPECT_EQ(pollingEvents(), 0);
  EXPECT_EQ(gSleeps.load(), 3);
  auto lines = Take();
  // Pass 1: 64 events, no notice. Pass 2: the other 6 and the notice.
  // Pass 3: nothing queued.
  ASSERT_EQ(lines.size(), 1 + 64 + 1 + 6 + 1u);
  EXPECT_EQ(lines[64], "HBA 0-QLE-L: Event[63] (Link Down)");
  EXPECT_EQ(lines[65], "");
  EXPECT_EQ(lines[71], "HBA 0-QLE-L: Event[5] (Link Down)");
  const std::string notice = ": Change detected, please refresh current configuration.";
  ASSERT_EQ(lines[72].size(), 1 + 24 + notice.size());
  EXPECT_EQ(lines[72][0], '\n');
  EXPECT_EQ(lines[72].substr(25), notice);
  EXPECT_EQ(g_localConfigChange, 1);
}

TEST_F(MonitorLoop, SkippedEventsStillRunThePortStateHandling) {
  CoreSetSkipAen(1);
  OSSPreCorePollingLoop();
  EXPECT_EQ(pollingEvents(), 0);
  EXPECT_TRUE(Take().empty());
}

TEST_F(MonitorLoop, TheStarterReturnsOnceTheLoopRunsAndTheLoopEndsOnAStop) {
  EXPECT_EQ(CreateGetAenThread(), 0);
  hbacore::WaitForEventMonitorEnd();
  EXPECT_EQ(gSleeps.load(), 3);
  EXPECT_EQ(OSSContinueCorePollingLoop(), 0);
}

}  // namespace
