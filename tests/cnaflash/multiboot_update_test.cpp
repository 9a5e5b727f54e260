// Multiboot updates of the converged families on the
// simulated adapter: what each region holds afterwards, the sequence order
// seen through a failing write, the VPD version keywords, and the images
// that are refused before anything is written.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cnaflash/CnaMultibootUpdate.h"
#include "cnaflash/K9TImageSteps.h"
#include "cnaflash/LaterFamilyUpdate.h"
#include "core/CoreConsole.h"
#include "core/OsLayer.h"
#include "flash/OptionRomRequest.h"
#include "output/EngineServices.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/fixtures/vpd_images.h"
#include "tests/flash/sim_adapter.h"

namespace {

using namespace hbatest::flash;
using Regions = std::map<uint32_t, std::vector<uint8_t>>;

constexpr uint32_t kResetDisabled = 0x20000100u;
constexpr uint32_t kWriteFailed = 0x20000001u;

std::vector<std::string> gLines;

// The value of a keyword in a VPD image, or "-" when it has none.
std::string Keyword(const std::vector<uint8_t> &vpd, const char *kw) {
  size_t p = 0;
  while (p + 3 <= vpd.size()) {
    const uint8_t tag = vpd[p];
    if (tag == 0x78) break;
    if (tag == 0x82) {
      p += 3 + (vpd[p + 1] | vpd[p + 2] << 8);
    } else if (tag == 0x90 || tag == 0x91) {
      p += 3;
    } else {
      const size_t n = vpd[p + 2];
      if (vpd[p] == kw[0] && vpd[p + 1] == kw[1] && p + 3 + n <= vpd.size()) {
        std::string v(vpd.begin() + long(p + 3), vpd.begin() + long(p + 3 + n));
        return v.substr(0, v.find('\0'));
      }
      p += 3 + n;
    }
  }
  return "-";
}

std::string Hex(const std::vector<uint8_t> &b) { return fixtures::HexText(b); }

// The converged VPD and an FC VPD with every version keyword at 0.
std::vector<uint8_t> ConvergedVpd() {
  return fixtures::VpdBuilder()
      .id("CNA")
      .readOnly()
      .keyword("RM", "000000")
      .keyword("VV", "FFV00.00.00")
      .rv(2)
      .end()
      .bytes();
}

std::vector<uint8_t> FcVpd() {
  return fixtures::VersionVpd("FC");
}

class MultibootUpdateTest : public hbatest::SimAdapterTest {
 protected:
  void SetUp() override {
    SimAdapterTest::SetUp();
    OSSInitCriticalSection();
    bXmlOutPut = 0;
    gLines.clear();
    CoreSetPrintSink([](const char *line) { gLines.push_back(line); });
  }
  void TearDown() override {
    CoreSetPrintSink(nullptr);
    SimAdapterTest::TearDown();
  }
  std::string writeImage(const Bytes &image) {
    std::string path = dir_ + "/image.bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(image.data()),
                                                static_cast<std::streamsize>(image.size()));
    return path;
  }
  Regions snapshot() {
    Regions all;
    for (const auto &r : layout_) all[r.first] = region(r.first, r.second);
    return all;
  }
  std::string layoutKey() const {
    std::string s = "flash_layout = ";
    char b[32];
    for (const auto &r : layout_) {
      snprintf(b, sizeof b, "0x%X:0x%X, ", r.first, r.second);
      s += b;
    }
    return s.substr(0, s.size() - 2) + "\nsubsystem = 0x0150\n";
  }
  // The region as the component alone (and the table behind it) would
  // leave it: the table's bytes come from the region itself (its timestamp
  // is the write's), checked for the signature.
  void expectComponent(uint32_t code, const Bytes &component, bool withTable) {
    std::vector<uint8_t> got = region(code, layout_.at(code));
    ASSERT_FALSE(got.empty()) << std::hex << code;
    EXPECT_TRUE(std::equal(component.begin(), component.end(), got.begin())) << std::hex << code;
    size_t end = component.size();
    if (withTable) {
      EXPECT_EQ(std::string(got.begin() + long(end), got.begin() + long(end) + 4), "ZILT") << std::hex << code;
      end += Get16(got, end + 6);
    }
    for (size_t i = end; i < got.size(); ++i)
      if (got[i] != 0xFF) {
        ADD_FAILURE() << std::hex << "region 0x" << code << " byte 0x" << i << " not erased";
        break;
      }
  }
  const Bytes &payload(const IltSpec &spec, uint16_t code) {
    return spec.regions.at(size_t(IltRegionIndex(spec, code))).payload;
  }
  std::map<uint32_t, uint32_t> layout_;
};

// ---- earliest converged adapter ----------------------------------------

class EarliestUpdateTest : public MultibootUpdateTest {
 protected:
  void SetUp() override {
    MultibootUpdateTest::SetUp();
    spec_ = ComponentFamilySpec(ComponentFamily::kEarliest, 0x8001);
    layout_ = {{0x2E, 0x4000}, {0x41, 0x4000}, {0x45, 0x4000}, {0x40, 0x4000}, {0x07, 0x4000},
               {0x01, 0x4000}, {0x14, 0x200},  {0x16, 0x200},  {0x2C, 0x200},  {0x2D, 0x200}};
    fcVpd_ = FcVpd();
    nicVpd_ = fixtures::VpdBuilder().id("NIC").readOnly().keyword("RM", "000000").rv(2).end().bytes();
  }
  void adapter(const std::string &keys = "", const std::vector<uint8_t> *nic0 = nullptr) {
    host(0x8001, layoutKey() + "region.0x14 = " + Hex(fcVpd_) + "\nregion.0x16 = " + Hex(fcVpd_) +
                     "\nregion.0x2C = " + Hex(nic0 ? *nic0 : nicVpd_) + "\nregion.0x2D = " + Hex(nicVpd_) + "\n" +
                     keys);
  }
  IltSpec spec_;
  std::vector<uint8_t> fcVpd_, nicVpd_;
};

