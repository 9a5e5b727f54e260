// The record of a dual-bank update under way: its bytes, its file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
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
  r.regions.push_back({0xD3, std::vector<uint8_t>(64, 0x3D)});
  r.regions.push_back({0xD1, std::vector<uint8_t>(48, 0x1D)});
  return r;
}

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
      {"another version", with(4, 2)},
      {"set 3 running", with(8, 3)},
      {"set 0 written", with(9, 0)},
      {"a reserved byte set", with(10, 1)},
      {"one region more counted", with(12, 3)},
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
  EXPECT_EQ(path, dir_ + "/tmp/dualbank-SV____x_y.pending");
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

}  // namespace
