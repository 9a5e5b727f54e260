// The beacon functions where the library API cannot reach: ports the local
// device list leaves out (virtual ports, FCoE functions), no port at all,
// and a maintenance-mode check that cannot ask the driver.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/Discovery.h"
#include "core/SdmDevice.h"
#include "diag/AdapterBeacon.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"
#include "zduapi/src/zduapi.h"

namespace {

TEST(Beacon, RequestKindsOfTheApi) {
  const struct {
    int32_t kind;
    uint32_t word;
  } cases[] = {{1, kBeaconWordOn}, {2, 0x1ED0000u}, {0, kBeaconWordOff}, {3, kBeaconWordOff}, {-1, kBeaconWordOff}};
  for (const auto &c : cases) EXPECT_EQ(FC_GetOSBeaconDefine(c.kind), c.word) << c.kind;
}

TEST(Beacon, NoPortAndPortsWithoutABeaconMakeNoAdapterCall) {
  int32_t state = 77;
  EXPECT_EQ(ZDUAPI_GetAdapterBeaconStatus(nullptr, &state), ZDUAPI_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ZDUAPI_UpdateAdapterBeaconStatus(nullptr, 1), ZDUAPI_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(state, 77);

  // Records of a beaconing chip family whose handle no adapter library call
  // would accept: a call would show in the results.
  struct Case {
    const char *name;
    uint16_t interfaceType;  // 0: no record
    int read, update, display, toggle;
  } cases[] = {
      {"no port", 0, 8, 8, 8, 8},
      {"virtual port", SD_INTERFACE_NPIV, 0, 243, 243, 243},
      {"FCoE function", SD_INTERFACE_FCOE, 0, 243, 243, 243},
  };
  for (const Case &c : cases) {
    SDMDevice record;
    std::memset(&record, 0, sizeof record);
    auto *chip = reinterpret_cast<HbaDeviceChipProperty *>(record.DeviceChipProperty);
    auto *node = reinterpret_cast<HbaDeviceNodeProperty *>(record.DeviceNodeProperty);
    chip->VendorId = 0x1D7A;
    chip->DeviceId = 0x2261;
    node->InterfaceType = c.interfaceType;
    record.DeviceHandle = 0xDEAD;
    record.BeaconStatus = kBeaconWordOn;
    SDMDevice *port = c.interfaceType ? &record : nullptr;
    uint32_t word = 0x77;
    EXPECT_EQ(GetAdapterBeaconStatus(port, &word), c.read) << c.name;
    EXPECT_EQ(word, port ? kBeaconWordNotSupported : 0x77u) << c.name;
    EXPECT_EQ(UpdateAdapterBeacon(port, kBeaconWordOff), c.update) << c.name;
    EXPECT_EQ(DisplayBeaconStatusOfSingleHBA(port), c.display) << c.name;
    EXPECT_EQ(SetAdapterBeacon(port), c.toggle) << c.name;
    EXPECT_EQ(record.BeaconStatus, kBeaconWordOn) << c.name;
  }
}

// Ports of the simulated host, found by discovery.
class LiveBeacon : public ::testing::Test {
 protected:
  void SetUp() override {
    // A/0 has a driver with maintenance mode, A/1 one without it.
    zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/diag-beacon",
                                "[adapter A]\n[port A/0]\n[port A/1]\next_attributes = 0\n");
    InitDeviceList();
    ASSERT_EQ(CoreInitializeDevices(), 0u);
  }
  void TearDown() override {
    RemoveAllDevicesFromDeviceList();
    zarudevo_test::forgetHost();
  }
  // The driver property cannot be read once.
  static void FailDriverPropertyOnce(size_t port) {
    zarudevo::withHost([&](zarudevo::Fleet &fleet) {
      zarudevo::Fault f;
      f.call = "SDGetHbaDeviceDriverProperty";
      f.statusRaw = "0x2000006F";
      f.status = 0x2000006Fu;
      f.remaining = 1;
      fleet.adapters[0].ports[port].section.faults.push_back(f);
      return true;
    });
  }
  static SDMDevice *Port(size_t i) {
    SDMDevice *d = GetDeviceList()->head;
    while (d && i--) d = d->next;
    return d;
  }
};

TEST_F(LiveBeacon, UnreadableMaintenanceModeRefusesTheSwitchWhereTheDriverHasTheMode) {
  const struct {
    size_t port;
    int first;         // the switch while the driver cannot be asked
    uint32_t between;  // the adapter's state then
  } cases[] = {{0, 242, kBeaconWordOff}, {1, 0, kBeaconWordOn}};
  for (const auto &c : cases) {
    SDMDevice *port = Port(c.port);
    ASSERT_NE(port, nullptr);
    FailDriverPropertyOnce(c.port);
    EXPECT_EQ(UpdateAdapterBeacon(port, kBeaconWordOn), c.first) << c.port;
    uint32_t word = 0;
    EXPECT_EQ(GetAdapterBeaconStatus(port, &word), 0) << c.port;
    EXPECT_EQ(word, c.between) << c.port;
    EXPECT_EQ(UpdateAdapterBeacon(port, kBeaconWordOn), 0) << c.port;
    EXPECT_EQ(GetAdapterBeaconStatus(port, &word), 0) << c.port;
    EXPECT_EQ(word, kBeaconWordOn) << c.port;
  }
}

}  // namespace
