// A fresh simulated host of one adapter for the tests of this folder that
// go through the adapter library: its device record opened and filled as
// discovery fills it (handle, chip property), waits counted through the
// sleep hook, and whole-region reads for checking what the flash holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/AdapterList.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "core/SupportedAdapters.h"
#include "core/SdmDevice.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/support/sandbox.h"

namespace hbatest {

// Device ids of the chip families the dual-bank code tells apart.
constexpr uint16_t kVarekDevice = 0x2261;  // chip family 25
constexpr uint16_t kTamraDevice = 0x8041;  // 26
constexpr uint16_t kDovoDevice = 0x2281;   // 27
constexpr uint16_t kOrviaDevice = 0x2031;  // 24, single-bank

// An installation folder of the test's own with its tmp folder, where an
// update keeps its record; the one before is back after restore.
class InstallDir {
 public:
  void use(const std::string &dir) {
    saved_ = PADMGetInstallationDir();
    runCommand({"/bin/mkdir", "-p", dir + "/tmp"});
    PADMSetInstallationDir(dir.c_str(), static_cast<int>(dir.size() + 1));
  }
  void restore() { PADMSetInstallationDir(saved_.c_str(), static_cast<int>(saved_.size() + 1)); }

 private:
  std::string saved_;
};

class SimAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshTestFolder();
    setenv("ZARUDEVO_STATE", (dir_ + "/state").c_str(), 1);
    install_.use(dir_ + "/install");
    slept_ = 0;
    OSSSetSleepHook([](uint32_t s) { slept_ += s; });
  }
  void TearDown() override {
    install_.restore();
    OSSSetSleepHook(nullptr);
    unsetenv("ZARUDEVO_FLEET");
    unsetenv("ZARUDEVO_STATE");
    zarudevo::testhooks::resetProcessState();
  }
  // Seeds a new host with one adapter of the given device id and keys
  // (fault counters start afresh) and opens its first port.
  void host(uint16_t deviceId, const std::string &keys = "") {
    std::string path = dir_ + "/fleet.conf";
    std::ofstream(path) << "[adapter A]\ndevice = " << deviceId << "\n" << keys;
    setenv("ZARUDEVO_FLEET", path.c_str(), 1);
    runCommand({"/bin/rm", "-rf", dir_ + "/state"});
    zarudevo::testhooks::resetProcessState();
    memset(&device, 0, sizeof device);
    uint32_t h = 0;
    ASSERT_EQ(SDOpenDevice(0, &h), SD_STATUS_OK);
    device.DeviceHandle = h;
    ASSERT_EQ(SDGetHbaDeviceChipProperty(h, 0, reinterpret_cast<HbaDeviceChipProperty *>(device.DeviceChipProperty)),
              SD_STATUS_OK);
    slept_ = 0;
  }
  // Seeds a new host from the fleet text and discovers it as the library
  // does; allSupported marks every adapter as one the installation supports.
  // The first port of the device list.
  SDMDevice *discoverFleet(const std::string &text, bool allSupported) {
    const std::string path = dir_ + "/fleet.conf";
    std::ofstream(path, std::ios::trunc) << text;
    setenv("ZARUDEVO_FLEET", path.c_str(), 1);
    runCommand({"/bin/rm", "-rf", dir_ + "/state"});
    FreeMyDeviceList(1);
    RemoveAllAdaptersFromAdapterList();
    RemoveAllDevicesFromDeviceList();
    zarudevo::testhooks::resetProcessState();
    InitDeviceList();
    CoreInitializeDevices();
    BuildPADMDevices();
    SDMDeviceList *list = GetMyDeviceList();
    if (allSupported && list) {
      BuildAdapterEntryList(list->head);
      for (AdapterNode *e = GetAdapterList()->head; e; e = e->next) e->EnableStatus = 1;
    }
    return list ? list->head : nullptr;
  }
  // The whole region as the adapter holds it (empty when unreadable).
  std::vector<uint8_t> region(uint32_t code, uint32_t size = 0x10000) {
    std::vector<uint8_t> b(size);
    if (SDGetOptionRomEx(device.DeviceHandle, 0, b.data(), size, code) != SD_STATUS_OK) b.clear();
    return b;
  }
  std::vector<uint8_t> header(uint32_t code) {
    std::vector<uint8_t> b = region(code);
    b.resize(b.empty() ? 0 : 16);
    return b;
  }

  static uint64_t slept_;
  std::string dir_;
  InstallDir install_;
  SDMDevice device;
};

inline uint64_t SimAdapterTest::slept_ = 0;

}  // namespace hbatest
