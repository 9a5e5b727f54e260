// The Dovo family's online multiboot update against the simulated adapter:
// the set not running written region by region and made active, refusals
// with the flash unchanged, and a write failing midway.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/AdapterList.h"
#include "core/CoreConsole.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "flash/BootCodeRepair.h"
#include "flash/DovoFlashUpdate.h"
#include "flash/FlashMemoBlock.h"
#include "flash/OptionRomRequest.h"
#include "output/EngineServices.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/image_status.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/flash/sim_adapter.h"

namespace {

using namespace hbatest::flash;

const uint32_t kPrimary[] = {0x9E, 0x07, 0x11, 0xD2, 0xD1, 0xCF, 0x13, 0x101, 0xD3, 0x102, 0x103, 0xBA, 0x01};
const uint32_t kSecondary[] = {0x9F, 0x09, 0x0A, 0x105, 0xF1, 0x106, 0x107, 0x108, 0xF0, 0x109, 0x10A, 0x10B, 0x02};
constexpr uint32_t kRegionSize = 0x4000;

std::string FormatHex(uint32_t code) {
  char b[16];
  snprintf(b, sizeof b, "0x%X", code);
  return b;
}

std::string Layout() {
  std::string s = "flash_layout = ";
  for (uint32_t c : kPrimary) s += FormatHex(c) + ":0x4000, ";
  for (uint32_t c : kSecondary) s += FormatHex(c) + ":0x4000, ";
  return s + "0x95:0x10000, 0x96:0x10000, 0x125:0x10000, 0x126:0x10000, 0xDF:0x1000, 0x124:0x1000, 0x1C:0x1000\n" +
         "subsystem = 0x0150\n";
}

class DovoUpdateTest : public hbatest::SimAdapterTest {
 protected:
  void SetUp() override {
    SimAdapterTest::SetUp();
    OSSInitCriticalSection();
    spec_ = ComponentFamilySpec(ComponentFamily::kDovo, hbatest::kDovoDevice);
    spec_.regions.at(size_t(IltRegionIndex(spec_, 0x13))).payload = StampableConfigTable(0x444F564A);
    spec_.regions.at(size_t(IltRegionIndex(spec_, 0xCF))).payload = StampableConfigTable(0x444F5649);
    spec_.regions.at(size_t(IltRegionIndex(spec_, 0xBA))).payload = DovoBoardConfigRegion(kRegionSize, 0x11, 13);
  }
  void dovo(const std::string &keys) {
    // The adapter's own board configuration, whose settings the update keeps.
    const std::string board = dir_ + "/board.bin";
    const Bytes current = DovoBoardConfigRegion(kRegionSize, 0x5A, 7);
    std::ofstream(board, std::ios::binary).write(reinterpret_cast<const char *>(current.data()),
                                                 static_cast<std::streamsize>(current.size()));
    host(hbatest::kDovoDevice, Layout() + "flash_update_capability = 2\nregion.0xBA.file = " + board + "\n" + keys);
    ASSERT_EQ(SDGetNVRam(device.DeviceHandle, 0, SD_NVRAM_CURRENT, device.DeviceCurrentNVRAM,
                         sizeof device.DeviceCurrentNVRAM),
              SD_STATUS_OK);
  }
  std::string writeImage(const Bytes &image) {
    std::string path = dir_ + "/image.bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(image.data()),
                                                static_cast<std::streamsize>(image.size()));
    return path;
  }
  std::map<uint32_t, std::vector<uint8_t>> snapshot() {
    std::map<uint32_t, std::vector<uint8_t>> all;
    for (uint32_t c : kPrimary) all[c] = region(c, kRegionSize);
    for (uint32_t c : kSecondary) all[c] = region(c, kRegionSize);
    for (uint32_t c : {0x95u, 0x96u, 0x125u, 0x126u}) all[c] = region(c, 0x10000);
    for (uint32_t c : {0xDFu, 0x124u}) all[c] = region(c, 0x1000);
    return all;
  }
  std::vector<uint8_t> component(uint32_t code) {
    std::vector<uint8_t> b(kRegionSize, 0xFF);
    const Bytes &p = spec_.regions.at(size_t(IltRegionIndex(spec_, uint16_t(code)))).payload;
    std::copy(p.begin(), p.end(), b.begin());
    return b;
  }
  IltSpec spec_;
};

std::vector<std::string> gDovoLines;

