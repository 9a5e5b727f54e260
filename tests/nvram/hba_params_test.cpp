// HBA parameters and boot settings of ports of the simulated host: the read
// by chip family, the update with its reload outcomes, the commit path's
// preservation, the boot entries and the boot mode, and the API's statuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/SdmDevice.h"
#include "nvram/BootFromSan.h"
#include "nvram/BootSettings.h"
#include "nvram/HbaParams.h"
#include "nvram/IscsiBootMode.h"
#include "nvram/RebootFlag.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/nvram/standin_port.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"
#include "zduapi/src/FCHbaParams.h"
#include "zduapi/src/zduapi.h"

namespace {

// Ports in instance order: Q/0 family 1 (256-byte image); O/0 family 4
// with an NVMe target;
// F/0 converged family 15; P/0 family 25 (a driver that does not report
// the supported speeds) with two targets, P/1 taking NVRAM
// at the next reboot, P/2 in maintenance mode; G/0 a 4 Gb chip; N/0 a
// converged family-21 port; X/0 a 64 Gb dual-bank port with component copies.
const char kFleet[] = R"(
[adapter Q]
device = 0x2200
[adapter O]
device = 0x2312
[port O/0]
[target O/0/0]
type = nvme
[adapter F]
device = 0x8001
[adapter P]
device = 0x2261
driver_version = 3.1.0
[port P/0]
[target P/0/0]
wwnn = 2000000000000a01
wwpn = 2100000000000a01
[target P/0/1]
wwnn = 2000000000000a02
wwpn = 2100000000000a02
[port P/1]
nvram_reload = reboot
[port P/2]
driver_status_flags = 1
[adapter G]
device = 0x2432
[adapter N]
device = 0x8031
[adapter X]
device = 0x2081
)";

enum Port { Q0, O0, F0, P0, P1, P2, G0, N0, X0, kPorts };
enum Adapter { kQ, kO, kF, kP, kG, kN, kX };

constexpr uint32_t kSentinel = 0xA5A5A5A5u;

class HbaParams : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/nvram-hba-" + info->name(), kFleet);
    InitDeviceList();
    ASSERT_EQ(CoreInitializeDevices(), 0u);
    g_myDeviceList = *GetDeviceList();
    ASSERT_EQ(g_myDeviceList.count, static_cast<uint32_t>(kPorts));
    SetNoRebootRequired(0);
    SetBfsConfigMode(1);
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
  // The adapter's current image.
  static std::vector<uint8_t> adapterImage(Port p, uint32_t kind = SD_NVRAM_CURRENT) {
    std::vector<uint8_t> b(512, 0);
    EXPECT_EQ(SDGetNVRam(dev(p)->DeviceHandle, 0, kind, b.data(), 512), 0u);
    return b;
  }
  static uint32_t var(Port p, const std::vector<uint8_t> &image, uint32_t id) {
    return SDGetVariableValue(dev(p)->DeviceHandle, image.data(), id);
  }
  // Sets variables in the adapter's current image.
  static void store(Port p, std::initializer_list<std::pair<uint32_t, uint32_t>> vars) {
    std::vector<uint8_t> b = adapterImage(p);
    for (auto &v : vars) ASSERT_EQ(SDSetVariableValue(dev(p)->DeviceHandle, b.data(), v.first, v.second), 0u);
    ASSERT_EQ(SDUpdateNVRam(dev(p)->DeviceHandle, 1, 3, b.data(), HbaNvramSize(dev(p))), 0u);
  }
  // Sets variables in the image the port starts with.
  static void storeInitial(Port p, std::initializer_list<std::pair<uint32_t, uint32_t>> vars) {
    store(p, vars);
    ASSERT_EQ(SDReloadNvramAndInitFw(dev(p)->DeviceHandle, 0), 0u);
  }
  // The call answers `status` `times` times, after `passes` calls it lets through.
  static void fault(Adapter a, size_t port, const char *call, uint32_t status, int times = 1, int passes = 0) {
    zarudevo::withHost([&](zarudevo::Fleet &fleet) {
      zarudevo::Fault f;
      f.call = call;
      f.statusRaw = std::to_string(status);
      f.status = status;
      f.remaining = times;
      f.passes = passes;
      fleet.adapters[a].ports[port].section.faults.push_back(f);
      return true;
    });
  }
  // The next NVRAM write of port P0 keeps half its data: the power is lost
  // (the process ends), or the adapter answers success (torn).
  static void cutNvramWrite(bool torn) {
    zarudevo::withHost([torn](zarudevo::Fleet &fleet) {
      zarudevo::Fault f;
      f.call = "SDUpdateNVRam";
      f.statusRaw = torn ? "torn" : "poweroff";
      f.poweroff = !torn;
      f.torn = torn;
      f.remaining = 1;
      fleet.adapters[kP].ports[0].section.faults.push_back(f);
      return true;
    });
  }
  static HBAParamsInfo sentinelRecord() {
    HBAParamsInfo r;
    memset(&r, 0xA5, sizeof r);
    return r;
  }
  ZDUAPISDMDevice handles_[kPorts];
};

