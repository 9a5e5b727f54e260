// The engine's diagnostics displays: the settings of a request by test kind,
// the loopback table headings, the read/write buffer result forms and the
// places the tests print them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/OsLayer.h"
#include "diag/DiagEngine.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "tests/diag/stats/stats_fixture.h"

namespace {

using Lines = std::vector<std::string>;

struct Displays : statstest::StatsTest {
  void SetUp() override {
    statstest::StatsTest::SetUp();
    OSSSetSleepHook([](uint32_t) {});
    InitializeUserDiagnosticsTable(2);
    g_TotalRun = 0;
    g_iDiagTotalErrors = 0;
  }
  void TearDown() override {
    InitializeUserDiagnosticsTable(2);
    FreeDiagRWBufferList();
    g_TotalRun = 0;
    OSSSetSleepHook(nullptr);
    statstest::StatsTest::TearDown();
  }
  // The lines from the first that equals `first` on, as many as `count`.
  static Lines From(const Lines &all, const std::string &first, size_t count) {
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == first) return Lines(all.begin() + i, all.begin() + std::min(all.size(), i + count));
    return {};
  }
};

DiagTable Request(uint32_t patternKind, int32_t size, int32_t count, int32_t increment, uint32_t onError,
                  uint32_t loopbackType) {
  DiagTable t;
  memset(&t, 0, sizeof t);
  t.DataPatternKind = patternKind;
  t.DataSize = size;
  t.TestCount = count;
  t.Continuous = count == 0;
  t.TestIncrement = increment;
  t.OnError = onError;
  t.LoopbackType = loopbackType;
  memset(t.DataPattern, 0xa5, 8);
  t.DataPattern[7] = 0x3c;
  return t;
}

TEST_F(Displays, CurrentSettingsByTestKindAndRequest) {
  const struct {
    int kind;
    DiagTable request;
    Lines settings;
  } cases[] = {
      {0, Request(0, 512, 10, 1, 0, 0),
       {"Diagnostics Test         : Loopback", "Data Pattern             : Random (RPAT)",
        "Data Size (Bytes)        : 512", "Number of tests (1-65535): 10", "Test Increment(1-65535)  : 1",
        "Abort on Error           : Ignore", "Test Continuous          : OFF",
        "Loopback Type            : 10 Bit Internal"}},
      {0, Request(1, 1512, 0, 3, 2, 5),
       {"Diagnostics Test         : Loopback", "Data Pattern             : CRPAT (192B)",
        "Data Size (Bytes)        : 1512", "Number of tests (1-65535): Continuous", "Test Increment(1-65535)  : 3",
        "Abort on Error           : Loop", "Test Continuous          : ON", "Loopback Type            : Maximum I/O"}},
      {1, Request(4, 128, 7, 2, 1, 0),
       {"Diagnostics Test         : R/W Buffer", "Data Pattern (Custom)    : a5:a5:a5:a5:a5:a5:a5:3c",
        "Data Size (Bytes)        : 128", "Number of tests (1-10000): 7", "Test Increment(1-10000)  : 2",
        "Abort on Error           : Stop", "Test Continuous          : OFF"}},
      {2, Request(5, 8, 0, 1, 0, 2),
       {"Diagnostics Test         : FC Ping", "Data Pattern             : a5:a5:a5:a5:a5:a5:a5:3c",
        "Data Size (Bytes)        : 8", "Number of tests (1-10000): Continuous", "Test Increment(1-10000)  : 1",
        "Abort on Error           : Ignore", "Test Continuous          : ON"}},
      {3, Request(2, 228, 1, 1, 0, 2),
       {"Diagnostics Test         : CT Ping", "Data Pattern             : CJTPAT (228B)",
        "Data Size (Bytes)        : 228", "Number of tests (1-10000): 1", "Test Increment(1-10000)  : 1",
        "Abort on Error           : Ignore", "Test Continuous          : OFF"}},
      {4, Request(3, 256, 4, 1, 0, 2),
       {"Diagnostics Test         : CT Fabric Trace Route", "Data Pattern             : CSPAT (2048B)",
        "Data Size (Bytes)        : 256", "Number of tests (1-10000): 4", "Test Increment(1-10000)  : 1",
        "Abort on Error           : Ignore", "Test Continuous          : OFF"}},
      {5, Request(0, 8, 2, 1, 0, 2),
       {"Diagnostics Test         : Unknown", "Data Pattern             : Random (RPAT)",
        "Data Size (Bytes)        : 8", "Number of tests (1-10000): 2", "Test Increment(1-10000)  : 1",
        "Abort on Error           : Ignore", "Test Continuous          : OFF"}},
  };
  g_TotalRun = 4;
  for (const auto &c : cases) {
    DiagTable request = c.request;
    Lines expected = {std::string(51, '-'), "Diagnostics Test Configuration", std::string(51, '-')};
    expected.insert(expected.end(), c.settings.begin(), c.settings.end());
    expected.push_back("Number of Pass           : 5");
    expected.push_back(std::string(80, '-'));
    PrintCurrDiagnosticsParams(nullptr, &request, c.kind);
    EXPECT_EQ(Take(), expected) << c.kind << " " << c.settings[1];
  }
  PrintCurrDiagnosticsParams(nullptr, nullptr, 0);
  EXPECT_TRUE(Take().empty());
}