TEST_F(DovoUpdateTest, WritesTheSecondarySetWhileThePrimaryRuns) {
  dovo("");
  auto before = snapshot();
  gDovoLines.clear();
  bXmlOutPut = 0;
  CoreSetPrintSink([](const char *line) { gDovoLines.push_back(line); });
  const uint32_t st = DovoOnlineFlashUpdate(&device, writeImage(WrapInPldmPackage(BuildMultibootImage(spec_))).c_str(), 0);
  CoreSetPrintSink(nullptr);
  EXPECT_TRUE(st == 0 || st == 201) << st;
  // After each boot code write, the versions of the boot images it carries
  // (code revisions 0x0312, 0x0413, 0x0514 and 0x0A01, 0x0B02, 0x0C03).
  std::vector<std::string> versions;
  for (const std::string &l : gDovoLines)
    if (l.find(" version: ") != std::string::npos) versions.push_back(l);
  EXPECT_EQ(versions, (std::vector<std::string>{"BIOS version: 03.18.00", "FCode version: 05.20.00",
                                                "EFI version: 04.19.00", "BIOS Exp. version: 10.01.00",
                                                "FCode Exp. version: 12.03.00", "EFI Exp. version: 11.02.00"}));
  EXPECT_EQ(region(0x02, kRegionSize), component(0x01));
  EXPECT_EQ(region(0x9F, kRegionSize), component(0x9E));
  EXPECT_EQ(region(0xF0, kRegionSize), component(0xD3));
  EXPECT_EQ(region(0x105, kRegionSize), component(0xD2));
  // The board configuration copy carries the adapter's SFP poll time and the
  // port's subsystem ids, under a checksum that holds.
  std::vector<uint8_t> board = region(0x10B, kRegionSize);
  EXPECT_EQ(Get32(board, 0), 0x77464243u);
  EXPECT_EQ(board[0x1C0], 0x5A);
  EXPECT_EQ(Get16(board, 16), Get16(Bytes(device.DeviceChipProperty, device.DeviceChipProperty + 8), 4));
  uint32_t sum = 0;
  for (uint32_t i = 0; i < 0x1200; i += 4) sum += Get32(board, i);
  EXPECT_EQ(sum, 0u);
  // The running set is untouched.
  for (uint32_t c : kPrimary) EXPECT_EQ(region(c, kRegionSize), before[c]) << std::hex << c;
  // The secondary set is now the active one; its memo block names the image.
  std::vector<uint8_t> secondary = region(0x96, 0x10000);
  EXPECT_EQ(secondary[0] & 1, 1);
  EXPECT_EQ(region(0x95, 0x10000)[0] & 1, 0);
  std::vector<uint8_t> memo = region(0x124, 0x1000);
  EXPECT_TRUE(isCorrectFlashMemoBlockSignature(memo.data(), uint32_t(memo.size())));
  EXPECT_EQ(region(0xDF, 0x1000), before[0xDF]);
}

TEST_F(DovoUpdateTest, RefusalsWriteNothing) {
  Bytes good = BuildMultibootImage(spec_);
  IltSpec v6 = spec_;
  v6.tableVersion = 6;
  Bytes pastTheFile = WrapInPldmPackage(good);
  Put16(pastTheFile, 17, uint16_t(pastTheFile.size() > 0xFFFF ? 0xFFFF : pastTheFile.size() + 1));
  Bytes badSignature = good;
  badSignature[1] = 'X';
  IltSpec otherBoard = spec_;
  otherBoard.cardLists = {IltCardList{0, {{0x1D7A, hbatest::kDovoDevice, 0x1D7A, 0x0999}}}};
  struct Case {
    const char *name;
    std::string keys;
    Bytes image;
    uint32_t status;
  } cases[] = {
      {"short image", "", Bytes(good.begin(), good.begin() + 10), 34},
      {"no signature", "", badSignature, 450},
      // A file that is not an image, and an image of another board: the
      // statuses of an invalid image and of an image not for this adapter.
      {"not an image", "", Bytes(4096, 0x5A), 450},
      {"another board", "", BuildMultibootImage(otherBoard), 520},
      {"table version", "", BuildMultibootImage(v6), 506},
      {"components past the file", "", Bytes(good.begin(), good.end() - 8), 507},
      {"PLDM header past the file", "", pastTheFile, 522},
      {"active regions unreadable", "fault.SDGetActiveRegions = 0x20000074\nfault.SDGetOptionRomEx@0x95 = 0x20000074\n",
       good, 36},
      {"session open", "fault.SDStartFlashUpdate = 0x200000C0\n", good, 525},
      {"no online update", "fault.SDGetFlashUpdateCapabilities = 0x20000066\n", good, 1203},
  };
  for (const Case &c : cases) {
    dovo(c.keys);
    auto before = snapshot();
    EXPECT_EQ(DovoOnlineFlashUpdate(&device, writeImage(c.image).c_str(), 0), c.status) << c.name;
    EXPECT_EQ(snapshot(), before) << c.name;
  }
}