TEST_F(EarliestUpdateTest, WritesEveryRegionAndTheVersionKeywords) {
  adapter();
  const Regions before = snapshot();
  EXPECT_EQ(CNAOptionROMRegionUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 0u);
  expectComponent(0x2E, payload(spec_, 0x2E), true);
  expectComponent(0x41, payload(spec_, 0x41), false);
  expectComponent(0x40, payload(spec_, 0x40), false);
  expectComponent(0x01, payload(spec_, 0x01), false);
  // The FC boot code carries the adapter's identity in its PCI headers, the
  // table right behind the chain.
  std::vector<uint8_t> boot = region(0x07, 0x4000);
  const size_t chain = payload(spec_, 0x07).size();
  EXPECT_EQ(boot[0], 0x55);
  EXPECT_EQ(std::string(boot.begin() + long(chain), boot.begin() + long(chain) + 4), "ZILT");
  // EDC firmware is not updatable on this board: left as it was.
  EXPECT_EQ(region(0x45, 0x4000), before.at(0x45));
  for (uint32_t copy : {0x14u, 0x16u}) {
    std::vector<uint8_t> vpd = region(copy, 0x200);
    EXPECT_EQ(Keyword(vpd, "RM"), "120851");
    EXPECT_EQ(Keyword(vpd, "V3"), "08.02.08");
    EXPECT_EQ(Keyword(vpd, "V4").size(), 5u);
    EXPECT_EQ(Keyword(vpd, "V4")[2], '.');
  }
  for (uint32_t copy : {0x2Cu, 0x2Du}) EXPECT_EQ(Keyword(region(copy, 0x200), "RM"), "120851");
  EXPECT_EQ(gLines.back(), "Flash update complete. Changes have been saved to adapter(s).");
  // 1 s per NIC region, 11 s for MPI firmware, 2 s boot code, 1 s firmware,
  // 1 s after the walk.
  EXPECT_EQ(slept_, 1u + 1 + 11 + 2 + 1 + 1);
}

// A failing write stops the walk: the regions before it in the sequence
// get their old contents back, it and those after are not written, and no
// VPD changes.
TEST_F(EarliestUpdateTest, AFailedWriteStopsTheWalkWithItsRegionsStatus) {
  struct Case {
    uint32_t code;
    const char *call;
    uint32_t status;
  } cases[] = {{0x2E, "SDUpdateOptionRomEx2", 455}, {0x41, "SDUpdateOptionRomEx2", 460},
               {0x40, "SDUpdateOptionRomEx2", 456}, {0x07, "SDUpdateOptionRomEx", 458},
               {0x01, "SDUpdateOptionRomEx", 459}};
  const std::vector<uint32_t> order = {0x2E, 0x41, 0x40, 0x07, 0x01};
  const std::string path = writeImage(BuildMultibootImage(spec_));
  for (const Case &c : cases) {
    char fault[96];
    snprintf(fault, sizeof fault, "fault.%s@0x%X = 0x%X\n", c.call, c.code, kWriteFailed);
    adapter(fault);
    const Regions before = snapshot();
    EXPECT_EQ(CNAOptionROMRegionUpdate(&device, path.c_str(), 0), c.status) << std::hex << c.code;
    for (uint32_t code : order)
      EXPECT_TRUE(region(code, 0x4000) == before.at(code)) << std::hex << c.code << " " << code;
    for (uint32_t vpd : {0x14u, 0x16u, 0x2Cu, 0x2Du}) EXPECT_EQ(region(vpd, 0x200), before.at(vpd));
    char text[128];
    snprintf(text, sizeof text, "Flash update failed on this HBA 0 with error (0x%x) (", kWriteFailed);
    EXPECT_EQ(gLines.back().rfind(text, 0), 0u) << gLines.back();
  }
}

// The region already holds the MPI configuration: the write answered
// "reset disabled" reads back as written.
TEST_F(EarliestUpdateTest, ResetHeldBackCountsAsWrittenAndAsksForAReboot) {
  adapter("region.0x41 = " + Hex(payload(spec_, 0x41)) + "\nfault.SDUpdateOptionRomEx2@0x41 = 0x20000100 x1\n");
  EXPECT_EQ(CNAOptionROMRegionUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), kResetDisabled);
  expectComponent(0x41, payload(spec_, 0x41), false);
  expectComponent(0x01, payload(spec_, 0x01), false);
  EXPECT_EQ(Keyword(region(0x14, 0x200), "RM"), "120851");
  EXPECT_EQ(gLines.back(), "Flash update complete. You must reboot in order for the changes to become effective.");
}

