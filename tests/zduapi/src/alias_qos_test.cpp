// The QoS and maintenance-mode back ends on records whose driver cannot be
// asked (no open handle): virtual ports, unknown ports and a failed query.
#include <gtest/gtest.h>

#include <cstring>

#include "core/LocalDeviceList.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/zduapi.h"

namespace {

// live_ is the port as the library knows it and handle_ is what a caller passes in. They share
// only the port name, by which the back ends find the live record.
class PortBackEnds : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(&live_, 0, sizeof live_);
    live_.DeviceHandle = 0xDEAD;  // never opened: every driver query fails
    live_.DevicePortProperty[0] = 0x21;
    live_.DevicePortProperty[7] = 0x01;
    // The global list points at a member of the fixture, so TearDown must empty it before the
    // fixture is destroyed; nothing in it is freed.
    g_myDeviceList = {1, &live_, &live_};
    memset(&handle_, 0, sizeof handle_);
    memcpy(handle_.DevicePortProperty, live_.DevicePortProperty, 8);
  }
  void TearDown() override { memset(&g_myDeviceList, 0, sizeof g_myDeviceList); }
  void reportsStatusFlags(bool yes) { live_.DeviceDriverProperty[72] = yes ? 0x4 : 0; }

  SDMDevice live_;
  ZDUAPISDMDevice handle_;
};

TEST_F(PortBackEnds, AFailedMaintenanceQueryIsAFailureWhereTheDriverHasTheMode) {
  struct Case {
    bool flags;
    // With the status flags a failed query must come back as an error of all ones. Without them
    // the port simply is not in the mode: status 0 and answer 0.
    ZDUAPI_STATUS maint, set;
  } cases[] = {
      {true, 0xFFFFFFFFu, SD_STATUS_INVALID_HANDLE},
      {false, 0, SD_STATUS_INVALID_HANDLE},  // the write reaches the adapter library, which refuses
  };
  SdQosRecord r = {SD_QOS_RECORD_SIZE, 0, 1, 0};
  for (const Case &c : cases) {
    reportsStatusFlags(c.flags);
    // A start value of 7 shows that the answer is set to 0 even when the query fails.
    uint8_t answer = 7;
    EXPECT_EQ(FC_IsPortInMaintenanceMode(&handle_, &answer), c.maint) << c.flags;
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(FC_SDSetQoS(&handle_, &r), c.set) << c.flags;
    EXPECT_EQ(FC_SDGetQoS(&handle_, &r), SD_STATUS_INVALID_HANDLE) << "a read goes on";
  }
}

TEST_F(PortBackEnds, VirtualAndUnknownPorts) {
  // Turns the live record into a virtual port, for which QoS is refused before the driver's
  // invalid-handle error can appear.
  sdm::Set16(live_.DeviceNodeProperty, 248, SD_INTERFACE_NPIV);
  SdQosRecord r = {SD_QOS_RECORD_SIZE, 0, 1, 0};
  EXPECT_EQ(FC_SDGetQoS(&handle_, &r), ZDUAPI_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(FC_SDSetQoS(&handle_, &r), ZDUAPI_ERROR_INVALID_PARAMETER);
  ZDUAPISDMDevice stranger = handle_;
  // This name is not in the list, which gives an invalid parameter; an empty list, further down,
  // gives adapter not found.
  stranger.DevicePortProperty[7] = 0x02;
  uint8_t answer = 7;
  EXPECT_EQ(ZDUAPI_IsPortInMaintenanceMode(&stranger, &answer), ZDUAPI_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ZDUAPI_IsPortInMaintenanceMode(&handle_, nullptr), ZDUAPI_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ZDUAPI_SDGetQoS(nullptr, &r), ZDUAPI_ERROR_INVALID_PARAMETER);
  memset(&g_myDeviceList, 0, sizeof g_myDeviceList);
  EXPECT_EQ(ZDUAPI_IsPortInMaintenanceMode(&handle_, &answer), ZDUAPI_ERROR_ADAPTER_NOT_FOUND);
  // The list is still empty here, so this status shows that the null buffer is checked before the
  // port is looked up.
  EXPECT_EQ(ZDUAPI_GetFCAdapterAlias(&handle_, 1, 8, nullptr), ZDUAPI_ERROR_INVALID_PARAMETER);
}

}  // namespace
