// The firmware preload table commands beyond one adapter, against the
// simulated host: one data file over every adapter, each adapter's payload
// file when newer, the manufacturing forms by area kind, the raw image
// conversion and the RISC clock display.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include "flashcfg/FwPreloadBulk.h"
#include "flashcfg/RiscClock.h"
#include "tests/flashcfg/flashcfg_test_util.h"
#include "tests/flashcfg/table_file_builder.h"
#include "tests/flashcfg/table_host.h"

using namespace flashcfgtest;

namespace {

const uint32_t kVarekPreload = 0x54524F56, kDovoPreload = 0x444F564A;
const uint32_t kPreloadSize = 0x20000;

std::string Hex(const Bytes &b) {
  std::string s;
  char h[4];
  for (uint8_t v : b) {
    snprintf(h, sizeof h, "%02X", v);
    s += h;
  }
  return s;
}

std::string Adapter(const char *name, const char *device, uint16_t ssdid, const std::string &keys = "",
                    uint32_t size = kPreloadSize) {
  char text[512];
  snprintf(text, sizeof text,
           "[adapter %s]\nmodel = HX%s\nserial = SN%s\ndevice = %s\nsubvendor = 0x1D7A\nsubsystem = 0x%04X\n"
           "flash_layout = 0x13:0x%X, 0x2B:0x8000, 0x95:0x10000, 0x96:0x10000\n",
           name, name, name, device, ssdid, size);
  return text + keys + "\n[port " + name + "/0]\n";
}

// The bytes the adapter holds after a preload file was written over a
// blank region.
Bytes Written(const TableFile &f, uint32_t size = kPreloadSize) {
  Bytes b(size, 0xFF);
  std::copy(f.bytes.begin(), f.bytes.end(), b.begin());
  return b;
}

class PreloadBulkTest : public TableHostTest {
 protected:
  // An installation of its own: the supported-adapter list of the staged
  // one, payload files and templates beside it.
  void privateInstallation() {
    install_ = dir_ + "/install";
    hbatest::runCommand({"/bin/mkdir", "-p", install_ + "/data"});
    hbatest::runCommand({"/bin/cp", std::string(HBA_STAGE_DIR) + "/data/adapters_adapter_provider.properties",
                         install_ + "/data/"});
    PADMSetInstallationDir(install_.c_str(), static_cast<int>(install_.size() + 1));
  }
  std::string dataFile(const std::string &name, const std::string &text) {
    std::string path = install_ + "/data/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
  }
  std::string install_;
};

TEST_F(PreloadBulkTest, OneFileOverEveryAdapter) {
  // A: two ports (the second does not carry the flash) and a virtual port;
  // B: a family without the table; C: a family 27 adapter, whose table the
  // family 25 file is not; D: a region smaller than the table; E: the write
  // fails.
  SDMDevice *d = fleet(Adapter("A", "0x2261", 0x0432) + "[port A/1]\n[port A/2]\nkind = npiv\n" +
                       Adapter("B", "0x8041", 0x0410) + Adapter("C", "0x2281", 0x0432) +
                       Adapter("D", "0x2261", 0x0432, "", 0x1000) +
                       Adapter("E", "0x2261", 0x0432, "fault.SDUpdateOptionRomEx2@0x13 = 0x20000074 x1\n"));
  ASSERT_NE(d, nullptr);
  const TableFile f = MakePreload(kVarekPreload, 0x1D7A, 0x0432, 2, 1, 0);
  Lines().clear();
  EXPECT_EQ(UpdateFirmwareTableFromFileToAllAdapters(0x13, file(f.text).c_str()), 350u);
  const std::string text = all();
  for (const char *line : {"Updating FW preload of HBA 0 - HXA...\n",
                           "Successful, please reboot for the change to take effect.\n",
                           "Option not supported with NPIV port (WWPN ", "Option is not supported with current HBA ",
                           "Incorrect input data file for HBA ", "Unable to retrieve firmware area data of this HBA ",
                           "Unable to update Firmware Preload Table of HBA "})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.find("HXA...\nUpdating FW preload of HBA 1"), std::string::npos) << text;
  d = rediscover();
  for (SDMDevice *p = d; p; p = p->next) {
    const std::string model = sdm::Model(p);
    const uint32_t size = model == "HXD" ? 0x1000 : kPreloadSize;
    EXPECT_EQ(region(p, 0x13, size), model == "HXA" ? Written(f) : Bytes(size, 0xFF)) << model;
  }
  // A region code outside the three passes every adapter over.
  EXPECT_EQ(UpdateFirmwareTableFromFileToAllAdapters(0xBA, file(f.text).c_str()), 0u);
}

