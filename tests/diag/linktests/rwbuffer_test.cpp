// Read/write buffer test: one record per target by what the target does
// (echo, reject, corrupt, unreadable or growing link counters, not present,
// excluded), the request's size cut, continuous passes, and the API back
// ends around it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>

#include "diag/RWBufferTest.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/diag/stats/stats_fixture.h"

namespace {

// Targets whose link counters grow by one at each read, by port name.
std::map<std::array<uint8_t, 8>, uint32_t> &Growing() {
  static std::map<std::array<uint8_t, 8>, uint32_t> g;
  return g;
}

}  // namespace

// The adapter library's target statistics as the simulated host answers
// them, plus the growth of the targets the test names.
extern "C" uint32_t SDGetPortStatisticsFC(uint32_t handle, uint32_t reserved, const SdScsiAddress *address,
                                          HbaDeviceStatistics *s) {
  using Fn = uint32_t (*)(uint32_t, uint32_t, const SdScsiAddress *, HbaDeviceStatistics *);
  static Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDGetPortStatisticsFC"));
  uint32_t rc = next(handle, reserved, address, s);
  if (rc != 0 || !address) return rc;
  std::array<uint8_t, 8> key;
  memcpy(key.data(), address->Address, 8);
  auto it = Growing().find(key);
  if (it != Growing().end()) {
    uint32_t n = it->second++;
    s->LinkFailures += n;
    s->InvalidCrc += 2 * n;
  }
  return rc;
}

namespace {

const char kHost[] = R"(
[adapter A]
[port A/0]
[target A/0/0]
[target A/0/1]
rw_buffer = unsupported
[target A/0/2]
rw_buffer = corrupt
[target A/0/3]
fault.SDGetPortStatisticsFC = 0x2000006F
[target A/0/4]
fault.SDGetPortStatisticsFC = 0x20000074
[target A/0/5]
fault.ReadBuffer = 0x20000074 x1
[target A/0/6]
[target A/0/7]
[port A/1]
driver_status_flags = 1
)";

struct RwBuffer : statstest::StatsTest {
  void SetUp() override {
    statstest::StatsTest::SetUp();
    FreeDiagRWBufferList();
    DeleteAllDeviceFromDisableDiagList();
    Growing().clear();
    g_bDiagErr = 0;
    g_DiagState = 2;
  }
  void TearDown() override {
    FreeDiagRWBufferList();
    DeleteAllDeviceFromDisableDiagList();
    Growing().clear();
    statstest::StatsTest::TearDown();
  }
  static DiagTable Request(int32_t count, int32_t size) {
    DiagTable t;
    memset(&t, 0, sizeof t);
    t.TestCount = count;
    t.DataSize = size;
    t.DataPatternKind = 5;
    memset(t.DataPattern, 0xA5, 8);
    return t;
  }
  static void Grow(SDMTarget *t) {
    std::array<uint8_t, 8> key;
    memcpy(key.data(), sdm::PortWwn(t), 8);
    Growing()[key] = 0;
  }
};

struct Expected {
  int32_t status;
  const char *text;
  int32_t resultCode;
  int32_t miscompares;
  uint32_t linkFailures, invalidCrc;
  const char *message;  // its beginning
};

void Check(const RWBufferTestResult *r, const Expected &x, int target) {
  ASSERT_NE(r, nullptr) << target;
  EXPECT_EQ(r->Status, x.status) << target;
  EXPECT_STREQ(r->StatusText, x.text) << target;
  EXPECT_EQ(r->ResultCode, x.resultCode) << target;
  EXPECT_EQ(r->MiscompareCount, x.miscompares) << target;
  EXPECT_EQ(r->LinkFailureCount, x.linkFailures) << target;
  EXPECT_EQ(r->InvalidCrcCount, x.invalidCrc) << target;
  EXPECT_EQ(std::string(r->Message).rfind(x.message, 0), 0u) << target << ": " << r->Message;
}