// An image status header that cannot be read (the flash as seeded is read
// before the fault is scripted) refuses the update before anything is
// written, and writes no memo block: judged without it the set running
// could be the one written.
TEST_F(DovoUpdateTest, AnUnreadableStatusHeaderWritesNothing) {
  SFlashComponentsVersion versions{};
  versions.MbiVersion[0] = 7;
  for (const char *fault : {"fault.SDGetOptionRomEx@0x95 = 0x2000006F x1\n",
                            "fault.SDGetOptionRomEx@0x96 = 0x2000006F x1\n"}) {
    dovo("");
    const auto before = snapshot();
    dovo(fault);
    EXPECT_EQ(DovoOnlineFlashUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), 36u) << fault;
    EXPECT_EQ(snapshot(), before) << fault;
    dovo(fault);
    EXPECT_NE(UpdateDovoFlashMemoBlockRegion(&device, &versions), 0) << fault;
    EXPECT_EQ(snapshot(), before) << fault;
  }
}

TEST_F(DovoUpdateTest, FailingWriteKeepsTheRunningSet) {
  struct Case {
    const char *fault;
    uint32_t status;
  } cases[] = {
      {"fault.SDUpdateOptionRomEx2@0xF0 = 0x20000074\n", 511},
      {"fault.SDUpdateOptionRomEx2@0x02 = 0x20000113\n", 467},
      {"fault.SDSendFlashUpdateFWAttributes = 0x20000074\n", 459},
  };
  for (const Case &c : cases) {
    dovo(c.fault);
    auto before = snapshot();
    EXPECT_EQ(DovoOnlineFlashUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0), c.status) << c.fault;
    for (uint32_t code : kPrimary) EXPECT_EQ(region(code, kRegionSize), before[code]) << c.fault;
    for (uint32_t code : {0x95u, 0x96u, 0x125u, 0x126u}) EXPECT_EQ(region(code, 0x10000), before[code]) << c.fault;
  }
}

// The image status headers make the secondary set active while the driver
// still names the primary one (an update written, not yet started): the
// primary set takes the update and becomes active, the secondary set the
// adapter starts from is left whole.
TEST_F(DovoUpdateTest, DriverNamingAnotherSetLeavesTheSetTheHeadersMakeActive) {
  const auto header = [](uint8_t mask, uint16_t generation) {
    StatusHeaderSpec h;
    h.mask = mask;
    h.generation = generation;
    h.signature = kDovoStatusSignature;
    return BuildImageStatusHeader(h);
  };
  dovo("active_regions = 01 01 01 01 01 01\n" + RegionKey(0x95, header(0, 1)) + RegionKey(0x96, header(1, 2)));
  auto before = snapshot();
  const uint32_t st = DovoOnlineFlashUpdate(&device, writeImage(BuildMultibootImage(spec_)).c_str(), 0);
  EXPECT_TRUE(st == 0 || st == 201) << st;
  EXPECT_EQ(region(0x01, kRegionSize), component(0x01));
  EXPECT_EQ(region(0x9E, kRegionSize), component(0x9E));
  for (uint32_t c : kSecondary) {
    if (c != 0x10B) {
      EXPECT_EQ(region(c, kRegionSize), before[c]) << std::hex << c;
    }
  }
  // The board configuration copy in use (the first, by the auxiliary
  // status) is kept; the other one takes the update.
  EXPECT_EQ(region(0xBA, kRegionSize), before[0xBA]);
  EXPECT_NE(region(0x10B, kRegionSize), before[0x10B]);
  EXPECT_EQ(region(0x95, 0x10000)[0] & 1, 1);
  EXPECT_EQ(region(0x96, 0x10000)[0] & 1, 0);
  EXPECT_EQ(region(0x124, 0x1000), before[0x124]);
  EXPECT_NE(region(0xDF, 0x1000), before[0xDF]);
}