TEST_F(PreloadBulkTest, PayloadFilesWhenNewer) {
  privateInstallation();
  const TableFile older = MakePreload(kVarekPreload, 0x1D7A, 0x0432, 1, 0, 0);
  const TableFile newer = MakePreload(kVarekPreload, 0x1D7A, 0x0432, 2, 0, 0);
  dataFile("x1D7Ax0432_fwpreload.dat", newer.text);
  const std::string adapterTable = "region.0x13 = " + Hex(older.bytes) + "\n";
  struct Case {
    const char *what;
    std::string fleet;
    uint32_t kind;
    uint32_t status;
    bool written;
  } cases[] = {
      {"newer file written", Adapter("A", "0x2261", 0x0432, adapterTable), 7, 0, true},
      {"area kind 2 passes every adapter over", Adapter("A", "0x2261", 0x0432, adapterTable), 2, 0, false},
      {"a port without a payload file is not done",
       Adapter("A", "0x2261", 0x0432, adapterTable) + Adapter("B", "0x2281", 0x0464), 7, 350, true},
      {"adapter version unreadable",
       Adapter("A", "0x2261", 0x0432, adapterTable + "fault.SDGetOptionRomEx@0x13 = 0x20000074 x1\n"), 7, 350,
       false},
  };
  for (const Case &c : cases) {
    SDMDevice *d = fleet(c.fleet);
    ASSERT_NE(d, nullptr) << c.what;
    Lines().clear();
    EXPECT_EQ(UpdateFWPreloadTableToAllHBAs("fwpreload.dat", c.kind, 0xFFFF), c.status) << c.what << all();
    d = rediscover();
    EXPECT_EQ(region(d, 0x13, kPreloadSize), Written(c.written ? newer : older)) << c.what;
  }
}

TEST_F(PreloadBulkTest, ManufacturingFormsChooseByAreaKind) {
  const TableFile f = MakePreload(kDovoPreload, 0x1D7A, 0x0464, 2, 0, 0);
  struct Case {
    const char *what;
    uint32_t (*run)(const char *path);
    uint32_t status;
    bool written;
  } cases[] = {
      {"all-port Orvia form with kind 9",
       [](const char *p) { return ZMFGUpdateFirmwarePreloadTableFromFileToAllOrviaHBAs(p, 9, 0xFFFF); }, 0, false},
      {"all-port dispatcher with kind 9",
       [](const char *p) { return ZMFGUpdateFirmwarePreloadTableFromFileToAllHBAs(p, 9, 0xFFFF); }, 0, false},
      {"Orvia port form with kind 9",
       [](const char *p) { return ZMFGUpdateFirmwarePreloadTableFromFileToOrviaHBAPort(port(0), p, 9); }, 0, true},
      {"port dispatcher with kind 9",
       [](const char *p) { return ZMFGUpdateFirmwarePreloadTableFromFileToHBAPort(port(0), p, 9); }, 0, true},
      {"FC port form on family 27",
       [](const char *p) { return ZMFGUpdateFirmwarePreloadTableFromFileToFCHBAPort(port(0), p, 5); }, 350, false},
      {"port dispatcher without a port",
       [](const char *p) { return ZMFGUpdateFirmwarePreloadTableFromFileToHBAPort(nullptr, p, 9); }, 350, false},
  };
  for (const Case &c : cases) {
    SDMDevice *d = fleet(Adapter("A", "0x2281", 0x0464));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(c.run(file(f.text).c_str()), c.status) << c.what << all();
    d = rediscover();
    EXPECT_EQ(region(d, 0x13, kPreloadSize), c.written ? Written(f) : Bytes(kPreloadSize, 0xFF)) << c.what;
  }
  // An adapter of family 25 is selected by kind 7 and updated.
  fleet(Adapter("A", "0x2261", 0x0432));
  const TableFile varek = MakePreload(kVarekPreload, 0x1D7A, 0x0432, 2, 0, 0);
  EXPECT_EQ(ZMFGUpdateFirmwarePreloadTableFromFileToAllHBAs(file(varek.text).c_str(), 7, 0x0432), 0u) << all();
  EXPECT_EQ(region(rediscover(), 0x13, kPreloadSize), Written(varek));
}

