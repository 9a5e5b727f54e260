// Payload file names by board ids, looked up only in the installation's
// data folder, and the converged board configuration template.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/PadmPreference.h"
#include "flashcfg/PayloadFile.h"
#include "tests/flashcfg/flashcfg_test_util.h"

namespace {

using flashcfgtest::TempDir;

class PayloadLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.Path("data"));
    SetInstall(dir_.Path(""));
  }
  void TearDown() override { SetInstall(""); }
  static void SetInstall(const std::string &dir) {
    std::string d = dir.empty() || dir.back() != '/' ? dir : dir.substr(0, dir.size() - 1);
    PADMSetInstallationDir(d.c_str(), static_cast<int>(d.size() + 1));
  }
  std::string Root() const {
    std::string p = dir_.Path("");
    return p.substr(0, p.size() - 1);
  }
  TempDir dir_;
};

TEST_F(PayloadLookup, NamesTheFileByUpperCaseIdsAndFindsOnlyExistingOnes) {
  struct Case {
    int ssvid, ssdid;
    const char *name, *file;
  } cases[] = {
      {0x1D7A, 0x029B, "Z75FBC.dat", "x1D7Ax029B_Z75FBC.dat"},
      {0x1d7a, 0x02ab, "PEP75BC.dat", "x1D7Ax02AB_PEP75BC.dat"},
      {0x12345, 0x0001, "Z75FWA.dat", "x12345x0001_Z75FWA.dat"},
  };
  for (const Case &c : cases) {
    char path[260] = "untouched";
    EXPECT_EQ(FindMatchingPayloadFile(c.name, path, sizeof path, c.ssdid, c.ssvid), 0) << c.file;
    dir_.Write(std::string("data/") + c.file, "x");
    EXPECT_EQ(FindMatchingPayloadFile(c.name, path, sizeof path, c.ssdid, c.ssvid), 1) << c.file;
    EXPECT_EQ(std::string(path), Root() + "/data/" + c.file);
  }
}

TEST_F(PayloadLookup, RefusesNullArgumentsCutPathsDirectoriesAndAnUnknownInstallation) {
  dir_.Write("data/x1D7Ax0101_Z75FWA.dat", "x");
  char path[260] = "untouched";
  EXPECT_EQ(FindMatchingPayloadFile(nullptr, path, sizeof path, 0x0101, 0x1D7A), 0);
  EXPECT_STREQ(path, "untouched");
  EXPECT_EQ(FindMatchingPayloadFile("Z75FWA.dat", nullptr, 260, 0x0101, 0x1D7A), 0);
  // A path that does not fit is never probed in its cut form.
  const int fits = static_cast<int>(Root().size() + strlen("/data/x1D7Ax0101_Z75FWA.dat") + 1);
  EXPECT_EQ(FindMatchingPayloadFile("Z75FWA.dat", path, fits - 1, 0x0101, 0x1D7A), 0);
  EXPECT_EQ(FindMatchingPayloadFile("Z75FWA.dat", path, fits, 0x0101, 0x1D7A), 1);
  std::filesystem::create_directories(dir_.Path("data/x1D7Ax0101_dir.dat"));
  EXPECT_EQ(FindMatchingPayloadFile("dir.dat", path, sizeof path, 0x0101, 0x1D7A), 0);
  // Without an installation directory nothing under "/data" is a candidate.
  SetInstall("");
  EXPECT_EQ(FindMatchingPayloadFile("Z75FWA.dat", path, sizeof path, 0x0101, 0x1D7A), 0);
  EXPECT_STREQ(path, "");
}

TEST_F(PayloadLookup, BoardConfigTemplateOfTheK9TFamilies) {
  char path[256] = "untouched";
  EXPECT_EQ(FindBrdCfgTemplateDir(nullptr, 0, 0, 16, 256), -1);
  EXPECT_EQ(FindBrdCfgTemplateDir(path, 0, 0, 15, sizeof path), 19);
  EXPECT_EQ(FindBrdCfgTemplateDir(path, 0, 0, 19, sizeof path), 19);
  EXPECT_STREQ(path, "untouched");
  EXPECT_EQ(FindBrdCfgTemplateDir(path, 0, 0, 17, sizeof path), 194);
  EXPECT_EQ(std::string(path), Root() + "/data/brdcfg.dat");
  dir_.Write("data/brdcfg.dat", "; template\n");
  EXPECT_EQ(FindBrdCfgTemplateDir(path, 0, 0, 18, sizeof path), 0);
}

}  // namespace