TEST_F(EarliestUpdateTest, RefusedImagesWriteNothing) {
  const Bytes good = BuildMultibootImage(spec_);
  IltSpec otherBoard = spec_;
  otherBoard.cardLists = {IltCardList{0, {{0x1D7A, 0x8001, 0x1D7A, 0x0999}}}};
  IltSpec badFirmware = spec_;
  badFirmware.regions.at(size_t(IltRegionIndex(badFirmware, 0x01))).payload.assign(512, 0);
  struct Case {
    const char *name;
    Bytes image;
    std::string keys;
    uint32_t status;
    std::string message;
  } cases[] = {
      {"truncated", Bytes(good.begin(), good.begin() + long(good.size() / 2)), "", 507,
       "Incorrect flash image for HBA 0"},
      {"no card list", BuildMultibootImage(otherBoard), "", 451, "Incorrect flash image for HBA 0"},
      {"bad component", BuildMultibootImage(badFirmware), "", 452, "Incorrect flash image file for HBA 0"},
      {"bad signature", [&] { Bytes b = good; b[0] = 'X'; return b; }(), "", 450,
       "File signature or layout does not match with HBA 0 ssdid=0x150 ssvid=0x1d7a)!"},
  };
  for (const Case &c : cases) {
    adapter(c.keys);
    const Regions before = snapshot();
    EXPECT_EQ(CNAOptionROMRegionUpdate(&device, writeImage(c.image).c_str(), 0), c.status) << c.name;
    EXPECT_EQ(snapshot(), before) << c.name;
    EXPECT_EQ(gLines.back().rfind(c.message, 0), 0u) << c.name << ": " << gLines.back();
  }
  // A component larger than its region: nothing is written either.
  layout_[0x01] = 0x100;
  adapter();
  const Regions before = snapshot();
  EXPECT_EQ(CNAOptionROMRegionUpdate(&device, writeImage(good).c_str(), 0), 34u);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(gLines.back(), "Incompatible flash image (Region size mismatched)!");
  EXPECT_EQ(CNAOptionROMRegionUpdate(&device, (dir_ + "/missing.bin").c_str(), 0), 1u);
}

