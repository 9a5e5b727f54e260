// The engine's side of the HBA parameters on ports of the simulated host:
// the user edit's rules per chip family, the parameter and NVMe host
// displays, the changes of one or every port, the restore from the
// installation's data file, the EDC and D-Port displays, the global NVRAM
// update and the NVRAM defaults the simulated flash holds.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/AdapterList.h"
#include "core/CoreConsole.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "core/SupportedAdapters.h"
#include "nvram/AdapterNvramSet.h"
#include "nvram/GlobalNvramUpdate.h"
#include "nvram/HbaParams.h"
#include "nvram/HbaParamsDisplay.h"
#include "nvram/NvramOptions.h"
#include "nvram/NvramRestore.h"
#include "nvram/RebootFlag.h"
#include "nvram/UserNvramConfig.h"
#include "nvram/UserParamTables.h"
#include "nvram/XmlHbaParams.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/nvram/standin_port.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"
#include "zduapi/src/zduapi.h"

namespace {

std::vector<std::string> gLines;
void Collect(const char *text) { gLines.push_back(text); }

// In instance order: A/0, A/1 a two-port 32 Gb family-25 adapter; B/0,
// B/1 two 8 Gb family-12 ports; E/0 the 8 Gb board with the switchable
// EDC; H/0 a 2 Gb family-2 port; Z/0 a 64 Gb port; L/0 a low-end PCI
// Express part; M/0 a family-25 port in maintenance mode; O/0 a 16 Gb
// family-24 port.
const char kFleet[] = R"(
[adapter A]
device = 0x2261
subsystem = 0x0432
serial = ASER01
[port A/0]
[port A/1]
[adapter B]
device = 0x2532
subsystem = 0x0412
serial = BSER01
[port B/0]
[port B/1]
[adapter E]
device = 0x2532
subsystem = 0x0176
[adapter H]
device = 0x2300
[adapter Z]
device = 0x2081
subsystem = 0x0464
[adapter L]
device = 0x5432
[adapter M]
device = 0x2261
subsystem = 0x0432
[port M/0]
driver_status_flags = 1
[adapter O]
device = 0x2031
subsystem = 0x0416
)";

enum Port { A0, A1, B0, B1, E0, H0, Z0, L0, M0, O0, kPorts };

class EngineNvram : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(HBA_SANDBOX_WORK) + "/engine-nvram-" + info->name();
    zarudevo_test::useFreshHost(dir_, fleet());
    // An installation whose supported-adapter list has every board of the
    // host, and the series default data files.
    install_ = dir_ + "/inst";
    hbatest::runCommand({"/bin/mkdir", "-p", install_ + "/data"});
    const std::string data = std::string(HBA_SOURCE_DIR) + "/data/";
    for (const char *name : {"default_nvram71.dat", "default_nvram41fc.dat"})
      hbatest::runCommand({"/bin/cp", data + name, install_ + "/data/"});
    {
      std::ifstream in(data + "adapters_adapter_provider.properties");
      std::ofstream out(install_ + "/data/adapters_adapter_provider.properties");
      out << in.rdbuf() << "0x0176,0x1D7A,VCX2532,HX0842 8Gb FC Adapter,TRUE,FALSE,FALSE\n"
          << "0x0400,0x1D7A,VCX2300,HX0212 2Gb FC Adapter,TRUE,FALSE,FALSE\n";
    }
    PADMSetInstallationDir(install_.c_str(), static_cast<int>(install_.size() + 1));
    InitDeviceList();
    ASSERT_EQ(CoreInitializeDevices(), 0u);
    g_myDeviceList = *GetDeviceList();
    ASSERT_EQ(g_myDeviceList.count, ports());
    BuildAdapterEntryList(g_myDeviceList.head);
    OSSInitCriticalSection();
    SetNoRebootRequired(1);
    bXmlOutPut = 0;
    InitializeParamTable();
    gLines.clear();
    CoreSetPrintSink(Collect);
  }
  void TearDown() override {
    CoreSetPrintSink(nullptr);
    bXmlOutPut = 0;
    InitializeParamTable();
    PADMSetInstallationDir("", 1);
    RemoveAllAdaptersFromAdapterList();
    memset(&g_myDeviceList, 0, sizeof g_myDeviceList);
    RemoveAllDevicesFromDeviceList();
    OSSDeleteCriticalSection();
    zarudevo_test::forgetHost();
  }
  virtual const char *fleet() const { return kFleet; }
  virtual uint32_t ports() const { return kPorts; }
  static SDMDevice *dev(Port p) {
    SDMDevice *d = GetDeviceList()->head;
    for (int i = 0; d && i < p; ++i) d = d->next;
    return d;
  }
  static HBAParamsInfo params(Port p) {
    HBAParamsInfo r;
    memset(&r, 0, sizeof r);
    EXPECT_EQ(GetHBAParamsInfo(dev(p), &r, nullptr, 1), 0);
    return r;
  }
  static std::vector<uint8_t> nvram(Port p) {
    std::vector<uint8_t> b(512, 0);
    EXPECT_EQ(SDGetNVRam(dev(p)->DeviceHandle, 0, SD_NVRAM_CURRENT, b.data(), HbaNvramSize(dev(p))), 0u);
    return b;
  }
  static uint32_t var(Port p, uint32_t id) { return SDGetVariableValue(dev(p)->DeviceHandle, nvram(p).data(), id); }
  static std::vector<uint8_t> region(Port p, uint32_t code, uint32_t size) {
    std::vector<uint8_t> b(size, 0);
    EXPECT_EQ(SDGetOptionRomEx(dev(p)->DeviceHandle, 0, b.data(), size, code), 0u) << std::hex << code;
    return b;
  }
  static void fault(size_t adapter, size_t port, const char *call, uint32_t status, uint32_t passes = 0) {
    nvramtest::ScriptFault(adapter, port, call, status, 1, passes);
  }
  static std::string printed() {
    std::string all;
    for (const std::string &l : gLines) all += l + "\n";
    return all;
  }
  std::string dir_, install_;
};

