// The engine's ELS echo test: the settings table, the frames as bytes, the
// result records as a table, and the loop's counts, waits and refusals.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/FabricNames.h"
#include "core/OsLayer.h"
#include "diag/ElsEchoTest.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/diag/stats/stats_fixture.h"
#include "tests/fixtures/vpd_images.h"

namespace {

struct Sent {
  SdElsAddress to;
  std::vector<uint8_t> request;
  uint32_t code;
};
std::vector<Sent> gEls;
int gCtCalls = 0;
bool gCorruptAnswer = false;
std::vector<uint32_t> gSleeps;

}  // namespace

// Records every ELS request, and can spoil one byte of an answer.
extern "C" uint32_t SDSendElsPassThru(uint32_t handle, uint32_t port, const SdElsAddress *to, const uint8_t *request,
                                      uint32_t size, uint8_t *response, uint32_t *responseSize, uint32_t code) {
  using Fn = uint32_t (*)(uint32_t, uint32_t, const SdElsAddress *, const uint8_t *, uint32_t, uint8_t *, uint32_t *,
                          uint32_t);
  static Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDSendElsPassThru"));
  gEls.push_back({to ? *to : SdElsAddress{}, std::vector<uint8_t>(request, request + size), code});
  uint32_t status = next(handle, port, to, request, size, response, responseSize, code);
  if (status == 0 && gCorruptAnswer && *responseSize > 5) response[5] ^= 0xFF;
  return status;
}

extern "C" uint32_t SDSendCTPassThru(uint32_t handle, const uint8_t *request, uint32_t size, uint8_t *response,
                                     uint32_t responseSize) {
  using Fn = uint32_t (*)(uint32_t, const uint8_t *, uint32_t, uint8_t *, uint32_t);
  static Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDSendCTPassThru"));
  ++gCtCalls;
  return next(handle, request, size, response, responseSize);
}

namespace {

const char kHost[] = R"(
[adapter A]
[port A/0]
port_id = 010a00
fabric_switches = 10:00:00:1d:7a:f0:00:01/1, 10:00:00:1d:7a:f0:00:02/2
[target A/0/0]
wwpn = 50:0a:1d:00:00:00:00:01
[port A/1]
port_id = 030a00
echo_response_length = 200
fault.SDSendElsPassThru = 0x20000097 x1
[target A/1/0]
wwpn = 50:0a:1d:00:00:00:00:02
[port A/2]
driver_status_flags = 1
[port A/3]
state = linkdown
[port A/4]
port_id = 050a00
fabric_switches = 10:00:00:1d:7a:f0:00:01/1
)";

const uint8_t kTarget0[8] = {0x50, 0x0a, 0x1d, 0, 0, 0, 0, 1};
const uint8_t kTarget1[8] = {0x50, 0x0a, 0x1d, 0, 0, 0, 0, 2};
const uint8_t kSwitch1[8] = {0x10, 0, 0, 0x1d, 0x7a, 0xf0, 0, 1};

std::string Hex(const uint8_t *b, size_t n) { return fixtures::HexText(std::vector<uint8_t>(b, b + n)); }

struct EchoEngine : statstest::StatsTest {
  void SetUp() override {
    statstest::StatsTest::SetUp();
    gEls.clear();
    gSleeps.clear();
    gCtCalls = 0;
    gCorruptAnswer = false;
    OSSSetSleepHook([](uint32_t s) { gSleeps.push_back(s); });
    InitializeUserDiagnosticsTable(6);
    FreeDiagnosticsElsEchoPingList();
    FreeDiagnosticsElsEchoPingTestResultList();
    g_DiagState = 0;
    g_iDiagTotalErrors = 0;
    bCustomPattern = 0;
  }
  void TearDown() override {
    FreeDiagnosticsElsEchoPingList();
    FreeDiagnosticsElsEchoPingTestResultList();
    OSSSetSleepHook(nullptr);
    bEchoPingTest = 0;
    statstest::StatsTest::TearDown();
  }
  static DiagTable Table(const char *pattern, const char *size, const uint8_t *destination) {
    AddUserDiagnosticsElsEchoPingData("-P", pattern);
    AddUserDiagnosticsElsEchoPingData("-L", size);
    DiagTable t;
    memset(&t, 0, sizeof t);
    UpdateElsEchoTestParameters(nullptr, &t, 6);
    memcpy(t.EchoDestinationName, destination, 8);
    return t;
  }
};

