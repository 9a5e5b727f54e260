// The copy of the user boot device list into a port's FC boot entries on a
// simulated port with one FCP and one NVMe target.
#include <gtest/gtest.h>

#include <cstring>

#include "nvram/BootDeviceMatch.h"
#include "output/EngineErrorText.h"
#include "tests/nvram/boot_fixture.h"
#include "tests/nvram/flash_host.h"

namespace {

using namespace boottest;

// Checks the copy of a user boot device list into an HBAParamsInfo record held in memory. The
// tests set the boot mode, pass a chained list to UpdateBootDeviceEntryList, then look at the
// status and the record, and in the table also at the error text. The simulated port supplies what
// entries are checked against: LUNs 5 and 6 on the FCP target and namespace 1 on the NVMe one.
SDMBootDevice Entry(uint32_t entry, const uint8_t *port, uint32_t lun, uint32_t targetId = 0) {
  return MakeEntry(entry, port, lun, 1, targetId, 0);
}

class BootListCopyTest : public nvramtest::FlashHostTest {
 protected:
  void SetUp() override {
    FlashHostTest::SetUp();
    device_ = host(24, "subsystem = 0x0416\n", 1,
                   "[target A/0/0]\nwwpn = 5006016000000001\ntype = fcp\n[lun A/0/0/5]\n[lun A/0/0/6]\n"
                   "[target A/0/1]\nwwpn = 5006016000000002\ntype = nvme\n[lun A/0/1/1]\n");
    memset(&record_, 0, sizeof record_);
  }
  void TearDown() override {
    SetBfsConfigMode(1);
    FlashHostTest::TearDown();
  }
  SDMDevice *device_ = nullptr;
  HBAParamsInfo record_;
};

TEST_F(BootListCopyTest, StoresEntriesByModeAndChecksEveryLun) {
  struct Case {
    const char *what;
    uint8_t mode;
    std::vector<SDMBootDevice> list;
    uint32_t status;
    const char *text;
    // EnableSelectableBoot expected after the call, refused rows included. In the row with two
    // entries the valid first one has already set it to 1 when LUN 9 is refused, so a failure can
    // leave the record half updated.
    uint32_t selectable;
  } cases[] = {
      {"FCP target, BIOS", 1, {Entry(0, kFcp, 5, 3)}, 0, "", 0},
      {"FCP target, UEFI", 2, {Entry(0, kFcp, 5, 3)}, 0, "", 1},
      {"unknown LUN", 2, {Entry(0, kFcp, 9)}, 118, "Configuration aborted. Invalid LUN number!", 0},
      {"unknown LUN after a valid one", 2, {Entry(0, kFcp, 5), Entry(1, kFcp, 9)}, 118,
       "Configuration aborted. Invalid LUN number!", 1},
      {"NVMe target, BIOS", 1, {Entry(0, kNvme, 1)}, 321, "Configuring BFS for NVMe over Fabric is not supported!", 0},
      {"NVMe target, UEFI", 2, {Entry(0, kNvme, 1)}, 0, "", 0},
      {"undiscovered target", 2, {Entry(0, kAbsent, 44)}, 0, "", 0},
  };
  for (const Case &c : cases) {
    SetBfsConfigMode(c.mode);
    // The case is const, so its list is copied and the links are made inside the copy, which is
    // not resized afterwards.
    std::vector<SDMBootDevice> list = c.list;
    for (size_t i = 0; i + 1 < list.size(); ++i) list[i].Next = &list[i + 1];
    HBAParamsInfo r;
    memset(&r, 0, sizeof r);
    SetEngineErrorText("");
    ASSERT_NE(device_, nullptr);
    EXPECT_EQ(UpdateBootDeviceEntryList(device_, &r, list.data()), c.status) << c.what;
    EXPECT_STREQ(EngineErrorText, c.text) << c.what;
    EXPECT_EQ(r.EnableSelectableBoot, c.selectable) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(memcmp(r.BootPortName, list[0].TargetPortName, 8), 0) << c.what;
      EXPECT_EQ(memcmp(r.BootNodeName, kNode, 8), 0) << c.what;
      EXPECT_EQ(r.BootLunNumber, list[0].LunID) << c.what;
      EXPECT_EQ(r.BootTargetId, list[0].TargetID) << c.what;
    }
  }
}

TEST_F(BootListCopyTest, ClearsAndAlternates) {
  SetBfsConfigMode(2);
  memcpy(record_.BootPortName, kFcp, 8);
  memcpy(record_.BootNodeName, kNode, 8);
  memcpy(record_.Alt3BootPortName, kFcp, 8);
  // Zero port names ask for a clear, and their LUNs 4 and 8 are not among the target's, yet the
  // call succeeds. The stored LUN and target ID still take the request's values, while the node
  // name is emptied although the request carries kNode.
  SDMBootDevice clear0 = Entry(0, kZero, 4, 2), alt3 = Entry(3, kFcp, 6), clear5 = Entry(5, kZero, 8);
  clear0.Next = &alt3;
  alt3.Next = &clear5;
  EXPECT_EQ(UpdateBootDeviceEntryList(device_, &record_, &clear0), 0u);
  EXPECT_EQ(memcmp(record_.BootPortName, kZero, 8), 0);
  EXPECT_EQ(memcmp(record_.BootNodeName, kZero, 8), 0);
  EXPECT_EQ(record_.BootLunNumber, 4);
  EXPECT_EQ(record_.BootTargetId, 2);
  EXPECT_EQ(memcmp(record_.Alt3BootPortName, kFcp, 8), 0);
  EXPECT_EQ(record_.Alt3BootLunNumber, 6);
  EXPECT_EQ(record_.Alt5BootLunNumber, 8);
  EXPECT_EQ(UpdateBootDeviceEntryList(nullptr, &record_, &clear0), 8u);
  // A null list means nothing to do and is no error, unlike the null device above.
  EXPECT_EQ(UpdateBootDeviceEntryList(device_, &record_, nullptr), 0u);
}

}  // namespace
