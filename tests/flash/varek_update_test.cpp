// The Varek family's multiboot updates against the simulated adapter: the
// image status decisions of both flows, an offline and an online update
// written region by region, refusals of malformed images with the flash
// unchanged, and writes failing midway.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/PadmPreference.h"
#include "flash/ConfigStamping.h"
#include "flash/FlashMemoBlock.h"
#include "flash/ImageStatus.h"
#include "flash/OnlineActivation.h"
#include "flash/OptionRomRequest.h"
#include "flash/VarekFlashUpdate.h"
#include "flash/ComponentVersionCompare.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/image_status.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/flash/sim_adapter.h"

namespace {

using namespace hbatest::flash;

// Small regions keep the simulated flash cheap; the boot code region holds
// the chain and the image layout table behind it.
const char kLayout[] =
    "flash_layout = 0x01:0x2000, 0x02:0x2000, 0x07:0x4000, 0x09:0x4000, 0x9E:0x1000, 0x9F:0x1000, "
    "0xE1:0x1000, 0xE5:0x1000, 0xD3:0x1000, 0xF0:0x1000, 0xD1:0x1000, 0xF1:0x1000, 0xD2:0x1000, "
    "0x95:0x1000, 0x96:0x1000, 0xDF:0x1000, 0x82:0x1000\n"
    "subsystem = 0x0150\n";

constexpr uint32_t kStatusRegionSize = 0x1000;

struct Header {
  uint8_t mask;
  uint16_t generation;
};

std::string StatusKeys(Header primary, Header secondary) {
  StatusHeaderSpec p, s;
  p.mask = primary.mask;
  p.generation = primary.generation;
  s.mask = secondary.mask;
  s.generation = secondary.generation;
  return RegionKey(0x95, BuildImageStatusHeader(p)) + RegionKey(0x96, BuildImageStatusHeader(s));
}

class VarekUpdateTest : public hbatest::SimAdapterTest {
 protected:
  void SetUp() override {
    SimAdapterTest::SetUp();
    OSSInitCriticalSection();
    OptionRomRequestReset();
    spec_ = ComponentFamilySpec(ComponentFamily::kVarek, hbatest::kVarekDevice);
  }
  void TearDown() override {
    OptionRomRequestReset();
    SimAdapterTest::TearDown();
  }
  void OptionRomRequestReset() {
    if (g_ptrOptionROMRequest) g_ptrOptionROMRequest->Region = 0xFF;
  }
  std::string writeImage(const Bytes &image) {
    std::string path = dir_ + "/image.bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(image.data()),
                                                static_cast<std::streamsize>(image.size()));
    return path;
  }
  void varek(const std::string &keys, const std::string &layout = kLayout) {
    host(hbatest::kVarekDevice, layout + keys);
    uint32_t h = device.DeviceHandle;
    ASSERT_EQ(SDGetNVRam(h, 0, SD_NVRAM_CURRENT, device.DeviceCurrentNVRAM, sizeof device.DeviceCurrentNVRAM),
              SD_STATUS_OK);
  }
  // Every region of the layout, for before/after comparisons.
  std::map<uint32_t, std::vector<uint8_t>> snapshot() {
    std::map<uint32_t, std::vector<uint8_t>> all;
    for (uint32_t code : {0x01u, 0x02u, 0x07u, 0x09u, 0x9Eu, 0x9Fu, 0xE1u, 0xE5u, 0xD3u, 0xD1u, 0xD2u, 0x95u, 0x96u,
                          0xDFu}) {
      uint32_t size = code == 0x07 || code == 0x09 ? 0x4000 : code <= 0x02 ? 0x2000 : 0x1000;
      all[code] = region(code, size);
    }
    return all;
  }
  // The component of the first entry of code, padded with 0xFF to size.
  std::vector<uint8_t> expected(uint32_t code, uint32_t size) {
    int i = IltRegionIndex(spec_, static_cast<uint16_t>(code));
    std::vector<uint8_t> b(size, 0xFF);
    const Bytes &p = spec_.regions.at(static_cast<size_t>(i)).payload;
    std::copy(p.begin(), p.end(), b.begin());
    return b;
  }
  std::vector<uint8_t> statusHeader(uint32_t code) {
    std::vector<uint8_t> b = region(code, kStatusRegionSize);
    b.resize(b.empty() ? 0 : 16);
    return b;
  }
  // The adapter already runs the image's MPI and PEP firmware: nothing
  // written online needs a reboot. (The image's MPI version is that of its
  // extended MPI component, the last one the walk reads.)
  std::string sameFirmware() {
    return RegionKey(0xD3, spec_.regions.at(size_t(IltRegionIndex(spec_, 0xE1))).payload) +
           RegionKey(0xD1, spec_.regions.at(size_t(IltRegionIndex(spec_, 0xD1))).payload) +
           "flash_update_capability = 2\n";
  }
  IltSpec spec_;
};

