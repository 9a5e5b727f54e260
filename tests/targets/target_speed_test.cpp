// Per-target link speed: the chip-family limits, the busy retries of the
// read, the set through the adapter library, and the API's back ends with
// their statuses, on a simulated host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ChipFamily.h"
#include "core/OsLayer.h"
#include "output/XmlFrame.h"
#include "targets/BeaconTargetList.h"
#include "targets/TargetLinkSpeed.h"
#include "tests/cli/cli_fixture.h"
#include "zduapi/src/zduapi.h"

namespace {

using clitest::SimulatedHost;

// One row per family: the codes 1, 2, 3, 4, 8, 0x10, 0x16, 0x32, 0x64 it
// accepts ('x') or refuses ('.').
TEST(IIDMASpeed, ChipFamilyTable) {
  const uint32_t codes[] = {0x1, 0x2, 0x3, 0x4, 0x8, 0x10, 0x16, 0x32, 0x64};
  struct Row {
    int32_t vcx;
    bool rate64;
    const char *accepts;
  } rows[] = {
      {10, false, "xxxx....."}, {11, false, "xxxx....."}, {13, false, "xxxx....."}, {12, false, "xxxxx...."},
      {15, false, "xxxxxx..."}, {17, false, "xxxxxx..."}, {26, false, "xxxxxx..."}, {21, false, "xxxxx.x.."},
      {24, false, "xxxxx.x.."}, {25, false, "xxxxx.xx."}, {25, true, "xxxxx.xx."}, {27, false, "xxxxx.xx."},
      {27, true, "xxxxx.xxx"},  {14, false, "xxxxxxxxx"}, {9, false, "xxxxxxxxx"},  {0, false, "xxxxxxxxx"},
  };
  for (const Row &r : rows)
    for (size_t i = 0; i < 9; ++i)
      EXPECT_EQ(hbacore::IIDMASpeedAcceptedByFamily(r.vcx, codes[i], r.rate64), r.accepts[i] == 'x')
          << "family " << r.vcx << (r.rate64 ? " (64G)" : "") << " code 0x" << std::hex << codes[i];
  const uint32_t rates[] = {1, 2, 3, 4, 8, 10, 16, 32, 64};
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(GetIIDMASpeedRate(codes[i]), rates[i]);
  EXPECT_EQ(GetIIDMASpeedRate(0x128), 0u);
  EXPECT_EQ(GetIIDMASpeedRate(0x11), 0u);
}

const char kFleet[] = R"(
[adapter A]
device = 0x2261
driver_version = 10.02.00.1-k
[port A/0]
[target A/0/0]
link_speed = 8
[target A/0/1]
type = nvme
[adapter B]
device = 0x2261
[port B/0]
fault.SDGetTargetIDMALinkSpeed = 0x20000081 x3
[target B/0/0]
link_speed = 32
[adapter C]
device = 0x2261
[port C/0]
fault.SDGetTargetIDMALinkSpeed = 0x20000081 x10
[target C/0/0]
[adapter D]
device = 0x5432
[port D/0]
[target D/0/0]
[adapter E]
device = 0x8021
[port E/0]
[target E/0/0]
[adapter F]
device = 0x2261
[port F/0]
[target F/0/0]
[adapter G]
device = 0x2281
speed = 32
[port G/0]
[target G/0/0]
[adapter H]
device = 0x2281
speed = 64
[port H/0]
[target H/0/0]
[adapter I]
device = 0x2261
[port I/0]
fault.SDSetTargetIDMALinkSpeed = 0x20000074 x1
fault.SDGetTargetIDMALinkSpeed = 0x20000074 x1
[target I/0/0]
[target I/0/1]
[adapter J]
device = 0x2261
[port J/0]
[target J/0/0]
type = nvme
[adapter K]
device = 0x2261
[port K/0]
fault.SDSetTargetIDMALinkSpeed = 0x20000074 x1
[target K/0/0]
[target K/0/1]
)";

