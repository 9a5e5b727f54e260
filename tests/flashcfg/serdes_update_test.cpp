// The board configuration / SerDes region update and the version-checked FC
// board configuration update against the simulated adapter: what the adapter
// holds after each run (regions read back through the adapter library), the
// copy written on the newest family and the switch of the active copy, write
// failures and refusals that leave the flash as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
#include "core/SupportedAdapters.h"
#include "flash/ActiveRegions.h"
#include "flash/OptionRomRequest.h"
#include "flashcfg/FCBoardConfigTable.h"
#include "flashcfg/PayloadFile.h"
#include "flashcfg/SerdesTable.h"
#include "nvram/BBCRConfigData.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/fixtures/image_status.h"
#include "tests/flashcfg/board_config_builder.h"
#include "tests/flashcfg/table_host.h"
#include "tests/support/sandbox.h"
#include "zduapi/src/zduapi.h"

using namespace flashcfgtest;

namespace {


const char kDualBankLayout[] =
    "flash_layout = 0x95:0x10000, 0x96:0x10000, 0x125:0x10000, 0x126:0x10000, 0xBA:0x20000, 0x10B:0x20000\n";

class BoardConfigUpdateTest : public TableHostTest {
 protected:
  void SetUp() override {
    TableHostTest::SetUp();
    g_ForceUpdate = 0;
  }
  void TearDown() override {
    g_ForceUpdate = 0;
    TableHostTest::TearDown();
  }
  // A fresh host of one adapter of the family with these extra keys.
  SDMDevice *host(const BoardConfigFamily &f, const std::string &keys = "") {
    const char *device = f.vcx == 27 ? "0x2281" : "0x2261";
    const char *subsystem = f.vcx == 27 ? "0x0464" : "0x0432";
    return fleet(std::string("[adapter A]\nmodel = HX64\ndevice = ") + device + "\nsubvendor = 0x1D7A\nsubsystem = " +
                 subsystem + "\n" + kDualBankLayout + keys + "\n[port A/0]\n");
  }
  std::string file(const std::string &text, const char *name = "fbc.dat") { return TableHostTest::file(text, name); }
  static Bytes region(const SDMDevice *d, uint32_t code) { return TableHostTest::region(d, code, 0x20000); }
  static uint8_t activeBoardConfig(SDMDevice *d) {
    ActiveRegions a;
    memset(&a, 0, sizeof a);
    EXPECT_EQ(CoreGetActiveRegions(d, &a), 0);
    return a.ActiveBoardConfig;
  }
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

// On the newest family a driver that answers the active regions reads them
// when its firmware starts: after a switch of the board configuration copy
// it still names the old copy until the next reset. The update lays the
// table on the copy the image status headers make current and writes the
// other one; a failure leaves the copy in effect as it was and current, as a
// fresh read shows.
TEST_F(BoardConfigUpdateTest, NewestFamilyWritesTheCopyNotInEffectWhateverTheDriverNames) {
  const Bytes blank(0x20000, 0xFF);
  const BoardConfigFile older = MakeBoardConfig(kDovoFamily, 0x1D7A, 0x0464, 1, 0);
  const BoardConfigFile current = MakeBoardConfig(kDovoFamily, 0x1D7A, 0x0464, 2, 0);
  const BoardConfigFile next = MakeBoardConfig(kDovoFamily, 0x1D7A, 0x0464, 3, 0);
  const Bytes copy2 = ExpectedRegion(current, kDovoFamily, blank);
  // The copy not in effect holds other bytes past its first half, as a copy
  // left from before may (so that a write storing half of it shows).
  Bytes copy1 = ExpectedRegion(older, kDovoFamily, blank);
  std::fill(copy1.begin() + 0x10000, copy1.end(), 0);
  // The auxiliary image status makes copy 2 current (bitmap bit 0); the
  // driver names copy 1.
  hbatest::flash::StatusHeaderSpec on, off;
  on.mask = 1, on.generation = 2, on.bitmap = 1, on.signature = hbatest::flash::kAuxStatusSignature;
  off.generation = 1, off.signature = hbatest::flash::kAuxStatusSignature;
  const std::string seeded = "active_regions = 01 01 01 01 01 01\nregion.0xBA.file = " +
                             file(std::string(copy1.begin(), copy1.end()), "copy1.bin") + "\nregion.0x10B.file = " +
                             file(std::string(copy2.begin(), copy2.end()), "copy2.bin") + "\n" +
                             hbatest::flash::RegionKey(0x125, hbatest::flash::BuildImageStatusHeader(on)) +
                             hbatest::flash::RegionKey(0x126, hbatest::flash::BuildImageStatusHeader(off));
  const auto copyInEffect = [](SDMDevice *d) {
    AdapterFlashActiveRegions f;
    memset(&f, 0, sizeof f);
    EXPECT_EQ(CoreGetAdapterFlashActiveRegions(d, &f), 0);
    return f.ActiveBoardConfig;
  };
  struct Case {
    const char *what, *fault;
    uint32_t status;
    bool refused;  // nothing written
  } cases[] = {
      {"written", "", 0, false},
      {"the write of the other copy fails", "fault.SDUpdateOptionRomEx2@0xBA = 0x20000113 x1\n", 360, false},
      {"the other copy stores half", "fault.SDUpdateOptionRomEx2@0xBA = torn x1\n", 360, false},
      {"the switch fails", "fault.SDUpdateOptionRomEx2@0x125 = 0x20000074 x1\n", 360, false},
      // (The first read of the status is the start's look at the headers,
      // the second this test's own.)
      {"the image status cannot be read", "fault.SDGetOptionRomEx@0x125 = 0x20000074 x1 after 2\n", 360, true},
  };
  for (const Case &c : cases) {
    SDMDevice *d = host(kDovoFamily, seeded + c.fault);
    ASSERT_NE(d, nullptr) << c.what;
    ASSERT_EQ(copyInEffect(d), 2) << c.what;
    ASSERT_EQ(activeBoardConfig(d), 1) << c.what;
    EXPECT_EQ(UpdateAdapterSerdesRegionFromFile(d, file(next.text).c_str()), c.status) << c.what;
    d = rediscover();
    EXPECT_EQ(region(d, 0x10B), copy2) << c.what;
    if (c.refused) {
      EXPECT_EQ(region(d, 0xBA), copy1) << c.what;
    }
    if (c.status == 0) {
      EXPECT_EQ(region(d, 0xBA), ExpectedRegion(next, kDovoFamily, copy2)) << c.what;
      EXPECT_EQ(copyInEffect(d), 1) << c.what;
    } else {
      EXPECT_EQ(copyInEffect(d), 2) << c.what;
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

TEST_F(BoardConfigUpdateTest, EveryAdapterUpdateReportsEachPort) {
  SDMDevice *d = host(kVarekFamily);
  BoardConfigFile f = MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0432);
  const std::string path = file(f.text);
  EXPECT_EQ(UpdateSerdesTableToAllHBAsFromFile(path.c_str()), 0u);
  EXPECT_EQ(Lines(), std::vector<std::string>(
                        {"Updating FC board config of HBA 0 - HX64...\n",
                         "FC board config updated successfully (HBA instance 0 - HX64). Please reboot the system.\n"}));
  EXPECT_EQ(region(d, 0xBA), ExpectedRegion(f, kVarekFamily, Bytes(0x20000, 0xFF)));

  // A failure without a text of its own names the table and the error.
  d = host(kVarekFamily, "fault.SDUpdateOptionRomEx2@0xBA = 0x20000074 x1\n");
  Lines().clear();
  EXPECT_EQ(UpdateSerdesTableToAllHBAsFromFile(path.c_str()), 34u);
  EXPECT_EQ(message().rfind("Unable to update Serdes Table of HBA 0. Error 0x168 (", 0), 0u) << message();
  EXPECT_EQ(region(d, 0xBA), Bytes(0x20000, 0xFF));

  Lines().clear();
  const std::string missing = dir_ + "/missing.dat";
  EXPECT_EQ(UpdateSerdesTableToAllHBAsFromFile(missing.c_str()), 1u);
  EXPECT_EQ(message(), "Unable to open file '" + missing + "' for reading!\n");
}

TEST_F(BoardConfigUpdateTest, PayloadFileAfterAFirmwareUpdate) {
  SDMDevice *d = host(kVarekFamily);
  // An installation of the test's own: the supported-adapter list and the
  // board's payload file.
  const std::string inst = dir_ + "/inst";
  hbatest::runCommand({"/bin/mkdir", "-p", inst + "/data"});
  hbatest::runCommand({"/bin/cp", std::string(HBA_SOURCE_DIR) + "/data/adapters_adapter_provider.properties",
                       inst + "/data/"});
  PADMSetInstallationDir(inst.c_str(), static_cast<int>(inst.size() + 1));
  BoardConfigFile f = MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0432, 3, 0);
  file(f.text, "inst/data/x1D7Ax0432_Z75FBC.dat");

  char path[260];
  EXPECT_EQ(FindMatchingPayloadFile("Z75FBC.dat", path, sizeof path, 0x0432, 0x1D7A), 1);
  EXPECT_EQ(std::string(path), inst + "/data/x1D7Ax0432_Z75FBC.dat");
  EXPECT_EQ(FindMatchingPayloadFile("PEP75BC.dat", path, sizeof path, 0x0432, 0x1D7A), 0);
  EXPECT_EQ(FindMatchingPayloadFile(nullptr, path, sizeof path, 0x0432, 0x1D7A), 0);

  // Not this table's board types: nothing done.
  EXPECT_EQ(FC_UpdateFCBoardConfigFromFileToHBA(d, "Z75FBC.dat", 9), 0u);
  EXPECT_EQ(region(d, 0xBA), Bytes(0x20000, 0xFF));
  // The erased copy reads as the newest version: written only by force.
  g_ForceUpdate = 1;
  EXPECT_EQ(FC_UpdateFCBoardConfigFromFileToHBA(d, "Z75FBC.dat", 8), 0u);
  g_ForceUpdate = 0;
  const Bytes written = ExpectedRegion(f, kVarekFamily, Bytes(0x20000, 0xFF));
  EXPECT_EQ(region(d, 0xBA), written);
  // Equal versions: success without a write.
  EXPECT_EQ(FC_UpdateFCBoardConfigFromFileToHBA(d, "Z75FBC.dat", 8), 0u);
  EXPECT_EQ(message(), "Update not needed. HBA 0 (HX64) already has up-to-date version.\n");
  // A newer payload is written; the all-adapter form finds it too.
  BoardConfigFile newer = MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0432, 3, 1);
  file(newer.text, "inst/data/x1D7Ax0432_Z75FBC.dat");
  EXPECT_EQ(UpdateFCBoardConfigFromFileToAllHBAs("Z75FBC.dat", 8), 0u);
  EXPECT_EQ(region(d, 0xBA), ExpectedRegion(newer, kVarekFamily, written));
  // No payload for the board: 360.
  EXPECT_EQ(FC_UpdateFCBoardConfigFromFileToHBA(d, "Z77FBC.dat", 8), 360u);
  EXPECT_EQ(UpdateFCBoardConfigFromFileToAllHBAs("Z77FBC.dat", 8), 360u);
}

TEST_F(BoardConfigUpdateTest, CreditRecoveryConfigDataOfTheRegion) {
  SDMDevice *d = host(kVarekFamily);
  Bytes buf(0x20000, 0);
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<uint8_t>(i * 3);
  const uint32_t sig = kVarekFamily.boardSignature;
  for (int i = 0; i < 4; ++i) buf[i] = static_cast<uint8_t>(sig >> (8 * i));
  buf[818] = 0x58;
  buf[1778] = 0x9B;
  buf[2738] = 0x18;
  AdapterBBCRInfo info{};
  ASSERT_EQ(AccessAdapterBBCRConfigData(d, &info, buf.data(), buf.size(), 0xBA), 0u);
  EXPECT_EQ(std::vector<int>({info.BBCR_Port1_Enable, info.BBCR_Port1_Configured, info.BBCR_Port1_OfflineReason,
                              info.BBCR_Port2_Enable, info.BBCR_Port2_Configured, info.BBCR_Port3_Enable,
                              info.BBCR_Port3_OfflineReason}),
            std::vector<int>({1, 5, 1, 1, 9, 0, 0}));  // a single-port board: ports 3 and 4 not read

  AdapterBBCRInfo set{};
  set.Command = 1;
  set.PortNumber = 2;
  set.BBCR_Port2_Configured = 5;
  ASSERT_EQ(AccessAdapterBBCRConfigData(d, &set, buf.data(), buf.size(), 0xBA), 0u);
  EXPECT_EQ(buf[1778], 0x53);
  EXPECT_EQ(buf[818], 0x58);
  uint32_t board = 0, serdes = 0;
  for (size_t i = 0; i < 0x1200; i += 4) board += Le32At(buf, i);
  for (size_t i = 0x1200; i < 0xEE00; i += 4) serdes += Le32At(buf, i);
  EXPECT_EQ(board, 0u);
  EXPECT_EQ(serdes, 0u);

  buf[0] ^= 1;  // not the family's signature
  EXPECT_EQ(AccessAdapterBBCRConfigData(d, &set, buf.data(), buf.size(), 0xBA), 249u);
  EXPECT_EQ(AccessAdapterBBCRConfigData(d, &set, buf.data(), 0x1000, 0xBA), 249u);
  EXPECT_EQ(AccessAdapterBBCRConfigData(nullptr, &set, buf.data(), buf.size(), 0xBA), 249u);
}

TEST_F(BoardConfigUpdateTest, VersionQueriesAndDisplays) {
  SDMDevice *d = host(kVarekFamily);
  BoardConfigFile f = MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0432, 2, 1);
  const std::string path = file(f.text);
  ASSERT_EQ(UpdateFCBoardCfgFromDatFile(d, 0xBA, path.c_str()), 0u);
  Lines().clear();
  EXPECT_EQ(DisplayAdapterSerdesTablesVersion(d), 0u);
  EXPECT_EQ(GetSerdesVersion(), nullptr);  // freed after the display
  BoardConfigFile newer = MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0432, 10, 0);
  EXPECT_EQ(GetSerdesVersionFromAdapter(d), 0u);
  EXPECT_EQ(GetSerdesVersionFromFile(d, file(newer.text, "newer.dat").c_str()), 0u);
  EXPECT_GT(CompareSerdesTableVersion(), 0);
  EXPECT_EQ(CompareFCBoardConfigVersion(d, file(newer.text, "newer.dat").c_str()), 0x8002u);
  EXPECT_EQ(CompareFCBoardConfigVersion(d, path.c_str()), 0x8001u);
  PrintSerdesPreloadVersionFromAdapter(d);
  PrintSerdesPreloadVersionFromFile(d);
  // A file of another board gives no version.
  EXPECT_EQ(GetSerdesVersionFromFile(d, file(MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0999).text, "other.dat").c_str()),
            11u);
  FreeSerdesVersion();
  PrintSerdesPreloadVersionFromAdapter(d);
  // The preload table is not in this adapter's layout.
  EXPECT_NE(DisplayAdapterFwPreloadTablesVersion(d), 0u);
  EXPECT_EQ(Lines(), std::vector<std::string>({
                        "FC board config version of HBA instance 0 (HX64) is 2.01.03 (2.01.03)\n",
                        "\n    Adapter Firmware Serdes Table: \tCurrent Version: v2.1.3\n",
                        "\n    Firmware Serdes Table (File): \tCurrent Version: v2.1.3\n",
                        "\n    Adapter Firmware Serdes Table: N/A\n",
                        "Unable to query fw preload area version of HBA instance 0 (HX64)\n",
                    }));
  EXPECT_EQ(DisplayAdapterSerdesTablesVersion(nullptr), 8u);
}

}  // namespace
