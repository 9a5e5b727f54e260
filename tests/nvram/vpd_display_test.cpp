// The engine's VPD displays through the print sink: the lines of each item,
// the version rows left out on later chip families, and the all-ports view
// with its refusals and its one-second waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreConsole.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/VpdRecord.h"
#include "tests/fixtures/vpd_images.h"
#include "tests/nvram/standin_port.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"

namespace {

using fixtures::VpdBuilder;

std::vector<std::string> gLines;

class VpdDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    gLines.clear();
    CoreSetPrintSink([](const char *line) { gLines.emplace_back(line); });
  }
  void TearDown() override { CoreSetPrintSink(nullptr); }
};

std::vector<uint8_t> Image() {
  return VpdBuilder()
      .id("HX1600 FC")
      .readOnly()
      .keyword("PN", "PN-1 ")
      .keyword("V2", "2026")
      .keyword("V1", "  3.71")
      .keyword("VV", " v1.2.3b")
      .keyword("CC", "custom")
      .rv()
      .readWrite()
      .keyword("SN", "W-SN")
      .keyword("YA", "tag")
      .end()
      .bytes();
}

SDMDevice DeviceOfChip(uint16_t deviceId) {
  SDMDevice d;
  memset(&d, 0, sizeof d);
  reinterpret_cast<HbaDeviceChipProperty *>(d.DeviceChipProperty)->DeviceId = deviceId;
  return d;
}

TEST_F(VpdDisplay, LinesOfEachItemAndVersionsLeftOutOnLaterFamilies) {
  const std::vector<uint8_t> image = Image();
  const std::vector<std::string> all = {
      "Product Identifier             : HX1600 FC",
      "Part Number                    : PN-1 ",
      "Manufacturing Date Code        : 2026",
      "EFI Driver Version             : 3.71",
      "Flash Image Version (Osko)     : 123\n",
      "Serial Number                  : W-SN",
  };
  SDMDevice older = DeviceOfChip(0x2422);  // family 10
  DisplayVpdInfo(&older, image.data(), static_cast<uint32_t>(image.size()));
  EXPECT_EQ(gLines, all);
  gLines.clear();
  SDMDevice later = DeviceOfChip(0x2261);
  DisplayVpdInfo(&later, image.data(), static_cast<uint32_t>(image.size()));
  EXPECT_EQ(gLines, (std::vector<std::string>{all[0], all[1], all[4], all[5]}));
  gLines.clear();
  // An image cut inside an item shows what lies before it.
  DisplayVpdInfo(&older, image.data(), 20);
  EXPECT_EQ(gLines, (std::vector<std::string>{all[0]}));
}

TEST_F(VpdDisplay, AllPortsViewSkipsConvergedFunctionsAndWaitsAfterEachPort) {
  const std::string fleet = "[adapter A]\ndevice = 0x2422\nvpd = " + fixtures::HexText(Image()) +
                            "\n[adapter B]\ndevice = 0x2422\nkind = fcoe\n"
                            "[adapter C]\ndevice = 0x2312\n"
                            "[adapter D]\ndevice = 0x2422\nfault.SDGetVpd = 0x20000074\n";
  zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/nvram-vpd-display", fleet);
  SDMDevice devices[4];
  for (uint32_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(nvramtest::OpenStandInPort(i, devices[i]));
    devices[i].next = i + 1 < 4 ? &devices[i + 1] : nullptr;
  }
  SDMDeviceList saved = g_myDeviceList;
  g_myDeviceList = {4, &devices[0], &devices[3]};
  static uint32_t slept;
  slept = 0;
  OSSSetSleepHook([](uint32_t s) { slept += s; });
  EXPECT_EQ(GetAllHBAsVPDData(), 164);
  EXPECT_EQ(slept, 3u);
  OSSSetSleepHook(nullptr);
  EXPECT_NE(std::find(gLines.begin(), gLines.end(), "Product Identifier             : HX1600 FC"), gLines.end());
  EXPECT_NE(std::find(gLines.begin(), gLines.end(), "Option is not supported with current HBA 2 (HX1600)!"),
            gLines.end());
  EXPECT_EQ(gLines.back(), "Unable to read VPD of this HBA 3). Error=(x20000074) (Out of memory or general failure)!");
  gLines.clear();
  g_myDeviceList = {0, nullptr, nullptr};
  EXPECT_EQ(GetAllHBAsVPDData(), 8);
  EXPECT_EQ(gLines, (std::vector<std::string>{"No compatible HBA(s) found in current system !"}));
  g_myDeviceList = saved;
  EXPECT_EQ(GetHBAVPDData(nullptr), 8);
  zarudevo_test::forgetHost();
}

}  // namespace
