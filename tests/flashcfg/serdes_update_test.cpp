// The board configuration / SerDes region update and the version-checked FC
// board configuration update against the simulated adapter: what the adapter
// holds after each run (regions read back through the adapter library), the
// copy written on the newest family and the switch of the active copy, write
// failures and refusals that leave the flash as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cli/EngineServices.h"
#include "core/AdapterList.h"
#include "core/CoreConsole.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "core/SupportedAdapters.h"
#include "core/SdmDevice.h"
#include "flash/ActiveRegions.h"
#include "flash/OptionRomRequest.h"
#include "flashcfg/FCBoardConfigTable.h"
#include "flashcfg/SerdesTable.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/flashcfg/board_config_builder.h"
#include "tests/support/sandbox.h"

using namespace flashcfgtest;

namespace {

std::vector<std::string> gLines;
using Bytes = std::vector<uint8_t>;

const char kDualBankLayout[] =
    "flash_layout = 0x95:0x10000, 0x96:0x10000, 0x125:0x10000, 0x126:0x10000, 0xBA:0x20000, 0x10B:0x20000\n";

class BoardConfigUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(HBA_SANDBOX_WORK) + "/board-config-" + info->name();
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_});
    setenv("ZARUDEVO_STATE", (dir_ + "/state").c_str(), 1);
    OSSSetSleepHook([](uint32_t) {});
    OSSInitCriticalSection();
    gLines.clear();
    CoreSetPrintSink([](const char *line) { gLines.push_back(line); });
    bXmlOutPut = 0;
    g_ForceUpdate = 0;
    // The staged installation: its supported-adapter list.
    PADMSetInstallationDir(HBA_STAGE_DIR, static_cast<int>(strlen(HBA_STAGE_DIR) + 1));
  }
  void TearDown() override {
    FreeSerdesVersion();
    freeUserOptionROMReq();
    FreeMyDeviceList(1);
    RemoveAllAdaptersFromAdapterList();
    RemoveAllDevicesFromDeviceList();
    CoreSetPrintSink(nullptr);
    OSSSetSleepHook(nullptr);
    OSSDeleteCriticalSection();
    g_ForceUpdate = 0;
    PADMSetInstallationDir("", 1);
    unsetenv("ZARUDEVO_FLEET");
    unsetenv("ZARUDEVO_STATE");
    zarudevo::testhooks::resetProcessState();
  }
  // A fresh host of one adapter of the family with these extra keys.
  SDMDevice *host(const BoardConfigFamily &f, const std::string &keys = "") {
    const char *device = f.vcx == 27 ? "0x2281" : "0x2261";
    const char *subsystem = f.vcx == 27 ? "0x0464" : "0x0432";
    std::string path = dir_ + "/fleet.conf";
    std::ofstream(path, std::ios::trunc) << "[adapter A]\nmodel = HX64\ndevice = " << device
                                         << "\nsubvendor = 0x1D7A\nsubsystem = " << subsystem << "\n"
                                         << kDualBankLayout << keys << "\n[port A/0]\n";
    setenv("ZARUDEVO_FLEET", path.c_str(), 1);
    RemoveAllDevicesFromDeviceList();
    hbatest::runCommand({"/bin/rm", "-rf", dir_ + "/state"});
    return rediscover();
  }
  // The host as a new process sees it: the engine's adapter list and local
  // device list built from a fresh discovery.
  static SDMDevice *rediscover() {
    FreeMyDeviceList(1);
    RemoveAllAdaptersFromAdapterList();
    RemoveAllDevicesFromDeviceList();
    zarudevo::testhooks::resetProcessState();
    InitDeviceList();
    CoreInitializeDevices();
    BuildPADMDevices();
    if (GetCountOfEntryInAdapterList() == 0) BuildAdapterEntryList(GetMyDeviceList()->head);
    return GetMyDeviceList()->head;
  }
  std::string file(const std::string &text, const char *name = "fbc.dat") {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
  }
  static Bytes region(const SDMDevice *d, uint32_t code) {
    Bytes b(0x20000, 0);
    EXPECT_EQ(SDGetOptionRomEx(d->DeviceHandle, 0, b.data(), 0x20000, code), 0u) << std::hex << code;
    return b;
  }
  static uint8_t activeBoardConfig(SDMDevice *d) {
    ActiveRegions a;
    memset(&a, 0, sizeof a);
    EXPECT_EQ(CoreGetActiveRegions(d, &a), 0);
    return a.ActiveBoardConfig;
  }
  static std::string message() { return gLines.empty() ? "" : gLines.back(); }
  std::string dir_;
};

