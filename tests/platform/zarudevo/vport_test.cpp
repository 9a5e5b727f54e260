// The stand-in's virtual ports: ids given and defaulted, the per-index query
// in id order, creation with the lowest free id as an instance of its own,
// deletion, refusals and scripted faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zarudevo/zarudevo.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"

using zarudevo_test::hex;

namespace {

const char kFleet[] =
    "[adapter A]\n"
    "[port A/0]\n"
    "[port A/1]\n"
    "[port A/2]\nkind = npiv\nwwpn = 21:09:00:1d:7a:01:00:00\nvp_id = 4\nvsan = 7\n"
    "[port A/3]\nkind = npiv\nwwpn = 21:0a:00:1d:7a:01:00:00\n"
    "[port A/4]\nkind = npiv\nparent = 1\nwwpn = 21:0b:00:1d:7a:01:00:01\n"
    "[adapter B]\n"
    "[port B/0]\nfault.SDVportGetinfo = 0x20000067 x1\nfault.SDCreateVport = 0x20000074 x1\n"
    "fault.SDDeleteVport = 0x20000074 x1\n";

class VportCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/zarudevo-vport-" + info->name(), kFleet);
  }
  void TearDown() override { zarudevo_test::forgetHost(); }
  static uint32_t open(uint32_t instance) {
    uint32_t h = 0;
    EXPECT_EQ(SDOpenDevice(instance, &h), SD_STATUS_OK);
    return h;
  }
  // "<vp_id>:<wwpn>/<vsan>" of every virtual port the handle answers.
  static std::string list(uint32_t h) {
    std::string out;
    for (uint32_t i = 0; i < SD_VPORT_SLOTS; ++i) {
      SdVportInfo v = {};
      uint32_t st = SDVportGetinfo(h, i, &v);
      if (st == SD_STATUS_NO_MORE_DEVICES) break;
      if (st != SD_STATUS_OK) return "status " + std::to_string(st);
      out += std::to_string(v.VpId) + ":" + hex(v.PortWWN, 8) + "/" + std::to_string(v.Vsan) + " ";
    }
    return out;
  }
  static std::pair<uint16_t, uint16_t> node(uint32_t instance) {
    HbaDeviceNodeProperty n = {};
    HbaDeviceChipProperty c = {};
    uint32_t h = open(instance);
    EXPECT_EQ(SDGetHbaDeviceNodeProperty(h, 0, &n), SD_STATUS_OK);
    EXPECT_EQ(SDGetHbaDeviceChipProperty(h, 0, &c), SD_STATUS_OK);
    EXPECT_EQ(n.InterfaceType, SD_INTERFACE_NPIV);
    return {n.VirtualPortId, c.PhysPortNumber};
  }
};

TEST_F(VportCalls, VirtualPortsAnswerInIdOrderOnTheirPhysicalPort) {
  EXPECT_EQ(list(open(0)), "1:210a001d7a010000/0 4:2109001d7a010000/7 ");
}

TEST_F(VportCalls, EachInstanceReportsItsIdAndPhysicalPort) {
  EXPECT_EQ(node(2), (std::pair<uint16_t, uint16_t>{4, 1}));
  EXPECT_EQ(node(3), (std::pair<uint16_t, uint16_t>{1, 1}));
  EXPECT_EQ(node(4), (std::pair<uint16_t, uint16_t>{1, 2}));
  EXPECT_EQ(list(open(1)), "1:210b001d7a010001/0 ");
}