TEST_F(RwBuffer, OneRecordPerTargetByWhatTheTargetDoes) {
  clitest::SimulatedHost host("rwbuffer-targets", kHost);
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  ASSERT_NE(d, nullptr);
  Grow(clitest::SimulatedHost::Target(d, 6));
  Grow(clitest::SimulatedHost::Target(d, 2));
  clitest::SimulatedHost::Target(d, 7)->TargetFlags &= ~kSdmTgtReady;
  SDMTarget *first = clitest::SimulatedHost::Target(d, 0);
  first->TargetLoopID = 0xFFFF;
  DiagTable t = Request(3, 512);
  RWBufferTestResult *list = DiagnosticsReadWriteBufferTest(d, &t);
  EXPECT_EQ(t.DataSize, 128);
  EXPECT_EQ(list, gDiagRWBufferTestResultList);
  const Expected expected[] = {
      {0, "Success", 0, 0, 0, 0, ""},
      {-1, "R/W Buffer not supported", 42, 0, 0, 0, "SCSI Cmd WRITE_DATA_BUFF is not supported on target"},
      {-7, "Data mis-compare", 43, 3, 1, 2, "Data mis-compare occurred"},  // counters grew too
      {-11, "Device has been removed", 42, 0, 0, 0, "Device has been removed (0x2000006f)"},
      {-11, "Get link stats failed", 42, 0, 0, 0, "Unable to query target for pre-test link status (0x20000074)"},
      {-13, "Read buffer failed ", 42, 0, 0, 0, "Unable to send Pass-Thru READ_DATA_BUFF on target ("},
      {-12, "Error ", 42, 0, 1, 2, "\tLnkFailure: 1 SyncLoss: 0 SignalLoss: 0 InvalidCRC: 2"},
      {-16, "Unknown/Device not present", 44, 0, 0, 0, "Target ("},  // a failure, not a pass
  };
  const RWBufferTestResult *r = list;
  for (int i = 0; i < 8; ++i, r = r ? r->pNext : nullptr) Check(r, expected[i], i);
  EXPECT_EQ(r, nullptr);
  const uint8_t *id = sdm::TgtPortId(first);
  EXPECT_EQ(list->TargetId, static_cast<uint32_t>(id[0] << 16 | id[1] << 8 | id[2]));
  EXPECT_EQ(memcmp(list->TargetPortName, sdm::PortWwn(first), 8), 0);
  const RWBufferTestResult *corrupt = list->pNext->pNext;
  EXPECT_EQ(corrupt->ReceivedDataLength, 128);
  EXPECT_EQ(corrupt->ReceivedData[0], 0x5A);
  EXPECT_EQ(corrupt->ReceivedData[127], 0xA5);
  EXPECT_EQ(corrupt->SentData[127], 0xA5);
  EXPECT_EQ(g_bDiagErr, 1);

  // The rejecting target is skipped without commands from now on; the
  // failed read worked the second time.
  FreeDiagRWBufferList();
  list = DiagnosticsReadWriteBufferTest(d, &t);
  Check(list->pNext, {-1, "R/W Buffer not supported", 42, 0, 0, 0, "Cmd READ/WRITE DATA_BUFF is unsupported on target"}, 1);
  Check(list->pNext->pNext->pNext->pNext->pNext, {0, "Success", 0, 0, 0, 0, ""}, 5);
}

TEST_F(RwBuffer, ContinuousPassesExcludedTargetsAndStopRequests) {
  clitest::SimulatedHost host("rwbuffer-continuous", "[adapter A]\n[port A/0]\n[target A/0/0]\n"
                                                     "[target A/0/1]\nrw_buffer = corrupt\n");
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(AddDeviceToDisableList(sdm::PortWwn(clitest::SimulatedHost::Target(d, 0)), 0), 0);
  DiagTable t = Request(0, 8);
  t.Continuous = 1;
  RWBufferTestResult *list = DiagnosticsReadWriteBufferTest(d, &t);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->pNext, nullptr);  // the excluded target has no record
  EXPECT_EQ(list->MiscompareCount, 100);
  FreeDiagRWBufferList();
  DeleteAllDeviceFromDisableDiagList();
  // A port id excluded by the request; a stop request runs no iteration.
  t = Request(5, 8);
  t.ExcludedPortIdList[0] = 'D';
  memcpy(t.ExcludedPortIdList + 1, sdm::TgtPortId(clitest::SimulatedHost::Target(d, 1)), 3);
  g_DiagState = 1;
  list = DiagnosticsReadWriteBufferTest(d, &t);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->pNext, nullptr);
  EXPECT_STREQ(list->StatusText, "Success");
  EXPECT_EQ(list->MiscompareCount, 0);
}

