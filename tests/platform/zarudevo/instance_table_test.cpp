// The stand-in's instance table (api_priv_data) as the fleet fills it, and
// the store-support predicates of the library that read it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/instance_table.h"
#include "platform/zarudevo/zarudevo.h"
#include "targets/FoRecords.h"
#include "tests/support/sandbox.h"

namespace {

class InstanceTable : public ::testing::Test {
 protected:
  void useFleet(const std::string &text) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string dir = std::string(HBA_SANDBOX_WORK) + "/zarudevo-instances-" + info->name();
    hbatest::runCommand({"/bin/rm", "-rf", dir});
    hbatest::runCommand({"/bin/mkdir", "-p", dir});
    std::ofstream(dir + "/fleet.conf") << text;
    setenv("ZARUDEVO_STATE", (dir + "/state").c_str(), 1);
    setenv("ZARUDEVO_FLEET", (dir + "/fleet.conf").c_str(), 1);
    zarudevo::testhooks::resetProcessState();
    zarudevo::testhooks::forgetInstanceTable();
  }
  void TearDown() override {
    unsetenv("ZARUDEVO_FLEET");
    unsetenv("ZARUDEVO_STATE");
    zarudevo::testhooks::forgetInstanceTable();
  }
};

// The first open after the load: the records are the fleet's, whether the
// table and the fleet are as the load left them, a caller wrote over a
// record, or the environment named another fleet meanwhile.
void CheckFirstOpen(const std::string &how) {
  if (how == "scribble") {
    api_priv_data[1].Flags = 0x99;
    api_priv_data[2].InUse = 1;
  }
  if (how == "other-fleet") setenv("ZARUDEVO_FLEET", getenv("ZARUDEVO_OTHER_FLEET"), 1);
  uint32_t h = 0;
  ASSERT_EQ(SDOpenDevice(0, &h), 0u);
  EXPECT_EQ(api_priv_data[0].Handle, h);
  const bool other = how == "other-fleet";
  EXPECT_STREQ(api_priv_data[0].DriverName, other ? "zdc2xxx" : "zda2xxx");
  EXPECT_STREQ(api_priv_data[1].DriverName, other ? "zda2xxx" : "zdb2xxx");
  EXPECT_EQ(api_priv_data[1].Flags, other ? 0x4Au : 0x42u);
  EXPECT_EQ(api_priv_data[2].InUse, 0);
  EXPECT_EQ(SDCloseDevice(h), 0u);
}

// The table as the library's load leaves it, seen by this program started
// again with the simulated host named in its environment: the store
// predicates walk it before any port is opened.
void CheckTableAtLoad() {
  const bool fresh = getenv("ZARUDEVO_LOAD_FRESH") != nullptr;
  struct stat st;
  EXPECT_EQ(stat(getenv("ZARUDEVO_STATE"), &st) == 0, !fresh) << "the load seeds and writes nothing";
  EXPECT_EQ(api_priv_data[0].InUse, 1);
  EXPECT_STREQ(api_priv_data[0].DriverName, "zda2xxx");
  EXPECT_EQ(api_priv_data[0].Handle, 0u);
  EXPECT_STREQ(api_priv_data[1].DriverName, "zdb2xxx");
  EXPECT_EQ(api_priv_data[1].Flags, 0x42u);
  EXPECT_EQ(api_priv_data[2].InUse, 0);
  if (const char *then = getenv("ZARUDEVO_LOAD_THEN")) return CheckFirstOpen(then);
  uint8_t found = 9;
  EXPECT_EQ(zdapi_drvr_support_new_cfg_store("zdb2xxx", &found), 0u);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(zdapi_drvr_support_new_cfg_store("zda2xxx", &found), 1u);
  EXPECT_EQ(found, 1);
}