TEST(VarekStatusDecisions, OfflineRewriteTable) {
  struct Case {
    uint8_t p;
    uint16_t pg;
    uint8_t s;
    uint16_t sg;
    int rewrite;
    uint16_t np, ns;
  } cases[] = {
      {1, 5, 0, 3, 0, 0, 0},            // primary active: in place
      {0, 6, 1, 7, 1, 7, 6},            // secondary active
      {0, 3, 1, 0xFFFF, 1, 1, 0},       // generation wraps
      {0, 4, 0, 4, 1, 5, 4},            // both inactive, equal
      {1, 9, 1, 3, 1, 9, 3},            // both active, primary newer
      {1, 2, 1, 8, 1, 8, 7},            // both active, secondary newer
      {2, 0, 1, 7, 0, 0, 0},            // primary invalid
      {1, 1, 2, 0, 0, 0, 0},            // secondary invalid
  };
  for (const Case &c : cases) {
    uint16_t np = 0, ns = 0;
    EXPECT_EQ(VarekOfflineStatusDecision(c.p, c.pg, c.s, c.sg, &np, &ns), c.rewrite) << int(c.p) << int(c.s);
    if (c.rewrite) {
      EXPECT_EQ(np, c.np) << c.pg << "/" << c.sg;
      EXPECT_EQ(ns, c.ns) << c.pg << "/" << c.sg;
    }
  }
}

TEST(VarekStatusDecisions, OnlineSetTable) {
  struct Case {
    uint8_t p;
    uint16_t pg;
    uint8_t s;
    uint16_t sg;
    uint8_t writable;  // the flash holds the secondary set
    uint8_t set;
    uint16_t gen;
  } cases[] = {
      {1, 5, 0, 3, 1, 2, 6}, {0, 5, 1, 3, 1, 1, 6}, {0, 2, 0, 7, 1, 1, 8}, {1, 9, 1, 3, 1, 2, 10},
      {2, 0, 1, 4, 1, 1, 4}, {1, 0xFFFE, 0, 1, 1, 2, 1}, {1, 5, 0, 3, 0, 2, 6},
      // The adapter starts from the primary set: the secondary one is
      // written, unless the flash has none.
      {0, 4, 0, 4, 1, 2, 5}, {1, 7, 1, 7, 1, 2, 8}, {1, 3, 2, 7, 1, 2, 7}, {0, 9, 2, 2, 1, 2, 10},
      {0, 4, 0, 4, 0, 1, 5}, {1, 3, 2, 7, 0, 1, 7},
      // Nothing valid to start from.
      {2, 0, 2, 5, 1, 1, 5},
  };
  for (const Case &c : cases) {
    uint16_t gen = 0;
    EXPECT_EQ(VarekOnlineSetChoice(c.p, c.pg, c.s, c.sg, c.writable, &gen), c.set)
        << int(c.p) << "/" << int(c.s) << " " << c.pg << "/" << c.sg << " " << int(c.writable);
    EXPECT_EQ(gen, c.gen) << c.pg << "/" << c.sg;
  }
}