TEST_F(HbaParams, ReadByChipFamily) {
  struct Case {
    Port port;
    uint32_t storedRate, storedConnection, storedTimeout;
    uint32_t rate, connection, timeout, operationMode;
  } cases[] = {
      {Q0, 4, 2, 40, kSentinel, 2, 40, kSentinel},  // family 1: no data rate, operation mode or delay
      {O0, 4, 3, 50, 4, 3, 50, 0},
      {F0, 3, 3, 60, 5, 1, 60, 0},   // family 15: point-to-point; FCoE: 10 Gb/s
      {P0, 6, 0, 300, 6, 0, 0, 0},   // a timeout above 255 reads 0
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.port);
    store(c.port, {{NVRAMVarDataRate, c.storedRate}, {NVRAMVarConnectionOptions, c.storedConnection},
                   {NVRAMVarLinkDownTimeout, c.storedTimeout}});
    HBAParamsInfo r = sentinelRecord();
    ASSERT_EQ(GetHBAParamsInfo(dev(c.port), &r, nullptr, 1), 0);
    EXPECT_EQ(r.DataRate, c.rate);
    EXPECT_EQ(r.ConnetionOptions, c.connection);
    EXPECT_EQ(r.LinkDownTimeout, c.timeout);
    EXPECT_EQ(r.OperationMode, c.operationMode);
    EXPECT_EQ(r.InterruptDelayTimer, c.operationMode);
    EXPECT_EQ(r.FrameSize, 2048u);
    EXPECT_EQ(r.LoginRetryCount, 8u);
    EXPECT_EQ(r.EnableAltBootDevice, kSentinel) << "not read by the parameter read";
  }
}

TEST_F(HbaParams, ReadModesAndRefusals) {
  SDMDevice *d = dev(P0);
  std::vector<uint8_t> initial(d->DeviceInitialNVRAM, d->DeviceInitialNVRAM + 512);
  store(P0, {{NVRAMVarFrameSize, 1024}});
  HBAParamsInfo r = sentinelRecord();
  EXPECT_EQ(GetHBAParamsInfo(d, &r, nullptr, 2), 8) << "a mode names no image";
  EXPECT_EQ(r.FrameSize, kSentinel);
  EXPECT_EQ(GetHBAParamsInfo(nullptr, &r, nullptr, 0), 8);

  ASSERT_EQ(GetHBAParamsInfo(d, &r, nullptr, 0), 0);
  EXPECT_EQ(r.FrameSize, 1024u) << "the adapter's image as it is now";
  EXPECT_EQ(std::vector<uint8_t>(d->DeviceInitialNVRAM, d->DeviceInitialNVRAM + 512), initial)
      << "the image the port started with is kept";

  fault(kP, 0, "SDGetNVRam", 0x20000001u);
  r = sentinelRecord();
  EXPECT_EQ(GetHBAParamsInfo(d, &r, nullptr, 1), 0x20000001);
  EXPECT_EQ(r.FrameSize, kSentinel) << "a failed read leaves the record";

  // Through the API: mode 2 fails, a port that is not there is a NULL handle.
  EXPECT_EQ(ZDUAPI_GetHBAParamsInfo(handle(P0), &r, nullptr, 2), ZDUAPI_ERROR_HBA_PARAMS);
  ZDUAPISDMDevice *stranger = handle(P0);
  stranger->DevicePortProperty[7] ^= 0xFF;
  EXPECT_EQ(ZDUAPI_GetHBAParamsInfo(stranger, &r, nullptr, 0), ZDUAPI_ERROR_NULL_HANDLE);
  EXPECT_EQ(ZDUAPI_GetHBAParamsInfo(nullptr, &r, nullptr, 0), ZDUAPI_ERROR_NULL_HANDLE);
  EXPECT_EQ(ZDUAPI_UpdateHBAParameters(stranger, &r), ZDUAPI_ERROR_NULL_HANDLE);
  EXPECT_EQ(ZDUAPI_GetBootDeviceInfo(stranger, &r, 0), ZDUAPI_ERROR_NULL_HANDLE);
  EXPECT_EQ(ZDUAPI_SetBootDeviceInfo(stranger, &r), ZDUAPI_ERROR_NULL_HANDLE);
}

TEST_F(HbaParams, ApiReadGivesTheSupportedSpeedMask) {
  HBAParamsInfo r{};
  ASSERT_EQ(ZDUAPI_GetHBAParamsInfo(handle(P0), &r, nullptr, 0), ZDUAPI_SUCCESS);
  EXPECT_EQ(r.DataRate, 0x70u) << "32 Gb board without a driver that reports speeds";
  ASSERT_EQ(ZDUAPI_GetHBAParamsInfo(handle(O0), &r, nullptr, 0), ZDUAPI_SUCCESS);
  EXPECT_EQ(r.DataRate, 2u);
}

