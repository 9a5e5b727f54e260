// The run state of the stand-alone engine and its accessors: output and mode
// switches, the word list, the selected adapter, target and LUN, one flag per
// command, the lists built from the command line and the numeric selections.
// All zero when the library is loaded; the engine's reset at the beginning of
// every run (InitializeParameters, cli/EngineRun.h) puts the state into its
// starting form. Not re-entrant: one run of the engine at a time per process.
#pragma once

#include <cstdint>

#include "core/ConsoleSwitches.h"

// The command flags (int each, 0 after the reset unless kept, see below).
#define HBA_ENGINE_RESET_FLAGS(X)                                                                        \
  /* information */                                                                                     \
  X(bHBAParams) X(bHBAGenInfo) X(bHBATargetInfo) X(bHBALunInfo) X(bAllInformation) X(bGetDMIGenInfo)    \
  X(bGetTopology) X(bGetExitCode) X(bGetMBIVesionInfo)                                                  \
  /* parameters and NVRAM */                                                                            \
  X(bUpdateHBAParam) X(bUpdateRawNVRAM) X(bLoadHBAParamDefault) X(bLoadHBANVRAMForce) X(bProgramNVRAM)  \
  X(bLoadNVRAMTemplate) X(bSaveNVRAMToFile)                                                             \
  /* flash */                                                                                           \
  X(bUpdateOptionROM) X(bSaveFlashToFile) X(bUpdateFlashByCfgFile) X(bOptRomFwPreloadParams)            \
  X(bOptRomSerdesParams) X(bSerdesParams) X(bPepCfg) X(bZMFGUpdate) X(bFirmwareOptionSFP) X(bSfpUpdate) \
  X(bMpiFw)                                                                                             \
  /* bindings and LUNs */                                                                               \
  X(bViewPersistentBinding) X(bRemovePersistentBinding) X(bSetPersistentBinding) X(bPersistentBinding)  \
  X(bAutoSetPersistentBinding) X(bViewSelectiveAllLUN) X(bViewSelectiveOneLUN) X(bSelectiveAllLUN)      \
  X(bUnSelectiveAllLUN) X(bUnSelectiveTargetLUN) X(bSelectiveTargetLUN) X(bSelectiveLUNByList)          \
  X(bSelectiveLUN) X(bUdevDeviceName)                                                                   \
  /* boot */                                                                                            \
  X(bBootDeviceSelection)                                                                               \
  /* beacon and alias */                                                                                \
  X(bAdapterLED) X(bGetAdapterLEDState) X(bSetAdapterLEDState) X(bTargetBeacon) X(bGetHBAAlias)         \
  X(bSetHBAAlias) X(bGetHBAPortAlias) X(bSetHBAPortAlias) X(bLCB)                                       \
  /* driver features */                                                                                 \
  X(bGetFeatures) X(bSetFeatures) X(bNewDrvBindOpt)                                                     \
  /* statistics */                                                                                      \
  X(bHBAStatistics) X(bViewHBAStatistics) X(bResetHBAStatistics) X(bLinkStatus) X(bViewLinkStatus)      \
  X(bResetLinkStatus) X(bAsicTempareature) X(bGetFwDump) X(bGetFCETrace) X(bSfpDump) X(bHexDump)        \
  /* diagnostics */                                                                                     \
  X(bLoopBackTest) X(bReadWriteBufferTest) X(bFCPingTest) X(bCTPingTest) X(bCTFTRTest) X(bEchoPingTest) \
  X(bDPort) X(bRDP)                                                                                     \
  /* link settings */                                                                                   \
  X(bTargetLinkSpeed) X(bGetTargetLinkSpeed) X(bSetTargetLinkSpeed) X(bCfgHostFEC) X(bBBCR) X(bSCM)     \
  X(bPersonalityChange)                                                                                 \
  /* QoS and virtual ports */                                                                           \
  X(bQoS) X(bListQoSVirtualPort) X(bListQoSVirtualFabric) X(bUpdateQoSVirtualPort)                      \
  X(bUpdateQoSVirtualFabric) X(bVirtualPortOption) X(bAllVF) X(bKeenSAN) X(bKeenSANQoS)                 \
  /* adapter family switches */                                                                         \
  X(bEnableOrvia) X(bEnableK9T) X(bEnableW5) X(bEnableTamra) X(bEnableVarek) X(bEnableDovo)

// Records whose layout belongs to the parsers and subsystems that build them;
// the engine state holds only their heads.
struct TargetItem;
struct LunItem;
struct SDMBootDevice;
struct FeatureSetStatus;
struct UservSAN;
struct UserEdcOptions;
struct SfpUpdateOptions;