TEST(VersionTexts, Compare) {
  struct Case {
    const char *a, *b;
    int r;
  } cases[] = {{"2.10", "2.9.1", 1}, {"2.1", "2.1.0", 0}, {"2.1.0", "2.1", 0}, {"1.2", "", -2}, {"3.01.02", "3.01.03", -1}};
  for (const Case &c : cases) {
    char a[16], b[16];
    snprintf(a, sizeof a, "%s", c.a);
    snprintf(b, sizeof b, "%s", c.b);
    EXPECT_EQ(VersionCompare(a, b), c.r) << c.a << " " << c.b;
  }
}

TEST(FirmwareAttributes, FromTheHeader) {
  const uint8_t version[3] = {9, 1, 2};
  Bytes fw = BuildRiscFirmware(version, 0x40);
  Put32(fw, 28, 0x11000000);  // word 7 big-endian: 0x00000011
  Put32(fw, 36, 0x02000000);  // word 9: 0x00000002
  uint64_t attribute = 7;
  EXPECT_EQ(GetFirmwareAttribute(fw.data(), FW_DEVICE_SUPPORT_VAREK, &attribute, uint32_t(fw.size())), 0);
  EXPECT_EQ(attribute, 0x0000000200000011ull);
  attribute = 7;
  EXPECT_EQ(GetFirmwareAttribute(fw.data(), FW_DEVICE_SUPPORT_DOVO, &attribute, uint32_t(fw.size())), 0);
  EXPECT_EQ(attribute, 7u);
  // A component shorter than the header is not read.
  EXPECT_EQ(GetFirmwareAttribute(fw.data(), FW_DEVICE_SUPPORT_VAREK, &attribute, 119), 520);
  EXPECT_EQ(GetFirmwareAttribute(nullptr, FW_DEVICE_SUPPORT_VAREK, &attribute, 0), 520);
}

TEST_F(VarekUpdateTest, OfflineWritesThePrimarySetAndMakesItActive) {
  varek(StatusKeys({0, 6}, {1, 7}));
  const std::string path = writeImage(BuildMultibootImage(spec_));
  auto before = snapshot();
  ASSERT_EQ(VarekFlashUpdate(&device, path.c_str(), 0), 0u);
  EXPECT_EQ(region(0x01, 0x2000), expected(0x01, 0x2000));
  EXPECT_EQ(region(0x9E, 0x1000), expected(0x9E, 0x1000));
  EXPECT_EQ(region(0xD3, 0x1000), expected(0xD3, 0x1000));
  EXPECT_EQ(region(0xD1, 0x1000), expected(0xD1, 0x1000));
  EXPECT_EQ(region(0xE1, 0x1000), expected(0xE1, 0x1000));
  // PEP SoftROM and the secondary set stay as they were.
  EXPECT_EQ(region(0xD2, 0x1000), before[0xD2]);
  EXPECT_EQ(region(0x02, 0x2000), before[0x02]);
  EXPECT_EQ(region(0x09, 0x4000), before[0x09]);
  // Boot code with the layout table right behind it.
  std::vector<uint8_t> boot = region(0x07, 0x4000);
  const size_t bootLength = spec_.regions.at(size_t(IltRegionIndex(spec_, 0x07))).payload.size();
  EXPECT_EQ(boot[0], 0x55);
  EXPECT_EQ(boot[1], 0xAA);
  EXPECT_EQ(0, memcmp(boot.data() + bootLength, "ZILT", 4));
  // Secondary generation 7 active: primary 7 active, secondary 6.
  StatusHeaderSpec p, s;
  p.mask = 1;
  p.generation = 7;
  s.mask = 0;
  s.generation = 6;
  EXPECT_EQ(statusHeader(0x95), BuildImageStatusHeader(p));
  EXPECT_EQ(statusHeader(0x96), BuildImageStatusHeader(s));
  SFlashMemoBlock memo{};
  EXPECT_EQ(GetAdapterFlashMemoBlock(&device, &memo), 0);
  EXPECT_EQ(memo.MbiVersion[0], spec_.imageVersion[0]);
}

