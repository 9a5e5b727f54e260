// The flash-update library's adapter query and board-configuration update
// against the simulated adapter, through the callbacks the library API
// registers: the versions read from a converged adapter's flash, and a
// board-configuration write that the adapter refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "cnaflash/zdfu/ZdfuBoardConfig.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/SdmDevice.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/support/sandbox.h"
#include "zduapi/src/zduapi.h"

using namespace hbatest::flash;

namespace {

// Each test works in a directory of its own, and the simulated adapter finds its state and its
// fleet file through environment variables. The variables, the device list and the sleep hook are
// process-wide, so TearDown undoes them all; otherwise the next test would start with this one's
// adapter.
class ZdfuOnTheStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(HBA_SANDBOX_WORK) + "/zdfu-" + info->name();
    // Removing the directory first keeps the files of an earlier run, the state among them, out of
    // this one.
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_});
    setenv("ZARUDEVO_STATE", (dir_ + "/state").c_str(), 1);
    OSSSetSleepHook([](uint32_t) {});
  }
  void TearDown() override {
    RemoveAllDevicesFromDeviceList();
    OSSSetSleepHook(nullptr);
    unsetenv("ZARUDEVO_FLEET");
    unsetenv("ZARUDEVO_STATE");
    zarudevo::testhooks::resetProcessState();
  }
  std::string file(const std::string &name, const Bytes &contents) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(contents.data()), static_cast<std::streamsize>(contents.size()));
    return path;
  }
  // The keys land in the adapter's section because they are written before the port section opens.
  // The returned record belongs to the device list, so it is good only until the next call of this
  // method or TearDown.
  SDMDevice *host(const std::string &keys) {
    std::string path = dir_ + "/fleet.conf";
    std::ofstream(path, std::ios::trunc) << "[adapter A]\ndevice = 0x8021\nsubvendor = 0x1D7A\nsubsystem = 0x0400\n"
                                         << keys << "\n[port A/0]\n";
    setenv("ZARUDEVO_FLEET", path.c_str(), 1);
    // The old list and the cached process state go before discovery runs; the fleet variable is
    // already set by then, so InitDeviceList works from the new file.
    RemoveAllDevicesFromDeviceList();
    zarudevo::testhooks::resetProcessState();
    InitDeviceList();
    CoreInitializeDevices();
    return GetDeviceList()->head;
  }
  // The version sits in the last 32 bytes of a 256-byte image, at offsets 0xE4 to 0xE6; the rest
  // is 0xFF like erased flash.
  static Bytes Trailer(uint8_t major, uint8_t minor, uint8_t subMinor) {
    Bytes b(0x100, 0xFF);
    b[0x100 - 32 + 4] = major;
    b[0x100 - 32 + 5] = minor;
    b[0x100 - 32 + 6] = subMinor;
    return b;
  }
  static Bytes Chain(uint16_t deviceId, uint16_t revision) {
    RomImageSpec spec;
    spec.deviceId = deviceId;
    spec.codeRevision = revision;
    return BuildOptionRomChain({spec});
  }
  std::string dir_;
};

TEST_F(ZdfuOnTheStandIn, AdapterVersionsOfAConvergedAdapter) {
  Bytes firmware(0x100, 0);
  // These bytes are expected back in decimal, so 0x20 reads as 32 and the version as 6.4.32.
  firmware[4] = 6;
  firmware[5] = 4;
  firmware[6] = 0x20;
  // The RM value is split in pairs, and only the first loses its leading zero: 050213 is expected
  // as 5.02.13.
  Bytes vpd = BuildVpd("CNA", {{"PN", "X"}, {"RM", "050213"}});
  vpd.resize(0x100, 0);
  std::string keys = "flash_layout = 0x81:0x100, 0x74:0x100, 0x2E:0x1000, 0x07:0x1000, 0x4F:0x1000, 0x73:0x100, "
                     "0x70:0x100, 0x72:0x100\n";
  keys += "region.0x81.file = " + file("vpd", vpd) + "\n";
  keys += "region.0x74.file = " + file("fw", firmware) + "\n";
  // The revision is expected high byte first and in hexadecimal digits: 0x0312 ends in 3.12, not
  // 3.18.
  keys += "region.0x2E.file = " + file("nic", Chain(0x8020, 0x0312)) + "\n";
  keys += "region.0x07.file = " + file("fcoe", Chain(0x8021, 0x0405)) + "\n";
  keys += "region.0x4F.file = " + file("iscsi", Chain(0x8022, 0x0607)) + "\n";
  keys += "region.0x73.file = " + file("peg", Trailer(1, 2, 3)) + "\n";
  keys += "region.0x70.file = " + file("crb", Trailer(4, 5, 6)) + "\n";
  keys += "region.0x72.file = " + file("boot", Trailer(7, 8, 9)) + "\n";
  SDMDevice *d = host(keys);
  ASSERT_NE(d, nullptr);
  ZdfuVersionInfo v;
  ASSERT_EQ(ZDUAPI_FCGetAdapterVersions(reinterpret_cast<ZDUAPISDMDevice *>(d), &v), 0u);
  EXPECT_STREQ(v.MultiBootVersion, "5.02.13");
  EXPECT_STREQ(v.NICFirmwareVersion, "6.4.32");
  EXPECT_STREQ(v.NicBiosBoot, "0.0.3.12");
  EXPECT_STREQ(v.FCoEBiosBoot, "4.5");
  EXPECT_STREQ(v.iSCSIBiosBoot, "6.7");
  EXPECT_STREQ(v.PegTune, "1.2.3");
  EXPECT_STREQ(v.CRBInit, "4.5.6");
  EXPECT_STREQ(v.BootLoader, "7.8.9");
  EXPECT_EQ(ZDUAPI_FCGetAdapterVersions(reinterpret_cast<ZDUAPISDMDevice *>(d), nullptr), 2u);
}

TEST_F(ZdfuOnTheStandIn, RefusedBoardConfigurationWriteLeavesTheRegion) {
  // Eight bytes are given for a region of 0x40, and the fault entry makes the write to region 0x71
  // fail with 0x20000077.
  SDMDevice *d = host("flash_layout = 0x71:0x40\nregion.0x71 = 0102030405060708\n"
                      "fault.SDUpdateOptionRomEx2@0x71 = 0x20000077\n");
  ASSERT_NE(d, nullptr);
  fcZDFUInit();
  // The first item packs both subsystem numbers, 0x0400 in the upper half and 0x1D7A in the lower,
  // matching the arguments of the update call.
  std::string text =
      "SUBVEND_SUBDEV_ID [0-FFFFFFFFh] = 04001D7A\nDEVICE_ID_0 [0-FFFFh] = 8021\nA [0-FFh] = 99\n"
      "CHECKSUM [0-FFFFFFFFh] = 0\n";
  EXPECT_NE(zdfuUpdateBoardConfigData(d, 0x8021, 0x0400, 0x1D7A, text.size(), text.data()), 0u);
  // The buffer starts as zeros, so the 0x07 and the 0xFF checked below can only have come from the
  // read.
  Bytes now(0x40, 0);
  ASSERT_EQ(SDGetOptionRomEx(d->DeviceHandle, 0, now.data(), 0x40, 0x71), 0u);
  EXPECT_EQ(now[6], 0x07);  // the item's byte was not written
  EXPECT_EQ(now[8], 0xFF);
}

}  // namespace
