// The reset of the engine's run state at the beginning of every run, with
// the tables and lists of the subsystems that the command line fills.
#include <cstring>

#include "cli/EngineRun.h"
#include "core/AdapterList.h"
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

extern "C" {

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
  FreeSDMBootDeviceList();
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

}  // extern "C"
