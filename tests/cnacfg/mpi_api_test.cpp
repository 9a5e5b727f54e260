// Saving and updating the MPI configuration region of converged ports through
// the library API on the simulated host: the saved file, the flash after an
// update, and the refusals that leave the flash as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "cnacfg/MpiDataFile.h"
#include "cnacfg/MpiTableParams.h"
#include "core/CoreLog.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "core/SupportedAdapters.h"
#include "flash/FlashRegion.h"
#include "nvram/UserParamTables.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/cnacfg/cna_host_fixture.h"
#include "tests/flashcfg/flashcfg_test_util.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"
#include "zduapi/src/zduapi.h"

namespace {

using flashcfgtest::ReadFile;

// B/0 the earliest converged family with its MPI configuration region, B/1 a
// virtual port on it; N/0 a later converged family.
const char kFleet[] = R"(
[adapter B]
device = 0x8001
subvendor = 0x1D7A
subsystem = 0x0412
flash_layout = 0x41:0x10000
region.0x41 = AAAA555500000000200000000000000020000000260000000000000000020100000108032000010108032000
[port B/0]
[port B/1]
kind = npiv
[adapter N]
device = 0x8031
subvendor = 0x1D7A
subsystem = 0x0412
flash_layout = 0x41:0x10000
[adapter K]
device = 0x8021
subvendor = 0x1D7A
subsystem = 0x0412
flash_layout = 0x76:0x1000, 0x85:0x1000
region.0x76 = 444342580000000001007A1D000000010102010101003C
region.0x85 = 444342580000000001007A1D0000000101010101010028
[port K/0]
[port K/1]
[adapter V]
device = 0x8831
subvendor = 0x1D7A
subsystem = 0x0412
flash_layout = 0x76:0x1000, 0x85:0x1000
)";

enum Port { B0, B1, N0, K0, K1, V0, kPorts };

class MpiApi : public cnacfgtest::CnaHost {
 protected:
  void SetUp() override { StartHost("cnacfg-mpi-", kFleet, kPorts); }
  void TearDown() override { StopHost(); }
  ZDUAPISDMDevice *handle(Port p) {
    ZDUAPISDMDevice &h = handles_[p];
    memset(&h, 0, sizeof h);
    memcpy(h.DeviceNodeProperty, record(p)->DeviceNodeProperty, 8);
    memcpy(h.DevicePortProperty, record(p)->DevicePortProperty, 8);
    h.DeviceHandle = record(p)->DeviceHandle;
    return &h;
  }
  static std::vector<uint8_t> region(Port p) {
    std::vector<uint8_t> b(0x10000);
    EXPECT_EQ(getHBAOptionROMInfos(record(p), b.data(), static_cast<uint32_t>(b.size()), MPI_CFG_REGION), 0u);
    return b;
  }
  static void failOnce(size_t adapter, const char *call, uint32_t status) {
    zarudevo::withHost([&](zarudevo::Fleet &fleet) {
      zarudevo::Fault f;
      f.call = call;
      f.statusRaw = std::to_string(status);
      f.status = status;
      f.remaining = 1;
      fleet.adapters[adapter].section.faults.push_back(f);
      return true;
    });
  }
  ZDUAPISDMDevice handles_[kPorts];
};

