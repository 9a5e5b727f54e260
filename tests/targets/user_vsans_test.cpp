// The user VSAN list: creation, priorities, binding and unbinding of virtual
// port ids, the displays and the engine's VSAN argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreConsole.h"
#include "output/EngineServices.h"
#include "targets/UserLists.h"
#include "targets/UserVsans.h"
#include "targets/VPortRequest.h"

namespace {

std::vector<std::string> g_lines;

struct UserVsans : ::testing::Test {
  void SetUp() override {
    FreeUservSANList();
    g_lines.clear();
    CoreSetPrintSink([](const char *l) { g_lines.emplace_back(l); });
  }
  void TearDown() override {
    CoreSetPrintSink(nullptr);
    FreeUservSANList();
  }
  // A port id list of 126 slots holding the given ids first, -1 after.
  static std::vector<int32_t> Ids(std::initializer_list<int32_t> ids) {
    std::vector<int32_t> v(ids);
    v.resize(user_vsans::kSlots, -1);
    return v;
  }
  static std::string Bound(int32_t vsan) {
    std::string out;
    for (const UserVSANEntry *e = GetUserVSANList(); e; e = e->next)
      if (e->VsanId == vsan)
        for (int32_t s : e->BoundVportIds)
          if (s != -1) out += std::to_string(s) + " ";
    return out;
  }
};

TEST_F(UserVsans, CreationAndPriorities) {
  CreateUservSANs();
  CreateUservSANs();  // the ids exist: nothing added
  std::string list;
  for (const UserVSANEntry *e = GetUserVSANList(); e; e = e->next) {
    list += std::to_string(e->VsanId) + "/" + std::to_string(e->Qos) + " ";
    for (int32_t s : e->BoundVportIds) ASSERT_EQ(s, -1);
  }
  EXPECT_EQ(list, "0/0 1/0 2/1 3/1 4/2 5/2 6/3 ");
  EXPECT_EQ(GetTotalvSANCount(), 7);
  struct Case {
    int32_t id, qos;
    uint32_t cmd;
    int status;
  } cases[] = {{1, 8, 2, -1}, {128, 0, 1, -1}, {9, 5, 2, 0}, {9, 6, 2, 0}, {9, 7, 1, 0}, {9, 0, 3, 288}, {9, 0, 6, 288}};
  for (const Case &c : cases) EXPECT_EQ(AddUserVSANParameters(c.id, c.qos, nullptr, c.cmd), c.status) << c.id;
  EXPECT_EQ(DoesVSANExist(9), 1);
  EXPECT_EQ(DoesVSANExist(128), 0);
  EXPECT_EQ(GetUserVSANList()->next->next->next->next->next->next->next->Qos, 6);
}

TEST_F(UserVsans, BindAndUnbind) {
  ASSERT_EQ(AddUserVSANParameters(3, 1, nullptr, 1), 0);
  struct Case {
    const char *what;
    uint32_t cmd;
    std::vector<int32_t> ids;
    int status;
    std::string bound;
  } cases[] = {
      {"bind two, skipping free slots", 4, {5, -1, 7}, 0, "5 7 "},
      {"a bound id stops the binding of later ones", 4, {8, 7, 9}, 290, "5 7 8 "},
      {"nothing listed", 4, {}, 288, "5 7 8 "},
      {"unbind the first listed id only", 5, {-1, 7, 5}, 0, "5 8 "},
      {"unbind an unbound id", 5, {7}, 289, "5 8 "},
      {"the freed slot is reused", 4, {10}, 0, "5 10 8 "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> ids = c.ids;
    ids.resize(user_vsans::kSlots, -1);
    EXPECT_EQ(AddUserVSANParameters(3, 1, ids.data(), c.cmd), c.status);
    EXPECT_EQ(Bound(3), c.bound);
  }
  // A full list ends the binding.
  std::vector<int32_t> many(user_vsans::kSlots);
  for (int i = 0; i < user_vsans::kSlots; ++i) many[i] = 100 + i;
  EXPECT_EQ(AddUserVSANParameters(3, 1, many.data(), 4), 0);
  EXPECT_EQ(Bound(3).substr(0, 16), "5 10 8 100 101 1");
  EXPECT_EQ(Bound(3).find("223 "), std::string::npos);  // the last three found no slot
}

TEST_F(UserVsans, Displays) {
  ASSERT_EQ(AddUserVSANParameters(2, 4, nullptr, 1), 0);
  ASSERT_EQ(AddUserVSANParameters(6, 1, nullptr, 1), 0);
  std::vector<int32_t> ids = Ids({11, 12});
  ASSERT_EQ(AddUserVSANParameters(6, 1, ids.data(), 4), 0);
  EXPECT_EQ(DisplayUservSANInfo(6), 0);
  EXPECT_EQ(g_lines, (std::vector<std::string>{"VF (2), QoS 4", "VF (6), QoS 1", "Bound to vPort 11",
                                               "Bound to vPort 12"}));
  g_lines.clear();
  EXPECT_EQ(ListAllvSANs(), 0);
  EXPECT_EQ(g_lines, (std::vector<std::string>{"VF (2), QoS 4", "No Bound vPorts", "VF (6), QoS 1",
                                               "Bound to vPort 11", "Bound to vPort 12"}));
  g_lines.clear();
  EXPECT_EQ(DisplayUservSANInfo(40), 0);
  EXPECT_EQ(g_lines.back(), "No Bound vPorts");
  EXPECT_EQ(PrintVSANInfo(nullptr), -1);
}

TEST_F(UserVsans, VsanArgument) {
  UserVPortOption option{};
  g_UserVPortOption = &option;
  struct Case {
    uint32_t cmd;
    const char *text;
    int status;
  } cases[] = {{4, "127", 0}, {5, "12", 0}, {4, "128", -1}, {4, "1x", -1},
               {4, "-1", -1}, {3, "ALL", 0}, {3, "40", 0},  {3, "all1", -1}, {7, "x", 0}};
  for (const Case &c : cases) EXPECT_EQ(ParseVSANParameters(c.cmd, c.text), c.status) << c.cmd << " " << c.text;
  EXPECT_EQ(option.VsanNumber, 12);
  EXPECT_EQ(bAllVF, 1);
  EXPECT_EQ(g_vSANNumber, 40);
  g_UserVPortOption = nullptr;
  EXPECT_EQ(ParseVSANParameters(4, "3"), -1);
  bAllVF = 0;
}

}  // namespace
