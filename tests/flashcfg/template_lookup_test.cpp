// Which template file the lookup picks for a board.
#include "flashcfg/TemplateDataFile.h"

#include "tests/flashcfg/flashcfg_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

using flashcfgtest::TempDir;

namespace {
std::string g_installDir;
}

// The installation directory as the library would know it after its
// initialisation; the program's definition takes the library's place.
extern "C" const char *PADMGetInstallationDir(void) { return g_installDir.c_str(); }

namespace {

TEST(FlashcfgLookup, BoardFileFirstThenPlainTemplate) {
  TempDir dir;
  g_installDir = dir.Path("inst");
  mkdir(g_installDir.c_str(), 0755);
  mkdir((g_installDir + "/data").c_str(), 0755);
  std::string data = g_installDir + "/data/";
  dir.Write("inst/data/pfwa75xx.dat", "; plain\n");
  dir.Write("inst/data/x0101_pfwa75xx.dat", "; own board\n");
  dir.Write("inst/data/x103c_x0202_pfwa75xx.dat", "; other vendor's board\n");
  dir.Write("inst/data/x103c_x0101_pfwa75xx.dat", "; other vendor, device 0101\n");
  mkdir((data + "x0303_pfwa75xx.dat").c_str(), 0755);  // a directory is no template

  struct {
    uint32_t ssdid, ssvid, type;
    uint32_t status;
    std::string path;
  } cases[] = {
      {0x0101, 0x1D7A, 8, 0, data + "x0101_pfwa75xx.dat"},
      {0x0202, 0x1D7A, 8, 0, data + "pfwa75xx.dat"},  // the maker's boards have no vendor part
      {0x0202, 0x103C, 8, 0, data + "x103c_x0202_pfwa75xx.dat"},
      {0x0101, 0x103C, 8, 0, data + "x103c_x0101_pfwa75xx.dat"},
      {0x0999, 0x103C, 8, 0, data + "pfwa75xx.dat"},
      {0x0303, 0x1D7A, 8, 0, data + "pfwa75xx.dat"},
      {0x0101, 0x1D7A, 9, 194, data + "fbc75xx.dat"},
      {0x0101, 0x1D7A, 4, 194, data},
      {0x0101, 0x1D7A, 12, 194, data},
  };
  for (const auto &c : cases) {
    char path[256] = {};
    EXPECT_EQ(FindFWAreaTemplateDir(path, c.ssdid, c.ssvid, c.type), c.status)
        << std::hex << c.ssvid << "/" << c.ssdid << " type " << c.type;
    EXPECT_EQ(std::string(path), c.path);
  }
}

TEST(FlashcfgLookup, OverlongInstallationDirectoryIsNotCut) {
  TempDir dir;
  g_installDir = dir.Path(std::string(240, 'd'));
  char path[256] = {};
  EXPECT_EQ(FindFWAreaTemplateDir(path, 0x0101, 0x1D7A, 0), 194u);
}

}  // namespace
