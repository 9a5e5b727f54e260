// What the records of interrupted updates share on the host: the look at
// their folder, the names set aside and ended, and the adapters noted as
// holding part of an update, named once per initialisation.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "core/UpdateRecords.h"
#include "tests/support/sandbox.h"

namespace {

class UpdateRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = hbatest::FreshTestFolder("tmp");
    saved_ = PADMGetInstallationDir();
    PADMSetInstallationDir(dir_.c_str(), static_cast<int>(dir_.size() + 1));
    for (SDMDevice *d : {&a_, &b_}) memset(d, 0, sizeof *d);
    memcpy(a_.DeviceNodeProperty + 120, "SA", 2);
    memcpy(b_.DeviceNodeProperty + 120, "SB", 2);
  }
  void TearDown() override { PADMSetInstallationDir(saved_.c_str(), static_cast<int>(saved_.size() + 1)); }
  std::string tmp(const std::string &name) const { return dir_ + "/tmp/" + name; }
  static bool There(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }
  // What a note writes on standard error.
  static std::string Noted(const SDMDevice *d, const std::string &path, const std::string &line) {
    testing::internal::CaptureStderr();
    hbacore::NoteIncompleteUpdate(d, path, line);
    return testing::internal::GetCapturedStderr();
  }
  std::string dir_, saved_;
  SDMDevice a_, b_;
};

// The listing counts records and records set aside, not what an ended
// update left nor anything else; set aside, a file takes the first free
// name of its own.
TEST_F(UpdateRecordsTest, TheListingCountsRecordsAndWhatIsSetAside) {
  const std::string record = tmp("inplace-SA.pending");
  EXPECT_FALSE(hbacore::ListUpdateRecords());
  std::ofstream(tmp("inplace-SA.pending.ended")) << "x";
  std::ofstream(tmp("BootConfigExt_FC_21")) << "x";
  std::ofstream(tmp("inplace-SA.pending.unusable.x")) << "x";
  EXPECT_FALSE(hbacore::ListUpdateRecords());
  std::ofstream(record) << "1";
  EXPECT_TRUE(hbacore::ListUpdateRecords());
  EXPECT_EQ(hbacore::SetAsideRecord(record), record + ".unusable");
  std::ofstream(record) << "2";
  EXPECT_EQ(hbacore::SetAsideRecord(record), record + ".unusable.1");
  EXPECT_EQ(hbacore::SetAsideFrom(record), (std::vector<std::string>{record + ".unusable", record + ".unusable.1"}));
  EXPECT_TRUE(hbacore::SetAsideRecord(record).empty()) << "nothing at the name";
  unlink(record.c_str());
  // Set aside only: the folder still counts.
  EXPECT_TRUE(hbacore::ListUpdateRecords());
  EXPECT_EQ(hbacore::SetAsideFrom(record).size(), 2u);
  EXPECT_TRUE(hbacore::SetAsideFrom(tmp("inplace-S.pending")).empty()) << "another record's name is a prefix";
}

// An adapter is named once per initialisation, whatever else is noted of
// it; another adapter is named on its own. The note holds until the
// update of its record ends, which moves what was set aside to a name no
// command counts (the first one replaced when ten are taken).
TEST_F(UpdateRecordsTest, AnAdapterIsNamedOnceUntilItsUpdateEnds) {
  const std::string record = tmp("inplace-SA.pending"), other = tmp("nvmeboot-5341.pending");
  hbacore::ListUpdateRecords();
  EXPECT_FALSE(hbacore::HoldsIncompleteUpdate(&a_));
  EXPECT_EQ(Noted(&a_, record, "first"), "first\n");
  EXPECT_EQ(Noted(&a_, other, "second"), "");
  EXPECT_EQ(Noted(&b_, record, "third"), "third\n");
  EXPECT_TRUE(hbacore::HoldsIncompleteUpdate(&a_));
  hbacore::ListUpdateRecords();  // the next command
  EXPECT_FALSE(hbacore::HoldsIncompleteUpdate(&a_));
  EXPECT_EQ(Noted(&a_, record, "again"), "again\n");
  EXPECT_EQ(Noted(&a_, other, "other"), "");

  std::ofstream(record) << "1";
  ASSERT_EQ(hbacore::SetAsideRecord(record), record + ".unusable");
  std::ofstream(other) << "2";
  ASSERT_EQ(hbacore::SetAsideRecord(other), other + ".unusable");
  hbacore::EndIncompleteUpdate(&a_, record);
  EXPECT_FALSE(There(record + ".unusable"));
  EXPECT_TRUE(There(record + ".ended"));
  EXPECT_TRUE(There(other + ".unusable")) << "another record's";
  EXPECT_TRUE(hbacore::HoldsIncompleteUpdate(&a_)) << "its note of the other record stays";
  hbacore::EndIncompleteUpdate(&a_, other);
  EXPECT_FALSE(hbacore::HoldsIncompleteUpdate(&a_));
  EXPECT_FALSE(hbacore::ListUpdateRecords());
  for (int n = 1; n < 10; ++n) std::ofstream(record + ".ended." + std::to_string(n)) << n;
  std::ofstream(record + ".unusable") << "last";
  hbacore::EndIncompleteUpdate(&a_, record);
  EXPECT_FALSE(There(record + ".unusable"));
  std::ifstream ended(record + ".ended");
  std::string held;
  ended >> held;
  EXPECT_EQ(held, "last");
}

// What the registered settles were asked, in order.
std::vector<std::string> gSettled;

std::string SerialOf(const SDMDevice *d) {
  return std::string(reinterpret_cast<const char *>(d->DeviceNodeProperty + 120), 2);
}

// At the start of a command every kind registered settles on one port of
// each adapter, in the order of the kinds; a record name two adapters have
// (by a kind's path) or an adapter of two boards is shared; with no record
// in the folder the kinds are told so.
TEST_F(UpdateRecordsTest, EveryKindSettlesOnOnePortOfEachAdapter) {
  hbacore::RegisterRecordSettle(
      hbacore::RecordKind::kFlashUpdate,
      {[](SDMDevice *port, bool shared, bool listed) {
         gSettled.push_back("flash " + SerialOf(port) + (shared ? " shared" : "") + (listed ? " listed" : ""));
       },
       [](const SDMDevice *) { return std::string("one name"); }});
  hbacore::RegisterRecordSettle(
      hbacore::RecordKind::kNVMeBootCommit,
      {[](SDMDevice *port, bool shared, bool listed) {
         gSettled.push_back("nvme " + SerialOf(port) + (shared ? " shared" : "") + (listed ? " listed" : ""));
       },
       nullptr});
  SDMDevice second;  // a second port of the first adapter, on its board
  memcpy(&second, &a_, sizeof second);
  SDMDeviceList list = {3, &a_, &b_};
  a_.next = &second;
  second.next = &b_;
  b_.next = nullptr;

  hbacore::SettleLeftRecordsAtStart(&list);
  EXPECT_EQ(gSettled, (std::vector<std::string>{"flash SA", "nvme SA", "flash SB", "nvme SB"}));

  gSettled.clear();
  std::ofstream(tmp("x.pending")) << "1";
  second.DeviceChipProperty[8] = 7;  // the second port is of another board with the same serial number
  hbacore::SettleLeftRecordsAtStart(&list);
  EXPECT_EQ(gSettled, (std::vector<std::string>{"flash SA shared listed", "nvme SA shared listed",
                                                "flash SB shared listed", "nvme SB listed"}));
}

}  // namespace
