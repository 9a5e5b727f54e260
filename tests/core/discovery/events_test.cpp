#include <gtest/gtest.h>

#include "core/Discovery.h"
#include "core/SdmDevice.h"
#include "tests/core/discovery/fake_adapter.h"

namespace {

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    InitDeviceList();
    fake::addPort(1);
    CoreInitializeDevices();
    dev = GetDeviceList()->head;
    ASSERT_NE(dev, nullptr);
    fake::host().alarms.clear();
  }
  void TearDown() override { RemoveAllDevicesFromDeviceList(); }
  void Queue(std::vector<uint32_t> codes) { fake::host().ports[0].events = std::move(codes); }
  SDMDevice *dev = nullptr;
};

struct EventCase {
  std::vector<uint32_t> codes;
  uint32_t word;
  int result;
  size_t alarms;
};

TEST_F(EventsTest, EventCodesFoldIntoTheWord) {
  const EventCase cases[] = {
      {{3, 2}, 0x0008, -2, 1},  // down then up: alarm with 0x8008, pending cleared
      {{3}, 0x1001, -2, 1},
      {{1}, 0x0004, 0, 1},
      {{4}, 0x0000, 0, 0},
      {{5}, 0x0010, -2, 1},
      {{6}, 0x0010, -2, 1},
      {{8}, 0x0200, 0, 1},
      {{9}, 0x10000, 0, 1},
      {{0, 7, 10}, 0x0000, 0, 0},
  };
  for (const auto &c : cases) {
    dev->NotificationStatus = 0;
    fake::host().alarms.clear();
    Queue(c.codes);
    EXPECT_EQ(CoreHandleAEN(), c.result) << c.codes[0];
    EXPECT_EQ(dev->NotificationStatus, c.word) << c.codes[0];
    EXPECT_EQ(fake::host().alarms.size(), c.alarms) << c.codes[0];
  }
  Queue({3, 2});
  dev->NotificationStatus = 0;
  fake::host().alarms.clear();
  CoreHandleAEN();
  ASSERT_EQ(fake::host().alarms.size(), 1u);
  EXPECT_EQ(fake::host().alarms[0].status, 0x8008u);
}

TEST_F(EventsTest, SameWordRaisesNoAlarmAndCountIsCapped) {
  dev->NotificationStatus = 0x0004;
  Queue({1});
  EXPECT_EQ(CoreHandleAEN(), 0);
  EXPECT_TRUE(fake::host().alarms.empty());

  std::vector<uint32_t> many(70, 1);
  many[65] = 3;  // beyond the 64 handled records
  dev->NotificationStatus = 0;
  Queue(many);
  EXPECT_EQ(CoreHandleAEN(), 0);
  EXPECT_EQ(dev->NotificationStatus, 0x0004u);
}

TEST_F(EventsTest, PortStateChanges) {
  auto &port = fake::host().ports[0];
  // Up after a notified link down: both bits cleared, one alarm, rebuild.
  dev->NotificationStatus = 0x1001;
  port.state = 1;
  EXPECT_EQ(CoreHandlePortStateChange(), -2);
  EXPECT_EQ(dev->NotificationStatus, 0u);
  EXPECT_EQ(fake::host().alarms.size(), 1u);

  // Down in D-Port mode with LS2 = 4: rebuild on the first poll only.
  fake::host().alarms.clear();
  port.state = 2;
  port.ls1 = 2;
  port.ls2 = 4;
  dev->NotificationStatus = 0x1A0;
  EXPECT_EQ(CoreHandlePortStateChange(), -2);
  EXPECT_EQ(dev->NotificationStatus, 0x1241u);
  EXPECT_EQ(fake::host().alarms.size(), 1u);
  EXPECT_EQ(CoreHandlePortStateChange(), 0);
  EXPECT_EQ(fake::host().alarms.size(), 2u);

  // FEC active while up: bit 16 set with one alarm.
  fake::host().alarms.clear();
  port.state = 1;
  port.ls1 = 3;
  port.ls2 = 0;
  port.ls3 = 0x8000;
  dev->NotificationStatus = 0;
  EXPECT_EQ(CoreHandlePortStateChange(), 0);
  EXPECT_EQ(dev->NotificationStatus, 0x10000u);
  EXPECT_EQ(fake::host().alarms.size(), 1u);
}

}  // namespace
