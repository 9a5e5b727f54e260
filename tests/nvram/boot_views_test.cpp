// The boot settings displays: their statuses per boot configuration mode
// (BIOS, UEFI, UEFI with NVMe) on adapters with and without the legacy BIOS
// and NVMe boot, and the lines that tell the modes apart.
#include <gtest/gtest.h>

#include <string>

#include "nvram/BootSettings.h"
#include "nvram/BootViews.h"
#include "core/DriverCaps.h"
#include "tests/nvram/boot_fixture.h"
#include "tests/nvram/flash_host.h"

namespace {

using boottest::UseMode;

// Fixture that puts one adapter on the simulated host and captures what the boot views print. A
// test builds the port with adapter(), picks the boot mode, calls the views, then searches the
// captured lines with Printed().
class BootViewsTest : public nvramtest::FlashHostTest {
 protected:
  // The flags are patched in the device record after host() has built it, so they change only what
  // the views read from that record. The result can be null, so callers assert on it first.
  SDMDevice *adapter(uint32_t vcx, uint32_t romFlags) {
    const std::string file = regionFile("nvme.bin", nvramtest::Bytes(0x1000, 0xFF));
    SDMDevice *d = host(vcx, std::string("subsystem = 0x0416\n") +
                         "flash_layout = 0x21:0x1000\nregion.0x21.file = " + file + "\n");
    // The option-ROM flags word of the port record (bit 1 UEFI driver, bit 3
    // legacy BIOS), set over what the fleet gave.
    if (d) sdm::Set16(d->DeviceNodeProperty, kNodeOptionRomFlagsOffset, static_cast<uint16_t>(romFlags));
    return d;
  }
  void TearDown() override {
    // The mode is set without naming a device, so it would carry over into the next test if it
    // were not put back to 1 here.
    SetBfsConfigMode(1);
    FlashHostTest::TearDown();
  }
  // Matches a substring of a single line, among all lines captured since the last clear.
  bool Printed(const std::string &text) {
    for (const std::string &l : lines_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(BootViewsTest, StatusesPerMode) {
  using View = uint32_t (*)(SDMDevice *);
  // The order here is the column order of expected below: in the "BIOS" row the 8 at index 3
  // belongs to "fcp uefi" and the 7 at index 4 to "bfs".
  const struct {
    const char *name;
    View view;
  } views[] = {
      {"single", ViewSingleAdapterBootDevices},   {"bios", DisplayAdapterBiosBootParams},
      {"fcp mapping", DisplayFCPBootDriveMapping}, {"fcp uefi", DisplayAdapterFCPBootSettings},
      {"bfs", DisplayAdapterBfsParameters},       {"uefi", DisplayAdapterUEFIBootSettings},
      {"nvme", DisplayNvmeBootDriveMapping},
  };
  struct Case {
    const char *what;
    uint32_t vcx;
    uint32_t rom;
    uint8_t mode;
    uint32_t expected[7];
  } cases[] = {
      {"BIOS", 25, 0x000Au, 1, {0, 0, 0, 8, 7, 0, 88}},
      {"UEFI", 25, 0x000Au, 2, {0, 0, 0, 0, 0, 0, 88}},
      {"UEFI and NVMe", 25, 0x000Au, 6, {0, 0, 8, 8, 88, 0, 88}},
      {"BIOS without legacy BIOS", 25, 0x0002u, 1, {99, 99, 99, 8, 7, 0, 88}},
      {"NVMe on a chip without NVMe boot", 24, 0x000Au, 6, {0, 0, 8, 8, 7, 0, 7}},
  };
  for (const Case &c : cases) {
    SDMDevice *d = adapter(c.vcx, c.rom);
    // Stops here on null, since each view answers 8 for a null device and the mismatches would
    // hide the real cause.
    ASSERT_NE(d, nullptr);
    UseMode(c.mode);
    for (size_t v = 0; v < 7; ++v)
      EXPECT_EQ(views[v].view(d), c.expected[v]) << c.what << ": " << views[v].name;
    for (const auto &v : views) EXPECT_EQ(v.view(nullptr), 8u) << v.name;
  }
}

TEST_F(BootViewsTest, SettingsBlockFollowsTheMode) {
  SDMDevice *d = adapter(25, 0x000Au);
  ASSERT_NE(d, nullptr);
  const struct {
    uint8_t mode;
    const char *shown;
    // Label only, without a value, so the line counts as shown whatever its setting.
    const char *hidden;
  } cases[] = {
      {1, "Adapter BIOS            : Enabled", "Selective Login"},
      {2, "Selective Login         : ", "Adapter BIOS"},
  };
  for (const auto &c : cases) {
    UseMode(c.mode);
    // Without this, lines from the mode 1 pass would still match in the mode 2 pass and break the
    // hidden check.
    lines_.clear();
    EXPECT_EQ(ViewSingleAdapterBootDevices(d), 0u);
    EXPECT_TRUE(Printed(c.shown)) << int(c.mode);
    EXPECT_FALSE(Printed(c.hidden)) << int(c.mode);
    EXPECT_TRUE(Printed("Drive 3 WWPN")) << int(c.mode);
    // Drive 3 is listed in both modes, Drive 7 in mode 2 only.
    EXPECT_EQ(Printed("Drive 7 WWPN"), c.mode == 2) << int(c.mode);
  }
  lines_.clear();
  UseMode(6);
  EXPECT_EQ(DisplayNvmeBootDriveMapping(d), 88u);
  EXPECT_TRUE(Printed("No boot configuration found on HBA"));
  SetBfsConfigMode(1);
  EXPECT_EQ(ViewAllAdaptersAllBootDevices(), 0u);
}

}  // namespace