TEST_F(EngineNvram, UserEditRulesPerChipFamily) {
  using Rows = std::vector<std::pair<const char *, int>>;
  struct Case {
    Port port;
    Rows rows;
    int32_t status;
    const char *message;             // a part of the one message printed, "" for none
    uint32_t HBAParamsInfo::*member;  // checked when set, else the record stays as read
    uint32_t want;
  } cases[] = {
      {A0, {}, 0, "", nullptr, 0},
      {A0, {{"ExecutionThrottle", 32}}, 60, "Invalid HBA parameter setting for HBA 0 (", nullptr, 0},
      {A0, {{"LoginRetryCount", 20}}, 0, "", &HBAParamsInfo::LoginRetryCount, 20},
      // Not permitted on the oldest families: skipped, or the walk ends.
      {H0, {{"DescendingLoopIDSearch", 1}}, 0, "", nullptr, 0},
      {H0, {{"FrameSize", 1024}, {"DescendingLoopIDSearch", 1}}, 0, "", &HBAParamsInfo::FrameSize, 1024},
      {H0, {{"OperationMode", 5}}, 65, "Change is not permitted!", nullptr, 0},
      {H0, {{"FrameSize", 1024}, {"OperationMode", 5}}, 0, "", &HBAParamsInfo::OperationMode, 0},
      // Loop only refuses the fast rates.
      {O0, {{"DataRate", 5}, {"ConnectionOption", 0}}, 60, "Data Rate of 16Gbit/s is not supported!", nullptr, 0},
      {A0, {{"ConnectionOption", 0}, {"DataRate", 5}}, 60, "Data Rate of 16Gbit/s", nullptr, 0},
      {A0, {{"DataRate", 5}, {"ConnectionOption", 1}}, 0, "", &HBAParamsInfo::DataRate, 5},
      // The factory setting (loop preferred) takes every rate.
      {A0, {{"DataRate", 5}}, 0, "", &HBAParamsInfo::DataRate, 5},
      {A0, {{"ConnectionOption", 0}}, 0, "", &HBAParamsInfo::ConnetionOptions, 0},
      // The driver reports 4, 8 and 16 Gb/s: 32 Gb/s is no rate of this port.
      {A0, {{"DataRate", 6}}, 60, "(DataRate=6)!", nullptr, 0},
      {O0, {{"DataRate", 6}}, 60, "Invalid HBA parameter setting", nullptr, 0},
      {B0, {{"DataRate", 4}}, 0, "", &HBAParamsInfo::DataRate, 4},
      {B0, {{"DataRate", 0}}, 60, "(DataRate=0)!", nullptr, 0},
      {H0, {{"DataRate", 2}}, 0, "", &HBAParamsInfo::DataRate, 2},
      {A0, {{"HardLoopID", 5}}, 60, "hard loop ID option is disabled", nullptr, 0},
      {A0, {{"EnableHardLoopID", 1}, {"HardLoopID", 5}}, 0, "", &HBAParamsInfo::HardLoopId, 5},
      {A0, {{"FrameSize", 4096}}, 60, "(FrameSize=4096)!", nullptr, 0},
      {A0, {{"EnableExtendedLogging", 1}}, 60, "is only available with 2G HBAs!", nullptr, 0},
      {A0, {{"LinkDownError", 1}}, 60, "HBA parameter LinkDownError is not supported with HBA 0 (", nullptr, 0},
      // The interrupt delay follows the (edited) operation mode.
      {A0, {{"OperationMode", 0}, {"InterruptDelayTimer", 3}}, 60, "with current Operation Mode set to 0", nullptr, 0},
      {A0, {{"OperationMode", 6}, {"InterruptDelayTimer", 3}}, 0, "", &HBAParamsInfo::InterruptDelayTimer, 3},
      // The BIOS row names the BIOS as enabled.
      {A0, {{"EnableBIOS", 1}}, 0, "", &HBAParamsInfo::DisableBIOS, 0},
      {A0, {{"EnableBIOS", 0}}, 0, "", &HBAParamsInfo::DisableBIOS, 1},
      {L0, {{"EnableBIOS", 0}}, 0, "", &HBAParamsInfo::DisableBIOS, 1},
      {A0, {{"EnableHSCM", 1}}, 0, "", &HBAParamsInfo::DisableSCM, 0},
      {A0, {{"EnableHSCM", 0}}, 0, "", &HBAParamsInfo::DisableSCM, 1},
      {B0, {{"EnableHSCM", 0}}, 0, "", nullptr, 0},
      {A0, {{"EnableFCTape", 1}}, 0, "", &HBAParamsInfo::EnableFibreChannelConfirm, 1},
      // The low-end parts take three rows only.
      {L0, {{"LoginRetryCount", 5}}, 65, "Unable to apply new settings to HBA HBA 7 (", nullptr, 0},
      {L0, {{"EnableBIOS", 1}, {"LoginRetryCount", 5}}, 0, "", &HBAParamsInfo::LoginRetryCount, 8},
      {A0, {{"VirtualLane", 1}}, 65, "Virtual lane feature is unsupported with HBA 0 (", nullptr, 0},
      {A0, {{"LoginRetryCount", 9}, {"VirtualLane", 1}}, 0, "", &HBAParamsInfo::LoginRetryCount, 9},
      {O0, {{"EnableDPort", 1}}, 0, "", &HBAParamsInfo::EnableDPort, 1},
      {B0, {{"EnableDPort", 1}}, 0, "", nullptr, 0},
  };
  for (const Case &c : cases) {
    std::string label = std::to_string(c.port);
    InitializeParamTable();
    for (const auto &row : c.rows) {
      AddUserNVRAMConfig(row.first, row.second);
      label += std::string(" ") + row.first + "=" + std::to_string(row.second);
    }
    const HBAParamsInfo before = params(c.port);
    HBAParamsInfo r = before;
    gLines.clear();
    EXPECT_EQ(UpdateUserNVRAMConfig(dev(c.port), &r, 39), c.status) << label;
    if (*c.message) {
      ASSERT_EQ(gLines.size(), 1u) << label;
      EXPECT_NE(gLines[0].find(c.message), std::string::npos) << label << ": " << gLines[0];
    } else {
      EXPECT_TRUE(gLines.empty()) << label << ": " << printed();
    }
    if (c.member)
      EXPECT_EQ(r.*c.member, c.want) << label;
    else
      EXPECT_EQ(memcmp(&r, &before, sizeof r), 0) << label;
  }
  // The port-disable row reaches its member; the boot rows ask for a reboot.
  InitializeParamTable();
  AddUserNVRAMConfig("PortDisable", 1);
  AddUserNVRAMConfig("EnableSelectableBoot", 1);
  HBAParamsInfo r = params(A0);
  EXPECT_EQ(UpdateUserNVRAMConfig(dev(A0), &r, 39), 0);
  EXPECT_EQ(r.PortDisableState, 1);
  EXPECT_EQ(r.EnableSelectableBoot, 1u);
  EXPECT_EQ(IsNoRebootRequired(), 0);
  EXPECT_EQ(UpdateUserNVRAMConfig(nullptr, &r, 39), 8);
}