TEST_F(PreloadBulkTest, RawImageOfTheTableSize) {
  privateInstallation();
  dataFile("fwarea.dat", ReadFile(DataPath("roundtrip.dat")));
  SDMDevice *d = fleet(Adapter("A", "0x2261", 0x0432));
  ASSERT_NE(d, nullptr);
  FreeSerdesVersion();  // no SerDes version record: the plain template
  const std::string out = dir_ + "/saved.dat";
  for (uint32_t size : {0x7FFFu, 0x8001u, 0u}) {
    EXPECT_EQ(SaveDbgFwAreaDataToFile(d, 0x2B, file(std::string(size, 'Z'), "raw.bin").c_str(), out.c_str()), 6u)
        << size;
  }
  EXPECT_EQ(SaveDbgFwAreaDataToFile(d, 0x2B, (dir_ + "/none.bin").c_str(), out.c_str()), 1u);
  EXPECT_EQ(SaveDbgFwAreaDataToFile(d, 0x41, file(std::string(0x8000, 'Z'), "raw.bin").c_str(), out.c_str()), 115u);
  EXPECT_EQ(access(out.c_str(), F_OK), -1);
  Lines().clear();
  EXPECT_EQ(SaveDbgFwAreaDataToFile(d, 0x2B, file(std::string(0x8000, 'Z'), "raw.bin").c_str(), out.c_str()), 0u);
  EXPECT_EQ(Lines(), std::vector<std::string>({"Saving current FW preload table of HBA 0 - HXA to " + out + "...\n"}));
  EXPECT_NE(ReadFile(out).find("5A5A5A5A"), std::string::npos) << ReadFile(out);
}

TEST_F(PreloadBulkTest, RiscClockOncePerAdapter) {
  auto table = [](uint32_t clock) {
    Bytes b = MakePreload(kVarekPreload, 0x1D7A, 0x0432, 1, 2, 3).bytes;
    b.resize(0x5C, 0);
    for (int i = 0; i < 4; ++i) b[0x58 + i] = static_cast<uint8_t>(clock >> (8 * i));
    return "region.0x13 = " + Hex(b) + "\n";
  };
  // A of two ports (one report), B with the clock not set.
  fleet(Adapter("A", "0x2261", 0x0432, table(250)) + "[port A/1]\n" + Adapter("B", "0x2261", 0x0432, table(0)));
  const std::string work = dir_ + "/cwd";
  hbatest::runCommand({"/bin/mkdir", "-p", work});
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(work.c_str()), 0);
  Lines().clear();
  const uint32_t status = DisplayAllAdaptersCoreSpeedInfo();
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(status, 0u);
  std::vector<std::string> clocks;
  for (const std::string &l : Lines())
    if (l.rfind("RISC Clock", 0) == 0) clocks.push_back(l);
  EXPECT_EQ(clocks, std::vector<std::string>({"RISC Clock (Mhz): 250\n", "RISC Clock (Mhz): *\n"})) << all();
  EXPECT_EQ(Lines().size(), 10u) << all();  // the header block of four lines before each
  DIR *dir = opendir(work.c_str());
  ASSERT_NE(dir, nullptr);
  int entries = 0;
  while (dirent *e = readdir(dir)) entries += strcmp(e->d_name, ".") && strcmp(e->d_name, "..");
  closedir(dir);
  EXPECT_EQ(entries, 0);

  bXmlOutPut = 1;
  EXPECT_EQ(DisplayAllAdaptersCoreSpeedInfo(), 136u);
  bXmlOutPut = 0;
  EXPECT_EQ(GetAdapterCoreSpeedInfo(nullptr), 8u);
}

}  // namespace