// An adapter starting from its primary set keeps it whole: the secondary
// set takes the image and its header, one generation above both, becomes
// the active one; the primary header only loses its active flag. Without a
// secondary set in the layout the primary set is written in place.
TEST_F(VarekUpdateTest, OfflineOnARunningPrimaryWritesTheSecondarySet) {
  struct Case {
    const char *name;
    Header primary, secondary;
    bool secondaryValid, secondaryInLayout;
    uint16_t generation;  // of the new active secondary header
  } cases[] = {
      {"primary active", {1, 5}, {0, 3}, true, true, 6},
      {"both active, primary newer", {1, 9}, {1, 3}, true, true, 10},
      {"both inactive, equal", {0, 4}, {0, 4}, true, true, 5},
      {"secondary header invalid", {1, 2}, {0, 8}, false, true, 3},
      {"no secondary set", {1, 5}, {0, 3}, true, false, 0},
  };
  const auto le16 = [](const std::vector<uint8_t> &h, size_t at) { return uint16_t(h[at] | h[at + 1] << 8); };
  const auto sealed = [](const std::vector<uint8_t> &h) {
    uint32_t sum = 0;
    for (size_t i = 0; i < 16; i += 4) sum += uint32_t(h[i] | h[i + 1] << 8 | h[i + 2] << 16 | uint32_t(h[i + 3]) << 24);
    return sum == 0;
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    StatusHeaderSpec p, s;
    p.mask = c.primary.mask;
    p.generation = c.primary.generation;
    s.mask = c.secondary.mask;
    s.generation = c.secondary.generation;
    s.sealed = c.secondaryValid;
    std::string layout = kLayout;
    if (!c.secondaryInLayout) layout.replace(layout.find("0x96:0x1000, "), 13, "");
    host(hbatest::kVarekDevice, layout + RegionKey(0x95, BuildImageStatusHeader(p)) +
                                    (c.secondaryInLayout ? RegionKey(0x96, BuildImageStatusHeader(s)) : ""));
    ASSERT_EQ(SDGetNVRam(device.DeviceHandle, 0, SD_NVRAM_CURRENT, device.DeviceCurrentNVRAM,
                         sizeof device.DeviceCurrentNVRAM),
              SD_STATUS_OK);
    auto before = snapshot();
    ASSERT_EQ(VarekFlashUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 0u);
    if (!c.secondaryInLayout) {
      EXPECT_EQ(region(0x01, 0x2000), expected(0x01, 0x2000));
      EXPECT_EQ(region(0x95, kStatusRegionSize), before[0x95]);
      continue;
    }
    auto after = snapshot();
    for (uint32_t code : {0x01u, 0x07u, 0x9Eu, 0xE1u}) EXPECT_EQ(after[code], before[code]) << std::hex << code;
    EXPECT_EQ(region(0x02, 0x2000), expected(0x01, 0x2000));
    EXPECT_EQ(region(0xE5, 0x1000), expected(0xE1, 0x1000));
    EXPECT_EQ(region(0x9F, 0x1000), expected(0x9E, 0x1000));
    EXPECT_EQ(region(0x09, 0x4000)[0], 0x55);
    const std::vector<uint8_t> primary = statusHeader(0x95), secondary = statusHeader(0x96);
    EXPECT_EQ(secondary[0] & 1, 1);
    EXPECT_EQ(le16(secondary, 1), c.generation);
    EXPECT_TRUE(sealed(secondary));
    EXPECT_EQ(primary[0] & 1, 0);
    EXPECT_EQ(le16(primary, 1), c.primary.generation);
    EXPECT_TRUE(sealed(primary));
  }
}

