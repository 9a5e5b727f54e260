// The run state of the stand-alone engine and its accessors.
#include "output/EngineServices.h"

#include "core/CoreLog.h"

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
int bCmdFile = 0;
int bParseErr = 0;
char g_ParseErrorMessage[256] = {0};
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

int PAFX_GetEnterKeystroke(void) { return 0; }

}  // extern "C"