TEST_F(RwBuffer, ApiReleasesThePreviousListAndRefusesMaintenanceMode) {
  clitest::SimulatedHost host("rwbuffer-api", kHost);
  ZDUAPISDMDevice live = statstest::HandleOf(clitest::SimulatedHost::Port(0));
  ZDUAPISDMDevice maintenance = statstest::HandleOf(clitest::SimulatedHost::Port(1));
  DiagTable t = Request(1, 200);
  memset(t.DataPattern, 0x11, 8);
  t.DataPatternKind = 4;
  RWBufferTestResult *list = ZDUAPI_DiagnosticsReadWriteBufferTest(&live, &t);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(g_DiagState, 3u);
  EXPECT_EQ(list->SentData[0], 0x11);
  EXPECT_EQ(t.DataSize, 128);
  EXPECT_EQ(ZDUAPI_DiagnosticsReadWriteBufferTest(&maintenance, &t), nullptr);
  EXPECT_EQ(gDiagRWBufferTestResultList, list);  // left in place
  ZDUAPI_AbortDiagTest(nullptr, 0);
  EXPECT_EQ(g_DiagState, 1u);
  RWBufferTestResult *next = ZDUAPI_DiagnosticsReadWriteBufferTest(&live, &t);  // frees the first list
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(g_DiagState, 3u);
  ZDUAPI_FreeRWBufferTestResultList(next);
  EXPECT_EQ(gDiagRWBufferTestResultList, nullptr);
}

TEST_F(RwBuffer, PortWithoutTargetsGivesNoList) {
  clitest::SimulatedHost host("rwbuffer-empty", "[adapter A]\n[port A/0]\n");
  DiagTable t = Request(1, 8);
  EXPECT_EQ(DiagnosticsReadWriteBufferTest(clitest::SimulatedHost::Port(0), &t), nullptr);
}

TEST_F(RwBuffer, DefaultSettingsByChipFamily) {
  clitest::SimulatedHost host("rwbuffer-defaults", "[adapter A]\ndevice = 0x8000\n[adapter B]\ndevice = 0x8001\n"
                                                   "[adapter C]\ndevice = 0x8020\n");
  const struct {
    size_t port;
    int32_t dataSize;
    uint32_t loopbackType;
  } cases[] = {{0, 8, 2}, {1, 512, 0}, {2, 8, 3}};  // families 14, 15 and 16
  for (const auto &c : cases) {
    ZDUAPISDMDevice port = statstest::HandleOf(clitest::SimulatedHost::Port(c.port));
    DiagTable t = ZDUAPI_ResetToDefaultSettings(&port, 0);
    EXPECT_EQ(t.TestCount, 10) << c.port;
    EXPECT_EQ(t.TestIncrement, 1) << c.port;
    EXPECT_EQ(t.DataSize, c.dataSize) << c.port;
    EXPECT_EQ(t.LoopbackType, c.loopbackType) << c.port;
    EXPECT_EQ(t.DeviceNumber, clitest::SimulatedHost::Port(c.port)->Instance) << c.port;
  }
  ZDUAPISDMDevice stale;
  memset(&stale, 0, sizeof stale);
  DiagTable t = ZDUAPI_ResetToDefaultSettings(&stale, 1);
  DiagTable zero;
  memset(&zero, 0, sizeof zero);
  EXPECT_EQ(memcmp(&t, &zero, sizeof t), 0);
}

}  // namespace