TEST_F(VarekUpdateTest, MalformedImagesAreRefusedWithNothingWritten) {
  Bytes good = BuildMultibootImage(spec_);
  struct Case {
    const char *name;
    Bytes image;
    uint32_t status;
  };
  std::vector<Case> cases;
  cases.push_back({"short image", Bytes(good.begin(), good.begin() + 20), 34});
  Bytes badSignature = good;
  badSignature[0] = 'X';
  cases.push_back({"no table signature", badSignature, 450});
  IltSpec v6 = spec_;
  v6.tableVersion = 6;
  cases.push_back({"table version 6", BuildMultibootImage(v6), 506});
  IltSpec other = spec_;
  other.cardLists = {IltCardList{0, {{0x1D7A, hbatest::kVarekDevice, 0x1D7A, 0x0999}}}};
  cases.push_back({"no card type", BuildMultibootImage(other), 34});
  cases.push_back({"components past the file", Bytes(good.begin(), good.end() - 16), 507});
  IltSpec broken = spec_;
  broken.regions.at(size_t(IltRegionIndex(broken, 0x01))).version[0] ^= 0x10;  // not the firmware's own
  cases.push_back({"failing component", BuildMultibootImage(broken), 522});
  IltSpec tooLong = spec_;
  tooLong.regions.at(size_t(IltRegionIndex(tooLong, 0xD1))).payload.resize(0x1800, 0);
  Bytes longImage = BuildMultibootImage(tooLong);
  cases.push_back({"component longer than its region", longImage, 34});
  for (const Case &c : cases) {
    varek(StatusKeys({0, 6}, {1, 7}));
    auto before = snapshot();
    EXPECT_EQ(VarekFlashUpdate(&device, writeImage(c.image).c_str(), 0), c.status) << c.name;
    EXPECT_EQ(snapshot(), before) << c.name;
  }
}

TEST_F(VarekUpdateTest, RefusalsBeforeAnyWrite) {
  varek(StatusKeys({0, 6}, {1, 7}));
  auto before = snapshot();
  EXPECT_EQ(VarekFlashUpdate(nullptr, "x", 0), 8u);
  EXPECT_EQ(VarekFlashUpdate(&device, (dir_ + "/missing.bin").c_str(), 0), 1u);
  // A request for one region writes nothing and says so.
  const std::string path = writeImage(BuildMultibootImage(spec_));
  ASSERT_EQ(addUserOptionROMRequest("fw", path.c_str()), 0u);
  ASSERT_NE(g_ptrOptionROMRequest->Region, 0xFFu);
  EXPECT_EQ(VarekFlashUpdate(&device, path.c_str(), 0), 34u);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(VarekUpdateTest, LayoutUnreadableIsAFailure) {
  varek("fault.SDGetOptionRomLayout = 0x20000074\n");
  EXPECT_EQ(VarekFlashUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 38u);
}

TEST_F(VarekUpdateTest, FailingWriteLeavesTheAdapterOnItsSet) {
  struct Case {
    const char *fault;
    uint32_t status;
  } cases[] = {
      {"fault.SDUpdateOptionRomEx2@0xD3 = 0x20000074\n", 511},
      {"fault.SDUpdateOptionRomEx2@0x01 = 0x20000113\n", 467},
      {"fault.SDUpdateOptionRomEx2@0x95 = 0x20000074\n", 514},
      // Writes that answer success and store nothing: the read-back finds
      // them before the status would make the primary set active.
      {"fault.SDUpdateOptionRomEx2@0x07 = 0 x1\nfault.SDUpdateOptionRomEx@0x07 = 0 x1\n", 458},
      {"fault.SDUpdateOptionRomEx2@0x01 = 0 x1\nfault.SDUpdateOptionRomEx@0x01 = 0 x1\n", 459},
  };
  for (const Case &c : cases) {
    varek(StatusKeys({0, 6}, {1, 7}) + c.fault);
    auto before = snapshot();
    EXPECT_EQ(VarekFlashUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), c.status) << c.fault;
    // The secondary set the adapter runs is untouched and still named active.
    EXPECT_EQ(region(0x95, kStatusRegionSize), before[0x95]) << c.fault;
    EXPECT_EQ(region(0x96, kStatusRegionSize), before[0x96]) << c.fault;
    EXPECT_EQ(region(0x02, 0x2000), before[0x02]) << c.fault;
    EXPECT_EQ(region(0x09, 0x4000), before[0x09]) << c.fault;
  }
}

