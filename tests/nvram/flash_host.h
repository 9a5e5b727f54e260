// A simulated host for the flash-backed link and boot settings: one adapter
// of a chip family with the regions the test gives, discovered as a new
// process sees it, and an installation whose data folder holds the board
// configuration templates (and a tmp folder, where commits keep their
// records).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/AdapterList.h"
#include "core/CoreConsole.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "core/SupportedAdapters.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "flash/ActiveRegions.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/fixtures/link_settings_regions.h"
#include "tests/support/sandbox.h"
#include "zduapi/src/zduapi.h"

namespace nvramtest {

using Bytes = std::vector<uint8_t>;

// The PCI device of an adapter of each chip family.
inline const char *DeviceOf(uint32_t vcx) {
  switch (vcx) {
    case 21: return "0x8031";
    case 24: return "0x2031";
    case 25: return "0x2261";
    default: return "0x2281";
  }
}

class FlashHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = hbatest::FreshTestFolder("install/tmp");
    hbatest::runCommand({"/bin/cp", "-r", std::string(HBA_STAGE_DIR) + "/data", dir_ + "/install/"});
    for (uint32_t vcx : {24u, 25u, 27u})
      std::ofstream(dir_ + "/install/data/" + hbafixture::BoardConfigTemplateName(vcx), std::ios::trunc)
          << hbafixture::BoardConfigTemplate(vcx);
    setenv("ZARUDEVO_STATE", (dir_ + "/state").c_str(), 1);
    OSSSetSleepHook([](uint32_t seconds) { sleeps_ += seconds; });
    sleeps_ = 0;
    OSSInitCriticalSection();
    lines_.clear();
    CoreSetPrintSink([](const char *line) { lines_.push_back(line); });
    const std::string install = dir_ + "/install";
    PADMSetInstallationDir(install.c_str(), static_cast<int>(install.size() + 1));
  }
  void TearDown() override {
    FreeMyDeviceList(1);
    RemoveAllAdaptersFromAdapterList();
    RemoveAllDevicesFromDeviceList();
    CoreSetPrintSink(nullptr);
    OSSSetSleepHook(nullptr);
    OSSDeleteCriticalSection();
    PADMSetInstallationDir("", 1);
    unsetenv("ZARUDEVO_FLEET");
    unsetenv("ZARUDEVO_STATE");
    zarudevo::testhooks::resetProcessState();
  }
  // A region file of the test's folder for `region.<code>.file`.
  std::string regionFile(const std::string &name, const Bytes &bytes) {
    return hbafixture::WriteRegionFile(dir_ + "/" + name, bytes);
  }
  // A fresh host: one adapter of the family with `ports` ports, these
  // adapter keys and these keys in every port's section.
  SDMDevice *host(uint32_t vcx, const std::string &adapterKeys, unsigned ports = 1,
                  const std::string &portKeys = "") {
    std::string path = dir_ + "/fleet.conf";
    std::ofstream f(path, std::ios::trunc);
    f << "[adapter A]\nmodel = HX" << vcx << "\nserial = SN" << vcx << "\ndevice = " << DeviceOf(vcx)
      << "\nsubvendor = 0x1D7A\n"
      << adapterKeys << "\n";
    for (unsigned p = 0; p < ports; ++p) f << "[port A/" << p << "]\n" << portKeys << "\n";
    f.close();
    setenv("ZARUDEVO_FLEET", path.c_str(), 1);
    hbatest::runCommand({"/bin/rm", "-rf", dir_ + "/state"});
    return rediscover();
  }
  // The host as a new process sees it.
  static SDMDevice *rediscover() {
    FreeMyDeviceList(1);
    RemoveAllAdaptersFromAdapterList();
    RemoveAllDevicesFromDeviceList();
    zarudevo::testhooks::resetProcessState();
    InitDeviceList();
    CoreInitializeDevices();
    BuildPADMDevices();
    if (GetCountOfEntryInAdapterList() == 0) BuildAdapterEntryList(GetMyDeviceList()->head);
    return GetMyDeviceList()->head;
  }
  static SDMDevice *port(unsigned index) {
    SDMDevice *d = GetMyDeviceList()->head;
    while (d && index--) d = d->next;
    return d;
  }
  static Bytes region(const SDMDevice *d, uint32_t code, uint32_t size) {
    Bytes b(size, 0);
    EXPECT_EQ(SDGetOptionRomEx(d->DeviceHandle, 0, b.data(), size, code), 0u) << std::hex << code;
    return b;
  }
  static ActiveRegions active(SDMDevice *d) {
    ActiveRegions a;
    memset(&a, 0, sizeof a);
    EXPECT_EQ(CoreGetActiveRegions(d, &a), 0);
    return a;
  }
  // An API handle naming the port (a copy of its names and handle).
  ZDUAPISDMDevice *handle(const SDMDevice *d) {
    handles_.emplace_back();
    ZDUAPISDMDevice &h = handles_.back();
    memset(&h, 0, sizeof h);
    memcpy(h.DeviceNodeProperty, d->DeviceNodeProperty, 8);
    memcpy(h.DevicePortProperty, d->DevicePortProperty, 8);
    h.DeviceHandle = d->DeviceHandle;
    return &h;
  }
  std::string dir_;
  std::deque<ZDUAPISDMDevice> handles_;
  static inline std::vector<std::string> lines_;
  static inline uint32_t sleeps_ = 0;
};

}  // namespace nvramtest
