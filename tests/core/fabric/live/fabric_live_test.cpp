// Fabric names and private statistics against the real stand-in adapter
// library: a fleet written here becomes the simulated host, discovery fills
// the device database, and the fabric queries answer from the fleet's
// switches and name server.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/Discovery.h"
#include "core/FabricNames.h"
#include "core/OsLayer.h"
#include "core/SdmDevice.h"
#include "platform/zarudevo/host_state.h"
#include "tests/support/sandbox.h"

namespace {

using Name = std::array<uint8_t, 8>;

void NoSleep(uint32_t) {}

class LiveFabric : public ::testing::Test {
 protected:
  // The directory carries the test's name and is removed first, so neither another test nor an
  // earlier run leaves state behind.
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(HBA_SANDBOX_WORK) + "/fabric-live-" + info->name();
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_});
    setenv("ZARUDEVO_STATE", (dir_ + "/state").c_str(), 1);
    zarudevo::testhooks::resetProcessState();
    InitDeviceList();
    // The hook returns at once; TearDown takes it out again because it is set for the whole
    // process.
    OSSSetSleepHook(NoSleep);
  }
  void TearDown() override {
    RemoveAllDevicesFromDeviceList();
    OSSSetSleepHook(nullptr);
    unsetenv("ZARUDEVO_FLEET");
    unsetenv("ZARUDEVO_STATE");
    zarudevo::testhooks::resetProcessState();
  }
  void useFleet(const std::string &text) {
    std::string path = dir_ + "/fleet.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // discovery runs.
    std::ofstream(path, std::ios::trunc) << text;
    setenv("ZARUDEVO_FLEET", path.c_str(), 1);
    ASSERT_EQ(CoreInitializeDevices(), 0u);
  }
  // Counts along the device list from 0 and returns null when the list is shorter.
  static SDMDevice *Device(size_t i) {
    SDMDevice *d = GetDeviceList()->head;
    while (d && i--) d = d->next;
    return d;
  }
  static Name At(const SDMDevice *d, size_t off) {
    Name n;
    std::memcpy(n.data(), d->DevicePortProperty + off, 8);
    return n;
  }
  static Name Principal(const SDMDevice *d) { return At(d, 68); }
  static Name Adjacent(const SDMDevice *d) { return At(d, 76); }
  static void Clear(SDMDevice *d) { std::memset(d->DevicePortProperty + 68, 0xEE, 16); }

  std::string dir_;
};

constexpr Name kSwitch2 = {0x10, 0x00, 0x00, 0x05, 0x1e, 0x00, 0x00, 0x02};
constexpr Name kFabricPort = {0x20, 0x14, 0x00, 0x05, 0x1e, 0x00, 0x00, 0x02};
// Marks a name that no query has written. std::array has no constructor that repeats a value,
// hence the lambda.
const Name kEE = [] {
  Name n;
  n.fill(0xEE);
  return n;
}();

// The switch ending in 03 is listed first and shares domain 3 with 02, so a walk in list order
// would pick the wrong one.
TEST_F(LiveFabric, NamesOfEveryPortFromTheFleetsFabric) {
  useFleet(R"(
[adapter A]
device = 0x2261
[port A/0]
port_id = 020304
# Listed out of name order; domains 5, 3, 3 in name order.
fabric_switches = 10:00:00:05:1e:00:00:03/3, 10:00:00:05:1e:00:00:01/5, 10:00:00:05:1e:00:00:02/3
fabric_port_wwn = 20:14:00:05:1e:00:00:02
[port A/1]
topology = loop
[adapter B]
device = 0x2031
[port B/0]
fabric_wwn = 10:00:00:00:c9:00:00:99
fault.SDSendCTPassThru = 0x2000001C x1
)");
  ASSERT_EQ(GetDeviceList()->count, 3u);
  SDMDevice *a0 = Device(0), *a1 = Device(1), *b0 = Device(2);
  for (SDMDevice *d : {a0, a1, b0}) Clear(d);

  // The result is 0 although the loop port failed, because the return value comes from the last
  // device, b0.
  EXPECT_EQ(CoreUpdateFabricWWN(), 0);
  EXPECT_EQ(Principal(a0), kSwitch2) << "lowest domain, first in name order among equals";
  EXPECT_EQ(Adjacent(a0), kFabricPort);
  // A loop port reaches no fabric server: the queries fail and store nothing.
  EXPECT_EQ(Principal(a1), kEE);
  EXPECT_EQ(Adjacent(a1), kEE);
  // The first element list request is not accepted; the older code is.
  EXPECT_EQ(Principal(b0), (Name{0x10, 0, 0, 0, 0xc9, 0, 0, 0x99}));
  EXPECT_EQ(Adjacent(b0), (Name{0x10, 0, 0, 0, 0xc9, 0, 0, 0x99}));

  // A port id the name server does not know: a rejected exchange stores zeros.
  a0->DevicePortProperty[10] ^= 0xFF;
  // Without a new fill, the name stored by the first update could pass for a result of the second.
  // The last port id byte is now 0xFB instead of 0x04.
  Clear(a0);
  CoreUpdateFabricWWN();
  EXPECT_EQ(Adjacent(a0), Name{});
  // The element list request carries no port id, so the changed id does not affect the principal
  // name.
  EXPECT_EQ(Principal(a0), kSwitch2);
}

