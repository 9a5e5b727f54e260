// The engine's run state: its reset, the display mode and the record
// accessors.
#include <cstring>

#include "cli/EngineRun.h"
#include "core/AdapterList.h"
#include "core/CoreLog.h"
#include "diag/DiagLists.h"
#include "diag/SwPortBeaconTable.h"
#include "diag/UserDiagnosticsTable.h"
#include "flash/OptionRomRequest.h"
#include "nvram/BootSettings.h"
#include "nvram/RebootFlag.h"
#include "nvram/UserParamTables.h"
#include "output/EngineServices.h"
#include "targets/BeaconTargetList.h"
#include "targets/UserFeatureTable.h"
#include "targets/UserLists.h"
#include "tests/cli/cli_fixture.h"

namespace {

template <typename T>
void *Block() {
  return CoreZMalloc(sizeof(T) + 16);
}

TEST(EngineState, ResetGivesEveryVariableItsStartingValue) {
  // Dirty everything first.
#define DIRTY(name) name = 7;
  HBA_ENGINE_RESET_FLAGS(DIRTY)
#undef DIRTY
  bHostInfo = bUpdateGlobalNVRAM = 5;
  bNoRebootReq = 1;
  bMenu = bHelp = bSilent = bSysLog = bCmdFile = bParseErr = 1;
  bXmlOutPut = bXmlOutPut2 = bOptionEnable = bGetAppVersion = 1;
  strcpy(g_ParseErrorMessage, "left over");
  static char word[] = "word";
  argumentList[0] = argumentList[255] = word;
  argumentCount = 9;
  strcpy(FileName, "opts.txt");
  deviceNumber = 4, bAllHBA = 1, targetNumber = 3, lunID = 2, bAllTarget = bAllLun = 1;
  memset(deviceWWPortName, 0xAA, 8), memset(targetWWNodeName, 0xBB, 8), memset(targetPortID, 0xCC, 3);
  memset(targetWWPortName, 0xDD, 8);
  bSearchByDevWWPN = bSearchByDevNumber = bSearchByTargetWWPN = bSearchByTargetWWNN = bSearchByTargetPortID = 1;
  strcpy(UdevName, "lun0"), memset(CustomizedDataPattern, 0x5A, 8), bCustomPattern = 1;
  g_CmdOperation = 12, g_OEMType = 1, uOEMType = 1, g_ForceUpdate = 1, g_BBCRSCN = 9, g_iFlashMode = 2;
  strcpy(g_FlashVersionCfgFileName, "flash.cfg");
  g_SubSysDeviceId = 0x1234, g_AdapterFamilyType = 3, bAllPorts = 1, g_vSANNumber = 6;
  g_QoSViewType = 4, g_QoSUserOptionsType = 2;
  uint8_t name[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(AddDeviceToDisableList(name, 1), 0);
  ASSERT_EQ(AddTargetToBeaconTargetList(nullptr, name, "16", 0, 0), 0);
  // (A boot device of the command line: the reset releases it, or a run of
  // the engine per option file leaks one entry per device.)
  ASSERT_EQ(AddBootDeviceToDeviceList(name, name, 1, 2, 0, 1), 0);
  g_ptrOptionROMRequest = static_cast<UserOptionROMRequest *>(CoreZMalloc(sizeof(UserOptionROMRequest)));
  User_NVRam_Entry[5].Value = 100;
  User_Feature_Entry[2].Value = 1;
  strcpy(UserSwPortBeaconParam[4].Value, "99");
  strcpy(UserDiagnosticsParam[2].Value, "77");

  InitializeParameters();

  const struct {
    const char *name;
    long long value, expected;
  } values[] = {
      {"bHostInfo (kept)", bHostInfo, 5},
      {"bUpdateGlobalNVRAM (kept)", bUpdateGlobalNVRAM, 5},
      {"bNoRebootReq", bNoRebootReq, 0},
      {"bMenu", bMenu, 0}, {"bHelp", bHelp, 0}, {"bSilent", bSilent, 0}, {"bSysLog", bSysLog, 0},
      {"bCmdFile", bCmdFile, 0}, {"bParseErr", bParseErr, 0}, {"bXmlOutPut", bXmlOutPut, 0},
      {"bXmlOutPut2", bXmlOutPut2, 0}, {"bOptionEnable", bOptionEnable, 0}, {"bGetAppVersion", bGetAppVersion, 0},
      {"argumentCount (kept)", argumentCount, 9},
      {"deviceNumber", deviceNumber, -1}, {"bAllHBA", bAllHBA, 0}, {"targetNumber", targetNumber, -1},
      {"bAllTarget", bAllTarget, 0}, {"lunID", lunID, -1}, {"bAllLun", bAllLun, 0},
      {"bSearchByDevWWPN", bSearchByDevWWPN, 0}, {"bSearchByDevNumber", bSearchByDevNumber, 0},
      {"bSearchByTargetWWPN", bSearchByTargetWWPN, 0}, {"bSearchByTargetWWNN", bSearchByTargetWWNN, 0},
      {"bSearchByTargetPortID", bSearchByTargetPortID, 0}, {"bCustomPattern", bCustomPattern, 0},
      {"targetWWPortName (kept)", targetWWPortName[7], 0xDD},
      {"g_CmdOperation", g_CmdOperation, -1}, {"g_OEMType", g_OEMType, 3}, {"uOEMType (kept)", uOEMType, 1},
      {"g_ForceUpdate", g_ForceUpdate, 0}, {"g_BBCRSCN (kept)", g_BBCRSCN, 9}, {"g_iFlashMode", g_iFlashMode, 0},
      {"g_SubSysDeviceId", g_SubSysDeviceId, 0xFFFF}, {"g_AdapterFamilyType", g_AdapterFamilyType, 0},
      {"bAllPorts", bAllPorts, 0}, {"g_vSANNumber", g_vSANNumber, -1}, {"g_QoSViewType", g_QoSViewType, 1},
      {"g_QoSUserOptionsType", g_QoSUserOptionsType, -1},
      {"HBA parameter table", User_NVRam_Entry[5].Value, -1},
      {"driver feature table", User_Feature_Entry[2].Value, -1},
      {"adapter list", GetCountOfEntryInAdapterList(), 0},
  };
  for (const auto &v : values) EXPECT_EQ(v.value, v.expected) << v.name;
#define CHECK_CLEAR(name) EXPECT_EQ(name, 0) << #name;
  HBA_ENGINE_RESET_FLAGS(CHECK_CLEAR)
#undef CHECK_CLEAR

  const uint8_t zero[8] = {0};
  EXPECT_EQ(memcmp(deviceWWPortName, zero, 8), 0);
  EXPECT_EQ(memcmp(targetWWNodeName, zero, 8), 0);
  EXPECT_EQ(memcmp(targetPortID, zero, 3), 0);
  EXPECT_EQ(memcmp(CustomizedDataPattern, zero, 8), 0);
  EXPECT_STREQ(g_ParseErrorMessage, "");
  EXPECT_STREQ(UdevName, "");
  EXPECT_STREQ(FileName, "");
  EXPECT_STREQ(g_FlashVersionCfgFileName, "flash.cfg") << "kept";
  EXPECT_EQ(argumentList[0], nullptr);
  EXPECT_EQ(argumentList[255], nullptr);
  EXPECT_EQ(g_SDMDisableDiagDeviceList, nullptr);
  EXPECT_EQ(g_BeaconTargetList, nullptr);
  EXPECT_EQ(g_ptrOptionROMRequest, nullptr);
  EXPECT_EQ(g_ptrGetFeatureList, nullptr);
  EXPECT_EQ(g_headtargetitemlist, nullptr);
  EXPECT_EQ(g_SDMBootDeviceList, nullptr);
  EXPECT_STREQ(UserSwPortBeaconParam[4].Value, "20");
  EXPECT_STREQ(UserDiagnosticsParam[2].Value, "10");
  EXPECT_STREQ(UserDiagnosticsParam[5].Value, "2");
}

TEST(EngineState, DisplayModeOnlyOneSilences) {
  const struct {
    int mode, silent;
  } cases[] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}};
  for (const auto &c : cases) {
    bSilent = 1 - c.silent;
    SetDisplayMode(c.mode);
    EXPECT_EQ(GetDisplayMode(), c.silent) << c.mode;
  }
  SetDisplayMode(0);
}