TEST_F(EngineNvram, SetAdapterNvramWritesOnlyAcceptedValues) {
  AddUserNVRAMConfig("LoginRetryCount", 21);
  AddUserNVRAMConfig("EnableBIOS", 1);
  EXPECT_EQ(SetAdapterNVRAM(dev(A0), 1), 0);
  EXPECT_EQ(var(A0, NVRAMVarLoginRetryCount), 21u);
  EXPECT_EQ(var(A0, NVRAMVarDisableBIOS), 0u);
  ASSERT_FALSE(gLines.empty());
  EXPECT_EQ(gLines.back(), "HBA Parameters update complete. Changes have been saved to HBA 0.\n");
  // A refused value writes nothing; maintenance mode, a missing port.
  AddUserNVRAMConfig("ExecutionThrottle", 16);
  const std::vector<uint8_t> before = nvram(A0);
  EXPECT_EQ(SetAdapterNVRAM(dev(A0), 1), 60);
  EXPECT_EQ(nvram(A0), before);
  EXPECT_EQ(SetAdapterNVRAM(dev(M0), 1), 66);
  EXPECT_EQ(SetAdapterNVRAM(nullptr, 1), 8);
  // A failed update and a failed read.
  fault(0, 0, "SDUpdateNVRam", 0x20000001);
  InitializeParamTable();
  AddUserNVRAMConfig("LoginRetryCount", 22);
  EXPECT_EQ(SetAdapterNVRAM(dev(A0), 1), 82);
  EXPECT_EQ(var(A0, NVRAMVarLoginRetryCount), 21u);
  fault(0, 0, "SDGetNVRam", 0x20000001);
  EXPECT_EQ(SetAdapterNVRAM(dev(A0), 1), 81);
}

