// Version texts compared as numbers, component comparisons of an adapter
// against an image, the component display by chip family and the pegtune
// display on seeded regions.
#include <string>
#include <vector>

#include "core/CoreConsole.h"
#include "flash/ComponentVersionCompare.h"
#include "tests/flash/sim_adapter.h"

namespace {

using hbatest::SimAdapterTest;

std::string gPrinted;

TEST(VersionTexts, ComparedNumberByNumber) {
  struct Case {
    const char *a, *b;
    int result;
  } cases[] = {
      {"2.10", "2.9.1", 1},   {"2.1", "2.1.0", 0},  {"2.1.0", "2.1", 0},      {"2.1", "", -2},
      {"1.0.16", "1.0.9", 1}, {"2.3.4", "2.10.4", -1}, {"3-1:2", "3.1.2", 0}, {"1.2.3.4.9", "1.2.3.4.1", 0},
      {"1.02.00", "1.2", 0},  {"0.9", "1", -1},
  };
  for (const Case &c : cases) EXPECT_EQ(VersionCompare(c.a, c.b), c.result) << c.a << " vs " << c.b;
  EXPECT_EQ(VersionCompare(nullptr, "1"), -2);
  EXPECT_EQ(VersionCompare("1", nullptr), -2);
}

TEST(ComponentCompare, DovoComponentsAndTheBootCodeChain) {
  SDMDevice dovo;
  memset(&dovo, 0, sizeof dovo);
  sdm::Set16(dovo.DeviceChipProperty, 2, hbatest::kDovoDevice);
  SFlashComponentsVersion a, i;
  memset(&a, 0, sizeof a);
  memset(&i, 0, sizeof i);
  const uint8_t bios[] = {3, 10, 0}, efi[] = {7, 2, 0}, efiNew[] = {7, 3, 0};
  memcpy(a.BiosVersion, bios, 3), memcpy(i.BiosVersion, bios, 3);
  memcpy(a.EfiVersion, efi, 3), memcpy(i.EfiVersion, efiNew, 3);
  EXPECT_EQ(CompareFlashComponentsVersion(&dovo, &a, &i, 1), -1);  // BIOS and FCode equal, EFI older
  EXPECT_EQ(CompareFlashComponentsVersion(&dovo, &i, &a, 1), 1);
  a.PepBoardConfigVersion[3] = 16, i.PepBoardConfigVersion[3] = 9;  // the fourth byte counts
  EXPECT_EQ(CompareFlashComponentsVersion(&dovo, &a, &i, 5), 1);
  a.FwPreloadVersion[3] = 1;  // only three bytes of the preload table are compared
  EXPECT_EQ(CompareFlashComponentsVersion(&dovo, &a, &i, 7), 0);
  for (int type : {0, 13, 16}) EXPECT_EQ(CompareFlashComponentsVersion(&dovo, &a, &i, type), -1) << type;
  SDMDevice orvia = dovo;
  sdm::Set16(orvia.DeviceChipProperty, 2, hbatest::kOrviaDevice);
  EXPECT_EQ(CompareFlashComponentsVersion(&orvia, &i, &a, 1), -1);
  EXPECT_EQ(CompareFlashComponentsVersion(nullptr, &i, &a, 1), -1);

  SFlashImageVersion image;
  memset(&image, 0, sizeof image);
  image.FcFirmwareNew[0] = 9;
  a.RiscFwVersion[0] = 9, a.RiscFwVersion[2] = 1;
  EXPECT_EQ(CompareVarekFlashComponentsVersion(&dovo, &a, &image, 12), 1);
  EXPECT_EQ(CompareVarekFlashComponentsVersion(&dovo, &a, &image, 5), -1);
}

struct ComponentDisplay : SimAdapterTest {
  void SetUp() override {
    SimAdapterTest::SetUp();
    gPrinted.clear();
    CoreSetPrintSink([](const char *line) { gPrinted += line; });
  }
  void TearDown() override {
    CoreSetPrintSink(nullptr);
    SimAdapterTest::TearDown();
  }
};

TEST_F(ComponentDisplay, LinesOfTheVarekFamily) {
  host(hbatest::kVarekDevice);
  SFlashComponentsVersion r;
  memset(&r, 0xFF, sizeof r);
  memset(r.BiosVersion, 0, 3);
  const uint8_t fw[] = {9, 1, 4}, softRom[] = {0xFF, 0xFF, 0xFF};
  memcpy(r.RiscFwVersion, fw, 3);
  memcpy(r.PepSoftRomVersion, softRom, 3);
  EXPECT_EQ(PrintAdapterFlashComponentsVersion(&device, &r), 0);
  EXPECT_EQ(gPrinted,
            "FC Bios Version                : N/A\n"
            "FC FCode Version               : 255.255.255\n"
            "FC EFI Version                 : 255.255.255\n"
            "FC Firmware Version            : 9.01.04\n"
            "MPI Firmware Version           : N/A\n"
            "PEP Firmware Version           : N/A\n"
            "PEP SoftROM Version            : 255.255.255\n"
            "PEP Brd Cfg Version            : N/A\n"
            "Firmware Preload Area Version  : N/A\n"
            "FC Brd Cfg Version             : N/A\n");
  EXPECT_EQ(PrintAdapterFlashComponentsVersion(&device, nullptr), 8);
}

TEST_F(ComponentDisplay, PegtuneVersionOfTheOrviaBlock) {
  std::string block(2 * 0x20000, 'f');
  block.replace(2 * 0x1FFE4, 6, "020304");
  host(hbatest::kOrviaDevice, "flash_layout = 0x73:0x20000\nregion.0x73 = " + block + "\n");
  EXPECT_EQ(DisplayPegtuneVersionFromAdapter(&device), 0);
  EXPECT_EQ(gPrinted, "Pegtune version: 2.03.04\n");
  gPrinted.clear();
  host(hbatest::kVarekDevice);
  EXPECT_EQ(DisplayPegtuneVersionFromAdapter(&device), 0);
  EXPECT_EQ(gPrinted.rfind("Command not supported  with HBA ", 0), 0u) << gPrinted;
}

}  // namespace
