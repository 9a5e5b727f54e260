// NVRAM options and defaults on ports of the simulated host: the D-Port and
// congestion switches, the EDC settings, the primary FCF VLAN, the restore
// of the factory defaults from the BIOS default area and from the 64 Gb
// default region, and the global NVRAM update.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/CoreConsole.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "nvram/FcfVlanSettings.h"
#include "nvram/GlobalNvramUpdate.h"
#include "nvram/HbaParams.h"
#include "nvram/NvramDataFile.h"
#include "nvram/NvramOptions.h"
#include "nvram/NvramRestore.h"
#include "nvram/RebootFlag.h"
#include "nvram/UserParamTables.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/nvram/standin_port.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"
#include "zduapi/src/FCNvramOptions.h"
#include "zduapi/src/zduapi.h"

namespace {

std::string gPrinted;
void Collect(const char *text) { gPrinted += text; }

// Ports in instance order: P/0, P/1 a two-port family-25 adapter; M/0 a
// family-25 port in maintenance mode; G/0 an 8 Gb family-12 port with a
// BIOS region and a global NVRAM region; C/0 a converged Orvia FCoE port;
// X/0 a 64 Gb port with its default region of 1024 bytes; T/0 a family-26
// port with old firmware; Q/0 a 2 Gb family-1 port; Y/0 a 64 Gb port that
// takes NVRAM at the next reboot.
const char kFleet[] = R"(
[adapter P]
device = 0x2261
serial = PSER01
[port P/0]
[port P/1]
[adapter M]
device = 0x2261
serial = MSER01
[port M/0]
driver_status_flags = 1
[adapter G]
device = 0x2532
serial = GSER01
flash_layout = 0x01:0x40000, 0x07:0x4000, 0x18:0x400
[adapter C]
device = 0x8031
[adapter X]
device = 0x2081
flash_layout = 0x01:0x100000, 0x07:0x80000, 0x95:0x10000, 0x96:0x10000, 0x125:0x10000, 0x126:0x10000, 0x191:0x400
[adapter T]
device = 0x8041
firmware_version = 8.4.1
[adapter Q]
device = 0x2200
[adapter Y]
device = 0x2081
flash_layout = 0x01:0x100000, 0x07:0x80000, 0x95:0x10000, 0x96:0x10000, 0x125:0x10000, 0x126:0x10000, 0x191:0x200
[port Y/0]
nvram_reload = reboot
)";

enum Port { P0, P1, M0, G0, C0, X0, T0, Q0, Y0, kPorts };
enum Adapter { kP, kM, kG, kC, kX, kT, kQ, kY };

class NvramOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/nvram-opt-" + info->name(), kFleet);
    InitDeviceList();
    ASSERT_EQ(CoreInitializeDevices(), 0u);
    g_myDeviceList = *GetDeviceList();
    ASSERT_EQ(g_myDeviceList.count, static_cast<uint32_t>(kPorts));
    SetNoRebootRequired(0);
    bXmlOutPut = 0;
  }
  void TearDown() override {
    memset(&g_myDeviceList, 0, sizeof g_myDeviceList);
    RemoveAllDevicesFromDeviceList();
    zarudevo_test::forgetHost();
  }
  static SDMDevice *dev(Port p) {
    SDMDevice *d = GetDeviceList()->head;
    for (int i = 0; d && i < p; ++i) d = d->next;
    return d;
  }
  ZDUAPISDMDevice *handle(Port p) {
    ZDUAPISDMDevice &h = handles_[p];
    memset(&h, 0, sizeof h);
    memcpy(h.DeviceNodeProperty, dev(p)->DeviceNodeProperty, 8);
    memcpy(h.DevicePortProperty, dev(p)->DevicePortProperty, 8);
    h.DeviceHandle = dev(p)->DeviceHandle;
    return &h;
  }
  static std::vector<uint8_t> adapterImage(Port p) {
    std::vector<uint8_t> b(512, 0);
    EXPECT_EQ(SDGetNVRam(dev(p)->DeviceHandle, 0, SD_NVRAM_CURRENT, b.data(), HbaNvramSize(dev(p))), 0u);
    return b;
  }
  static uint32_t var(Port p, uint32_t id) { return SDGetVariableValue(dev(p)->DeviceHandle, adapterImage(p).data(), id); }
  static std::vector<uint8_t> region(Port p, uint32_t code, uint32_t size) {
    std::vector<uint8_t> b(size, 0);
    EXPECT_EQ(SDGetOptionRomEx(dev(p)->DeviceHandle, 0, b.data(), size, code), 0u);
    return b;
  }
  static void writeRegion(Port p, uint32_t code, const std::vector<uint8_t> &b) {
    ASSERT_EQ(SDUpdateOptionRomEx2(dev(p)->DeviceHandle, 0, b.data(), static_cast<uint32_t>(b.size()), code), 0u);
  }
  static void fault(size_t adapter, size_t port, const char *call, uint32_t status) {
    nvramtest::ScriptFault(adapter, port, call, status);
  }
  // A default image of the port: its current image with a changed login
  // retry count and port name, resealed; the subsystem device id replaced when asked.
  static std::vector<uint8_t> defaultImage(Port p, int32_t deviceId = -1) {
    std::vector<uint8_t> img = adapterImage(p);
    const uint32_t size = HbaNvramSize(dev(p));
    img.resize(size);
    SDSetVariableValue(dev(p)->DeviceHandle, img.data(), NVRAMVarLoginRetryCount, 77);
    if (deviceId >= 0)
      SDSetVariableValue(dev(p)->DeviceHandle, img.data(), NVRAMVarSubsystemDeviceId, static_cast<uint32_t>(deviceId));
    SDSetVariableValue(dev(p)->DeviceHandle, img.data(), NVRAMVarPortName0 + 7, 0x99);
    EXPECT_EQ(NvramSealChecksumWord(img.data(), size, size - 4), 0);
    return img;
  }
  // A BIOS region holding "ME" + image at each offset given.
  static std::vector<uint8_t> biosWith(uint32_t size, std::initializer_list<std::pair<size_t, std::vector<uint8_t>>> at) {
    std::vector<uint8_t> b(size, 0xFF);
    for (const auto &a : at) {
      b[a.first] = 'M';
      b[a.first + 1] = 'E';
      std::copy(a.second.begin(), a.second.begin() + static_cast<long>(std::min(a.second.size(), size - a.first - 2)),
                b.begin() + static_cast<long>(a.first) + 2);
    }
    return b;
  }
  ZDUAPISDMDevice handles_[kPorts];
};

TEST_F(NvramOptions, DPortValuesAndRefusals) {
  // Value 0 and 1 on one port, with the reboot flag from the reload.
  for (uint8_t v : {1, 0}) {
    EXPECT_EQ(ZDUAPI_ConfigureAdapterDPortSettings(handle(P0), v, 0), 0u);
    EXPECT_EQ(var(P0, NVRAMVarEnableDPort), v);
    EXPECT_EQ(IsNoRebootRequired(), 1);
  }
  // 2 is refused before the NVRAM is read; 257 arrives as 1 through the API.
  fault(kP, 0, "SDGetNVRam", 0x20000001);
  EXPECT_EQ(ConfigureAdapterDPortSettings(dev(P0), 2, 0), 60);
  EXPECT_EQ(ZDUAPI_ConfigureAdapterDPortSettings(handle(P0), static_cast<uint8_t>(257), 0), 81u);
  EXPECT_EQ(ZDUAPI_ConfigureAdapterDPortSettings(handle(P0), static_cast<uint8_t>(257), 0), 0u);
  EXPECT_EQ(var(P0, NVRAMVarEnableDPort), 1u);
  // Maintenance mode 150 through the API, a family without D-Port 7, old
  // firmware 18, and a handle matching no port is no success.
  EXPECT_EQ(ZDUAPI_ConfigureAdapterDPortSettings(handle(M0), 1, 0), 150u);
  EXPECT_EQ(ConfigureAdapterDPortSettings(dev(G0), 1, 0), 7);
  EXPECT_EQ(ConfigureAdapterDPortSettings(dev(T0), 1, 0), 18);
  ZDUAPISDMDevice none;
  memset(&none, 0, sizeof none);
  EXPECT_EQ(ZDUAPI_ConfigureAdapterDPortSettings(&none, 1, 0), ZDUAPI_ERROR_NULL_HANDLE);
}

