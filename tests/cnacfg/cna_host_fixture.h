// A simulated host seeded from a test's fleet, with the converged adapters'
// templates and the supported-adapter list installed in a private
// installation tree, and the library's device list built over it.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "core/SupportedAdapters.h"
#include "tests/flashcfg/flashcfg_test_util.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"

namespace cnacfgtest {

class CnaHost : public ::testing::Test {
 protected:
  // The host of fleet (ports: the count it must show), in a state directory
  // named after prefix and the running test.
  void StartHost(const char *prefix, const char *fleet, uint32_t ports) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/" + prefix + info->name(), fleet);
    install_ = dir_.Path("inst");
    for (const char *sub : {"", "/data", "/tmp"}) mkdir((install_ + sub).c_str(), 0755);
    for (const char *name : {"mpicfg1.dat", "k9tcfg1.dat", "orviacfg1.dat", "adapters_adapter_provider.properties"})
      dir_.Write(std::string("inst/data/") + name,
                 flashcfgtest::ReadFile(std::string(HBA_SOURCE_DIR) + "/data/" + name));
    PADMSetInstallationDir(install_.c_str(), static_cast<int>(install_.size() + 1));
    InitDeviceList();
    ASSERT_EQ(CoreInitializeDevices(), 0u);
    g_myDeviceList = *GetDeviceList();
    ASSERT_EQ(g_myDeviceList.count, ports);
    BuildAdapterEntryList(g_myDeviceList.head);
  }
  void StopHost() {
    memset(&g_myDeviceList, 0, sizeof g_myDeviceList);
    RemoveAllDevicesFromDeviceList();
    zarudevo_test::forgetHost();
  }
  // The device record of the n-th port of the list.
  static SDMDevice *record(int n) {
    SDMDevice *d = GetDeviceList()->head;
    for (int i = 0; d && i < n; ++i) d = d->next;
    return d;
  }
  flashcfgtest::TempDir dir_;
  std::string install_;
};

}  // namespace cnacfgtest
