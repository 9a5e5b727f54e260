// The run state of the stand-alone engine, its accessors and its reset.
#include "output/EngineServices.h"

#include <cstring>

#include "core/AdapterList.h"
#include "core/CoreLog.h"
#include "diag/DiagLists.h"
#include "diag/SwPortBeaconTable.h"
#include "diag/UserDiagnosticsTable.h"
#include "flash/OptionRomRequest.h"
#include "nvram/RebootFlag.h"
#include "nvram/UserParamTables.h"
#include "targets/BeaconTargetList.h"
#include "targets/UserFeatureTable.h"
#include "targets/UserLists.h"

namespace {

template <typename T>
void freeRecord(T *&record) {
  if (!record) return;
  CoreFree(record);
  record = nullptr;
}

}  // namespace

extern "C" {

int bMenu = 0;
int bHelp = 0;
int bSilent = 0;
int bSysLog = 0;
int bCmdFile = 0;
int bParseErr = 0;
char g_ParseErrorMessage[256] = {0};
int bXmlOutPut = 0;
int bXmlOutPut2 = 0;
int bOptionEnable = 0;
int bGetAppVersion = 0;
char *argumentList[256] = {nullptr};
uint16_t argumentCount = 0;
char FileName[260] = {0};

int deviceNumber = 0;
uint8_t deviceWWPortName[8] = {0};
int bAllHBA = 0;
int16_t targetNumber = 0;
uint8_t targetWWPortName[8] = {0};
uint8_t targetWWNodeName[8] = {0};
uint8_t targetPortID[3] = {0};
int bAllTarget = 0;
int16_t lunID = 0;
int bAllLun = 0;
int bSearchByDevWWPN = 0;
int bSearchByDevNumber = 0;
int bSearchByTargetWWPN = 0;
int bSearchByTargetWWNN = 0;
int bSearchByTargetPortID = 0;
char UdevName[81] = {0};
uint8_t CustomizedDataPattern[8] = {0};
int bCustomPattern = 0;

TargetItem *g_headtargetitemlist = nullptr;
TargetItem *g_cmdtargetitemlist = nullptr;
LunItem *g_headlunitemlist = nullptr;
SDMBootDevice *g_SDMBootDeviceList = nullptr;
FeatureSetStatus *g_ptrSetFeatureStatus = nullptr;
UservPortQoS *g_ParsingQoSvPortList = nullptr;
UservSAN *g_ParsingVSANList = nullptr;
UserEdcOptions *g_ptrUserEdcOptions = nullptr;
SfpUpdateOptions *g_ptrSfpUpdateOptions = nullptr;
void *g_BBCRUserParams = nullptr;
void *g_LCBUserOptions = nullptr;

int g_CmdOperation = 0;
int g_OEMType = 0;
uint8_t uOEMType = 0;
uint8_t g_ForceUpdate = 0;
uint8_t g_BBCRSCN = 0;
int g_iFlashMode = 0;
char g_FlashVersionCfgFileName[260] = {0};
int g_SubSysDeviceId = 0;
int g_AdapterFamilyType = 0;
int bAllPorts = 0;
int g_vSANNumber = 0;
int16_t g_QoSViewType = 0;
int16_t g_QoSUserOptionsType = 0;

#define HBA_ENGINE_DEFINE_FLAG(name) int name = 0;
HBA_ENGINE_RESET_FLAGS(HBA_ENGINE_DEFINE_FLAG)
#undef HBA_ENGINE_DEFINE_FLAG
int bHostInfo = 0;
int bUpdateGlobalNVRAM = 0;

void SetDisplayMode(int mode) { bSilent = (mode == 1) ? 1 : 0; }

int GetDisplayMode(void) { return bSilent; }

uint8_t GetForceUpdateOption(void) { return g_ForceUpdate; }

int GetOEMType(void) { return g_OEMType; }

int GetOEMTypeFromCmdLine(void) {
  PADMLogMessage(CORE_MSG_DEBUG, "GetOEMTypeFromCmdLine: OEM=%d", uOEMType);
  return uOEMType;
}

uint8_t GetBBCRSCNSetting(void) { return g_BBCRSCN; }

UservPortQoS *GetUserQoSvPortList(void) { return g_ParsingQoSvPortList; }

void FreeParsingvPortList(void) {
  PADMLogMessage(CORE_MSG_DEBUG, "FreeParsingvPortList: Enter...");
  while (UservPortQoS *node = g_ParsingQoSvPortList) {
    g_ParsingQoSvPortList = node->next;
    CoreFree(node);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "FreeParsingvPortList: Exit...");
}

UserEdcOptions *GetUserEdcInputs(void) { return g_ptrUserEdcOptions; }

SfpUpdateOptions *GetSfpUpdateOptions(void) { return g_ptrSfpUpdateOptions; }

void FreeUserEdcInputs(void) { freeRecord(g_ptrUserEdcOptions); }

void FreeSfpUpdateOptions(void) { freeRecord(g_ptrSfpUpdateOptions); }

void FreeBBCRUserSettingsData(void) { freeRecord(g_BBCRUserParams); }

void FreeLCBUserSettingsData(void) { freeRecord(g_LCBUserOptions); }

void InitializeParameters(void) {
  // Command flags (bHostInfo and bUpdateGlobalNVRAM keep their values).
#define HBA_ENGINE_RESET_FLAG(name) name = 0;
  HBA_ENGINE_RESET_FLAGS(HBA_ENGINE_RESET_FLAG)
#undef HBA_ENGINE_RESET_FLAG
  bNoRebootReq = 0;

  // Output, mode and parse state.
  bMenu = bHelp = bSilent = bSysLog = bCmdFile = bParseErr = 0;
  bXmlOutPut = bXmlOutPut2 = bOptionEnable = bGetAppVersion = 0;
  memset(g_ParseErrorMessage, 0, sizeof g_ParseErrorMessage);

  // Selections of adapter, target and LUN.
  deviceNumber = -1;
  memset(deviceWWPortName, 0, sizeof deviceWWPortName);
  bAllHBA = 0;
  targetNumber = -1;
  memset(targetWWNodeName, 0, sizeof targetWWNodeName);
  memset(targetPortID, 0, sizeof targetPortID);
  bAllTarget = 0;
  lunID = -1;
  bAllLun = 0;
  bSearchByDevWWPN = bSearchByDevNumber = 0;
  bSearchByTargetWWPN = bSearchByTargetWWNN = bSearchByTargetPortID = 0;
  memset(UdevName, 0, sizeof UdevName);
  memset(CustomizedDataPattern, 0, sizeof CustomizedDataPattern);
  bCustomPattern = 0;

  // Word list and buffers (the words themselves are released by the first
  // pass and CleanUpArgumentList).
  for (char *&word : argumentList) word = nullptr;
  memset(FileName, 0, sizeof FileName);

  // Lists built from the command line; those this library can release are
  // released, the rest are the parsers' to free.
  g_headtargetitemlist = g_cmdtargetitemlist = nullptr;
  g_headlunitemlist = nullptr;
  g_SDMBootDeviceList = nullptr;
  FreeGetFeatureResultList();
  FreeSetFeatureResultList();
  g_ptrSetFeatureStatus = nullptr;
  DeleteAllDeviceFromDisableDiagList();
  FreeBeaconTargetList();
  freeUserOptionROMReq();

  // Numeric selections.
  g_CmdOperation = -1;
  g_OEMType = 3;
  g_ForceUpdate = 0;
  g_iFlashMode = 0;
  g_SubSysDeviceId = 0xFFFF;
  g_AdapterFamilyType = 0;
  bAllPorts = 0;
  g_vSANNumber = -1;
  g_QoSViewType = 1;
  g_QoSUserOptionsType = -1;

  InitializeParamTable();
  InitializeUserDiagnosticsTable(2);
  InitializeFeatureTable();
  InitializUserSwPortBeaconTable();
  InitAdapterList();
}

int PAFX_GetEnterKeystroke(void) { return 0; }

}  // extern "C"