// Every NVRAM read of one port's change failing in turn: an answer of
// success is what the adapter holds when read again, a failure leaves the
// old value (a change stored and read back badly is a stored change).
TEST_F(EngineNvram, AFailedReadOfTheChangeAnswersWhatIsStored) {
  bool lastRead = false;
  for (uint32_t passes = 0; passes < 16 && !lastRead; ++passes) {
    SCOPED_TRACE(testing::Message() << "read " << passes);
    const uint32_t before = var(A0, NVRAMVarLoginRetryCount);
    const uint32_t asked = before == 10 + passes ? 30 + passes : 10 + passes;
    InitializeParamTable();
    AddUserNVRAMConfig("LoginRetryCount", static_cast<int32_t>(asked));
    gLines.clear();
    fault(0, 0, "SDGetNVRam", 0x20000001, passes);
    const int32_t st = SetAdapterNVRAM(dev(A0), 1);
    // A script left unanswered: every read of the change has failed once.
    lastRead = nvramtest::DropFaults(0, 0, "SDGetNVRam");
    const uint32_t after = var(A0, NVRAMVarLoginRetryCount);
    ASSERT_FALSE(gLines.empty());
    if (st == 0) {
      EXPECT_EQ(after, asked) << "answered success, not stored";
      EXPECT_EQ(gLines.back().rfind("HBA Parameters update complete. Changes have been saved to HBA 0", 0), 0u)
          << gLines.back();
      EXPECT_EQ(SDGetVariableValue(dev(A0)->DeviceHandle, dev(A0)->DeviceCurrentNVRAM, NVRAMVarLoginRetryCount),
                asked)
          << "the library's image is the one stored";
    } else {
      EXPECT_EQ(after, before) << "answered " << st << " over a stored change";
      EXPECT_TRUE(st == 81 || st == 82) << st;
    }
  }
  EXPECT_TRUE(lastRead) << "more reads than tried";
}

TEST_F(EngineNvram, SetAllAdapterNvramSkipsRefusedPorts) {
  // The throttle is refused on families 24, 25 and 27 and taken elsewhere:
  // the refusing ports are skipped silently and the result is 0.
  AddUserNVRAMConfig("ExecutionThrottle", 64);
  bXmlOutPut = 1;
  EXPECT_EQ(SetAllAdapterNVRAM(1), 0);
  bXmlOutPut = 0;
  EXPECT_NE(printed().find("<Status> 0 </Status>"), std::string::npos) << printed();
  EXPECT_EQ(var(B0, NVRAMVarExecutionThrottle), 64u);
  EXPECT_EQ(var(B1, NVRAMVarExecutionThrottle), 64u);
  EXPECT_NE(var(A0, NVRAMVarExecutionThrottle), 64u);
  // A failed update is the result, and the XML status counts the ports.
  fault(1, 1, "SDUpdateNVRam", 0x20000001);
  InitializeParamTable();
  AddUserNVRAMConfig("LoginRetryCount", 12);
  gLines.clear();
  bXmlOutPut = 1;
  EXPECT_EQ(SetAllAdapterNVRAM(1), 82);
  bXmlOutPut = 0;
  EXPECT_NE(printed().find("Unable to update all HBA ports ("), std::string::npos) << printed();
  EXPECT_EQ(var(B0, NVRAMVarLoginRetryCount), 12u);
  EXPECT_NE(var(B1, NVRAMVarLoginRetryCount), 12u);
}