TEST(EngineState, AccessorsAndRecordReleases) {
  uOEMType = 0;
  EXPECT_EQ(GetOEMTypeFromCmdLine(), 0);
  uOEMType = 3;
  EXPECT_EQ(GetOEMTypeFromCmdLine(), 3);
  g_ForceUpdate = 1;
  EXPECT_EQ(GetForceUpdateOption(), 1);
  g_ForceUpdate = 0;
  g_BBCRSCN = 15;
  EXPECT_EQ(GetBBCRSCNSetting(), 15);
  EXPECT_EQ(PAFX_GetEnterKeystroke(), 0);

  g_ptrUserEdcOptions = static_cast<UserEdcOptions *>(Block<char[264]>());
  g_ptrSfpUpdateOptions = static_cast<SfpUpdateOptions *>(Block<char[460]>());
  g_BBCRUserParams = Block<char[64]>();
  g_LCBUserOptions = Block<char[64]>();
  EXPECT_NE(GetUserEdcInputs(), nullptr);
  EXPECT_NE(GetSfpUpdateOptions(), nullptr);
  for (int round = 0; round < 2; ++round) {  // a second release does nothing
    FreeUserEdcInputs();
    FreeSfpUpdateOptions();
    FreeBBCRUserSettingsData();
    FreeLCBUserSettingsData();
    EXPECT_EQ(GetUserEdcInputs(), nullptr);
    EXPECT_EQ(GetSfpUpdateOptions(), nullptr);
    EXPECT_EQ(g_BBCRUserParams, nullptr);
    EXPECT_EQ(g_LCBUserOptions, nullptr);
  }

  UservPortQoS **tail = &g_ParsingQoSvPortList;
  for (int i = 0; i < 3; ++i) {
    *tail = static_cast<UservPortQoS *>(CoreZMalloc(sizeof(UservPortQoS)));
    tail = &(*tail)->next;
  }
  EXPECT_EQ(GetUserQoSvPortList(), g_ParsingQoSvPortList);
  FreeParsingvPortList();
  EXPECT_EQ(GetUserQoSvPortList(), nullptr);
  FreeParsingvPortList();
}