TEST_F(NvramOptions, AllPortLoopsReportAnyFailure) {
  // Both ports of the adapter are committed.
  EXPECT_EQ(ConfigureAdapterDPortSettings(dev(P0), 1, 1), 0);
  EXPECT_EQ(var(P0, NVRAMVarEnableDPort), 1u);
  EXPECT_EQ(var(P1, NVRAMVarEnableDPort), 1u);
  // A failed commit on the first port is reported although the last port
  // succeeds.
  fault(kP, 0, "SDUpdateNVRam", 0x20000001);
  EXPECT_EQ(ConfigureAdapterDPortSettings(dev(P0), 0, 1), 82);
  EXPECT_EQ(var(P0, NVRAMVarEnableDPort), 1u);
  EXPECT_EQ(var(P1, NVRAMVarEnableDPort), 0u);
  fault(kP, 0, "SDUpdateNVRam", 0x20000001);
  EXPECT_EQ(ConfigureAdapterSANCongMgmtOption(dev(P0), 1, 1), 82);
  EXPECT_EQ(var(P1, NVRAMVarDisableScm), 0u);
}

TEST_F(NvramOptions, CongestionOptionIsStoredInverted) {
  EXPECT_EQ(ConfigureAdapterSANCongMgmtOption(dev(P0), 0, 0), 0);
  EXPECT_EQ(var(P0, NVRAMVarDisableScm), 1u);
  EXPECT_EQ(ConfigureAdapterSANCongMgmtOption(dev(P0), static_cast<uint8_t>(257), 0), 0);
  EXPECT_EQ(var(P0, NVRAMVarDisableScm), 0u);
  EXPECT_EQ(ConfigureAdapterSANCongMgmtOption(dev(P0), 2, 0), 60);
  EXPECT_EQ(ConfigureAdapterSANCongMgmtOption(dev(G0), 1, 1), 7);
  EXPECT_EQ(ConfigureAdapterSANCongMgmtOption(dev(M0), 1, 0), 66);
  EXPECT_EQ(ConfigureAdapterSANCongMgmtOption(nullptr, 1, 0), 8);
}

TEST_F(NvramOptions, EdcStatusByte) {
  // Signature and status byte 8: the four members; a bad signature 443.
  struct Case {
    uint8_t status;
    AdapterEDCSettings want;
  } cases[] = {{0x11, {1, 0, 1, 0}}, {0x22, {0, 1, 0, 1}}, {0x10, {0, 0, 1, 0}}, {0x33, {1, 1, 1, 1}}, {0, {0, 0, 0, 0}}};
  for (const Case &c : cases) {
    std::vector<uint8_t> r(0x400, 0xFF);
    r[0] = 'V', r[1] = 'C', r[2] = 'X', r[3] = ' ';
    r[8] = c.status;
    writeRegion(G0, 0x18, r);
    AdapterEDCSettings got;
    memset(&got, 0xEE, sizeof got);
    ASSERT_EQ(ZDUAPI_GetAdapterEDCSettings(handle(G0), &got), 0u) << int(c.status);
    EXPECT_EQ(memcmp(&got, &c.want, sizeof got), 0) << int(c.status);
  }
  writeRegion(G0, 0x18, std::vector<uint8_t>(0x400, 0xFF));
  AdapterEDCSettings got;
  EXPECT_EQ(GetAdapterEDCSettings(dev(G0), &got), 443);
  EXPECT_EQ(GetAdapterEDCSettings(nullptr, &got), 8);
}

TEST(EdcSummary, Table) {
  struct Case {
    uint16_t flash, running;
    int32_t status;
    const char *text;
  } cases[] = {
      {0x0001, 0, 445, "Configured EDC setting doesn't match the Running EDC setting. A reboot may be needed!"},
      {0x0101, 0, 445, "Configured EDC setting doesn't match the Running EDC setting. A reboot may be needed!"},
      {0, 0, 446, "Undefined state. Please run the appropriate EDC update package!"},
      {0, 0x0001, 0, "Zendar or Cisco IO Module is running."},
      {0, 0x0100, 0, "Brocade IO Module is running."},
      {0, 0x0101, 444, "Invalid status"},
      {0x0001, 0x0001, 446, "Invalid configuration. Please run the appropriate EDC update package!"},
      {0x0100, 0x0001, 446, "Invalid configuration. Please run the appropriate EDC update package!"},
  };
  for (const Case &c : cases) {
    const char *text = nullptr;
    EXPECT_EQ(EdcStatusSummary(c.flash, c.running, &text), c.status) << c.flash << "/" << c.running;
    EXPECT_STREQ(text, c.text);
  }
}

