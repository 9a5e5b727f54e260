// The boot device change classifiers as tables, and the NVMe entries of the
// user boot device list.
#include <gtest/gtest.h>

#include <cstring>

#include "nvram/BootDeviceMatch.h"
#include "output/EngineServices.h"

namespace {

// Tables for the two classifiers that compare a requested boot entry with the stored one and
// answer nothing, add, modify or, for NVMe, duplicate. No host is built: the device pointer is
// null and the stored state is set up by hand in an HBAParamsInfo record or an NVMe boot block.
// The last test fills the global boot device list with NVMe entries, so it frees the list before
// and after.
const uint8_t kA[8] = {0x21, 0, 0, 0x24, 0xff, 1, 2, 3};
// Shares its first five bytes with kA, so a comparison limited to those would take the two for the
// same target.
const uint8_t kB[8] = {0x21, 0, 0, 0x24, 0xff, 9, 9, 9};
const uint8_t kZero[8] = {0};

SDMBootDevice Entry(uint32_t entry, const uint8_t *port, uint32_t lun, uint32_t opMode, uint8_t flags = 0) {
  SDMBootDevice e;
  memset(&e, 0, sizeof e);
  e.Entry = entry;
  memcpy(e.TargetPortName, port, 8);
  e.LunID = lun;
  e.OpMode = opMode;
  e.NVMeFlags = flags;
  return e;
}

// With EnableSelectableBoot off, giving an empty entry a target counts as an add and clearing one
// counts as nothing; with it on, both become a modify. Asking to set the identical target and LUN
// is a modify as well, while removing them is nothing.
TEST(BootDeviceMatch, FibreChannelEntries) {
  struct Case {
    const char *what;
    const uint8_t *current;
    uint16_t currentLun;
    uint32_t selectable;
    SDMBootDevice request;
    uint32_t match;
  } cases[] = {
      {"same target, other LUN", kA, 1, 0, Entry(0, kA, 2, 1), BOOT_MATCH_MODIFY},
      {"same target and LUN, set", kA, 1, 0, Entry(0, kA, 1, 1), BOOT_MATCH_MODIFY},
      {"same target and LUN, remove", kA, 1, 0, Entry(0, kA, 1, 0), BOOT_MATCH_NOTHING},
      {"both empty, remove", kZero, 0, 0, Entry(0, kZero, 0, 0), BOOT_MATCH_NOTHING},
      {"both empty, set", kZero, 0, 0, Entry(0, kZero, 0, 1), BOOT_MATCH_ADD},
      {"add, selectable boot", kZero, 0, 1, Entry(0, kA, 0, 1), BOOT_MATCH_MODIFY},
      {"add", kZero, 0, 0, Entry(0, kA, 0, 1), BOOT_MATCH_ADD},
      {"clear, selectable boot", kA, 0, 1, Entry(0, kZero, 0, 0), BOOT_MATCH_MODIFY},
      {"clear", kA, 0, 0, Entry(0, kZero, 0, 0), BOOT_MATCH_NOTHING},
      {"other target", kA, 0, 0, Entry(0, kB, 0, 1), BOOT_MATCH_MODIFY},
      {"alternate 5", kA, 4, 0, Entry(5, kA, 4, 0), BOOT_MATCH_NOTHING},
  };
  for (const Case &c : cases) {
    HBAParamsInfo r;
    memset(&r, 0, sizeof r);
    r.EnableSelectableBoot = c.selectable;
    // The rows use entries 0 and 5, so whatever is not 5 goes into the primary fields.
    if (c.request.Entry == 5) {
      memcpy(r.Alt5BootPortName, c.current, 8);
      r.Alt5BootLunNumber = c.currentLun;
    } else {
      memcpy(r.BootPortName, c.current, 8);
      r.BootLunNumber = c.currentLun;
    }
    EXPECT_EQ(SearchBootDeviceEntryList(nullptr, &r, &c.request), c.match) << c.what;
  }
  HBAParamsInfo r;
  memset(&r, 0, sizeof r);
  SDMBootDevice nine = Entry(9, kA, 0, 1);
  EXPECT_EQ(SearchBootDeviceEntryList(nullptr, &r, &nine), BOOT_MATCH_NOTHING) << "no valid entry";
  EXPECT_EQ(SearchBootDeviceEntryList(nullptr, &r, nullptr), BOOT_MATCH_NOTHING);
}

// Stored entry 2 holds kA, namespace 7 and flags 1. A request equal in all three is a duplicate,
// and a change in any one of them is a modify.
TEST(BootDeviceMatch, NVMeEntries) {
  FcNVMeBootParams block;
  memset(&block, 0, sizeof block);
  memcpy(block.BootEntry[2].TargetWWPN, kA, 8);
  block.BootEntry[2].TargetNSID = 7;
  block.BootEntry[2].TargetFlags = 1;
  struct Case {
    const char *what;
    SDMBootDevice request;
    uint32_t match;
  } cases[] = {
      {"empty, nothing asked", Entry(0, kZero, 0, 0), BOOT_MATCH_NOTHING},
      {"empty, add", Entry(0, kA, 1, 1), BOOT_MATCH_ADD},
      {"duplicate", Entry(2, kA, 7, 1, 1), BOOT_MATCH_DUPLICATE},
      {"other namespace", Entry(2, kA, 8, 1, 1), BOOT_MATCH_MODIFY},
      {"other flags", Entry(2, kA, 7, 1, 0), BOOT_MATCH_MODIFY},
      {"other target", Entry(2, kB, 7, 1, 1), BOOT_MATCH_MODIFY},
      {"clear", Entry(2, kZero, 0, 0), BOOT_MATCH_MODIFY},
  };
  for (const Case &c : cases) EXPECT_EQ(SearchNVMeBootDeviceEntryList(nullptr, nullptr, &block, &c.request), c.match)
                                  << c.what;
  // The first entry numbered 0-7 decides.
  SDMBootDevice second = Entry(2, kA, 7, 1, 1), first = Entry(9, kB, 0, 1);
  // Entry 9 comes first in the chain and is passed over, so the answer is that of entry 2.
  first.Next = &second;
  EXPECT_EQ(SearchNVMeBootDeviceEntryList(nullptr, nullptr, &block, &first), BOOT_MATCH_DUPLICATE);
}

TEST(BootDeviceMatch, NVMeDriveMappings) {
  FreeSDMBootDeviceList();
  EXPECT_EQ(AddNVMeBootDriveMapping(kA, kB, 0x12345, 1, 3, 1), 0);
  EXPECT_EQ(AddNVMeBootDriveMapping(kA, kB, 5, 0, 4, 0), 0);
  // The refused adds must leave the list as it is, which the count of 2 below confirms.
  EXPECT_EQ(AddNVMeBootDriveMapping(nullptr, kB, 5, 0, 4, 0), 95);
  EXPECT_EQ(AddNVMeBootDeviceToDeviceList(nullptr), 115);
  ASSERT_EQ(CountBootDeviceEntry(g_SDMBootDeviceList), 2u);
  const SDMBootDevice *e = g_SDMBootDeviceList;
  EXPECT_EQ(e->LunID, 0x2345u) << "the low 16 bits of the namespace id";
  // The fourth argument decides this: 1 gives 0xFFFF here, and 0 gives 0 in the second entry.
  EXPECT_EQ(e->ControllerID, 0xFFFF);
  EXPECT_EQ(e->NVMeType, 2);
  EXPECT_EQ(e->Entry, 3u);
  EXPECT_EQ(memcmp(e->TargetPortName, kB, 8), 0);
  EXPECT_EQ(e->Next->ControllerID, 0);
  EXPECT_EQ(e->Next->Next, nullptr);
  PrintNVMeBootDeviceList(g_SDMBootDeviceList);
  FreeSDMBootDeviceList();
}

}  // namespace