TEST_F(Displays, SettingsUnderThePortHeaderWithTheEchoDestination) {
  clitest::SimulatedHost host("displays-settings", "[adapter A]\n[port A/0]\n");
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  PrintHBAHeader(d);
  Lines expected = Take();
  ASSERT_FALSE(expected.empty());
  const Lines settings = {std::string(20, '-'),
                          "Diagnostics Settings",
                          std::string(20, '-'),
                          "Diagnostics Test         : ELS Echo Ping",
                          "Destination WWN          : 20:00:00:11:22:33:44:55",
                          "Data Pattern             : a5:a5:a5:a5:a5:a5:a5:3c",
                          "Data Size (Bytes)        : 8",
                          "Number of Echo Requests  : 3",
                          "Test Increment(1-10000)  : 1",
                          "Abort on Error           : Stop",
                          "Test Continuous          : OFF"};
  expected.insert(expected.end(), settings.begin(), settings.end());
  DiagTable request = Request(5, 8, 3, 1, 1, 2);
  const uint8_t destination[8] = {0x20, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55};
  memcpy(request.EchoDestinationName, destination, 8);
  PrintDiagnosticsDataParams(d, &request, 6);
  EXPECT_EQ(Take(), expected);
}

TEST_F(Displays, LoopbackHeadings) {
  const Lines common = {std::string(34, '-'), "Diagnostics - Loopback Test Result", std::string(34, '-'),
                        "Press <Enter> to abort", std::string(45, '-')};
  Lines plain = common, windows = common;
  plain.push_back("HBA Test Data Pattern          Status    CRC       Disparity FrameLength");
  plain.push_back("--- -----------------          ------    ---       --------- -----------");
  windows.push_back("HBA Test Data Pattern          Status    CRC   Disparity FrameLength Active");
  windows.push_back("--- -----------------          ------    ---   --------- ----------- ------");
  PrintDiagnosticsLoopbackHeader();
  EXPECT_EQ(Take(), plain);
  PrintWindowsDiagnosticsLoopbackHeader();
  EXPECT_EQ(Take(), windows);
}

RWBufferTestResult Record(int32_t status, int32_t resultCode, const char *text, uint32_t targetId) {
  RWBufferTestResult r;
  memset(&r, 0, sizeof r);
  r.Status = status;
  r.ResultCode = resultCode;
  snprintf(r.StatusText, sizeof r.StatusText, "%s", text);
  r.TargetId = targetId;
  r.PortId[0] = 0x01;
  r.PortId[1] = 0x02;
  r.PortId[2] = static_cast<uint8_t>(targetId);
  return r;
}

