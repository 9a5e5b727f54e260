// The engine's boot device editors on a simulated port with one FCP and one
// NVMe target: the copy of the user list into the NVMe boot block, the FC
// and NVMe editors end to end through the stand-in's flash and NVRAM, the
// BIOS boot default and the single-entry classifier.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "nvram/BootDeviceMatch.h"
#include "nvram/BootDeviceSettings.h"
#include "nvram/NVMeBootEditing.h"
#include "output/EngineErrorText.h"
#include "output/EngineServices.h"
#include "tests/nvram/boot_fixture.h"
#include "tests/nvram/flash_host.h"
#include "tests/nvram/standin_port.h"

namespace {

using namespace boottest;

// Drives the boot device editors on a simulated port with an FCP target and an NVMe target. The
// wanted settings travel as a chained SDMBootDevice list: some tests build it in a vector and pass
// it directly, others add to the global g_SDMBootDeviceList, which the editors work from when they
// write flash or NVRAM. The boot mode is global too, so a test that depends on it picks it before
// editing. Results are judged by the status, the messages and what a later read returns.
SDMBootDevice Entry(uint32_t entry, const uint8_t *port, uint32_t lun, uint32_t opMode = 1) {
  return MakeEntry(entry, port, lun, opMode, 0, 1);
}

// Next points into the vector's own storage, so the list must not grow or be copied after this.
// The last entry keeps the null Next from MakeEntry, and an empty list is left alone.
void Link(std::vector<SDMBootDevice> &list) {
  for (size_t i = 0; i + 1 < list.size(); ++i) list[i].Next = &list[i + 1];
}

class BootEditorsTest : public nvramtest::FlashHostTest {
 protected:
  void SetUp() override {
    FlashHostTest::SetUp();
    const std::string file = regionFile("nvme.bin", nvramtest::Bytes(0x2000, 0xFF));
    device_ = host(25, "subsystem = 0x0416\noptionrom_flags = 0x000A\nflash_layout = 0x21:0x2000\nregion.0x21.file = " + file + "\n", 1,
                   "[target A/0/0]\nwwnn = 2000000000000007\nwwpn = 5006016000000001\ntype = fcp\n[lun A/0/0/5]\n"
                   "[target A/0/1]\nwwnn = 2000000000000007\nwwpn = 5006016000000002\ntype = nvme\n"
                   "nqn = nqn.test:subsystem.two\ncontroller_id = 7\n[lun A/0/1/1]\n");
    ASSERT_NE(device_, nullptr);
    g_SDMBootDeviceList = nullptr;
  }
  void TearDown() override {
    // The list and the boot mode are process globals; left over, they would feed the next test's
    // editors.
    FreeSDMBootDeviceList();
    SetBfsConfigMode(1);
    FlashHostTest::TearDown();
  }
  // The ASSERT leaves this helper, not the calling test, so after a failed add the test runs on
  // with a shorter list.
  void Add(const SDMBootDevice &e) { ASSERT_EQ(AddNVMeBootDeviceToDeviceList(&e), 0); }
  bool Printed(const std::string &text) {
    for (const std::string &l : lines_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  SDMDevice *device_ = nullptr;
};

TEST_F(BootEditorsTest, NVMeListCopyChecksEveryNamedTarget) {
  struct Case {
    const char *what;
    uint8_t mode;
    std::vector<SDMBootDevice> list;
    uint32_t status;
    const char *text;
  } cases[] = {
      {"NVMe target and namespace", 6, {Entry(0, kNvme, 1)}, 0, ""},
      {"unknown namespace", 6, {Entry(0, kNvme, 9)}, 95, "Configuration aborted. Invalid namespace id!"},
      {"unknown namespace after a valid one", 6, {Entry(0, kNvme, 1), Entry(1, kNvme, 9)}, 95,
       "Configuration aborted. Invalid namespace id!"},
      {"undiscovered target", 6, {Entry(2, kAbsent, 44)}, 0, ""},
      {"entry above 7", 6, {Entry(9, kAbsent, 44)}, 0, ""},
  };
  // Taken by non-const reference because the links are made here, once the vectors have reached
  // their final place in the array.
  for (Case &c : cases) {
    UseMode(c.mode);
    Link(c.list);
    HBAParamsInfo params;
    memset(&params, 0, sizeof params);
    FcNVMeBootParams block;
    memset(&block, 0, sizeof block);
    SetEngineErrorText("");
    // The namespace is checked when the target is known: 9 on kNvme gives 95, while 44 on the
    // undiscovered kAbsent is stored as given.
    EXPECT_EQ(UpdateNVMeBootDeviceEntryList(device_, &params, &block, c.list.data()), c.status) << c.what;
    EXPECT_STREQ(EngineErrorText, c.text) << c.what;
    if (c.status != 0) continue;
    const SDMBootDevice &e = c.list[0];
    // BootEntry is used for entries 0 to 7, so entry 9 has to be caught before the lookup below;
    // the call succeeds and leaves the block untouched.
    if (e.Entry > 7) {
      FcNVMeBootParams empty;
      memset(&empty, 0, sizeof empty);
      EXPECT_EQ(memcmp(&block, &empty, sizeof block), 0) << c.what;
      continue;
    }
    const FcNVMeBootEntry &b = block.BootEntry[e.Entry];
    EXPECT_EQ(memcmp(b.TargetWWPN, e.TargetPortName, 8), 0) << c.what;
    EXPECT_EQ(memcmp(b.TargetWWNN, kNode, 8), 0) << c.what;
    EXPECT_EQ(b.TargetNSID, e.LunID) << c.what;
    EXPECT_EQ(b.TargetFlags, 1) << c.what;
  }
  EXPECT_EQ(UpdateNVMeBootDeviceEntryList(nullptr, nullptr, nullptr, nullptr), 8u);
  EXPECT_EQ(UpdateNVMeBootDeviceEntryList(device_, nullptr, nullptr, nullptr), 95u);
}

TEST_F(BootEditorsTest, NVMeListCopyTakesTargetIdentityAndClearsItsOwnEntry) {
  UseMode(6);
  FcNVMeBootParams block;
  // Filling with 0xAB rather than zero shows which bytes the copy leaves alone.
  memset(&block, 0xAB, sizeof block);
  std::vector<SDMBootDevice> list = {Entry(3, kNvme, 1), Entry(0, kZero, 0, 1)};
  // The mixed-case word must still give way to the target's own NQN: the stored entry ends up with
  // the discovered name and controller ID 7.
  strcpy(list[0].TargetNQN, "DeFaulT");
  Link(list);
  HBAParamsInfo params;
  memset(&params, 0, sizeof params);
  ASSERT_EQ(UpdateNVMeBootDeviceEntryList(device_, &params, &block, list.data()), 0u);
  EXPECT_STREQ(block.BootEntry[3].TargetNQN, "nqn.test:subsystem.two");
  EXPECT_EQ(block.BootEntry[3].TargetCtrlID, 7);
  // Clearing entry 0 with a nonzero operation clears entry 0; entry 1 and
  // the reserved bytes stay.
  const FcNVMeBootEntry &cleared = block.BootEntry[0];
  EXPECT_EQ(memcmp(cleared.TargetWWPN, kZero, 8), 0);
  EXPECT_EQ(cleared.TargetNSID, 0u);
  EXPECT_EQ(cleared.TargetFlags, 0);
  EXPECT_EQ(cleared.TargetNQN[0], '\0');
  // Clearing goes field by field; wiping the entire entry would have lost this byte.
  EXPECT_EQ(cleared.Reserved1[0], 0xAB);
  EXPECT_EQ(block.BootEntry[1].TargetWWPN[0], 0xAB);
}

TEST_F(BootEditorsTest, NVMeEditorWritesBlockThenRefusesTheDuplicate) {
  UseMode(6);
  Add(Entry(0, kNvme, 1));
  EXPECT_EQ(SetAdapterNVMeBootDevices(device_), 0u);
  EXPECT_TRUE(Printed("Boot device settings have been saved to HBA"));
  FcNVMeBootParams block;
  ASSERT_EQ(GetNVMeBootDeviceEntries(device_, &block), 0u);
  EXPECT_EQ(memcmp(block.BootEntry[0].TargetWWPN, kNvme, 8), 0);
  EXPECT_EQ(block.BootEntry[0].TargetNSID, 1u);
  // The same list is still in place, so the second run finds entry 0 identical to the block just
  // stored and answers 97.
  EXPECT_EQ(SetAdapterNVMeBootDevices(device_), 97u);
  EXPECT_TRUE(Printed("This storage device is already configured as a boot device of HBA"));

  // Clearing goes the NVMe way in NVMe boot mode.
  FreeSDMBootDeviceList();
  // An all-zero port name asks for the entry to be emptied. The block itself stays readable, so
  // the read below still answers 0.
  Add(Entry(0, kZero, 0, 0));
  EXPECT_EQ(ClearBootDevices(device_), 0u);
  ASSERT_EQ(GetNVMeBootDeviceEntries(device_, &block), 0u);
  EXPECT_EQ(memcmp(block.BootEntry[0].TargetWWPN, kZero, 8), 0);
}

// Block and NVRAM together or not at all: an image commit that fails after
// the block was written leaves the block as it was (never written: none
// there), and the NVRAM too.
TEST_F(BootEditorsTest, NVMeEditorWhoseImageCommitFailsLeavesTheBlockAsItWas) {
  // The x1 makes the scripted SDUpdateNVRam failure a single one, so the first edit hits it and
  // the second goes through. This host takes the place of the one from SetUp.
  device_ = host(25, "subsystem = 0x0416\noptionrom_flags = 0x000A\nflash_layout = 0x21:0x2000\n"
                 "region.0x21.file = " + regionFile("nvme.bin", nvramtest::Bytes(0x2000, 0xFF)) + "\n", 1,
                 "fault.SDUpdateNVRam = 0x20000074 x1\n[target A/0/1]\nwwnn = 2000000000000007\n"
                 "wwpn = 5006016000000002\ntype = nvme\n[lun A/0/1/1]\n");
  ASSERT_NE(device_, nullptr);
  const nvramtest::Bytes region = FlashHostTest::region(device_, 0x21, 0x2000);
  uint8_t image[512];
  ASSERT_EQ(SDGetNVRam(device_->DeviceHandle, 0, 1, image, sizeof image), 0u);
  UseMode(6);
  Add(Entry(0, kNvme, 1));
  EXPECT_NE(SetAdapterNVMeBootDevices(device_), 0u);
  EXPECT_EQ(FlashHostTest::region(device_, 0x21, 0x2000), region);
  EXPECT_EQ(GetNVMeBootDeviceEntries(device_, nullptr), 88u);
  uint8_t now[512];
  ASSERT_EQ(SDGetNVRam(device_->DeviceHandle, 0, 1, now, sizeof now), 0u);
  EXPECT_EQ(memcmp(now, image, sizeof now), 0);
  // The fault passed, the same edit commits both.
  EXPECT_EQ(SetAdapterNVMeBootDevices(device_), 0u);
  FcNVMeBootParams block;
  ASSERT_EQ(GetNVMeBootDeviceEntries(device_, &block), 0u);
  EXPECT_EQ(memcmp(block.BootEntry[0].TargetWWPN, kNvme, 8), 0);
}

TEST_F(BootEditorsTest, FcEditorCommitsOrRefusesWithoutWriting) {
  UseMode(2);
  // LUN 7 is not configured on the target, which has LUN 5, so the editor must stop before its
  // commit.
  ASSERT_EQ(AddBootDeviceToDeviceList(kNode, kFcp, 3, 7, 0, 1), 0);
  EXPECT_EQ(SetAdapterBootDevices(device_), 118u);
  EXPECT_TRUE(Printed("Configuration aborted. Invalid LUN number!"));
  HBAParamsInfo r;
  memset(&r, 0, sizeof r);
  ASSERT_EQ(GetBootDeviceInfo(device_, &r, 1), 0);
  EXPECT_EQ(memcmp(r.BootPortName, kZero, 8), 0) << "a refusal writes nothing";

  FreeSDMBootDeviceList();
  ASSERT_EQ(AddBootDeviceToDeviceList(kNode, kFcp, 3, 5, 0, 1), 0);
  EXPECT_EQ(SetAdapterBootDevices(device_), 0u);
  EXPECT_TRUE(Printed("Boot device settings have been saved to"));
  FlashHostTest::rediscover();
  // Rediscovery comes first and the device is fetched again from the list, so the check does not
  // lean on a record the edit left in memory.
  device_ = GetMyDeviceList()->head;
  memset(&r, 0, sizeof r);
  ASSERT_EQ(GetBootDeviceInfo(device_, &r, 1), 0);
  EXPECT_EQ(memcmp(r.BootPortName, kFcp, 8), 0);
  EXPECT_EQ(r.BootLunNumber, 5);
}

// Every NVRAM read of a boot commit failing in turn, for the FC editor and
// the BIOS boot default: an answer of success is the primary entry the
// adapter holds when read again, a failure leaves the one before.
TEST_F(BootEditorsTest, AFailedReadOfACommitAnswersWhatIsStored) {
  UseMode(2);
  const std::vector<uint8_t> fcp(kFcp, kFcp + 8), none(8, 0);
  auto primary = [&] {
    HBAParamsInfo r;
    memset(&r, 0, sizeof r);
    EXPECT_EQ(GetBootDeviceInfo(device_, &r, 1), 0);
    return std::vector<uint8_t>(r.BootPortName, r.BootPortName + 8);
  };
  auto setFcp = [&] {
    FreeSDMBootDeviceList();
    EXPECT_EQ(AddBootDeviceToDeviceList(kNode, kFcp, 3, 5, 0, 1), 0);
    return SetAdapterBootDevices(device_);
  };
  auto biosDefault = [&] { return SetAutoBootDevices(device_); };
  const struct {
    const char *name;
    // Each editor is the other's undo: one stores kFcp as primary, the other empties it, so from
    // and to swap between the two rows.
    std::function<uint32_t()> edit, undo;
    const std::vector<uint8_t> &from, &to;
  } editors[] = {{"boot device", setFcp, biosDefault, none, fcp}, {"BIOS boot default", biosDefault, setFcp, fcp, none}};
  for (const auto &e : editors) {
    bool lastRead = false;
    // passes counts the reads let through before one fails. With three reads in an edit, 0, 1 and
    // 2 hit them in turn and 3 leaves the fault unused, which ends the loop.
    for (uint32_t passes = 0; passes < 16 && !lastRead; ++passes) {
      SCOPED_TRACE(testing::Message() << e.name << ", read " << passes);
      // Needed after a pass that stored the change; a failed pass should already be back at the
      // starting entry.
      if (primary() != e.from) {
        ASSERT_EQ(e.undo(), 0u);
      }
      ASSERT_EQ(primary(), e.from);
      // The undo can print the saved message too, so its lines have to go before the edit is
      // judged.
      lines_.clear();
      nvramtest::ScriptFault(0, 0, "SDGetNVRam", 0x20000001, 1, passes);
      const uint32_t st = e.edit();
      // True when the fault never fired, meaning the edit made no more than passes reads. Dropping
      // it before primary() runs keeps an unused fault from hitting that read.
      lastRead = nvramtest::DropFaults(0, 0, "SDGetNVRam");
      if (st == 0) {
        EXPECT_EQ(primary(), e.to) << "answered success, not stored";
        EXPECT_TRUE(Printed("Boot device settings have been saved to"));
      } else {
        EXPECT_EQ(primary(), e.from) << "answered " << st << " over a stored change";
        EXPECT_FALSE(Printed("Boot device settings have been saved to"));
      }
    }
    EXPECT_TRUE(lastRead) << e.name << ": more reads than tried";
  }
}

TEST_F(BootEditorsTest, BiosBootDefaultAndRefusals) {
  EXPECT_EQ(SetAutoBootDevices(device_), 0u);
  lines_.clear();
  EXPECT_EQ(SetAutoBootDevices(device_), 0u);
  EXPECT_TRUE(Printed("Current HBA already configured with BIOS boot default (HBA"));
  for (auto editor : {SetAdapterBootDevices, SetAdapterNVMeBootDevices, ClearBootDevices, ClearNVMeBootDevices,
                      SetSelectableBootOption})
    EXPECT_EQ(editor(nullptr), 8u);
  EXPECT_EQ(SetAutoBootDevices(nullptr), 8u);
}

TEST_F(BootEditorsTest, SingleEntryUpdaterChecksEveryEntry) {
  // The single-entry updater keys its entries by their first name.
  auto keyed = [](const uint8_t *key, uint32_t lun) {
    // The node name becomes the lookup key while the port name stays kFcp, so the NVMe row has to
    // be recognised by its first name alone.
    SDMBootDevice e = Entry(0, kFcp, lun);
    memcpy(e.TargetNodeName, key, 8);
    return e;
  };
  struct Case {
    const char *what;
    std::vector<SDMBootDevice> list;
    uint32_t status;
    const char *text;
  } cases[] = {
      {"known LUN", {keyed(kFcp, 5)}, 0, ""},
      {"unknown LUN after a known one", {keyed(kFcp, 5), keyed(kFcp, 9)}, 118,
       "Configuration aborted. Invalid LUN number!"},
      {"NVMe target", {keyed(kNvme, 1)}, 321, "Configuring BFS for NVMe over Fabric is not supported!"},
  };
  for (Case &c : cases) {
    Link(c.list);
    HBAParamsInfo r;
    memset(&r, 0, sizeof r);
    SetEngineErrorText("");
    EXPECT_EQ(UpdateBootDeviceEntries(device_, &r, c.list.data()), c.status) << c.what;
    EXPECT_STREQ(EngineErrorText, c.text) << c.what;
  }
  HBAParamsInfo r;
  memset(&r, 0, sizeof r);
  memcpy(r.BootPortName, kFcp, 8);
  // A zero node name marks the clear even though the port name is still kFcp. It empties the
  // primary port name and sets DisableBIOS.
  SDMBootDevice clear = keyed(kZero, 0);
  EXPECT_EQ(UpdateBootDeviceEntries(device_, &r, &clear), 0u);
  EXPECT_EQ(memcmp(r.BootPortName, kZero, 8), 0);
  EXPECT_EQ(r.DisableBIOS, 1u);
  EXPECT_EQ(UpdateBootDeviceEntries(nullptr, &r, &clear), 8u);
}

// The rows vary the port names and EnableSelectableBoot; target ID 3 and LUN 5 agree throughout.
// An empty record gives 3 or 2 for a new target as the flag is off or on, and with nothing wanted
// it gives 3 or 0.
TEST(BootSingleEntry, ClassifiesThePrimaryEntry) {
  HBAParamsInfo r;
  memset(&r, 0, sizeof r);
  SDMBootDevice e = Entry(0, kFcp, 5);
  e.TargetID = 3;
  struct Case {
    const char *what;
    const uint8_t *current;
    uint32_t selectable;
    const uint8_t *wanted;
    uint32_t expected;
  } cases[] = {
      {"none set, selectable off", kZero, 0, kFcp, 3}, {"none set, selectable on", kZero, 1, kFcp, 2},
      {"other set", kNvme, 0, kFcp, 2},              {"same target", kFcp, 0, kFcp, 1},
      {"both zero, selectable on", kZero, 1, kZero, 0}, {"both zero, selectable off", kZero, 0, kZero, 3},
  };
  for (const Case &c : cases) {
    memcpy(r.BootPortName, c.current, 8);
    r.BootTargetId = 3;
    r.BootLunNumber = 5;
    r.EnableSelectableBoot = c.selectable;
    memcpy(e.TargetPortName, c.wanted, 8);
    EXPECT_EQ(SearchBootDeviceEntries(nullptr, &r, &e), c.expected) << c.what;
  }
  EXPECT_EQ(SearchBootDeviceEntries(nullptr, &r, nullptr), 3u);
  EXPECT_EQ(CheckBootTargetID(), 0u);
}

}  // namespace
