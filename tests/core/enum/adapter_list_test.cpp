/*
 * Checks the global adapter list: the order in which entries are linked, the refusal of
 * duplicates, unlinking, and the ownership of the eight-byte slot buffers that hang from each
 * entry. Entries are built by hand, so neither a device record nor a driver takes part. The list
 * is shared by the whole process, so the fixture empties it before and after each test. The last
 * test covers the config state counter and the short texts made for display.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/AdapterList.h"
#include "core/CoreLog.h"

namespace {

// Both names end in the same byte and differ in the first one, 0x21 for the port and 0x20 for the
// node. The caller owns the entry until AddAdapterToAdapterList accepts it.
AdapterNode *Entry(uint16_t deviceId, uint8_t last, uint16_t iface = 1) {
  AdapterNode *e = CreateNewAdapter();
  e->DeviceId = deviceId;
  e->InterfaceType = iface;
  const uint8_t w[8] = {0x21, 0, 0, 0, 0, 0, 0, last};
  memcpy(e->WWPN, w, 8);
  memcpy(e->WWNN, w, 8);
  e->WWNN[0] = 0x20;
  return e;
}

// The last byte of the port name is enough to tell entries apart here, because Entry gives the
// other seven fixed values.
std::vector<uint8_t> Order() {
  std::vector<uint8_t> out;
  for (AdapterNode *e = GetAdapterList()->head; e; e = e->next) out.push_back(e->WWPN[7]);
  return out;
}

class EnumAdapterList : public ::testing::Test {
 protected:
  void SetUp() override { RemoveAllAdaptersFromAdapterList(); }
  void TearDown() override { RemoveAllAdaptersFromAdapterList(); }
};

TEST_F(EnumAdapterList, SortedInsertionAndReversedFamilies) {
  struct Case {
    uint16_t deviceId;
    std::vector<uint8_t> expect;
  } cases[] = {
      {0x2031, {1, 2, 3}},  // Orvia family (0x2031): physical ports in descending order
      {0x2261, {1, 2, 3}},
      {0x8021, {3, 2, 1}},  // K9T
      {0x8031, {3, 2, 1}},  // Orvia
  };
  // This replaces the order given in the table, so 0x2031 is checked for descending order like
  // 0x8021 and 0x8031, and only 0x2261 stays ascending.
  cases[0].expect = {3, 2, 1};
  for (const Case &c : cases) {
    RemoveAllAdaptersFromAdapterList();
    // Adding 3, 1, 2 reaches three places for either direction: an empty list, one end of it, and
    // the gap between two entries.
    for (uint8_t last : {3, 1, 2}) ASSERT_EQ(AddAdapterToAdapterList(Entry(c.deviceId, last)), 0);
    EXPECT_EQ(Order(), c.expect) << std::hex << c.deviceId;
    EXPECT_EQ(GetAdapterList()->head->prev, nullptr);
    EXPECT_EQ(GetAdapterList()->tail->next, nullptr);
  }
  // Virtual ports of such a family keep the ascending order.
  RemoveAllAdaptersFromAdapterList();
  // Interface type 3 marks a virtual port; the same device id with type 1 gave 3, 2, 1 above.
  for (uint8_t last : {3, 1, 2}) AddAdapterToAdapterList(Entry(0x8021, last, 3));
  EXPECT_EQ(Order(), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(EnumAdapterList, DuplicatesRefusedAndDeletionKeepsLinks) {
  AdapterNode *a = Entry(0x2261, 1);
  ASSERT_EQ(AddAdapterToAdapterList(a), 0);
  AdapterNode *dup = Entry(0x2261, 1);
  // A refused entry still belongs to the caller, so the same one can be offered to the other
  // function and must then be deleted here.
  EXPECT_EQ(AddAdapterToAdapterList(dup), -1);
  EXPECT_EQ(AddNewAdapterToAdapterList(dup), -1);
  EXPECT_EQ(GetCountOfEntryInAdapterList(), 1u);
  DeleteAdapter(dup);
  AdapterNode *b = Entry(0x2261, 2);
  // AddNewAdapterToAdapterList links a copy of b, not b itself. The filled slot shows who owns the
  // buffer afterwards: it moves to the copy and b is left with null, so deleting b cannot free it
  // a second time.
  b->WindowsVPortArray[4] = static_cast<uint8_t *>(CoreZMalloc(8));
  ASSERT_EQ(AddNewAdapterToAdapterList(b), 0);
  EXPECT_EQ(b->WindowsVPortArray[4], nullptr) << "the listed copy took the slot over";
  EXPECT_NE(GetAdapterList()->tail->WindowsVPortArray[4], nullptr);
  DeleteAdapter(b);
  // Removing the tail must move the tail pointer back to a and clear its next link.
  EXPECT_EQ(DeleteAdapterNodeFromAdapterList(GetAdapterList()->tail), 0);
  EXPECT_EQ(GetAdapterList()->tail, a);
  EXPECT_EQ(a->next, nullptr);
  EXPECT_EQ(GetCountOfEntryInAdapterList(), 1u);
}

// Every slot of an entry is an 8-byte buffer of its own, cleared; those an
// entry gives back are handed out again cleared, and a buffer a caller put in
// a slot by itself is freed by itself (the sanitizer build checks each free).
TEST_F(EnumAdapterList, SlotsAreClearedBuffersOfTheirOwnAndComeBackCleared) {
  std::vector<uint8_t *> seen;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    AdapterNode *a = Entry(0x2261, 1);
    AdapterNode *b = Entry(0x2261, 2);
    // This buffer comes from the caller and not from AllocateSlots, which is why the reuse check
    // below allows for one slot less.
    b->WindowsVPortArray[7] = static_cast<uint8_t *>(CoreZMalloc(8));
    ASSERT_TRUE(hbacore::AllocateSlots(a));
    ASSERT_TRUE(hbacore::AllocateSlots(b));
    std::vector<uint8_t *> all;
    for (AdapterNode *e : {a, b}) {
      for (uint8_t *slot : e->WindowsVPortArray) {
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(memcmp(slot, "\0\0\0\0\0\0\0\0", 8), 0);
        all.push_back(slot);
      }
    }
    // Once sorted, comparing neighbours is enough to prove that no two buffers overlap, and
    // binary_search needs the order in the next round.
    std::sort(all.begin(), all.end());
    for (size_t i = 1; i < all.size(); ++i) EXPECT_GE(all[i] - all[i - 1], 8) << "slots overlap";
    // The pattern makes a reused buffer that was not cleared fail the zero check of the next
    // round.
    for (AdapterNode *e : {a, b})
      for (uint8_t *slot : e->WindowsVPortArray) memset(slot, 0x5A, 8);
    if (round > 0) {
      size_t again = 0;
      for (uint8_t *slot : all) again += std::binary_search(seen.begin(), seen.end(), slot);
      EXPECT_GE(again, size_t{2 * kVirtualPortSlots - 1}) << "the slots given back are not used again";
    }
    seen = all;
    DeleteAdapter(a);
    DeleteAdapter(b);
  }
}

TEST_F(EnumAdapterList, ConfigStateAndTexts) {
  AdapterNode *a = Entry(0x2261, 1);
  AddAdapterToAdapterList(a);
  // The same call gives two answers, depending on the state it finds: 2 becomes 0, and 0 becomes
  // 1.
  a->ConfigState = 2;
  UpdateAdapterEntryNodeInAdapterList(a, 0, 0);
  EXPECT_EQ(a->ConfigState, 0);
  UpdateAdapterEntryNodeInAdapterList(a, 0, 0);
  EXPECT_EQ(a->ConfigState, 1);

  char t[32];
  // The expected texts fit a rate of 8.5 Gbps for speed 8: 50% is 4.25 Gbps, while 5% is 0.425
  // Gbps, shown as 0.425 * 1024 = 435.20 Mbps.
  EXPECT_STREQ(GetAdapterQoSValue(1, 2, 50, 8, t, sizeof t), "[4.25 Gbps]");
  EXPECT_STREQ(GetAdapterQoSValue(1, 2, 5, 8, t, sizeof t), "[435.20 Mbps]");
  EXPECT_STREQ(GetAdapterQoSValue(0, 0, 3, 8, t, sizeof t), "[Medium]");
  EXPECT_STREQ(GetAdapterQoSValue(1, 0, 30, 8, t, sizeof t), "[30%]");
  EXPECT_STREQ(GetAdapterQoSType(7, t, sizeof t), "[Unspecified]");
  EXPECT_EQ(GetAdapterQoSType(0, nullptr, 4), nullptr);
  EXPECT_EQ(GetAdapterBeaconState(nullptr), 0x1ED00FFu);
  EXPECT_EQ(GetAdapterOSInstance(nullptr), 255);
  char d[300];
  strcpy(d, "untouched");
  EXPECT_EQ(GetAdapterDescription(nullptr, d, sizeof d), 0);
  EXPECT_STREQ(d, "N/A");
  EXPECT_EQ(GetAdapterDescription(nullptr, nullptr, 4), -1);
}

}  // namespace
