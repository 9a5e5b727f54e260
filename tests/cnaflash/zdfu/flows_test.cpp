// Family update flows of the flash-update library over the test device's
// in-memory flash with scripted write failures: region order and progress,
// the end of the walk at a failed region, the VPD step, oversized
// components, the update sequences, region writers and entry-point gates.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cnaflash/zdfu/ZdfuFlashUpdate.h"
#include "cnaflash/zdfu/ZdfuRegionWrites.h"
#include "cnaflash/zdfu/ZdfuVpdInfo.h"
#include "core/OsLayer.h"
#include "tests/cnaflash/zdfu/zdfu_test_device.h"
#include "tests/cnaflash/zdfu/zdfu_test_images.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"

namespace {

using namespace hbatest::flash;
using zdfutest::Logged;
using zdfutest::Region;
using zdfutest::TheFlash;

const uint8_t kV812[3] = {8, 1, 2};
const uint16_t kSsvid = 0x1D7A, kSsid = 0x0400;

// The flows' waits, in seconds, instead of sleeping.
uint32_t &Slept() {
  static uint32_t seconds;
  return seconds;
}
void CountSleep(uint32_t seconds) { Slept() += seconds; }

std::vector<int> &Steps() {
  static std::vector<int> steps;
  return steps;
}
void Record(int step) { Steps().push_back(step); }


// Trailer-checked components and the firmware block, plus the Tamra-only
// regions that carry no check of their own.
Bytes FamilyImage(uint16_t deviceId, bool tamraRegions) {
  IltSpec spec;
  spec.tableVersion = 2;
  spec.regions = {Region(0x70, BuildTrailerComponent(0x40400000, kV812)),
                  Region(0x72, BuildTrailerComponent(0x40400002, kV812)),
                  Region(0x73, BuildTrailerComponent(0x40400001, kV812)), Region(0x97, BuildK9TFirmwareBlock(kV812))};
  if (tamraRegions) {
    spec.regions.push_back(Region(0xA3, Bytes(64, 0xA3)));
    spec.regions.push_back(Region(0xB1, Bytes(64, 0xB1)));
  }
  spec.cardLists = {IltCardList{0, {{0x1D7A, deviceId, kSsvid, kSsid}}}};
  return BuildMultibootImage(spec);
}

Bytes Vpd(size_t size, const std::vector<VpdField> &fields) {
  Bytes vpd = BuildVpd("CNA", fields);
  vpd.resize(size, 0);
  return vpd;
}

// The adapter's flash: every region 0x11-filled, VPD with an image version.
void Adapter(uint32_t deviceId, bool tamraRegions) {
  zdfutest::Register({deviceId});
  OSSSetSleepHook(CountSleep);
  Slept() = 0;
  Steps().clear();
  std::vector<std::pair<uint32_t, uint32_t>> layout = {{0x70, 1024}, {0x72, 1024}, {0x73, 1024}, {0x97, 1024}};
  if (tamraRegions) {
    layout.push_back({0xA3, 512});
    layout.push_back({0xB1, 512});
  }
  for (auto &r : layout) TheFlash().regions[r.first] = Bytes(r.second, 0x11);
  layout.push_back({0x81, 256});
  TheFlash().layout = layout;
  TheFlash().regions[0x81] = Vpd(256, {{"PN", "P1"}, {"RM", "010203"}});
}

std::string ImageVersionInVpd() {
  ZdfuVpdInfo info;
  const Bytes &vpd = TheFlash().regions[0x81];
  if (zdfuGetVPDInfoFromBuf(vpd.data(), vpd.size(), &info) != 0) return "?";
  for (uint32_t i = 0; i < info.count; ++i)
    if (strcmp(info.entries[i].keyword, "RM") == 0) return info.entries[i].data;
  return "";
}

TEST(ZdfuFlows, TamraWritesInOrderAndRenewsVpd) {
  Adapter(0x8041, true);
  Bytes image = FamilyImage(0x8041, true);
  ASSERT_EQ(zdfuUpdateFirmwareImage2(nullptr, 0x8041, 1, kSsid, kSsvid, "image.bin", image.size(), image.data(),
                                     Record),
            0u);
  EXPECT_EQ(Steps(), (std::vector<int>{1, 5, 6, 7, 8, 16, 17, 9, 10}));
  const Bytes &a3 = TheFlash().regions[0xA3];
  EXPECT_EQ(a3[0], 0xA3);
  EXPECT_EQ(a3[63], 0xA3);
  EXPECT_EQ(a3[64], 0xFF);  // the rest of the region is blank
  EXPECT_EQ(ImageVersionInVpd(), "120851");
  EXPECT_EQ(Slept(), 6u * 2 + 2);  // after each of six writes, and twice after the walk
}

TEST(ZdfuFlows, FailedRegionEndsTheWalk) {
  struct Case {
    uint32_t deviceId;
    bool tamra;
    uint32_t status;
  } cases[] = {{0x8041, true, 19}, {0x8031, false, 19}, {0x8020, false, 19}};
  for (const Case &c : cases) {
    Adapter(c.deviceId, c.tamra);
    TheFlash().writeFaults[0x72] = 0x20000077;
    Bytes image = FamilyImage(c.deviceId, c.tamra);
    uint16_t revision = c.deviceId == 0x8020 ? 0x58 : 1;
    EXPECT_EQ(zdfuUpdateFirmwareImage2(nullptr, c.deviceId, revision, kSsid, kSsvid, "i", image.size(),
                                       image.data(), Record),
              c.status)
        << std::hex << c.deviceId;
    EXPECT_EQ(Steps(), (std::vector<int>{1, 5, 6, 10}));
    EXPECT_NE(TheFlash().regions[0x70], Bytes(1024, 0x11));  // written before the failure
    EXPECT_EQ(TheFlash().regions[0x73], Bytes(1024, 0x11));  // not reached
    EXPECT_EQ(ImageVersionInVpd(), "010203");                 // VPD untouched
  }
}

TEST(ZdfuFlows, K9TVpdAndCrbInitOutcomes) {
  // A failed CRBinit write on an iSCSI function's entry is only a warning.
  Adapter(0x8022, false);
  TheFlash().writeFaults[0x70] = 0x20000077;
  Bytes image = FamilyImage(0x8022, false);
  EXPECT_EQ(zdfuUpdateFirmwareImage2(nullptr, 0x8022, 0x58, kSsid, kSsvid, "i", image.size(), image.data(), Record),
            0u);
  EXPECT_EQ(Steps(), (std::vector<int>{1, 5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(Logged("2 zdfuFlashUpdateK9T: Update Region 0x70 CRBINIT Failed"));
  EXPECT_EQ(ImageVersionInVpd(), "120851");

  // A VPD that cannot be renewed is a failure, after every region was written.
  Adapter(0x8020, false);
  TheFlash().regions[0x81] = Bytes(256, 0xFF);
  image = FamilyImage(0x8020, false);
  EXPECT_EQ(zdfuUpdateFirmwareImage2(nullptr, 0x8020, 0x58, kSsid, kSsvid, "i", image.size(), image.data(), nullptr),
            39u);
  EXPECT_NE(TheFlash().regions[0x97], Bytes(1024, 0x11));
  EXPECT_EQ(TheFlash().regions[0x81], Bytes(256, 0xFF));

  // Without a VPD region the update completes.
  Adapter(0x8020, false);
  TheFlash().layout.pop_back();
  EXPECT_EQ(zdfuUpdateFirmwareImage2(nullptr, 0x8020, 0x58, kSsid, kSsvid, "i", image.size(), image.data(), nullptr),
            0u);
  EXPECT_TRUE(Logged("zdfuFlashUpdateK9T: VPD Region not found"));
}

uint32_t RunningFirmware(SDMDevice *, uint32_t *major, uint32_t *minor, uint32_t *subMinor) {
  *major = 5;
  *minor = 2;
  *subMinor = 7;
  return 0;
}

TEST(ZdfuFlows, OrviaIscsiFunctionOnOldFirmwareSkipsCrbInit) {
  Adapter(0x8032, false);
  gDeviceUpdateFunctions[0].GetRunningFirmwareVersion = RunningFirmware;
  Bytes image = FamilyImage(0x8032, false);
  EXPECT_EQ(zdfuUpdateFirmwareImage2(nullptr, 0x8032, 2, kSsid, kSsvid, "i", image.size(), image.data(), Record),
            0u);
  EXPECT_EQ(Steps(), (std::vector<int>{1, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(TheFlash().regions[0x70], Bytes(1024, 0x11));  // passed over
  EXPECT_NE(TheFlash().regions[0x72], Bytes(1024, 0x11));
  EXPECT_TRUE(Logged("zdfuFlashUpdateOrvia: Region 0x70 skipped - not supported by this fw."));
}

TEST(ZdfuFlows, OversizedComponentIsRefusedUnwritten) {
  Adapter(0x8041, true);
  TheFlash().layout[1].second = 16;  // region 0x72 smaller than its component
  TheFlash().regions[0x72] = Bytes(16, 0x11);
  Bytes image = FamilyImage(0x8041, true);
  EXPECT_EQ(zdfuUpdateFirmwareImage2(nullptr, 0x8041, 1, kSsid, kSsvid, "i", image.size(), image.data(), Record),
            19u);
  EXPECT_EQ(TheFlash().regions[0x72], Bytes(16, 0x11));
  EXPECT_EQ(TheFlash().regions[0x73], Bytes(1024, 0x11));
}

TEST(ZdfuFlows, LayoutAndValidationFailures) {
  struct Case {
    uint32_t deviceId;
    uint32_t layoutStatus;
    bool emptyLayout;
    uint16_t cardDevice;  // the device the image's card list names
    uint32_t status;
  } cases[] = {
      {0x8041, 1, false, 0x8041, 1}, {0x8041, 0, true, 0x8041, 1}, {0x8031, 0, true, 0x8031, 37},
      {0x8031, 0, false, 0x8099, 5},
  };
  for (const Case &c : cases) {
    Adapter(c.deviceId, true);
    TheFlash().layoutStatus = c.layoutStatus;
    if (c.emptyLayout) TheFlash().layout.clear();
    Bytes image = FamilyImage(c.cardDevice, true);
    EXPECT_EQ(zdfuUpdateFirmwareImage2(nullptr, c.deviceId, 1, kSsid, kSsvid, "i", image.size(), image.data(),
                                       Record),
              c.status)
        << std::hex << c.deviceId;
    EXPECT_EQ(TheFlash().regions[0x70], Bytes(1024, 0x11));
  }
}

TEST(ZdfuFlows, ChipRevisionGate) {
  OSSSetSleepHook(CountSleep);
  struct Case {
    uint32_t deviceId;
    uint16_t revision;
    bool refused;
  } cases[] = {{0x8020, 0x5C, false}, {0x8020, 0x60, false}, {0x8020, 0x50, false}, {0x8020, 0x51, true},
               {0x8020, 0x5B, true},  {0x8030, 0, true},     {0x8030, 3, true},     {0x8030, 2, false},
               {0x8040, 0, true},     {0x8040, 7, false}};
  for (const Case &c : cases) {
    zdfutest::Register({c.deviceId});
    uint32_t status = zdfuUpdateFirmwareImage2(nullptr, c.deviceId, c.revision, 0, 0, "i", 0, nullptr, nullptr);
    if (c.refused)
      EXPECT_EQ(status, 3u) << std::hex << c.deviceId << "/" << c.revision;
    else
      EXPECT_NE(status, 3u) << std::hex << c.deviceId << "/" << c.revision;
  }
  zdfutest::Register({0x8020});
  EXPECT_EQ(zdfuUpdateFirmwareImage2(nullptr, 0x8030, 1, 0, 0, "i", 0, nullptr, nullptr), 2u);
  zdfutest::Register({0x1234});
  EXPECT_EQ(zdfuUpdateFirmwareImage2(nullptr, 0x1234, 1, 0, 0, "i", 0, nullptr, nullptr), 2u);
}

TEST(ZdfuFlows, UpdateSequences) {
  struct Case {
    uint16_t revision;
    int noVpd;
    std::vector<uint32_t> codes;
  } cases[] = {{0x54, 0, {0x07, 0x4F, 0x2E, 0x70, 0x72, 0x73, 0x74, 0x81}},
               {0x50, 1, {0x07, 0x4F, 0x2E, 0x70, 0x72, 0x73, 0}},
               {0x5C, 1, {0x07, 0x4F, 0x2E, 0x70, 0x72, 0x73, 0x97}}};
  for (const Case &c : cases) {
    uint32_t sequence[8] = {};
    uint32_t count = 0;
    zdfuInitK9TFlashUpdateSequence(sequence, &count, c.revision, c.noVpd);
    EXPECT_EQ(std::vector<uint32_t>(sequence, sequence + count), c.codes);
  }
  uint32_t sequence[13];
  uint32_t count = 0;
  zdfuInitOrviaFlashUpdateSequence(sequence, &count, 1);
  EXPECT_EQ(count, 10u);
  zdfuInitTamraFlashUpdateSequence(sequence, &count);
  EXPECT_EQ(std::vector<uint32_t>(sequence, sequence + count),
            (std::vector<uint32_t>{0x2E, 0xA2, 0x4F, 0x70, 0x72, 0x73, 0x97, 0xA3, 0xB1, 0x81}));
}

TEST(ZdfuFlows, RegionWritersRefuseForeignRegions) {
  zdfutest::Register({0x8020});
  OSSSetSleepHook(CountSleep);
  uint8_t data[4] = {1, 2, 3, 4};
  struct Case {
    uint16_t revision;
    uint32_t region, status;
    bool written;
  } cases[] = {{0x54, 0x74, 0, true}, {0x54, 0x97, 1, false}, {0x58, 0x97, 0, true}, {0x58, 0x74, 1, false},
               {0x58, 0x2E, 1, false}};
  for (const Case &c : cases) {
    TheFlash().regions.clear();
    EXPECT_EQ(zdfuFCUpdateK9TOptionRom(nullptr, 0, c.revision, data, c.region, 4), c.status);
    EXPECT_EQ(TheFlash().regions.count(c.region), c.written ? 1u : 0u);
  }
  EXPECT_EQ(zdfuEthernetUpdateK9TOptionRom(nullptr, 0, data, 0x07, 4), 9u);
  EXPECT_EQ(zdfuEthernetUpdateK9TOptionRom(nullptr, 0, data, 0x7A, 4), 0u);
  EXPECT_EQ(TheFlash().regions.count(0x07), 0u);
}

TEST(ZdfuFlows, VpdRegionUpdate) {
  zdfutest::Register({0x8020});
  TheFlash().layout = {{0x81, 256}, {0x15, 256}};
  // An RM keyword of another length: the vendor keyword with "FFV" data is
  // rewritten instead.
  TheFlash().regions[0x81] = Vpd(256, {{"RM", "0102"}, {"VA", "FFV01.02.03"}});
  ZdfuImageVersions v{};
  v.Image.major = 12;
  v.Image.minor = 8;
  v.Image.subMinor = 51;
  ASSERT_EQ(zdfuUpdateAndRestoreK9TVPD(nullptr, 0, 0x8020, &v, 256), 0u);
  ZdfuVpdInfo info;
  ASSERT_EQ(zdfuGetVPDInfoFromBuf(TheFlash().regions[0x81].data(), 256, &info), 0u);
  EXPECT_STREQ(info.entries[2].data, "FFV12.08.51");
  EXPECT_EQ(zdfuUpdateK9TVpdRegion(nullptr, 0, 0x8020, &v, 0x15, 256, nullptr), 36u);
  // A region larger than the buffer is refused, an absent region is 28.
  uint8_t small[16];
  EXPECT_EQ(zdfuGetHBAOptionROMInfos(nullptr, 0, small, sizeof small, 0x81), 1u);
  EXPECT_EQ(zdfuGetHBAOptionROMInfos(nullptr, 0, small, sizeof small, 0x99), 28u);
  // A failed VPD write leaves the region as it was.
  Bytes before = TheFlash().regions[0x81];
  TheFlash().writeFaults[0x81] = 0x20000077;
  EXPECT_EQ(zdfuUpdateAndRestoreK9TVPD(nullptr, 0, 0x8020, &v, 256), 0x20000077u);
  EXPECT_EQ(TheFlash().regions[0x81], before);
}

}  // namespace
