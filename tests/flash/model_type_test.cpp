// The flash dispatcher's model type over chip ids, the host type, the two
// boards without BIOS update, the inbox driver and the support list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "core/PadmPreference.h"
#include "core/SupportedAdapters.h"
#include "flash/ModelType.h"
#include "tests/core/enum/enum_fixture.h"

namespace {
std::string gHostType = "Linux x86_64";
}  // namespace

// The library's host-type question lands here (the program's definition
// wins), so a test can stand on any host.
extern "C" int isHostSystemType(const char *pattern) {
  return pattern && strstr(gHostType.c_str(), pattern) ? 1 : 0;
}

namespace {

using enumtest::Port;

class ModelTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    enumtest::UsePrivateAdapterState();
    char tmpl[] = "/tmp/modeltype-XXXXXX";
    install_ = mkdtemp(tmpl);
    mkdir((install_ + "/data").c_str(), 0700);
    PADMSetInstallationDir(install_.c_str(), static_cast<int>(install_.size() + 1));
    InitDeviceList();
    FreeMyDeviceList(1);
    gHostType = "Linux x86_64";
  }
  void TearDown() override {
    FreeMyDeviceList(1);
    RemoveAllDevicesFromDeviceList();
    std::string cmd = "rm -rf '" + install_ + "'";
    (void)!system(cmd.c_str());
  }
  std::string install_;
};

TEST_F(ModelTypeTest, ChipsHostsBoardsDriversAndTheSupportList) {
  struct Case {
    uint16_t device, ssvid, ssdid;
    const char *driver;
    bool listed;
    uint32_t type, typeOnIa64;
  } cases[] = {
      {0x2312, 0x1D7A, 0x0131, "", true, 5, 5},  // BIOS update disabled on this board
      {0x2312, 0x103C, 0x12BA, "", true, 5, 5},
      {0x2312, 0x1D7A, 0x0132, "", true, 2, 5},
      {0x2300, 0x1D7A, 0x0132, "", true, 2, 5},
      {0x6322, 0x1D7A, 0x0400, "", true, 3, 5},
      {0x2200, 0x1D7A, 0x0400, "", true, 4, 4},
      {0x2322, 0x1D7A, 0x0400, "", true, 8, 8},
      {0x2422, 0x1D7A, 0x0400, "", true, 1, 1},
      {0x2532, 0x1D7A, 0x0400, "10.02.00.0-1vmw", true, 1, 1},
      {0x2532, 0x1D7A, 0x0401, "7.08.0033.1-1vmw", true, 120, 120},  // the hypervisor's inbox driver
      {0x8000, 0x1D7A, 0x0400, "", true, 7, 7},
      {0x8020, 0x1D7A, 0x0400, "", true, 6, 6},
      {0x8001, 0x1D7A, 0x0400, "", true, 9, 9},
      {0x8021, 0x1D7A, 0x0400, "", true, 10, 10},
      {0x8031, 0x1D7A, 0x0400, "", true, 11, 11},
      {0x2031, 0x1D7A, 0x0400, "", true, 11, 11},
      {0x8041, 0x1D7A, 0x0400, "", true, 12, 12},
      {0x2261, 0x1D7A, 0x0400, "", true, 13, 13},
      {0x2281, 0x1D7A, 0x0400, "", true, 14, 14},
      {0x2261, 0x1D7A, 0x0402, "", false, 7, 7},  // not enabled in the support list
  };
  std::string list;
  uint8_t n = 0;
  for (const Case &c : cases) {
    Port p;
    p.instance = n;
    p.deviceId = c.device;
    p.ssvid = c.ssvid;
    p.ssdid = c.ssdid;
    p.driver = c.driver;
    p.serial = "S" + std::to_string(n);
    p.wwpnLast = static_cast<uint8_t>(n + 1);
    p.portId[2] = static_cast<uint8_t>(n + 1);
    enumtest::AddToDatabase(p);
    char line[96];
    snprintf(line, sizeof line, "0x%04X,0x%04X,VCX%04X,Board %u,%s\n", c.ssdid, c.ssvid, c.device, n,
             c.listed ? "TRUE" : "FALSE");
    list += line;
    ++n;
  }
  FILE *f = fopen((install_ + "/data/adapters_adapter_provider.properties").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(list.c_str(), f);
  fclose(f);
  BuildPADMDevices();
  ASSERT_EQ(GetMyDeviceList()->count, n);
  for (const char *host : {"Linux x86_64", "Linux ia64", "IA64"}) {
    gHostType = host;
    const bool ia64 = strcmp(host, "Linux x86_64") != 0;
    for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
      const Case &c = cases[sdm::Wwpn(d)[7] - 1];
      EXPECT_EQ(doVCXCheckForOptionROM(d), ia64 ? c.typeOnIa64 : c.type)
          << std::hex << c.device << "/" << c.ssdid << " on " << host;
    }
  }
  EXPECT_EQ(doVCXCheckForOptionROM(nullptr), 7u);
  EXPECT_EQ(disableOptionROMCmdOnHBA(nullptr), 19u);
}

}  // namespace