TEST_F(VportCalls, CreationTakesTheLowestFreeIdAndBecomesAnInstance) {
  uint32_t h = open(0);
  const uint8_t wwpn[8] = {0x21, 0x0c, 0x00, 0x1d, 0x7a, 0x01, 0x00, 0x00};
  uint32_t id = 0;
  ASSERT_EQ(SDCreateVport(h, wwpn, wwpn, 3, &id), SD_STATUS_OK);
  EXPECT_EQ(id, 2u);
  EXPECT_EQ(SDCreateVport(h, wwpn, wwpn, 0, &id), SD_STATUS_INVALID_PARAMETER) << "the WWPN is taken";
  EXPECT_EQ(list(h), "1:210a001d7a010000/0 2:210c001d7a010000/3 4:2109001d7a010000/7 ");
  // The adapter's last port: instance 5, seen by a later process too.
  EXPECT_EQ(zarudevo_test::inChild([] { return node(5).first == 2 ? 0 : 1; }), 0);

  ASSERT_EQ(SDDeleteVport(h, 1), SD_STATUS_OK);
  EXPECT_EQ(SDDeleteVport(h, 1), SD_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(list(h), "2:210c001d7a010000/3 4:2109001d7a010000/7 ");
}

// A handle names the port it was opened on: creating a virtual port moves
// the instances of the later adapters, deleting one those of its adapter's
// later ports, and their handles follow them. The deleted port's handle
// answers as an unknown one; its instance number, taken now by another port,
// is not given out again while a handle open on that other port holds it.
TEST_F(VportCalls, HandlesKeepNamingTheirPort) {
  auto wwpnOf = [](uint32_t h) {
    HbaDevicePortProperty p = {};
    const uint32_t st = SDGetHbaDevicePortProperty(h, 0, &p);
    return st == SD_STATUS_OK ? hex(p.WWPN, 8) : "status " + std::to_string(st);
  };
  const uint32_t physical = open(0), a2 = open(2), a3 = open(3), b0 = open(5);
  const std::string a3Name = wwpnOf(a3), b0Name = wwpnOf(b0);
  EXPECT_EQ(a3Name, "210a001d7a010000");
  const uint8_t wwpn[8] = {0x21, 0x0c, 0x00, 0x1d, 0x7a, 0x01, 0x00, 0x00};
  uint32_t id = 0;
  ASSERT_EQ(SDCreateVport(physical, wwpn, wwpn, 0, &id), SD_STATUS_OK);
  EXPECT_EQ(wwpnOf(b0), b0Name) << "B/0 is instance 6 now";
  ASSERT_EQ(SDDeleteVport(physical, 4), SD_STATUS_OK);
  EXPECT_EQ(wwpnOf(a3), a3Name) << "A/3 is instance 2 now";
  EXPECT_EQ(wwpnOf(a2), "status " + std::to_string(SD_STATUS_INVALID_HANDLE));
  uint32_t h = 0;
  EXPECT_EQ(SDOpenDevice(3, &h), SD_STATUS_DEVICE_BUSY) << "instance 3 is A/4 now";
  ASSERT_EQ(SDCloseDevice(a3), SD_STATUS_OK);
  ASSERT_EQ(SDOpenDevice(3, &h), SD_STATUS_OK);
  EXPECT_EQ(wwpnOf(h), "210b001d7a010001");
  // A process that starts now numbers the ports as they are.
  EXPECT_EQ(zarudevo_test::inChild([] { return node(2).first == 1 && node(4).first == 2 ? 0 : 1; }), 0);
}

TEST_F(VportCalls, RefusalsAndFaults) {
  struct Case {
    const char *what;
    uint32_t instance;
    uint32_t get, create, del;
  };
  const Case cases[] = {
      {"a virtual port has no virtual ports", 2, SD_STATUS_NOT_SUPPORTED, SD_STATUS_NOT_SUPPORTED,
       SD_STATUS_NOT_SUPPORTED},
      {"scripted once", 5, SD_STATUS_DEVICE_BUSY, SD_STATUS_GENERAL_FAILURE, SD_STATUS_GENERAL_FAILURE},
  };
  const uint8_t wwpn[8] = {0x21, 0x0d, 0x00, 0x1d, 0x7a, 0x02, 0x00, 0x00};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t h = open(c.instance), id = 0;
    SdVportInfo v = {};
    EXPECT_EQ(SDVportGetinfo(h, 0, &v), c.get);
    EXPECT_EQ(SDCreateVport(h, wwpn, wwpn, 0, &id), c.create);
    EXPECT_EQ(SDDeleteVport(h, 1), c.del);
  }
  SdVportInfo v = {};
  EXPECT_EQ(SDVportGetinfo(open(0), SD_VPORT_SLOTS, &v), SD_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SDVportGetinfo(open(0), 0, nullptr), SD_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SDVportGetinfo(0x7000, 0, &v), SD_STATUS_INVALID_HANDLE);
}

}  // namespace