TEST_F(HbaParams, UpdateOutcomes) {
  struct Case {
    const char *name;
    Port port;
    const char *faultCall;
    uint32_t faultStatus;
    int32_t update;       // UpdateHBAParameters
    ZDUAPI_STATUS api;    // ZDUAPI_UpdateHBAParameters
    uint8_t reboot;       // ZDUAPI_IsRebootRequired afterwards
    bool stored;
  } cases[] = {
      {"activated", P0, nullptr, 0, 0, ZDUAPI_SUCCESS, 0, true},
      {"stored, reboot required", P1, nullptr, 0, 0, ZDUAPI_SUCCESS, 1, true},
      // Stored: taken at the next reboot.
      {"reload fails", P0, "SDReloadNvramAndInitFw", 0x20000001u, 0, ZDUAPI_SUCCESS, 1, true},
      {"store fails", P0, "SDUpdateNVRam", 0x20000001u, 82, ZDUAPI_ERROR_HBA_PARAMS, 1, false},
      {"maintenance mode", P2, nullptr, 0, 66, ZDUAPI_ERROR_MAINTENANCE_MODE, 1, false},
  };
  uint32_t throttle = 100;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (bool viaApi : {false, true}) {
      ++throttle;
      SetNoRebootRequired(viaApi ? 1 : 0);
      SDMDevice *d = dev(c.port);
      if (c.faultCall) fault(kP, static_cast<size_t>(c.port - P0), c.faultCall, c.faultStatus);
      const std::vector<uint8_t> before = adapterImage(c.port);
      HBAParamsInfo r{};
      ASSERT_EQ(PostVerifyHBAParameter(d), 0);
      ASSERT_EQ(GetHBAParamsInfo(d, &r, nullptr, 1), 0);
      r.ExecutionThrottle = throttle;
      if (viaApi) EXPECT_EQ(ZDUAPI_UpdateHBAParameters(handle(c.port), &r), c.api);
      else EXPECT_EQ(UpdateHBAParameters(d, &r), c.update);
      uint8_t reboot = 9;
      ASSERT_EQ(ZDUAPI_IsRebootRequired(&reboot), 0u);
      EXPECT_EQ(reboot, c.update == 66 || c.update == 82 ? (viaApi ? 0 : 1) : c.reboot);
      const std::vector<uint8_t> after = adapterImage(c.port);
      EXPECT_EQ(var(c.port, after, NVRAMVarExecutionThrottle) == throttle, c.stored);
      if (!c.stored) {
        EXPECT_EQ(after, before) << "nothing written";
      }
      EXPECT_EQ(std::vector<uint8_t>(d->DeviceCurrentNVRAM, d->DeviceCurrentNVRAM + 512), after)
          << "the library's image is what the adapter holds";
    }
  }
}

TEST_F(HbaParams, DualBankCommitMarksTheNvramCopy) {
  SDMDevice *d = dev(X0);
  uint8_t copyBefore[SD_ACTIVE_REGIONS_SIZE] = {0}, copyAfter[SD_ACTIVE_REGIONS_SIZE] = {0};
  ASSERT_EQ(SDGetActiveRegions(d->DeviceHandle, 0, copyBefore), 0u);
  HBAParamsInfo r{};
  ASSERT_EQ(GetHBAParamsInfo(d, &r, nullptr, 1), 0);
  r.EnableVirtualLane = 1;
  ASSERT_EQ(UpdateHBAParameters(d, &r), 0);
  ASSERT_EQ(SDGetActiveRegions(d->DeviceHandle, 0, copyAfter), 0u);
  EXPECT_NE(copyAfter[2], copyBefore[2]) << "the other NVRAM copy is current";
  EXPECT_EQ(var(X0, adapterImage(X0), NVRAMVarEnableVirtualLane), 1u);

  // The copy cannot be marked: a failed write, and the reboot flag stays.
  for (bool commit : {false, true}) {
    SetNoRebootRequired(1);
    fault(kX, 0, "SDUpdateOptionRomEx2", 0x20000001u);
    std::vector<uint8_t> img(d->DeviceCurrentNVRAM, d->DeviceCurrentNVRAM + 512);
    EXPECT_EQ(commit ? updateNVRam(d, img.data(), 512, 1, 1) : UpdateHBAParameters(d, &r), 82);
    EXPECT_EQ(IsNoRebootRequired(), 1);
  }
}

TEST_F(HbaParams, PowerLossDuringTheStoreLeavesThePortUsable) {
  cutNvramWrite(false);
  HBAParamsInfo r{};
  ASSERT_EQ(GetHBAParamsInfo(dev(P0), &r, nullptr, 1), 0);
  r.ExecutionThrottle = 0x1234;
  r.LinkDownTimeout = 99;
  EXPECT_EXIT(UpdateHBAParameters(dev(P0), &r), ::testing::ExitedWithCode(137), "");

  // Power back: the port is found again. Its one NVRAM copy holds half of
  // each image, which fails its checksum: the read says so rather than show
  // the broken image's values. A new write makes it whole.
  memset(&g_myDeviceList, 0, sizeof g_myDeviceList);
  RemoveAllDevicesFromDeviceList();
  InitDeviceList();
  ASSERT_EQ(CoreInitializeDevices(), 0u);
  g_myDeviceList = *GetDeviceList();
  HBAParamsInfo again{};
  EXPECT_EQ(GetHBAParamsInfo(dev(P0), &again, nullptr, 1), HBA_PARAM_INVALID_NVRAM);
  ASSERT_EQ(UpdateHBAParameters(dev(P0), &r), 0);
  ASSERT_EQ(GetHBAParamsInfo(dev(P0), &again, nullptr, 1), 0);
  const std::vector<uint8_t> now = adapterImage(P0);
  EXPECT_EQ(var(P0, now, NVRAMVarExecutionThrottle), 0x1234u);
  EXPECT_EQ(var(P0, now, NVRAMVarLinkDownTimeout), 99u);
  EXPECT_EQ(var(P0, now, NVRAMVarPortName0 + 7), sdm::Wwpn(dev(P0))[7]);
}

