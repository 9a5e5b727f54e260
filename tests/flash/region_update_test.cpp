// The region update of the plain families and the standard BIOS update
// against the simulated adapter: what the adapter holds after each run
// (regions read back through the adapter library), the status and the one
// message, with write faults early, last and in the middle of the walk, and
// a power loss during a write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/CoreConsole.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "flash/OptionRomRequest.h"
#include "flash/RegionUpdate.h"
#include "flash/StdBiosUpdate.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/fixtures/flash_images.h"
#include "tests/flash/sim_adapter.h"
#include "tests/support/sandbox.h"

using namespace hbatest::flash;

namespace {

std::vector<std::string> gLines;

class FlashUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(HBA_SANDBOX_WORK) + "/flash-update-" + info->name();
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_});
    setenv("ZARUDEVO_STATE", (dir_ + "/state").c_str(), 1);
    install_.use(dir_ + "/install");
    OSSSetSleepHook([](uint32_t) {});
    gLines.clear();
    CoreSetPrintSink([](const char *line) { gLines.push_back(line); });
    bXmlOutPut = 0;
    bAllHBA = 0;
  }
  void TearDown() override {
    install_.restore();
    freeUserOptionROMReq();
    RemoveAllDevicesFromDeviceList();
    CoreSetPrintSink(nullptr);
    OSSSetSleepHook(nullptr);
    bXmlOutPut = 0;
    unsetenv("ZARUDEVO_FLEET");
    unsetenv("ZARUDEVO_STATE");
    zarudevo::testhooks::resetProcessState();
  }
  // A fresh simulated host of one single-port adapter with these keys, and
  // its port's device record as discovery builds it.
  SDMDevice *host(const std::string &keys) {
    std::string path = dir_ + "/fleet.conf";
    std::ofstream(path, std::ios::trunc) << "[adapter A]\n" << keys << "\n[port A/0]\n";
    setenv("ZARUDEVO_FLEET", path.c_str(), 1);
    RemoveAllDevicesFromDeviceList();
    hbatest::runCommand({"/bin/rm", "-rf", dir_ + "/state"});
    return rediscover();
  }
  // The same host seen by a new process: the state as it was left.
  static SDMDevice *rediscover() {
    RemoveAllDevicesFromDeviceList();
    zarudevo::testhooks::resetProcessState();
    InitDeviceList();
    CoreInitializeDevices();
    return GetDeviceList()->head;
  }
  std::string file(const Bytes &contents, const char *name = "image.bin") {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(contents.data()), static_cast<std::streamsize>(contents.size()));
    return path;
  }
  // The whole region as the adapter holds it; size only tells the caller's
  // expectation (the layout's size is read).
  static Bytes region(const SDMDevice *d, uint32_t code, uint32_t size) {
    uint8_t head[16] = {0};
    SDGetOptionRomLayout(d->DeviceHandle, 0, head);
    std::vector<uint8_t> layout(8 + 8 * static_cast<size_t>(head[4]), 0);
    layout[4] = head[4];
    SDGetOptionRomLayout(d->DeviceHandle, 0, layout.data());
    for (size_t i = 0; i < head[4]; ++i) {
      uint32_t c, n;
      memcpy(&c, &layout[8 + 8 * i], 4);
      memcpy(&n, &layout[12 + 8 * i], 4);
      if (c == code) size = n;
    }
    Bytes b(size, 0);
    EXPECT_EQ(SDGetOptionRomEx(d->DeviceHandle, 0, b.data(), size, code), 0u) << std::hex << code;
    return b;
  }
  static Bytes slice(const Bytes &b, size_t from, size_t n) { return Bytes(b.begin() + from, b.begin() + from + n); }
  static std::string message() { return gLines.empty() ? "" : gLines.back(); }
  std::string dir_;
  hbatest::InstallDir install_;
};

const char kEdcBoard[] = "model = HX8\ndevice = 0x2532\nsubvendor = 0x1D7A\nsubsystem = 0x0176\n";
const char kPlainBoard[] = "model = HX8\ndevice = 0x2532\nsubsystem = 0x0412\n";

