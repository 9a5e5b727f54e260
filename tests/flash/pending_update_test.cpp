// The record of a dual-bank update under way: its bytes, its file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "core/PadmPreference.h"
#include "flash/PendingUpdate.h"
#include "tests/support/sandbox.h"

namespace {

using hbacore::PendingRead;
using hbacore::PendingUpdate;

PendingUpdate Sample() {
  PendingUpdate r;
  r.runningSet = 1;
  r.writtenSet = 2;
  r.regions.push_back({0xD3, std::vector<uint8_t>(64, 0x3D), 1, 0x12345678});
  r.regions.push_back({0xD1, std::vector<uint8_t>(48, 0x1D), 0, 0x9ABCDEF0, true});
  r.memoCode = 0xDF;
  r.memo.assign(32, 0x4D);
  return r;
}

// Offsets of the record's bytes: the header, then 20 bytes per region.
constexpr size_t kCount = 12, kMemoCode = 16, kMemoLength = 20, kEntries = 24, kEntry = 20;

bool Decodes(const std::string &bytes, PendingUpdate *out) {
  return hbacore::DecodePendingUpdate(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), out);
}

TEST(PendingUpdateTest, BytesRoundTripAndAnythingElseIsRefused) {
  const std::string good = hbacore::EncodePendingUpdate(Sample());
  PendingUpdate back;
  ASSERT_TRUE(Decodes(good, &back));
  EXPECT_EQ(back.runningSet, 1);
  EXPECT_EQ(back.writtenSet, 2);
  ASSERT_EQ(back.regions.size(), 2u);
  EXPECT_EQ(back.regions[0].code, 0xD3u);
  EXPECT_EQ(back.regions[1].before, std::vector<uint8_t>(48, 0x1D));
  EXPECT_EQ(back.regions[0].order, 1u);
  EXPECT_EQ(back.regions[0].digest, 0x12345678u);
  EXPECT_EQ(back.regions[1].digest, 0x9ABCDEF0u);
  EXPECT_TRUE(back.regions[1].plainWrite);
  EXPECT_EQ(back.memo, std::vector<uint8_t>(32, 0x4D));
  EXPECT_EQ(hbacore::EncodePendingUpdate(back), good);
  // An update without a switch names no sets.
  PendingUpdate inPlace = Sample();
  inPlace.runningSet = inPlace.writtenSet = 0;
  inPlace.memoCode = 0;
  inPlace.memo.clear();
  ASSERT_TRUE(Decodes(hbacore::EncodePendingUpdate(inPlace), &back));
  EXPECT_EQ(back.writtenSet, 0);
  auto with = [&good](size_t at, char c) {
    std::string b = good;
    b[at] = c;
    return b;
  };
  const struct {
    const char *what;
    std::string bytes;
  } refused[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() - 1)},
      {"a byte more", good + '\0'},
      {"another signature", with(0, 'X')},
      {"an earlier version", with(4, 1)},
      {"set 3 running", with(8, 3)},
      {"set 0 written", with(9, 0)},
      {"a reserved byte set", with(10, 1)},
      {"one region more counted", with(kCount, 3)},
      {"a memo block without its code", with(kMemoCode, 0)},
      {"a memo block code without bytes", with(kMemoLength, 0)},
      {"a region named twice", with(kEntries + kEntry, char(0xD3))},
      {"a write order used twice", with(kEntries + kEntry + 8, 1)},
      {"an unknown write call", with(kEntries + 16, 2)},
  };
  for (const auto &c : refused) {
    PendingUpdate out = Sample();
    EXPECT_FALSE(Decodes(c.bytes, &out)) << c.what;
    EXPECT_EQ(out.regions.size(), 2u) << c.what << ": the record changed";
  }
}

class PendingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(HBA_SANDBOX_WORK) + "/" + info->test_suite_name() + "-" + info->name();
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_ + "/tmp"});
    saved_ = PADMGetInstallationDir();
    PADMSetInstallationDir(dir_.c_str(), static_cast<int>(dir_.size() + 1));
    memset(&device_, 0, sizeof device_);
    memcpy(device_.DeviceNodeProperty + 120, "SV/../x y", 9);
  }
  void TearDown() override { PADMSetInstallationDir(saved_.c_str(), static_cast<int>(saved_.size() + 1)); }
  std::string dir_, saved_;
  SDMDevice device_;
};

TEST_F(PendingFileTest, SavedWholeOwnerOnlyAndGoneOnceCleared) {
  const std::string path = hbacore::PendingUpdatePath(&device_);
  EXPECT_EQ(path, dir_ + "/tmp/inplace-SV____x_y.pending");
  PendingUpdate r;
  EXPECT_EQ(hbacore::LoadPendingUpdate(&device_, 1 << 20, &r), PendingRead::kNone);
  ASSERT_TRUE(hbacore::SavePendingUpdate(&device_, Sample()));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(hbacore::LoadPendingUpdate(&device_, 1 << 20, &r), PendingRead::kFound);
  EXPECT_EQ(hbacore::EncodePendingUpdate(r), hbacore::EncodePendingUpdate(Sample()));
  // Larger than the flash could hold: not read.
  EXPECT_EQ(hbacore::LoadPendingUpdate(&device_, 64, &r), PendingRead::kUnusable);
  EXPECT_TRUE(hbacore::ClearPendingUpdate(&device_));
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  EXPECT_TRUE(hbacore::ClearPendingUpdate(&device_));
  // A link or a folder at the path is not a record.
  ASSERT_EQ(symlink("/etc/passwd", path.c_str()), 0);
  EXPECT_EQ(hbacore::LoadPendingUpdate(&device_, 1 << 20, &r), PendingRead::kUnusable);
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  EXPECT_EQ(hbacore::LoadPendingUpdate(&device_, 1 << 20, &r), PendingRead::kUnusable);
  EXPECT_FALSE(hbacore::SavePendingUpdate(&device_, Sample()));
}

