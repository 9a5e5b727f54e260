// The configuration payload commands on a simulated host with an
// installation of the tests' own: a preload payload newer, equal, older
// than the adapter's or absent, an adapter version that cannot be read, the
// adapters the walk takes and the summary status.
#include <gtest/gtest.h>

#include "flashcfg/PayloadUpdate.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/fixtures/vpd_images.h"
#include "tests/flashcfg/table_file_builder.h"
#include "tests/flashcfg/table_host.h"

namespace {

using namespace flashcfgtest;

const uint32_t kVarekPreload = 0x54524F56;
const uint32_t kPreloadSize = 0x20000;

std::string Adapter(const std::string &name, const char *device, const std::string &keys,
                    const std::string &ports = "") {
  return "[adapter " + name + "]\nmodel = M" + name + "\nserial = S" + name + "\ndevice = " + device +
         "\nsubvendor = 0x1D7A\nsubsystem = 0x0432\n"
         "flash_layout = 0x13:0x20000, 0x2B:0x8000, 0x95:0x10000, 0x96:0x10000\n" +
         keys + "[port " + name + "/0]\n" + ports;
}

Bytes Written(const TableFile &f) {
  Bytes b(kPreloadSize, 0xFF);
  std::copy(f.bytes.begin(), f.bytes.end(), b.begin());
  return b;
}

class PayloadUpdateTest : public TableHostTest {
 protected:
  void SetUp() override {
    TableHostTest::SetUp();
    install_ = dir_ + "/install";
    // tmp keeps the record of a dual-bank update under way.
    hbatest::runCommand({"/bin/mkdir", "-p", install_ + "/data", install_ + "/tmp"});
    hbatest::runCommand({"/bin/cp", std::string(HBA_STAGE_DIR) + "/data/adapters_adapter_provider.properties",
                         install_ + "/data/"});
    PADMSetInstallationDir(install_.c_str(), static_cast<int>(install_.size() + 1));
  }
  void payload(const TableFile *f) {
    const std::string path = install_ + "/data/x1D7Ax0432_Z75FWA.dat";
    if (f) std::ofstream(path, std::ios::binary | std::ios::trunc) << f->text;
    else hbatest::runCommand({"/bin/rm", "-f", path});
  }
  std::string install_;
};

TEST_F(PayloadUpdateTest, PreloadPayloadByVersion) {
  const TableFile adapter = MakePreload(kVarekPreload, 0x1D7A, 0x0432, 2, 0, 0);
  const TableFile newer = MakePreload(kVarekPreload, 0x1D7A, 0x0432, 3, 0, 0);
  const TableFile older = MakePreload(kVarekPreload, 0x1D7A, 0x0432, 1, 9, 0);
  const std::string table = "region.0x13 = " + fixtures::HexText(adapter.bytes) + "\n";
  const std::string unreadable = "fault.SDGetOptionRomEx@0x13 = 0x20000074 x1\n";
  struct Row {
    const char *name;
    const TableFile *file;
    std::string keys;
    uint32_t single, all;
    bool written;
  } rows[] = {
      {"newer payload", &newer, table, 201, 201, true},
      {"equal payload", &adapter, table, 0, 215, false},
      {"older payload", &older, table, 0, 215, false},
      {"no payload", nullptr, table, 0, 215, false},
      {"adapter version unreadable", &newer, table + unreadable, 34, 34, false},
  };
  for (const Row &r : rows) {
    for (int all = 0; all < 2; ++all) {
      payload(r.file);
      SDMDevice *d = fleet(Adapter("A", "0x2261", r.keys, "[port A/1]\n[port A/2]\nkind = npiv\n") +
                           Adapter("B", "0x2031", ""));
      ASSERT_NE(d, nullptr);
      const uint32_t st = all ? DoConfigUpdatesAllHBAs(nullptr, 0, 7) : DoConfigUpdatesSingleHBA(d, nullptr, 7);
      EXPECT_EQ(st, all ? r.all : r.single) << r.name << " " << all << "\n" << this->all();
      EXPECT_EQ(region(rediscover(), 0x13, kPreloadSize), Written(r.written ? newer : adapter)) << r.name;
    }
  }
}

TEST_F(PayloadUpdateTest, AdaptersTheCommandsTake) {
  payload(nullptr);
  SDMDevice *d = fleet(Adapter("B", "0x2031", "", "[port B/1]\nkind = npiv\n"));
  EXPECT_EQ(DoConfigUpdatesAllHBAs(nullptr, 0, 7), 7u);
  EXPECT_EQ(message(), "Update aborted (Unsupported HBA)!");
  EXPECT_EQ(DoConfigUpdatesSingleHBA(d, nullptr, 7), 0u);
  EXPECT_EQ(DoConfigUpdatesSingleHBA(port(1), nullptr, 3), 0u);
  EXPECT_EQ(DoConfigUpdatesSingleHBA(nullptr, nullptr, 3), 8u);
  // Kind 8 hands the image write a kind it does not know: an error.
  d = fleet(Adapter("A", "0x2261", ""));
  const std::string image = file(std::string(0x100, 'Z'), "image.bin");
  EXPECT_EQ(DoConfigUpdatesAllHBAs(image.c_str(), 0, 8), 34u);
  EXPECT_EQ(DoConfigUpdatesSingleHBA(d, image.c_str(), 8), 34u);
  EXPECT_EQ(DoConfigUpdatesAllHBAs(nullptr, 0, 8), 215u);
  EXPECT_EQ(message(), "No update required (Latest version)");
}

// A multiboot image the Varek flow writes, with no payload files: the
// firmware lands in the set that is not running (compared byte for byte)
// and the write's own status, a reboot need included, is the result.
TEST_F(PayloadUpdateTest, ImageWrittenAfterThePayloads) {
  using namespace hbatest::flash;
  IltSpec varek = ComponentFamilySpec(ComponentFamily::kVarek, 0x2261);
  varek.cardLists = {IltCardList{0, {{0x1D7A, 0x2261, 0x1D7A, 0x0432}}}};
  const Bytes built = BuildMultibootImage(varek);
  const std::string image = file(std::string(built.begin(), built.end()), "image.bin");
  Bytes firmware = varek.regions.at(size_t(IltRegionIndex(varek, 0x01))).payload;
  firmware.resize(0x2000, 0xFF);
  const std::string layout =
      "flash_layout = 0x01:0x2000, 0x02:0x2000, 0x07:0x4000, 0x09:0x4000, 0x9E:0x1000, 0x9F:0x1000, "
      "0xE1:0x1000, 0xE5:0x1000, 0xD3:0x1000, 0xF0:0x1000, 0xD1:0x1000, 0xF1:0x1000, 0xD2:0x1000, "
      "0x95:0x1000, 0x96:0x1000, 0xDF:0x1000, 0x82:0x1000\n";
  struct Row {
    const char *name;
    std::string keys;
    uint32_t single, all;
  } rows[] = {
      {"written", "", 0, 0},
      {"written online, new images run after a reboot",
       "flash_update_capability = 2\nlibrary_version = 6.04\n", 201, 201},
  };
  payload(nullptr);
  for (const Row &r : rows) {
    for (int all = 0; all < 2; ++all) {
      SDMDevice *d = fleet("[adapter A]\nmodel = MA\nserial = SA\ndevice = 0x2261\nsubvendor = 0x1D7A\n"
                           "subsystem = 0x0432\n" + layout + r.keys + "[port A/0]\n[port A/1]\n");
      ASSERT_NE(d, nullptr);
      const uint32_t st =
          all ? DoConfigUpdatesAllHBAs(image.c_str(), 0, 7) : DoConfigUpdatesSingleHBA(d, image.c_str(), 7);
      EXPECT_EQ(st, all ? r.all : r.single) << r.name << " " << all << "\n" << this->all();
      EXPECT_TRUE(region(rediscover(), 0x02, 0x2000) == firmware) << r.name << " " << all;
    }
  }
}

// The kinds the single-adapter command hands to the all-port image write
// keep the reboot an image written with the adapter's reset held back
// needs, as the others do.
TEST_F(PayloadUpdateTest, AllPortKindsKeepTheRebootNeed) {
  const hbatest::flash::Bytes built = hbatest::flash::BuildMultibootFile();
  const std::string image = file(std::string(built.begin(), built.end()), "image.bin");
  payload(nullptr);
  for (const char *held : {"no", "always"}) {
    SDMDevice *d = fleet(std::string("[adapter P]\nmodel = MP\nserial = SP\ndevice = 0x2532\nsubvendor = 0x1D7A\n"
                                     "subsystem = 0x0412\nflash_layout = 0x07:0x40000, 0x01:0x40000, 0xFF:0x100000\n"
                                     "flash_reset_disabled = ") +
                         held + "\n[port P/0]\n");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(DoConfigUpdatesSingleHBA(d, image.c_str(), 5), std::string(held) == "no" ? 0u : 201u)
        << held << "\n" << this->all();
  }
}

// The Dovo kind: the online flow writes the set that is not running and
// asks for a reboot; both commands keep that need.
TEST_F(PayloadUpdateTest, DovoImageKeepsTheRebootNeed) {
  using namespace hbatest::flash;
  IltSpec dovo = ComponentFamilySpec(ComponentFamily::kDovo, 0x2281);
  dovo.regions.at(size_t(IltRegionIndex(dovo, 0x13))).payload = StampableConfigTable(0x444F564A);
  dovo.regions.at(size_t(IltRegionIndex(dovo, 0xCF))).payload = StampableConfigTable(0x444F5649);
  dovo.regions.at(size_t(IltRegionIndex(dovo, 0xBA))).payload = DovoBoardConfigRegion(0x4000, 0x11, 13);
  dovo.cardLists = {IltCardList{0, {{0x1D7A, 0x2281, 0x1D7A, 0x0464}}}};
  const Bytes built = BuildMultibootImage(dovo);
  const std::string image = file(std::string(built.begin(), built.end()), "image.bin");
  const Bytes boardBytes = DovoBoardConfigRegion(0x4000, 0x5A, 7);
  const std::string board = file(std::string(boardBytes.begin(), boardBytes.end()), "board.bin");
  Bytes firmware = dovo.regions.at(size_t(IltRegionIndex(dovo, 0x01))).payload;
  firmware.resize(0x4000, 0xFF);
  std::string layout = "flash_layout = ";
  for (uint32_t code : {0x9E, 0x07, 0x11, 0xD2, 0xD1, 0xCF, 0x13, 0x101, 0xD3, 0x102, 0x103, 0xBA, 0x01, 0x9F, 0x09,
                        0x0A, 0x105, 0xF1, 0x106, 0x107, 0x108, 0xF0, 0x109, 0x10A, 0x10B, 0x02}) {
    char b[32];
    snprintf(b, sizeof b, "0x%X:0x4000, ", code);
    layout += b;
  }
  layout += "0x95:0x10000, 0x96:0x10000, 0x125:0x10000, 0x126:0x10000, 0xDF:0x1000, 0x124:0x1000, 0x1C:0x1000\n";
  payload(nullptr);
  for (int all = 0; all < 2; ++all) {
    SDMDevice *d = fleet("[adapter D]\nmodel = MD\nserial = SD\ndevice = 0x2281\nsubvendor = 0x1D7A\n"
                         "subsystem = 0x0464\nflash_update_capability = 2\nregion.0xBA.file = " + board + "\n" +
                         layout + "[port D/0]\n[port D/1]\n");
    ASSERT_NE(d, nullptr);
    const uint32_t st =
        all ? DoConfigUpdatesAllHBAs(image.c_str(), 0, 9) : DoConfigUpdatesSingleHBA(d, image.c_str(), 9);
    EXPECT_EQ(st, 201u) << all << "\n" << this->all();
    EXPECT_TRUE(region(rediscover(), 0x02, 0x4000) == firmware) << all;
  }
}

}  // namespace