TEST_F(FlashUpdateTest, WholeImageOnTheEdcBoardWritesEachRegionFromItsPlace) {
  SDMDevice *d = host(kEdcBoard);
  ASSERT_NE(d, nullptr);
  MultibootFileSpec spec;
  spec.edcBlock = true;
  const Bytes image = BuildMultibootFile(spec);
  const std::string path = file(image);
  ASSERT_EQ(addUserOptionROMRequest("all", path.c_str()), 0u);
  EXPECT_EQ(OptionROMRegionUpdate(d, path.c_str()), 0u);
  EXPECT_EQ(message(), "Flash update complete. Changes have been saved to adapter(s).");
  const Bytes boot = region(d, 0x07, 0x40000);
  // The common BIOS image was patched for the adapter (model name after
  // "MODL"); the bytes after the chain are the file's.
  EXPECT_EQ(memcmp(&boot[0x44], "HX8 \0", 5), 0);
  EXPECT_EQ(slice(boot, 0x4000, 0x3C000), slice(image, 0x4000, 0x3C000));
  EXPECT_EQ(region(d, 0x01, 0x40000), slice(image, 0x80000, 0x40000));
  EXPECT_EQ(region(d, 0x12, 0x20000), slice(image, 0xC0000, 0x20000));
  EXPECT_EQ(region(d, 0xFF, 0x100000), Bytes(0x100000, 0xFF));  // the whole image is not written as one

  // The same board without the EDC block: refused, nothing written.
  d = host(kEdcBoard);
  const Bytes bootBefore = region(d, 0x07, 0x40000);  // the board's own boot region (its NVRAM defaults)
  const std::string bare = file(BuildMultibootFile(), "bare.bin");
  ASSERT_EQ(addUserOptionROMRequest("all", bare.c_str()), 0u);
  EXPECT_EQ(OptionROMRegionUpdate(d, bare.c_str()), 32u);
  EXPECT_EQ(message(), bare +
                           " is not an acceptable flash data file for this HBA 0 (HX8), wrong size and wrong "
                           "file for this specific adapter!!");
  EXPECT_EQ(region(d, 0x07, 0x40000), bootBefore);

  // The EDC region cannot be read: the flow fails before any region is
  // written.
  d = host(std::string(kEdcBoard) + "fault.SDGetOptionRomEx@0x12 = 0x20000074 x1\n");
  ASSERT_EQ(addUserOptionROMRequest("all", path.c_str()), 0u);
  EXPECT_EQ(OptionROMRegionUpdate(d, path.c_str()), 34u);
  EXPECT_EQ(message().compare(0, 40, "Unable to set SDM_OPT_ROM_REGION_FW_EXP "), 0) << message();
  EXPECT_EQ(region(d, 0x07, 0x40000), bootBefore);
  EXPECT_EQ(region(d, 0x01, 0x40000), Bytes(0x40000, 0xFF));
}

TEST_F(FlashUpdateTest, LayoutOrderDoesNotMoveTheData) {
  const Bytes image = BuildMultibootFile();
  const std::string path = file(image);
  for (const char *layout : {"0x07:0x40000, 0x05:0x40000, 0x01:0x40000, 0xFF:0x100000",
                             "0x01:0x40000, 0x07:0x40000, 0x05:0x40000, 0xFF:0x100000"}) {
    SDMDevice *d = host(std::string(kPlainBoard) + "flash_layout = " + layout + "\n");
    ASSERT_EQ(addUserOptionROMRequest("all", path.c_str()), 0u);
    EXPECT_EQ(OptionROMRegionUpdate(d, path.c_str()), 0u) << layout;
    const Bytes boot = region(d, 0x07, 0x40000);
    EXPECT_EQ(slice(boot, 0x4000, 0x3C000), slice(image, 0x4000, 0x3C000)) << layout;
    EXPECT_EQ(region(d, 0x05, 0x40000), boot) << layout;
    EXPECT_EQ(region(d, 0x01, 0x40000), slice(image, 0x80000, 0x40000)) << layout;
  }
}