TEST(EngineState, DiagnosticsTableDefaultsByKind) {
  const struct {
    uint32_t kind;
    std::vector<std::string> values;
  } cases[] = {
      {0, {"Random", "512", "10", "1", "0", "0"}}, {1, {"Random", "8", "10", "1", "0", "1"}},
      {2, {"Random", "8", "10", "1", "0", "2"}},   {5, {"Random", "8", "10", "1", "0", "5"}},
      {7, {"Random", "8", "10", "1", "0", "2"}},
  };
  bEchoPingTest = 0;
  for (const auto &c : cases) {
    SettingsRow *t = InitializeUserDiagnosticsTable(c.kind);
    EXPECT_EQ(t, UserDiagnosticsParam);
    std::vector<std::string> got;
    for (int i = 0; i < 6; ++i) got.push_back(t[i].Value);
    EXPECT_EQ(got, c.values) << c.kind;
  }
  strcpy(UserDiagnosticsElsEchoParam[2].Value, "500");
  SettingsRow *echo = InitializeUserDiagnosticsTable(6);
  EXPECT_EQ(echo, UserDiagnosticsElsEchoParam);
  EXPECT_EQ(bEchoPingTest, 1);
  EXPECT_STREQ(echo[0].Value, "RPAT");
  EXPECT_STREQ(echo[2].Value, "1");
  EXPECT_STREQ(echo[5].Name, "--Type");
  EXPECT_EQ(InitializeUserDiagnosticsTable(2), UserDiagnosticsElsEchoParam) << "while the echo test is chosen";
  bEchoPingTest = 0;
}

}  // namespace