// In the engine's XML form the flow writes one document: the adapter's
// element, then the status (success with the reboot flag, or the failure's
// message), and no progress lines.
TEST_F(EarliestUpdateTest, XmlOutcomeDocuments) {
  Bytes bad = BuildMultibootImage(spec_);
  bad[0] = 'X';
  struct Case {
    Bytes image;
    std::vector<std::string> tail;
  } cases[] = {
      {BuildMultibootImage(spec_), {"\t</HBA>", "    <Status> 0 </Status>", "    <Reboot> 1 </Reboot>", "</Zendar>"}},
      {bad,
       {"\t</HBA>", "    <Status> 1 </Status>",
        "    <ErrorMsg> File signature or layout does not match with HBA 0 ssdid=0x150 ssvid=0x1d7a)! </ErrorMsg>",
        "    <Reboot> 0 </Reboot>", "</Zendar>"}},
  };
  for (const Case &c : cases) {
    adapter();
    gLines.clear();
    bXmlOutPut = 1;
    CNAOptionROMRegionUpdate(&device, writeImage(c.image).c_str(), 0);
    bXmlOutPut = 0;
    ASSERT_GE(gLines.size(), c.tail.size() + 2);
    EXPECT_EQ(gLines.front().rfind("<?xml", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(gLines.end() - long(c.tail.size()), gLines.end()), c.tail);
    for (const std::string &l : gLines) EXPECT_EQ(l.find("Updating Adapter"), std::string::npos) << l;
  }
}

// The BIOS default area and SVID value of the adapter's own boot code
// survive in the new boot code.
TEST_F(EarliestUpdateTest, TheAdaptersBiosDefaultsAreKept) {
  Bytes &boot = spec_.regions.at(size_t(IltRegionIndex(spec_, 0x07))).payload;
  PutBiosDefaults(boot, 0, 0x1D7A, 0x400, Bytes(512, 0x11));
  Bytes current = BuildBootCodeChain(0x8001);
  PutBiosDefaults(current, 0, 0x103C, 0x600, Bytes(512, 0x22));
  adapter("region.0x07 = " + Hex(current) + "\n");
  EXPECT_EQ(CNAOptionROMRegionUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 0u);
  const std::vector<uint8_t> written = region(0x07, 0x4000);
  EXPECT_EQ(Get16(written, 0x20), 0x103C);
  EXPECT_EQ(Bytes(written.begin() + 0x402, written.begin() + 0x402 + 512),
            Bytes(current.begin() + 0x602, current.begin() + 0x602 + 512));
  EXPECT_EQ(std::string(written.begin() + long(boot.size()), written.begin() + long(boot.size()) + 4), "ZILT");
}

TEST_F(EarliestUpdateTest, VpdCopiesAreRestoredAndFailuresShowInTheLastMessage) {
  // A blank NIC VPD 0 is rebuilt from the updated copy 1.
  const std::vector<uint8_t> blank(0x200, 0xFF);
  adapter("", &blank);
  EXPECT_EQ(CNAOptionROMRegionUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 0u);
  EXPECT_EQ(region(0x2C, 0x200), region(0x2D, 0x200));
  EXPECT_EQ(Keyword(region(0x2C, 0x200), "RM"), "120851");
  // Both FC copies failing to write: the flash update stands, the message
  // tells of the VPD even though the NIC VPD went through.
  adapter("fault.SDUpdateOptionRomEx2@0x14 = 0x20000001\nfault.SDUpdateOptionRomEx2@0x16 = 0x20000001\n");
  EXPECT_EQ(CNAOptionROMRegionUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 0u);
  EXPECT_EQ(Keyword(region(0x2C, 0x200), "RM"), "120851");
  EXPECT_EQ(gLines.back().rfind("Flash update complete on HBA 0 - ", 0), 0u) << gLines.back();
  EXPECT_NE(gLines.back().find("(Unable to update VPD version)."), std::string::npos) << gLines.back();
}

// ---- first converged family ---------------------------------------------

class K9TUpdateTest : public MultibootUpdateTest {
 protected:
  void SetUp() override {
    MultibootUpdateTest::SetUp();
    spec_ = ComponentFamilySpec(ComponentFamily::kK9T, 0x8021);
    // The converged VPD is the adapter's own, never part of an image.
    spec_.regions.erase(spec_.regions.begin() + IltRegionIndex(spec_, 0x81));
    layout_ = {{0x07, 0x4000},  {0x4F, 0x4000},  {0x2E, 0x4000}, {0x70, 0x4000}, {0x72, 0x20000},
               {0x73, 0x20000}, {0x97, 0x4000},  {0x74, 0x4000}, {0x81, 0x400}};
    vpd_ = ConvergedVpd();
  }
  void adapter(uint16_t chipRevision, const std::string &keys = "") {
    char rev[40];
    snprintf(rev, sizeof rev, "chip_revision = 0x%X\n", chipRevision);
    host(0x8021, layoutKey() + rev + "region.0x81 = " + Hex(vpd_) + "\n" + keys);
  }
  IltSpec spec_;
  std::vector<uint8_t> vpd_;
};

TEST_F(K9TUpdateTest, WritesTheSevenRegionsAndTheConvergedVpd) {
  adapter(0x58);
  const Regions before = snapshot();
  EXPECT_EQ(CNAK9ORevA0ptionROMRegionUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 0u);
  for (uint32_t code : {0x2Eu}) expectComponent(code, payload(spec_, uint16_t(code)), true);
  for (uint32_t code : {0x70u, 0x72u, 0x73u, 0x97u}) expectComponent(code, payload(spec_, uint16_t(code)), false);
  for (uint32_t code : {0x07u, 0x4Fu}) EXPECT_NE(region(code, 0x4000), before.at(code)) << std::hex << code;
  // The firmware of chip revision 0x54 stays as it was.
  EXPECT_EQ(region(0x74, 0x4000), before.at(0x74));
  const std::vector<uint8_t> vpd = region(0x81, 0x400);
  EXPECT_EQ(Keyword(vpd, "RM"), "120851");
  EXPECT_EQ(Keyword(vpd, "VV"), "FFV12.08.51");
  EXPECT_EQ(gLines.back(), "Flash update complete. Changes have been saved to adapter(s).");
  // 5 s after each of the seven writes and after the walk.
  EXPECT_EQ(slept_, 8u * 5);
}

// The firmware of chip revision 0x54 longer than its region is refused
// like every other oversized component: a cut firmware is never written.
TEST_F(K9TUpdateTest, ChipRevision54FirmwareLongerThanItsRegionIsRefused) {
  layout_[0x74] = 0x80;
  adapter(0x54);
  const Regions before = snapshot();
  EXPECT_EQ(CNAK9ORevA0ptionROMRegionUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 34u);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(gLines.back(), "Incompatible flash image (Region size mismatched)!");
}

// Chip revision 0x54 takes its firmware in region 0x74: a firmware shorter
// than the region is written at its start, the rest of the region erased,
// and the update goes on to the VPD.
TEST_F(K9TUpdateTest, ChipRevision54FirmwareShorterThanItsRegionIsWrittenAndTheRestErased) {
  const uint8_t version[3] = {0x74, 3, 1};
  spec_.regions.at(size_t(IltRegionIndex(spec_, 0x74))).payload = BuildK9TFirmwareBlock(version, 0x800);
  spec_.regions.at(size_t(IltRegionIndex(spec_, 0x74))).chipRevision = 0x54;
  layout_[0x74] = 0x1000;
  adapter(0x54, "region.0x74 = " + Hex(std::vector<uint8_t>(0x1000, 0x5A)) + "\n");
  EXPECT_EQ(CNAK9ORevA0ptionROMRegionUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 0u)
      << gLines.back();
  expectComponent(0x74, payload(spec_, 0x74), false);
  EXPECT_EQ(Keyword(region(0x81, 0x400), "RM"), "120851");
  EXPECT_EQ(gLines.back(), "Flash update complete. Changes have been saved to adapter(s).");
}

// An image of some of the family's regions writes those and leaves the
// others as they were; its VPD versions are the image's. One that carries
// none of the regions the adapter takes (the firmware of the other chip
// revisions alone) is refused before anything is written.
TEST_F(K9TUpdateTest, AnImageOfSomeOfTheFamilysRegionsUpdatesThose) {
  const struct {
    const char *name;
    uint16_t chipRevision;
    std::vector<uint16_t> codes;  // the regions the image carries
    uint32_t result;
    const char *last;             // the start of the last message
  } kCases[] = {
      {"the firmware of chip revision 0x54 alone", 0x54, {0x74}, 0, "Flash update complete. "},
      {"the tables", 0x58, {0x70, 0x72, 0x73}, 0, "Flash update complete. "},
      {"the NIC and the iSCSI boot code", 0x58, {0x2E, 0x4F}, 0, "Flash update complete. "},
      {"the firmware of the other chip revisions alone", 0x54, {0x97}, 507,
       "Invalid flash image (Incorrect/missing flash component)!"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    IltSpec spec = ComponentFamilySpec(ComponentFamily::kK9T, 0x8021);
    std::vector<IltRegionSpec> kept;
    for (const IltRegionSpec &r : spec.regions)
      if (std::find(c.codes.begin(), c.codes.end(), r.regionType) != c.codes.end()) kept.push_back(r);
    spec.regions = kept;
    adapter(c.chipRevision);
    const Regions before = snapshot();
    EXPECT_EQ(CNAK9ORevA0ptionROMRegionUpdate(&device, writeImage(BuildMultibootImage(spec)).c_str(), 0), c.result);
    for (const auto &[code, bytes] : before) {
      const bool carried = std::find(c.codes.begin(), c.codes.end(), code) != c.codes.end();
      if (code == 0x81 && c.result == 0) {
        EXPECT_EQ(Keyword(region(0x81, 0x400), "RM"), "120851");
      } else if (carried && c.result == 0) {
        if (code == 0x07 || code == 0x4F)
          EXPECT_NE(region(code, layout_.at(code)), bytes) << std::hex << code;
        else
          expectComponent(code, payload(spec, uint16_t(code)), code == 0x2E);
      } else {
        EXPECT_TRUE(region(code, layout_.at(code)) == bytes) << std::hex << code;
      }
    }
    ASSERT_FALSE(gLines.empty());
    EXPECT_EQ(gLines.back().rfind(c.last, 0), 0u) << gLines.back();
  }
}

// A failed write, or one answered done that does not read back, ends the
// walk: the region written before it gets its old contents back, the rest
// stay as they were.
TEST_F(K9TUpdateTest, AFailedWriteLeavesTheRestAndEndsWith34) {
  for (const char *fault :
       {"fault.SDUpdateOptionRomEx2@0x4F = 0x20000001\n", "fault.SDUpdateOptionRomEx2@0x4F = 0 x1\n"}) {
    adapter(0x58, fault);
    const Regions before = snapshot();
    EXPECT_EQ(CNAK9ORevA0ptionROMRegionUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 34u);
    for (uint32_t code : {0x07u, 0x4Fu, 0x2Eu, 0x70u, 0x72u, 0x73u, 0x97u, 0x81u})
      EXPECT_TRUE(region(code, layout_.at(code)) == before.at(code)) << fault << std::hex << code;
    EXPECT_EQ(gLines.back().rfind("Unable to complete updating all flash regions (1 of 7) of HBA 0 (", 0), 0u)
        << gLines.back();
  }
}

// The region already holds the CRBInit: the write answered "reset
// disabled" reads back as written.
TEST_F(K9TUpdateTest, ResetHeldBackCountsAsWritten) {
  adapter(0x58, "region.0x70 = " + Hex(payload(spec_, 0x70)) + "\nfault.SDUpdateOptionRomEx2@0x70 = 0x20000100 x1\n");
  EXPECT_EQ(CNAK9ORevA0ptionROMRegionUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 0u);
  expectComponent(0x97, payload(spec_, 0x97), false);
  EXPECT_EQ(Keyword(region(0x81, 0x400), "RM"), "120851");
}

TEST_F(K9TUpdateTest, WithoutRmTheVersionGoesToV9) {
  vpd_ = fixtures::VpdBuilder().id("CNA").readOnly().keyword("V9", "000000").rv(2).end().bytes();
  adapter(0x58);
  EXPECT_EQ(CNAK9ORevA0ptionROMRegionUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 0u);
  EXPECT_EQ(Keyword(region(0x81, 0x400), "V9"), "120851");
}

// The converged VPD is read up to 18 times, 5 s apart; when it stays
// unreadable the flash update still stands and the message tells.
TEST_F(K9TUpdateTest, AnUnreadableVpdIsRetriedAndOnlyReported) {
  adapter(0x58, "fault.SDGetOptionRomEx@0x81 = 0x20000001 x18\n");
  EXPECT_EQ(CNAK9ORevA0ptionROMRegionUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 0u);
  EXPECT_EQ(slept_, 8u * 5 + 18 * 5);
  EXPECT_EQ(Keyword(region(0x81, 0x400), "RM"), "000000");
  EXPECT_EQ(gLines.back().rfind("Flash update complete on HBA 0 - ", 0), 0u) << gLines.back();
  EXPECT_NE(gLines.back().find("(Unable to update VPD version)."), std::string::npos);
}

TEST_F(K9TUpdateTest, OversizedComponentsAreRefusedBeforeAnyWrite) {
  for (uint32_t code : {0x2Eu, 0x72u}) {
    layout_ = {{0x07, 0x4000},  {0x4F, 0x4000},  {0x2E, 0x4000}, {0x70, 0x4000}, {0x72, 0x20000},
               {0x73, 0x20000}, {0x97, 0x4000},  {0x74, 0x4000}, {0x81, 0x400}};
    // Boot code fits alone but not with the table behind it.
    layout_[code] = code == 0x2E ? uint32_t(payload(spec_, 0x2E).size() + 16) : 0x1000;
    adapter(0x58);
    const Regions before = snapshot();
    // With region 0x72 cut down the whole image is larger than the flash:
    // the file is refused before it is read.
    EXPECT_EQ(CNAK9ORevA0ptionROMRegionUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0),
              code == 0x72 ? 30u : 34u);
    EXPECT_EQ(snapshot(), before) << std::hex << code;
    EXPECT_EQ(gLines.back(), "Incompatible flash image (Region size mismatched)!");
  }
}

// ---- second converged family -------------------------------------------

class OrviaUpdateTest : public MultibootUpdateTest {
 protected:
  void SetUp() override {
    MultibootUpdateTest::SetUp();
    spec_ = ComponentFamilySpec(ComponentFamily::kOrvia, 0x8031);
    layout_ = {{0x07, 0x40000}, {0x2E, 0x4000}, {0xA2, 0x40000}, {0x4F, 0x4000}, {0x70, 0x4000},
               {0x72, 0x4000},  {0x73, 0x4000}, {0xA4, 0x4000},  {0x01, 0x4000}, {0x97, 0x4000},
               {0x81, 0x400},   {0x14, 0x200},  {0x16, 0x200}};
    vpd_ = ConvergedVpd();
    fcVpd_ = FcVpd();
  }
  void adapter(const std::string &keys = "", const std::vector<uint8_t> *cna = nullptr) {
    std::string vpds;
    for (const auto &r : std::map<uint32_t, const std::vector<uint8_t> *>{
             {0x81, cna ? cna : &vpd_}, {0x14, &fcVpd_}, {0x16, &fcVpd_}})
      if (layout_.count(r.first)) {
        char key[32];
        snprintf(key, sizeof key, "region.0x%X = ", r.first);
        vpds += key + Hex(*r.second) + "\n";
      }
    host(0x8031, layoutKey() + "chip_revision = 0x58\n" + vpds + keys);
  }
  uint32_t update(uint16_t reset = 0) {
    return CNAOrviaOptionROMRegionUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), reset);
  }
  // Boot code: the adapter's identity stamped into the chain, the table
  // behind it, the rest of the region erased.
  void expectBootCode(uint32_t code) {
    const std::vector<uint8_t> got = region(code, layout_.at(code));
    const size_t chain = payload(spec_, uint16_t(code)).size();
    ASSERT_FALSE(got.empty()) << std::hex << code;
    EXPECT_EQ(got[0], 0x55) << std::hex << code;
    EXPECT_EQ(std::string(got.begin() + long(chain), got.begin() + long(chain) + 4), "ZILT") << std::hex << code;
    EXPECT_EQ(got.back(), 0xFF) << std::hex << code;
  }
  IltSpec spec_;
  std::vector<uint8_t> vpd_, fcVpd_;
};

