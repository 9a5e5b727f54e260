// Target look-ups on a simulated host: which records the refreshing look-up
// rewrites from the driver, and the plain look-ups and counts.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/cli/cli_fixture.h"
#include "targets/TargetLookup.h"

namespace {

using clitest::SimulatedHost;

// Port A/0 sees four targets; port A/1 sees the same remote port as A/0's
// second target (node and port name), at another port id.
const char kFleet[] = R"(
[adapter A]
driver_version = 10.02.00.1-k
[port A/0]
[target A/0/0]
[target A/0/1]
wwnn = 50:00:00:00:00:00:01:01
wwpn = 50:00:00:00:00:00:00:01
[target A/0/2]
[target A/0/3]
[port A/1]
[target A/1/0]
wwnn = 50:00:00:00:00:00:01:01
wwpn = 50:00:00:00:00:00:00:01
[adapter B]
[port B/0]
)";

struct TargetLookupTest : ::testing::Test {
  static void SetUpTestSuite() { host = new SimulatedHost("lookup", kFleet); }
  static void TearDownTestSuite() { delete host; }
  static SimulatedHost *host;

  // Overwrites the port names of the port's targets in memory, so that a
  // record the driver refreshes shows its real name again.
  static void Scramble(SDMDevice *d) {
    for (SDMTarget *t = d->TargetList.head; t; t = t->next) memset(sdm::PortWwn(t), 0xEE, 8);
  }
  static bool Scrambled(const SDMTarget *t) {
    static const uint8_t kEE[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    return memcmp(sdm::PortWwn(t), kEE, 8) == 0;
  }
  static void Wwpn(SDMTarget *t, uint8_t out[8]) { memcpy(out, sdm::PortWwn(t), 8); }
};
SimulatedHost *TargetLookupTest::host = nullptr;

TEST_F(TargetLookupTest, RefreshesEachRecordUpToTheHitFromItsOwnPosition) {
  SDMDevice *port = SimulatedHost::Port(0);
  ASSERT_EQ(GetDiscTargetCount(port), 4u);
  uint8_t third[8];
  Wwpn(SimulatedHost::Target(port, 2), third);
  Scramble(port);
  EXPECT_EQ(FindTargetInTargetListByWWPN(port, third), SimulatedHost::Target(port, 2));
  for (size_t i = 0; i < 3; ++i) {
    SDMTarget *t = SimulatedHost::Target(port, i);
    EXPECT_FALSE(Scrambled(t)) << i;
    EXPECT_EQ(sdm::PortWwn(t)[7], i == 1 ? 0x01 : i) << "record " << i << " holds the target at its own position";
  }
  EXPECT_TRUE(Scrambled(SimulatedHost::Target(port, 3))) << "records after the hit are not refreshed";

  // A driver that reordered its list: the first record now shows the second
  // target's name in memory, the refresh gives it back its own, and the hit
  // is the second record.
  SDMTarget *first = SimulatedHost::Target(port, 0), *second = SimulatedHost::Target(port, 1);
  uint8_t secondName[8];
  Wwpn(second, secondName);
  memcpy(sdm::PortWwn(first), secondName, 8);
  EXPECT_EQ(FindTargetInTargetListByWWPN(port, secondName), second);

  // No count, no refresh; nothing found after a full walk.
  Scramble(port);
  port->TargetList.count = 0;
  EXPECT_EQ(FindTargetInTargetListByWWPN(port, third), nullptr);
  EXPECT_TRUE(Scrambled(first));
  port->TargetList.count = 4;
  const uint8_t none[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(FindTargetInTargetListByWWPN(port, none), nullptr);
  EXPECT_FALSE(Scrambled(SimulatedHost::Target(port, 3)));
  EXPECT_EQ(FindTargetInTargetListByWWPN(nullptr, none), nullptr);
}

TEST_F(TargetLookupTest, PlainLookUpsAndCounts) {
  SDMDevice *a0 = SimulatedHost::Port(0), *a1 = SimulatedHost::Port(1);
  SDMTarget *t2 = SimulatedHost::Target(a0, 2);
  uint8_t id[3];
  memcpy(id, sdm::TgtPortId(t2), 3);
  EXPECT_EQ(FindTargetInTargetListByPortID(a0, id), t2);
  id[2] ^= 0x40;  // the last byte counts too
  EXPECT_EQ(FindTargetInTargetListByPortID(a0, id), nullptr);
  const uint8_t node[8] = {0x50, 0, 0, 0, 0, 0, 1, 1}, name[8] = {0x50, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(FindTargetInTargetListByWWNN(a0, node), SimulatedHost::Target(a0, 1));
  EXPECT_EQ(FindTargetInSpecificHBA(a1, SimulatedHost::Target(a0, 1)), nullptr) << "the port ids differ";
  EXPECT_EQ(FindTargetInSpecificHBA(a0, SimulatedHost::Target(a0, 1)), SimulatedHost::Target(a0, 1));
  // Two ports see the remote port: the refreshing search keeps the first,
  // the name search the last.
  EXPECT_EQ(FindTargetInAllDeviceList(name), SimulatedHost::Target(a0, 1));
  EXPECT_EQ(FindTarget(node, name), SimulatedHost::Target(a1, 0));
  EXPECT_EQ(FindTarget(nullptr, name), nullptr);
  EXPECT_EQ(FindWhichHBAConnected(a1, SimulatedHost::Target(a1, 0)), a1);
  EXPECT_EQ(FindWhichHBAConnected(a0, SimulatedHost::Target(a1, 0)), nullptr);
  EXPECT_EQ(GetCurrentTargetID(nullptr, t2), 2);
  EXPECT_EQ(GetTotalTargetCount(), 5u);
  EXPECT_EQ(GetDiscTargetCount(nullptr), 0u);
}

// Hand-made records: the first target's LUN list decides.
TEST(TargetLookupRecords, FirstTargetWithLunZeroAndNvme) {
  SDMDevice d;
  SDMTarget t1, t2;
  SDMLun l0;
  memset(&d, 0, sizeof d);
  memset(&t1, 0, sizeof t1);
  memset(&t2, 0, sizeof t2);
  memset(&l0, 0, sizeof l0);
  d.TargetList = {2, &t1, &t2};
  t1.next = &t2;
  t2.LunList = {1, &l0, &l0};
  EXPECT_EQ(FindFirstTargetFromDevice(&d), nullptr) << "a first target without LUNs ends the walk";
  SDMLun l5 = l0;
  l5.LunID = 5;
  t1.LunList = {1, &l5, &l5};
  EXPECT_EQ(FindFirstTargetFromDevice(&d), &t2);
  EXPECT_EQ(FindFirstTargetFromDevice(nullptr), nullptr);
  EXPECT_EQ(IsNvmeTarget(nullptr), 0);
  t2.TargetFlags = kSdmTgtNvme;
  EXPECT_EQ(IsNvmeTarget(&t2), 1);
  EXPECT_EQ(ListNvmeDevicesAllHBAs(), 0);
}

}  // namespace
