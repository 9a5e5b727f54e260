// Loopback test: payloads by pattern kind, size and form, option words by
// type and topology, the outcome and retry matrix against a scripted
// adapter, and the API back end on a port in maintenance mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/OsLayer.h"
#include "diag/DiagLists.h"
#include "diag/LoopbackTest.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/diag/stats/stats_fixture.h"

namespace {

const uint8_t kPattern[8] = {1, 2, 3, 4, 5, 6, 7, 8};

DiagTable Request(uint32_t kind, int32_t size, uint32_t type = 0, uint8_t topology = 2) {
  DiagTable t;
  memset(&t, 0, sizeof t);
  t.DataPatternKind = kind;
  t.DataSize = size;
  t.LoopbackType = type;
  t.PortTopology = topology;
  t.TestIncrement = 1;
  memcpy(t.DataPattern, kPattern, 8);
  return t;
}

TEST(LoopbackPayload, ByKindSizeAndForm) {
  using Bytes = std::vector<std::pair<size_t, uint8_t>>;
  const struct {
    uint32_t kind;
    int32_t size;
    bool header;
    size_t length;
    Bytes bytes;  // (offset, value) samples
    int32_t sizeAfter;
  } cases[] = {
      {0, 0, false, 0, {}, 0},
      {0, 8, false, 8, {{0, 1}, {7, 8}}, 8},
      {0, 20, false, 20, {{16, 1}, {19, 4}}, 20},
      {0, 512, false, 256, {{255, 8}}, 512},
      {0, 1512, false, 256, {{8, 1}}, 1512},
      {0, 64, true, 64, {{0, 0x10}, {1, 0}, {3, 0}, {4, 5}, {8, 1}, {63, 8}}, 64},
      {0, 512, true, 252, {{0, 0x10}, {4, 1}, {251, 8}}, 512},
      {1, 8, false, 1512, {{0, 0x55}, {6, 0x55}, {7, 0xD5}, {8, 0xBE}, {19, 0x59}, {1496, 0xF8}, {1499, 0x59}, {1500, 0}, {1511, 0}}, 1512},
      {1, 8, true, 192, {{0, 0x10}, {3, 0}, {4, 0x6B}, {12, 0xBE}, {191, 0x59}}, 8},
      {2, 8, false, 228, {{0, 0x7E}, {163, 0x7E}, {167, 0x74}, {169, 0xAB}, {170, 0xB5}, {220, 0xB5}, {221, 0x5E}, {227, 0xFE}}, 8},
      {2, 8, true, 252, {{0, 0x10}, {4, 0x7E}, {191, 0x74}, {193, 0xAB}, {251, 0xFE}}, 8},
      {3, 1512, false, 256, {{0, 0x7F}, {255, 0x7F}}, 1512},
      {3, 8, true, 252, {{0, 0x10}, {4, 0x7F}, {251, 0x7F}}, 8},
      {4, 64, false, 8, {{0, 1}, {7, 8}}, 64},
      {4, 256, false, 8, {{7, 8}}, 256},
      {4, 512, false, 256, {{248, 1}, {255, 8}}, 512},
      {4, 64, true, 64, {{0, 0x10}, {4, 1}, {59, 8}, {60, 0}, {63, 0}}, 64},
      {4, 512, true, 252, {{0, 0x10}, {4, 1}, {243, 8}, {244, 0}, {251, 0}}, 512},
      {5, 16, false, 16, {{8, 1}, {15, 8}}, 16},
      {5, 16, true, 16, {{0, 0x10}, {4, 1}, {11, 8}, {12, 0}, {15, 0}}, 16},
  };
  for (const auto &c : cases) {
    DiagTable t = Request(c.kind, c.size);
    std::vector<uint8_t> p = hbacore::BuildLoopbackPayload(t, c.header);
    std::string what = "kind " + std::to_string(c.kind) + " size " + std::to_string(c.size) + (c.header ? " header" : "");
    ASSERT_EQ(p.size(), c.length) << what;
    for (const auto &b : c.bytes) EXPECT_EQ(p[b.first], b.second) << what << " at " << b.first;
    EXPECT_EQ(t.DataSize, c.sizeAfter) << what;
  }
}

TEST(LoopbackPayload, OptionWordByTypeAndTopology) {
  const struct {
    uint32_t type;
    uint8_t topology;
    uint32_t option;
  } cases[] = {{0, 1, 0xF0}, {1, 2, 0xF1}, {4, 1, 0xF1}, {2, 2, 0xF2}, {2, 1, 0x80F2},
               {3, 1, 0xF2}, {6, 1, 0xF2}, {9, 3, 0xF2}, {5, 1, 0}};
  for (const auto &c : cases) {
    DiagTable t = Request(0, 8, c.type, c.topology);
    EXPECT_EQ(hbacore::LoopbackOptionWord(t), c.option) << c.type << "/" << int(c.topology);
  }
}

uint64_t &Slept() {
  static uint64_t s = 0;
  return s;
}

struct Loopback : statstest::StatsTest {
  void SetUp() override {
    statstest::StatsTest::SetUp();
    Slept() = 0;
    OSSSetSleepHook([](uint32_t s) { Slept() += s; });
    FreeDiagLoopBackList();
    g_bGenerateRandom = 0;
  }
  void TearDown() override {
    FreeDiagLoopBackList();
    OSSSetSleepHook(nullptr);
    statstest::StatsTest::TearDown();
  }
};

std::string ErrorText(uint32_t status) {
  char text[64];
  snprintf(text, sizeof text, "Error=0x%x (%s)", status, SDGetErrorString(status));
  return text;
}

TEST_F(Loopback, OutcomesAndRetriesAgainstAScriptedAdapter) {
  const struct {
    const char *port;  // keys of the port's section
    uint32_t type;
    uint32_t testResult;
    std::string text;
    uint32_t resultCode;
    uint32_t crc, disparity, frame;
    uint64_t slept;
  } cases[] = {
      {"", 0, 1, "Success", 0, 0, 0, 0, 0},
      {"loopback_status = 2\n", 0, 2, "Param Error", 40, 0, 0, 0, 0},
      {"loopback_status = 3\n", 2, 3, "Loop Down", 41, 0, 0, 0, 0},
      {"loopback_status = 4,3,1,2\n", 1, 4, "Error", 42, 90, 30, 60, 29},
      {"loopback_status = 9\n", 0, 4, "Failure", 42, 0, 0, 0, 0},
      {"fault.SDRunDiagLoopbackEx = 0x20000067\n", 0, 4, "Failure", 42, 0, 0, 0, 29},
      {"fault.SDRunDiagLoopbackEx = 0x20000067 x2\n", 0, 1, "Success", 0, 0, 0, 0, 2},
      {"fault.SDRunDiagLoopbackEx = 0x2000006D x29\n", 4, 1, "Success", 0, 0, 0, 0, 29},
      {"fault.SDRunDiagLoopbackEx = 0x2000006D x30\n", 4, 4, "DevNotFound", 42, 0, 0, 0, 29},
      {"fault.SDRunDiagLoopbackEx = 0x20000074\n", 0, 4, ErrorText(0x20000074), 42, 0, 0, 0, 0},
      {"loopback_status = 4\n", 5, 1, "Success", 0, 0, 0, 0, 0},
      {"fault.SDDiagIO = 0x20000064\n", 5, 4, ErrorText(0x20000064), 42, 0, 0, 0, 0},
      {"fault.SDDiagIO = 0x20000067 x3\n", 5, 1, "Success", 0, 0, 0, 0, 3},
  };
  int n = 0;
  for (const auto &c : cases) {
    clitest::SimulatedHost host("loopback-" + std::to_string(n++), std::string("[adapter A]\n[port A/0]\n") + c.port);
    SDMDevice *d = clitest::SimulatedHost::Port(0);
    ASSERT_NE(d, nullptr);
    Slept() = 0;
    DiagTable t = Request(0, 8, c.type);
    LoopbackTestResult *r = DiagnosticsLoopBackTest(d, &t);
    ASSERT_NE(r, nullptr) << c.port;
    EXPECT_EQ(r->TestResult, c.testResult) << c.port;
    EXPECT_EQ(r->StatusText, c.text) << c.port;
    EXPECT_EQ(r->ResultCode, c.resultCode) << c.port;
    EXPECT_EQ(r->CrcErrorCount, c.crc) << c.port;
    EXPECT_EQ(r->DisparityErrorCount, c.disparity) << c.port;
    EXPECT_EQ(r->FrameLengthErrorCount, c.frame) << c.port;
    EXPECT_EQ(Slept(), c.slept) << c.port;
  }
}

TEST_F(Loopback, ErrorCountsBelongToOneCallAndRequestIsAdjusted) {
  clitest::SimulatedHost host("loopback-counts", "[adapter A]\n[port A/0]\nloopback_status = 4,3\n");
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  ASSERT_NE(d, nullptr);
  for (int call = 0; call < 2; ++call) {
    DiagTable t = Request(1, 0);
    LoopbackTestResult *r = DiagnosticsLoopBackTest(d, &t);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->CrcErrorCount, 90u) << call;
    EXPECT_STREQ(r->ErrorDetail, "CRCError=0x005a DisparityError==0x0000 FrameLengthError=0x0000\n");
    EXPECT_EQ(t.DataSize, 1512);  // the ordinary CRPAT payload
  }
  DiagTable t = Request(0, 0);
  EXPECT_EQ(DiagnosticsLoopBackTest(nullptr, &t)->DataPatternKind, 0u);
  EXPECT_EQ(t.DataSize, 8);
  memset(CustomizedDataPattern, 0x3C, 8);
  t = Request(4, 64);
  LoopbackTestResult *r = DiagnosticsLoopBackTest(d, &t);
  for (uint8_t b : r->DataPattern) EXPECT_EQ(b, 0x3C);
  for (uint8_t b : t.DataPattern) EXPECT_EQ(b, 0x3C);
}