TEST_F(FlashUpdateTest, WriteAnswersDecideTheOutcome) {
  const char kLayout[] = "flash_layout = 0x07:0x40000, 0x05:0x40000, 0x01:0x40000, 0xFF:0x100000\n";
  const Bytes image = BuildMultibootFile();
  const std::string path = file(image);
  // The new firmware already in its region, so that a scripted answer
  // (which stores nothing) reads back as written.
  const std::string firmware = file(slice(image, 0x80000, 0x40000), "firmware.bin");
  struct Case {
    std::string fault;
    uint32_t status;
    bool bootWritten, firmwareWritten;
    const char *message;
  } cases[] = {
      {"", 0, true, true, "Flash update complete. Changes have been saved to adapter(s)."},
      // Reset disabled on the last write, or on every one: a reboot is needed.
      {"flash_reset_disabled = always", 201, true, true,
       "Flash update complete. You must reboot in order for the changes to become effective."},
      {"region.0x01.file = " + firmware + "\nfault.SDUpdateOptionRomEx@0x1 = 0x20000100 x1", 201, true, true,
       "Flash update complete. You must reboot in order for the changes to become effective."},
      // A write failing in the middle: the region before it gets its old
      // contents back.
      {"fault.SDUpdateOptionRomEx@0x5 = 0x20000113 x1", 34, false, false,
       "Flash update failed on this HBA 0 with error (0x20000113) ("},
      // A write answered done that stored nothing, the last one: the same.
      {"fault.SDUpdateOptionRomEx@0x1 = 0 x1", 34, false, false,
       "Flash update failed on this HBA 0 (flash region 0x1 does not read back as written)!"},
      // The current contents cannot be read: nothing is written.
      {"fault.SDGetOptionRomEx@0xff = 0x20000074 x1", 36, false, false,
       "Error: Unable to read specified flash region of HBA 0 (HX8)!"},
      {"fault.SDGetOptionRomEx@0x5 = 0x20000074 x1", 36, false, false,
       "Error: Unable to read specified flash region of HBA 0 (HX8)!"},
  };
  for (const Case &c : cases) {
    SDMDevice *d = host(std::string(kPlainBoard) + kLayout + c.fault + "\n");
    ASSERT_EQ(addUserOptionROMRequest("all", path.c_str()), 0u);
    EXPECT_EQ(OptionROMRegionUpdate(d, path.c_str()), c.status) << c.fault;
    EXPECT_EQ(message().compare(0, strlen(c.message), c.message), 0) << c.fault << ": " << message();
    const Bytes boot = region(d, 0x07, 0x40000);
    EXPECT_EQ(slice(boot, 0x4000, 0x3C000) == slice(image, 0x4000, 0x3C000), c.bootWritten) << c.fault;
    EXPECT_EQ(region(d, 0x01, 0x40000) == slice(image, 0x80000, 0x40000), c.firmwareWritten) << c.fault;
  }
}

TEST_F(FlashUpdateTest, RefusalsWriteNothing) {
  struct Case {
    const char *keys;
    Bytes contents;
    uint32_t status;
    const char *message;  // "%s" stands for the file path
  } cases[] = {
      {"flash_layout =\n", BuildMultibootFile(), 37, "Specified flash update region is invalid!"},
      // A file larger than its region, and a region the layout lacks.
      {"flash_layout = 0x07:0x40000, 0x01:0x40000, 0xFF:0x80000\n", BuildMultibootFile(), 32,
       "%s is not an acceptable flash data file for this HBA 0 (HX8), wrong size and wrong file for this specific "
       "adapter!!"},
      {"flash_layout = 0x07:0x40000, 0x01:0x40000\n", BuildMultibootFile(), 32,
       "%s is not an acceptable flash data file for this HBA 0 (HX8), wrong size and wrong file for this specific "
       "adapter!!"},
      // Firmware from its fixed place would run past the image.
      {"flash_layout = 0x07:0x40000, 0x01:0x100000, 0xFF:0x100000\n", BuildMultibootFile(), 32,
       "%s is not an acceptable flash data file for this HBA 0 (HX8), wrong size and wrong file for this specific "
       "adapter!!"},
      {"flash_layout = 0x07:0x40000, 0x01:0x40000, 0xFF:0x100000\n", Bytes(0x100000, 0), 22,
       "Boot/Multi-boot image file %s does not have valid signature header!"},
      {"flash_layout = 0x07:0x40000, 0x01:0x40000, 0xFF:0x100000\n", BuildMultibootFile({0x2532, 0x80000}), 32,
       "%s is not an acceptable flash data file for this HBA 0 (HX8), wrong size and wrong file for this specific "
       "adapter!!"},
      {"flash_layout = 0x07:0x40000, 0x01:0x40000, 0xFF:0x100000\n", Bytes(), 33,
       "Selected file (%s) appears to be corrupted!"},
  };
  for (const Case &c : cases) {
    SDMDevice *d = host(std::string(kPlainBoard) + c.keys);
    const std::string path = file(c.contents);
    ASSERT_EQ(addUserOptionROMRequest("all", path.c_str()), 0u);
    EXPECT_EQ(OptionROMRegionUpdate(d, path.c_str()), c.status) << c.keys;
    std::string want = c.message;
    size_t at = want.find("%s");
    if (at != std::string::npos) want.replace(at, 2, path);
    EXPECT_EQ(message(), want) << c.keys;
    if (c.status != 37) {
      EXPECT_EQ(region(d, 0x07, 0x40000), Bytes(0x40000, 0xFF)) << c.keys;
      const Bytes fw = region(d, 0x01, 0x40000);
      EXPECT_EQ(fw, Bytes(fw.size(), 0xFF)) << c.keys;
    }
  }
  SDMDevice *d = host(kPlainBoard);
  EXPECT_EQ(OptionROMRegionUpdate(d, (dir_ + "/missing.bin").c_str()), 1u);
  EXPECT_EQ(message(), "Unable to open boot/multi-boot image file (" + dir_ + "/missing.bin)!");
  EXPECT_EQ(OptionROMRegionUpdate(nullptr, "x"), 8u);
  EXPECT_EQ(message(), "Adapter not found!");
}