TEST_F(EngineNvram, ParameterDisplays) {
  // The lines of a family-25 port after its header block.
  const HBAParamsInfo a = params(A0);
  PrintHBAParamsInfo(dev(A0), &a, 1);
  ASSERT_GT(gLines.size(), 4u);
  const std::vector<std::string> body(gLines.begin() + 4, gLines.end());
  const std::vector<std::string> want = {
      "Connection Options             : 2 - Loop Preferred, Otherwise Point-to-Point",
      "Data Rate                      : Auto",
      "Frame Size                     : 2048",
      "Hard Loop ID                   : 0",
      "Loop Reset Delay (seconds)     : 0",
      "Host Adapter BIOS              : Enabled",
      "Enable Hard Loop ID            : Disabled",
      "FC Tape Support                : Disabled",
      "Operation Mode                 : 0 - Interrupt for every I/O completion",
      "Interrupt Delay Timer (100us)  : 0",
      "Execution Throttle             : 65535",
      "Login Retry Count              : 8",
      "Port Down Retry Count          : 0",
      "LIP Full Login                 : Disabled",
      "Link Down Timeout (seconds)    : 30",
      "Target Reset                   : Disabled",
      "LUNs Per Target                : 0",
      "LR Extended Credits            : Disabled",
      "Fabric Assigned WWN            : Disabled",
      "Prefer FCP Support             : 0 - Login to NVMe LUNs, ignore FCP LUNs behind the same storage",
      "HSCM Support                   : Enabled",
  };
  EXPECT_EQ(body, want) << printed();

  // Statuses of the port lookups and of a failed read.
  EXPECT_EQ(DisplayHBAParamsInfoByDevNum(1), 0);
  EXPECT_EQ(DisplayHBAParamsInfoByDevNum(99), 8);
  uint8_t none[8] = {0x99, 0, 0, 0, 0, 0, 0, 1};
  gLines.clear();
  EXPECT_EQ(DisplayHBAParamsInfoByDevWWPN(none), 8);
  EXPECT_EQ(gLines, std::vector<std::string>{"Adapter not found (WWPN=99:00:00:00:00:00:00:01)!"});
  EXPECT_EQ(DisplayHBAParamsInfoByDevWWPN(dev(B1)->DevicePortProperty), 0);
  fault(1, 1, "SDGetNVRam", 0x20000001);
  EXPECT_EQ(DisplayHBAParamsInfoByDevWWPN(dev(B1)->DevicePortProperty), 81);
  // Every port: a failed read is reported and the walk goes on.
  fault(0, 0, "SDGetNVRam", 0x20000001);
  gLines.clear();
  bXmlOutPut = 1;
  EXPECT_EQ(DisplayAllHBAParamsInfo(0, nullptr), 81);
  bXmlOutPut = 0;
  const std::string doc = printed();
  EXPECT_NE(doc.find("Warning: Command completed with errors"), std::string::npos);
  size_t params = 0;
  for (size_t at = doc.find("<Param "); at != std::string::npos; at = doc.find("<Param ", at + 1)) ++params;
  EXPECT_EQ(params, static_cast<size_t>(kPorts - 1)) << doc;
}

TEST_F(EngineNvram, NvmeHostIdentity) {
  uint8_t info[512] = {0};
  ASSERT_EQ(SDGetNVMeHostInfo(dev(Z0)->DeviceHandle, 0, info, sizeof info), 0u);
  EXPECT_EQ(DisplayNVMeHostInfo(dev(Z0), 3), 0);
  ASSERT_EQ(gLines.size(), 2u);
  EXPECT_EQ(gLines[0], "Host NQN       : " + std::string(reinterpret_cast<const char *>(info + 16)));
  EXPECT_EQ(gLines[1], "Host ID        : " + zarudevo_test::hex(info, 16));
  EXPECT_EQ(gLines[0].compare(0, 21, "Host NQN       : nqn."), 0) << gLines[0];
  fault(4, 0, "SDGetNVMeHostInfo", 0x20000001);
  gLines.clear();
  EXPECT_EQ(DisplayNVMeHostInfo(dev(Z0), 3), 8);
  EXPECT_EQ(gLines, (std::vector<std::string>{"Host NQN       : N/A", "Host ID        : " + std::string(32, '0')}));
}

