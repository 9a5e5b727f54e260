// The binding lists and target-id allocation on their own, without a host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "targets/BindingList.h"

namespace {

struct Key {
  uint8_t node[8];
  uint8_t port[8];
  uint8_t id[3];
};

// Targets 0..n: node 50..n0, port 50..n1, port id 01 00 n.
Key K(uint8_t n) {
  return Key{{0x50, 6, 0, 0, 0, 0, n, 0}, {0x50, 6, 0, 0, 0, 0, n, 1}, {1, 0, n}};
}

// "<target>:<id>" per item, in list order.
std::string Ids(const TargetItem *head) {
  std::string out;
  for (const TargetItem *i = head; i; i = i->next)
    out += std::to_string(i->NodeName[6]) + ":" + std::to_string(i->TargetId) + " ";
  return out;
}

void FreeCommandLine() {
  while (TargetItem *i = g_cmdtargetitemlist) {
    g_cmdtargetitemlist = i->next;
    delete i;
  }
}

struct BindingListTest : ::testing::Test {
  void TearDown() override {
    FreeTargetItemList();
    FreeCommandLine();
    FreeUsedTargetIDList();
  }
};

TEST_F(BindingListTest, CommandLineList) {
  struct Step {
    uint8_t target;
    uint16_t id;
    int keepId;
    int status;
  };
  struct Case {
    const char *what;
    std::vector<Step> steps;
    const char *list;
  } cases[] = {
      {"keep-id 0 replaces the id", {{1, 3, 0, 0}, {1, 7, 0, 0}}, "1:7 "},
      {"keep-id 1 keeps the id", {{1, 3, 0, 0}, {1, 7, 1, 0}}, "1:3 "},
      {"another target with a taken id", {{1, 3, 0, 0}, {2, 3, 0, 110}}, "1:3 "},
      {"an earlier holder of the id wins over the target itself", {{1, 3, 0, 0}, {2, 4, 0, 0}, {2, 3, 0, 110}},
       "1:3 2:4 "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FreeCommandLine();
    for (const Step &s : c.steps) {
      Key k = K(s.target);
      EXPECT_EQ(AddTargetItemToList(k.node, k.port, k.id, s.id, s.keepId), s.status);
    }
    EXPECT_EQ(Ids(g_cmdtargetitemlist), c.list);
  }
}

TEST_F(BindingListTest, BindingListAddSwapDelete) {
  Key a = K(1), b = K(2), c = K(3);
  ASSERT_EQ(AddNewEntryToTargetItemList(a.node, a.port, a.id, 0, 1), 0);
  ASSERT_EQ(AddNewEntryToTargetItemList(b.node, b.port, b.id, 1, 1), 0);
  // A's id to B's: the two swap.
  ASSERT_EQ(AddNewEntryToTargetItemList(a.node, a.port, a.id, 1, 1), 0);
  EXPECT_EQ(Ids(g_headtargetitemlist), "1:1 2:0 ");
  // A new target whose id an unrelated target holds.
  EXPECT_EQ(AddNewEntryToTargetItemList(c.node, c.port, c.id, 0, 1), 110);
  // One sharing the holder's node name is not blocked; the check finds it.
  Key sharing = c;
  memcpy(sharing.node, b.node, 8);
  ASSERT_EQ(AddNewEntryToTargetItemList(sharing.node, sharing.port, sharing.id, 0, 1), 0);
  EXPECT_EQ(Ids(g_headtargetitemlist), "1:1 2:0 2:0 ");
  SDMDevice device{};
  EXPECT_EQ(checkForInvalidAndDuplicateID(&device), 110);
  EXPECT_EQ(checkForInvalidAndDuplicateID(nullptr), 8);
  // Removal reports the position; a target not listed is told apart.
  EXPECT_EQ(DeleteEntryInTargetItemList(sharing.node, sharing.port, sharing.id, 0), 2);
  EXPECT_EQ(DeleteEntryInTargetItemList(a.node, a.port, a.id, 0), 0);
  EXPECT_EQ(DeleteEntryInTargetItemList(a.node, a.port, a.id, 0), -1);
  EXPECT_EQ(Ids(g_headtargetitemlist), "2:0 ");
  // By port id only the port id counts.
  Key moved = K(9);
  memcpy(moved.id, b.id, 3);
  EXPECT_EQ(FindLocationInTargetItemList(moved.node, moved.port, moved.id, 0, 0), 0);
  EXPECT_EQ(FindLocationInTargetItemList(moved.node, moved.port, moved.id, 0, 1), -1);
}

TEST_F(BindingListTest, IdCheckBeforeSaving) {
  SDMDevice device{};
  struct Case {
    std::vector<uint16_t> ids;
    int status;
  } cases[] = {
      {{}, 0},         {{254, 0}, 0},      {{255}, 111},        {{0, 255}, 111},
      {{5, 5}, 110},   {{300, 1, 1}, 111}, {{1, 1, 300}, 110},
  };
  for (const Case &c : cases) {
    FreeTargetItemList();
    uint8_t n = 0;
    for (uint16_t id : c.ids) {
      Key k = K(++n);
      ASSERT_EQ(AddConfiguredTargetItemToList(k.node, k.port, k.id, id), 0);
    }
    EXPECT_EQ(checkForInvalidAndDuplicateID(&device), c.status) << Ids(g_headtargetitemlist);
  }
}

TEST_F(BindingListTest, Allocation) {
  // Nothing taken: 0, not recorded.
  EXPECT_EQ(GetAvailableIDFromTargetItemList(0, 254), 0);
  EXPECT_EQ(isUniqueTargetID(0), 1);
  for (int id = 0; id < 5; ++id) ASSERT_EQ(AddIDToUsedIDList(id), 0);
  EXPECT_EQ(AddIDToUsedIDList(3), 110);
  EXPECT_EQ(GetAvailableIDFromTargetItemList(0, 254), 5);
  EXPECT_EQ(isUniqueTargetID(5), 1);
  EXPECT_EQ(GenRandomTargetID(254), 5);
  EXPECT_EQ(isUniqueTargetID(5), 0);
  // Every id up to 254 taken: no id rather than a taken one.
  for (int id = 6; id <= 254; ++id) ASSERT_EQ(AddIDToUsedIDList(id), 0);
  EXPECT_EQ(GetAvailableIDFromTargetItemList(0, 254), -1);
  EXPECT_EQ(GenRandomTargetID(0), 0);
  // The binding list's ids as taken ones.
  FreeUsedTargetIDList();
  Key a = K(1), b = K(2);
  AddConfiguredTargetItemToList(a.node, a.port, a.id, 0);
  AddConfiguredTargetItemToList(b.node, b.port, b.id, 2);
  EXPECT_EQ(AddIDFromTargetItemList(), 2);
  EXPECT_EQ(GetAvailableIDFromTargetItemList(0, 254), 1);
  FreeTargetItemList();
  EXPECT_EQ(AddIDFromTargetItemList(), 0xFFFF);
}

}  // namespace