// An image status header that the layout holds but that cannot be read
// ends either update before anything is written: judged as unknown, the
// secondary set would be written with the generation of the running primary
// set and the adapter would go on starting from the old one.
TEST_F(VarekUpdateTest, AnUnreadableStatusHeaderFailsBeforeAnyWrite) {
  for (const char *fault : {"fault.SDGetOptionRomEx@0x95 = 0x2000006F x1\n",
                            "fault.SDGetOptionRomEx@0x96 = 0x2000006F x1\n"}) {
    for (bool online : {false, true}) {
      // The flash as seeded, read before the fault is scripted.
      varek(StatusKeys({1, 5}, {0, 3}) + sameFirmware());
      const auto before = snapshot();
      varek(StatusKeys({1, 5}, {0, 3}) + sameFirmware() + fault);
      const std::string path = writeImage(BuildMultibootImage(spec_));
      EXPECT_EQ(online ? VarekOnlineFlashUpdate(&device, path.c_str(), 0) : VarekFlashUpdate(&device, path.c_str(), 0),
                36u)
          << fault << online;
      EXPECT_EQ(snapshot(), before) << fault << online;
    }
  }
}

// A failed end of the flash session is tried again: the update stands and
// the next one finds no session open. A session another update holds
// refuses the update with nothing written.
TEST_F(VarekUpdateTest, OnlineEndsItsSessionAndRefusesAnOpenOne) {
  varek(StatusKeys({1, 5}, {0, 3}) + sameFirmware() + "fault.SDEndFlashUpdate = 0x20000065 x1\n");
  const std::string path = writeImage(BuildMultibootImage(spec_));
  for (int run = 0; run < 2; ++run) {
    const uint32_t st = VarekOnlineFlashUpdate(&device, path.c_str(), 0);
    EXPECT_TRUE(st == 0 || st == VAREK_UPDATE_REBOOT) << run << " " << st;
  }
  varek(StatusKeys({1, 5}, {0, 3}) + sameFirmware() + "flash_update_session = 0x5E550007\n");
  const auto before = snapshot();
  EXPECT_EQ(VarekOnlineFlashUpdate(&device, path.c_str(), 0), 525u);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(VarekUpdateTest, OnlineWritesTheSetNotRunningAndActivates) {
  varek(StatusKeys({1, 5}, {0, 3}) + sameFirmware());
  auto before = snapshot();
  Bytes image = WrapInPldmPackage(BuildMultibootImage(spec_), 0x200);
  ASSERT_EQ(VarekOnlineFlashUpdate(&device, writeImage(image).c_str(), 0), 0u);
  EXPECT_EQ(region(0x02, 0x2000), expected(0x01, 0x2000));
  EXPECT_EQ(region(0x9F, 0x1000), expected(0x9E, 0x1000));
  EXPECT_EQ(region(0xE5, 0x1000), expected(0xE1, 0x1000));
  EXPECT_EQ(region(0xD2, 0x1000), expected(0xD2, 0x1000));
  // The running primary set is untouched.
  EXPECT_EQ(region(0x01, 0x2000), before[0x01]);
  EXPECT_EQ(region(0x07, 0x4000), before[0x07]);
  StatusHeaderSpec p, s;
  p.mask = 0;
  p.generation = 5;
  s.mask = 1;
  s.generation = 6;
  EXPECT_EQ(statusHeader(0x95), BuildImageStatusHeader(p));
  EXPECT_EQ(statusHeader(0x96), BuildImageStatusHeader(s));
}

// The adapter starts from its primary set by the tie of two headers of one
// generation, or beside a secondary header that is not valid: the online
// update writes the secondary set and makes it active, the primary set
// kept whole; a flash without the secondary firmware region gets the
// primary set written.
TEST_F(VarekUpdateTest, OnlineLeavesTheSetTheAdapterStartsFrom) {
  std::string noSecondaryFirmware = kLayout;
  noSecondaryFirmware.erase(noSecondaryFirmware.find("0x02:0x2000, "), 13);
  StatusHeaderSpec primary, unsealed;
  primary.mask = 1;
  primary.generation = 3;
  unsealed.generation = 7;
  unsealed.sealed = false;
  const std::string invalidSecondary =
      RegionKey(0x95, BuildImageStatusHeader(primary)) + RegionKey(0x96, BuildImageStatusHeader(unsealed));
  struct Case {
    const char *what;
    std::string status, layout;
    uint32_t written, kept;
    Header primary, secondary;  // afterwards
  } cases[] = {
      {"tie", StatusKeys({0, 4}, {0, 4}), kLayout, 0x02, 0x01, {0, 4}, {1, 5}},
      {"tie of active headers", StatusKeys({1, 4}, {1, 4}), kLayout, 0x02, 0x01, {0, 4}, {1, 5}},
      {"invalid secondary", invalidSecondary, kLayout, 0x02, 0x01, {0, 3}, {1, 7}},
      {"tie, no secondary firmware region", StatusKeys({0, 4}, {0, 4}), noSecondaryFirmware, 0x01, 0x02, {1, 5}, {0, 4}},
  };
  for (const Case &c : cases) {
    varek(c.status + sameFirmware(), c.layout);
    const std::vector<uint8_t> kept = region(c.kept, 0x2000);
    ASSERT_EQ(VarekOnlineFlashUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 0u) << c.what;
    EXPECT_EQ(region(c.written, 0x2000), expected(0x01, 0x2000)) << c.what;
    EXPECT_EQ(region(c.kept, 0x2000), kept) << c.what;
    for (const auto &h : {std::make_pair(0x95u, c.primary), std::make_pair(0x96u, c.secondary)}) {
      const std::vector<uint8_t> header = statusHeader(h.first);
      ASSERT_EQ(header.size(), 16u) << c.what;
      EXPECT_EQ(header[0] & 1, h.second.mask) << c.what << " 0x" << std::hex << h.first;
      EXPECT_EQ(header[1] | header[2] << 8, h.second.generation) << c.what << " 0x" << std::hex << h.first;
      EXPECT_EQ(CoreIsImageStatusRegionValid(reinterpret_cast<const ImageStatusHeader *>(header.data()),
                                             IMAGE_STATUS_SIGNATURE_VAREK),
                1)
          << c.what;
    }
  }
}

TEST_F(VarekUpdateTest, OnlineAnswers) {
  struct Case {
    const char *keys;
    uint32_t status;
    bool statusWritten;
  } cases[] = {
      {"", 0, true},
      {"fault.SDOnlineActivateFlashUpdate = 0x20000063\n", 523, true},
      {"fault.SDOnlineActivateFlashUpdate = 0x20000100\n", 201, true},
      {"fault.SDOnlineActivateFlashUpdate = 0x20000067 x2\n", 0, true},
      // The image status switched: the new set runs after a reboot.
      {"fault.SDOnlineActivateFlashUpdate = 0x20000074\n", 201, true},
      {"fault.SDStartFlashUpdate = 0x200000C0\n", 525, false},
      {"fault.SDStartFlashUpdate = 0x20000074\n", 524, false},
      {"fault.SDSendFlashUpdateFWAttributes = 0x20000074\n", 459, false},
      {"fault.SDEndFlashUpdate = 0x20000074\n", 201, true},
      {"fault.SDUpdateOptionRomEx2@0xE5 = 0x20000074\n", 511, false},
      {"fault.SDGetFlashUpdateCapabilities = 0x20000066\n", 1203, false},
  };
  for (const Case &c : cases) {
    varek(StatusKeys({1, 5}, {0, 3}) + sameFirmware() + c.keys);
    auto before = snapshot();
    EXPECT_EQ(VarekOnlineFlashUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), c.status) << c.keys;
    EXPECT_EQ(region(0x96, kStatusRegionSize) != before[0x96], c.statusWritten) << c.keys;
    EXPECT_EQ(region(0x01, 0x2000), before[0x01]) << c.keys;
  }
}

