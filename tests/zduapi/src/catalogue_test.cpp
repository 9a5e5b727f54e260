// The library's API as a whole, against the built library in the private
// host sandbox: every function of the catalogue resolves, writes its
// profiler frame and answers a port handle that matches no port with a
// failure; file-driven functions refuse a missing file before their back
// end; alarm callbacks registered through the API hear each event once.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "diag/DPortTest.h"
#include "diag/DiagSettings.h"
#include "diag/LoopbackTest.h"
#include "tests/e2e/api_port.h"
#include "tests/support/sandbox.h"
#include "zduapi/src/FCCnaBoardData.h"
#include "zduapi/src/FCDPortTest.h"
#include "zduapi/src/FCEdcChipset.h"
#include "zduapi/src/FCFileBackEnds.h"
#include "zduapi/src/FCHbaParams.h"
#include "zduapi/src/FCMezzAdapter.h"
#include "zduapi/src/FCNvramFileUpdate.h"
#include "zduapi/src/FCNvramOptions.h"
#include "zduapi/src/FCOptionRomUpdate.h"
#include "zduapi/src/zduapi.h"

namespace {

const char kLog[] = "/var/tmp/zduapi.log";
const char kPreviousLog[] = "/var/tmp/zduapi_prev.log";
const char kFleet[] = "[adapter A]\nserial = CAT1\n[port A/0]\nwwnn = 20:00:00:00:c9:00:00:01\n"
                      "wwpn = 10:00:00:00:c9:00:00:01\nevents = 3, 2\n[port A/1]\n";

bool Inside() { return getenv("HBA_CATALOGUE_INSIDE") != nullptr; }

void RunInside(const std::string &name) {
  hbatest::Sandbox sb("catalogue_" + name);
  sb.writeFleet(kFleet);
  sb.setEnv("HBA_CATALOGUE_INSIDE=1");
  hbatest::RunResult r = sb.run({hbatest::selfPath(), "--gtest_filter=Catalogue." + name});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

#define SANDBOXED_TEST(name)  \
  void name##Body();          \
  TEST(Catalogue, name) {     \
    if (Inside())             \
      name##Body();           \
    else                      \
      RunInside(#name);       \
  }                           \
  void name##Body()

std::string ReadFile(const char *path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t Occurrences(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The adapter library's answer for a device handle it does not know.
constexpr uint64_t kNoHandle = 0x20000064;
// Any status but success.
constexpr uint64_t kFailure = ~0ull;

struct Row {
  const char *name;
  uint64_t expected;
  std::function<uint64_t()> call;
  bool frame = true;
};

// Room for any record a function writes.
alignas(16) uint8_t gScratch[1 << 16];
template <typename T>
T *S() {
  memset(gScratch, 0, sizeof gScratch);
  return reinterpret_cast<T *>(gScratch);
}

// Releases a buffer a function stored in the scratch area for the caller.
uint64_t Owned(uint32_t status) {
  void *buffer = *reinterpret_cast<void **>(gScratch);
  ZDUAPI_FreeMem(buffer);
  return status;
}

ZDUAPISDMDevice gStranger;
uint32_t gSize;
int64_t gOsSize;

#define R(fn, expected, ...) Row{#fn, expected, [] { return static_cast<uint64_t>(fn(__VA_ARGS__)); }}
#define V(fn, ...) Row{#fn, 0, [] { fn(__VA_ARGS__); return uint64_t{0}; }}

std::vector<Row> Rows() {
  static const char M[] = "/nonexistent/catalogue";  // a missing input file
  static const char T[] = "/tmp/catalogue-out";      // an output file
// A port handle and a device handle of no port.
#define P (&gStranger)
#define H 0xDEADu
  std::vector<Row> rows = {
      R(ZDUAPI_SetToolID, 0, 11),
      R(ZDUAPI_SetToolVersion, 0, 1, 5, 5, 0),
      R(ZDUAPI_IsRebootRequired, 0, S<uint8_t>()),
      R(ZDUAPI_ResetConfigChange, 0),
      R(ZDUAPI_GetAdapterCount, 1),
      Row{"ZDUAPI_GetAdapterList", 1, [] { return uint64_t{ZDUAPI_GetAdapterList() != nullptr}; }},
      R(ZDUAPI_GetHostInfo, 0, S<ZDUAPI_HOST_INFO>()),
      R(ZDUAPI_GetSystemInfo, 0, S<ZDUAPI_SYSTEM_INFO>()),
      Row{"ZDUAPI_GetOSName", 4, [] { gOsSize = 0; return uint64_t{ZDUAPI_GetOSName(S<char>(), &gOsSize)}; }},
      R(ZDUAPI_GetFCAdapterDecription, 2, P, S<char>(), 256),
      // Files: a missing input file is refused before the back end.
      R(ZDUAPI_doOptionROMUpdate, 3, P, M, 0),
      R(ZDUAPI_UpdateAdapterNVRAMFromFile, 3, P, M),
      R(ZDUAPI_UpdateAdapterFirmwareTableFromFile, 3, P, M),
      R(ZDUAPI_UpdateSpecificFlashRegionFromFile, 3, P, M),
      R(ZDUAPI_UpdateAdapterMpiCfgFromDatFile, 3, P, M),
      R(ZDUAPI_UpdateAdapterPEPCfgFromFile, 3, P, M),
      R(ZDUAPI_DoGlobalNVRAMUpdateAll, 3, M),
      R(ZDUAPI_SaveAdapterSerdesRegionToFile, 15, P, T),
      R(ZDUAPI_SaveAdapterFirmwareTableToFile, 15, P, T),
      R(ZDUAPI_SaveAdapterMpiCfgToDatFile, 18, P, T),
      R(ZDUAPI_SaveSingleAdapterNVRAMToFile, 15, P, T),
      R(ZDUAPI_RestoreDefaultNVRAM, 11, P),
      R(ZDUAPI_GetHBAParamsInfo, 12, P, S<HBAParamsInfo>(), nullptr, 0),
      R(ZDUAPI_UpdateHBAParameters, 12, P, S<HBAParamsInfo>()),
      R(ZDUAPI_GetBootDeviceInfo, 12, P, S<HBAParamsInfo>(), 0),
      R(ZDUAPI_SetBootDeviceInfo, 12, P, S<HBAParamsInfo>()),
      R(ZDUAPI_LoadHBAParametersFromTemplateFile, 12, P, 0),
      R(ZDUAPI_PostVerifyHBAParameter, 12, P),
      R(ZDUAPI_GetAdapterFlashMemoBlock, 2, P, S<SFlashMemoBlock>()),
      R(ZDUAPI_GetFlashComponentVersion, 2, P, S<SFlashComponentsVersion>()),
      R(ZDUAPI_FCGetFlashImageVersion, 2, S<ZdfuVersionInfo>(), nullptr, 0),
      R(ZDUAPI_FCGetAdapterVersions, 38, P, S<ZdfuVersionInfo>()),
      R(ZDUAPI_FCGetFlashImageSupportedAdapters, 25, S<SupportedAdapterId *>(), &gSize,
        reinterpret_cast<char **>(gScratch + 64), nullptr, 0),
      R(ZDUAPI_GetFwPreloadTablesVersion, 0xFFFFFFFF, P, S<char *>(), &gSize),
      R(ZDUAPI_GetMBIVersionString, 36, P, S<char *>(), &gSize),
      R(ZDUAPI_GetLockdownStatus, 2, P, S<AdapterLockdownStatus>()),
      R(ZDUAPI_GetBfsConfigMode, 1),
      R(ZDUAPI_SetBfsConfigMode, 2, 0),
      R(ZDUAPI_FCIsConfigureToBootFromSAN, 2, P, S<uint8_t>()),
      R(ZDUAPI_IsBiosAvailableWithAdapter, 2, P, S<uint8_t>()),
      R(ZDUAPI_IsEfiAvailableWithAdapter, 2, P, S<uint8_t>()),
      R(ZDUAPI_GetNVMeBootDeviceEntries, 2, P, S<FcNVMeBootParams>()),
      R(ZDUAPI_SetNVMeBootDeviceEntries, 2, P, S<FcNVMeBootParams>()),
      R(ZDUAPI_SfpModuleFirmwareUpdate, 2, P, M, 0),
      // Port information, statistics and dumps.
      R(ZDUAPI_SDGetFwDump, kNoHandle, H, 0, S<uint8_t>(), &(gSize = 1024)),
      R(ZDUAPI_SDGetFwDump2, 12, H, 0, S<void *>(), &gSize),
      R(ZDUAPI_SDGetMPIFwDump, 36),
      // The buffer is the caller's even when the read fails.
      Row{"ZDUAPI_SDGetTraceBuffer", kNoHandle,
          [] { return Owned(ZDUAPI_SDGetTraceBuffer(H, S<void *>(), &(gSize = 1024))); }},
      R(ZDUAPI_GetVpd, kNoHandle, H, 0, S<uint8_t>(), &(gSize = 1024)),
      R(ZDUAPI_GetPortStatisticsFC, kNoHandle, H, 0, S<uint8_t>(), gScratch + 32768),
      R(ZDUAPI_GetHbaDevicePortProperty, kNoHandle, H, 0, S<HbaDevicePortProperty>()),
      R(ZDUAPI_RefreshDeviceStats, 2, P),
      R(ZDUAPI_ResetDeviceStats, 114, P),
      R(ZDUAPI_GetSFPData, 114, P, S<uint8_t>()),
      R(ZDUAPI_SaveSFPDataToFile, 114, P, T),
      R(ZDUAPI_SaveSFPDataToTextFile, 114, P, T),
      R(ZDUAPI_GetAdapterAsicBoardTemperature, 8, P, S<BoardTemperatureInfo>()),
      R(ZDUAPI_GetUUIDFromI2CVPD, 36, P, S<char *>(), &gSize),
      R(ZDUAPI_GetFWPrivateStats, 12, P, S<NamedStatEntry *>(), &gSize),
      R(ZDUAPI_ResetFECCounters, 12, P),
      R(ZDUAPI_GetPortIndex, 2, P, S<uint32_t>()),
      R(ZDUAPI_UpdatePortProperty, 2, P),
      R(ZDUAPI_IsMezzAdapter, 2, P, S<uint8_t>()),
      R(ZDUAPI_IsPortInMaintenanceMode, 2, P, S<uint8_t>()),
      R(ZDUAPI_GetFCAdapterAlias, 2, P, 0, 64, S<char>()),
      R(ZDUAPI_SetFCAdapterAlias, 2, P, 0, "catalogue"),
      R(ZDUAPI_UpdateAdapterBeaconStatus, 2, P, 1),
      R(ZDUAPI_GetAdapterBeaconStatus, 2, P, S<int32_t>()),
      // Diagnostics.
      Row{"ZDUAPI_DiagnosticsLoopBackTest", 0,
          [] { return uint64_t{ZDUAPI_DiagnosticsLoopBackTest(P, S<DiagTable>()).TestResult}; }},
      Row{"ZDUAPI_DiagnosticsReadWriteBufferTest", 0,
          [] { return uint64_t{ZDUAPI_DiagnosticsReadWriteBufferTest(P, S<DiagTable>()) != nullptr}; }},
      V(ZDUAPI_FreeRWBufferTestResultList, nullptr),
      Row{"ZDUAPI_GetLinkStatus", 0, [] { return uint64_t{ZDUAPI_GetLinkStatus(P) != nullptr}; }},
      V(ZDUAPI_FreeLinkStatusResultList, nullptr),
      Row{"ZDUAPI_ResetToDefaultSettings", 0,
          [] { return uint64_t{static_cast<uint32_t>(ZDUAPI_ResetToDefaultSettings(P, 0).TestCount)}; }},
      V(ZDUAPI_AbortDiagTest, P, 0),
      R(ZDUAPI_DiagnosticsEchoElsTest, 2, P, "1000000000000002", 1, 0, 2, S<ElsEchoTestResult>()),
      R(ZDUAPI_DiagnosticsRDPTest, 8, P, S<uint8_t>(), &(gSize = 1024)),
      R(ZDUAPI_DiagnosticsFCPingTest, 114, P, "1000000000000002", 1, 0, S<int32_t>(),
        reinterpret_cast<char *>(gScratch + 64), 256),
      R(ZDUAPI_DiagnosticsCTCommand, 8, P, "1000000000000002", 1, 0, S<int32_t>(),
        reinterpret_cast<char *>(gScratch + 64), 256, 1),
      R(ZDUAPI_CheckAdapterDPortOption, 0xFFFFFFFF, P),
      R(ZDUAPI_ConfigureAdapterDPortSettings, 12, P, 1, 0),
      Row{"ZDUAPI_DiagnosticDPortTest", 0,
          [] { return uint64_t{ZDUAPI_DiagnosticDPortTest(P, S<DPortTestResult>()).SwTestResult}; }},
      R(ZDUAPI_DiagnosticDPortTestEX, 2, P, S<DPortTestResult>()),
      R(ZDUAPI_DiagnosticDPortTestV2, 2, P, S<DPortTestResult>()),
      // Converged-adapter data, personality, events.
      Row{"ZDUAPI_GetDCBXParams", kNoHandle, [] { return Owned(ZDUAPI_GetDCBXParams(P, S<void *>(), &gSize)); }},
      R(ZDUAPI_GetMpiConfigTableParams, 8, P, S<MpiConfigTableParams>()),
      R(ZDUAPI_CheckOrviaPersonalityChangeOption, 0, P),
      R(ZDUAPI_GetPersonalityType, 8, P, S<uint8_t>()),
      R(ZDUAPI_ChangePersonalityType, 8, P, 1),
      R(ZDUAPI_GetFCoEGeneralInfo, 36, P, S<FCoEGeneralInfo>()),
      R(ZDUAPI_GetFCFPrimVLANConfig, 8, P, S<uint32_t>(), reinterpret_cast<uint8_t *>(gScratch + 64)),
      R(ZDUAPI_SetFCFPrimVLANConfig, 8, P, 5, 0),
      R(ZDUAPI_GetEDCChipsetVersion, 8, P, 0, S<char *>(), &gSize, reinterpret_cast<char **>(gScratch + 64),
        &gSize),
      R(ZDUAPI_GetAdapterEDCChipsetStatus, 8, P, 0, S<uint8_t *>(), &gSize),
      R(ZDUAPI_GetAdapterEDCSettings, 8, P, S<AdapterEDCSettings>()),
      R(ZDUAPI_RegisterAlarmNotificationCallback, 2, nullptr),
      R(ZDUAPI_UnRegisterAlarmNotificationCallback, 2, nullptr),
      // Link settings, virtual ports, targets, congestion.
      R(ZDUAPI_FCGetFECSupportInfo, 36, P, S<uint32_t>()),
      R(ZDUAPI_FCSetFECSupportInfo, 36, P, 1),
      R(ZDUAPI_FCGetBBCSupportInfo, 36, P, S<uint8_t>(), gScratch + 64),
      R(ZDUAPI_FCGetBBCSupportInfoEx, 36, P, S<uint8_t>(), gScratch + 1, gScratch + 2, gScratch + 3,
        reinterpret_cast<char *>(gScratch + 64), 256),
      R(ZDUAPI_FCSetBBCSupportInfo, 36, P, 1, 1),
      R(ZDUAPI_SDGetQoS, 2, P, S<SdQosRecord>()),
      R(ZDUAPI_SDSetQoS, 2, P, S<SdQosRecord>()),
      R(ZDUAPI_GetNumberofVirtualPortsSupported, 114, P, S<int32_t>()),
      R(ZDUAPI_CreateVirtualPort, 114, P, 1),
      R(ZDUAPI_DeleteVirtualPort, 114, P, "2000000000000009"),
      R(ZDUAPI_UpdateDiscTargetProperty, 2, P, 0),
      R(ZDUAPI_GetTargetLinkSpeed, 2, P, 0, S<int>()),
      R(ZDUAPI_SetTargetLinkSpeed, 2, P, 0, 8),
      R(ZDUAPI_SetTargetLinkSpeedToAlltargets, 2, P, 8, S<uint64_t>(), 0),
      R(ZDUAPI_GetSCMRStatisticsList, 2, P, S<ScmrStatsEntry *>()),
      R(ZDUAPI_FreeSCMRStatisticsList, 2, nullptr),
      R(ZDUAPI_SANCongMgmtResetStatistics, 2, P),
      R(ZDUAPI_GetSCMRProfile, 2, P, S<uint8_t>()),
      R(ZDUAPI_SetSCMRProfile, 2, P, S<uint8_t>()),
      R(ZDUAPI_IsHSCMFeatureEnabled, 2, P, S<uint8_t>()),
      // Lifecycle last: the tree is rebuilt and ends.
      R(ZDUAPI_RefreshData, 0),
      R(ZDUAPI_UpdateBackupAdapterList, 0),
      R(ZDUAPI_SwapBackupToMainAdapterList, 0),
      R(ZDUAPI_Uninitialize, 0),
      R(ZDUAPI_Initialize, 0, 7, nullptr),
  };
#undef P
#undef H
  // Without a profiler frame: the event poll, the no-op and the release.
  Row poll = Row{"ZDUAPI_DidConfigChange", 0, [] { return uint64_t{ZDUAPI_DidConfigChange() > 1}; }};
  Row noop = V(ZDUAPI_COMInitByAnotherModule);
  Row release = V(ZDUAPI_FreeMem, nullptr);
  for (Row *row : {&poll, &noop, &release}) {
    row->frame = false;
    rows.push_back(*row);
  }
  return rows;
}

SANDBOXED_TEST(EveryFunctionResolvesFramesItselfAndRefusesAStrangerPort) {
  ASSERT_EQ(ZDUAPI_Initialize(7, nullptr), 0u);
  ZDUAPISDMDevice *first = e2e::FindPort("10000000c9000001");
  ASSERT_NE(first, nullptr);
  // A copy of a real port whose port name matches no port.
  memcpy(&gStranger, first, sizeof gStranger);
  gStranger.DevicePortProperty[7] ^= 0xFF;
  gStranger.DeviceHandle = 0xDEAD;

  void *library = dlopen(HBA_STAGE_DIR "/lib64/libhbacore.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << dlerror();
  std::vector<Row> rows = Rows();
  // The converged counters: a port that is no converged function is not
  // applicable.
  rows.push_back(Row{"ZDUAPI_GetDCEStatistics", 36,
                     [] { return uint64_t{ZDUAPI_GetDCEStatistics(&gStranger, S<NamedStatEntry *>(), &gSize)}; }});
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NE(dlsym(library, row.name), nullptr);
    const size_t before = ReadFile(kLog).size();
    const uint64_t result = row.call();
    std::string written = ReadFile(kLog);
    // An initialisation starts a fresh log: the earlier lines are in the
    // previous one.
    if (written.size() >= before)
      written.erase(0, before);
    else
      written = ReadFile(kPreviousLog).substr(before) + written;
    if (row.expected == kFailure) {
      EXPECT_NE(result, 0u) << written;
    } else {
      EXPECT_EQ(result, row.expected) << written;
    }
    const std::string name = row.name;
    EXPECT_EQ(Occurrences(written, "PROFILER ENTER FUNCTION " + name + "\n"), row.frame ? 1u : 0u) << written;
    EXPECT_EQ(Occurrences(written, "PROFILER EXIT FUNCTION " + name + " "), row.frame ? 1u : 0u) << written;
    EXPECT_EQ(written.find("PROFILER ERROR"), std::string::npos) << written;
    if (row.expected == 3) {
      EXPECT_EQ(written.find("Before calling"), std::string::npos) << written;
    }
  }
  dlclose(library);
  ZDUAPI_Uninitialize();
}

// Alarms: one callback registered twice, around another one's removal,
// hears each alarm of the port's queued events once.
std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> gHeard;
void Hear(uint32_t instance, uint32_t type, uint32_t status, const char *) {
  gHeard.emplace_back(instance, type, status);
}
void Other(uint32_t, uint32_t, uint32_t, const char *) {}

SANDBOXED_TEST(AlarmsFromAPortWithEventsReachACallbackOnce) {
  ASSERT_EQ(ZDUAPI_Initialize(0, nullptr), 0u);
  EXPECT_EQ(ZDUAPI_RegisterAlarmNotificationCallback(Other), 0u);
  EXPECT_EQ(ZDUAPI_RegisterAlarmNotificationCallback(Hear), 0u);
  EXPECT_EQ(ZDUAPI_UnRegisterAlarmNotificationCallback(Other), 0u);
  EXPECT_EQ(ZDUAPI_RegisterAlarmNotificationCallback(Hear), 0u);
  EXPECT_EQ(ZDUAPI_UnRegisterAlarmNotificationCallback(Other), 2u);
  // Port A/0 has lost and regained its link: one alarm, and the database
  // needs a rebuild.
  EXPECT_EQ(ZDUAPI_DidConfigChange(), 1u);
  // Port A/0 (instance 0): link up after the link went down, the
  // notification pending.
  const std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> once = {{0, 0, 0x8008}};
  EXPECT_EQ(gHeard, once);
  gHeard.clear();
  EXPECT_EQ(ZDUAPI_RefreshData(), 0u);
  EXPECT_EQ(ZDUAPI_DidConfigChange(), 0u) << "the queue is empty now";
  EXPECT_TRUE(gHeard.empty());
  EXPECT_EQ(ZDUAPI_UnRegisterAlarmNotificationCallback(Hear), 0u);
  EXPECT_EQ(ZDUAPI_UnRegisterAlarmNotificationCallback(Hear), 2u);
  ZDUAPI_Uninitialize();
}

// Host and system information against the sandbox's own kernel names.
SANDBOXED_TEST(HostAndSystemInformation) {
  ASSERT_EQ(ZDUAPI_Initialize(0, nullptr), 0u);
  struct utsname names;
  ASSERT_EQ(uname(&names), 0);
  ZDUAPI_HOST_INFO host;
  memset(&host, 0xEE, sizeof host);
  ASSERT_EQ(ZDUAPI_GetHostInfo(&host), 0u);
  EXPECT_STREQ(host.HostName, names.nodename);
  EXPECT_STREQ(host.OSRelease, names.release);
  EXPECT_EQ(host.HostNameCrc, crc32(0xFFFFFFFFu, reinterpret_cast<const uint8_t *>(names.nodename),
                                    strlen(names.nodename)));
  EXPECT_EQ(host.Valid, 1u);
  for (uint8_t b : host.Reserved) EXPECT_EQ(b, 0xEE) << "the leading area is not written";

  ZDUAPI_SYSTEM_INFO system;
  memset(&system, 0xEE, sizeof system);
  ASSERT_EQ(ZDUAPI_GetSystemInfo(&system), 0u);
  unsigned major = 0, minor = 0;
  ASSERT_EQ(sscanf(names.release, "%u.%u", &major, &minor), 2);
  EXPECT_EQ(system.OperatingSystem, 3u);
  EXPECT_EQ(system.Architecture, strstr(names.machine, "x86_64") ? 1u : 0xEEEEu);
  EXPECT_EQ(system.Linux.ProductType, 3u);
  EXPECT_EQ(system.Linux.MajorVersion, major);
  EXPECT_EQ(system.Linux.MinorVersion, minor);
  ZDUAPI_Uninitialize();
}

// The OS name from the distribution's release files of the sandbox's /etc,
// else from the kernel names; the size asked for always holds the text.
void PutEtcFile(const char *path, const char *text) {
  unlink(path);
  if (!text) return;
  FILE *f = fopen(path, "w");
  ASSERT_NE(f, nullptr) << path;
  fputs(text, f);
  fclose(f);
}

SANDBOXED_TEST(OsNameFromReleaseFiles) {
  struct utsname names;
  ASSERT_EQ(uname(&names), 0);
  const std::string machine = names.machine;
  const std::string kernel = std::string(names.nodename) + names.sysname + names.release + " " + machine;
  struct Case {
    const char *suse, *redhat;
    std::string text;
  } cases[] = {
      {"SUSE Linux Enterprise Server 15", nullptr, "Linux - SUSE Linux Enterprise Server 15 " + machine},
      {nullptr, "Red Hat Enterprise Linux release 8.6 (Ootpa)\n",
       "Linux - Red Hat Enterprise Linux release 8.6  " + machine},
      {"openSUSE 42.3\nVERSION = 42.3\n", "Fedora release 38\n", "Linux - openSUSE 42.3 " + machine},
      {nullptr, nullptr, kernel},
      // An empty release file tells nothing: the kernel names answer.
      {"", "Fedora release 38\n", kernel},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    PutEtcFile("/etc/SuSE-release", c.suse);
    PutEtcFile("/etc/redhat-release", c.redhat);
    int64_t size = 0;
    ASSERT_EQ(ZDUAPI_GetOSName(nullptr, &size), 4u);
    const bool fromFile = c.text != kernel;
    const int64_t needed = fromFile ? static_cast<int64_t>(c.text.size()) + 1
                                    : static_cast<int64_t>(c.text.size()) + 4;
    EXPECT_EQ(size, needed);
    // One byte short: refused, nothing written.
    std::vector<char> buffer(static_cast<size_t>(needed) + 8, 'Z');
    size = needed - 1;
    EXPECT_EQ(ZDUAPI_GetOSName(buffer.data(), &size), 4u);
    EXPECT_EQ(size, needed);
    EXPECT_EQ(buffer[0], 'Z');
    EXPECT_EQ(ZDUAPI_GetOSName(buffer.data(), &size), 0u);
    EXPECT_EQ(std::string(buffer.data()), c.text);
    // The whole size given is cleared, nothing beyond it touched.
    for (int64_t i = static_cast<int64_t>(c.text.size()); i < needed; ++i) EXPECT_EQ(buffer[i], '\0');
    EXPECT_EQ(buffer[needed], 'Z');
  }
}

// The key-value reader over one file of the test's own.
TEST(Catalogue, ReadKeyValueTable) {
  const std::string path = std::string(HBA_SANDBOX_WORK) + "/read-key-value.conf";
  mkdir(HBA_SANDBOX_WORK, 0755);
  // A line longer than 127 characters whose tail looks like a line itself.
  const std::string longLine = "filler=" + std::string(120, 'x') + "tail=wrong\n";
  const std::string edge = "edge=" + std::string(122, 'y');  // 127 characters
  {
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(("# commented=yes\n\n   \n  Speed = 16 # gigabits\nNAME=first second\n" + longLine + edge +
           "\nhost: alpha#beta\nno separator here\nlast=end")
              .c_str(),
          f);
    fclose(f);
  }
  struct Case {
    const char *key;
    uint32_t size;
    char separator;
    uint32_t status;
    std::string value;
  } cases[] = {
      {"speed", 64, '=', 1, "16"},          // the key's case is ignored; value up to a blank
      {"SPEED", 2, '=', 1, "1"},            // at most size bytes with the terminator
      {"name", 64, '=', 1, "first"},
      {"commented", 64, '=', 0, "-"},       // a comment line
      {"# commented", 64, '=', 0, "-"},
      {"filler", 64, '=', 0, "-"},          // the long line is skipped whole...
      {"tail", 64, '=', 0, "-"},            // ...its tail is no line of its own
      {"edge", 200, '=', 1, std::string(122, 'y')},
      {"host", 64, ':', 1, "alpha"},        // value up to a "#"
      {"last", 64, '=', 1, "end"},          // the last line without its end
      {"missing", 64, '=', 0, "-"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    char value[256] = "-";
    EXPECT_EQ(ReadKeyValue(path.c_str(), c.key, value, c.size, c.separator), c.status);
    EXPECT_EQ(std::string(value), c.value);
  }
  char value[8];
  EXPECT_EQ(ReadKeyValue(nullptr, "a", value, 8, '='), 0xFFFFFFFFu);
  EXPECT_EQ(ReadKeyValue(path.c_str(), nullptr, value, 8, '='), 0xFFFFFFFFu);
  EXPECT_EQ(ReadKeyValue(path.c_str(), "a", nullptr, 8, '='), 0xFFFFFFFFu);
  EXPECT_EQ(ReadKeyValue((path + ".none").c_str(), "a", value, 8, '='), 0xFFFFFFFEu);
}

}  // namespace