TEST(InstanceTableAtLoad, FilledBeforeAnyCall) {
  if (getenv("ZARUDEVO_LOAD_RUN")) return CheckTableAtLoad();
  const std::string dir = std::string(HBA_SANDBOX_WORK) + "/zarudevo-instances-at-load";
  hbatest::runCommand({"/bin/rm", "-rf", dir});
  hbatest::runCommand({"/bin/mkdir", "-p", dir});
  std::ofstream(dir + "/fleet.conf")
      << "[adapter A]\n[port A/0]\n[adapter B]\ndriver_name = zdb2xxx\ninstance_flags = 0x42\n[port B/0]\n";
  // A state not seeded yet, then the state the first run seeded.
  for (const char *fresh : {"ZARUDEVO_LOAD_FRESH=1", "ZARUDEVO_LOAD_SEEDED=1"}) {
    SCOPED_TRACE(fresh);
    hbatest::RunResult r = hbatest::runCommand(
        {"/usr/bin/env", "ZARUDEVO_LOAD_RUN=1", fresh, "ZARUDEVO_STATE=" + dir + "/state",
         "ZARUDEVO_FLEET=" + dir + "/fleet.conf", hbatest::selfPath(), "--gtest_filter=InstanceTableAtLoad.*"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
  std::ofstream(dir + "/other.conf") << "[adapter A]\ndriver_name = zdc2xxx\n[port A/0]\n[adapter B]\n[port B/0]\n";
  for (const char *then : {"ZARUDEVO_LOAD_THEN=open", "ZARUDEVO_LOAD_THEN=scribble", "ZARUDEVO_LOAD_THEN=other-fleet"}) {
    SCOPED_TRACE(then);
    hbatest::RunResult r = hbatest::runCommand(
        {"/usr/bin/env", "ZARUDEVO_LOAD_RUN=1", "ZARUDEVO_LOAD_SEEDED=1", then, "ZARUDEVO_STATE=" + dir + "/state",
         "ZARUDEVO_FLEET=" + dir + "/fleet.conf", "ZARUDEVO_OTHER_FLEET=" + dir + "/other.conf",
         hbatest::selfPath(), "--gtest_filter=InstanceTableAtLoad.*"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
}

TEST_F(InstanceTable, FilledFromTheFleetWhenAPortIsOpened) {
  useFleet(
      "[adapter A]\nfailover = lun\n[port A/0]\nwwpn = 21:00:00:1d:7a:01:00:00\n[port A/1]\n"
      "[adapter B]\ndriver_name = zdb2xxx\ninstance_flags = 0x142\n[port B/0]\nhost_number = 7\n");
  EXPECT_EQ(api_priv_data[0].InUse, 0);
  uint32_t h = 0;
  ASSERT_EQ(SDOpenDevice(1, &h), 0u);
  const SdInstanceRecord &a0 = api_priv_data[0], &a1 = api_priv_data[1], &b0 = api_priv_data[2];
  EXPECT_EQ(a0.InUse, 1);
  EXPECT_STREQ(a0.DriverName, "zda2xxx");
  EXPECT_EQ(a0.HostNumber, 0);
  EXPECT_EQ(a0.Capability, 1u);
  EXPECT_EQ(a0.Flags, 0x4Au);
  EXPECT_EQ(a0.WWPN[0], 0x21);
  EXPECT_EQ(a0.WWPN[5], 0x01);
  EXPECT_EQ(a0.Handle, 0u);
  EXPECT_EQ(a1.Handle, h);
  EXPECT_EQ(a1.HostNumber, 1);
  EXPECT_STREQ(b0.DriverName, "zdb2xxx");
  EXPECT_EQ(b0.HostNumber, 7);
  EXPECT_EQ(b0.Capability, 0u);
  EXPECT_EQ(b0.Flags, 0x142u);
  EXPECT_EQ(api_priv_data[3].InUse, 0);
  uint32_t instance = 9;
  EXPECT_EQ(zdapi_get_api_inst_by_handle(h, &instance), 0u);
  EXPECT_EQ(instance, 1u);
  ASSERT_EQ(SDCloseDevice(h), 0u);
  EXPECT_EQ(a1.Handle, 0u);
  EXPECT_NE(zdapi_get_api_inst_by_handle(h, &instance), 0u);
}

TEST_F(InstanceTable, StorePredicates) {
  useFleet("[adapter A]\n[port A/0]\n[adapter B]\ndriver_name = zdb2xxx\ninstance_flags = 0x42\n[port B/0]\n"
           "[adapter C]\ndriver_name = zdc2xxx\n[port C/0]\n");
  uint32_t h = 0;
  ASSERT_EQ(SDOpenDevice(0, &h), 0u);
  EXPECT_EQ(zdapi_hba_support_new_cfg_store(h), 1u);
  EXPECT_EQ(zdapi_hba_support_new_cfg_store(0x7777), 0u);
  struct Case {
    const char *driver;
    uint32_t result;
    uint8_t found;
  };
  const Case cases[] = {
      {"zda2xxx", 1, 1},  // open instance
      {"zdb2xxx", 0, 1},  // opened and closed for the question; no new store
      {"zdc2xxx", 1, 1},
      {"zdz2xxx", 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.driver);
    uint8_t found = 9;
    EXPECT_EQ(zdapi_drvr_support_new_cfg_store(c.driver, &found), c.result);
    EXPECT_EQ(found, c.found);
  }
  EXPECT_EQ(api_priv_data[1].Handle, 0u);
  // The walk stops at the first record not in use.
  api_priv_data[1].InUse = 0;
  uint8_t found = 9;
  EXPECT_EQ(zdapi_drvr_support_new_cfg_store("zdc2xxx", &found), 0u);
  EXPECT_EQ(found, 0);
  SDCloseDevice(h);
}

}  // namespace