// One NVRAM copy: a write the adapter acknowledged but did not store whole
// fails the commit, and the image held before is written back byte for byte.
TEST_F(HbaParams, OneCopyCommitNotStoredWholeIsUndone) {
  for (bool general : {false, true}) {
    SCOPED_TRACE(general ? "updateNVRam" : "UpdateHBAParameters");
    cutNvramWrite(true);
    SDMDevice *d = dev(P0);
    const std::vector<uint8_t> before = adapterImage(P0);
    HBAParamsInfo r{};
    ASSERT_EQ(GetHBAParamsInfo(d, &r, nullptr, 1), 0);
    r.ExecutionThrottle = 0x4321;
    r.LinkDownTimeout = 77;
    if (general) {
      std::vector<uint8_t> img = before;
      ASSERT_EQ(SDSetVariableValue(d->DeviceHandle, img.data(), NVRAMVarExecutionThrottle, 0x4321), 0u);
      img[300] ^= 0xFF;  // past the half the adapter stores
      ASSERT_EQ(SDSetVariableValue(d->DeviceHandle, img.data(), NVRAMVarLinkDownTimeout, 77), 0u);
      EXPECT_EQ(updateNVRam(d, img.data(), 512, 1, 1), HBA_PARAM_WRITE_FAILED);
    } else {
      EXPECT_EQ(UpdateHBAParameters(d, &r), HBA_PARAM_WRITE_FAILED);
    }
    EXPECT_EQ(adapterImage(P0), before);
  }
}

// Each read of the adapter's NVRAM the general commit makes failing in
// turn, on one copy and on two: the answer tells what a fresh read shows.
// A failure leaves the image as it was; success (the read after the commit
// failing included, the image being stored) shows the new value, in the
// library's image too.
TEST_F(HbaParams, EveryFailedNvramReadOfTheCommitIsAnsweredByWhatIsStored) {
  const struct {
    Port port;
    Adapter adapter;
  } ports[] = {{P0, kP}, {X0, kX}};
  for (const auto &p : ports) {
    SDMDevice *d = dev(p.port);
    bool lastRead = false;
    for (int passes = 0; passes < 16 && !lastRead; ++passes) {
      SCOPED_TRACE(testing::Message() << "port " << p.port << ", read " << passes);
      const std::vector<uint8_t> before = adapterImage(p.port);
      const uint32_t throttle =
          var(p.port, before, NVRAMVarExecutionThrottle) == 100u + passes ? 200u + passes : 100u + passes;
      std::vector<uint8_t> img = before;
      ASSERT_EQ(SDSetVariableValue(d->DeviceHandle, img.data(), NVRAMVarExecutionThrottle, throttle), 0u);
      fault(p.adapter, 0, "SDGetNVRam", 0x20000001u, 1, passes);
      const int32_t st = updateNVRam(d, img.data(), 512, 1, 1);
      // A fault left unanswered: every read of the commit has failed once.
      lastRead = nvramtest::DropFaults(p.adapter, 0, "SDGetNVRam");
      const std::vector<uint8_t> after = adapterImage(p.port);
      if (st == 0) {
        EXPECT_EQ(var(p.port, after, NVRAMVarExecutionThrottle), throttle) << "answered success, not stored";
        EXPECT_EQ(std::vector<uint8_t>(d->DeviceCurrentNVRAM, d->DeviceCurrentNVRAM + 512), after)
            << "the library's image is what the adapter holds";
      } else {
        EXPECT_EQ(after, before) << "answered " << st << " over a stored change";
      }
    }
    EXPECT_TRUE(lastRead) << "more reads than tried";
  }
}

// A value wider than its NVRAM variable fails the commit, and nothing is
// written (never its low bits).
// A record commits what the caller changed in it, onto the image as the
// adapter holds it then: what another process committed since the record
// was read stays, and a commit never starts from the image read when the
// port was found (here, one zeroed as a failed read leaves it).
TEST_F(HbaParams, ARecordCommitsOnlyItsOwnChanges) {
  SDMDevice *d = dev(P0);
  HBAParamsInfo params{}, boot{};
  ASSERT_EQ(GetHBAParamsInfo(d, &params, nullptr, 0), 0);
  ASSERT_EQ(GetBootDeviceInfo(d, &boot, 1), 0);
  // Another process: the D-Port option, the login retry count, the
  // selectable boot and the boot LUN.
  store(P0, {{NVRAMVarEnableDPort, 1}, {NVRAMVarLoginRetryCount, 21}, {NVRAMVarEnableSelectableBoot, 1},
             {NVRAMVarBootLunNumber, 9}});
  memset(d->DeviceCurrentNVRAM, 0, sizeof d->DeviceCurrentNVRAM);
  memset(d->DeviceInitialNVRAM, 0, sizeof d->DeviceInitialNVRAM);
  params.PortDownRetryCount = 12;
  ASSERT_EQ(UpdateHBAParameters(d, &params), 0);
  boot.Alt1BootLunNumber = 5;
  ASSERT_EQ(SetBootDeviceInfo(d, &boot), 0);
  const std::vector<uint8_t> now = adapterImage(P0);
  EXPECT_EQ(var(P0, now, NVRAMVarPortDownRetryCount), 12u);
  EXPECT_EQ(var(P0, now, NVRAMVarAlt1BootLunNumber), 5u);
  EXPECT_EQ(var(P0, now, NVRAMVarEnableDPort), 1u);
  EXPECT_EQ(var(P0, now, NVRAMVarLoginRetryCount), 21u);
  EXPECT_EQ(var(P0, now, NVRAMVarEnableSelectableBoot), 1u);
  EXPECT_EQ(var(P0, now, NVRAMVarBootLunNumber), 9u);
  EXPECT_EQ(std::string(now.begin(), now.begin() + 4), "VCX ");
  for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(var(P0, now, NVRAMVarPortName0 + k), sdm::Wwpn(d)[k]);

  // The same records again, each with one more change, after other
  // changes beside them: neither a change they made before nor a value they
  // were read with is written over those.
  store(P0, {{NVRAMVarPortDownRetryCount, 13}, {NVRAMVarAlt1BootLunNumber, 6}, {NVRAMVarLoginRetryCount, 22}});
  params.LinkDownTimeout = 50;
  ASSERT_EQ(UpdateHBAParameters(d, &params), 0);
  boot.Alt2BootLunNumber = 4;
  ASSERT_EQ(SetBootDeviceInfo(d, &boot), 0);
  const std::vector<uint8_t> later = adapterImage(P0);
  EXPECT_EQ(var(P0, later, NVRAMVarLinkDownTimeout), 50u);
  EXPECT_EQ(var(P0, later, NVRAMVarAlt2BootLunNumber), 4u);
  EXPECT_EQ(var(P0, later, NVRAMVarPortDownRetryCount), 13u);
  EXPECT_EQ(var(P0, later, NVRAMVarAlt1BootLunNumber), 6u);
  EXPECT_EQ(var(P0, later, NVRAMVarLoginRetryCount), 22u);
  EXPECT_EQ(var(P0, later, NVRAMVarEnableDPort), 1u);
}