// Ports by adapter letter (each adapter's first port; F1 the virtual one).
enum Port { A, B, C, D, E, F, G, H, I, J, K };
const uint8_t kAdapterByte[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const uint8_t kPortByte[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

struct TargetSpeedTest : ::testing::Test {
  static void SetUpTestSuite() { host = new SimulatedHost("speed", kFleet); }
  static void TearDownTestSuite() { delete host; }
  void SetUp() override {
    waits.clear();
    OSSSetSleepHook([](uint32_t s) { waits.push_back(s); });
  }
  void TearDown() override { OSSSetSleepHook(nullptr); }
  // The port of the local device list whose WWPN is 21:00:00:1d:7a:<adapter>:00:<port>.
  static SDMDevice *P(Port p) {
    for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next)
      if (sdm::Wwpn(d)[5] == kAdapterByte[p] && sdm::Wwpn(d)[7] == kPortByte[p]) return d;
    ADD_FAILURE() << "no port " << p;
    return nullptr;
  }
  static SDMTarget *T(Port p, size_t i = 0) { return SimulatedHost::Target(P(p), i); }
  // The API's handle of a port: a copy of its record, as the adapter list
  // tree holds it.
  static ZDUAPISDMDevice Handle(Port p) {
    ZDUAPISDMDevice h;
    memset(&h, 0, sizeof h);
    memcpy(&h, P(p), offsetof(ZDUAPISDMDevice, MpiConfigCached));
    return h;
  }
  static SimulatedHost *host;
  static std::vector<uint32_t> waits;
};
SimulatedHost *TargetSpeedTest::host = nullptr;
std::vector<uint32_t> TargetSpeedTest::waits;

TEST_F(TargetSpeedTest, ReadRetriesWhileTheFirmwareIsBusy) {
  ASSERT_EQ(CoreGetVCXType(P(A)), 25);
  uint32_t speed = 0x77;
  EXPECT_EQ(GetFCTargetLinkSpeed(P(A), T(A), &speed), 0u);
  EXPECT_EQ(speed, 0x8u) << "the target's own rate";
  EXPECT_TRUE(waits.empty());

  EXPECT_EQ(GetFCTargetLinkSpeed(P(B), T(B), &speed), 0u);
  EXPECT_EQ(speed, 0x32u);
  EXPECT_EQ(waits, std::vector<uint32_t>(3, 5)) << "a 5-second wait after each busy answer";

  waits.clear();
  speed = 0x77;
  EXPECT_EQ(GetFCTargetLinkSpeed(P(C), T(C), &speed), SD_STATUS_FIRMWARE_BUSY);
  EXPECT_EQ(speed, 0x77u) << "still busy after ten tries: the speed stays";
  EXPECT_EQ(waits, std::vector<uint32_t>(10, 5));
  EXPECT_EQ(GetFCTargetLinkSpeed(P(C), T(C), &speed), 0u) << "the script is used up";
  EXPECT_EQ(speed, 0x16u) << "no link_speed key: the port's speed";

  struct Case {
    const char *name;
    SDMDevice *device;
    SDMTarget *target;
    uint32_t status, speed;
  } cases[] = {
      {"no device", nullptr, T(A), 230, 0x77},
      {"chip family 9", P(D), T(D), 235, 0},
      {"no target", P(A), nullptr, 232, 0},
      {"read fails", P(I), T(I), 230, 0},
  };
  for (const Case &c : cases) {
    speed = 0x77;
    EXPECT_EQ(GetFCTargetLinkSpeed(c.device, c.target, &speed), c.status) << c.name;
    EXPECT_EQ(speed, c.speed) << c.name;
  }
}

TEST_F(TargetSpeedTest, SetChecksTheChipBeforeTheAdapterLibrary) {
  uint32_t speed = 0;
  EXPECT_EQ(SetFCTargetIIDMA(P(A), T(A), 0x16), 0u);
  EXPECT_EQ(GetFCTargetLinkSpeed(P(A), T(A), &speed), 0u);
  EXPECT_EQ(speed, 0x16u) << "the stand-in keeps a set rate";
  EXPECT_EQ(SetFCTargetIIDMA(P(A), T(A), 0x10), 233u) << "10 Gb/s is not a rate of family 25";
  EXPECT_EQ(SetFCTargetIIDMA(P(G), T(G), 0x64), 233u) << "family 27 without 64 Gb/s";
  EXPECT_EQ(SetFCTargetIIDMA(P(H), T(H), 0x64), 0u);
  EXPECT_EQ(SetFCTargetIIDMA(P(A), nullptr, 0x8), 8u);
  // A refused code does not reach the adapter library: its one scripted
  // failure is still there for the next valid request.
  EXPECT_EQ(SetFCTargetIIDMA(P(I), T(I), 0x64), 233u);
  EXPECT_EQ(SetFCTargetIIDMA(P(I), T(I), 0x8), 231u);
  EXPECT_EQ(SetFCTargetIIDMA(P(I), T(I), 0x8), 0u);
}

TEST_F(TargetSpeedTest, BackEndStatuses) {
  struct Case {
    const char *name;
    Port port;
    int number, speed;
    ZDUAPI_STATUS status;
  } cases[] = {
      {"16 Gb/s on family 25", A, 0, 0x16, 0},
      {"10 Gb/s on family 25", A, 0, 0x10, 143},
      {"target number at the count", A, 2, 0x8, 139},
      {"negative target number", A, -1, 0x8, 139},
      {"chip family 9", D, 0, 0x4, 141},
      {"virtual port", F, 0, 0x4, 100},
      {"converged family", E, 0, 0x4, 113},
      {"64 Gb/s without the capability", G, 0, 0x64, 143},
      {"64 Gb/s", H, 0, 0x64, 0},
  };
  // Port F's record is made a virtual port's for these cases.
  sdm::Set16(P(F)->DeviceNodeProperty, 248, 3);
  for (const Case &c : cases) {
    ZDUAPISDMDevice h = Handle(c.port);
    EXPECT_EQ(ZDUAPI_SetTargetLinkSpeed(&h, c.number, c.speed), c.status) << c.name;
    EXPECT_EQ(g_BeaconTargetList, nullptr) << c.name << ": the selected-target list is left empty";
  }
  sdm::Set16(P(F)->DeviceNodeProperty, 248, 1);
  EXPECT_EQ(ZDUAPI_SetTargetLinkSpeed(nullptr, 0, 4), 114u);
  ZDUAPISDMDevice unknown = Handle(A);
  unknown.DevicePortProperty[0] ^= 0xFF;
  EXPECT_EQ(ZDUAPI_SetTargetLinkSpeed(&unknown, 0, 4), 2u);

  ZDUAPISDMDevice a = Handle(A), i = Handle(I);
  int speed = 0;
  EXPECT_EQ(ZDUAPI_GetTargetLinkSpeed(&a, 0, &speed), 0u);
  EXPECT_EQ(speed, 0x16);
  EXPECT_EQ(ZDUAPI_GetTargetLinkSpeed(&a, 2, &speed), 139u);
  EXPECT_EQ(ZDUAPI_GetTargetLinkSpeed(&unknown, 0, &speed), 2u);
  EXPECT_EQ(ZDUAPI_GetTargetLinkSpeed(&i, 0, &speed), 0u) << "the scripted failure was used by the worker test";
  ZDUAPISDMDevice d = Handle(D);
  EXPECT_EQ(ZDUAPI_GetTargetLinkSpeed(&d, 0, &speed), 0xFFFFFFFFu) << "family 9: no rate";

  uint32_t index = 7;
  EXPECT_EQ(ZDUAPI_GetPortIndex(&a, &index), 0u);
  EXPECT_EQ(index, 1u) << "port numbers count from 1";
  EXPECT_EQ(ZDUAPI_GetPortIndex(nullptr, &index), 114u);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(ZDUAPI_GetPortIndex(&unknown, &index), 2u);
}

TEST_F(TargetSpeedTest, AllTargetsOfAPort) {
  uint64_t out[2] = {~0ull, ~0ull};
  ZDUAPISDMDevice a = Handle(A), j = Handle(J), g = Handle(G);
  // One FC target set and one NVMe target passed over: 143, no name.
  EXPECT_EQ(ZDUAPI_SetTargetLinkSpeedToAlltargets(&a, 0x8, out, sizeof out), 143u);
  EXPECT_EQ(out[0], 0u);
  EXPECT_EQ(out[1], 0u);
  uint32_t speed = 0;
  EXPECT_EQ(GetFCTargetLinkSpeed(P(A), T(A), &speed), 0u);
  EXPECT_EQ(speed, 0x8u);
  EXPECT_EQ(ZDUAPI_SetTargetLinkSpeedToAlltargets(&j, 0x8, out, sizeof out), 139u) << "NVMe targets only";
  // A refused rate names the target when the buffer has room for it.
  out[0] = ~0ull;
  EXPECT_EQ(ZDUAPI_SetTargetLinkSpeedToAlltargets(&g, 0x64, out, 8), 143u);
  EXPECT_EQ(memcmp(out, sdm::PortWwn(T(G)), 8), 0);
  out[0] = ~0ull;
  EXPECT_EQ(ZDUAPI_SetTargetLinkSpeedToAlltargets(&g, 0x64, out, 4), 143u);
  EXPECT_EQ(out[0], 0xFFFFFFFF00000000ull) << "only the given 4 bytes are cleared";
  EXPECT_EQ(ZDUAPI_SetTargetLinkSpeedToAlltargets(&g, 0x32, out, 8), 0u);
  EXPECT_EQ(g_BeaconTargetList, nullptr);
}

TEST_F(TargetSpeedTest, PropertyRefreshesChangeOnlyTheHandle) {
  ZDUAPISDMDevice a = Handle(A);
  a.DevicePortProperty[12] = 0x5A;  // port state
  EXPECT_EQ(ZDUAPI_UpdatePortProperty(&a), 0u);
  EXPECT_EQ(a.DevicePortProperty[12], P(A)->DevicePortProperty[12]);
  EXPECT_EQ(memcmp(a.DevicePortProperty, P(A)->DevicePortProperty, 12), 0);
  ZDUAPISDMDevice unknown = Handle(A);
  unknown.DevicePortProperty[0] ^= 0xFF;
  EXPECT_EQ(ZDUAPI_UpdatePortProperty(&unknown), 2u);
  EXPECT_EQ(ZDUAPI_UpdateDiscTargetProperty(&a, 2), 139u);
  SDMTarget *t = T(A, 1);
  sdm::PortWwn(t)[0] = 0x11;
  EXPECT_EQ(ZDUAPI_UpdateDiscTargetProperty(&a, 1), 0u);
  EXPECT_EQ(sdm::PortWwn(t)[0], 0x50);
}

struct EngineSpeedTest : TargetSpeedTest {
  void SetUp() override {
    TargetSpeedTest::SetUp();
    clitest::Lines().clear();
    CoreSetPrintSink([](const char *line) { clitest::Lines().emplace_back(line); });
  }
  void TearDown() override {
    CoreSetPrintSink(nullptr);
    bXmlOutPut = 0;
    FreeBeaconTargetList();
    TargetSpeedTest::TearDown();
  }
  static std::vector<std::string> Take() { return clitest::SinkTest::Take(); }
  static std::string Name(Port p, size_t i) { return hbacore::NameText(sdm::PortWwn(T(p, i)), 8); }
};

TEST_F(EngineSpeedTest, SelectedTargets) {
  SDMDevice *k = P(K);
  const std::string hba = std::to_string(k->Instance);
  ASSERT_EQ(AddTargetToBeaconTargetList(k, sdm::PortWwn(T(K, 0)), "16", 1, 0), 0);
  ASSERT_EQ(AddTargetToBeaconTargetList(k, sdm::PortWwn(T(K, 1)), "16", 2, 0), 0);
  // The first target's set fails, the second's works: the first failure is
  // the result.
  EXPECT_EQ(SetFCTargetLinkSpeedSelectedTargets(k), 231);
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "New iiDMA setting (16 Gbps) has been applied to target " + Name(K, 0) + " (HBA  " + hba +
                            "). Warning: Configuration will be lost upon reboot since data was not succesfully "
                            "written to config file!",
                        "New iiDMA setting (16 Gbps) has been applied to target " + Name(K, 1) + " (HBA  " + hba +
                            ")."}));
  EXPECT_EQ(g_BeaconTargetList, nullptr);

  // A rate the chip refuses is named by its rate.
  ASSERT_EQ(AddTargetToBeaconTargetList(k, sdm::PortWwn(T(K, 1)), "10", 1, 0), 0);
  EXPECT_EQ(SetFCTargetLinkSpeedSelectedTargets(k), 233);
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "Unsupported iiDMA setting (10 Gbps) for all target(s) on this HBA " + hba + ")!",
                        "Unable to apply new iiDMA setting (8 Gbps) to all targets on this HBA " + hba + ")!"}));

  ASSERT_EQ(AddTargetToBeaconTargetList(k, sdm::PortWwn(T(A, 0)), "8", 1, 0), 0);
  EXPECT_EQ(SetFCTargetLinkSpeedSelectedTargets(k), 234) << "no selected target on this port";
  EXPECT_EQ(SetFCTargetLinkSpeedSelectedTargets(P(D)), 232);
  EXPECT_EQ(SetFCTargetLinkSpeedSelectedTargets(nullptr), 8);
  Take();

  bXmlOutPut = 1;
  ASSERT_EQ(AddTargetToBeaconTargetList(k, sdm::PortWwn(T(K, 0)), "8", 1, 0), 0);
  EXPECT_EQ(SetFCTargetLinkSpeedSelectedTargets(k), 0);
  std::vector<std::string> doc = Take();
  ASSERT_FALSE(doc.empty());
  EXPECT_EQ(doc[doc.size() - 3], "    <Status> 0 </Status>");
}

