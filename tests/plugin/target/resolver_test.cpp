// Target and LUN identifiers over a hand-made tree: their texts and the
// resolvers' statuses.
#include <gtest/gtest.h>

#include <string>

#include "plugin/target/FCLunCmdsProcessor.h"
#include "plugin/target/FCTargetCmdsProcessor.h"
#include "plugin/target/TargetTreeWalk.h"
#include "tests/fixtures/adapter_tree.h"

namespace {

// Checks that target and LUN identifiers have one exact form and that the resolvers accept nothing
// else. The fixture puts three functions on one adapter: two see a target with the same port name,
// so only the function's own name tells them apart, and the targets of the third cannot be
// resolved. The resolvers find the tree through the global gpAdapterList, which SetUp points at
// tree_ and TearDown puts back. Each table row holds an identifier with the expected status and
// pointer, null for a failure.
class ResolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gpAdapterList;
    gpAdapterList = tree_.list();
    CoreAdapterEntry *a = tree_.AddAdapter("HX3222", "ZSA001");
    port0_ = tree_.AddFunction(tree_.AddPort(a, 1), 0x00);
    port1_ = tree_.AddFunction(tree_.AddPort(a, 2), 0x01);
    // The target added to this function below is in the tree, yet its identifier, the one ending
    // in 99, must give CMD_INVALID_PARAM.
    hidden_ = tree_.AddFunction(tree_.AddPort(a, 3), 0x02, 2);
    shared0_ = tree_.AddTarget(port0_, 0x77, {0, 12});
    shared1_ = tree_.AddTarget(port1_, 0x77, {0});
    // The last argument makes this an NVMe target, whose units are named with _NSID_ instead of
    // _LUN_.
    nvme_ = tree_.AddTarget(port1_, 0x88, {1, 2}, true);
    tree_.AddTarget(hidden_, 0x99, {3});
  }
  void TearDown() override { gpAdapterList = saved_; }
  fixtures::AdapterTree tree_;
  CoreAdapterEntryList *saved_ = nullptr;
  CoreProtocolEntry *port0_, *port1_, *hidden_;
  SDMTarget *shared0_, *shared1_, *nvme_;
};

// The two texts differ only in the last byte of the first name, which follows the number given to
// AddFunction.
const char kT0[] = "FC_21:00:00:1d:7a:ab:00:00_Target_50:0a:1d:00:00:00:00:77";
const char kT1[] = "FC_21:00:00:1d:7a:ab:00:01_Target_50:0a:1d:00:00:00:00:77";

TEST_F(ResolverTest, IdentifierTexts) {
  EXPECT_EQ(targetwalk::TargetIdentifier(port0_, shared0_), kT0);
  // 57 is 3 + 23 + 8 + 23: "FC_", a name, "_Target_" and another name.
  EXPECT_EQ(std::string(kT0).size(), 57u);
  EXPECT_EQ(targetwalk::LunIdentifier(port0_, shared0_, targetwalk::FirstLun(shared0_)->pNext),
            std::string(kT0) + "_LUN_12");
  EXPECT_EQ(targetwalk::LunIdentifier(port1_, nvme_, targetwalk::FirstLun(nvme_)),
            "FC_21:00:00:1d:7a:ab:00:01_Target_50:0a:1d:00:00:00:00:88_NSID_1");
}