TEST_F(Displays, OlderReadWriteBufferLinesByOutcomeAndTopology) {
  clitest::SimulatedHost host("displays-rw2", "[adapter A]\n[port A/0]\ntopology = loop\n[port A/1]\n");
  RWBufferTestResult passed = Record(0, 0, "Success", 0xe8);
  RWBufferTestResult failed = Record(-14, 42, "Write buffer failed", 0xe4);
  RWBufferTestResult miscompared = Record(-7, 43, "Data mis-compare", 0x01);
  memset(miscompared.SentData, 0x5a, 8);
  memset(miscompared.ReceivedData, 0xa5, 8);
  passed.pNext = &failed;
  failed.pNext = &miscompared;
  DiagTable request = Request(5, 8, 3, 1, 0, 0);
  g_TotalRun = 3;
  const std::string data = "          Expected Data: 5a:5a:5a:5a:5a:5a:5a:5a\n"
                           "          Received Data: a5:a5:a5:a5:a5:a5:a5:a5\n";
  const struct {
    size_t port;
    Lines lines;
  } cases[] = {
      {0,
       {"      2 a5:a5:a5:a5:a5:a5:a5:3c  Success\r", "\n      2 a5:a5:a5:a5:a5:a5:a5:3c  Write buffer failed (LID=0xe4)\n",
        "\n      2 a5:a5:a5:a5:a5:a5:a5:3c  Data mis-compare (LID=0x01)\n", data}},
      {1,
       {"      2 a5:a5:a5:a5:a5:a5:a5:3c  Success\r",
        "\n      2 a5:a5:a5:a5:a5:a5:a5:3c  Write buffer failed (PID=01:02:e4)\n",
        "\n      2 a5:a5:a5:a5:a5:a5:a5:3c  Data mis-compare (PID=01:02:01)\n", data}},
  };
  for (const auto &c : cases) {
    SDMDevice *d = clitest::SimulatedHost::Port(c.port);
    ASSERT_EQ(d->DevicePortProperty[13], c.port == 0 ? 2 : 1);
    PrintDiagnosticsReadWriteBufferResult2(d, &passed, &request);
    EXPECT_EQ(Take(), c.lines) << c.port;
  }
  PrintDiagnosticsReadWriteBufferHeader();
  EXPECT_EQ(Take(), (Lines{"*****************************", "* Press <Enter> key to Stop *",
                           "*****************************"}));
}

TEST_F(Displays, TestsPrintTheirSettingsAboveTheirResults) {
  clitest::SimulatedHost host("displays-wired", "[adapter A]\n[port A/0]\n[target A/0/0]\n");
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  AddUserDiagnosticsData("TC", "1");
  AddUserDiagnosticsData("DP", "CSPAT");
  ASSERT_EQ(DiagnosticsLoopbackTest(d), 0);
  const Lines loopback = Take();
  EXPECT_EQ(From(loopback, "Diagnostics Settings", 10),
            (Lines{"Diagnostics Settings", std::string(20, '-'), "Diagnostics Test         : Loopback",
                   "Data Pattern             : CSPAT (2048B)", "Data Size (Bytes)        : 8",
                   "Number of tests (1-65535): 1", "Test Increment(1-65535)  : 1", "Abort on Error           : Ignore",
                   "Test Continuous          : OFF", "Loopback Type            : External"}));
  EXPECT_FALSE(From(loopback, "Diagnostics - Loopback Test Result", 1).empty());

  InitializeUserDiagnosticsTable(1);
  AddUserDiagnosticsData("TC", "1");
  AddUserDiagnosticsData("DS", "512");
  ASSERT_EQ(StartAdapterDiagnosticsReadWriteBufferTest(d), 0);
  const Lines rw = Take();
  const Lines configuration = From(rw, "Diagnostics Test Configuration", 11);
  ASSERT_EQ(configuration.size(), 11u);
  EXPECT_EQ(configuration[1], std::string(51, '-'));
  EXPECT_EQ(configuration[2], "Diagnostics Test         : R/W Buffer");
  EXPECT_EQ(configuration[4], "Data Size (Bytes)        : 128");
  EXPECT_EQ(configuration[9], "Number of Pass           : 1");
  EXPECT_EQ(configuration[10], std::string(80, '-'));
  const Lines table = From(rw, "Port/Loop ID  Data Miscompare  Link Failure  Sync Loss  Signal Loss  Invalid CRC  "
                               "Diagnostics Status", 3);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[2].substr(table[2].size() - 9), " Success\n");
}

}  // namespace