std::string Replace(std::string text, const std::string &from, const std::string &to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(MpiApi, SaveThenUpdateWritesTheWholeRegion) {
  std::string saved = dir_.Path("saved.dat");
  ASSERT_EQ(ZDUAPI_SaveAdapterMpiCfgToDatFile(handle(B0), saved.c_str()), 0u);
  std::string text = ReadFile(saved);
  EXPECT_NE(text.find("Subsystem vendor id [0-FFFFh] = 1D7A\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Subsystem device id [0-FFFFh] = 412\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("MPI Version [0-FFFFFFFFh] = 10200\r\n"), std::string::npos) << text;
  // Port 0's link share: 0x20 in the region, 0x40 after the update.
  std::string changed = Replace(text, "FCoE % Link BW [0-64h] = 20\r\n", "FCoE % Link BW [0-64h] = 40\r\n");
  std::string update = dir_.Write("update.dat", changed);
  std::vector<uint8_t> before = region(B0);
  ASSERT_EQ(ZDUAPI_UpdateAdapterMpiCfgFromDatFile(handle(B0), update.c_str()), 0u);
  std::vector<uint8_t> after = region(B0);
  EXPECT_EQ(after[0x24] & 0x7F, 0x40);
  // Beyond the table the region keeps its contents.
  EXPECT_TRUE(std::equal(before.begin() + 0x1100, before.end(), after.begin() + 0x1100));
  for (uint32_t area : {0x000u, 0x500u, 0xB00u}) {
    uint32_t sum = 0;
    for (uint32_t i = area; i < area + 0x600 - (area == 0 ? 0x100 : 0); i += 4)
      sum += after[i] | after[i + 1] << 8 | after[i + 2] << 16 | static_cast<uint32_t>(after[i + 3]) << 24;
    EXPECT_EQ(sum, 0u) << area;
  }
}

TEST_F(MpiApi, RefusalsLeaveTheFlashAlone) {
  const std::string good = ReadFile(std::string(HBA_SOURCE_DIR) + "/data/mpicfg1.dat");
  struct Case {
    const char *name;
    std::string text;
    uint32_t status;
  } cases[] = {
      {"other vendor", Replace(good, "vendor id [0-FFFFh] = FFFF", "vendor id [0-FFFFh] = 1077"), 104},
      {"other device", Replace(good, "device id [0-FFFFh] = FFFF", "device id [0-FFFFh] = 0413"), 104},
      {"foreign signature", Replace(good, "= 5555AAAA", "= 58424344"), 111},
      {"no signature", Replace(good, "Signature [0-FFFFFFFFh] = 5555AAAA\r\n", ""), 111},
      {"long line", good + "; " + std::string(300, '-') + "\r\n", 108},
      {"no value", good + "Extra field [0-FFh] =\r\n", 108},
      {"empty", "", 105},
  };
  std::vector<uint8_t> before = region(B0);
  for (const Case &c : cases) {
    std::string path = dir_.Write("bad.dat", c.text);
    EXPECT_EQ(ZDUAPI_UpdateAdapterMpiCfgFromDatFile(handle(B0), path.c_str()), c.status) << c.name;
    EXPECT_EQ(region(B0), before) << c.name;
  }
}

TEST_F(MpiApi, PortsAndFilesRefused) {
  std::string data = std::string(HBA_SOURCE_DIR) + "/data/mpicfg1.dat";
  ZDUAPISDMDevice other = *handle(N0);
  other.DevicePortProperty[7] ^= 0xFF;
  ZDUAPISDMDevice *stranger = &other;
  std::string out = dir_.Path("o.dat");
  EXPECT_EQ(ZDUAPI_UpdateAdapterMpiCfgFromDatFile(handle(B0), dir_.Path("missing.dat").c_str()), 3u);
  EXPECT_EQ(ZDUAPI_UpdateAdapterMpiCfgFromDatFile(stranger, data.c_str()), 15u);
  EXPECT_EQ(ZDUAPI_UpdateAdapterMpiCfgFromDatFile(nullptr, data.c_str()), 15u);
  EXPECT_EQ(ZDUAPI_UpdateAdapterMpiCfgFromDatFile(handle(B1), data.c_str()), 100u);
  EXPECT_EQ(ZDUAPI_UpdateAdapterMpiCfgFromDatFile(handle(N0), data.c_str()), 15u);  // another family
  EXPECT_EQ(ZDUAPI_SaveAdapterMpiCfgToDatFile(stranger, out.c_str()), 18u);
  EXPECT_EQ(ZDUAPI_SaveAdapterMpiCfgToDatFile(handle(B1), out.c_str()), 100u);
  EXPECT_EQ(ZDUAPI_SaveAdapterMpiCfgToDatFile(handle(N0), out.c_str()), 121u);  // not the earliest board
  EXPECT_NE(access(out.c_str(), F_OK), 0);
}

TEST_F(MpiApi, FlashAnswers) {
  std::string data = std::string(HBA_SOURCE_DIR) + "/data/mpicfg1.dat";
  // Written with the reset disabled: success that needs a reboot.
  failOnce(0, "SDUpdateOptionRomEx2", SD_STATUS_RESET_DISABLED);
  EXPECT_EQ(ZDUAPI_UpdateAdapterMpiCfgFromDatFile(handle(B0), data.c_str()), 201u);
  failOnce(0, "SDUpdateOptionRomEx2", SD_STATUS_WRITE_REFUSED);
  EXPECT_EQ(ZDUAPI_UpdateAdapterMpiCfgFromDatFile(handle(B0), data.c_str()), 15u);
  // An unreadable region is not compiled over zeros and written.
  std::vector<uint8_t> before = region(B0);
  failOnce(0, "SDGetOptionRomEx", SD_STATUS_WRITE_REFUSED);
  EXPECT_EQ(ZDUAPI_UpdateAdapterMpiCfgFromDatFile(handle(B0), data.c_str()), 15u);
  EXPECT_EQ(region(B0), before);
}

TEST_F(MpiApi, SettingsQueryReadsOncePerPortCopy) {
  struct Case {
    Port port;
    uint32_t status, pause, share;
  } cases[] = {
      {K0, 0, 2, 0x3C},  // region 0x76
      {K1, 0, 1, 0x28},  // region 0x85
      {B0, 0, 0, 0x20},
      {V0, 36, 0, 0},    // the family's other board
      {B1, 36, 0, 0},    // virtual port
  };
  for (const Case &c : cases) {
    MpiConfigTableParams rec{};
    ZDUAPISDMDevice *h = handle(c.port);
    memcpy(h->DeviceChipProperty, record(c.port)->DeviceChipProperty, sizeof h->DeviceChipProperty);
    ASSERT_EQ(ZDUAPI_GetMpiConfigTableParams(h, &rec), c.status) << c.port;
    if (c.status) continue;
    EXPECT_EQ(rec.PortPauseType, c.pause) << c.port;
    EXPECT_EQ(rec.SANBandwidthPerc, c.share) << c.port;
    EXPECT_EQ(rec.MaxFrameSize, 2500u) << c.port;
    // Cached: an unreadable flash does not matter the second time.
    failOnce(c.port == B0 ? 0 : 2, "SDGetOptionRomEx", SD_STATUS_WRITE_REFUSED);
    MpiConfigTableParams again{};
    EXPECT_EQ(ZDUAPI_GetMpiConfigTableParams(h, &again), 0u) << c.port;
    EXPECT_EQ(memcmp(&again, &rec, sizeof rec), 0) << c.port;
    // A new port copy reads the flash again.
    h = handle(c.port);
    memcpy(h->DeviceChipProperty, record(c.port)->DeviceChipProperty, sizeof h->DeviceChipProperty);
    EXPECT_NE(ZDUAPI_GetMpiConfigTableParams(h, &again), 0u) << c.port;
  }
}

TEST_F(MpiApi, SetKeepsParametersNotGiven) {
  for (UserParamEntry &row : User_MpiParam_Entry) row.Value = -1;
  User_MpiParam_Entry[6].Value = 100;  // SANBandwidthPerc
  User_MpiParam_Entry[9].Value = 1;    // Willing
  std::vector<uint8_t> before = region(B0);
  ASSERT_EQ(SetCNADataCenterBridgingParameters(record(B0), 0), 0u);
  std::vector<uint8_t> after = region(B0);
  EXPECT_EQ(after[0x24] & 0x7F, 100);
  EXPECT_EQ(after[0x21], before[0x21]);  // enable and pause as they were
  EXPECT_EQ(after[0x22], before[0x22]);  // class of service as it was
  EXPECT_TRUE(std::equal(before.begin() + 0x26, before.begin() + 0x2C, after.begin() + 0x26));
  std::string copy = ReadFile(install_ + "/tmp/mpi_update.dat");
  EXPECT_NE(copy.find("FCoE % Link BW [0-64h] = 64\r\n"), std::string::npos) << copy;
  struct stat st;
  ASSERT_EQ(stat((install_ + "/tmp/mpi_update.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Out of range: refused, the flash unchanged.
  User_MpiParam_Entry[6].Value = 101;
  EXPECT_EQ(SetCNADataCenterBridgingParameters(record(B0), 0), 474u);
  EXPECT_EQ(region(B0), after);
  for (UserParamEntry &row : User_MpiParam_Entry) row.Value = -1;
}

}  // namespace