TEST_F(ResolverTest, Targets) {
  struct Case {
    std::string id;
    CmdStatus status;
    SDMTarget *target;
  } cases[] = {
      {kT0, 0, shared0_},
      {std::string(kT1) + "", 0, shared1_},
      {"FC_21:00:00:1d:7a:ab:00:02_Target_50:0a:1d:00:00:00:00:99", CMD_INVALID_PARAM, nullptr},
      {"FC_21:00:00:1D:7A:AB:00:00_Target_50:0A:1D:00:00:00:00:77", CMD_INVALID_PARAM, nullptr},
      {"fc_21:00:00:1d:7a:ab:00:00_target_50:0a:1d:00:00:00:00:77", CMD_INVALID_PARAM, nullptr},
      {"FC_21:00:00:1d:7a:ab:00:00_Tgt_50:0a:1d:00:00:00:00:77", CMD_INVALID_PARAM, nullptr},
      {"FC_21:00:00:1d:7a:ab:00:00", CMD_INVALID_PARAM, nullptr},
      {"", CMD_INVALID_PARAM, nullptr},
      {"?", CMD_HELP_REQUESTED, nullptr},
  };
  for (const Case &c : cases) {
    CoreProtocolEntry *entry = nullptr;
    SDMTarget *target = nullptr;
    // Only the first word counts; the extra one must not change the result.
    EXPECT_EQ(FCTargetCmdsProcessor::GetTargetFromTargetString({c.id, "ignored"}, &entry, &target), c.status) << c.id;
    EXPECT_EQ(target, c.target) << c.id;
  }
  CoreProtocolEntry *entry = nullptr;
  SDMTarget *target = nullptr;
  EXPECT_EQ(FCTargetCmdsProcessor::GetTargetFromTargetString({kT1}, &entry, &target), 0);
  EXPECT_EQ(entry, port1_);
  EXPECT_EQ(FCTargetCmdsProcessor::GetTargetFromTargetString({}, &entry, &target), CMD_INVALID_PARAM);
  // Without a list the status is host not found, even for an identifier that resolved in the loop
  // above.
  gpAdapterList = nullptr;
  EXPECT_EQ(FCTargetCmdsProcessor::GetTargetFromTargetString({kT0}, &entry, &target), CMD_HOST_NOT_FOUND);
}

TEST_F(ResolverTest, Luns) {
  const std::string nvme = "FC_21:00:00:1d:7a:ab:00:01_Target_50:0a:1d:00:00:00:00:88";
  // The whole text is compared, not the number: _LUN_012 fails although LUN 12 exists. The NVMe
  // unit 2 is found as _NSID_2 and refused as _LUN_2.
  struct Case {
    std::string id;
    CmdStatus status;
    ZDUAPILun *lun;
  } cases[] = {
      {std::string(kT0) + "_LUN_12", 0, targetwalk::FirstLun(shared0_)->pNext},
      {std::string(kT1) + "_LUN_0", 0, targetwalk::FirstLun(shared1_)},
      {nvme + "_NSID_2", 0, targetwalk::FirstLun(nvme_)->pNext},
      {nvme + "_LUN_2", CMD_INVALID_PARAM, nullptr},
      {std::string(kT0) + "_lun_12", CMD_INVALID_PARAM, nullptr},
      {std::string(kT0) + "_LUN_012", CMD_INVALID_PARAM, nullptr},
      // The start or more than the whole of an existing LUN's identifier.
      {std::string(kT0) + "_LUN_1", CMD_INVALID_PARAM, nullptr},
      {std::string(kT0) + "_LUN_120", CMD_INVALID_PARAM, nullptr},
      {std::string(kT0) + "_LUN_12 ", CMD_INVALID_PARAM, nullptr},
      {std::string(kT0) + "_LUN_", CMD_INVALID_PARAM, nullptr},
      {std::string(kT0) + "_DISK_1", CMD_INVALID_PARAM, nullptr},
      {std::string(kT0), CMD_INVALID_PARAM, nullptr},
      {"FC_21:00:00:1d:7a:ab:00:02_Target_50:0a:1d:00:00:00:00:99_LUN_3", CMD_INVALID_PARAM, nullptr},
      {"/h", CMD_HELP_REQUESTED, nullptr},
  };
  for (const Case &c : cases) {
    ZDUAPILun *lun = nullptr;
    EXPECT_EQ(FCLunCmdsProcessor::GetLunFromLunString({c.id}, &lun), c.status) << c.id;
    EXPECT_EQ(lun, c.lun) << c.id;
  }
}

}  // namespace