TEST_F(EngineSpeedTest, AllTargetsTakeTheirOwnTheCommonOrTheDefaultRate) {
  SDMDevice *k = P(K);
  const uint8_t all[8] = {0};
  ASSERT_EQ(AddTargetToBeaconTargetList(k, sdm::PortWwn(T(K, 1)), "16", 1, 0), 0);
  EXPECT_EQ(SetFCTargetLinkSpeedAllTargets(k), 0);
  uint32_t speed = 0;
  EXPECT_EQ(GetFCTargetLinkSpeed(k, T(K, 0), &speed), 0u);
  EXPECT_EQ(speed, 0x4u) << "no entry of its own and none for all targets";
  EXPECT_EQ(GetFCTargetLinkSpeed(k, T(K, 1), &speed), 0u);
  EXPECT_EQ(speed, 0x16u);
  ASSERT_EQ(AddTargetToBeaconTargetList(k, all, "8", 1, 0), 0);
  EXPECT_EQ(SetFCTargetLinkSpeedAllTargets(k), 0);
  EXPECT_EQ(GetFCTargetLinkSpeed(k, T(K, 0), &speed), 0u);
  EXPECT_EQ(speed, 0x8u);
  EXPECT_EQ(SetFCTargetLinkSpeedAllTargets(P(J)), 0) << "an NVMe target is set like any other";
  Take();
}

}  // namespace