TEST_F(OrviaUpdateTest, WritesEveryComponentTheMemoAndTheThreeVpds) {
  adapter();
  EXPECT_EQ(update(), 0u);
  for (uint32_t code : {0x07u, 0xA2u, 0x4Fu}) expectBootCode(code);
  expectComponent(0x2E, payload(spec_, 0x2E), true);
  for (uint32_t code : {0x70u, 0x72u, 0x73u, 0xA4u, 0x01u, 0x97u})
    expectComponent(code, payload(spec_, uint16_t(code)), false);
  EXPECT_EQ(Keyword(region(0x81, 0x400), "RM"), "120851");
  EXPECT_EQ(Keyword(region(0x81, 0x400), "VV"), "FFV12.08.51");
  for (uint32_t copy : {0x14u, 0x16u}) EXPECT_EQ(Keyword(region(copy, 0x200), "RM"), "120851") << std::hex << copy;
  EXPECT_EQ(gLines.back(), "Flash update complete. Changes have been saved to adapter(s).");
  // 5 s after each of the ten writes, 10 s after the walk, 5 s per VPD step.
  EXPECT_EQ(slept_, 10u * 5 + 10 + 3 * 5);
}

// A write the driver answers "reset disabled" counts as written (the
// region, already holding the CRBInit, reads back as written), and every
// later write and the last message keep the reset held back.
TEST_F(OrviaUpdateTest, AResetHeldBackHoldsItBackForTheRest) {
  adapter("region.0x70 = " + Hex(payload(spec_, 0x70)) +
          "\nfault.SDUpdateOptionRomEx2@0x70 = 0x20000100 x1\nflash_reset_disabled = yes\n");
  EXPECT_EQ(update(), 0u);
  expectComponent(0x97, payload(spec_, 0x97), false);
  expectBootCode(0xA2);
  EXPECT_EQ(Keyword(region(0x16, 0x200), "RM"), "120851");
  EXPECT_EQ(gLines.back(), "Flash update complete. You must reboot in order for the changes to become effective.");
}