TEST_F(FlashUpdateTest, OneRegionKeepsTheAdapterBytesBeyondTheFile) {
  SDMDevice *d = host(std::string(kPlainBoard) + "region.0x01 = 0102030405\n");
  const Bytes bootBefore = region(d, 0x07, 0x40000);
  const Bytes fw = BuildFirmwareImage("VCX2532", 0x8000, 0x4000);  // 0x30000 bytes
  const std::string path = file(fw);
  ASSERT_EQ(addUserOptionROMRequest("fw", path.c_str()), 0u);
  EXPECT_EQ(OptionROMRegionUpdate(d, path.c_str()), 0u) << message();
  const Bytes now = region(d, 0x01, 0x40000);
  EXPECT_EQ(slice(now, 0, fw.size()), fw);
  EXPECT_EQ(slice(now, 0x30000, 0x10000), Bytes(0x10000, 0xFF));
  EXPECT_EQ(region(d, 0x07, 0x40000), bootBefore);

  // Firmware for another chip is refused with the firmware file message.
  d = host(kPlainBoard);
  const std::string other = file(BuildFirmwareImage("VCX2312", 0x100, 0x80), "other.bin");
  ASSERT_EQ(addUserOptionROMRequest("fw", other.c_str()), 0u);
  EXPECT_EQ(OptionROMRegionUpdate(d, other.c_str()), 27u);
  EXPECT_EQ(message(), other +
                           " is not an acceptable flash FW file for this HBA 0 (HX8), wrong size and wrong file "
                           "for this specific adapter!");
  EXPECT_EQ(region(d, 0x01, 0x40000), Bytes(0x40000, 0xFF));
}

TEST_F(FlashUpdateTest, OlderFlowWritesTheWholeImageKeepingItsFixedRanges) {
  const Bytes image = BuildMultibootFile();
  const std::string path = file(image);
  // Every write stored and answered "reset disabled" by the adapter.
  for (const char *fault : {"", "flash_reset_disabled = always"}) {
    SDMDevice *d =
        host(std::string(kPlainBoard) + "flash_layout = 0x07:0x40000, 0x01:0x40000, 0xFF:0x100000\n" + fault + "\n");
    Bytes old(0x100000);
    for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<uint8_t>(i >> 12);
    const bool reboot = *fault != 0;
    ASSERT_EQ(SDUpdateOptionRomEx(d->DeviceHandle, 0, old.data(), 0x100000, 0xFF), reboot ? 0x20000100u : 0u);
    ASSERT_EQ(addUserOptionROMRequest("all", path.c_str()), 0u);
    EXPECT_EQ(doOptionROMUpdate(d, path.c_str()), reboot ? 201u : 0u) << fault;
    EXPECT_EQ(region(d, 0x07, 0x40000), Bytes(0x40000, 0xFF));  // only region 0xFF is written
    const Bytes now = region(d, 0xFF, 0x100000);
    EXPECT_EQ(slice(now, 0x4000, 0x3C000), slice(image, 0x4000, 0x3C000));
    EXPECT_EQ(slice(now, 0x40000, 0x40000), slice(old, 0x40000, 0x40000));
    EXPECT_EQ(slice(now, 0x80000, 0x40000), slice(image, 0x80000, 0x40000));
    EXPECT_EQ(slice(now, 0xC0000, 0x40000), slice(old, 0xC0000, 0x40000));
  }
  // A whole image smaller than the kept ranges is refused, nothing written.
  SDMDevice *d = host(std::string(kPlainBoard) + "flash_layout = 0x07:0x40000, 0xFF:0x80000, 0x01:0x100000\n");
  const std::string small = file(BuildMultibootFile({0x2532, 0x80000}), "small.bin");
  ASSERT_EQ(addUserOptionROMRequest("region", "0xff"), 0u);
  EXPECT_EQ(doOptionROMUpdate(d, small.c_str()), 32u);
  EXPECT_EQ(region(d, 0xFF, 0x80000), Bytes(0x80000, 0xFF));
}