// Each write the update is about to make is noted in the saved record in
// place: its order and the digest of what it writes.
TEST_F(PendingFileTest, AWriteIsNotedInTheSavedRecord) {
  PendingUpdate r = Sample();
  r.regions[0].order = 0;
  ASSERT_TRUE(hbacore::SavePendingUpdate(&device_, r));
  ASSERT_TRUE(hbacore::NotePendingWrite(&device_, 1, 1, 0x0BADF00D));
  ASSERT_TRUE(hbacore::NotePendingWrite(&device_, 0, 2, 0x600DCAFE));
  PendingUpdate back;
  ASSERT_EQ(hbacore::LoadPendingUpdate(&device_, 1 << 20, &back), PendingRead::kFound);
  EXPECT_EQ(back.regions[0].order, 2u);
  EXPECT_EQ(back.regions[0].digest, 0x600DCAFEu);
  EXPECT_EQ(back.regions[1].order, 1u);
  EXPECT_EQ(back.regions[1].digest, 0x0BADF00Du);
  EXPECT_EQ(back.regions[1].before, r.regions[1].before);
  // A record at the name is never replaced by another.
  EXPECT_FALSE(hbacore::SavePendingUpdate(&device_, Sample()));
  ASSERT_TRUE(hbacore::ClearPendingUpdate(&device_));
  EXPECT_FALSE(hbacore::NotePendingWrite(&device_, 0, 3, 0));
}

// A file at the record's name that is no usable record is renamed aside as
// it is (a link or a folder never followed, a FIFO never opened), named on
// standard error, and nothing else happens: the name is free for the next
// update's record.
TEST_F(PendingFileTest, AnUnusableRecordIsSetAside) {
  const std::string path = hbacore::PendingUpdatePath(&device_);
  const std::string good = hbacore::EncodePendingUpdate(Sample());
  auto file = [&path](const std::string &bytes, mode_t mode) {
    std::ofstream(path, std::ios::binary) << bytes;
    chmod(path.c_str(), mode);
  };
  const struct {
    const char *what;
    std::function<void()> make;
    mode_t kind;
  } cases[] = {
      {"truncated", [&] { file(good.substr(0, good.size() - 3), 0600); }, S_IFREG},
      {"foreign", [&] { file(std::string(good.size(), 'x'), 0600); }, S_IFREG},
      {"readable by others", [&] { file(good, 0644); }, S_IFREG},
      {"with a second name", [&] { file(good, 0600); link(path.c_str(), (path + ".2").c_str()); }, S_IFREG},
      {"larger than the flash", [&] { file(good + std::string(1 << 16, 0), 0600); }, S_IFREG},
      {"a link to a record", [&] { file(good, 0600); rename(path.c_str(), (path + ".2").c_str());
                                   symlink((path + ".2").c_str(), path.c_str()); }, S_IFLNK},
      {"a FIFO", [&] { mkfifo(path.c_str(), 0600); }, S_IFIFO},
      {"a folder", [&] { mkdir(path.c_str(), 0700); }, S_IFDIR},
  };
  const std::vector<hbacore::RegionEntry> layout = {{0xD3, 64}, {0xD1, 48}, {0xDF, 32}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    hbatest::runCommand({"/bin/rm", "-rf", dir_ + "/tmp"});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_ + "/tmp"});
    c.make();
    testing::internal::CaptureStderr();
    EXPECT_EQ(hbacore::SettlePendingUpdate(&device_, layout), hbacore::Settled::kSetAside);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot be used; it is kept as " + path + ".unusable."), std::string::npos) << err;
    struct stat st;
    EXPECT_NE(lstat(path.c_str(), &st), 0) << "still at its name";
    ASSERT_EQ(lstat((path + ".unusable").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
    // Nothing left to settle, nothing said again.
    testing::internal::CaptureStderr();
    EXPECT_EQ(hbacore::SettlePendingUpdate(&device_, layout), hbacore::Settled::kNone);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(hbacore::SavePendingUpdate(&device_, Sample()));
  }
  // A second file set aside takes a name of its own.
  ASSERT_TRUE(hbacore::ClearPendingUpdate(&device_));
  file("x", 0600);
  testing::internal::CaptureStderr();
  EXPECT_EQ(hbacore::SettlePendingUpdate(&device_, layout), hbacore::Settled::kSetAside);
  testing::internal::GetCapturedStderr();
  struct stat st;
  EXPECT_EQ(lstat((path + ".unusable.1").c_str(), &st), 0);
}

// A named temporary of the record (written where the folder has no unnamed
// files) whose writer was killed before the rename is removed by the next
// writer of that adapter's record; others' files stay.
TEST_F(PendingFileTest, ATemporaryLeftByAKilledWriterIsRemoved) {
  const std::string tmp = dir_ + "/tmp/";
  std::ofstream(tmp + ".inplace-SV____x_y.Ab12Cd") << "half";
  std::ofstream(tmp + ".inplace-OTHER.Ab12Cd") << "another adapter's";
  ASSERT_TRUE(hbacore::SavePendingUpdate(&device_, Sample()));
  EXPECT_NE(access((tmp + ".inplace-SV____x_y.Ab12Cd").c_str(), F_OK), 0);
  EXPECT_EQ(access((tmp + ".inplace-OTHER.Ab12Cd").c_str(), F_OK), 0);
}

}  // namespace