// The memo block written is that of the set the adapter does not start
// from by its two image status headers.
TEST_F(DovoUpdateTest, MemoBlockOfTheSetNotRunning) {
  const auto header = [](uint8_t mask, uint16_t generation, bool sealed = true) {
    StatusHeaderSpec h;
    h.mask = mask;
    h.generation = generation;
    h.signature = kDovoStatusSignature;
    h.sealed = sealed;
    return BuildImageStatusHeader(h);
  };
  struct Case {
    const char *what;
    Bytes primary, secondary;
    int status;
    uint32_t written;  // 0: none
  } cases[] = {
      {"primary active", header(1, 1), header(0, 1), 0, 0x124},
      {"secondary active", header(0, 1), header(1, 1), 0, 0xDF},
      {"both active, secondary newer", header(1, 3), header(1, 5), 0, 0xDF},
      {"both active, one generation", header(1, 3), header(1, 3), 0, 0x124},
      {"both inactive, secondary newer", header(0, 1), header(0, 2), 0, 0xDF},
      {"both inactive, primary newer", header(0, 2), header(0, 1), 0, 0x124},
      {"secondary not valid", header(0, 1), header(1, 9, false), 0, 0x124},
      {"primary not valid", header(1, 1, false), header(0, 1), 35, 0},
  };
  SFlashComponentsVersion versions{};
  versions.MbiVersion[0] = 7;
  for (const Case &c : cases) {
    dovo(RegionKey(0x95, c.primary) + RegionKey(0x96, c.secondary));
    auto before = snapshot();
    EXPECT_EQ(UpdateDovoFlashMemoBlockRegion(&device, &versions), c.status) << c.what;
    for (uint32_t code : {0xDFu, 0x124u})
      EXPECT_EQ(region(code, 0x1000) != before[code], code == c.written) << c.what << " 0x" << std::hex << code;
  }
}

TEST_F(DovoUpdateTest, FlashLayoutVersion) {
  dovo("region.0x1C = 0300\n");
  EXPECT_EQ(GetAdapterFlashLayoutVersion(&device), 3);
  host(hbatest::kDovoDevice, "");
  EXPECT_EQ(GetAdapterFlashLayoutVersion(&device), 0);
  EXPECT_EQ(GetAdapterFlashLayoutVersion(nullptr), 0);
}

}  // namespace

namespace {

class BootCodeRepairTest : public hbatest::SimAdapterTest {
 protected:
  void SetUp() override {
    SimAdapterTest::SetUp();
    OSSInitCriticalSection();
  }
  void varek(const std::string &keys) {
    host(hbatest::kVarekDevice, keys);
    ASSERT_EQ(SDGetNVRam(device.DeviceHandle, 0, SD_NVRAM_CURRENT, device.DeviceCurrentNVRAM,
                         sizeof device.DeviceCurrentNVRAM),
              SD_STATUS_OK);
  }
};

TEST_F(BootCodeRepairTest, RepairsTheRunningBootCodeInPlace) {
  const Bytes chain = BuildBootCodeChain(hbatest::kVarekDevice);
  StatusHeaderSpec inactive, active;
  active.mask = 1;
  struct Case {
    const char *name;
    std::string keys;
    uint32_t repaired, untouched;
    int status;
  } cases[] = {
      {"primary runs", RegionKey(0x07, chain) + RegionKey(0x09, chain), 0x07, 0x09, 0},
      {"secondary runs",
       RegionKey(0x95, BuildImageStatusHeader(inactive)) + RegionKey(0x96, BuildImageStatusHeader(active)) +
           RegionKey(0x07, chain) + RegionKey(0x09, chain),
       0x09, 0x07, 0},
  };
  for (const Case &c : cases) {
    varek(c.keys);
    const std::vector<uint8_t> other = region(c.untouched, 0x80000);
    EXPECT_EQ(FixAdapterOptionRomBootCode(&device), c.status) << c.name;
    EXPECT_EQ(region(c.untouched, 0x80000), other) << c.name;
    const std::vector<uint8_t> fixed = region(c.repaired, 0x80000);
    ASSERT_EQ(fixed.size(), 0x80000u);
    EXPECT_EQ(fixed[0], 0x55) << c.name;
    EXPECT_EQ(fixed[1], 0xAA) << c.name;
  }
  // A region without a boot code chain is refused with nothing written.
  varek("");
  const std::vector<uint8_t> blank = region(0x07, 0x80000);
  EXPECT_NE(FixAdapterOptionRomBootCode(&device), 0);
  EXPECT_EQ(region(0x07, 0x80000), blank);
  EXPECT_EQ(FixAdapterOptionRomBootCode(nullptr), -1);
}

}  // namespace

