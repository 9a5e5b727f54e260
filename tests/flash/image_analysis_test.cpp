// The image file analysis against a simulated adapter: its verdicts on
// images that fit, that name another board, that are broken or for an
// unsupported family, plain and inside a firmware update package, and the
// table listing in detail mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/CoreConsole.h"
#include "flash/FlashImageAnalysis.h"
#include "output/EngineServices.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/flash/sim_adapter.h"

namespace {

using namespace hbatest::flash;

std::vector<std::string> gLines;

class ImageAnalysisTest : public hbatest::SimAdapterTest {
 protected:
  std::string file(const Bytes &b) {
    const std::string path = dir_ + "/image.bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()),
                                                static_cast<std::streamsize>(b.size()));
    return path;
  }
  int analyse(const std::string &path, int detail = 0) {
    gLines.clear();
    bXmlOutPut = 0;
    CoreSetPrintSink([](const char *line) { gLines.push_back(line); });
    const int st = AnalyzeFlashImageFile(&device, path.c_str(), detail);
    CoreSetPrintSink(nullptr);
    return st;
  }
  bool printed(const std::string &text) const { return std::find(gLines.begin(), gLines.end(), text) != gLines.end(); }
};

TEST_F(ImageAnalysisTest, VerdictsPlainAndPackaged) {
  IltSpec fits = ComponentFamilySpec(ComponentFamily::kDovo, hbatest::kDovoDevice);
  IltSpec otherBoard = fits;
  otherBoard.cardLists = {IltCardList{0, {{0x1D7A, hbatest::kDovoDevice, 0x1D7A, 0x0999}}}};
  IltSpec badSignature = fits;
  badSignature.signature = "ABCD";
  IltSpec oldTable = fits;
  oldTable.tableVersion = 6;
  Bytes truncated = BuildMultibootImage(fits);
  truncated.resize(40);
  struct Case {
    const char *name;
    Bytes image;
    int status;
  } cases[] = {
      {"fits", BuildMultibootImage(fits), 0},
      {"another board", BuildMultibootImage(otherBoard), 451},
      {"bad signature", BuildMultibootImage(badSignature), 450},
      {"table version", BuildMultibootImage(oldTable), 506},
      {"truncated", truncated, 451},
  };
  host(hbatest::kDovoDevice, "subsystem = 0x0150\n");
  for (const Case &c : cases) {
    EXPECT_EQ(analyse(file(c.image)), c.status) << c.name;
    EXPECT_EQ(analyse(file(WrapInPldmPackage(c.image))), c.status) << c.name << " (package)";
  }
  analyse(file(BuildMultibootImage(fits)));
  EXPECT_TRUE(printed("MBI Version: 12.08.51"));
  EXPECT_TRUE(printed("Flash image file " + dir_ + "/image.bin is compatible with HBA 0 (" +
                      std::string(reinterpret_cast<const char *>(device.DeviceNodeProperty + 88)) + ")"));
}

TEST_F(ImageAnalysisTest, NoCardTypeForTheAdapterIsIncompatible) {
  // A family without a header check of its own: the card-type lookup decides.
  IltSpec spec = FamilyIltSpec(IltFamily::kTamra, 0, 0x1D7A, 0x0150);
  host(hbatest::kTamraDevice, "subsystem = 0x0151\n");
  EXPECT_EQ(analyse(file(BuildMultibootImage(spec))), 5);
  EXPECT_TRUE(printed("Unable to find matching card type of flash image file " + dir_ + "/image.bin!"));
}

TEST_F(ImageAnalysisTest, RefusalsBeforeTheListing) {
  host(0x2532, "");  // an older family
  EXPECT_EQ(analyse(file(BuildMultibootImage(TypicalIltSpec()))), 121);
  host(hbatest::kDovoDevice, "subsystem = 0x0150\n");
  EXPECT_EQ(analyse(dir_ + "/missing.bin"), 1);
  EXPECT_EQ(analyse(file(Bytes())), 0);
  EXPECT_TRUE(gLines.empty());
  EXPECT_EQ(AnalyzeFlashImageFile(nullptr, "x", 0), 7);
  // A package whose header claims more than the file holds.
  Bytes package = WrapInPldmPackage(BuildMultibootImage(ComponentFamilySpec(ComponentFamily::kDovo, 0x2281)));
  package.resize(0x100);
  EXPECT_EQ(analyse(file(package)), 522);
}

TEST_F(ImageAnalysisTest, DetailListsTheTableAndFindsCommonListEntries) {
  IltSpec spec = ComponentFamilySpec(ComponentFamily::kDovo, hbatest::kDovoDevice);
  spec.ffv[0] = spec.ffv[1] = spec.ffv[2] = spec.ffv[3] = 0;
  host(hbatest::kDovoDevice, "subsystem = 0x0150\n");
  EXPECT_EQ(analyse(file(BuildMultibootImage(spec)), 1), 0);
  EXPECT_TRUE(printed("FFV Version: N/A"));
  EXPECT_TRUE(printed("FFV Version: 00.00.00.00"));
  EXPECT_TRUE(printed("\n======== Common List (0x0)======="));
  EXPECT_TRUE(printed("Subsystem Device ID: 0x0150\n"));
}

}  // namespace