extern "C" {

// One virtual-port QoS request of the command line (one "--vp" group).
struct UservPortQoS {
  uint16_t Reserved;
  uint8_t PortName[8];
  int16_t Lock;           // -1 not given
  int16_t Enable;         // -1 not given
  int16_t QoSKind;        // -1 none, 0 priority, 1 bandwidth
  int16_t BandwidthKind;  // -1 none, 1 percentage, 2 speed
  float Value;
  uint16_t SpeedUnit;  // 0 Gbps, 1 Mbps
  UservPortQoS *next;
};

// ---- output, mode and parse state ----
extern int bMenu;
extern int bHelp;
// bSilent, bSysLog and bXmlOutPut: core/ConsoleSwitches.h.
extern int bCmdFile;
// A parse error was found by an option parser of the engine; its text stands
// in g_ParseErrorMessage.
extern int bParseErr;
extern char g_ParseErrorMessage[256];
extern int bXmlOutPut2;
extern int bOptionEnable;
extern int bGetAppVersion;
extern char *argumentList[256];
extern uint16_t argumentCount;  // not reset
extern char FileName[260];

// ---- selection of adapter, target and LUN ----
extern int deviceNumber;
extern uint8_t deviceWWPortName[8];
extern int bAllHBA;
extern int16_t targetNumber;
extern uint8_t targetWWPortName[8];  // not reset
extern uint8_t targetWWNodeName[8];
extern uint8_t targetPortID[3];
extern int bAllTarget;
extern int16_t lunID;
extern int bAllLun;
extern int bSearchByDevWWPN;
extern int bSearchByDevNumber;
extern int bSearchByTargetWWPN;
extern int bSearchByTargetWWNN;
extern int bSearchByTargetPortID;
extern char UdevName[81];  // at most 80 characters, always terminated
extern uint8_t CustomizedDataPattern[8];
extern int bCustomPattern;

// ---- lists and records built from the command line ----
extern TargetItem *g_headtargetitemlist;
extern TargetItem *g_cmdtargetitemlist;
extern LunItem *g_headlunitemlist;
extern SDMBootDevice *g_SDMBootDeviceList;
extern FeatureSetStatus *g_ptrSetFeatureStatus;
// Not reset: released by their free operations.
extern UservPortQoS *g_ParsingQoSvPortList;
extern UservSAN *g_ParsingVSANList;
extern UserEdcOptions *g_ptrUserEdcOptions;
extern SfpUpdateOptions *g_ptrSfpUpdateOptions;
extern void *g_BBCRUserParams;
extern void *g_LCBUserOptions;

// ---- numeric selections ----
// Operation code of the chosen command (-1 = none).
extern int g_CmdOperation;
extern int g_OEMType;
extern uint8_t uOEMType;  // not reset
// The engine's force flag (set only by its option parser).
extern uint8_t g_ForceUpdate;
extern uint8_t g_BBCRSCN;  // not reset
extern int g_iFlashMode;
extern char g_FlashVersionCfgFileName[260];  // not reset
extern int g_SubSysDeviceId;
extern int g_AdapterFamilyType;
extern int bAllPorts;
extern int g_vSANNumber;
extern int16_t g_QoSViewType;
extern int16_t g_QoSUserOptionsType;

// ---- command flags ----
#define HBA_ENGINE_DECLARE_FLAG(name) extern int name;
HBA_ENGINE_RESET_FLAGS(HBA_ENGINE_DECLARE_FLAG)
#undef HBA_ENGINE_DECLARE_FLAG
extern int bHostInfo;           // not reset
extern int bUpdateGlobalNVRAM;  // not reset

// bSilent = 1 for mode 1, 0 for any other mode.
void SetDisplayMode(int mode);
int GetDisplayMode(void);
uint8_t GetForceUpdateOption(void);
int GetOEMType(void);
int GetOEMTypeFromCmdLine(void);
uint8_t GetBBCRSCNSetting(void);

UservPortQoS *GetUserQoSvPortList(void);
void FreeParsingvPortList(void);
UserEdcOptions *GetUserEdcInputs(void);
SfpUpdateOptions *GetSfpUpdateOptions(void);
// Each frees its record when one is held and clears the pointer.
void FreeUserEdcInputs(void);
void FreeSfpUpdateOptions(void);
void FreeBBCRUserSettingsData(void);
void FreeLCBUserSettingsData(void);

// The wait for the Enter key at a page prompt: returns 0 at once here.
int PAFX_GetEnterKeystroke(void);
}