TEST_F(HbaParams, AValueWiderThanItsVariableFailsTheCommit) {
  SDMDevice *d = dev(P0);
  const std::vector<uint8_t> before = adapterImage(P0);
  HBAParamsInfo r{};
  ASSERT_EQ(GetHBAParamsInfo(d, &r, nullptr, 1), 0);
  HBAParamsInfo wide = r;
  wide.LoginRetryCount = 0x103;  // one byte
  EXPECT_EQ(UpdateHBAParameters(d, &wide), HBA_PARAM_WRITE_FAILED);
  wide = r;
  wide.EnableSelectableBoot = 2;  // one bit
  EXPECT_EQ(SetBootDeviceInfo(d, &wide), HBA_PARAM_WRITE_FAILED);
  EXPECT_EQ(adapterImage(P0), before);
  EXPECT_EQ(std::vector<uint8_t>(d->DeviceCurrentNVRAM, d->DeviceCurrentNVRAM + 512), before);
}

TEST_F(HbaParams, WritesFollowTheChipFamily) {
  // Family 25 writes the long-range bit and the 32 Gb options; family 4 writes
  // neither, but its FC confirm.
  for (Port p : {P0, O0}) {
    SCOPED_TRACE(p);
    HBAParamsInfo r{};
    ASSERT_EQ(GetHBAParamsInfo(dev(p), &r, nullptr, 1), 0);
    r.EnableLRBit = 1;
    r.PreferFCP = 1;
    r.EnableFibreChannelConfirm = 1;
    r.MinSpeed = 3;
    ASSERT_EQ(UpdateHBAParameters(dev(p), &r), 0);
    std::vector<uint8_t> img = adapterImage(p);
    EXPECT_EQ(var(p, img, NVRAMVarEnableLR), p == P0 ? 1u : 0u);
    EXPECT_EQ(var(p, img, NVRAMVarPreferFCP), p == P0 ? 1u : 0u);
    EXPECT_EQ(var(p, img, NVRAMVarEnableFibreChannelConfirm), p == O0 ? 1u : 0u);
    EXPECT_EQ(var(p, img, NVRAMVarMinSpeed), 3u);
    EXPECT_EQ(var(p, img, NVRAMVarSetOnWrite), 1u);
  }
}

TEST_F(HbaParams, CommitPreservesTheAdapterData) {
  SDMDevice *d = dev(P0);
  std::vector<uint8_t> initial(d->DeviceInitialNVRAM, d->DeviceInitialNVRAM + 512);
  store(P0, {{NVRAMVarBootLunNumber, 300}, {NVRAMVarBootPortName0, 0x21}});
  ASSERT_EQ(PostVerifyHBAParameter(d), 0);

  // A new image with foreign names and no boot settings.
  for (uint32_t option : {0u, 1u}) {
    SCOPED_TRACE(option);
    std::vector<uint8_t> img(d->DeviceCurrentNVRAM, d->DeviceCurrentNVRAM + 512);
    for (uint32_t k = 0; k < 8; ++k) {
      SDSetVariableValue(d->DeviceHandle, img.data(), NVRAMVarPortName0 + k, 0x11);
      SDSetVariableValue(d->DeviceHandle, img.data(), NVRAMVarNodeName0 + k, 0x22);
      SDSetVariableValue(d->DeviceHandle, img.data(), NVRAMVarBootPortName0 + k, 0);
    }
    SDSetVariableValue(d->DeviceHandle, img.data(), NVRAMVarBootLunNumber, 0);
    ASSERT_EQ(updateNVRam(d, img.data(), 512, option, 1), 0);
    std::vector<uint8_t> now = adapterImage(P0);
    for (uint32_t k = 0; k < 8; ++k) {
      EXPECT_EQ(var(P0, now, NVRAMVarPortName0 + k), var(P0, initial, NVRAMVarPortName0 + k));
      EXPECT_EQ(var(P0, now, NVRAMVarNodeName0 + k), var(P0, initial, NVRAMVarNodeName0 + k)) << "flag set";
    }
    EXPECT_EQ(var(P0, now, NVRAMVarBootLunNumber), option == 0 ? 300u : 0u);
    EXPECT_EQ(var(P0, now, NVRAMVarBootPortName0), option == 0 ? 0x21u : 0u);
    if (option == 0) {
      uint8_t reboot = 9;
      ZDUAPI_IsRebootRequired(&reboot);
      EXPECT_EQ(reboot, 0);
    }
  }

  // Without the node-name flag in the image the adapter started with, the
  // image's own node name stands (the flag is read from the adapter, not
  // from the copy the port was found with).
  storeInitial(P0, {{NVRAMVarNodeNameFlag, 0}});
  std::vector<uint8_t> img(d->DeviceCurrentNVRAM, d->DeviceCurrentNVRAM + 512);
  SDSetVariableValue(d->DeviceHandle, img.data(), NVRAMVarNodeName0, 0x22);
  ASSERT_EQ(updateNVRam(d, img.data(), 512, 1, 0), 0);
  EXPECT_EQ(var(P0, adapterImage(P0), NVRAMVarNodeName0), 0x22u);
  uint8_t reboot = 9;
  ZDUAPI_IsRebootRequired(&reboot);
  EXPECT_EQ(reboot, 1) << "not activated";
}

