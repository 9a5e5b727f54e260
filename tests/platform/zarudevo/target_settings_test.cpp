// The stand-in's per-target link speed and persistent LUN names: what one
// process sets, the next reads; bad requests change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/zarudevo/zarudevo.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"

using namespace zarudevo;

namespace {

// Target 1 is known to the port database only: no link speed, no names.
const char kFleet[] = R"(
[adapter A]
speed = 32
[port A/0]
fault.SDGetTargetIDMALinkSpeed = 0x20000081 x1
[target A/0/0]
wwpn = 50:00:00:00:00:00:00:01
lun_count = 2
[lun A/0/0/0]
udev_names = one two;three
[target A/0/1]
wwpn = 50:00:00:00:00:00:00:02
presence = hidden
lun_count = 1
)";

// Sets link speeds and LUN names through one handle, then reads them back in a child process to
// prove that they were stored and not just remembered. Address builds the port-name address that
// the speed calls take; its argument is the last byte of the wwpn, so 1 and 2 match the configured
// targets and 9 matches none. The name calls use target and LUN numbers instead. Refused requests
// are mixed in before the child reads, so a stray change would show there.
SdScsiAddress Address(uint8_t last) {
  SdScsiAddress a;
  memset(&a, 0, sizeof a);
  a.AddressType = SD_ADDRESS_PORT_WWN;
  a.Address[0] = 0x50;
  a.Address[7] = last;
  return a;
}

class StandInTargetSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/zarudevo-target-settings", kFleet);
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs with an
    // unopened handle.
    ASSERT_EQ(SDOpenDevice(0, &h_), SD_STATUS_OK);
  }
  void TearDown() override { zarudevo_test::forgetHost(); }
  uint32_t h_ = 0;
};

TEST_F(StandInTargetSettings, LinkSpeedKeptAcrossProcesses) {
  SdScsiAddress t0 = Address(1), hidden = Address(2), none = Address(9);
  uint32_t code = 0;
  // The scripted fault is spent on this first read; the child's read further down must succeed, so
  // a new process does not get it again.
  EXPECT_EQ(SDGetTargetIDMALinkSpeed(h_, 0, &t0, &code), SD_STATUS_FIRMWARE_BUSY);
  EXPECT_EQ(SDGetTargetIDMALinkSpeed(h_, 0, &t0, &code), SD_STATUS_OK);
  // The code spells the speed in hexadecimal digits: 32 is 0x32, not 0x20, and the 0x16 set below
  // means 16.
  EXPECT_EQ(code, 0x32u) << "the port's speed";
  EXPECT_EQ(SDSetTargetIDMALinkSpeed(h_, 0, 1, &t0, 0x3), SD_STATUS_INVALID_PARAMETER);
  // 0x8 is a valid code, which leaves the missing target as the only reason to refuse.
  EXPECT_EQ(SDSetTargetIDMALinkSpeed(h_, 0, 1, &none, 0x8), SD_STATUS_NO_SUCH_TARGET);
  EXPECT_EQ(SDGetTargetIDMALinkSpeed(h_, 0, &hidden, &code), SD_STATUS_OK) << "logged in, though hidden";
  EXPECT_EQ(SDSetTargetIDMALinkSpeed(h_, 0, 1, &t0, 0x16), SD_STATUS_OK);
  // 10 means that a call failed, 11 that the speed read was not the one set.
  EXPECT_EQ(zarudevo_test::inChild([] {
              uint32_t h = 0, c = 0;
              SdScsiAddress a = Address(1);
              if (SDOpenDevice(0, &h) != 0 || SDGetTargetIDMALinkSpeed(h, 0, &a, &c) != 0) return 10;
              return c == 0x16 ? 0 : 11;
            }),
            0);
}

TEST_F(StandInTargetSettings, UdevNamesJoinedAddedAndDeleted) {
  char names[SD_UDEV_NAMES_SIZE];
  ASSERT_EQ(SDGetLunUdevName(h_, 0, 0, 0, names), SD_STATUS_OK);
  // Blanks and semicolons both separate names in the fleet key, but the answer is joined by
  // semicolons alone.
  EXPECT_STREQ(names, "one;two;three");
  ASSERT_EQ(SDGetLunUdevName(h_, 0, 0, 1, names), SD_STATUS_OK) << "a LUN of the target's shared defaults";
  EXPECT_STREQ(names, "");
  // A name holding a separator would read back as two, so it is refused. LUN 5 lies past the
  // lun_count of 2, target 1 is hidden and target 9 does not exist.
  struct Case {
    uint16_t tid, lun;
    const char *name;
    uint32_t status;
  } bad[] = {
      {0, 0, "with blank", SD_STATUS_INVALID_PARAMETER}, {0, 0, "a;b", SD_STATUS_INVALID_PARAMETER},
      {0, 0, "", SD_STATUS_INVALID_PARAMETER},           {0, 5, "x", SD_STATUS_NO_SUCH_TARGET},
      {1, 0, "x", SD_STATUS_NO_SUCH_TARGET},             {9, 0, "x", SD_STATUS_NO_SUCH_TARGET},
  };
  for (const Case &c : bad) EXPECT_EQ(SDSetLunUdevName(h_, 0, c.tid, c.lun, c.name), c.status) << c.name;
  EXPECT_EQ(SDSetLunUdevName(h_, 0, 0, 0, std::string(80, 'n').c_str()), SD_STATUS_INVALID_PARAMETER);
  // 79 characters is the longest name accepted, one less than the 80 refused above.
  EXPECT_EQ(SDSetLunUdevName(h_, 0, 0, 1, std::string(79, 'n').c_str()), SD_STATUS_OK);
  EXPECT_EQ(SDSetLunUdevName(h_, 0, 0, 0, "four"), SD_STATUS_OK);
  // Adding a name that is already there succeeds without a second entry; the child expects "four"
  // once.
  EXPECT_EQ(SDSetLunUdevName(h_, 0, 0, 0, "four"), SD_STATUS_OK);
  EXPECT_EQ(SDDeleteLunUdevName(h_, 0, 0, 0, "two"), SD_STATUS_OK);
  // Names are matched with case, and deleting one that is absent is an error.
  EXPECT_EQ(SDDeleteLunUdevName(h_, 0, 0, 0, "TWO"), SD_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(zarudevo_test::inChild([] {
              uint32_t h = 0;
              char n[SD_UDEV_NAMES_SIZE];
              if (SDOpenDevice(0, &h) != 0 || SDGetLunUdevName(h, 0, 0, 0, n) != 0) return 10;
              if (strcmp(n, "one;three;four") != 0) return 11;
              if (SDGetLunUdevName(h, 0, 0, 1, n) != 0) return 12;
              return strlen(n) == 79 ? 0 : 13;
            }),
            0);
  // The joined names must fit the caller's buffer.
  for (int i = 0; i < 3; ++i) SDSetLunUdevName(h_, 0, 0, 1, (std::string(70, 'a' + i)).c_str());
  // The adds in the loop go unchecked because it does not matter which one first reaches the
  // limit: this name is just as long, so it cannot fit either. If all three are kept, the list
  // holds 79 + 3 * 71 = 292 characters and this name would make it 363 plus the terminator. The
  // letters differ so that none counts as a repeat.
  EXPECT_EQ(SDSetLunUdevName(h_, 0, 0, 1, std::string(70, 'z').c_str()), SD_STATUS_BUFFER_TOO_SMALL);
}

}  // namespace