TEST_F(VarekUpdateTest, OnlineRefusesMismatchedSubsystemIds) {
  host(hbatest::kVarekDevice, std::string(kLayout) + "flash_update_capability = 2\n");
  // NVRAM of another board.
  memset(device.DeviceCurrentNVRAM, 0, sizeof device.DeviceCurrentNVRAM);
  auto before = snapshot();
  EXPECT_EQ(VarekOnlineFlashUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 11u);
  EXPECT_EQ(snapshot(), before);
}

}  // namespace

namespace {

TEST_F(VarekUpdateTest, OnlineWithAnInvalidPrimaryStatusWritesThePrimarySet) {
  StatusHeaderSpec p, s;
  p.sealed = false;
  s.mask = 1;
  s.generation = 4;
  varek(RegionKey(0x95, BuildImageStatusHeader(p)) + RegionKey(0x96, BuildImageStatusHeader(s)) + sameFirmware());
  ASSERT_EQ(VarekOnlineFlashUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 0u);
  EXPECT_EQ(region(0x01, 0x2000), expected(0x01, 0x2000));
  std::vector<uint8_t> primary = statusHeader(0x95), secondary = statusHeader(0x96);
  ASSERT_EQ(primary.size(), 16u);
  EXPECT_EQ(primary[0] & 1, 1);
  EXPECT_EQ(primary[1] | primary[2] << 8, 4);
  EXPECT_EQ(secondary[0] & 1, 0);
  EXPECT_EQ(CoreIsImageStatusRegionValid(reinterpret_cast<const ImageStatusHeader *>(primary.data()),
                                         IMAGE_STATUS_SIGNATURE_VAREK),
            1);
}

}  // namespace