TEST_F(EngineNvram, XmlParameterElement) {
  const HBAParamsInfo a = params(A0);
  EXPECT_EQ(XML_EmitHbaParametersSettingInfo(dev(A0), &a, 1, 0, 0), 0);
  const std::vector<std::string> want = {
      "<Param ", "ConnectionOption=\"2\"", "DataRate=\"2\"", "FrameSize=\"2048\"", "HardLoopID=\"0\"",
      "LoopResetDelay=\"0\"", "EnableHostAdapterBIOS=\"1\"", "EnableHardLoopId=\"0\"", "FibreChannelTapeSupport=\"0\"",
      "OperationMode=\"0\"", "IntDelayTimer=\"0\"", "ExecutionThrottle=\"65535\"", "LoginRetryCount=\"8\"",
      "PortDownRetryCount=\"0\"", "EnableLipFulllogin=\"0\"", "LinkDownTimeout=\"30\"", "EnableTargetReset=\"0\"",
      "LUNsPerTarget=\"0\"", "EnableLR=\"0\"", "EnableDistanceSupport=\"0\"", "EnableFabricAssignedWWN=\"0\"",
      "PreferFCP=\"0\"", "HSCMSupport=\"1\"", "VirtualLane=\"N/A\"", " />"};
  EXPECT_EQ(gLines, want);
  // Family 24: no throttle in format 1, but in format 2; PreferFCP N/A.
  const HBAParamsInfo o = params(O0);
  gLines.clear();
  XML_EmitHbaParametersSettingInfo(dev(O0), &o, 1, 0, 0);
  EXPECT_EQ(printed().find("ExecutionThrottle"), std::string::npos);
  EXPECT_NE(printed().find("PreferFCP=\"N/A\""), std::string::npos);
  gLines.clear();
  XML_2_EmitHbaParametersSettingInfo(dev(O0), &o, 1, 0, 0);
  EXPECT_NE(printed().find("ExecutionThrottle"), std::string::npos);
  EXPECT_EQ(printed().find("HSCMSupport"), std::string::npos);
  EXPECT_EQ(XML_EmitHbaParametersSettingInfo(nullptr, &o, 1, 1, 1), 8);
}

TEST_F(EngineNvram, LoadDefaultFromDataFile) {
  char path[512];
  // The series default of the 8 Gb family carries this board's ids.
  AddUserNVRAMConfig("LoginRetryCount", 3);
  ASSERT_EQ(SetAdapterNVRAM(dev(B0), 1), 0);
  ASSERT_EQ(var(B0, NVRAMVarLoginRetryCount), 3u);
  EXPECT_EQ(LoadNVRAMDefaultToSpecificHBA(dev(B0), path, sizeof path), 0);
  EXPECT_EQ(std::string(path), install_ + "/data/default_nvram71.dat");
  EXPECT_NE(var(B0, NVRAMVarLoginRetryCount), 3u);
  // The series default is taken whatever board ids it carries.
  EXPECT_EQ(LoadNVRAMDefaultToSpecificHBA(dev(Z0), path, sizeof path), 0);
  EXPECT_EQ(std::string(path), install_ + "/data/default_nvram41fc.dat");
  // No data file for the series: 1, nothing written.
  const std::vector<uint8_t> before = nvram(H0);
  EXPECT_EQ(LoadNVRAMDefaultToSpecificHBA(dev(H0), path, sizeof path), 1);
  EXPECT_EQ(nvram(H0), before);
  EXPECT_EQ(LoadNVRAMDefaultToSpecificHBA(nullptr, path, sizeof path), 8);
}

