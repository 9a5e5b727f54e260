// The D-Port test: the two runners against a scripted adapter (responses
// copied field by field, failures, the switch that is not ready), the status
// words, the back ends' checks in their order, the option check, the
// mezzanine test by board, and the engine's text and XML displays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/OsLayer.h"
#include "diag/DPortTest.h"
#include "diag/DiagSettings.h"
#include "diag/XmlDPortResult.h"
#include "output/EngineServices.h"
#include "tests/diag/stats/stats_fixture.h"
#include "tests/fixtures/dport_response.h"
#include "zduapi/src/FCDPortTest.h"
#include "zduapi/src/FCMezzAdapter.h"

namespace {

using fixtures::DPortResponse;

uint64_t &Slept() {
  static uint64_t s = 0;
  return s;
}

long FixedClock() { return 86400 * 365; }

struct DPort : statstest::StatsTest {
  void SetUp() override {
    statstest::StatsTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    Slept() = 0;
    OSSSetSleepHook([](uint32_t s) { Slept() += s; });
    hbacore::SetDPortClock(FixedClock);
  }
  void TearDown() override {
    hbacore::SetDPortClock(nullptr);
    OSSSetSleepHook(nullptr);
    statstest::StatsTest::TearDown();
  }
};

std::string Port(const std::string &keys) { return "[adapter A]\n[port A/0]\n" + keys; }

std::string Response(const std::vector<uint8_t> &bytes) { return "dport_response = " + DPortResponse::hex(bytes) + "\n"; }

TEST_F(DPort, RunnersCopyTheResponseAndMapFailures) {
  DPortResponse passed = fixtures::PassedResponse();
  DPortResponse refused;
  refused.mbx1 = 0x4005;
  refused.mbx2 = 0x60;
  const struct {
    bool v2;
    std::string keys;
    uint8_t overall;
    uint16_t mbx1, mbx2;
    uint64_t slept;
  } cases[] = {
      {false, Response(passed.first()), 1, 0x0081, 0, 0},
      {true, Response(passed.second()), 1, 0x0081, 0, 0},
      {false, "dport_status = 0x20000073\n", 79, 0, 0, 0},
      {true, "dport_status = 0x20000073\n", 3, 0, 0, 0},
      {true, "dport_status = 0x2000006F\n", 3, 0, 0, 0},
      {false, "dport_status = 0x20000115\n" + Response(refused.first()), 71, 0x4005, 0x60, 0},
      {true, "dport_status = 0x20000115\n" + Response(refused.second()), 71, 0x4005, 0x60, 0},
      {true, "dport_status = 0x20000074\n", 71, 0, 0, 0},
      // A switch never ready: ten calls, ten waits, then a failure.
      {false, "fault.SDRunDportDiagEx = 0x20000067\n", 71, 0, 0, 50},
      {true, "fault.SDRunDportDiagEx2 = 0x20000067 x10\n" + Response(passed.second()), 71, 0, 0, 50},
      {true, "fault.SDRunDportDiagEx2 = 0x20000067 x9\n" + Response(passed.second()), 1, 0x0081, 0, 45},
  };
  int n = 0;
  for (const auto &c : cases) {
    clitest::SimulatedHost host("dport-run-" + std::to_string(n++), Port(c.keys));
    SDMDevice *d = clitest::SimulatedHost::Port(0);
    ASSERT_NE(d, nullptr);
    Slept() = 0;
    DPortTestResult r;
    memset(&r, 0, sizeof r);
    ASSERT_EQ(c.v2 ? DPortDiagnosticTestV2(d, &r) : DPortDiagnosticTest(d, &r), &r) << c.keys;
    EXPECT_EQ(r.HBAOveralTestResult, c.overall) << c.keys;
    EXPECT_EQ(g_iDiagResult, c.overall) << c.keys;
    EXPECT_EQ(r.Mbx1, c.mbx1) << c.keys;
    EXPECT_EQ(r.Mbx2, c.mbx2) << c.keys;
    EXPECT_EQ(Slept(), c.slept) << c.keys;
    EXPECT_EQ(memcmp(r.PortWWN, sdm::Wwpn(d), 8), 0);
    EXPECT_EQ(r.HBAInstance, d->Instance);
    EXPECT_STREQ(r.StartTime, "Fri Jan  1 00:00:00 1971\n");
    EXPECT_STREQ(r.EndTime, r.StartTime);
    const bool copied = c.overall == 1;
    EXPECT_EQ(r.SwLinkDistance, copied ? __builtin_bswap32(1000) : 0u) << c.keys;
    EXPECT_EQ(r.HBAOpticalLoopbackTestType, copied ? 2 : 0) << c.keys;
    EXPECT_EQ(r.HBALinkTrafficTestResult, copied ? 1 : 0) << c.keys;
    EXPECT_EQ(r.SwPort, copied ? 7 : 0) << c.keys;
    EXPECT_EQ(r.HBATxPower, copied && c.v2 ? __builtin_bswap16(7000) : 0) << c.keys;
    EXPECT_EQ(r.SwRxPower, copied && c.v2 ? __builtin_bswap16(5000) : 0) << c.keys;
  }
  EXPECT_EQ(DPortDiagnosticTest(nullptr, nullptr), nullptr);
  EXPECT_EQ(DPortDiagnosticTestV2(clitest::SimulatedHost::Port(0), nullptr), nullptr);
}

TEST_F(DPort, OldestInterfaceKeepsTheSizeProtocol) {
  clitest::SimulatedHost host("dport-old", Port("fault.SDRunDportDiag = 0x20000067 x1\n"));
  uint8_t buffer[64];
  uint32_t size = 0;
  EXPECT_EQ(AppRunDportDiagTest(clitest::SimulatedHost::Port(0), buffer, &size), 0u);
  EXPECT_EQ(size, 64u);
  EXPECT_EQ(Slept(), 5u);
}

TEST(DPortWords, StatusWordsAndDiagnosticsResults) {
  const struct {
    uint32_t code;
    const char *word;
    int result;
  } cases[] = {{0, "Not Started", 73}, {1, "Passed", 0},       {2, "Skipped", 75},     {3, "Failed", 71},
               {4, "Running", 74},     {5, "Remote Port", 76}, {6, "Stopped", 77},     {56, "UN-REJ", 56},
               {57, "UN-PHASE", 57},   {58, "Retry Excd", 58}, {59, "Timeout", 59},    {71, "Failed", 71},
               {78, "Not SPTD", 78},   {79, "Not SPTD", 79},   {115, "Mem Error", 115}, {0x147, "Failed", 71},
               {7, "Unknown", 73},     {200, "Unknown", 73}};
  for (const auto &c : cases) {
    char word[20];
    g_iDiagResult = -5;
    EXPECT_EQ(GetDportTestResult(c.code, word, sizeof word), word);
    EXPECT_STREQ(word, c.word) << c.code;
    EXPECT_EQ(g_iDiagResult, c.result) << c.code;
  }
  g_iDiagResult = -5;
  EXPECT_EQ(GetDportTestResult(1, nullptr, 20), nullptr);
  EXPECT_EQ(g_iDiagResult, -5);
  char small[4];
  GetDportTestResult(0, small, sizeof small);
  EXPECT_STREQ(small, "Not");
}

// The D-Port option on (variable 132), a 16 Gb link: every check passes.
const char kReady[] = "nvram_vars = 132:1\n";

TEST_F(DPort, BackEndChecksInTheirOrder) {
  const std::string passed = Response(fixtures::PassedResponse().second());
  const struct {
    std::string fleet;
    ZDUAPI_STATUS v2, ex;
    size_t port = 0;
  } cases[] = {
      {Port(std::string(kReady) + passed), 0, 0},
      {Port(std::string(kReady) + "[port A/1]\nkind = npiv\nparent = 0\n" + kReady), 29, 29, 1},
      {Port(std::string(kReady) + "driver_status_flags = 1\n"), 150, 150},
      // A mezzanine board is refused before its family is looked at.
      {"[adapter A]\ndevice = 0x2532\nsubvendor = 0x1D7A\nsubsystem = 0x0234\n[port A/0]\n" + std::string(kReady), 38,
       38},
      {"[adapter A]\ndevice = 0x2532\n[port A/0]\n" + std::string(kReady), 38, 38},
      {Port(""), 129, 129},
      {Port(std::string(kReady) + "state = linkdown\n"), 130, 130},
      {Port(std::string(kReady) + "speed = 8\n"), 131, 131},
      // Boot names: the second interface's full boot-from-SAN test, the
      // first's four names.
      {Port("nvram_vars = 132:1, 116:0x21\n"), 132, 132},
      {Port("nvram_vars = 132:1, 158:0x21\n"), 132, 0},
  };
  int n = 0;
  for (const auto &c : cases) {
    clitest::SimulatedHost host("dport-gate-" + std::to_string(n++), c.fleet);
    SDMDevice *d = clitest::SimulatedHost::Port(c.port);
    ASSERT_NE(d, nullptr) << c.fleet;
    ZDUAPISDMDevice h = statstest::HandleOf(d);
    DPortTestResult r;
    memset(&r, 0xEE, sizeof r);
    g_DiagState = 0;
    EXPECT_EQ(ZDUAPI_DiagnosticDPortTestV2(&h, &r), c.v2) << c.fleet;
    EXPECT_EQ(r.HBAOveralTestResult, c.v2 == 0 ? 1 : 0) << c.fleet;
    EXPECT_EQ(g_DiagState, c.v2 == 0 ? 2u : 0u) << c.fleet;
    memset(&r, 0xEE, sizeof r);
    EXPECT_EQ(ZDUAPI_DiagnosticDPortTestEX(&h, &r), c.ex) << c.fleet;
    EXPECT_EQ(r.StartTime[0] == 0, c.ex != 0) << c.fleet;
  }
}

TEST_F(DPort, UnknownPortsAndMaintenanceModeGiveEmptyRecords) {
  clitest::SimulatedHost host("dport-unknown", Port(std::string(kReady) + "[port A/1]\nnvram_vars = 132:1\n"
                                                                           "driver_status_flags = 1\n"));
  ZDUAPISDMDevice stale;
  memset(&stale, 0, sizeof stale);
  ZDUAPISDMDevice maintenance = statstest::HandleOf(clitest::SimulatedHost::Port(1));
  DPortTestResult zero, r, copy;
  memset(&zero, 0, sizeof zero);
  memset(&r, 0xEE, sizeof r);
  // A handle of no port is refused, its record zeroed.
  EXPECT_EQ(ZDUAPI_DiagnosticDPortTestV2(&stale, &r), 2u);
  EXPECT_EQ(memcmp(&r, &zero, sizeof r), 0);
  EXPECT_EQ(ZDUAPI_DiagnosticDPortTestV2(nullptr, &r), 2u);
  copy = ZDUAPI_DiagnosticDPortTest(&stale, &r);
  EXPECT_EQ(memcmp(&copy, &zero, sizeof copy), 0);
  copy = ZDUAPI_DiagnosticDPortTest(&maintenance, &r);
  EXPECT_EQ(memcmp(&copy, &zero, sizeof copy), 0);
  ZDUAPISDMDevice live = statstest::HandleOf(clitest::SimulatedHost::Port(0));
  memset(&r, 0, sizeof r);
  copy = ZDUAPI_DiagnosticDPortTest(&live, &r);
  EXPECT_EQ(memcmp(&copy, &r, sizeof r), 0);
  EXPECT_STRNE(copy.StartTime, "");
  EXPECT_EQ(g_DiagState, 2u);
}

TEST_F(DPort, OptionCheckReadsTheCurrentImage) {
  clitest::SimulatedHost host("dport-option", Port(kReady) + "[port A/1]\n");
  ZDUAPISDMDevice on = statstest::HandleOf(clitest::SimulatedHost::Port(0));
  ZDUAPISDMDevice off = statstest::HandleOf(clitest::SimulatedHost::Port(1));
  ZDUAPISDMDevice stale;
  memset(&stale, 0, sizeof stale);
  EXPECT_EQ(ZDUAPI_CheckAdapterDPortOption(&on), 1u);
  EXPECT_EQ(ZDUAPI_CheckAdapterDPortOption(&off), 0u);
  EXPECT_EQ(ZDUAPI_CheckAdapterDPortOption(&stale), 0xFFFFFFFFu);
  EXPECT_EQ(CheckAdapterDPortOption(nullptr), 0u);
}

TEST_F(DPort, MezzanineBoardsBySubsystem) {
  const struct {
    const char *adapter;
    uint8_t answer;
  } cases[] = {
      {"subvendor = 0x1D7A\nsubsystem = 0x0234\n", 1},  // 16G mezzanine
      {"subvendor = 0x193D\nsubsystem = 0x100D\n", 1},
      {"subvendor = 0x1028\nsubsystem = 0x0170\n", 1},
      {"subvendor = 0x1D7A\nsubsystem = 0x0166\n", 1},  // inside a listed range
      {"subvendor = 0x1D7A\nsubsystem = 0x0400\n", 0},
      {"subvendor = 0x103C\nsubsystem = 0x0234\n", 0},
  };
  int n = 0;
  for (const auto &c : cases) {
    clitest::SimulatedHost host("dport-mezz-" + std::to_string(n++),
                                std::string("[adapter A]\n") + c.adapter + "[port A/0]\n[port A/1]\nkind = npiv\nparent = 0\n");
    ZDUAPISDMDevice h = statstest::HandleOf(clitest::SimulatedHost::Port(0));
    uint8_t answer = 9;
    EXPECT_EQ(ZDUAPI_IsMezzAdapter(&h, &answer), 0u) << c.adapter;
    EXPECT_EQ(answer, c.answer) << c.adapter;
    ZDUAPISDMDevice vport = statstest::HandleOf(clitest::SimulatedHost::Port(1));
    EXPECT_EQ(ZDUAPI_IsMezzAdapter(&vport, &answer), 2u) << c.adapter;
  }
  ZDUAPISDMDevice stale;
  memset(&stale, 0, sizeof stale);
  uint8_t answer = 0;
  EXPECT_EQ(ZDUAPI_IsMezzAdapter(&stale, &answer), 2u);
}

DPortTestResult PassedRecord() {
  DPortTestResult r;
  memset(&r, 0, sizeof r);
  r.HBAPort = 1;
  r.HBAOveralTestResult = 1;
  r.Mbx1 = 0x81;
  r.SwLinkDistance = __builtin_bswap32(1000);
  r.SwRoundTripLinkLatency = __builtin_bswap32(250);
  r.SwRxPower = __builtin_bswap16(5000);
  r.SwTxPower = __builtin_bswap16(10000);
  r.HBARxPower = __builtin_bswap16(10000);
  return r;
}

std::string Joined(const std::vector<std::string> &lines) {
  std::string s;
  for (const std::string &l : lines) s += l + "|";
  return s;
}

TEST_F(DPort, EngineTextDisplay) {
  clitest::SimulatedHost host("dport-display", Port("driver_attributes = 0x20000000\n"));
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  DPortTestResult r = PassedRecord();
  EXPECT_EQ(DisplayAdapterDPortDiagnosticResult(d, &r), 0);
  const std::string text = Joined(Take());
  EXPECT_NE(text.find("Tx Power: 0x0|Rx Power: 0x2710|"), std::string::npos) << text;
  EXPECT_NE(text.find("Allowable Power Loss: 7.000000|"), std::string::npos) << text;
  // An adapter power of 0 is 0 dBm; 1 mW is 0 dBm too, 0.5 mW -3.0103.
  EXPECT_NE(text.find("Egress Power: Tx: 0.000000 dBm, Rx: -3.010300 dBm, Diff: 3.010300 dBm|"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Ingress Power: Tx: 0.000000 dBm, Rx: 0.000000 dBm, Diff: 0.000000 dBm|"), std::string::npos)
      << text;
  const struct {
    uint16_t mbx1, mbx2;
    int code;
    const char *line;
  } cases[] = {
      {0x4005, 0x60, 71, "SFP not supported WRAP capability"},
      {0x4005, 0x8061, 71, "Command not support (HBA can't initiate the test)"},
      {0x4005, 0x99, 71, "D_Port diagnostics failed"},
      {0x0002, 0x0001, 56, "Reason: Unexpected reject code (0x1)"},
      {0x0082, 0x0005, 78, "Reason: Dynamic mode not supported by attached switch (0x5)"},
      {0x0002, 0x0006, 77, "Reason: Test stopped by user  (0x6)"},
      {0x0002, 0x000C, 71, "Reason: Unknown error (0xc)"},
      {0x0001, 0x0003, 71, "Reason: Reserved (0x0)"},
  };
  for (const auto &c : cases) {
    r = PassedRecord();
    r.HBAOveralTestResult = 3;
    r.Mbx1 = c.mbx1;
    r.Mbx2 = c.mbx2;
    EXPECT_EQ(DisplayAdapterDPortDiagnosticResult(d, &r), c.code) << c.line;
    const std::string shown = Joined(Take());
    EXPECT_NE(shown.find(std::string("|") + c.line + "|"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Electrical Loopback") == std::string::npos, c.mbx1 == 0x4005) << shown;
  }
  EXPECT_EQ(DisplayAdapterDPortDiagnosticResult(d, nullptr), 0);
}

TEST_F(DPort, XmlResult) {
  clitest::SimulatedHost host("dport-xml", Port("driver_attributes = 0x20000000\n[port A/1]\n"));
  SDMDevice *v2 = clitest::SimulatedHost::Port(0);
  SDMDevice *v1 = clitest::SimulatedHost::Port(1);
  DPortTestResult r = PassedRecord();
  EXPECT_EQ(XML_EmitDiagnosticsDPortTestResult(v2, &r, 0, 0), 0);
  const std::vector<std::string> lines = Take();
  ASSERT_EQ(lines.size(), 43u);
  const std::vector<std::string> power(lines.begin() + 22, lines.begin() + 37);
  EXPECT_EQ(Joined(power),
            "\t\t\t<Power>|\t\t\t\t<TxPower>0x0</TxPower>|\t\t\t\t<RxPower>0x2710</RxPower>|"
            "\t\t\t\t<AllowablePowerLoss>7.000000</AllowablePowerLoss>|\t\t\t\t<EgressPower>|"
            "\t\t\t\t\t<Tx>0.000000</Tx>|\t\t\t\t\t<Rx>-3.010300</Rx>|\t\t\t\t\t<Diff>3.010300</Diff>|"
            "\t\t\t\t</EgressPower>|\t\t\t\t<IngressPower>|\t\t\t\t\t<Tx>0.000000</Tx>|\t\t\t\t\t<Rx>0.000000</Rx>|"
            "\t\t\t\t\t<Diff>0.000000</Diff>|\t\t\t\t</IngressPower>|\t\t\t</Power>|");
  EXPECT_EQ(lines[2], "\t\t\t<PhyPort>1</PhyPort>");
  EXPECT_EQ(lines[16], "\t\t\t\t<HBALinkTrafficTestResult>Not Started</HBALinkTrafficTestResult>");
  EXPECT_EQ(XML_EmitDiagnosticsDPortTestResult(v1, &r, 0, 0), 0);
  EXPECT_EQ(Joined(Take()).find("<Power>"), std::string::npos);
  r.Mbx1 = 0x4005;
  r.Mbx2 = 0x60;
  EXPECT_EQ(XML_EmitDiagnosticsDPortTestResult(v2, &r, 1, 0), 71);
  const std::string doc = Joined(Take());
  EXPECT_NE(doc.find("<ErrorMsg> SFP not supported WRAP capability </ErrorMsg>"), std::string::npos) << doc;
  EXPECT_NE(doc.find("<Status> 1 </Status>"), std::string::npos) << doc;
  EXPECT_EQ(doc.find("LoopbackTest>"), std::string::npos) << doc;
  EXPECT_EQ(doc.find("<Power>"), std::string::npos) << doc;
  EXPECT_EQ(XML_EmitDiagnosticsDPortTestResult(nullptr, &r, 1, 1), 8);
  EXPECT_TRUE(Take().empty());
}


TEST_F(DPort, EngineWorkerAndEntryChecks) {
  const struct {
    std::string fleet;
    int entry;            // RunDPortDiagnosticTest
    const char *message;  // its first line ("" none)
  } cases[] = {
      {Port(std::string(kReady) + Response(fixtures::PassedResponse().first())), 0, "Starting diagnostic port test"},
      {Port(""), 70, "Diagnostic Port test is currently disable with HBA 0 ("},
      {Port(std::string(kReady) + "link_state2 = 1\n"), 98, "No valid SFP module detected!"},
      {Port(std::string(kReady) + "speed = 8\n"), 75, "Minimum link speed must be 16Gbps!"},
      {Port(std::string(kReady) + "driver_status_flags = 1\n"), 66, "Command not supported when adapter port in"},
      {"[adapter A]\ndevice = 0x2532\n[port A/0]\n", 7, "Option is not supported with current HBA 0 ("},
      {"[adapter A]\nfirmware_version = 8.04.99\n[port A/0]\n", 18, "Unsupported firmware on HBA 0 ("},
      {"[adapter A]\nsubvendor = 0x1D7A\nsubsystem = 0x0234\n[port A/0]\n", 49,
       "Port Diagnostics test is unsupported with current HBA 0 ("},
      {Port("nvram_vars = 132:1, 72:0x50\n"), 72, "has BFS configuration!"},
      {Port(std::string(kReady) + "state = offline\nlink_state1 = 2\n"), 72, "Selected port is in Diagnostics mode."},
  };
  int n = 0;
  for (const auto &c : cases) {
    clitest::SimulatedHost host("dport-engine-" + std::to_string(n++), c.fleet);
    SDMDevice *d = clitest::SimulatedHost::Port(0);
    ASSERT_NE(d, nullptr) << c.fleet;
    Take();
    g_DiagState = 0;
    EXPECT_EQ(RunDPortDiagnosticTest(d), c.entry) << c.fleet;
    const std::string shown = Joined(Take());
    EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    // The worker's mark of a running test is gone afterwards.
    if (c.entry != 72) {
      EXPECT_EQ(d->NotificationStatus & 1, 0u) << c.fleet;
    }
    if (c.entry == 0 || c.entry == 70 || c.entry == 75 || c.entry == 98) {
      EXPECT_EQ(g_DiagState, 1u) << c.fleet;
    }
  }
  EXPECT_EQ(RunDPortDiagnosticTest(nullptr), 8);
  EXPECT_EQ(StartAdapterDPortDiagnosticsTest(nullptr), 8);
  clitest::SimulatedHost host("dport-engine-thread", Port(std::string(kReady) + Response(fixtures::PassedResponse().first())));
  g_iDiagResult = -1;
  EXPECT_EQ(CreateDPortDiagnosticThreadTest(clitest::SimulatedHost::Port(0)), 0);
}

}  // namespace
