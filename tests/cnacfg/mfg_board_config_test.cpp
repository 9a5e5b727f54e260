// The manufacturing board configuration commands on a simulated host: the
// ports each family's update takes (kind, family, subsystem filter, flash
// carrier), the summary status, and the save of every adapter under file
// names built from the display model.
#include <gtest/gtest.h>

#include <fstream>

#include "cnacfg/MfgBoardConfig.h"
#include "tests/fixtures/converged_regions.h"
#include "tests/flashcfg/table_host.h"

namespace {

using namespace flashcfgtest;
using hbafixture::OrviaBoardConfig;

class MfgBoardConfigTest : public TableHostTest {
 protected:
  std::string image(const Bytes &b, const std::string &name) {
    return file(std::string(b.begin(), b.end()), name.c_str());
  }
  std::string Adapter(const std::string &name, const char *device, const char *subsystem, const Bytes &board,
                      const std::string &ports = "", const std::string &model = "") {
    return "[adapter " + name + "]\nmodel = " + (model.empty() ? "M" + name : model) + "\nserial = S" + name +
           "\ndevice = " + device + "\nsubvendor = 0x1D7A\nsubsystem = " + subsystem +
           "\nflash_layout = 0x71:20480\nregion.0x71.file = " + image(board, "brd" + name + ".bin") + "\n[port " +
           name + "/0]\n" + ports;
  }
  std::string dataFile(const Bytes &b) {
    const std::string path = dir_ + "/brdcfg.dat";
    std::ofstream(path, std::ios::trunc) << hbafixture::Hex32DataFile(b);
    return path;
  }
};

TEST_F(MfgBoardConfigTest, UpdateEveryOrviaAdapter) {
  const Bytes flash = OrviaBoardConfig(0x10, 7, 1);
  Bytes update = OrviaBoardConfig(0x10, 7, 2);
  update[0x90] = 0x99;
  const std::string path = dataFile(update);
  struct Row {
    const char *name;
    uint32_t kind, filter, status;
    const char *updated;
  } rows[] = {
      {"every Orvia adapter", 3, 0xFFFF, 0, "MA MB"},
      {"subsystem filter", 3, 0x0410, 0, "MB"},
      {"filter matching nothing", 3, 0x0BBB, 1801, ""},
      {"Tamra kind, no Tamra adapter", 6, 0xFFFF, 1801, ""},
      {"a kind outside the table", 9, 0xFFFF, 0, ""},
  };
  for (const Row &r : rows) {
    fleet(Adapter("A", "0x2031", "0x0416", flash, "[port A/1]\nkind = npiv\n") +
          Adapter("B", "0x8031", "0x0410", flash) + Adapter("C", "0x2261", "0x0432", flash));
    EXPECT_EQ(ZMFGUpdateCNABoardConfigRegionFromFileToAllHBAs(path.c_str(), r.kind, r.filter), r.status) << r.name;
    for (SDMDevice *p = rediscover(); p; p = p->next) {
      const std::string model = sdm::Model(p);
      const bool changed = std::string(r.updated).find(model) != std::string::npos;
      EXPECT_EQ(region(p, 0x71, 20480)[0x90], changed ? 0x99 : flash[0x90]) << r.name << " " << model;
    }
  }
  // The per-port command: the file first, then the port and kind.
  SDMDevice *d = fleet(Adapter("A", "0x2031", "0x0410", flash, "[port A/1]\nkind = npiv\n"));
  EXPECT_EQ(ZMFGUpdateCNABoardConfigRegionFromFileToHBAPort(d, (dir_ + "/none").c_str(), 3), 1u);
  EXPECT_EQ(ZMFGUpdateCNABoardConfigRegionFromFileToHBAPort(d, file("", "empty.dat").c_str(), 3), 13u);
  EXPECT_EQ(ZMFGUpdateCNABoardConfigRegionFromFileToHBAPort(d, path.c_str(), 9), 0u);
  EXPECT_EQ(ZMFGUpdateCNABoardConfigRegionFromFileToHBAPort(port(1), path.c_str(), 3), 0u);
  EXPECT_EQ(ZMFGUpdateCNABoardConfigRegionFromFileToOrviaHBAPort(d, path.c_str(), 2), 1801u);
  EXPECT_EQ(ZMFGUpdateCNABoardConfigRegionFromFileToK9THBAPort(d, path.c_str(), 2), 1801u);
  EXPECT_EQ(region(rediscover(), 0x71, 20480), flash);
  EXPECT_EQ(ZMFGUpdateCNABoardConfigRegionFromFileToHBAPort(port(0), path.c_str(), 3), 0u);
  EXPECT_EQ(region(rediscover(), 0x71, 20480)[0x90], 0x99);
}

// The installation has no board configuration template, so each save
// fails after naming its file; the run reports the failure.
TEST_F(MfgBoardConfigTest, SaveEveryOrviaAdapter) {
  const Bytes flash = OrviaBoardConfig(0x10, 7, 1);
  fleet(Adapter("A", "0x2031", "0x0416", flash, "[port A/1]\n", "../x/M A") +
        Adapter("C", "0x2261", "0x0432", flash));
  Lines().clear();
  EXPECT_EQ(ZMFGSaveAllCNABoardConfigToFiles("bc.dat", 3), 360u);
  // Only the port that carries the adapter's flash is saved, under a name
  // that stays in the directory.
  const std::string text = all();
  EXPECT_NE(text.find(" to ___x_MA_0_bc.dat..."), std::string::npos) << text;
  EXPECT_EQ(text.find("_1_bc.dat"), std::string::npos) << text;
  EXPECT_EQ(ZMFGSaveAllCNABoardConfigToFiles("bc.dat", 6), 8u);
  EXPECT_EQ(ZMFGSaveCNABoardConfigToFile(port(2), (dir_ + "/c.dat").c_str(), 3), 360u);
  EXPECT_EQ(ZMFGSaveFCBoardConfigToFile(nullptr, (dir_ + "/c.dat").c_str(), 3), 360u);
}

}  // namespace