TEST_F(EngineNvram, EdcDisplays) {
  // The default global region of the EDC board: EDC1 running.
  EXPECT_EQ(DisplayAdapterEDCSettings(dev(E0), 1, 1), 0);
  const std::vector<std::string> tail(gLines.end() - 11, gLines.end());
  const std::string rule(28, '-');
  EXPECT_EQ(tail, (std::vector<std::string>{"Configured EDC Setting:", rule, "Zendar or Cisco IO Module", rule,
                                            "Running EDC Setting:", rule, "Zendar or Cisco IO Module", rule,
                                            "Status Summary:", rule, "Zendar or Cisco IO Module is running."}));
  // XML: configured and running inside the port's element, "OK".
  gLines.clear();
  bXmlOutPut = 1;
  EXPECT_EQ(DisplayAdapterEDCSettings(dev(E0), 1, 1), 0);
  std::string doc = printed();
  EXPECT_NE(doc.find("\t\t<Configured>\n\t\t\t<EDCSetting>Zendar or Cisco IO Module</EDCSetting>\n\t\t</Configured>\n"
                     "\t\t<Running>\n\t\t\t<EDCSetting>Zendar or Cisco IO Module</EDCSetting>\n\t\t</Running>\n"
                     "\t\t<StatusSummary>OK</StatusSummary>\n\t</HBA>\n"),
            std::string::npos)
      << doc;
  EXPECT_NE(doc.find("<Status> 0 </Status>"), std::string::npos);
  // A failing summary: the text without its closing mark, an error status.
  AdapterEDCSettings s = {1, 0, 1, 0};
  gLines.clear();
  EXPECT_EQ(XML_DisplayEDCSettings(dev(E0), &s, 1, 1), 446);
  doc = printed();
  EXPECT_NE(doc.find("<StatusSummary>Invalid configuration. Please run the appropriate EDC update package</StatusSummary>"),
            std::string::npos)
      << doc;
  EXPECT_NE(doc.find("<Status> 1 </Status>"), std::string::npos);
  bXmlOutPut = 0;
  // All ports: one board with the EDC, its result; a failed read 442;
  // refusals of the single display.
  EXPECT_EQ(DisplayAllAdapterEDCSettings(), 0);
  EXPECT_EQ(DisplayAdapterEDCSettings(dev(B0), 0, 0), 7);
  fault(2, 0, "SDGetOptionRomEx", 0x20000001);
  gLines.clear();
  EXPECT_EQ(DisplayAllAdapterEDCSettings(), 442);
  EXPECT_EQ(gLines.back(), "Unable to query all adapters (0 of 9)");
}

TEST_F(EngineNvram, DPortDisplay) {
  ASSERT_EQ(ConfigureAdapterDPortSettings(dev(A1), 1, 0), 0);
  gLines.clear();
  EXPECT_EQ(DisplayAdapterDPortCfgInfo(dev(A0), 1), 0);
  const std::string rule(27, '-');
  ASSERT_EQ(gLines.size(), 14u) << printed();
  EXPECT_EQ(gLines[0], rule);
  EXPECT_EQ(gLines[1].compare(gLines[1].size() - 13, 13, " (SN ASER01) "), 0) << gLines[1];
  EXPECT_EQ(gLines[3], "=======");
  EXPECT_EQ(gLines[6], "DPort  : Disable");
  EXPECT_EQ(gLines[13], "DPort  : Enable");
  // One port whose read fails: 81; families without the option: 7.
  fault(0, 0, "SDGetNVRam", 0x20000001);
  EXPECT_EQ(DisplayAdapterDPortCfgInfo(dev(A0), 0), 81);
  EXPECT_EQ(DisplayAdapterDPortCfgInfo(dev(B0), 0), 7);
}

// Two ports of an 8 Gb board, a 32 Gb port the global update leaves alone,
// and an 8 Gb port whose region write takes effect at the next reboot.
class GlobalNvramHost : public EngineNvram {
 protected:
  const char *fleet() const override {
    return R"(
[adapter B]
device = 0x2532
subsystem = 0x0412
[port B/0]
[port B/1]
[adapter T]
device = 0x2261
subsystem = 0x0432
[adapter W]
device = 0x2532
subsystem = 0x0412
fault.SDUpdateOptionRomEx2@0x18 = 0x20000100
)";
  }
  uint32_t ports() const override { return 4; }
};