namespace {

TEST_F(DovoUpdateTest, ARequestForOneRegionWritesNothing) {
  dovo("");
  const std::string path = writeImage(BuildMultibootImage(spec_));
  ASSERT_EQ(addUserOptionROMRequest("fw", path.c_str()), 0u);
  auto before = snapshot();
  EXPECT_EQ(DovoOnlineFlashUpdate(&device, path.c_str(), 0), 34u);
  EXPECT_EQ(snapshot(), before);
  g_ptrOptionROMRequest->Region = 0xFF;
  EXPECT_EQ(DovoOnlineFlashUpdate(nullptr, path.c_str(), 0), 8u);
}

}  // namespace

namespace {

std::vector<std::string> gRepairLines;

// The boot code repair of every adapter of the host, as one command of the
// engine runs it: the local device list from a fresh discovery.
class RepairAllTest : public hbatest::SimAdapterTest {
 protected:
  void SetUp() override {
    SimAdapterTest::SetUp();
    OSSInitCriticalSection();
    gRepairLines.clear();
    CoreSetPrintSink([](const char *line) { gRepairLines.push_back(line); });
    bXmlOutPut = 0;
    PADMSetInstallationDir(HBA_STAGE_DIR, static_cast<int>(strlen(HBA_STAGE_DIR) + 1));
  }
  void TearDown() override {
    CoreSetPrintSink(nullptr);
    FreeMyDeviceList(1);
    RemoveAllAdaptersFromAdapterList();
    RemoveAllDevicesFromDeviceList();
    SimAdapterTest::TearDown();
  }
  void fleet(const std::string &text) { discoverFleet(text, false); }
  static std::vector<uint8_t> bootCode(SDMDevice *d) {
    std::vector<uint8_t> b(0x80000);
    if (SDGetOptionRomEx(d->DeviceHandle, 0, b.data(), uint32_t(b.size()), 0x07) != SD_STATUS_OK) b.clear();
    return b;
  }
  static size_t count(const std::string &text) {
    size_t n = 0;
    for (const std::string &l : gRepairLines) n += l.find(text) != std::string::npos;
    return n;
  }
};

TEST_F(RepairAllTest, RepairsEachAdapterOnceAndReportsAFailure) {
  const Bytes chain = BuildBootCodeChain(hbatest::kVarekDevice);
  fleet("[adapter A]\ndevice = 0x2261\nserial = SA1\n" + RegionKey(0x07, chain) + RegionKey(0x09, chain) +
        "[port A/0]\n[port A/1]\n[adapter B]\ndevice = 0x2261\nserial = SB2\n[port B/0]\n");
  SDMDeviceList *list = GetMyDeviceList();
  ASSERT_EQ(list->count, 3u);
  SDMDevice *a = list->head, *b = nullptr;
  for (SDMDevice *d = list->head; d; d = d->next)
    if (d->DeviceHandle != a->DeviceHandle) b = d;
  ASSERT_NE(b, nullptr);
  const std::vector<uint8_t> blank = bootCode(b);
  // Adapter B holds no boot code chain: its failure is the result, while
  // adapter A (two ports, one flash) is still repaired, once.
  EXPECT_NE(FixAllAdaptersOptionRomBootCode(), 0);
  const std::vector<uint8_t> fixed = bootCode(a);
  ASSERT_EQ(fixed.size(), 0x80000u);
  EXPECT_EQ(fixed[0], 0x55);
  EXPECT_EQ(fixed[1], 0xAA);
  EXPECT_EQ(bootCode(b), blank);
  EXPECT_EQ(count("Updating Adapter FC Boot Code... "), 1u);

  fleet("[adapter A]\ndevice = 0x2261\nserial = SA1\n" + RegionKey(0x07, chain) + "[port A/0]\n[port A/1]\n");
  EXPECT_EQ(FixAllAdaptersOptionRomBootCode(), 0);
}

TEST_F(RepairAllTest, NoAdapter) {
  fleet("");
  EXPECT_EQ(FixAllAdaptersOptionRomBootCode(), 8);
  ASSERT_FALSE(gRepairLines.empty());
  EXPECT_EQ(gRepairLines.back(), "No compatible HBA(s) found in current system !");
}

}  // namespace