TEST_F(BoardConfigUpdateTest, NewestFamilyWritesTheInactiveCopyAndMakesItActive) {
  SDMDevice *d = host(kDovoFamily);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(activeBoardConfig(d), 1);
  const Bytes blank(0x20000, 0xFF);

  BoardConfigFile first = MakeBoardConfig(kDovoFamily, 0x1D7A, 0x0464, 2, 1);
  ASSERT_EQ(UpdateAdapterSerdesRegionFromFile(d, file(first.text).c_str()), 0u) << message();
  EXPECT_EQ(message(), "FC board config updated successfully (HBA instance 0 - HX64). Please reboot the system.\n");
  const Bytes written = ExpectedRegion(first, kDovoFamily, blank);
  d = rediscover();
  EXPECT_EQ(region(d, 0x10B), written);
  EXPECT_EQ(region(d, 0xBA), blank);
  EXPECT_EQ(activeBoardConfig(d), 2);

  // The next update reads the copy now active and writes the other one.
  BoardConfigFile second = MakeBoardConfig(kDovoFamily, 0x1D7A, 0x0464, 3, 0);
  ASSERT_EQ(UpdateAdapterSerdesRegionFromFile(d, file(second.text).c_str()), 0u) << message();
  d = rediscover();
  EXPECT_EQ(region(d, 0xBA), ExpectedRegion(second, kDovoFamily, written));
  EXPECT_EQ(region(d, 0x10B), written);
  EXPECT_EQ(activeBoardConfig(d), 1);
}

TEST_F(BoardConfigUpdateTest, FailedWritesAndRefusalsLeaveTheFlashAsItWas) {
  struct Case {
    const char *what;
    const BoardConfigFamily *family;
    std::string keys;
    uint16_t ssdid;
    uint32_t status;
    const char *message;
  } cases[] = {
      {"write of the inactive copy fails", &kDovoFamily, "fault.SDUpdateOptionRomEx2@0x10B = 0x20000113 x1\n", 0x0464,
       360, "Failed to update FC board config table of HBA 0 (HX64)!\n"},
      {"write fails on the family with one copy", &kVarekFamily, "fault.SDUpdateOptionRomEx2@0xBA = 0x20000074 x1\n",
       0x0432, 360, "Failed to update FC board config table of HBA 0 (HX64)!\n"},
      {"the region cannot be read", &kVarekFamily, "fault.SDGetOptionRomEx@0xBA = 0x20000074 x1\n", 0x0432, 360,
       "Failed to update FC board config table of HBA 0 (HX64)!\n"},
      {"another board's file", &kDovoFamily, "", 0x0999, 11, "Incorrect file for HBA 0 (HX64) (ssvid or ssvid)!\n"},
  };
  for (const Case &c : cases) {
    SDMDevice *d = host(*c.family, c.keys);
    ASSERT_NE(d, nullptr) << c.what;
    // A fresh host's copies are erased (read only afterwards, so that a
    // scripted read fault meets the update).
    const Bytes before0(0x20000, 0xFF), before1(0x20000, 0xFF);
    BoardConfigFile f = MakeBoardConfig(*c.family, 0x1D7A, c.ssdid);
    EXPECT_EQ(UpdateAdapterSerdesRegionFromFile(d, file(f.text).c_str()), c.status) << c.what;
    EXPECT_EQ(message(), c.message) << c.what;
    d = rediscover();
    EXPECT_EQ(region(d, 0xBA), before0) << c.what;
    EXPECT_EQ(region(d, 0x10B), before1) << c.what;
    if (c.family->vcx == 27) {
      EXPECT_EQ(activeBoardConfig(d), 1) << c.what;
    }
  }
}