TEST_F(FlashUpdateTest, PowerLossDuringAWriteKeepsTheRegionsBeforeIt) {
  const Bytes image = BuildMultibootFile();
  const std::string path = file(image);
  const std::string keys = std::string(kPlainBoard) +
                           "flash_layout = 0x07:0x40000, 0x01:0x40000, 0xFF:0x100000\n"
                           "fault.SDUpdateOptionRomEx@0x1 = poweroff x1\n";
  SDMDevice *d = host(keys);
  ASSERT_EQ(addUserOptionROMRequest("all", path.c_str()), 0u);
  EXPECT_EXIT(OptionROMRegionUpdate(d, path.c_str()), ::testing::ExitedWithCode(137), "");
  // What the adapter holds after the power came back (the process that
  // died saved the state).
  d = rediscover();
  const Bytes boot = region(d, 0x07, 0x40000);
  EXPECT_EQ(slice(boot, 0x4000, 0x3C000), slice(image, 0x4000, 0x3C000));
  const Bytes fw = region(d, 0x01, 0x40000);
  EXPECT_EQ(slice(fw, 0, 0x20000), slice(image, 0x80000, 0x20000));
  EXPECT_EQ(slice(fw, 0x20000, 0x20000), Bytes(0x20000, 0xFF));
}

TEST_F(FlashUpdateTest, XmlReportOfOneAdapterAndOfAll) {
  const std::string hba =
      "\t<HBA>\n"
      "\t<HBA Instance=\"0\" HBAModel=\"HX8\" HBAPort=\"1\" WWNN=\"20:00:00:1d:7a:01:00:00\" "
      "WWPN=\"21:00:00:1d:7a:01:00:00\" />\n";
  const std::string one =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Zendar>\n"
      "    <AppName>Vistamon FCAPI</AppName>\n    <AppVersion>v3.0.0 Build 3 </AppVersion>\n" +
      hba +
      "\t</HBA>\n"
      "    <Status> 1 </Status>\n"
      "    <ErrorMsg> Specified flash update region is invalid! </ErrorMsg>\n"
      "    <Reboot> 0 </Reboot>\n"
      "</Zendar>\n";
  const std::string all = hba +
                          "    <Status>1</Status>\n"
                          "    <ErrorMsg>Specified flash update region is invalid!</ErrorMsg>\n"
                          "\t</HBA>\n";
  for (int allHba : {0, 1}) {
    SDMDevice *d = host(std::string(kPlainBoard) + "flash_layout =\n");
    gLines.clear();
    bXmlOutPut = 1;
    bAllHBA = allHba;
    const std::string path = file(BuildMultibootFile());
    ASSERT_EQ(addUserOptionROMRequest("all", path.c_str()), 0u);
    EXPECT_EQ(OptionROMRegionUpdate(d, path.c_str()), 37u);
    std::string doc;
    for (const std::string &l : gLines) doc += l + "\n";
    EXPECT_EQ(doc, allHba ? all : one);
    if (!allHba) {
      EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
    }
  }
}

