// The engine's forms of the tests: loopback support by chip family and
// pattern, the loops' iteration counts and stops, the read/write buffer
// run's checks, and the spinner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/OsLayer.h"
#include "diag/DiagEngine.h"
#include "output/EngineServices.h"
#include "tests/diag/stats/stats_fixture.h"

namespace {

struct Engine : statstest::StatsTest {
  void SetUp() override {
    statstest::StatsTest::SetUp();
    OSSSetSleepHook([](uint32_t) {});
    InitializeUserDiagnosticsTable(2);
    DeleteAllDeviceFromDisableDiagList();
    g_iDiagTotalErrors = 0;
    g_iDiagResult = 0;
  }
  void TearDown() override {
    InitializeUserDiagnosticsTable(2);
    DeleteAllDeviceFromDisableDiagList();
    FreeDiagRWBufferList();
    OSSSetSleepHook(nullptr);
    statstest::StatsTest::TearDown();
  }
  static bool Printed(const std::string &line) {
    const auto &l = clitest::Lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
};

TEST_F(Engine, LoopbackSupportByChipFamilyTypeAndPattern) {
  clitest::SimulatedHost host("engine-support", "[adapter A]\ndevice = 0x2100\n[adapter B]\ndevice = 0x8031\n"
                                                "[adapter C]\ndevice = 0x8001\n[adapter D]\ndevice = 0x8021\n");
  const struct {
    size_t port;
    const char *type, *pattern;
    int result;
  } cases[] = {
      {0, "0", "Random", 0},  {0, "1", "Random", 48}, {0, "5", "Random", 48}, {0, "7", "Random", 48},
      {1, "1", "cjtpat", 48}, {1, "1", "a5", 0},      {1, "2", "CSPAT", 48},  {1, "3", "Random", 0},
      {2, "3", "CRPAT", 0},   {2, "1", "CRPAT", 0},   {3, "2", "Random", 48}, {3, "6", "Random", 0},
      {3, "5", "Random", 0},
  };
  for (const auto &c : cases) {
    AddUserDiagnosticsData("LT", c.type);
    AddUserDiagnosticsData("DP", c.pattern);
    EXPECT_EQ(CheckSupportedLoopbackType(clitest::SimulatedHost::Port(c.port)), c.result)
        << c.port << " " << c.type << " " << c.pattern;
  }
  EXPECT_EQ(CheckSupportedLoopbackType(nullptr), 8);
}

TEST_F(Engine, LoopbackLoopCountsIterationsAndStopsOnError) {
  clitest::SimulatedHost host("engine-loopback", "[adapter A]\n[port A/0]\n[port A/1]\nloopback_status = 2\n");
  const struct {
    size_t port;
    const char *count, *increment, *onError;
    const char *finished;
    int result;
  } cases[] = {
      {0, "5", "2", "0", "Finished 3 iterations in 0 second(s)...", 0},
      {1, "4", "1", "0", "Finished 4 iterations in 0 second(s)...", 40},
      {1, "4", "1", "1", "Finished 0 iterations in 0 second(s)...", 40},
      {0, "3", "0", "2", "Finished 3 iterations in 0 second(s)...", 0},
  };
  for (const auto &c : cases) {
    InitializeUserDiagnosticsTable(2);
    AddUserDiagnosticsData("TC", c.count);
    AddUserDiagnosticsData("TI", c.increment);
    AddUserDiagnosticsData("OE", c.onError);
    clitest::Lines().clear();
    EXPECT_EQ(DiagnosticsLoopbackTest(clitest::SimulatedHost::Port(c.port)), c.result) << c.finished;
    EXPECT_TRUE(Printed(c.finished)) << c.finished;
    EXPECT_EQ(g_DiagState, 3u);
  }
}

TEST_F(Engine, LoopbackEntryRefusesMissingAndMaintenancePorts) {
  clitest::SimulatedHost maintenance("engine-maintenance", "[adapter A]\n[port A/0]\ndriver_status_flags = 1\n");
  EXPECT_EQ(DiagnosticsLoopbackTest(clitest::SimulatedHost::Port(0)), 66);
  EXPECT_EQ(DiagnosticsLoopbackTest(nullptr), 8);
}

TEST_F(Engine, ReadWriteBufferRunChecksItsTargetsAndRunsOnce) {
  clitest::SimulatedHost host("engine-rwbuffer", "[adapter A]\n[port A/0]\n[target A/0/0]\n[target A/0/1]\n"
                                                 "rw_buffer = corrupt\n[port A/1]\n");
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  AddUserDiagnosticsData("TC", "2");
  EXPECT_EQ(RunDiagnosticsRwBufferTest(d), 42);  // the corrupting target failed
  EXPECT_EQ(g_SDMDisableDiagDeviceList, nullptr);
  EXPECT_EQ(g_iDiagTotalErrors, 2);  // one failed target in each of the two passes
  const uint8_t unknown[8] = {0x50, 1, 2, 3, 4, 5, 6, 7};
  ASSERT_EQ(AddDeviceToDisableList(unknown, 0), 0);
  EXPECT_EQ(CheckExDevicesToRunDiagnostics(d), 46);
  DeleteAllDeviceFromDisableDiagList();
  ASSERT_EQ(AddDeviceToDisableList(sdm::PortWwn(clitest::SimulatedHost::Target(d, 0)), 0), 0);
  ASSERT_EQ(AddDeviceToDisableList(sdm::PortWwn(clitest::SimulatedHost::Target(d, 1)), 1), 0);
  EXPECT_EQ(CheckExDevicesToRunDiagnostics(d), 45);
  EXPECT_EQ(RunDiagnosticsReadWriteBufferTest(d), 45);
  EXPECT_EQ(RunDiagnosticsRwBufferTest(clitest::SimulatedHost::Port(1)), 119);
  EXPECT_EQ(StartAdapterDiagnosticsReadWriteBufferTest(clitest::SimulatedHost::Port(1)), 119);
}

TEST(EngineSpinner, OneCharacterPerStep) {
  const struct {
    int step;
    const char *text;
  } cases[] = {{0, "-"}, {1, "\\"}, {2, "|"}, {3, "/"}, {4, "x"}, {5, "-"}, {-1, "x"}};
  for (const auto &c : cases) {
    char buffer[2] = {'x', 0};
    UpdateProgressIndicator(buffer, c.step);
    EXPECT_STREQ(buffer, c.text) << c.step;
  }
}

}  // namespace