namespace {

TEST_F(VarekUpdateTest, OfflineRewritesTheVersionKeywordsOfValidVpdRegions) {
  const Bytes vpd = BuildVpd("Fibre Channel Adapter", {{"PN", "ZX1234"}, {"RM", "000000"}, {"VV", "FFV00.00.00"}});
  std::string layout = kLayout;
  layout.replace(layout.find("0x82:0x1000"), 0, "0x14:0x400, 0x16:0x400, ");
  host(hbatest::kVarekDevice, layout + StatusKeys({1, 1}, {0, 0}) + RegionKey(0x16, vpd));
  ASSERT_EQ(SDGetNVRam(device.DeviceHandle, 0, SD_NVRAM_CURRENT, device.DeviceCurrentNVRAM,
                       sizeof device.DeviceCurrentNVRAM),
            SD_STATUS_OK);
  const std::vector<uint8_t> blank = region(0x14, 0x400);
  ASSERT_EQ(VarekFlashUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 0u);
  EXPECT_EQ(GetVpdUpdateRetCode(), 0);
  EXPECT_EQ(region(0x14, 0x400), blank);
  const std::vector<uint8_t> updated = region(0x16, 0x400);
  const std::string text(updated.begin(), updated.end());
  EXPECT_NE(text.find("120851"), std::string::npos);
  EXPECT_NE(text.find("FFV12.08.51"), std::string::npos);
  EXPECT_EQ(VpdChecksumSum(Bytes(updated.begin(), updated.end())), 0);
}

}  // namespace