TEST_F(NvramOptions, FcfVlanOnConvergedPort) {
  const uint8_t before82 = adapterImage(C0)[0x82];
  // Flags 1: VLAN 1002 (0x03EA) and bit 0 of byte 0x82 set, other bits kept.
  EXPECT_EQ(ZDUAPI_SetFCFPrimVLANConfig(handle(C0), 1002, 1), 0u);
  std::vector<uint8_t> img = adapterImage(C0);
  EXPECT_EQ(img[0x86], 0xEA);
  EXPECT_EQ(img[0x87], 0x03);
  EXPECT_EQ(img[0x82], (before82 & 0xFE) | 1);
  uint32_t vlan = 0;
  uint8_t flags = 0;
  EXPECT_EQ(ZDUAPI_GetFCFPrimVLANConfig(handle(C0), &vlan, &flags), 0u);
  EXPECT_EQ(vlan, 1002u);
  EXPECT_EQ(flags, 1u);
  // Flags 2 and out-of-range ids are refused with nothing written; the
  // table is not left staged.
  EXPECT_EQ(ZDUAPI_SetFCFPrimVLANConfig(handle(C0), 300, 2), 2012u);
  EXPECT_EQ(ZDUAPI_SetFCFPrimVLANConfig(handle(C0), 70000, 1), 2012u);
  EXPECT_EQ(ZDUAPI_SetFCFPrimVLANConfig(handle(C0), 0, 1), 2012u);
  EXPECT_EQ(adapterImage(C0), img);
  EXPECT_EQ(RetrieveValueFromUserFcFParamConfig("VI"), -1);
  // Nothing given: 2013; not a converged port: 61 on read, 7 on apply.
  EXPECT_EQ(SetFCFPrimaryVLanIdSettings(dev(C0)), 2013);
  EXPECT_EQ(ZDUAPI_GetFCFPrimVLANConfig(handle(P0), &vlan, &flags), 61u);
  EXPECT_EQ(ZDUAPI_SetFCFPrimVLANConfig(handle(P0), 10, 1), 7u);
  EXPECT_EQ(ZDUAPI_GetFCFPrimVLANConfig(handle(C0), nullptr, &flags), 2u);
  // Single setters.
  EXPECT_EQ(setFCoEVLANID(dev(C0), 300), 0);
  EXPECT_EQ(adapterImage(C0)[0x86], 0x2C);
  EXPECT_EQ(adapterImage(C0)[0x87], 0x01);
  EXPECT_EQ(setVLANIDSelectableEnable(dev(C0), 2), 85);
  EXPECT_EQ(setVLANIDSelectableEnable(dev(C0), 0), 0);
  EXPECT_EQ(isVLANIDSelectableEnabled(dev(C0)), 0);
}

TEST_F(NvramOptions, MarkerSearch) {
  std::vector<uint8_t> a(600, 0), b(512, 0), out(512, 0xAA);
  for (size_t k = 0; k < 512; ++k) a[k] = static_cast<uint8_t>(k);
  // Twice: the first is used.
  std::vector<uint8_t> area(2000, 0xFF);
  const char m[] = "MEVCX ";
  memcpy(area.data() + 10, m, 6);
  area[16] = 1;
  memcpy(area.data() + 900, m, 6);
  area[906] = 2;
  ASSERT_TRUE(hbacore::FindNvramDefaultImage(area.data(), area.size(), out.data(), 512));
  EXPECT_EQ(out[0], 'V');
  EXPECT_EQ(out[4], 1);
  // Too close to the end: no match, the output zero-filled.
  std::vector<uint8_t> tail(700, 0xFF);
  memcpy(tail.data() + 300, m, 6);
  EXPECT_FALSE(hbacore::FindNvramDefaultImage(tail.data(), tail.size(), out.data(), 512));
  EXPECT_EQ(out, std::vector<uint8_t>(512, 0));
  EXPECT_FALSE(hbacore::FindNvramDefaultImage(tail.data(), 100, out.data(), 512));
}