TEST_F(Loopback, ApiRefusesAPortInMaintenanceModeAndPassesThePattern) {
  clitest::SimulatedHost host("loopback-api", "[adapter A]\n[port A/0]\ndriver_status_flags = 1\n"
                                              "fault.SDRunDiagLoopbackEx = 0x20000074\n[port A/1]\n");
  ZDUAPISDMDevice maintenance = statstest::HandleOf(clitest::SimulatedHost::Port(0));
  ZDUAPISDMDevice live = statstest::HandleOf(clitest::SimulatedHost::Port(1));
  DiagTable t = Request(4, 8);
  memset(t.DataPattern, 0x5A, 8);
  LoopbackTestResult r = ZDUAPI_DiagnosticsLoopBackTest(&maintenance, &t);
  EXPECT_EQ(r.TestResult, 150u);
  EXPECT_STREQ(r.StatusText, "Command not supported when adapter port in maintenance mode");
  EXPECT_EQ(gDiagLoopbackTestResult, nullptr);  // no test ran
  r = ZDUAPI_DiagnosticsLoopBackTest(&live, &t);
  EXPECT_EQ(r.TestResult, 1u);
  EXPECT_STREQ(r.StatusText, "Success");
  for (uint8_t b : r.DataPattern) EXPECT_EQ(b, 0x5A);
  EXPECT_EQ(g_DiagState, 2u);
  ZDUAPISDMDevice stale;
  memset(&stale, 0, sizeof stale);
  r = ZDUAPI_DiagnosticsLoopBackTest(&stale, &t);
  LoopbackTestResult zero;
  memset(&zero, 0, sizeof zero);
  EXPECT_EQ(memcmp(&r, &zero, sizeof r), 0);
}

}  // namespace