// A failed write ends the walk: the regions written before it get their old
// contents back, the regions after it, the memo block and the VPD stay as
// they were; the lockdown answer keeps its own message.
TEST_F(OrviaUpdateTest, AFailedWriteEndsTheWalkWith34) {
  struct Case {
    uint32_t code, answer;
    std::string message;
  } cases[] = {
      {0x4F, 0x20000113u, "Flash update failed with HBA 0 ("},
      {0x72, kWriteFailed, "Unable to complete updating all flash regions (5 of 10) of HBA 0 ("},
  };
  const std::vector<uint32_t> order = {0x07, 0x2E, 0xA2, 0x4F, 0x70, 0x72, 0x73, 0xA4, 0x01, 0x97, 0x81, 0x14, 0x16};
  for (const Case &c : cases) {
    char fault[96];
    snprintf(fault, sizeof fault, "fault.SDUpdateOptionRomEx2@0x%X = 0x%X\n", c.code, c.answer);
    adapter(fault);
    const Regions before = snapshot();
    EXPECT_EQ(update(), 34u) << std::hex << c.code;
    for (uint32_t code : order)
      EXPECT_TRUE(region(code, layout_.at(code)) == before.at(code)) << std::hex << c.code << " " << code;
    EXPECT_EQ(gLines.back().rfind(c.message, 0), 0u) << gLines.back();
    if (c.answer == 0x20000113u) {
      EXPECT_NE(gLines.back().find("). Firmware lockdown mode enabled!"), std::string::npos) << gLines.back();
    }
  }
}

