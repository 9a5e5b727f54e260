// The adapter personality on a simulated converged adapter: the change table
// and its checksum, the two change permissions, the region reads and the
// engine's commands.
#include <gtest/gtest.h>

#include "flashcfg/FeatureConfig.h"
#include "flashcfg/FeatureMask.h"
#include "flashcfg/PersonalityCommands.h"
#include "tests/fixtures/converged_regions.h"
#include "tests/fixtures/image_status.h"
#include "tests/nvram/flash_host.h"

namespace {

using hbafixture::Bytes;
using hbafixture::FeatureConfigRegion;
using hbafixture::FeatureMaskRegion;
using hbafixture::OrviaBoardConfig;
using hbatest::flash::RegionKey;

constexpr uint8_t kUserMayChange = 0x10;

class PersonalityTest : public nvramtest::FlashHostTest {
 protected:
  // An adapter of the family with the three regions: feature mask of this
  // capability, board configuration with this exclusivity byte, feature
  // configuration area of this control word.
  SDMDevice *adapter(uint32_t vcx, uint8_t capability, uint8_t exclusivity, uint32_t control,
                     const std::string &portKeys = "", uint32_t areaSize = 0x1000, const std::string &extra = "") {
    Bytes config = FeatureConfigRegion(control);
    if (areaSize < config.size()) config.resize(areaSize);
    // A board the supported-adapter list enables.
    const std::string keys = "subsystem = 0x0416\nflash_layout = 0x82:0x1000, 0x71:0x5000, 0xA6:" + std::to_string(areaSize) + "\n" +
                             RegionKey(0x82, FeatureMaskRegion(capability, 0x1234)) +
                             RegionKey(0xA6, config) +
                             "region.0x71.file = " + regionFile("brdcfg.bin", OrviaBoardConfig(exclusivity, 7, 1)) +
                             "\n" + extra;
    return host(vcx, keys, 1, portKeys);
  }
  static Bytes area(const SDMDevice *d, uint32_t size = 0x1000) { return region(d, 0xA6, size); }
};

TEST(FeatureConfigChecksum, SumsTheAreaAndStoresTheComplement) {
  Bytes b(256, 0);
  b[8] = 1;  // the other words sum to 1
  b[252] = 0x55;
  EXPECT_EQ(ComputeFeatureConfigAreaChecksum(b.data(), 255, 252), 0xFFFFFFFFu);
  EXPECT_EQ(hbafixture::Word(b, 252), 0xFFFFFFFFu);
  // A size that ends inside a word reads only the bytes below it.
  Bytes c(8, 0);
  c[4] = 0x01;
  c[5] = 0x02;
  c[6] = 0x7F;  // not below size 6
  EXPECT_EQ(ComputeFeatureConfigAreaChecksum(c.data(), 6, 0), 0u - 0x0201u);
}

TEST_F(PersonalityTest, ChangeTableKeepsTheOtherBitsAndSealsTheArea) {
  struct Case {
    uint32_t control, requested, expected;
  } cases[] = {
      {0x00, 0, 0x00},     {0x00, 1, 0x01},     {0x01, 0, 0x00},     {0x00, 3, 0x10},
      {0x00, 4, 0x11},     {0x11, 0, 0x10},     {0xAB0100, 1, 0xAB0101}, {0xAB0101, 0, 0xAB0100},
      {0x01, 2, 0x01},     {0x01, 7, 0x01},     {0x10, 0x101, 0x11},  // only the low byte counts
  };
  for (const Case &c : cases) {
    SDMDevice *d = adapter(24, 2, kUserMayChange, c.control);
    const Bytes before = area(d);
    ASSERT_EQ(SetAdapterFeatureConfigArea(d, c.requested), 0u) << c.control << " " << c.requested;
    const Bytes after = area(d);
    EXPECT_EQ(hbafixture::Word(after, 4), c.expected) << c.control << " " << c.requested;
    EXPECT_TRUE(hbafixture::FeatureConfigChecksumValid(after));
    EXPECT_TRUE(std::equal(before.begin() + 8, before.begin() + 252, after.begin() + 8));
    EXPECT_TRUE(std::equal(before.begin() + 256, before.end(), after.begin() + 256));
    uint8_t personality = 0xEE;
    EXPECT_EQ(GetAdapterFeatureConfigArea(d, &personality), 0u);
    EXPECT_EQ(personality, c.expected & 0xFF);
  }
}

TEST_F(PersonalityTest, RefusalsWriteNothing) {
  struct Case {
    const char *what;
    uint32_t vcx;
    uint8_t capability, exclusivity;
    std::string portKeys;
    uint32_t status;
  } cases[] = {
      {"capability 0", 24, 0, kUserMayChange, "", 800},
      {"capability 1", 21, 1, kUserMayChange, "", 800},
      {"capability 3", 24, 3, 0xFF, "", 800},
      {"board forbids", 24, 2, 0xEF, "", 802},
      {"maintenance", 24, 2, kUserMayChange, "driver_status_flags = 1\next_attributes = 0x4", 66},
      {"other family", 25, 2, kUserMayChange, "", 121},
  };
  for (const Case &c : cases) {
    SDMDevice *d = adapter(c.vcx, c.capability, c.exclusivity, 0x01, c.portKeys);
    const Bytes before = area(d);
    EXPECT_EQ(SetAdapterFeatureConfigArea(d, 0), c.status) << c.what;
    EXPECT_EQ(area(d), before) << c.what;
  }
  EXPECT_EQ(SetAdapterFeatureConfigArea(nullptr, 0), 8u);
}

TEST_F(PersonalityTest, ReadsAndPermissions) {
  struct Case {
    uint8_t capability, exclusivity, option;
  } cases[] = {{0, 0x10, 1}, {3, 0xFF, 1}, {2, 0xEF, 0}, {2, 0x00, 0}};
  for (const Case &c : cases) {
    SDMDevice *d = adapter(24, c.capability, c.exclusivity, 0x01);
    uint8_t mask = 9, personality = 9;
    EXPECT_EQ(GetAdapterFeatureMask(d, &mask), 0u);
    EXPECT_EQ(mask, c.capability);
    // The personality reads whatever the mask allows.
    EXPECT_EQ(GetAdapterFeatureConfigArea(d, &personality), 0u);
    EXPECT_EQ(personality, 1);
    EXPECT_EQ(CheckOrviaPersonalityChangeOption(d), c.option);
  }
  SDMDevice *other = adapter(25, 2, 0x10, 0x01);
  uint8_t personality = 9;
  EXPECT_EQ(GetAdapterFeatureConfigArea(other, &personality), 121u);
  EXPECT_EQ(personality, 9);
  EXPECT_EQ(CheckOrviaPersonalityChangeOption(other), 0);
}

TEST_F(PersonalityTest, AreaShorterThanItsChecksumIsRefused) {
  SDMDevice *d = adapter(24, 2, kUserMayChange, 0x00, "", 0x80);
  const Bytes before = region(d, 0xA6, 0x80);
  uint8_t personality = 9;
  EXPECT_NE(GetAdapterFeatureConfigArea(d, &personality), 0u);
  EXPECT_NE(SetAdapterFeatureConfigArea(d, 1), 0u);
  EXPECT_EQ(region(d, 0xA6, 0x80), before);
}

TEST_F(PersonalityTest, EngineCommands) {
  struct Case {
    uint32_t control;
    uint8_t requested;
    uint8_t exclusivity;
    uint32_t status;
    std::string text;
    const char *chipRevision = "1";
  } cases[] = {
      {0x00, 1, kUserMayChange, 0,
       "Update adapter personality of HBA 0 (HX24) complete. Please power cycle machine. Make sure to change the SFP "
       "module to a compatible one (CNA) before reboot."},
      {0x01, 0, kUserMayChange, 0,
       "Update adapter personality of HBA 0 (HX24) complete. Please reboot machine. Make sure to change the SFP "
       "module to a compatible one (FC) before reboot.",
       "2"},
      {0x00, 3, kUserMayChange, 0,
       "Update adapter personality of HBA 0 (HX24) complete. Please power cycle machine. Make sure to change the "
       "SFP module to a compatible one before reboot."},
      {0x01, 1, kUserMayChange, 803, "HBA current personality is CNA. Change not needed for HBA 0 (HX24)!"},
      {0x00, 0, kUserMayChange, 803, "HBA current personality is FC. Change not needed for HBA 0 (HX24)!"},
      {0x03, 3, kUserMayChange, 803, "HBA current personality is sense key. Change not needed for HBA 0 (HX24)!"},
      {0x00, 1, 0x00, 802, "Personality change of HBA instance 0 (HX24) is not available to end-user!"},
  };
  for (const Case &c : cases) {
    SDMDevice *d = adapter(24, 2, c.exclusivity, c.control, "", 0x1000,
                           std::string("chip_revision = ") + c.chipRevision + "\n");
    lines_.clear();
    EXPECT_EQ(ChangeAdapterActiveFeatureConfig(d, c.requested, 1, 1), c.status) << c.text;
    ASSERT_EQ(lines_.size(), 1u) << c.text;
    EXPECT_EQ(lines_[0], c.text);
  }
  SDMDevice *d = adapter(24, 0, kUserMayChange, 0x01);
  lines_.clear();
  EXPECT_EQ(DisplayAdapterActiveFeatureConfig(d, 1, 1), 0u);
  EXPECT_EQ(lines_, std::vector<std::string>{"Current adapter personality of HBA 0 (HX24) is CNA"});
  EXPECT_EQ(ChangeAdapterActiveFeatureConfig(d, 0, 1, 1), 800u);  // the mask forbids a change
  EXPECT_EQ(ChangeAllAdaptersActiveFeatureConfig(1), 803u);        // the last refusal of the ports
  EXPECT_EQ(DisplayAllAdapterActiveFeatureConfig(), 0u);
}

}  // namespace