TEST_F(BoardConfigUpdateTest, VersionCheckedUpdateWritesOnlyANewerFile) {
  const Bytes blank(0x20000, 0xFF);
  BoardConfigFile installed = MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0432, 9, 1);
  const Bytes adapter = ExpectedRegion(installed, kVarekFamily, blank);
  struct Case {
    const char *what;
    uint8_t major, minor;
    bool force;
    uint32_t status;
    bool written;
    const char *message;
  } cases[] = {
      {"equal", 9, 1, false, 214, false, "Update not needed. HBA 0 (HX64) already has up-to-date version.\n"},
      {"adapter newer", 9, 0, false, 213, false, "Update not needed. HBA 0 (HX64) already has latest version.\n"},
      {"file newer by its minor", 9, 2, false, 0, true, "Successful, please reboot for the change to take effect.\n"},
      // Major versions compare as numbers: 10 is newer than 9.
      {"file newer by its major", 10, 0, false, 0, true, "Successful, please reboot for the change to take effect.\n"},
      {"equal, forced", 9, 1, true, 0, true, "Success\n"},
  };
  for (const Case &c : cases) {
    SDMDevice *d = host(kVarekFamily);
    ASSERT_EQ(UpdateFCBoardCfgFromDatFile(d, 0xBA, file(installed.text, "installed.dat").c_str()), 0u) << c.what;
    ASSERT_EQ(region(d, 0xBA), adapter) << c.what;
    g_ForceUpdate = c.force;
    BoardConfigFile f = MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0432, c.major, c.minor);
    EXPECT_EQ(UpdateAdapterFCBoardConfigFromFile(d, file(f.text).c_str(), 0, 8), c.status) << c.what;
    EXPECT_EQ(message(), c.message) << c.what;
    EXPECT_EQ(region(d, 0xBA), c.written ? ExpectedRegion(f, kVarekFamily, adapter) : adapter) << c.what;
    FreeSerdesVersion();
  }

  // An adapter version that cannot be read fails with the read's status.
  SDMDevice *d = host(kVarekFamily, "fault.SDGetOptionRomEx@0xBA = 0x20000074 x9\n");
  BoardConfigFile f = MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0432, 10, 0);
  const uint32_t status = UpdateAdapterFCBoardConfigFromFile(d, file(f.text).c_str(), 0, 8);
  EXPECT_NE(status, 213u);
  EXPECT_NE(status, 0u);
  EXPECT_EQ(status, 36u);
  // Not applicable: another area kind, another family.
  EXPECT_EQ(UpdateAdapterFCBoardConfigFromFile(d, file(f.text).c_str(), 0, 3), 8u);
}

TEST_F(BoardConfigUpdateTest, VersionCheckedUpdateOnTheNewestFamilyPassesItsOwnKind) {
  SDMDevice *d = host(kDovoFamily);
  BoardConfigFile f = MakeBoardConfig(kDovoFamily, 0x1D7A, 0x0464, 4, 0);
  // The adapter's copy is erased: version 255 everywhere, so only a forced
  // update writes it; the write names region 0xBA.
  g_ForceUpdate = 1;
  EXPECT_EQ(UpdateAdapterFCBoardConfigFromFile(d, file(f.text).c_str(), 0, 8), 0u) << message();
  EXPECT_EQ(region(d, 0xBA), ExpectedRegion(f, kDovoFamily, Bytes(0x20000, 0xFF)));
  g_ForceUpdate = 0;
  EXPECT_EQ(UpdateAdapterFCBoardConfigFromFile(d, file(f.text).c_str(), 0, 8), 214u);
}

}  // namespace