TEST_F(OrviaUpdateTest, VpdStepsReportButNeverFailTheUpdate) {
  // A blank converged VPD is "N/A", no error; a layout without the second FC
  // VPD copy ends with the VPD error message.
  const std::vector<uint8_t> blank(0x400, 0xFF);
  layout_.erase(0x16);
  adapter("", &blank);
  EXPECT_EQ(update(), 0u);
  EXPECT_EQ(region(0x81, 0x400), blank);
  EXPECT_EQ(Keyword(region(0x14, 0x200), "V3").size(), 8u);
  EXPECT_NE(std::find(gLines.begin(), gLines.end(), "N/A"), gLines.end());
  EXPECT_EQ(gLines.back().rfind("Flash update complete on HBA 0 - ", 0), 0u) << gLines.back();
  EXPECT_NE(gLines.back().find("(Unable to update VPD version)."), std::string::npos) << gLines.back();
}

// Components bound to another chip revision are neither combined nor
// written nor counted; the firmware rule of the adapter's revision holds.
TEST_F(OrviaUpdateTest, ComponentsOfAnotherChipRevisionArePassedOver) {
  IltRegionSpec other = spec_.regions.at(size_t(IltRegionIndex(spec_, 0x70)));
  other.chipRevision = 0x59;
  other.payload = BuildTrailerComponent(0x40400000u, other.version, 512);
  spec_.regions.push_back(other);
  adapter();
  EXPECT_EQ(update(), 0u);
  expectComponent(0x70, payload(spec_, 0x70), false);
}

// Both boot codes keep the BIOS default area and SVID value of the
// adapter's own, however short the new boot code.
TEST_F(OrviaUpdateTest, TheAdaptersBiosDefaultsAreKeptInBothBootCodes) {
  std::string keys;
  std::map<uint32_t, Bytes> current;
  for (const auto &c : {std::make_pair(0x07u, uint16_t(0x2031)), std::make_pair(0xA2u, uint16_t(0x8031))}) {
    PutBiosDefaults(spec_.regions.at(size_t(IltRegionIndex(spec_, uint16_t(c.first)))).payload, 0, 0x1D7A, 0x400,
                    Bytes(512, 0x11));
    Bytes now = BuildBootCodeChain(c.second);
    PutBiosDefaults(now, 0, 0x103C, 0x600, Bytes(512, uint8_t(c.first)));
    char key[32];
    snprintf(key, sizeof key, "region.0x%X = ", c.first);
    keys += key + Hex(now) + "\n";
    current[c.first] = now;
  }
  adapter(keys);
  EXPECT_EQ(update(), 0u);
  for (const auto &c : current) {
    const std::vector<uint8_t> written = region(c.first, 0x40000);
    EXPECT_EQ(Get16(written, 0x20), 0x103C) << std::hex << c.first;
    EXPECT_EQ(Bytes(written.begin() + 0x402, written.begin() + 0x402 + 512),
              Bytes(c.second.begin() + 0x602, c.second.begin() + 0x602 + 512))
        << std::hex << c.first;
  }
}

TEST_F(OrviaUpdateTest, RefusedImagesWriteNothing) {
  struct Case {
    const char *name;
    std::map<uint32_t, uint32_t> layout;
    std::string message;
  } cases[] = {
      {"NIC boot code and table larger than its region", {{0x2E, 0x800}}, "Incompatible flash image (Region size mismatched)!"},
      {"firmware larger than its region", {{0x01, 0x100}}, "Incompatible flash image (Region size mismatched)!"},
  };
  for (const Case &c : cases) {
    SetUp();
    for (const auto &r : c.layout) layout_[r.first] = r.second;
    adapter();
    const Regions before = snapshot();
    EXPECT_EQ(update(), 34u) << c.name;
    EXPECT_EQ(snapshot(), before) << c.name;
    EXPECT_EQ(gLines.back(), c.message) << c.name;
  }
  // Another board, and a request for one region: nothing is written.
  SetUp();
  spec_.cardLists = {IltCardList{0, {{0x1D7A, 0x8031, 0x1D7A, 0x0999}}}};
  adapter();
  const Regions before = snapshot();
  EXPECT_EQ(update(), 451u);
  EXPECT_EQ(snapshot(), before);
  // An image of the third family whose card type carries this board's
  // subsystem ids is not this family's.
  SetUp();
  spec_ = ComponentFamilySpec(ComponentFamily::kTamra, 0x8044);
  spec_.cardLists = {IltCardList{0, {{0x1D7A, 0x8044, 0x1D7A, 0x0150}}}};
  adapter();
  EXPECT_EQ(update(), 451u);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(gLines.back().rfind("Incorrect flash image for HBA 0 (", 0), 0u) << gLines.back();
  SetUp();
  adapter();
  UserOptionROMRequest request{};
  request.Region = 0x97;
  g_ptrOptionROMRequest = &request;
  EXPECT_EQ(update(), 34u);
  g_ptrOptionROMRequest = nullptr;
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(gLines.back().rfind("Unable to complete updating all flash regions (0 of 10) of HBA 0 (", 0), 0u);
}

// ---- third converged family --------------------------------------------