TEST_F(GlobalNvramHost, WritesEveryEightGbPort) {
  std::string text = "; global\r\nSig [\"4\"] = \"GNV \"\r\n";
  for (uint32_t at = 4; at < 504; at += 4) text += "Reserved word [0-4294967295] = 305419896\r\n";
  text += "Board subsystem vendor ID [0-65535] = 7546\r\nBoard subsystem device ID [0-65535] = 1042\r\n"
          "NVRAM checksum low [0-65535] = 0\r\nNVRAM checksum high [0-65535] = 0\r\n";
  const std::string path = dir_ + "/global.dat";
  std::ofstream(path) << text;
  // The default global region: its signature, the rest kept by the update.
  const std::vector<uint8_t> before = region(Port(0), 0x18, 0x1000);
  EXPECT_EQ(std::string(before.begin(), before.begin() + 4), "VCX ");
  const std::vector<uint8_t> other = region(Port(2), 0x1, 0x100000);
  EXPECT_EQ(ZDUAPI_DoGlobalNVRAMUpdateAll(path.c_str()), 0u) << printed();
  // (The port answering "stored, reboot required" keeps what it held.)
  for (Port p : {Port(0), Port(1)}) {
    const std::vector<uint8_t> after = region(p, 0x18, 0x1000);
    EXPECT_EQ(std::string(after.begin(), after.begin() + 4), "GNV ") << p;
    EXPECT_TRUE(std::equal(after.begin() + 512, after.end(), before.begin() + 512)) << p;
  }
  EXPECT_EQ(region(Port(2), 0x1, 0x100000), other);
  EXPECT_EQ(IsNoRebootRequired(), 0);
  for (unsigned hba : {0, 1, 3})
    EXPECT_NE(printed().find("Global NVRAM update complete. Changes have been saved to HBA " + std::to_string(hba) +
                             " and a reboot is required."),
              std::string::npos)
        << printed();
  EXPECT_EQ(bUpdateGlobalNVRAM, 0);
}

TEST_F(EngineNvram, DefaultFlashHoldsFactoryNvram) {
  // The BIOS default area of the 8 Gb and 32 Gb families and the per-port
  // default regions of the 64 Gb family restore the factory image.
  for (Port p : {A1, B0, Z0}) {
    AddUserNVRAMConfig("LoginRetryCount", 44);
    ASSERT_EQ(SetAdapterNVRAM(dev(p), 1), 0) << p;
    ASSERT_EQ(var(p, NVRAMVarLoginRetryCount), 44u);
    EXPECT_EQ(RestoreDefaultNVRAM(dev(p)), 0) << p << printed();
    EXPECT_EQ(var(p, NVRAMVarLoginRetryCount), 8u) << p;
  }
  // The area sits after "ME" in the boot code region; the 2 Gb family's in
  // the whole option ROM.
  const std::vector<uint8_t> bios = region(A0, 0x07, 0x80000);
  EXPECT_EQ(bios[0x8000], 'M');
  EXPECT_EQ(std::string(bios.begin() + 0x8002, bios.begin() + 0x8006), "VCX ");
  const std::vector<uint8_t> rom = region(H0, 0xFF, 0x40000);
  EXPECT_EQ(std::string(rom.begin() + 0x8000, rom.begin() + 0x8006), "MEVCX ");
}

}  // namespace

namespace {

// The readers of the user parameter table: a look-up by name or alias, row
// by row, and the check for a change that needs a reboot.
TEST(UserParamLookup, NameOrAliasOfTheFirstMatchingRow) {
  InitializeParamTable();
  User_NVRam_Entry[15].Value = 3;  // "PortDownRetryCount", alias "PD"
  User_NVRam_Entry[36].Value = 1;  // "PortDisable", alias "PD" as well
  User_NVRam_Entry[0].Value = 4;   // "DataRate"
  struct {
    const char *text;
    int32_t value;
  } cases[] = {
      {"pd", 3},          {"PD", 3},       {"PortDisable", 1}, {"portdownretrycount", 3},
      {"DATARATE", 4},    {"dr", 4},       {"FrameSize", -1},  {"NoSuchParameter", -1},
      {"", -1},
  };
  for (const auto &c : cases) EXPECT_EQ(SearchUserNVRAMConfig(c.text), c.value) << c.text;
  EXPECT_EQ(SearchUserNVRAMConfig(nullptr), -1);
  InitializeParamTable();
}

TEST(UserParamLookup, RebootMessageOnlyForAGivenThrottleWithinTheCount) {
  InitializeParamTable();
  EXPECT_EQ(CheckForRebootMsg(nullptr, 39), 0);
  AddUserNVRAMConfig("FrameSize", 2048);
  EXPECT_EQ(CheckForRebootMsg(nullptr, 39), 0);
  AddUserNVRAMConfig("et", 32);  // row 16
  struct {
    int32_t count, result;
  } cases[] = {{39, 1}, {17, 1}, {16, 0}, {0, 0}, {-5, 0}, {0x10011, 1}, {0x1FFFF, 0}};
  for (const auto &c : cases) EXPECT_EQ(CheckForRebootMsg(nullptr, c.count), c.result) << c.count;
  InitializeParamTable();
}

}  // namespace