TEST_F(FlashUpdateTest, StandardBiosUpdate) {
  const char kOldest[] = "model = HX8\ndevice = 0x2312\nsubsystem = 0x0132\n";
  RomImageSpec bios;
  bios.chipCode = "2312";
  bios.deviceId = 0x2312;
  bios.units = 0x80;  // 64 KB
  const Bytes standard = BuildRomImage(bios, true);
  struct Case {
    Bytes contents;
    const char *fault;
    uint32_t status;
    const char *message;
    bool written;
  } cases[] = {
      {standard, "", 0, "Flash update complete. Changes have been saved to the HBA 0.\n", true},
      {standard, "flash_reset_disabled = always", 201,
       "Flash update complete. Changes have been saved to the HBA 0 and a reboot is required.\n", true},
      {standard, "fault.SDUpdateOptionRom@0x0 = 0x20000113 x1", 0x20000113u,
       "Flash update failed on this HBA 0 with error (0x20000113) (", false},
      // Writes answered done that did not store the image (a reset-disabled
      // answer with nothing written, half of it written, a read-back that
      // fails): the old option ROM is in effect again.
      {standard, "fault.SDUpdateOptionRom@0x0 = 0x20000100 x1", 34,
       "Flash update failed on this HBA 0 (flash region 0x0 does not read back as written)!", false},
      {standard, "fault.SDUpdateOptionRom@0x0 = torn x1", 34,
       "Flash update failed on this HBA 0 (flash region 0x0 does not read back as written)!", false},
      {standard, "fault.SDGetOptionRom@0x0 = 0x20000074 x1 after 1", 34,
       "Flash update failed on this HBA 0 (flash region 0x0 does not read back as written)!", false},
      // An option ROM that cannot be read first is never written.
      {standard, "fault.SDGetOptionRom@0x0 = 0x20000074 x1", 36,
       "Error: Unable to read specified flash region of HBA 0 (HX8-S)!", false},
      {Bytes(0x20400, 0), "", 6, "is not an acceptable flash data file for this HBA 0", false},
  };
  for (const Case &c : cases) {
    SDMDevice *d = host(std::string(kOldest) + c.fault + "\n");
    const std::string path = file(c.contents);
    EXPECT_EQ(DoStdBiosUpdate(d, path.c_str()), c.status) << c.fault;
    EXPECT_NE(message().find(c.message), std::string::npos) << message();
    Bytes rom(0x20000, 0);
    ASSERT_EQ(SDGetOptionRom(d->DeviceHandle, 0, rom.data(), 0x20000), 0u);
    Bytes want = c.contents;
    want.resize(0x20000, 0);
    EXPECT_EQ(rom == want, c.written) << c.fault;
    if (!c.written) {
      EXPECT_EQ(rom, Bytes(0x20000, 0xFF)) << c.fault;
    }
  }
  // A standard BIOS for another chip: the chip property's ids are shown.
  SDMDevice *d = host(kOldest);
  bios.chipCode = "2300";
  EXPECT_EQ(DoStdBiosUpdate(d, file(BuildRomImage(bios, true)).c_str()), 10u);
  // (0x1D7A/0x0132 is an OEM board: its model text gets "-S".)
  EXPECT_EQ(message(), "Incorrect flash image for HBA 0 (HX8-S)(ssdid=0x132 ssvid=0x1d7a)!");
}

TEST_F(FlashUpdateTest, SaveFlashOfTheOldestFamily) {
  // The adapter support list marks the boards supported.
  const std::string install = dir_ + "/install";
  mkdir(install.c_str(), 0700);
  mkdir((install + "/data").c_str(), 0700);
  std::ofstream(install + "/data/adapters_adapter_provider.properties")
      << "0x0132,0x1D7A,VCX2312,Board 0,TRUE\n0x0400,0x1D7A,VCX8020,Board 1,TRUE\n";
  PADMSetInstallationDir(install.c_str(), static_cast<int>(install.size() + 1));
  auto listed = [&](const std::string &keys) {
    SDMDevice *d = host(keys);
    FreeMyDeviceList(1);
    BuildPADMDevices();
    return d;
  };
  const std::string saved = dir_ + "/saved.bin";
  SDMDevice *d = listed("model = HX8\ndevice = 0x2312\nsubsystem = 0x0132\n");
  // A ROM that does not start with 0x55 0xAA is not saved.
  EXPECT_EQ(SaveFlashToFile(d, saved.c_str()), 22u);
  EXPECT_EQ(message(), "Warning: Flash saved of current HBA 0 doesn't have valid header signature!");
  RomImageSpec bios;
  bios.chipCode = "2312";
  bios.deviceId = 0x2312;
  const Bytes rom = BuildRomImage(bios, true);
  ASSERT_EQ(DoStdBiosUpdate(d, file(rom).c_str()), 0u);
  EXPECT_EQ(SaveFlashToFile(d, saved.c_str()), 0u);
  EXPECT_EQ(message(), "BIOS file saved successfully (HBA 0 - " + saved + ").");
  std::ifstream in(saved, std::ios::binary);
  Bytes got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Bytes want = rom;
  want.resize(0x20000, 0);
  EXPECT_EQ(got, want);

  d = listed("model = HX8\ndevice = 0x8020\nsubsystem = 0x0400\n");
  EXPECT_EQ(SaveFlashToFile(d, saved.c_str()), 7u);
  EXPECT_EQ(message(), "Unknown adapter type (HBA 0 SSVID=0x1d7a SSDID=0x0400)!");
  FreeMyDeviceList(1);
}

}  // namespace