TEST_F(LiveFabric, ElementListLongerThanTheResponseBuffer) {
  // 256 switches: only the 255 entries the response holds are walked, so the
  // lowest domain, on the last one, is never seen.
  std::string list;
  // The first 255 switches share domain 100, so the tie falls to the first name, ending 00:00. If
  // entry 255 were read, its domain 1 would win and the name would end 00:ff.
  for (int i = 0; i < 256; ++i) {
    char e[40];
    // The longest entry has 29 characters: a separator of 2, a name of 23 and "/100". It fits the
    // 40 bytes with its terminator.
    snprintf(e, sizeof e, "%s10:00:00:05:1e:00:%02x:%02x/%d", i ? ", " : "", i >> 8, i & 0xff, i < 255 ? 100 : 1);
    list += e;
  }
  useFleet("[adapter A]\ndevice = 0x2261\n[port A/0]\nfabric_switches = " + list + "\n");
  uint8_t out[8];
  ASSERT_EQ(CoreGetPrincipalFabricWWN(Device(0), out, sizeof out), 0);
  EXPECT_EQ(Name({out[0], out[1], out[2], out[3], out[4], out[5], out[6], out[7]}),
            (Name{0x10, 0, 0, 0x05, 0x1e, 0, 0, 0}));
}

// Four different counter values make a swapped pair visible. The received count is in word 60 and
// the transmitted count in word 61, the reverse of their order in the fleet text.
TEST_F(LiveFabric, MaintenanceModeAndPrivateStatistics) {
  useFleet(R"(
[adapter A]
device = 0x2261
[port A/0]
fec_corrected = 11
fec_uncorrected = 12
credit_lost_tx = 13
credit_lost_rx = 14
[port A/1]
driver_status_flags = 1
[adapter B]
device = 0x2031
)");
  SDMDevice *a0 = Device(0), *a1 = Device(1), *b0 = Device(2);
  uint32_t stats[62];
  std::memset(stats, 0xEE, sizeof stats);
  ASSERT_EQ(CoreGetAdapterFwPrivateStatsData(a0, stats, sizeof stats), 0);
  // The buffer was filled with 0xEE, so a zero here shows that the word was really copied.
  EXPECT_EQ(stats[0], 0u);
  EXPECT_EQ(stats[58], 11u);
  EXPECT_EQ(stats[59], 12u);
  EXPECT_EQ(stats[60], 14u) << "received";
  EXPECT_EQ(stats[61], 13u) << "transmitted";
  EXPECT_EQ(CoreGetAdapterFwPrivateStatsData(b0, stats, sizeof stats), -1) << "family 24";
  // This port belongs to the same adapter as a0, so its family is accepted and the -24 comes from
  // its status flag alone.
  EXPECT_EQ(CoreGetAdapterFwPrivateStatsData(a1, stats, sizeof stats), -24);

  uint8_t out[8];
  EXPECT_EQ(CoreGetPrincipalFabricWWN(a1, out, 8), -24);
  EXPECT_EQ(CoreGetAdjacentFabricWWN(a1, out, 8), -24);
  // An update treats maintenance mode like a failed query: both stored names keep their old bytes
  // and are not zeroed.
  Clear(a1);
  CoreUpdateFabricWWN();
  EXPECT_EQ(Principal(a1), kEE);
  EXPECT_EQ(Adjacent(a1), kEE);
}

}  // namespace
