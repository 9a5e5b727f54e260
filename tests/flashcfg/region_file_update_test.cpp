// The update of one configuration region from a data file, for one port and
// for every port of the host, against the simulated adapter: the region the
// adapter holds afterwards, the "written, reboot needed" answer, and the
// refusals that leave the region as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "flashcfg/RegionFileUpdate.h"
#include "tests/flashcfg/board_config_builder.h"
#include "tests/flashcfg/table_file_builder.h"
#include "tests/flashcfg/table_host.h"

using namespace flashcfgtest;

namespace {

class RegionFileUpdateTest : public TableHostTest {
 protected:
  // A fresh host: one Varek adapter, its keys, then any further sections.
  SDMDevice *host(const std::string &keys = "", const std::string &more = "") {
    return fleet("[adapter A]\nmodel = HX64\ndevice = 0x2261\nsubvendor = 0x1D7A\nsubsystem = 0x0432\n"
                 "flash_layout = 0x13:0x20000, 0x2B:0x8000, 0xBA:0x20000\n" +
                 keys + "\n[port A/0]\n" + more);
  }
  std::string file(const std::string &text) { return TableHostTest::file(text, "region.dat"); }
  static Bytes region(const SDMDevice *d, uint32_t code) { return TableHostTest::region(d, code, 0x20000); }
};

TEST_F(RegionFileUpdateTest, OnePortWritesTheCompiledRegion) {
  const Bytes blank(0x20000, 0xFF);
  BoardConfigFile f = MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0432);
  struct Case {
    const char *what;
    const char *keys;
    uint32_t status;
  } cases[] = {
      {"written", "", 0},
      {"written, reset disabled", "flash_reset_disabled = always\n", 201},
  };
  for (const Case &c : cases) {
    SDMDevice *d = host(c.keys);
    ASSERT_NE(d, nullptr);
    Lines().clear();
    EXPECT_EQ(UpdateSpecificFlashRegionFromFile(d, 0xBA, file(f.text).c_str()), c.status) << c.what;
    EXPECT_EQ(Lines(), std::vector<std::string>({"Updating selected flash sector of HBA 0 - HX64...\n",
                                                "Successful, please reboot for the change to take effect.\n"}))
        << c.what;
    d = rediscover();
    EXPECT_EQ(region(d, 0xBA), ExpectedRegion(f, kVarekFamily, blank)) << c.what;
  }
}

TEST_F(RegionFileUpdateTest, OnePortPerFamily) {
  // Family 12 compiles its SerDes table with the preload compiler, the board
  // configuration families theirs with the board configuration compiler.
  TableFile serdes;
  serdes.text = "; SerDes table\r\n";
  serdes.Field("Signature", 32, 0x5343465A).Field("File version minor", 8, 2).Field("File version major", 8, 1);
  serdes.Field("Subsystem vendor id", 16, 0x1D7A).Field("Subsystem device id", 16, 0x0412);
  serdes.Field("Lane tuning", 32, 0x10203040);
  const BoardConfigFile orvia = MakeBoardConfig(kOrviaFamily, 0x1D7A, 0x0416);
  const BoardConfigFile dovo = MakeBoardConfig(kDovoFamily, 0x1D7A, 0x0464);
  struct Case {
    const char *what;
    const char *device;
    uint16_t ssdid;
    uint32_t region, size;
    std::string text;
    Bytes expected;
  } cases[] = {
      {"family 12, SerDes table", "0x2532", 0x0412, 0x2B, 0x8000, serdes.text, [&] {
         Bytes b(0x8000, 0xFF);
         std::copy(serdes.bytes.begin(), serdes.bytes.end(), b.begin());
         return b;
       }()},
      {"family 24, board configuration", "0x2031", 0x0416, 0xBA, 0x3000, orvia.text,
       ExpectedRegion(orvia, kOrviaFamily, Bytes(0x3000, 0xFF))},
      {"family 27, board configuration", "0x2281", 0x0464, 0xBA, 0x20000, dovo.text,
       ExpectedRegion(dovo, kDovoFamily, Bytes(0x20000, 0xFF))},
  };
  for (const Case &c : cases) {
    for (uint32_t answer : {0u, 0x20000100u}) {
      char text[512];
      snprintf(text, sizeof text,
               "[adapter A]\nmodel = HXA\ndevice = %s\nsubvendor = 0x1D7A\nsubsystem = 0x%04X\n"
               "flash_layout = 0x%X:0x%X\nflash_reset_disabled = %s\n[port A/0]\n",
               c.device, c.ssdid, c.region, c.size, answer ? "always" : "no");
      SDMDevice *d = fleet(text);
      ASSERT_NE(d, nullptr) << c.what;
      Lines().clear();
      EXPECT_EQ(UpdateSpecificFlashRegionFromFile(d, c.region, file(c.text).c_str()), answer ? 201u : 0u)
          << c.what << all();
      EXPECT_EQ(message(), "Successful, please reboot for the change to take effect.\n") << c.what;
      EXPECT_EQ(TableHostTest::region(rediscover(), c.region, c.size), c.expected) << c.what;
    }
  }
}

