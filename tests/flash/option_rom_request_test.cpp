// The option-ROM update request: keywords, size limits, the content rule of
// "all", and refused requests that leave the record as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "flash/OptionRomRequest.h"
#include "tests/fixtures/flash_images.h"

namespace {

namespace fx = hbatest::flash;

struct TempFile {
  std::string path;
  explicit TempFile(const fx::Bytes &contents) {
    char name[] = "/tmp/optromXXXXXX";
    int fd = mkstemp(name);
    path = name;
    if (fd >= 0) {
      if (!contents.empty() && write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size()))
        path.clear();
      close(fd);
    }
  }
  ~TempFile() { unlink(path.c_str()); }
};

fx::Bytes sized(fx::Bytes b, size_t size) {
  b.resize(size, 0xFF);
  return b;
}

struct OptionRomRequest : ::testing::Test {
  void SetUp() override { freeUserOptionROMReq(); }
  void TearDown() override { freeUserOptionROMReq(); }
};

TEST_F(OptionRomRequest, KeywordsSizesAndTheContentOfWholeImages) {
  EXPECT_EQ(getUserOptionROMReq(), nullptr);
  const fx::Bytes multiboot = fx::BuildMultibootImage(fx::TypicalIltSpec());
  struct Case {
    const char *what;
    const char *keyword;
    fx::Bytes file;
    uint32_t status;
    uint32_t region;
  } cases[] = {
      {"BIOS-only 64 KB", "ALL", fx::Bytes(0x10000, 0), 0, 0},
      {"BIOS-only 128 KB", "all", fx::Bytes(0x20000, 0), 0, 0},
      {"other size", "all", fx::Bytes(0x30000, 0), 0, 0xFF},
      {"64 KB layout table", "all", sized(multiboot, 0x10000), 0, 0xFF},
      {"128 KB package", "all", sized(fx::WrapInPldmPackage(fx::Bytes(64, 0xEE)), 0x20000), 0, 0xFF},
      {"empty", "all", fx::Bytes(), 0, 0xFF},
      {"firmware at the limit", "Fw", fx::Bytes(0x40000, 0), 0, 0x01},
      {"large firmware", "fw7700", fx::Bytes(0x280000, 0), 0, 0x01},
      {"FCoE firmware", "fw9700fcoe", fx::Bytes(16, 0), 0, 0xA4},
      {"boot code", "boot", fx::Bytes(0x40000, 0), 0, 0x07},
  };
  for (const Case &c : cases) {
    TempFile f(c.file);
    ASSERT_FALSE(f.path.empty());
    EXPECT_EQ(addUserOptionROMRequest(c.keyword, f.path.c_str()), c.status) << c.what;
    UserOptionROMRequest *r = getUserOptionROMReq();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Region, c.region) << c.what;
    EXPECT_EQ(r->FileSize, c.file.size()) << c.what;
    EXPECT_STREQ(r->FileName, f.path.c_str()) << c.what;
  }
}

TEST_F(OptionRomRequest, RefusedRequestsChangeNothing) {
  TempFile good(fx::Bytes(0x100, 0));
  ASSERT_EQ(addUserOptionROMRequest("fw", good.path.c_str()), 0u);
  const UserOptionROMRequest before = *getUserOptionROMReq();
  TempFile big(fx::Bytes(0x40001, 0));
  const std::string longPath = "/tmp/" + std::string(300, 'p');
  struct Case {
    const char *what;
    const char *keyword;
    const char *argument;
    uint32_t status;
  } cases[] = {
      {"firmware too large", "fw", big.path.c_str(), 30},
      {"boot code too large", "BOOT", big.path.c_str(), 31},
      {"path over 259 characters", "all", longPath.c_str(), 1},
      {"file missing", "fw", "/nonexistent", 1},
      {"unknown keyword", "fw ", good.path.c_str(), 19},
      {"unknown keyword", "flash", nullptr, 19},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(addUserOptionROMRequest(c.keyword, c.argument), c.status) << c.what;
    EXPECT_EQ(memcmp(getUserOptionROMReq(), &before, sizeof before), 0) << c.what;
  }
}

TEST_F(OptionRomRequest, FlagsRegionsAndLifecycle) {
  TempFile f(fx::Bytes(0x100, 0));
  ASSERT_EQ(addUserOptionROMRequest(nullptr, nullptr), 0u);  // creates the record
  UserOptionROMRequest *r = getUserOptionROMReq();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(addUserOptionROMRequest("fw", f.path.c_str()), 0u);
  // A file keyword without a file keeps the file.
  EXPECT_EQ(addUserOptionROMRequest("boot", nullptr), 0u);
  EXPECT_EQ(r->Region, 0x07u);
  EXPECT_STREQ(r->FileName, f.path.c_str());
  EXPECT_EQ(r->FileSize, 0x100u);
  struct Case {
    const char *keyword;
    const char *argument;
    uint32_t region;
    uint8_t activate;
  } cases[] = {
      {"sp", nullptr, 0x2B, 0},     {"edc", nullptr, 0xFE, 0},     {"region", "0xA6", 0xA6, 0},
      {"region", "43", 43, 0},      {"region", nullptr, 0xFFFFFFFF, 0},
      {"act", "yes", 0xFFFFFFFF, 1}, {"act", nullptr, 0xFFFFFFFF, 1}, {"ACT", "0", 0xFFFFFFFF, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(addUserOptionROMRequest(c.keyword, c.argument), 0u) << c.keyword;
    EXPECT_EQ(r->Region, c.region) << c.keyword;
    EXPECT_EQ(r->ActivateFirmware, c.activate) << c.keyword;
  }
  freeUserOptionROMReq();
  freeUserOptionROMReq();
  EXPECT_EQ(getUserOptionROMReq(), nullptr);
}

}  // namespace