TEST_F(NvramOptions, RestoreFromBiosDefaultArea) {
  const std::vector<uint8_t> original = adapterImage(G0);
  // Missing marker and a device id differing: 10 (API 115), nothing written.
  writeRegion(G0, 0x07, std::vector<uint8_t>(0x4000, 0xFF));
  EXPECT_EQ(RestoreDefaultNVRAM(dev(G0)), 10);
  const uint32_t devId = var(G0, NVRAMVarSubsystemDeviceId);
  writeRegion(G0, 0x07, biosWith(0x4000, {{0x100, defaultImage(G0, static_cast<int32_t>(devId ^ 1))}}));
  EXPECT_EQ(ZDUAPI_RestoreDefaultNVRAM(handle(G0)), 115u);
  EXPECT_EQ(adapterImage(G0), original);
  // Marker near the end is no match.
  writeRegion(G0, 0x07, biosWith(0x4000, {{0x4000 - 300, defaultImage(G0)}}));
  EXPECT_EQ(RestoreDefaultNVRAM(dev(G0)), 10);
  // A good image: restored, the port's names kept.
  writeRegion(G0, 0x07, biosWith(0x4000, {{0x200, defaultImage(G0)}, {0x1000, defaultImage(G0, 0x1234)}}));
  EXPECT_EQ(ZDUAPI_RestoreDefaultNVRAM(handle(G0)), 0u);
  EXPECT_EQ(var(G0, NVRAMVarLoginRetryCount), 77u);
  EXPECT_EQ(var(G0, NVRAMVarPortName0 + 7), SDGetVariableValue(dev(G0)->DeviceHandle, original.data(), NVRAMVarPortName0 + 7));
  // Type 7 and below needs its preference: 121 (API 113).
  EXPECT_EQ(ZDUAPI_RestoreDefaultNVRAM(handle(Q0)), 113u);
  EXPECT_EQ(ZDUAPI_RestoreDefaultNVRAM(handle(M0)), 150u);
}

TEST_F(NvramOptions, RestoreFrom64GbRegion) {
  const std::vector<uint8_t> good = defaultImage(X0);
  // 1024 bytes: the first 512 are the image.
  std::vector<uint8_t> r(0x400, 0xFF);
  std::copy(good.begin(), good.end(), r.begin());
  writeRegion(X0, 0x191, r);
  EXPECT_EQ(RestoreDefaultNVRAM(dev(X0)), 0);
  EXPECT_EQ(var(X0, NVRAMVarLoginRetryCount), 77u);
  EXPECT_EQ(IsNoRebootRequired(), 1);
  // An invalid default region: 63, nothing written.
  writeRegion(X0, 0x191, std::vector<uint8_t>(0x400, 0xFF));
  const std::vector<uint8_t> now = adapterImage(X0);
  EXPECT_EQ(ZDUAPI_RestoreDefaultNVRAM(handle(X0)), 116u);
  EXPECT_EQ(adapterImage(X0), now);
}

TEST_F(NvramOptions, RestoreTakenAtNextReboot) {
  writeRegion(Y0, 0x191, defaultImage(Y0));
  EXPECT_EQ(ZDUAPI_RestoreDefaultNVRAM(handle(Y0)), 0u);
  EXPECT_EQ(var(Y0, NVRAMVarLoginRetryCount), 77u);
  uint8_t reboot = 0;
  ASSERT_EQ(ZDUAPI_IsRebootRequired(&reboot), 0u);
  EXPECT_EQ(reboot, 1);
  // All ports: the written port counts as done, the others fail: 63.
  EXPECT_EQ(RestoreNVRAMDefaultAllHBAs(), 63);
  EXPECT_EQ(var(Y0, NVRAMVarLoginRetryCount), 77u);
}

TEST_F(NvramOptions, GlobalUpdateWritesRegion18) {
  // Region 0x18 keeps its bytes past the block.
  std::vector<uint8_t> r(0x400, 0x5A);
  writeRegion(G0, 0x18, r);
  EXPECT_EQ(ZDUAPI_DoGlobalNVRAMUpdateAll("/nonexistent/global.dat"), 3u);
  EXPECT_EQ(region(G0, 0x18, 0x400), r);
  // A file that does not compile: 11 and nothing written.
  const std::string path = std::string(HBA_SANDBOX_WORK) + "/nvram-opt-global.dat";
  { std::ofstream(path) << "garbage\n"; }
  EXPECT_EQ(ZDUAPI_DoGlobalNVRAMUpdateAll(path.c_str()), 11u);
  EXPECT_EQ(region(G0, 0x18, 0x400), r);
  EXPECT_EQ(bUpdateGlobalNVRAM, 0);
  // The raw update of every port with the same file fails as a whole.
  const std::vector<uint8_t> before = adapterImage(P0);
  gPrinted.clear();
  CoreSetPrintSink(Collect);
  EXPECT_NE(DoRawNVRAMUpdateAll(path.c_str()), 0) << gPrinted;
  CoreSetPrintSink(nullptr);
  EXPECT_EQ(adapterImage(P0), before);
}

}  // namespace
