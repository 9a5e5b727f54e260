#include <gtest/gtest.h>
#include <string.h>

#include "core/Discovery.h"
#include "core/SdmDevice.h"
#include "core/ZdCalls.h"
#include "tests/core/discovery/fake_adapter.h"

namespace {

SDMDevice *DeviceWith(uint8_t wwpnLast, uint8_t portIdLast) {
  SDMDevice *d = CreateNewDevice();
  d->DeviceNodeProperty[0] = 0x20;
  d->DevicePortProperty[0] = 0x21;
  d->DevicePortProperty[7] = wwpnLast;
  d->DevicePortProperty[10] = portIdLast;
  d->DeviceHandle = 0xdead;  // no such handle: closing is only logged
  return d;
}

SDMTarget *TargetWith(uint8_t node, uint8_t port, uint8_t pid) {
  SDMTarget *t = CreateNewTarget();
  sdm::NodeWwn(t)[0] = node;
  sdm::PortWwn(t)[0] = port;
  sdm::TgtPortId(t)[2] = pid;
  return t;
}

class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    InitDeviceList();
  }
  void TearDown() override { RemoveAllDevicesFromDeviceList(); }
};

TEST_F(RecordsTest, DuplicateKeysAreRefusedAtEveryLevel) {
  SDMDevice *a = DeviceWith(1, 1);
  ASSERT_EQ(AddDeviceToDeviceList(a), 0u);
  SDMDevice *dup = DeviceWith(1, 1);
  EXPECT_EQ(AddDeviceToDeviceList(dup), 0xFFFFFFFFu);
  EXPECT_EQ(GetDeviceList()->count, 1u);
  SDMDevice *other = DeviceWith(1, 2);  // same names, other port id
  EXPECT_EQ(AddDeviceToDeviceList(other), 0u);
  EXPECT_EQ(GetDeviceList()->count, 2u);
  EXPECT_EQ(GetDeviceList()->tail, other);
  EXPECT_EQ(other->prev, a);
  DeleteDevice(dup);

  ASSERT_EQ(AddTargetToTargetList(a, TargetWith(1, 2, 3)), 0u);
  SDMTarget *tdup = TargetWith(1, 2, 3);
  EXPECT_EQ(AddTargetToTargetList(a, tdup), 0xFFFFFFFFu);
  EXPECT_EQ(a->TargetList.count, 1u);
  DeleteTarget(tdup);

  SDMTarget *t = a->TargetList.head;
  SDMLun *l = CreateNewLun();
  l->LunID = 7;
  ASSERT_EQ(AddLunToLunList(t, l), 0u);
  SDMLun *ldup = CreateNewLun();
  ldup->LunID = 7;
  EXPECT_EQ(AddLunToLunList(t, ldup), 0xFFFFFFFFu);
  EXPECT_EQ(t->LunList.count, 1u);
  DeleteLun(ldup);
  SDMTarget *fresh = CreateNewTarget();
  EXPECT_EQ(fresh->TargetType, 999u);
  DeleteTarget(fresh);
}

TEST_F(RecordsTest, PrimSearchWithoutNodeNameFindsTargetOfSecondDevice) {
  SDMDevice *a = DeviceWith(1, 1), *b = DeviceWith(2, 2);
  AddDeviceToDeviceList(a);
  AddDeviceToDeviceList(b);
  AddTargetToTargetList(a, TargetWith(1, 0x10, 1));
  SDMTarget *want = TargetWith(2, 0x20, 2);
  AddTargetToTargetList(b, want);
  uint8_t port[8] = {0x20};
  EXPECT_EQ(FindTargetInTargetListPrim(nullptr, port), want);
  uint8_t wrongNode[8] = {9};
  EXPECT_EQ(FindTargetInTargetListPrim(wrongNode, port), nullptr);
}

TEST_F(RecordsTest, WwpnValidity) {
  struct {
    uint8_t b[8];
    uint32_t valid;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, 0},
      {{'0', '0', '0', '0', '0', '0', '0', '0'}, 0},
      {{0, 0, 0, 0, 0, 0, 0, 1}, 1},
      {{0x21, 0, 0, 0x24, 0xff, 0x10, 0, 1}, 1},
      {{0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, 1},
      {{'0', '0', '0', '0', '0', '0', '0', '1'}, 1},
      {{0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}, 1},
      {{'0', '0', '0', '0', 0, 0, 0, 0}, 1},
  };
  for (auto &c : cases) EXPECT_EQ(IsWwpnValid(c.b), c.valid);
}

TEST_F(RecordsTest, DeleteDeviceClosesAndDisablesEventsOnlyWhenEnabled) {
  fake::addPort(1);
  fake::addPort(2);
  uint32_t h0 = 0, h1 = 0;
  ASSERT_EQ(SDOpenDevice(0, &h0), 0u);
  ASSERT_EQ(SDOpenDevice(1, &h1), 0u);
  SDMDevice *plain = CreateNewDevice();
  plain->DeviceHandle = h0;
  SDMDevice *aen = CreateNewDevice();
  aen->DeviceHandle = h1;
  aen->DeviceFlags = kSdmDevAenEnabled;
  EXPECT_EQ(DeleteDevice(plain), 0u);
  EXPECT_EQ(DeleteDevice(aen), 0u);
  EXPECT_EQ(fake::host().ports[0].disables, 0u);
  EXPECT_EQ(fake::host().ports[1].disables, 1u);
  EXPECT_EQ(fake::host().ports[0].closes, 1u);
  EXPECT_EQ(fake::host().ports[1].closes, 1u);
  EXPECT_EQ(DeleteDevice(nullptr), 0xFFFFFFFFu);
}

TEST_F(RecordsTest, CloneCarriesFlatCopiesInOrder) {
  AddDeviceToDeviceList(DeviceWith(1, 1));
  AddDeviceToDeviceList(DeviceWith(2, 2));
  SDMDevice *c = CloneCopySDMDeviceList(GetDeviceList());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->DevicePortProperty[7], 1);
  ASSERT_NE(c->next, nullptr);
  EXPECT_EQ(c->next->DevicePortProperty[7], 2);
  EXPECT_EQ(c->next->next, nullptr);
  CloneFreeSDMDeviceList(c);
  SDMDeviceList empty{0, nullptr, nullptr};
  EXPECT_EQ(CloneCopySDMDeviceList(&empty), nullptr);
}

}  // namespace