TEST_F(HbaParams, CommitKeepsTheByteAreasOfEachFamily) {
  struct Case {
    Port port;
    std::vector<std::pair<size_t, size_t>> kept;
    std::vector<size_t> replaced;
  } cases[] = {
      {G0, {{128, 255}, {488, 502}, {384, 399}}, {64, 352, 476}},
      {N0, {{384, 399}, {64, 69}, {352, 357}}, {128, 255, 488}},
      {P0, {{384, 399}}, {64, 128, 352, 488}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.port);
    SDMDevice *d = dev(c.port);
    std::vector<uint8_t> img(d->DeviceCurrentNVRAM, d->DeviceCurrentNVRAM + 512);
    const std::vector<uint8_t> old = img;
    for (size_t i = 60; i < 504; ++i) img[i] ^= 0x5A;
    for (size_t i : {257u, 259u}) img[i] = 0xFF;  // kept bits from the new image, the rest from the old
    ASSERT_EQ(updateNVRam(d, img.data(), 512, 1, 1), 0);
    const std::vector<uint8_t> now = adapterImage(c.port);
    for (auto &r : c.kept)
      for (size_t i = r.first; i <= r.second; ++i) ASSERT_EQ(now[i], old[i]) << i;
    for (size_t i : c.replaced) EXPECT_EQ(now[i], old[i] ^ 0x5A) << i;
    EXPECT_EQ(now[257], 0x1F | (old[257] & 0xE0));
    EXPECT_EQ(now[259], 0xFC | (old[259] & 0x02));
  }
}

TEST_F(HbaParams, BootEntriesRoundTrip) {
  SDMDevice *d = dev(P0);
  HBAParamsInfo r{};
  ASSERT_EQ(GetBootDeviceInfo(d, &r, 1), 0);
  const uint8_t known[8] = {0x21, 0, 0, 0, 0, 0, 0x0a, 0x02};
  memcpy(r.BootPortName, known, 8);
  r.BootLunNumber = 7;
  memset(r.Alt7BootPortName, 0x77, 8);
  r.Alt7BootLunNumber = 300;
  r.EnableSelectableBoot = 1;
  r.ForceWorldLogin = 1;
  memset(r.BootNodeName, 0xEE, 8);
  ASSERT_EQ(ZDUAPI_SetBootDeviceInfo(handle(P0), &r), ZDUAPI_SUCCESS);

  HBAParamsInfo back{};
  ASSERT_EQ(ZDUAPI_GetBootDeviceInfo(handle(P0), &back, 1), ZDUAPI_SUCCESS);
  EXPECT_EQ(memcmp(back.BootPortName, known, 8), 0);
  EXPECT_EQ(back.BootLunNumber, 7);
  const uint8_t node[8] = {0x20, 0, 0, 0, 0, 0, 0x0a, 0x02};
  EXPECT_EQ(memcmp(back.BootNodeName, node, 8), 0) << "from the discovered target";
  EXPECT_EQ(back.Alt7BootPortName[0], 0x77);
  EXPECT_EQ(back.Alt7BootLunNumber, 300);
  EXPECT_EQ(back.EnableSelectableBoot, 1u);
  EXPECT_EQ(back.ForceWorldLogin, 1u);

  // A boot port name no target has: a zero node name.
  back.BootPortName[7] = 0x99;
  ASSERT_EQ(SetBootDeviceInfo(d, &back), 0);
  memset(back.BootNodeName, 0xEE, 8);
  ASSERT_EQ(GetBootDeviceInfo(d, &back, 1), 0);
  EXPECT_EQ(memcmp(back.BootNodeName, "\0\0\0\0\0\0\0\0", 8), 0);

  // Mode 0 reads the image the adapter started with: the stored entries
  // arrive once the adapter took them.
  HBAParamsInfo first{};
  ASSERT_EQ(GetBootDeviceInfo(d, &first, 0), 0);
  EXPECT_EQ(first.BootPortName[7], 0x99);
}

TEST_F(HbaParams, BootReadRefusalsAndFailures) {
  SDMDevice *d = dev(P0);
  HBAParamsInfo r = sentinelRecord();
  EXPECT_EQ(GetBootDeviceInfo(d, &r, 2), 8);
  EXPECT_EQ(GetBootDeviceInfo(nullptr, &r, 0), 8);
  fault(kP, 0, "SDGetNVRam", 0x20000001u);
  EXPECT_EQ(GetBootDeviceInfo(d, &r, 1), 0x20000001);
  EXPECT_EQ(r.DisableBIOS, kSentinel) << "nothing decoded from the old image";
  EXPECT_EQ(ZDUAPI_GetBootDeviceInfo(handle(P0), &r, 2), ZDUAPI_ERROR_HBA_PARAMS);

  // The write starts from a fresh read; a failed read writes nothing.
  const std::vector<uint8_t> before = adapterImage(P0);
  fault(kP, 0, "SDGetNVRam", 0x20000001u);
  HBAParamsInfo w{};
  w.DisableBIOS = 1;
  EXPECT_EQ(SetBootDeviceInfo(d, &w), 81);
  EXPECT_EQ(adapterImage(P0), before);
  EXPECT_EQ(ZDUAPI_SetBootDeviceInfo(handle(P2), &w), ZDUAPI_ERROR_MAINTENANCE_MODE);
}