TEST_F(RegionFileUpdateTest, WrittenWithResetDisabledIsASuccessInXml) {
  SDMDevice *d = host("flash_reset_disabled = always\n");
  BoardConfigFile f = MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0432);
  bXmlOutPut = 1;
  EXPECT_EQ(UpdateSpecificFlashRegionFromFile(d, 0xBA, file(f.text).c_str()), 201u);
  std::string all;
  for (const std::string &l : Lines()) all += l;
  EXPECT_NE(all.find("<Status> 0 </Status>"), std::string::npos) << all;
  EXPECT_NE(all.find("<Reboot> 1 </Reboot>"), std::string::npos) << all;
}

TEST_F(RegionFileUpdateTest, RefusalsLeaveTheRegionAsItWas) {
  const Bytes blank(0x20000, 0xFF);
  const std::string good = MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0432).text;
  struct Case {
    const char *what;
    std::string text;  // empty name: no file
    bool exists;
    const char *keys;
    uint32_t status;
    std::string message;  // "%s" stands for the path
  } cases[] = {
      {"another board's file", MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0999).text, true, "", 11,
       "Incorrect file for HBA 0 (HX64) (ssvid or ssvid)!\n"},
      {"another family's signature", MakeBoardConfig(kDovoFamily, 0x1D7A, 0x0432).text, true, "", 35,
       "Incorrect FC board config file for HBA 0 (HX64)!\n"},
      {"empty file", "", true, "", 13, "Selected file (%s) appears to be corrupted!\n"},
      {"no file", "", false, "", 1, "Unable to open file '%s' for reading!\n"},
      {"write fails", good, true, "fault.SDUpdateOptionRomEx2@0xBA = 0x20000074 x1\n", 34,
       "Unable to update Serdes Table of HBA 0. Error 0x20000074 ("},
  };
  for (const Case &c : cases) {
    SDMDevice *d = host(c.keys);
    const std::string path = c.exists ? file(c.text) : dir_ + "/missing.dat";
    Lines().clear();
    EXPECT_EQ(UpdateSpecificFlashRegionFromFile(d, 0xBA, path.c_str()), c.status) << c.what;
    const std::string expected = WithPath(c.message, path);
    EXPECT_EQ(message().substr(0, expected.size()), expected) << c.what;
    d = rediscover();
    EXPECT_EQ(region(d, 0xBA), blank) << c.what;
  }
}

TEST_F(RegionFileUpdateTest, EveryPortFormSkipsAndReportsPerPort) {
  BoardConfigFile f = MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0432);
  const std::string path = file(f.text);
  // The board configuration region is not one of the all-port regions.
  SDMDevice *d = host("", "[port A/1]\nkind = npiv\n"
                          "[adapter B]\nmodel = HX26\ndevice = 0x2231\n[port B/0]\n");
  ASSERT_NE(d, nullptr);
  Lines().clear();
  EXPECT_EQ(UpdateAllHBAsWithSpecificFlashRegionFromFile(0xBA, path.c_str()), 0u);
  for (const std::string &l : Lines()) EXPECT_EQ(l.find("Updating"), std::string::npos) << l;
  d = rediscover();
  EXPECT_EQ(region(d, 0xBA), Bytes(0x20000, 0xFF));

  const std::string missing = dir_ + "/missing.dat";
  Lines().clear();
  EXPECT_EQ(UpdateAllHBAsWithSpecificFlashRegionFromFile(0x2B, missing.c_str()), 1u);
  EXPECT_EQ(Lines(), std::vector<std::string>({"Unable to open file '" + missing + "' for reading!\n"}));

  // A preload file of another family is refused on the Varek adapter.
  Lines().clear();
  UpdateAllHBAsWithSpecificFlashRegionFromFile(0x13, path.c_str());
  d = rediscover();
  EXPECT_EQ(region(d, 0x13), Bytes(0x20000, 0xFF));
  bool npiv = false;
  for (const std::string &l : Lines()) {
    EXPECT_EQ(l.find("Updating"), std::string::npos) << l;
    if (l.rfind("Option not supported with NPIV port (WWPN ", 0) == 0) npiv = true;
  }
  EXPECT_TRUE(npiv);
}

}  // namespace
