// The engine's boot-from-SAN XML elements, exact lines, on a simulated port.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/DriverCaps.h"
#include "nvram/BootSettings.h"
#include "nvram/XmlBoot.h"
#include "output/EngineServices.h"
#include "tests/nvram/boot_fixture.h"
#include "tests/nvram/flash_host.h"
#include "tests/support/sandbox.h"

namespace {

using boottest::UseMode;

using Lines = std::vector<std::string>;

// Shared setup for the boot element tests. The engine's output gathers in the inherited lines_, so
// a test that makes a second call clears it first, or the old lines would count towards the next
// comparison.
class XmlBootTest : public nvramtest::FlashHostTest {
 protected:
  void SetUp() override {
    FlashHostTest::SetUp();
    // Every field starts at zero, so a name or LUN that a test leaves alone must print as
    // 00:00:00:00:00:00:00:00 or 0.
    memset(&params_, 0, sizeof params_);
  }
  void TearDown() override {
    // These settings are global to the process and the tests change them. Putting back mode 1 and
    // clearing both flags keeps one test's format or host type out of the next.
    SetBfsConfigMode(1);
    bXmlOutPut2 = 0;
    g_bIsIA64Host = 0;
    FlashHostTest::TearDown();
  }
  // Builds a one-port host whose region 0x21 is backed by a file of 0x1000 bytes of 0xFF, the same
  // length as the layout entry, which is how erased flash reads. The result can be null, so
  // callers assert on it before use.
  SDMDevice *adapter(uint32_t romFlags) {
    const std::string file = regionFile("nvme.bin", nvramtest::Bytes(0x1000, 0xFF));
    SDMDevice *d = host(25, std::string("subsystem = 0x0416\n") +
                         "flash_layout = 0x21:0x1000\nregion.0x21.file = " + file + "\n", 1,
                "nvme_host_nqn = nqn.test:host\n");
    // The option-ROM flags word of the port record (bit 1 UEFI driver, bit 3
    // legacy BIOS), set over what the fleet gave.
    if (d) sdm::Set16(d->DeviceNodeProperty, kNodeOptionRomFlagsOffset, static_cast<uint16_t>(romFlags));
    return d;
  }
  // Joins the captured lines with newlines, so that one find can match several neighbouring lines
  // and the XML check sees the whole text.
  static std::string document() {
    std::string d;
    for (const auto &l : lines_) d += l + "\n";
    return d;
  }
  HBAParamsInfo params_;
};

TEST_F(XmlBootTest, BootDeviceElementInBothFormats) {
  SDMDevice *d = adapter(0x000Au);
  ASSERT_NE(d, nullptr);
  // Only the node name is filled at first. With the port name still zero, both names are expected
  // as zeros, while LUN 4 is printed all the same.
  const uint8_t node[8] = {0x20, 0, 0, 0, 0, 0, 0, 7}, port[8] = {0x50, 0, 0, 0, 0, 0, 0, 1};
  memcpy(params_.BootNodeName, node, 8);  // kept only with a boot target
  params_.BootLunNumber = 4;
  params_.EnableSelectableBoot = 1;
  XML_PrintBootDeviceInfo(d, &params_, nullptr, 0, 0);
  EXPECT_EQ(lines_, (Lines{"\t\t<BootParam EnableSelectableBoot=\"1\" />",
                           "\t\t<BootDevice TargetWWNN=\"00:00:00:00:00:00:00:00\" "
                           "TargetWWPN=\"00:00:00:00:00:00:00:00\" LUNID=\"4\" />"}));
  lines_.clear();
  memcpy(params_.BootPortName, port, 8);
  // The same port name goes into the primary and the second alternate, with different LUNs (4 and
  // 9), so a mix-up of the slots would show in the LUNID.
  memcpy(params_.Alt2BootPortName, port, 8);
  params_.Alt2BootLunNumber = 9;
  // The second format adds the BootDeviceInfo wrapper, drops TargetWWNN and lists the alternates.
  // Alt1 and Alt3 were never set and still appear, with zero names.
  bXmlOutPut2 = 1;
  XML_PrintBootDeviceInfo(d, &params_, nullptr, 0, 0);
  EXPECT_EQ(lines_, (Lines{"<BootDeviceInfo>", "\t\t<BootParam EnableSelectableBoot=\"1\" />",
                           "\t\t<BootDevice TargetWWPN=\"50:00:00:00:00:00:00:01\" LUNID=\"4\"  />",
                           "\t\t<Alt1BootDevice TargetWWPN=\"00:00:00:00:00:00:00:00\" LUNID=\"0\"  />",
                           "\t\t<Alt2BootDevice TargetWWPN=\"50:00:00:00:00:00:00:01\" LUNID=\"9\"  />",
                           "\t\t<Alt3BootDevice TargetWWPN=\"00:00:00:00:00:00:00:00\" LUNID=\"0\"  />",
                           "</BootDeviceInfo>"}));
  lines_.clear();
  g_bIsIA64Host = 1;
  XML_PrintBootDeviceInfo(d, &params_, nullptr, 0, 0);
  // The seven lines of the previous call less the three AltN rows leave four: the wrapper pair,
  // BootParam and BootDevice.
  EXPECT_EQ(lines_.size(), 4u) << "no alternates on the selective host";
  lines_.clear();
  // Both frame flags are set here, yet a null device must give no output at all, not even an empty
  // frame.
  XML_PrintBootDeviceInfo(nullptr, &params_, nullptr, 1, 1);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(XmlBootTest, UnsupportPlaceholderCarriesItsText) {
  SDMDevice *d = adapter(0x000Au);
  ASSERT_NE(d, nullptr);
  XML_PrintBootDeviceUnsupport(d, 1, 1, "Boot from SAN configuration is unsupported", 1);
  const std::string doc = document();
  // The match runs across line ends, so it checks the order of the rows and the closing tag as
  // well as their text.
  EXPECT_NE(doc.find("\t\t<Param EnableSelectableBoot=\"Unsupported\" />\n"
                     "\t\t<BootDevice TargetWWPN=\"Unsupported\" LUNID=\"Unsupported\" />\n</BootDevice>"),
            std::string::npos)
      << doc;
  EXPECT_NE(doc.find("Boot from SAN configuration is unsupported"), std::string::npos);
  // The unsupported case is reported as text only; the document's status stays 0.
  EXPECT_NE(doc.find("<Status> 0 </Status>"), std::string::npos);
  EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
  lines_.clear();
  XML_PrintBootDeviceUnsupport(nullptr, 1, 1, "x", 1);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(XmlBootTest, UefiDriveMappingByMode) {
  SDMDevice *d = adapter(0x000Au);
  ASSERT_NE(d, nullptr);
  params_.DisableBIOS = 1;
  params_.Alt7BootLunNumber = 3;
  // The same parameters are printed in mode 1 and then in mode 2. With both frame flags at 0, mode
  // 1 succeeds but writes nothing.
  SetBfsConfigMode(1);
  EXPECT_EQ(XML_PrintBootFromSANParametersAndDriveMapping(d, &params_, 0, 0), 0);
  EXPECT_TRUE(lines_.empty()) << "nothing but the wrappers in BIOS mode";
  UseMode(2);
  EXPECT_EQ(XML_PrintBootFromSANParametersAndDriveMapping(d, &params_, 0, 0), 0);
  // Eight lines come before the drives, then Drive0 to Drive7 at indexes 8 to 15, then one closing
  // line, which makes 17.
  ASSERT_EQ(lines_.size(), 17u);
  // DisableBIOS was set to 1, and the driver line is expected to read 0.
  EXPECT_EQ(lines_[4], "\t\t<BootParam AdapterDriver=\"0\" />");
  EXPECT_EQ(lines_[8], "\t\t<Drive0 WWPN=\"00:00:00:00:00:00:00:00\" LUNID=\"0\"  />");
  // Drive7 takes its LUN from Alt7BootLunNumber, set to 3 above, while Drive0 shows the zeroed
  // primary entry.
  EXPECT_EQ(lines_[15], "\t\t<Drive7 WWPN=\"00:00:00:00:00:00:00:00\" LUNID=\"3\"  />");
  EXPECT_EQ(XML_PrintBootFromSANParametersAndDriveMapping(nullptr, &params_, 1, 1), 8);
}

TEST_F(XmlBootTest, NVMeSettingsWithAndWithoutUefiDriver) {
  // The first value has bits 1 and 3 set, the second only bit 3, so the two passes differ in the
  // UEFI driver bit alone.
  for (uint32_t rom : {0x000Au, 0x0008u}) {
    SDMDevice *d = adapter(rom);
    ASSERT_NE(d, nullptr);
    UseMode(6);
    params_.NVMeEnable = 1;
    // Cleared on each pass, since otherwise the first pass's Storage row would still be found in
    // the second.
    lines_.clear();
    // The region holds only 0xFF, so the call returns 88. The document is still written in full,
    // as the checks below show.
    EXPECT_EQ(XML_PrintNVMeBootFromSANParametersAndDriveMapping(d, &params_, 1, 1), 88) << "an erased block";
    const std::string doc = document();
    // The host NQN is the one given to the simulated host in adapter(). The ID value is left out
    // of the match and only its opening is checked.
    EXPECT_NE(doc.find("\t\t<FC NVME=\"1\" />\n\t\t<Host NQN=\"nqn.test:host\" />\n\t\t<Host ID=\""),
              std::string::npos)
        << doc;
    const bool efi = rom == 0x000Au;
    // Comparing the search result with efi tests both directions: the row must be there for 0x000A
    // and must be missing for 0x0008.
    EXPECT_EQ(doc.find("\t\t<Storage ID=\"7\" Enabled=\"0\" WWPN=\"00:00:00:00:00:00:00:00\" "
                       "WWNN=\"00:00:00:00:00:00:00:00\"  NQN=\"\" ControllerID=\"0\" NamespaceID=\"0\" />") !=
                  std::string::npos,
              efi)
        << rom;
    EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
  }
  EXPECT_EQ(XML_PrintNVMeBootFromSANParametersAndDriveMapping(nullptr, &params_, 0, 0), 8);
}

}  // namespace