TEST_F(HbaParams, BootFromSanOfOnePort) {
  struct Case {
    const char *name;
    Port port;
    std::vector<std::pair<uint32_t, uint32_t>> vars;
    int32_t answer;
  } cases[] = {
      {"nothing configured", P0, {}, 0},
      {"primary entry", P0, {{NVRAMVarBootPortName0, 0x21}}, 1},
      {"BIOS disabled wins", P0, {{NVRAMVarBootPortName0, 0x21}, {NVRAMVarDisableBIOS, 1}}, 0},
      {"alternate 5 only", P0, {{NVRAMVarAlt5BootPortName0 + 3, 0x44}}, 1},
      {"alternate 7 only", P0, {{NVRAMVarAlt7BootLunNumber - 1, 0x01}}, 1},
      {"any device, ready SCSI target", P0, {{NVRAMVarEnableSelectableBoot, 1}}, 1},
      {"any device by selective login", P0, {{NVRAMVarEnableSelectiveLogin, 1}}, 1},
      {"any device, only an NVMe target", O0, {{NVRAMVarEnableSelectableBoot, 1}}, 0},
      {"any device, no target", G0, {{NVRAMVarEnableSelectableBoot, 1}}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Start from the default image, then set the case's variables.
    std::vector<uint8_t> img = adapterImage(c.port);
    for (uint32_t id : {NVRAMVarDisableBIOS, NVRAMVarEnableSelectableBoot, NVRAMVarEnableSelectiveLogin})
      SDSetVariableValue(dev(c.port)->DeviceHandle, img.data(), id, 0);
    for (uint32_t id = NVRAMVarBootPortName0; id <= NVRAMVarBootLunNumber; ++id)
      SDSetVariableValue(dev(c.port)->DeviceHandle, img.data(), id, 0);
    for (uint32_t id = NVRAMVarAlt1BootPortName0; id <= NVRAMVarAlt7BootLunNumber; ++id)
      SDSetVariableValue(dev(c.port)->DeviceHandle, img.data(), id, 0);
    for (auto &v : c.vars) SDSetVariableValue(dev(c.port)->DeviceHandle, img.data(), v.first, v.second);
    ASSERT_EQ(SDUpdateNVRam(dev(c.port)->DeviceHandle, 1, 3, img.data(), HbaNvramSize(dev(c.port))), 0u);
    ASSERT_EQ(SDReloadNvramAndInitFw(dev(c.port)->DeviceHandle, 0), 0u);
    EXPECT_EQ(GetFCBootConfigInfo(dev(c.port), 0), c.answer);
  }
  EXPECT_EQ(GetFCBootConfigInfo(nullptr, 0), 0);

  // A failed read finds nothing configured.
  storeInitial(P0, {{NVRAMVarBootPortName0, 0x21}});
  fault(kP, 0, "SDGetNVRam", 0x20000001u);
  EXPECT_EQ(GetFCBootConfigInfo(dev(P0), 0), 0);
  EXPECT_EQ(GetFCBootConfigInfo(dev(P0), 0), 1);
}

TEST_F(HbaParams, BootFromSanOfTheAdapter) {
  // Converged families 15 and 21 count as booting from the SAN.
  EXPECT_EQ(IsConfigureToBootFromSAN(dev(F0), 0), 1);
  EXPECT_EQ(IsConfigureToBootFromSAN(dev(N0), 0), 1);
  EXPECT_EQ(IsConfigureToBootFromSAN(dev(P1), 0), 0);
  EXPECT_EQ(IsConfigureToBootFromSAN(nullptr, 0), 0);

  // The other physical port of the adapter names a boot target.
  storeInitial(P0, {{NVRAMVarBootPortName0, 0x21}});
  EXPECT_EQ(IsConfigureToBootFromSAN(dev(P0), 0), 1);
  EXPECT_EQ(IsConfigureToBootFromSAN(dev(P1), 0), 1);
  EXPECT_EQ(IsConfigureToBootFromSAN(dev(O0), 0), 0) << "another adapter";

  uint8_t answer = 9;
  EXPECT_EQ(FC_IsConfigureToBootFromSAN(handle(P1), &answer), ZDUAPI_SUCCESS);
  EXPECT_EQ(answer, 1);
  ZDUAPISDMDevice *stranger = handle(P1);
  stranger->DevicePortProperty[7] ^= 0xFF;
  EXPECT_EQ(FC_IsConfigureToBootFromSAN(stranger, &answer), ZDUAPI_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(answer, 0);

  // No supported-adapter list was built: the guarded fetch refuses.
  HBAParamsInfo r = sentinelRecord();
  EXPECT_EQ(GetAdapterBootDeviceInfo(dev(P0), &r), 7);
  EXPECT_EQ(r.DisableBIOS, kSentinel);
  EXPECT_EQ(GetAdapterBootDeviceInfo(nullptr, &r), 8);
}

TEST(BfsConfigMode, Sequences) {
  struct Case {
    std::vector<uint8_t> values;
    uint8_t mode;
    ZDUAPI_STATUS last;
  } cases[] = {
      {{1}, 1, 0},          {{2}, 2, 0},       {{4}, 4, 0},       {{2, 4}, 6, 0},
      {{4, 2}, 6, 0},       {{2, 4, 1}, 1, 0}, {{2, 2}, 2, 0},    {{6}, 1, 2},
      {{2, 3}, 2, 2},       {{4, 0}, 4, 2},
  };
  for (const Case &c : cases) {
    ZDUAPI_SetBfsConfigMode(1);
    ZDUAPI_STATUS st = 0;
    for (uint8_t v : c.values) st = ZDUAPI_SetBfsConfigMode(v);
    EXPECT_EQ(ZDUAPI_GetBfsConfigMode(), c.mode) << testing::PrintToString(c.values);
    EXPECT_EQ(st, c.last);
  }
  ZDUAPI_SetBfsConfigMode(1);
}

TEST(BootDeviceList, AppendsInOrderAndFrees) {
  const uint8_t node[8] = {1, 2, 3, 4, 5, 6, 7, 8}, port[8] = {9, 10, 11, 12, 13, 14, 15, 16};
  ASSERT_EQ(AddBootDeviceToDeviceList(node, port, 3, 5, 0, 1), 0);
  ASSERT_EQ(AddBootDeviceToDeviceList(node, port, 4, 6, 7, 0), 0);
  ASSERT_NE(g_SDMBootDeviceList, nullptr);
  EXPECT_EQ(g_SDMBootDeviceList->Entry, 0u);
  ASSERT_NE(g_SDMBootDeviceList->Next, nullptr);
  EXPECT_EQ(g_SDMBootDeviceList->Next->Entry, 7u);
  EXPECT_EQ(g_SDMBootDeviceList->Next->LunID, 6u);
  EXPECT_EQ(memcmp(g_SDMBootDeviceList->TargetPortName, port, 8), 0);
  EXPECT_EQ(CountBootDeviceEntry(g_SDMBootDeviceList), 2u);
  FreeSDMBootDeviceList();
  EXPECT_EQ(g_SDMBootDeviceList, nullptr);
  EXPECT_EQ(CountBootDeviceEntry(nullptr), 0u);
}

TEST(FlashFixedLinuxVersion, FromSixThreeOn) {
  struct Case {
    const char *text;
    int32_t fixed;
  } cases[] = {{"6.3", 1}, {"6.10", 1}, {"7.0", 1}, {"10.1.2", 1}, {"6.2", 0}, {"5.9", 0}, {"6", 0}, {"", 0}};
  for (const Case &c : cases) {
    std::string copy = c.text;
    EXPECT_EQ(isFlashFixedLinuxVersion(copy.data()), c.fixed) << c.text;
  }
  EXPECT_EQ(isFlashFixedLinuxVersion(nullptr), 0);
}

}  // namespace

namespace {

// The iSCSI parameters region of a converged adapter with the boot mode of
// its ports at the flags' high bytes: ports 1 to 4 in sections of 0x400.
std::string iscsiRegion(std::initializer_list<uint8_t> modes) {
  std::vector<uint8_t> b(0x1000, 0);
  size_t port = 0;
  for (uint8_t m : modes) b[0x3B1 + 0x400 * port++] = m;
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t v : b) hex += {digits[v >> 4], digits[v & 15]};
  return hex;
}

class IscsiBootMode : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string fleet = "[adapter I]\ndevice = 0x8021\nflash_layout = 0x65:4096\nregion.0x65 = " +
                              iscsiRegion({3, 9}) + "\n[port I/0]\n[port I/1]\n[port I/2]\n[adapter J]\ndevice = 0x2261\n";
    zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/nvram-iscsi", fleet);
    InitDeviceList();
    ASSERT_EQ(CoreInitializeDevices(), 0u);
    g_myDeviceList = *GetDeviceList();
  }
  void TearDown() override {
    memset(&g_myDeviceList, 0, sizeof g_myDeviceList);
    RemoveAllDevicesFromDeviceList();
    zarudevo_test::forgetHost();
  }
  static SDMDevice *dev(int i) {
    SDMDevice *d = GetDeviceList()->head;
    for (int k = 0; d && k < i; ++k) d = d->next;
    return d;
  }
};

TEST_F(IscsiBootMode, ModeOfEachPort) {
  // Physical ports are numbered from 1: I/0 is port 1, I/1 port 2 (a stored
  // 9 reads as 4), I/2 port 3 (mode 0).
  struct Case {
    int device;
    int32_t status;
    uint8_t mode;
  } cases[] = {{0, 0, 3}, {1, 0, 4}, {2, 0, 0}, {3, 121, 0xEE}};
  for (const Case &c : cases) {
    uint8_t mode = 0xEE;
    EXPECT_EQ(GetiSCSIBootConfigInfo(dev(c.device), &mode), c.status) << c.device;
    EXPECT_EQ(mode, c.mode) << c.device;
  }
  uint8_t mode = 0xEE;
  EXPECT_EQ(GetiSCSIBootConfigInfo(nullptr, &mode), 8);
  EXPECT_EQ(mode, 0xEE);
  // A converged family-17 port boots from the SAN by its iSCSI mode, or by
  // another port of its adapter.
  EXPECT_EQ(IsConfigureToBootFromSAN(dev(0), 0), 1);
  EXPECT_EQ(IsConfigureToBootFromSAN(dev(2), 0), 1);
}

}  // namespace