TEST(ElsEchoSettings, NamesValuesAndStore) {
  InitializeUserDiagnosticsTable(6);
  struct Case {
    const char *name;
    int row, value;
  } cases[] = {
      {"-P", 0, -1 /* RPAT is no number */}, {"--payloadsize", 1, 8}, {"--Count", 2, 1}, {"-I", 3, 1},
      {"--Error", 4, 0},                     {"--Echo", 5, 6},        {"--Type", 5, 6},  {"-X", -1, -1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ValidateDiagnosticsElsEchoPingParamName(c.name), c.row) << c.name;
    if (c.row != 0) {
      EXPECT_EQ(GetUserDiagnosticsElsEchoParamValue(c.name), c.value) << c.name;
    }
  }
  EXPECT_EQ(ValidateDiagnosticsElsEchoPingParamName(nullptr), -1);
  char out[32] = "";
  EXPECT_EQ(GetUserDiagnosticsElsEchoParamStr("--Count", out), -1);
  EXPECT_EQ(GetUserDiagnosticsElsEchoParamStr("-C", out), 1);
  EXPECT_STREQ(out, "1");
  AddUserDiagnosticsElsEchoPingData("--PayloadPattern", "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(GetUserDiagnosticsElsEchoParamStr("-P", out), 19);
  EXPECT_STREQ(out, "ABCDEFGHIJKLMNOPQRS");
  AddUserDiagnosticsElsEchoPingData("--Echo", "3");
  EXPECT_EQ(GetUserDiagnosticsElsEchoParamValue("-T"), 3);

  struct Request {
    const char *pattern, *size, *count;
    uint32_t kind;
    int32_t dataSize;
    uint8_t byte;
    uint32_t continuous;
  } requests[] = {
      {"Random", "8", "1", 0, 8, 0, 0},   {"CRPAT", "300", "0", 1, 300, 0, 1}, {"CSPAT", "4096", "5", 3, 2048, 0, 0},
      {"A5", "16", "2", 5, 16, 0xA5, 0},
  };
  for (const Request &r : requests) {
    InitializeUserDiagnosticsTable(6);
    AddUserDiagnosticsElsEchoPingData("-P", r.pattern);
    AddUserDiagnosticsElsEchoPingData("-L", r.size);
    AddUserDiagnosticsElsEchoPingData("-C", r.count);
    DiagTable t;
    memset(&t, 0, sizeof t);
    UpdateElsEchoTestParameters(nullptr, &t, 6);
    EXPECT_EQ(t.DataPatternKind, r.kind) << r.pattern;
    EXPECT_EQ(t.DataSize, r.dataSize) << r.pattern;
    EXPECT_EQ(t.DataPattern[7], r.byte) << r.pattern;
    EXPECT_EQ(t.Continuous, r.continuous) << r.pattern;
    EXPECT_EQ(t.DataIntegrityCheck, 1) << r.pattern;
  }
  bEchoPingTest = 0;
}

TEST(ElsEchoDestinations, ListKeepsOrderFindsAndDeletes) {
  FreeDiagnosticsElsEchoPingList();
  const uint8_t id[3] = {1, 2, 3};
  ASSERT_EQ(AddDiagnosticsElsEchoPingDestList(kTarget0, id, 2, 64, 3), 0);
  ASSERT_EQ(AddDiagnosticsElsEchoPingDestList(kTarget1, id, 1, 8, 1), 0);
  EXPECT_EQ(AddDiagnosticsElsEchoPingTestList(nullptr), 115);
  ASSERT_NE(GetDiagnosticsElsEchoPingList(), nullptr);
  EXPECT_EQ(memcmp(GetDiagnosticsElsEchoPingList()->PortName, kTarget0, 8), 0);
  ElsEchoPingDestination update;
  memset(&update, 0, sizeof update);
  memcpy(update.PortName, kTarget1, 8);
  update.Count = 9;
  UpdateEntryInDestinationTargetList(nullptr, &update);
  EXPECT_EQ(FindDestTargetInDiagnosticsList(nullptr, kTarget1)->Count, 9u);
  DeletEntryInDiagnosticsList(kTarget0);
  EXPECT_EQ(memcmp(GetDiagnosticsElsEchoPingList()->PortName, kTarget1, 8), 0);
  EXPECT_EQ(FindDestTargetInDiagnosticsList(nullptr, kTarget0), nullptr);
  FreeDiagnosticsElsEchoPingList();
  EXPECT_EQ(GetDiagnosticsElsEchoPingList(), nullptr);
}

TEST_F(EchoEngine, FramesAsBytesAndResultsAsATable) {
  clitest::SimulatedHost host("echo-frames", kHost);
  SDMDevice *p0 = clitest::SimulatedHost::Port(0), *p1 = clitest::SimulatedHost::Port(1);
  struct Case {
    const char *name;
    SDMDevice *port;
    const char *pattern, *size;
    const uint8_t *destination;
    bool corrupt;
    uint32_t frames, length;
    uint16_t type;
    std::vector<int32_t> status;
    std::vector<std::string> text;
    uint32_t responseLength;
  } cases[] = {
      {"one small frame", p0, "A5", "8", kTarget0, false, 1, 8, 2, {0}, {"Success"}, 12},
      {"one cut frame", p0, "A5", "300", kTarget0, false, 1, 252, 2, {0}, {"Success"}, 256},
      {"eight frames", p0, "CRPAT", "2048", kTarget0, false, 8, 252, 2, std::vector<int32_t>(8, 0),
       std::vector<std::string>(8, "Success"), 256},
      {"fabric controller", p0, "A5", "16", kSwitch1, false, 1, 16, 3, {0}, {"Success"}, 20},
      {"answer differs", p0, "A5", "16", kTarget0, true, 1, 16, 2, {197}, {"Error "}, 20},
      // A/1: a resource error first, then answers cut to 200 bytes.
      {"resource error, then short", p1, "A5", "504", kTarget1, false, 2, 252, 2, {196, 197},
       {"Resource Error", "Error "}, 0},
  };
  for (const Case &c : cases) {
    gEls.clear();
    gCorruptAnswer = c.corrupt;
    DiagTable t = Table(c.pattern, c.size, c.destination);
    ElsEchoPingResult *r = DiagnosticsElsEchoPingTest(c.port, nullptr, &t);
    ASSERT_EQ(gEls.size(), c.frames) << c.name;
    size_t i = 0;
    for (const ElsEchoPingResult *e = r; e; e = e->next, ++i) {
      ASSERT_LT(i, c.status.size()) << c.name;
      EXPECT_EQ(e->Sequence, i + 1) << c.name;
      EXPECT_EQ(e->Status, c.status[i]) << c.name;
      EXPECT_STREQ(e->StatusText, c.text[i].c_str()) << c.name;
      EXPECT_EQ(e->FramesSent, 1u) << c.name;
      EXPECT_EQ(e->FramesReceived, c.status[i] == 196 ? 0u : 1u) << c.name;
      if (c.responseLength) {
        EXPECT_EQ(e->ResponseLength, c.responseLength) << c.name;
      }
      EXPECT_EQ(e->RequestedPayloadSize, static_cast<uint32_t>(atoi(c.size))) << c.name;
    }
    EXPECT_EQ(i, c.status.size()) << c.name;
    for (const Sent &s : gEls) {
      EXPECT_EQ(s.code, 0x10u) << c.name;
      ASSERT_EQ(s.request.size(), c.length) << c.name;
      EXPECT_EQ(Hex(s.request.data(), 4), "10000000") << c.name;
      const uint8_t fill = strcmp(c.pattern, "A5") == 0 ? 0xA5 : 0;
      for (size_t b = 4; b < s.request.size(); ++b) ASSERT_EQ(s.request[b], fill) << c.name;
      EXPECT_EQ(s.to.AddressType, c.type) << c.name;
      EXPECT_EQ(Hex(s.to.Address, 8), c.type == 3 ? "fffffd0000000000" : Hex(c.destination, 8)) << c.name;
    }
    FreeDiagnosticsElsEchoPingTestResultList();
  }
  // The destination's type is asked once per test, not per frame.
  gCtCalls = 0;
  DiagTable t = Table("A5", "2048", kTarget0);
  DiagnosticsElsEchoPingTest(p0, nullptr, &t);
  EXPECT_EQ(gCtCalls, 1);  // one element list for eight frames
  EXPECT_EQ(DiagnosticsElsEchoPingTest(nullptr, nullptr, &t), nullptr);
  EXPECT_EQ(g_iDiagResult, 40);
}

TEST_F(EchoEngine, LoopCountsWaitsAndRefusals) {
  clitest::SimulatedHost host("echo-loop", kHost);
  SDMDevice *p0 = clitest::SimulatedHost::Port(0);
  // Three iterations, two seconds apart, to the attached switch (domain 1).
  AddUserDiagnosticsElsEchoPingData("-C", "3");
  AddUserDiagnosticsElsEchoPingData("-I", "2");
  AddUserDiagnosticsElsEchoPingData("-P", "A5");
  EXPECT_EQ(RunEchoPingTest(p0), 0);
  EXPECT_EQ(gEls.size(), 3u);
  EXPECT_EQ(gSleeps, std::vector<uint32_t>({2, 2, 2}));
  for (const Sent &s : gEls) EXPECT_EQ(Hex(s.to.Address, 3), "fffffd");
  EXPECT_EQ(g_TotalRun, 3);
  const auto lines = Take();
  const std::string dash = "----------------------- ------ ------ -------- -------- --------- -------";
  size_t at = 0;
  while (at < lines.size() && lines[at] != dash) ++at;
  ASSERT_LT(at + 4, lines.size());
  EXPECT_EQ(lines[at + 1], "Destination             Ping   Frame  Frame    Response Response  Echo ");
  EXPECT_EQ(lines[at + 2], "WWN                     Seq.   Sent   Received Length   Time      Status");
  EXPECT_EQ(lines[at + 3], dash);
  EXPECT_EQ(lines[at + 4].rfind("10:00:00:1d:7a:f0:00:01      1      1        1       12   ", 0), 0u);
  EXPECT_NE(lines[at + 4].find(" ms Success"), std::string::npos);

  // A head entry names the target; OnError 1 stops after the failing pass.
  gEls.clear();
  gSleeps.clear();
  const uint8_t id[3] = {};
  const uint8_t unknown[8] = {0x50, 0x0a, 0x1d, 0, 0, 0, 0, 0x77};
  AddDiagnosticsElsEchoPingDestList(unknown, id, 1, 8, 1);
  AddUserDiagnosticsElsEchoPingData("-E", "1");
  RunEchoPingTest(p0);
  EXPECT_EQ(gEls.size(), 1u);
  EXPECT_TRUE(gSleeps.empty());
  EXPECT_EQ(Hex(gEls[0].to.Address, 8), "500a1d0000000077");

  struct Refusal {
    const char *name;
    SDMDevice *port;
    int result;
    const char *message;
  } refusals[] = {
      {"no port", nullptr, 8, "Adapter not found!"},
      {"maintenance", clitest::SimulatedHost::Port(2), 66, nullptr},
      {"link down", clitest::SimulatedHost::Port(3), 195, "Unable to execute command (Link down)!"},
  };
  clitest::SimulatedHost::Port(3)->NotificationStatus = 0x4;
  for (const Refusal &r : refusals) {
    Take();
    gEls.clear();
    EXPECT_EQ(StartAdapterDiagnosticsEchoPingTest(r.port), r.result) << r.name;
    EXPECT_TRUE(gEls.empty()) << r.name;
    const auto shown = Take();
    ASSERT_FALSE(shown.empty()) << r.name;
    if (r.message) {
      EXPECT_EQ(shown[0], r.message) << r.name;
    }
  }
  // An all-zero head on a port whose fabric has no switch in its domain.
  gEls.clear();
  const uint8_t zeros[8] = {};
  AddDiagnosticsElsEchoPingDestList(zeros, id, 1, 8, 1);
  EXPECT_EQ(StartAdapterDiagnosticsEchoPingTest(clitest::SimulatedHost::Port(4)), 207);
  EXPECT_TRUE(gEls.empty());
}

TEST_F(EchoEngine, FabricLookups) {
  clitest::SimulatedHost host("echo-fabric", kHost);
  SDMDevice *p0 = clitest::SimulatedHost::Port(0);
  const uint8_t kSwitch2[8] = {0x10, 0, 0, 0x1d, 0x7a, 0xf0, 0, 2};
  EXPECT_EQ(CoreGetDestinationAddressType(p0, kSwitch2), 3);
  EXPECT_EQ(CoreGetDestinationAddressType(p0, kTarget0), 2);
  EXPECT_EQ(CoreGetDestinationAddressType(nullptr, kTarget0), 0);
  uint64_t wwn = 0;
  EXPECT_EQ(GetSwitchWWN(p0, &wwn, 2), 0);
  EXPECT_EQ(Hex(reinterpret_cast<uint8_t *>(&wwn), 8), "1000001d7af00001");
  EXPECT_EQ(GetSwitchWWN(nullptr, &wwn, 2), 207);
  EXPECT_EQ(DisplayDiagnosticSettings(p0, 6), 0);
  bool shown = false;
  for (const std::string &l : Take())
    shown |= l.find("10:00:00:1d:7a:f0:00:01") != std::string::npos && l.rfind("Destination WWN", 0) == 0;
  EXPECT_TRUE(shown);
}

}  // namespace