class TamraUpdateTest : public MultibootUpdateTest {
 protected:
  void SetUp() override {
    MultibootUpdateTest::SetUp();
    spec_ = ComponentFamilySpec(ComponentFamily::kTamra, 0x8041);
    layout_ = {{0x2E, 0x4000}, {0xA2, 0x40000}, {0x4F, 0x4000}, {0x70, 0x4000}, {0x72, 0x4000},
               {0x73, 0x4000}, {0xB1, 0x4000},  {0xA3, 0x4000}, {0x97, 0x4000}, {0xA4, 0x4000},
               {0x01, 0x4000}, {0x81, 0x400}};
    vpd_ = ConvergedVpd();
  }
  void adapter(const std::string &keys = "", const std::vector<uint8_t> *cna = nullptr) {
    host(0x8041, layoutKey() + "chip_revision = 0x58\nregion.0x81 = " + Hex(cna ? *cna : vpd_) + "\n" + keys);
  }
  uint32_t update(uint16_t reset = 0) {
    return CNATamraOptionROMRegionUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), reset);
  }
  IltSpec spec_;
  std::vector<uint8_t> vpd_;
};

// Nine regions and the converged VPD; the FCoE and FC firmware the image
// carries are combined but not this family's to write.
TEST_F(TamraUpdateTest, WritesTheNineRegionsAndTheConvergedVpd) {
  adapter();
  const Regions before = snapshot();
  EXPECT_EQ(update(), 0u);
  expectComponent(0x2E, payload(spec_, 0x2E), true);
  for (uint32_t code : {0x70u, 0x72u, 0x73u, 0xB1u, 0xA3u, 0x97u})
    expectComponent(code, payload(spec_, uint16_t(code)), false);
  for (uint32_t code : {0x4Fu, 0xA2u}) {
    const std::vector<uint8_t> boot = region(code, layout_.at(code));
    EXPECT_EQ(boot[0], 0x55) << std::hex << code;
    EXPECT_EQ(std::string(boot.begin() + long(payload(spec_, uint16_t(code)).size()),
                          boot.begin() + long(payload(spec_, uint16_t(code)).size()) + 4),
              "ZILT")
        << std::hex << code;
  }
  for (uint32_t code : {0xA4u, 0x01u}) EXPECT_EQ(region(code, 0x4000), before.at(code)) << std::hex << code;
  EXPECT_EQ(Keyword(region(0x81, 0x400), "RM"), "120851");
  EXPECT_EQ(gLines.back(), "Flash update complete. Changes have been saved to adapter(s).");
  EXPECT_EQ(slept_, 9u * 5 + 5);
}

// The region already holds the CRBInit: the write answered "reset
// disabled" reads back as written.
TEST_F(TamraUpdateTest, AResetHeldBackCountsAsWrittenAndTheWalkGoesOn) {
  adapter("region.0x70 = " + Hex(payload(spec_, 0x70)) + "\nfault.SDUpdateOptionRomEx2@0x70 = 0x20000100 x1\n");
  EXPECT_EQ(update(1), 0u);
  expectComponent(0x97, payload(spec_, 0x97), false);
  EXPECT_EQ(gLines.back(), "Flash update complete. You must reboot in order for the changes to become effective.");
}

TEST_F(TamraUpdateTest, ComponentsAreCheckedAgainstTheLayoutBeforeAnyWrite) {
  for (uint32_t code : {0x2Eu, 0x97u}) {
    SetUp();
    layout_[code] = uint32_t(payload(spec_, uint16_t(code)).size() - 4);
    adapter();
    const Regions before = snapshot();
    EXPECT_EQ(update(), 34u) << std::hex << code;
    EXPECT_EQ(snapshot(), before) << std::hex << code;
    EXPECT_EQ(gLines.back(), "Incompatible flash image (Region size mismatched)!");
  }
}

TEST_F(TamraUpdateTest, OutcomesOfTheWalkAndTheVpd) {
  // A CRBInit for another chip revision is passed over, not counted.
  IltRegionSpec other = spec_.regions.at(size_t(IltRegionIndex(spec_, 0x70)));
  other.chipRevision = 0x59;
  other.payload = BuildTrailerComponent(0x40400000u, other.version, 512);
  spec_.regions.push_back(other);
  const std::vector<uint8_t> blank(0x400, 0xFF);
  adapter("", &blank);
  EXPECT_EQ(update(), 0u);
  expectComponent(0x70, payload(spec_, 0x70), false);
  EXPECT_EQ(region(0x81, 0x400), blank);
  EXPECT_NE(std::find(gLines.begin(), gLines.end(), "N/A"), gLines.end());
  EXPECT_NE(gLines.back().find("(Unable to update VPD version)."), std::string::npos) << gLines.back();
  // A failed write: 34, the rest and the VPD untouched.
  adapter("fault.SDUpdateOptionRomEx2@0xB1 = 0x20000001\n");
  const Regions before = snapshot();
  EXPECT_EQ(update(), 34u);
  for (uint32_t code : {0xB1u, 0xA3u, 0x97u, 0x81u})
    EXPECT_EQ(region(code, layout_.at(code)), before.at(code)) << std::hex << code;
  EXPECT_EQ(gLines.back().rfind("Unable to complete updating all flash regions (6 of 9) of HBA 0 (", 0), 0u)
      << gLines.back();
}

}  // namespace

namespace {

// The cost of second-family updates of growing images with the waits
// hooked; run on demand with --gtest_also_run_disabled_tests (times printed).
TEST_F(OrviaUpdateTest, DISABLED_LargeImageUpdateTime) {
  const Bytes base = BuildMultibootImage(spec_);
  for (size_t mib : {8u, 16u, 32u}) {
    adapter();
    Bytes big = base;
    big.resize(mib << 20, 0xA5);
    const std::string path = writeImage(big);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CNAOrviaOptionROMRegionUpdate(&device, path.c_str(), 0), 0u);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    printf("%zu MiB second-family update: %lld ms\n", mib, static_cast<long long>(ms));
  }
}

}  // namespace
