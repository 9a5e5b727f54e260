// Persistent udev LUN names on a simulated host: the request and name lists,
// adding with duplicate checks, listing and deleting through the stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "targets/UdevNames.h"
#include "tests/cli/cli_fixture.h"

namespace {

using clitest::SimulatedHost;
using clitest::SinkTest;

// Target 0 (id 0): LUN 0 with three names, LUN 1 a storage array
// controller, LUN 2 without names. Target 1 (id 1) is an NVMe target.
const char kFleet[] = R"(
[adapter A]
driver_version = 10.02.00.1-k
[port A/0]
[target A/0/0]
lun_count = 3
[lun A/0/0/0]
udev_names = alpha;beta gamma
[lun A/0/0/1]
type = 12
[target A/0/1]
type = nvme
lun_count = 1
)";

struct UdevTest : SinkTest {
  static void SetUpTestSuite() { host = new SimulatedHost("udev", kFleet); }
  static void TearDownTestSuite() { delete host; }
  void TearDown() override {
    FreeUdevNameList();
    FreeUdevTargetLunItemList();
    SinkTest::TearDown();
  }
  static SDMDevice *Port() { return SimulatedHost::Port(0); }
  static std::string Names(uint32_t tid, uint32_t lun) {
    char buffer[253];
    uint32_t rc = GetUdevLunName(Port(), tid, lun, buffer);
    return rc == 0 ? std::string(buffer) : "error " + std::to_string(rc);
  }
  static std::vector<std::string> NameList() {
    std::vector<std::string> out;
    for (UdevNameItem *e = GetUdevNameList(); e; e = e->next) out.emplace_back(e->Name);
    return out;
  }
  static SimulatedHost *host;
};
SimulatedHost *UdevTest::host = nullptr;

TEST_F(UdevTest, NameListFromTheDriversText) {
  char text[] = "one;two three;;  four";
  EXPECT_EQ(BuildUDevNameList(0, 0, text), 0);
  EXPECT_EQ(NameList(), (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_EQ(CheckDuplicateExistingUdevNames("THREE"), 348);
  EXPECT_EQ(CheckDuplicateExistingUdevNames("five"), 0);
  EXPECT_EQ(CheckDuplicateExistingUdevNames(nullptr), 344);
  char empty[] = " ; ";
  EXPECT_EQ(BuildUDevNameList(0, 0, empty), 347);
  EXPECT_EQ(BuildUDevNameList(0, 0, nullptr), 347);
  PrintUdevNameList();
  EXPECT_EQ(Take().front(), "Persistent LUN Name   0       : one");

  // Request names are kept whole: one of 80 characters is refused.
  EXPECT_EQ(CreateUDevTargetLunList(0, 0, std::string(79, 'n').c_str()), 0);
  EXPECT_EQ(CreateUDevTargetLunList(0, 0, std::string(80, 'n').c_str()), 347);
  EXPECT_EQ(CreateUDevTargetLunList(0, 0, std::string(79, 'n').c_str()), 0);
  EXPECT_EQ(g_udevtargetlunlist->next, nullptr) << "the same request is listed once";
}

TEST_F(UdevTest, AddingChecksTheLunsOwnNamesAndReturnsTheFirstFailure) {
  ASSERT_EQ(Names(0, 0), "alpha;beta;gamma");
  // A new name, a duplicate in other letter case, a missing LUN.
  ASSERT_EQ(CreateUDevTargetLunList(0, 0, "delta"), 0);
  ASSERT_EQ(CreateUDevTargetLunList(0, 0, "ALPHA"), 0);
  ASSERT_EQ(CreateUDevTargetLunList(7, 0, "x"), 0);
  EXPECT_EQ(SetUDevPersistentLunName(Port(), nullptr), 348);
  EXPECT_EQ(Take(), std::vector<std::string>{"The LUN name ALPHA already exist"});
  EXPECT_EQ(Names(0, 0), "alpha;beta;gamma;delta");
  EXPECT_EQ(g_udevtargetlunlist, nullptr);

  // A name of one LUN is no duplicate on another.
  ASSERT_EQ(CreateUDevTargetLunList(0, 0, "epsilon"), 0);
  ASSERT_EQ(CreateUDevTargetLunList(0, 2, "alpha"), 0);
  EXPECT_EQ(SetUDevPersistentLunName(Port(), nullptr), 0);
  EXPECT_EQ(Take(), std::vector<std::string>{"Persistent LUN name alpha has been added to target 0 LUN 2."});
  EXPECT_EQ(Names(0, 2), "alpha");

  // Successes followed by a missing LUN: the missing one is reported.
  ASSERT_EQ(CreateUDevTargetLunList(0, 2, "zeta"), 0);
  ASSERT_EQ(CreateUDevTargetLunList(0, 9, "eta"), 0);
  EXPECT_EQ(SetUDevPersistentLunName(Port(), nullptr), 347);
  EXPECT_EQ(Take(),
            std::vector<std::string>{"Specified udev persistent device name does not exist with LUN 9 (TID=0)!"});
  EXPECT_EQ(Names(0, 2), "alpha;zeta");
  // No request finds its LUN, or no requests at all.
  ASSERT_EQ(CreateUDevTargetLunList(4, 0, "theta"), 0);
  EXPECT_EQ(SetUDevPersistentLunName(Port(), nullptr), 135);
  EXPECT_EQ(SetUDevPersistentLunName(Port(), nullptr), 135);
  Take();
}

TEST_F(UdevTest, LunsWithoutNamesAndDeleting) {
  EXPECT_EQ(SetLinuxLunUDevNamePerHBA(Port(), 0, 1, "ctl"), 346);
  EXPECT_EQ(SetLinuxLunUDevNamePerHBA(Port(), 1, 0, "ns"), 346) << "NVMe target";
  EXPECT_EQ(SetLinuxLunUDevNamePerHBA(Port(), 3, 0, "x"), 347);
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "Unable to set udev device name for LUN ID 1 (TID=0). Unsupported LUN type!",
                        "Unable to set udev device name for LUN ID 0 (TID=1). Unsupported LUN type!",
                        "Specified udev persistent device name does not exist with LUN 0 (TID=3)!"}));
  EXPECT_EQ(SetLinuxLunUDevNamePerHBA(Port(), 0, 2, "iota"), 0);
  EXPECT_NE(Names(0, 2).find("iota"), std::string::npos);

  ASSERT_EQ(CreateUDevTargetLunList(0, 2, "iota"), 0);
  EXPECT_EQ(DeleteUDevPersistentLunName(Port(), "IOTA", nullptr), 347) << "the name must match exactly";
  EXPECT_EQ(g_udevtargetlunlist, nullptr);
  ASSERT_EQ(CreateUDevTargetLunList(0, 2, "iota"), 0);
  EXPECT_EQ(DeleteUDevPersistentLunName(Port(), "iota", nullptr), 0);
  EXPECT_EQ(Names(0, 2).find("iota"), std::string::npos);
  ASSERT_EQ(CreateUDevTargetLunList(0, 1, "ctl"), 0);
  EXPECT_EQ(DeleteUDevPersistentLunName(Port(), "ctl", nullptr), 346);
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "Persistent LUN name iota has been added to target 0 LUN 2.",
                        "Udev persistent device name IOTA not found!",
                        "Persistent LUN name iota of target 0 LUN 2 has been successfully deleted.",
                        "Unable to set udev device name for LUN ID 1 (TID=0). Unsupported LUN type!"}));
  EXPECT_EQ(DisplayUDevPersistentLunName(nullptr, nullptr), 8);
}

}  // namespace
