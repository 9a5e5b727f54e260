// The library's lifecycle: initialisation under the host-wide lock (log,
// installation path, HBA API entry, OS layer, device rebuild, adapter list
// tree), refresh, the backup tree, uninitialisation, and the small state
// queries of the API.
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/LockFiles.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "diag/LoopbackTest.h"
#include "diag/RWBufferTest.h"
#include "output/EngineServices.h"
#include "zduapi/src/ApiFacade.h"
#include "zduapi/src/FCEdcChipset.h"
#include "zduapi/src/FCHbaParams.h"
#include "zduapi/src/FCNvramOptions.h"
#include "zduapi/src/zduapi.h"

namespace {

// How long a lifecycle call waits for the access lock while another
// process initialises, refreshes or ends (seconds; the variable sets another
// bound, as HBACORE_CHANGE_LOCK_SECONDS does for changes).
constexpr char kAccessWaitVariable[] = "HBACORE_ACCESS_LOCK_SECONDS";
// Used when the environment variable gives no other bound.
constexpr uint32_t kDefaultAccessWaitSeconds = 120;
// A holder that kept the lock past one whole bound is not waited for again
// by this process: its later calls (the end of the run) try once.
bool gAccessKeptPastBound = false;

// Takes the access lock for a lifecycle call: ZDUAPI_SUCCESS with the lock
// id, or the status that tells why not (the call then changes nothing).
ZDUAPI_STATUS TakeAccessLock(uint32_t *lock) {
  // Being static, the bound is read at the first call only; changing the variable later in the
  // process has no effect.
  static const uint32_t seconds = hbacore::WaitSecondsSetting(kAccessWaitVariable, kDefaultAccessWaitSeconds);
  *lock = getZDUAPIMutexID();
  // An id of 0 means there is no lock to wait for, which is reported differently from a lock that
  // is busy.
  if (*lock == 0) return ZDUAPI_ERROR_ACCESS_LOCK_NOT_MADE;
  // Attempts of 100 ms each, for the whole bound.
  const uint32_t timeout = gAccessKeptPastBound ? 0 : seconds * 100u + 10u;
  // 0 from zduapi_LockAccessMutex means the lock is held. The caller must then release it with
  // zduapi_UnlockAccessMutex on each way out.
  if (zduapi_LockAccessMutex(*lock, timeout) == 0) return ZDUAPI_SUCCESS;
  // Stays set for the rest of the process, so TakeAccessLock passes a timeout of 0 from here on.
  gAccessKeptPastBound = true;
  ZDU_LOG_ERROR("the library's access lock was not had within %u seconds", seconds);
  return ZDUAPI_ERROR_ACCESS_LOCK_BUSY;
}

// Needs 8 readable bytes at w. The text has 23 characters, so size should be at least 24; a
// smaller size cuts it.
void FormatWwn(const uint8_t *w, char *out, size_t size) {
  snprintf(out, size, "%02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

// The core keeps its installation directory without the trailing "/"; the
// size it is given counts the terminating zero, so the copy drops the last
// character of the path.
void SetCoreInstallationDir(const char *path) {
  // The length is passed without the terminator: for a path of 7 characters the core is told 7,
  // which leaves room for six and the zero. The path must therefore end in "/", or its last letter
  // is lost.
  PADMSetInstallationDir(path, static_cast<int>(strlen(path)));
  PADMSetReferenceFile();
}

// Writes the tree to the log: adapters, their physical ports, and the names of their FC and FCoE
// entries. A null list, port list or protocol list is treated as empty, so a tree that could not
// be built may be passed as well.
void DumpTree(CoreAdapterEntryList *list) {
  // Without a log file name the walk is skipped, as its only result is log lines.
  if (!messagesfile[0]) return;
  ZDU_LOG_DEBUG("Iterating through gpAdapterList");
  for (CoreAdapterEntry *a = list ? list->pHead : nullptr; a; a = a->pNext) {
    ZDU_LOG_DEBUG("Begin Adapter = %s", a->SerialNumber);
    ZDU_LOG_DEBUG("FlashBIOSVersion = %s", a->FlashBIOSVersion);
    ZDU_LOG_DEBUG("FCodeVersion = %s", a->FCodeVersion);
    ZDU_LOG_DEBUG("EFIVersion = %s", a->EFIVersion);
    ZDU_LOG_DEBUG("FlashFirmwareVersion = %s", a->FlashFirmwareVersion);
    // The address is cut to 32 bits for the log; it helps to tell entries apart but is not a
    // usable pointer on a 64-bit host.
    ZDU_LOG_DEBUG("FlashMultiBootVersion = %s, pAdapterEntry = %u", a->FlashMultiBootVersion,
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(a)));
    for (CorePhyPortEntry *p = a->pPhyPortList ? a->pPhyPortList->pHead : nullptr; p; p = p->pNext) {
      ZDU_LOG_DEBUG("Begin PhysicalPort Entry = %d", p->PortNumber);
      for (CoreProtocolEntry *e = p->pProtocolList ? p->pProtocolList->pHead : nullptr; e; e = e->pNext) {
        // Relies on the numeric order of the protocol types: those above ZDUAPI_PROTOCOL_FCOE are
        // left out.
        if (e->ProtocolType > ZDUAPI_PROTOCOL_FCOE) continue;
        char wwpn[32], wwnn[32];
        FormatWwn(e->WWPN, wwpn, sizeof wwpn);
        FormatWwn(e->WWNN, wwnn, sizeof wwnn);
        ZDU_LOG_DEBUG("FC Protocol Entry Type WWPN = %s, WWNN = %s", wwpn, wwnn);
      }
      ZDU_LOG_DEBUG("End PhysicalPort Entry = %d", p->PortNumber);
    }
    ZDU_LOG_DEBUG("End Adapter = %s", a->SerialNumber);
  }
}

// A fresh tree from the local device list (NULL without memory).
CoreAdapterEntryList *BuildTree() {
  // The list is created empty and filled by BuildAdapterInfoForFC from the devices known at that
  // moment, so callers rebuild the devices first. The caller owns the result and releases it with
  // core_FreeAdapterList.
  ZDU_LOG_DEBUG("Before core_CreateAdapterEntryList() call");
  CoreAdapterEntryList *list = core_CreateAdapterEntryList();
  ZDU_LOG_DEBUG("After core_CreateAdapterEntryList() call");
  if (list) BuildAdapterInfoForFC(list);
  ZDU_LOG_DEBUG("After BuildAdapterInfoForFC()");
  return list;
}

}  // namespace

extern "C" {

// Holds the last nonzero level given to ZDUAPI_Initialize, so that ZDUAPI_RefreshData can
// initialise again with it. A call with level 0 leaves it as it was.
uint32_t gTraceLevel = 8;
// 1 while ZDUAPI_RefreshData runs. It keeps the nested ZDUAPI_Initialize from starting a new log
// file and makes ZDUAPI_DidConfigChange answer 0 without polling.
uint32_t guInRefreshData = 0;
// Change flag behind ZDUAPI_DidConfigChange. Building a new main tree clears it, as does
// ZDUAPI_ResetConfigChange; reading it does not.
uint32_t guConfigChanged = 0;
// While this is nonzero, ZDUAPI_DidConfigChange does not poll and reports no change.
uint32_t gFlashUpdateInProgress = 0;
// The main tree, owned here. Initialising, uninitialising, refreshing and swapping in the backup
// all free it, so pointers into it do not outlive those calls.
CoreAdapterEntryList *gpAdapterList = nullptr;
// A second tree, made by ZDUAPI_UpdateBackupAdapterList while the main one stays in place.
// ZDUAPI_SwapBackupToMainAdapterList turns it into the main tree.
CoreAdapterEntryList *gpBackupAdapterList = nullptr;

// 0 means the structure sizes agree. ZDUAPI_Initialize returns any other value as its own status.
uint32_t CheckFCStructureSizes(void) { return 0; }
uint32_t CheckStructureSizes(void) { return CheckFCStructureSizes(); }

// Builds the library's state in a fixed order under the access lock: logging, installation path,
// OS layer, device list, adapter tree. The later steps log through what the first one set up, and
// the tree is filled from the rebuilt devices. It may be called again, as it frees the previous
// tree itself. A null or empty installationPath keeps the path that GetInstallationPath found.
ZDUAPI_STATUS ZDUAPI_Initialize(uint32_t traceLevel, const char *installationPath) {
  // Only root manages adapters: the user is checked before any lock or file.
  OSSRequireRootUser();
  ZduProfilerFrame frame("ZDUAPI_Initialize");
  uint32_t lock = 0;
  const ZDUAPI_STATUS locked = TakeAccessLock(&lock);
  // Nothing has been changed yet and no lock is held, so the call can simply leave.
  if (locked != ZDUAPI_SUCCESS) return locked;

  if (traceLevel != 0) {
    gTraceLevel = traceLevel;
    // During a refresh the current log file is kept; otherwise each refresh would push the log
    // aside and start a new one.
    if (!guInRefreshData && (traceLevel & ZDUAPI_TRACE_INFO)) {
      InitializeLogMessageFile();
      // The existing log is renamed before the new one is opened, so the earlier run's lines
      // remain under oldmessagesfile.
      RenameLogFile(messagesfile, oldmessagesfile);
      OpenCoreMessagesFile();
    }
    // The engine's trace is a separate bit and can be on without the info bit, so the log file
    // name is initialised here as well.
    if (traceLevel & ZDUAPI_TRACE_ENGINE) {
      InitializeLogMessageFile();
      SetLogFileName(messagesfile);
      PADMInitializeOwnLogFile();
      SetCoreEnableDebugMessage(1);
    }
  } else {
    // Level 0 turns off the core's debug messages and selects its quiet mode.
    SetCoreEnableDebugMessage(0);
    CoreSetQuietMode(1);
    SetDisplayMode(1);
  }

  // A path is always established first, since the steps up to the OS layer run before the caller's
  // own path is applied.
  GetInstallationPath();
  SetCoreInstallationDir(gpInstallationPath);

  ZDU_LOG_DEBUG("Before checkAndInstallHBAConfFile()");
  checkAndInstallHBAConfFile();
  ZDU_LOG_DEBUG("After checkAndInstallHBAConfFile()");

  OSSInitialize(0, nullptr);

  if (installationPath && installationPath[0]) {
    // The local copy matters when the caller passes gpInstallationPath itself: snprintf must not
    // read from the buffer it writes to. Paths longer than 255 characters are cut.
    char path[256];
    snprintf(path, sizeof path, "%s", installationPath);
    snprintf(gpInstallationPath, sizeof gpInstallationPath, "%s", path);
    // The core gets the caller's path in place of the earlier one. As before, it must end in "/".
    SetCoreInstallationDir(gpInstallationPath);
  }

  uint32_t sizes = CheckStructureSizes();
  if (sizes != 0) {
    ZDU_LOG_DEBUG("ZDUAPI_Initialize(): CheckStructureSizes() failed");
    // This way out comes after the lock was taken, so it has to release it.
    zduapi_UnlockAccessMutex(lock);
    return sizes;
  }

  ZDU_LOG_DEBUG("Before core_FreeAdapterList() call");
  // The old tree is released before the devices are rebuilt, and the pointer is cleared so that
  // nothing can follow it to freed memory in between. On the first call the list is null.
  core_FreeAdapterList(gpAdapterList);
  gpAdapterList = nullptr;
  ZDU_LOG_DEBUG("After core_FreeAdapterList() call");

  ZDU_LOG_DEBUG("Before PADMReinitializeDevices()");
  // The device list must be renewed before BuildTree, which would otherwise describe the old
  // devices.
  PADMReinitializeDevices();
  ZDU_LOG_DEBUG("After PADMReinitializeDevices()");
  CoreHandlePortStateChange();
  OSSInitCriticalSection();

  gpAdapterList = BuildTree();
  // Changes flagged up to this point are covered by the tree just built, so they are not reported
  // again.
  guConfigChanged = 0;
  DumpTree(gpAdapterList);

  zduapi_UnlockAccessMutex(lock);
  ZDU_LOG_DEBUG("returning ZDUAPI_SUCCESS");
  return ZDUAPI_SUCCESS;
}

// Releases the critical section, the device lists and the main tree. The status tells only whether
// the access lock was had; the memory is released either way. Afterwards ZDUAPI_GetAdapterList
// returns null and the count is 0 until the library is initialised again.
ZDUAPI_STATUS ZDUAPI_Uninitialize(void) {
  ZduProfilerFrame frame("ZDUAPI_Uninitialize");
  uint32_t lock = 0;
  // What is freed is this process's own: without the lock it is freed all
  // the same, and the status tells.
  const ZDUAPI_STATUS locked = TakeAccessLock(&lock);
  {
    // The inner block ends this profiler frame right after the deletion, so it does not cover the
    // freeing below.
    ZduProfilerFrame inner("OSSDeleteCriticalSection()");
    OSSDeleteCriticalSection();
  }
  ZDU_LOG_DEBUG("Before RemoveAllDevicesFromDeviceList() call");
  RemoveAllDevicesFromDeviceList();
  FreeMyDeviceList(0);
  ZDU_LOG_DEBUG("After RemoveAllDevicesFromDeviceList() call");
  ZDU_LOG_DEBUG("Before core_FreeAdapterList() call");
  core_FreeAdapterList(gpAdapterList);
  ZDU_LOG_DEBUG("After core_FreeAdapterList() call");
  // Clearing the pointer keeps a second call, or a later ZDUAPI_Initialize, from freeing the same
  // tree twice.
  gpAdapterList = nullptr;
  // Without the lock there is nothing to release, so the unlock below must be skipped.
  if (locked != ZDUAPI_SUCCESS) return locked;
  zduapi_UnlockAccessMutex(lock);
  return ZDUAPI_SUCCESS;
}

// Tears the library down and initialises it again with the same trace level and path. The two
// inner calls take the access lock themselves while it is held here. Every adapter, port and
// protocol pointer taken from the old tree is invalid afterwards, and the tree must be fetched
// again.
ZDUAPI_STATUS ZDUAPI_RefreshData(void) {
  ZduProfilerFrame frame("ZDUAPI_RefreshData");
  uint32_t lock = 0;
  const ZDUAPI_STATUS locked = TakeAccessLock(&lock);
  if (locked != ZDUAPI_SUCCESS) return locked;
  // Has to be set before the inner calls, because ZDUAPI_Initialize looks at it when deciding
  // about the log file.
  guInRefreshData = 1;
  ZDUAPI_Uninitialize();
  // The path is saved first because ZDUAPI_Initialize calls GetInstallationPath before it applies
  // its argument; the copy carries a path set by the caller across the refresh.
  char path[256];
  snprintf(path, sizeof path, "%s", gpInstallationPath);
  // The statuses of the two inner calls are not passed on: ZDUAPI_SUCCESS here means the refresh
  // had the lock. Whether there is a tree shows in ZDUAPI_GetAdapterList.
  ZDUAPI_Initialize(gTraceLevel, path);
  guInRefreshData = 0;
  guConfigChanged = 0;
  zduapi_UnlockAccessMutex(lock);
  return ZDUAPI_SUCCESS;
}

// Builds a new tree beside the main one, so readers of gpAdapterList keep their pointers until the
// swap. The device list itself is renewed here, as in ZDUAPI_Initialize. guConfigChanged is left
// as it is.
ZDUAPI_STATUS ZDUAPI_UpdateBackupAdapterList(void) {
  ZduProfilerFrame frame("ZDUAPI_UpdateBackupAdapterList");
  uint32_t lock = 0;
  const ZDUAPI_STATUS locked = TakeAccessLock(&lock);
  if (locked != ZDUAPI_SUCCESS) return locked;
  // Drops a backup that was built earlier but not swapped in, so that only one exists at a time.
  core_FreeAdapterList(gpBackupAdapterList);
  gpBackupAdapterList = nullptr;
  PADMReinitializeDevices();
  CoreHandlePortStateChange();
  gpBackupAdapterList = BuildTree();
  DumpTree(gpBackupAdapterList);
  zduapi_UnlockAccessMutex(lock);
  return ZDUAPI_SUCCESS;
}

// Frees the main tree and moves the backup into its place without copying. Pointers into the
// former main tree end here, while those into the backup stay valid. If no backup was built, the
// main tree becomes null and the adapter count 0.
ZDUAPI_STATUS ZDUAPI_SwapBackupToMainAdapterList(void) {
  ZduProfilerFrame frame("ZDUAPI_SwapBackupToMainAdapterList");
  core_FreeAdapterList(gpAdapterList);
  gpAdapterList = gpBackupAdapterList;
  // Ownership has moved to gpAdapterList; leaving the pointer set would have the next backup
  // update free the main tree.
  gpBackupAdapterList = nullptr;
  return ZDUAPI_SUCCESS;
}

// Lends the main tree: the caller must not free it and must fetch it again after a refresh or a
// swap. It is null before initialisation and when there was no memory for the list.
CoreAdapterEntryList *ZDUAPI_GetAdapterList(void) {
  ZduProfilerFrame frame("ZDUAPI_GetAdapterList");
  return gpAdapterList;
}

uint32_t ZDUAPI_GetAdapterCount(void) {
  ZduProfilerFrame frame("ZDUAPI_GetAdapterCount");
  // 0 stands for no adapters as well as for no tree; ZDUAPI_GetAdapterList tells the two apart.
  return gpAdapterList ? gpAdapterList->count : 0;
}

uint32_t ZDUAPI_GetUnreadablePortCount(void) { return CoreUnreadablePortCount(); }

ZDUAPI_STATUS ZDUAPI_SetToolID(uint8_t id) {
  ZduProfilerFrame frame("ZDUAPI_SetToolID");
  CoreSetToolId(id);
  ZDU_LOG_DEBUG("Got ToolID=0x%X, set g_AuxToolId=0x%X", id, id);
  ZDU_LOG_DEBUG("returning ZDUAPI_SUCCESS");
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS ZDUAPI_SetToolVersion(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  ZduProfilerFrame frame("ZDUAPI_SetToolVersion");
  CoreSetToolVersion(a, b, c, d);
  return ZDUAPI_SUCCESS;
}

// required is handed on unchecked, and the answer in it counts only when the returned status says
// success.
ZDUAPI_STATUS ZDUAPI_IsRebootRequired(uint8_t *required) {
  ZduProfilerFrame frame("ZDUAPI_IsRebootRequired");
  ZDUAPI_STATUS status = FC_IsRebootRequired(required);
  ZDU_LOG_DEBUG("ZDUAPI_IsRebootRequired(): returning with %d", static_cast<int>(status));
  return status;
}

// Polls for pending adapter events, then returns the flag. The order matters, since an event
// picked up by the poll can then show in the same call. The flag stays set over repeated calls
// until ZDUAPI_ResetConfigChange or a new main tree clears it.
uint32_t ZDUAPI_DidConfigChange(void) {
  // During a refresh or a flash update the adapters are not polled. The 0 returned then means "not
  // now" rather than "unchanged".
  if (guInRefreshData || gFlashUpdateInProgress) return 0;
  FC_CorePollForAEN();
  return guConfigChanged;
}

ZDUAPI_STATUS ZDUAPI_ResetConfigChange(void) {
  ZduProfilerFrame frame("ZDUAPI_ResetConfigChange");
  guConfigChanged = 0;
  return ZDUAPI_SUCCESS;
}

void ZDUAPI_COMInitByAnotherModule(void) {}

}  // extern "C"

// ---------------------------------------------------------------------------
// Port beacon

extern "C" {

// Hands the call on and returns its status as it is. The log lines before and after show whether a
// call that hangs did so inside FC_UpdateAdapterBeaconStatus.
ZDUAPI_STATUS ZDUAPI_UpdateAdapterBeaconStatus(ZDUAPISDMDevice *port, int32_t kind) {
  ZduProfilerFrame frame("ZDUAPI_UpdateAdapterBeaconStatus");
  ZDU_LOG_DEBUG("ZDUAPI_UpdateAdapterBeaconStatus(): Before calling FC_UpdateAdapterBeaconStatus()");
  ZDUAPI_STATUS status = FC_UpdateAdapterBeaconStatus(port, kind);
  ZDU_LOG_DEBUG("ZDUAPI_UpdateAdapterBeaconStatus(): After calling FC_UpdateAdapterBeaconStatus()");
  ZDU_LOG_DEBUG("ZDUAPI_UpdateAdapterBeaconStatus(): returning with %d", static_cast<int>(status));
  return status;
}

ZDUAPI_STATUS ZDUAPI_GetAdapterBeaconStatus(ZDUAPISDMDevice *port, int32_t *state) {
  ZduProfilerFrame frame("ZDUAPI_GetAdapterBeaconStatus");
  ZDU_LOG_DEBUG("ZDUAPI_GetAdapterBeaconStatus(): Before calling FC_GetAdapterBeaconStatus()");
  // The API has a signed state where the inner function has an unsigned one. Both types are 32
  // bits wide and C++ allows such access between them, so the bits arrive unchanged.
  ZDUAPI_STATUS status = FC_GetAdapterBeaconStatus(port, reinterpret_cast<uint32_t *>(state));
  ZDU_LOG_DEBUG("ZDUAPI_GetAdapterBeaconStatus(): After calling FC_GetAdapterBeaconStatus()");
  ZDU_LOG_DEBUG("ZDUAPI_GetAdapterBeaconStatus(): returning with %d", static_cast<int>(status));
  return status;
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Port statistics, link status, port property and adapter description

extern "C" {

// Addresses the port by adapter handle and port index, not by a port record, and leaves the status
// unlogged.
uint32_t ZDUAPI_GetHbaDevicePortProperty(uint32_t handle, uint16_t index, HbaDevicePortProperty *property) {
  ZduProfilerFrame frame("ZDUAPI_GetHbaDevicePortProperty");
  return FC_GetHbaDevicePortProperty(handle, index, property);
}

// request and result are untyped and come without sizes, so nothing here can check them; the
// caller must supply the layouts FC_GetPortStatisticsFC expects.
uint32_t ZDUAPI_GetPortStatisticsFC(uint32_t handle, uint16_t index, void *request, void *result) {
  ZduProfilerFrame frame("ZDUAPI_GetPortStatisticsFC");
  ZDU_LOG_DEBUG("ZDUAPI_GetPortStatisticsFC(): Before calling FC_GetPortStatisticsFC()");
  uint32_t status = FC_GetPortStatisticsFC(handle, index, request, result);
  ZDU_LOG_DEBUG("ZDUAPI_GetPortStatisticsFC(): returning with %d", static_cast<int>(status));
  return status;
}

ZDUAPI_STATUS ZDUAPI_RefreshDeviceStats(ZDUAPISDMDevice *port) {
  ZduProfilerFrame frame("ZDUAPI_RefreshDeviceStats");
  ZDUAPI_STATUS status = FC_RefreshDeviceStats(port);
  ZDU_LOG_DEBUG("ZDUAPI_RefreshDeviceStats(): returning with %d", static_cast<int>(status));
  return status;
}

ZDUAPI_STATUS ZDUAPI_ResetDeviceStats(ZDUAPISDMDevice *port) {
  ZduProfilerFrame frame("ZDUAPI_ResetDeviceStats");
  ZDU_LOG_DEBUG("ZDUAPI_ResetDeviceStats(): Before calling FC_ResetDeviceStats()");
  ZDUAPI_STATUS status = FC_ResetDeviceStats(port);
  ZDU_LOG_DEBUG("ZDUAPI_ResetDeviceStats(): After calling FC_ResetDeviceStats()");
  ZDU_LOG_DEBUG("ZDUAPI_ResetDeviceStats(): returning with %d", static_cast<int>(status));
  return status;
}

// size has to be the real capacity of description; it is signed and goes on without a check.
ZDUAPI_STATUS ZDUAPI_GetFCAdapterDecription(ZDUAPISDMDevice *port, char *description, int32_t size) {
  ZduProfilerFrame frame("ZDUAPI_GetFCAdapterDecription");
  ZDUAPI_STATUS status = FC_GetAdapterDecription(port, description, size);
  ZDU_LOG_DEBUG("ZDUAPI_GetFCAdapterDecription(): returning with %d", static_cast<int>(status));
  return status;
}

// Returns a list rather than a status. The caller keeps it until handing it to
// ZDUAPI_FreeLinkStatusResultList.
LinkStatusResult *ZDUAPI_GetLinkStatus(ZDUAPISDMDevice *port) {
  ZduProfilerFrame frame("ZDUAPI_GetLinkStatus");
  return FC_GetLinkStatus(port);
}

void ZDUAPI_FreeLinkStatusResultList(LinkStatusResult *list) {
  ZduProfilerFrame frame("ZDUAPI_FreeLinkStatusResultList");
  FC_FreeLinkStatusResultList(list);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Property refreshes, per-target link speed and port index

extern "C" {

// The calls in this section go through hbacore::facade, which gets the API name, the inner name,
// the inner function and then its arguments. The two names are plain strings that the compiler
// does not compare with the function, so a renamed function needs its string changed as well.
ZDUAPI_STATUS ZDUAPI_UpdatePortProperty(ZDUAPISDMDevice *port) {
  return hbacore::facade("ZDUAPI_UpdatePortProperty", "FC_UpdatePortProperty", FC_UpdatePortProperty, port);
}

ZDUAPI_STATUS ZDUAPI_UpdateDiscTargetProperty(ZDUAPISDMDevice *port, int number) {
  return hbacore::facade("ZDUAPI_UpdateDiscTargetProperty", "FC_UpdateDiscTargetProperty", FC_UpdateDiscTargetProperty,
                         port, number);
}

// speed is signed in the API and unsigned inside; the cast only changes how the same 32 bits are
// viewed.
ZDUAPI_STATUS ZDUAPI_GetTargetLinkSpeed(ZDUAPISDMDevice *port, int number, int *speed) {
  return hbacore::facade("ZDUAPI_GetTargetLinkSpeed", "FC_GetTargetLinkSpeed", FC_GetTargetLinkSpeed, port, number,
                         reinterpret_cast<uint32_t *>(speed));
}

ZDUAPI_STATUS ZDUAPI_SetTargetLinkSpeed(ZDUAPISDMDevice *port, int number, int speed) {
  return hbacore::facade("ZDUAPI_SetTargetLinkSpeed", "FC_SetTargetLinkSpeed", FC_SetTargetLinkSpeed, port, number,
                         speed);
}

// wwpn and size go on as given, so size must match the array the caller passes.
ZDUAPI_STATUS ZDUAPI_SetTargetLinkSpeedToAlltargets(ZDUAPISDMDevice *port, int speed, uint64_t *wwpn, int size) {
  return hbacore::facade("ZDUAPI_SetTargetLinkSpeedToAlltargets", "FC_SetTargetLinkSpeedToAlltargets",
                         FC_SetTargetLinkSpeedToAlltargets, port, speed, wwpn, size);
}

ZDUAPI_STATUS ZDUAPI_GetPortIndex(ZDUAPISDMDevice *port, uint32_t *index) {
  return hbacore::facade("ZDUAPI_GetPortIndex", "FC_GetPortIndex", FC_GetPortIndex, port, index);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// VPD read, firmware dumps and trace buffer

extern "C" {

// size is a pointer, so the inner function can both read the caller's value and write one back.
// The buffer belongs to the caller.
ZDUAPI_STATUS ZDUAPI_GetVpd(uint32_t handle, uint16_t selector, uint8_t *buffer, uint32_t *size) {
  ZduProfilerFrame frame("ZDUAPI_GetVpd");
  ZDU_LOG_DEBUG("ZDUAPI_GetVpd(): Before calling FC_GetVpd()");
  ZDUAPI_STATUS status = FC_GetVpd(handle, selector, buffer, size);
  ZDU_LOG_DEBUG("ZDUAPI_GetVpd(): returning with %d", static_cast<int>(status));
  return status;
}

// Takes a buffer the caller provides, whereas ZDUAPI_SDGetFwDump2 takes the address of a pointer
// and can hand a buffer back.
ZDUAPI_STATUS ZDUAPI_SDGetFwDump(uint32_t handle, uint16_t type, uint8_t *buffer, uint32_t *size) {
  ZduProfilerFrame frame("ZDUAPI_SDGetFwDump");
  ZDU_LOG_DEBUG("ZDUAPI_SDGetFwDump(): Before calling FC_SDGetFwDump()");
  ZDUAPI_STATUS status = FC_SDGetFwDump(handle, type, buffer, size);
  ZDU_LOG_DEBUG("ZDUAPI_SDGetFwDump(): returning with %d", static_cast<int>(status));
  return status;
}

// buffer is the address of the caller's pointer, which lets the inner function set it. The pointer
// should be looked at only after a successful status.
ZDUAPI_STATUS ZDUAPI_SDGetFwDump2(uint32_t handle, uint16_t type, void **buffer, uint32_t *size) {
  ZduProfilerFrame frame("ZDUAPI_SDGetFwDump2");
  ZDU_LOG_DEBUG("ZDUAPI_SDGetFwDump2(): Before calling FC_SDGetFwDump2()");
  ZDUAPI_STATUS status = FC_SDGetFwDump2(handle, type, buffer, size);
  ZDU_LOG_DEBUG("ZDUAPI_SDGetFwDump2(): returning with %d", static_cast<int>(status));
  return status;
}

ZDUAPI_STATUS ZDUAPI_SDGetTraceBuffer(uint32_t handle, void **buffer, uint32_t *size) {
  ZduProfilerFrame frame("ZDUAPI_SDGetTraceBuffer");
  ZDU_LOG_DEBUG("ZDUAPI_SDGetTraceBuffer(): Before calling FC_SDGetTraceBuffer()");
  ZDUAPI_STATUS status = FC_SDGetTraceBuffer(handle, buffer, size);
  ZDU_LOG_DEBUG("ZDUAPI_SDGetTraceBuffer(): returning with %d", static_cast<int>(status));
  return status;
}

// Answers "not applicable" without looking at any adapter, so callers must treat this status as
// the normal result.
ZDUAPI_STATUS ZDUAPI_SDGetMPIFwDump(void) {
  ZduProfilerFrame frame("ZDUAPI_SDGetMPIFwDump");
  return ZDUAPI_FUNCTION_NOT_APPLICABLE;
}

// A plain free: it takes null, and otherwise only memory from the malloc family. Lists that have
// their own release function, such as link status results, go there instead.
void ZDUAPI_FreeMem(void *buffer) { free(buffer); }

} // extern "C"

// ---------------------------------------------------------------------------
// Converged-port data and board data in the I2C EEPROM

extern "C" {

ZDUAPI_STATUS ZDUAPI_GetFCoEGeneralInfo(ZDUAPISDMDevice *port, FCoEGeneralInfo *out) {
  return hbacore::facade("ZDUAPI_GetFCoEGeneralInfo", "FC_GetFCoEGeneralInfo", FC_GetFCoEGeneralInfo, port, out);
}

// Unlike ZDUAPI_GetFCoEGeneralInfo, which fills a record of the caller's, this one reports through
// a pointer and a length.
ZDUAPI_STATUS ZDUAPI_GetDCBXParams(ZDUAPISDMDevice *port, void **buffer, uint32_t *length) {
  return hbacore::facade("ZDUAPI_GetDCBXParams", "FC_GetDCBXParams", FC_GetDCBXParams, port, buffer, length);
}

ZDUAPI_STATUS ZDUAPI_GetUUIDFromI2CVPD(ZDUAPISDMDevice *port, char **buffer, uint32_t *length) {
  return hbacore::facade("ZDUAPI_GetUUIDFromI2CVPD", "FC_GetUUIDFromI2CVPD", FC_GetUUIDFromI2CVPD, port, buffer,
                         length);
}

ZDUAPI_STATUS ZDUAPI_GetMBIVersionString(ZDUAPISDMDevice *port, char **buffer, uint32_t *length) {
  return hbacore::facade("ZDUAPI_GetMBIVersionString", "FC_GetMBIVersionString", FC_GetMBIVersionString, port,
                         buffer, length);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Virtual ports

extern "C" {

ZDUAPI_STATUS ZDUAPI_GetNumberofVirtualPortsSupported(ZDUAPISDMDevice *port, int32_t *count) {
  ZduProfilerFrame frame("ZDUAPI_GetNumberofVirtualPortsSupported");
  return FC_GetNumberofVirtualPortsSupported(port, reinterpret_cast<uint32_t *>(count));
}

// The count is unsigned in the API and signed inside, so a value above 2147483647 arrives
// negative: 0xFFFFFFFF becomes -1.
ZDUAPI_STATUS ZDUAPI_CreateVirtualPort(ZDUAPISDMDevice *port, uint32_t wanted) {
  ZduProfilerFrame frame("ZDUAPI_CreateVirtualPort");
  return FC_CreateVirtualPort(port, static_cast<int32_t>(wanted));
}

ZDUAPI_STATUS ZDUAPI_DeleteVirtualPort(ZDUAPISDMDevice *port, const char *wwpn) {
  ZduProfilerFrame frame("ZDUAPI_DeleteVirtualPort");
  return FC_DeleteVirtualPort(port, wwpn);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Flash memo block

extern "C" {

// out is the caller's record; its contents count only when the status says success.
ZDUAPI_STATUS ZDUAPI_GetAdapterFlashMemoBlock(ZDUAPISDMDevice *port, SFlashMemoBlock *out) {
  ZduProfilerFrame frame("ZDUAPI_GetAdapterFlashMemoBlock");
  ZDUAPI_STATUS status = FC_GetAdapterFlashMemoBlock(port, out);
  ZDU_LOG_DEBUG("ZDUAPI_GetAdapterFlashMemoBlock(): returning with %d", static_cast<int>(status));
  return status;
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Link diagnostic tests

extern "C" {

// The result comes back by value, unlike the read/write buffer test below, whose list has to be
// released.
LoopbackTestResult ZDUAPI_DiagnosticsLoopBackTest(ZDUAPISDMDevice *port, DiagTable *settings) {
  ZduProfilerFrame frame("ZDUAPI_DiagnosticsLoopBackTest");
  return FC_DiagnosticsLoopBackTest(port, settings);
}

// Returns a list that the caller hands to ZDUAPI_FreeRWBufferTestResultList when done with it.
RWBufferTestResult *ZDUAPI_DiagnosticsReadWriteBufferTest(ZDUAPISDMDevice *port, DiagTable *settings) {
  ZduProfilerFrame frame("ZDUAPI_DiagnosticsReadWriteBufferTest");
  return FC_DiagnosticsReadWriteBufferTest(port, settings);
}

void ZDUAPI_FreeRWBufferTestResultList(RWBufferTestResult *list) {
  ZduProfilerFrame frame("ZDUAPI_FreeRWBufferTestResultList");
  FC_FreeRWBufferTestResultList(list);
}

// Returns the settings by value and changes no table of the caller's, so the result must be stored
// and then passed to a test by pointer.
DiagTable ZDUAPI_ResetToDefaultSettings(ZDUAPISDMDevice *port, int32_t value) {
  ZduProfilerFrame frame("ZDUAPI_ResetToDefaultSettings");
  return FC_ResetToDefaultSettings(port, value);
}

// Gives no status back; a caller learns the outcome from the test it meant to end.
void ZDUAPI_AbortDiagTest(ZDUAPISDMDevice *port, int32_t value) {
  ZduProfilerFrame frame("ZDUAPI_AbortDiagTest");
  FC_AbortDiagTest(port, value);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Flash-update library version queries
// ---------------------------------------------------------------------------
extern "C" {

// Works on an image in memory and takes no port, so it can be asked before an adapter is chosen.
// ZDUAPI_FCGetAdapterVersions fills the same type for a port, which allows the two to be compared.
ZDUAPI_STATUS ZDUAPI_FCGetFlashImageVersion(ZdfuVersionInfo *versions, const uint8_t *image, int size) {
  ZduProfilerFrame frame("ZDUAPI_FCGetFlashImageVersion");
  return FC_GetFlashImageVersion(versions, image, size);
}

ZDUAPI_STATUS ZDUAPI_FCGetAdapterVersions(ZDUAPISDMDevice *port, ZdfuVersionInfo *versions) {
  ZduProfilerFrame frame("ZDUAPI_FCGetAdapterVersions");
  return FC_GetAdapterVersions(port, versions);
}

// Three outputs are set through pointers: the entries, their count and a text. size must be the
// length of image in bytes, since nothing else tells where the image ends.
ZDUAPI_STATUS ZDUAPI_FCGetFlashImageSupportedAdapters(SupportedAdapterId **entries, uint32_t *count, char **text,
                                                      const uint8_t *image, int size) {
  ZduProfilerFrame frame("ZDUAPI_FCGetFlashImageSupportedAdapters");
  return FC_GetFlashImageSupportedAdapters(entries, count, text, image, size);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// HBA parameters, boot settings and boot mode

extern "C" {

// Fills the record that ZDUAPI_UpdateHBAParameters takes. Reading it first and changing single
// fields keeps the other settings as they are on the port.
ZDUAPI_STATUS ZDUAPI_GetHBAParamsInfo(ZDUAPISDMDevice *port, HBAParamsInfo *record, void *reserved, uint32_t mode) {
  return hbacore::facade("ZDUAPI_GetHBAParamsInfo", "FC_GetHBAParamsInfo", FC_GetHBAParamsInfo, port, record,
                         reserved, mode);
}

ZDUAPI_STATUS ZDUAPI_UpdateHBAParameters(ZDUAPISDMDevice *port, HBAParamsInfo *record) {
  return hbacore::facade("ZDUAPI_UpdateHBAParameters", "FC_UpdateHBAParameters", FC_UpdateHBAParameters, port,
                         record);
}

ZDUAPI_STATUS ZDUAPI_PostVerifyHBAParameter(ZDUAPISDMDevice *port) {
  return hbacore::facade("ZDUAPI_PostVerifyHBAParameter", "FC_PostVerifyHBAParameter", FC_PostVerifyHBAParameter,
                         port);
}

// Uses the same record type as the HBA parameters, and ZDUAPI_SetBootDeviceInfo takes it back for
// writing.
ZDUAPI_STATUS ZDUAPI_GetBootDeviceInfo(ZDUAPISDMDevice *port, HBAParamsInfo *record, uint32_t mode) {
  return hbacore::facade("ZDUAPI_GetBootDeviceInfo", "FC_GetBootDeviceInfo", FC_GetBootDeviceInfo, port, record,
                         mode);
}

ZDUAPI_STATUS ZDUAPI_SetBootDeviceInfo(ZDUAPISDMDevice *port, HBAParamsInfo *record) {
  return hbacore::facade("ZDUAPI_SetBootDeviceInfo", "FC_SetBootDeviceInfo", FC_SetBootDeviceInfo, port, record);
}

// Returns the mode itself instead of a status, so a failure could not be told from a mode. This is
// also why it logs its result by hand.
uint8_t ZDUAPI_GetBfsConfigMode(void) {
  ZduProfilerFrame frame("ZDUAPI_GetBfsConfigMode");
  uint8_t mode = FC_GetBfsConfigMode();
  ZDU_LOG_DEBUG("ZDUAPI_GetBfsConfigMode(): returning with %d", static_cast<int>(mode));
  return mode;
}

// Takes no port: the mode applies to the library as a whole, matching ZDUAPI_GetBfsConfigMode.
ZDUAPI_STATUS ZDUAPI_SetBfsConfigMode(uint8_t mode) {
  return hbacore::facade("ZDUAPI_SetBfsConfigMode", "FC_SetBfsConfigMode", FC_SetBfsConfigMode, mode);
}

// The yes or no is in answer, while the status only tells whether the question could be answered.
// The EFI query below works the same way.
ZDUAPI_STATUS ZDUAPI_IsBiosAvailableWithAdapter(ZDUAPISDMDevice *port, uint8_t *answer) {
  return hbacore::facade("ZDUAPI_IsBiosAvailableWithAdapter", "FC_IsBiosAvailableWithAdapter",
                         FC_IsBiosAvailableWithAdapter, port, answer);
}

ZDUAPI_STATUS ZDUAPI_IsEfiAvailableWithAdapter(ZDUAPISDMDevice *port, uint8_t *answer) {
  return hbacore::facade("ZDUAPI_IsEfiAvailableWithAdapter", "FC_IsEfiAvailableWithAdapter",
                         FC_IsEfiAvailableWithAdapter, port, answer);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Port information: board temperature, lockdown state, flash component versions

extern "C" {

// This query and the two after it fill a record provided by the caller, so there is nothing to
// release afterwards.
ZDUAPI_STATUS ZDUAPI_GetAdapterAsicBoardTemperature(ZDUAPISDMDevice *port, BoardTemperatureInfo *out) {
  return hbacore::facade("ZDUAPI_GetAdapterAsicBoardTemperature", "FC_GetAdapterAsicBoardTemperature",
                         FC_GetAdapterAsicBoardTemperature, port, out);
}

ZDUAPI_STATUS ZDUAPI_GetLockdownStatus(ZDUAPISDMDevice *port, AdapterLockdownStatus *out) {
  return hbacore::facade("ZDUAPI_GetLockdownStatus", "FC_GetLockdownStatus", FC_GetLockdownStatus, port, out);
}

ZDUAPI_STATUS ZDUAPI_GetFlashComponentVersion(ZDUAPISDMDevice *port, SFlashComponentsVersion *out) {
  return hbacore::facade("ZDUAPI_GetFlashComponentVersion", "FC_GetFlashComponentVersion",
                         FC_GetFlashComponentVersion, port, out);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// MPI configuration of converged ports

extern "C" {

// Calls that read a data file go through hbacore::fileFacade, which gets the file name once for
// itself and once more among the inner function's arguments. Both must be the same name. Calls
// that save to a file use the ordinary facade.
ZDUAPI_STATUS ZDUAPI_UpdateAdapterMpiCfgFromDatFile(ZDUAPISDMDevice *port, const char *file) {
  return hbacore::fileFacade("ZDUAPI_UpdateAdapterMpiCfgFromDatFile", "FC_UpdateAdapterMpiCfgFromDatFile", file,
                             FC_UpdateAdapterMpiCfgFromDatFile, port, file);
}

ZDUAPI_STATUS ZDUAPI_SaveAdapterMpiCfgToDatFile(ZDUAPISDMDevice *port, const char *file) {
  return hbacore::facade("ZDUAPI_SaveAdapterMpiCfgToDatFile", "FC_SaveAdapterMpiCfgToDatFile",
                         FC_SaveAdapterMpiCfgToDatFile, port, file);
}

ZDUAPI_STATUS ZDUAPI_GetMpiConfigTableParams(ZDUAPISDMDevice *port, MpiConfigTableParams *out) {
  return hbacore::facade("ZDUAPI_GetMpiConfigTableParams", "FC_GetMpiConfigTableParams", FC_GetMpiConfigTableParams,
                         port, out);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// FC board configuration / SerDes region from and to a data file
// ---------------------------------------------------------------------------

extern "C" {

// Writes flash from a file, hence fileFacade with the name given twice; the saving counterpart
// below only needs it once.
ZDUAPI_STATUS ZDUAPI_UpdateSpecificFlashRegionFromFile(ZDUAPISDMDevice *port, const char *fileName) {
  return hbacore::fileFacade("ZDUAPI_UpdateSpecificFlashRegionFromFile", "FC_UpdateSpecificFlashRegionFromFile",
                             fileName, FC_UpdateSpecificFlashRegionFromFile, port, fileName);
}

ZDUAPI_STATUS ZDUAPI_SaveAdapterSerdesRegionToFile(ZDUAPISDMDevice *port, const char *fileName) {
  return hbacore::facade("ZDUAPI_SaveAdapterSerdesRegionToFile", "FC_SaveAdapterSerdesRegionToFile",
                         FC_SaveAdapterSerdesRegionToFile, port, fileName);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Firmware preload table and PEP board configuration from and to data files
// ---------------------------------------------------------------------------

extern "C" {

// The table and the PEP configuration below follow the same pattern: fileFacade for loading from a
// file, facade for saving to one.
ZDUAPI_STATUS ZDUAPI_UpdateAdapterFirmwareTableFromFile(ZDUAPISDMDevice *port, const char *fileName) {
  return hbacore::fileFacade("ZDUAPI_UpdateAdapterFirmwareTableFromFile", "FC_UpdateAdapterFirmwareTableFromFile",
                             fileName, FC_UpdateAdapterFirmwareTableFromFile, port, fileName);
}

ZDUAPI_STATUS ZDUAPI_SaveAdapterFirmwareTableToFile(ZDUAPISDMDevice *port, const char *fileName) {
  return hbacore::facade("ZDUAPI_SaveAdapterFirmwareTableToFile", "FC_SaveAdapterFirmwareTableToFile",
                         FC_SaveAdapterFirmwareTableToFile, port, fileName);
}

ZDUAPI_STATUS ZDUAPI_UpdateAdapterPEPCfgFromFile(ZDUAPISDMDevice *port, const char *fileName) {
  return hbacore::fileFacade("ZDUAPI_UpdateAdapterPEPCfgFromFile", "FC_UpdateAdapterPEPCfgFromFile", fileName,
                             FC_UpdateAdapterPEPCfgFromFile, port, fileName);
}

// text and size are both set through pointers, so neither should be used unless the status says
// success.
ZDUAPI_STATUS ZDUAPI_GetFwPreloadTablesVersion(ZDUAPISDMDevice *port, char **text, uint32_t *size) {
  return hbacore::facade("ZDUAPI_GetFwPreloadTablesVersion", "FC_GetFwPreloadTablesVersion",
                         FC_GetFwPreloadTablesVersion, port, text, size);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// FC ping and CT diagnostics
// ---------------------------------------------------------------------------

extern "C" {

// textSize must be the capacity of text. The arguments keep the order of the inner function; count
// and stopOnError have the same type, so swapping them would compile unnoticed.
ZDUAPI_STATUS ZDUAPI_DiagnosticsFCPingTest(ZDUAPISDMDevice *port, const char *targetWwpn, int32_t count,
                                           int32_t stopOnError, int32_t *elapsedMs, char *text, uint32_t textSize) {
  return hbacore::facade("ZDUAPI_DiagnosticsFCPingTest", "FC_DiagnosticsFCPingTest", FC_DiagnosticsFCPingTest, port,
                         targetWwpn, count, stopOnError, elapsedMs, text, textSize);
}

// Same arguments as the ping test plus a type at the end, which selects the command.
ZDUAPI_STATUS ZDUAPI_DiagnosticsCTCommand(ZDUAPISDMDevice *port, const char *targetWwpn, int32_t count,
                                          int32_t stopOnError, int32_t *elapsedMs, char *text, uint32_t textSize,
                                          uint32_t type) {
  return hbacore::facade("ZDUAPI_DiagnosticsCTCommand", "FC_DiagnosticsCTCommand", FC_DiagnosticsCTCommand, port,
                         targetWwpn, count, stopOnError, elapsedMs, text, textSize, type);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// ELS echo and Read Diagnostic Parameters
// ---------------------------------------------------------------------------

extern "C" {

// Reports into a result record instead of the elapsed time and text of the two tests above.
ZDUAPI_STATUS ZDUAPI_DiagnosticsEchoElsTest(ZDUAPISDMDevice *port, const char *targetWwn, int32_t count,
                                            int32_t stopOnError, uint16_t addressType, ElsEchoTestResult *result) {
  return hbacore::facade("ZDUAPI_DiagnosticsEchoElsTest", "FC_DiagnosticsEchoElsTest", FC_DiagnosticsEchoElsTest,
                         port, targetWwn, count, stopOnError, addressType, result);
}

ZDUAPI_STATUS ZDUAPI_DiagnosticsRDPTest(ZDUAPISDMDevice *port, uint8_t *buffer, uint32_t *length) {
  return hbacore::facade("ZDUAPI_DiagnosticsRDPTest", "FC_DiagnosticsRDPTest", FC_DiagnosticsRDPTest, port, buffer,
                         length);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Host FEC, buffer-to-buffer credit recovery, FEC counters, NVMe boot block
// ---------------------------------------------------------------------------

extern "C" {

// The option comes back through a pointer here and goes in by value in the set call below, so a
// value read can be passed straight on.
ZDUAPI_STATUS ZDUAPI_FCGetFECSupportInfo(ZDUAPISDMDevice *port, uint32_t *option) {
  return hbacore::facade("ZDUAPI_FCGetFECSupportInfo", "FC_GetFECSupportInfo", FC_GetFECSupportInfo, port, option);
}

ZDUAPI_STATUS ZDUAPI_FCSetFECSupportInfo(ZDUAPISDMDevice *port, uint32_t option) {
  return hbacore::facade("ZDUAPI_FCSetFECSupportInfo", "FC_SetFECSupportInfo", FC_SetFECSupportInfo, port, option);
}

ZDUAPI_STATUS ZDUAPI_FCGetBBCSupportInfo(ZDUAPISDMDevice *port, uint8_t *option, uint8_t *configured) {
  return hbacore::facade("ZDUAPI_FCGetBBCSupportInfo", "FC_GetBBCSupportInfo", FC_GetBBCSupportInfo, port, option,
                         configured);
}

// Gives the two values of ZDUAPI_FCGetBBCSupportInfo and adds the status, the negotiated value and
// a reason text. reasonSize must be the capacity of reason.
ZDUAPI_STATUS ZDUAPI_FCGetBBCSupportInfoEx(ZDUAPISDMDevice *port, uint8_t *option, uint8_t *configured,
                                           uint8_t *status, uint8_t *negotiated, char *reason, uint32_t reasonSize) {
  return hbacore::facade("ZDUAPI_FCGetBBCSupportInfoEx", "FC_GetBBCSupportInfoEx", FC_GetBBCSupportInfoEx, port,
                         option, configured, status, negotiated, reason, reasonSize);
}

// The values are 32 bits wide here but single bytes in the get calls; bytes read there widen
// without loss.
ZDUAPI_STATUS ZDUAPI_FCSetBBCSupportInfo(ZDUAPISDMDevice *port, uint32_t option, uint32_t configured) {
  return hbacore::facade("ZDUAPI_FCSetBBCSupportInfo", "FC_SetBBCSupportInfo", FC_SetBBCSupportInfo, port, option,
                         configured);
}

ZDUAPI_STATUS ZDUAPI_ResetFECCounters(ZDUAPISDMDevice *port) {
  return hbacore::facade("ZDUAPI_ResetFECCounters", "FC_ResetFECCounters", FC_ResetFECCounters, port);
}

// Returns named entries through a pointer and their count, the same form as
// ZDUAPI_GetDCEStatistics, so one routine can print both.
ZDUAPI_STATUS ZDUAPI_GetFWPrivateStats(ZDUAPISDMDevice *port, NamedStatEntry **entries, uint32_t *count) {
  return hbacore::facade("ZDUAPI_GetFWPrivateStats", "FC_GetFWPrivateStats", FC_GetFWPrivateStats, port, entries,
                         count);
}

ZDUAPI_STATUS ZDUAPI_GetDCEStatistics(ZDUAPISDMDevice *port, NamedStatEntry **entries, uint32_t *count) {
  return hbacore::facade("ZDUAPI_GetDCEStatistics", "FC_GetDCEStatistics", FC_GetDCEStatistics, port, entries,
                         count);
}

ZDUAPI_STATUS ZDUAPI_GetNVMeBootDeviceEntries(ZDUAPISDMDevice *port, FcNVMeBootParams *out) {
  return hbacore::facade("ZDUAPI_GetNVMeBootDeviceEntries", "FC_GetNVMeBootDeviceEntries",
                         FC_GetNVMeBootDeviceEntries, port, out);
}

// The block is const: it is only read, and one filled by ZDUAPI_GetNVMeBootDeviceEntries can be
// edited and passed in.
ZDUAPI_STATUS ZDUAPI_SetNVMeBootDeviceEntries(ZDUAPISDMDevice *port, const FcNVMeBootParams *in) {
  return hbacore::facade("ZDUAPI_SetNVMeBootDeviceEntries", "FC_SetNVMeBootDeviceEntries",
                         FC_SetNVMeBootDeviceEntries, port, in);
}

// The inner function has a different name, FC_IsBootFromSANConfigured, which is the one to look
// for in the log.
ZDUAPI_STATUS ZDUAPI_FCIsConfigureToBootFromSAN(ZDUAPISDMDevice *port, uint8_t *answer) {
  return hbacore::facade("ZDUAPI_FCIsConfigureToBootFromSAN", "FC_IsBootFromSANConfigured",
                         FC_IsBootFromSANConfigured, port, answer);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// NVRAM defaults and options
// ---------------------------------------------------------------------------

extern "C" {

ZDUAPI_STATUS ZDUAPI_RestoreDefaultNVRAM(ZDUAPISDMDevice *port) {
  return hbacore::facade("ZDUAPI_RestoreDefaultNVRAM", "FC_RestoreDefaultNVRAM", FC_RestoreDefaultNVRAM, port);
}

// Takes a file but no port, so it is not limited to a port the caller has selected. As input from
// a file, it goes through fileFacade.
ZDUAPI_STATUS ZDUAPI_DoGlobalNVRAMUpdateAll(const char *dataFile) {
  return hbacore::fileFacade("ZDUAPI_DoGlobalNVRAMUpdateAll", "FC_DoGlobalNVRAMUpdateAll", dataFile,
                             FC_DoGlobalNVRAMUpdateAll, dataFile);
}

// enable and allPorts are neighbouring bytes of the same type, so exchanging them would go
// unnoticed by the compiler.
ZDUAPI_STATUS ZDUAPI_ConfigureAdapterDPortSettings(ZDUAPISDMDevice *port, uint8_t enable, uint8_t allPorts) {
  return hbacore::facade("ZDUAPI_ConfigureAdapterDPortSettings", "FC_ConfigureAdapterDPortSettings",
                         FC_ConfigureAdapterDPortSettings, port, enable, allPorts);
}

ZDUAPI_STATUS ZDUAPI_GetAdapterEDCSettings(ZDUAPISDMDevice *port, AdapterEDCSettings *settings) {
  return hbacore::facade("ZDUAPI_GetAdapterEDCSettings", "FC_GetAdapterEDCSettings", FC_GetAdapterEDCSettings, port,
                         settings);
}

// Returns two version texts, each with a size of its own; the pairs must not be mixed up, as their
// types are the same.
ZDUAPI_STATUS ZDUAPI_GetEDCChipsetVersion(ZDUAPISDMDevice *port, uint16_t address, char **versionA, uint32_t *sizeA,
                                          char **versionB, uint32_t *sizeB) {
  return hbacore::facade("ZDUAPI_GetEDCChipsetVersion", "FC_GetEDCChipsetVersion", FC_GetEDCChipsetVersion, port,
                         address, versionA, sizeA, versionB, sizeB);
}

ZDUAPI_STATUS ZDUAPI_GetAdapterEDCChipsetStatus(ZDUAPISDMDevice *port, uint16_t address, uint8_t **status,
                                                uint32_t *size) {
  return hbacore::facade("ZDUAPI_GetAdapterEDCChipsetStatus", "FC_GetAdapterEDCChipsetStatus",
                         FC_GetAdapterEDCChipsetStatus, port, address, status, size);
}

ZDUAPI_STATUS ZDUAPI_GetFCFPrimVLANConfig(ZDUAPISDMDevice *port, uint32_t *vlanId, uint8_t *flags) {
  return hbacore::facade("ZDUAPI_GetFCFPrimVLANConfig", "FC_GetFCFPrimVLANConfig", FC_GetFCFPrimVLANConfig, port,
                         vlanId, flags);
}

// The API takes signed values and the inner function unsigned ones, so a negative argument is not
// refused here but arrives as a large number: -1 becomes 4294967295.
ZDUAPI_STATUS ZDUAPI_SetFCFPrimVLANConfig(ZDUAPISDMDevice *port, int vlanId, int flags) {
  return hbacore::facade("ZDUAPI_SetFCFPrimVLANConfig", "FC_SetFCFPrimVLANConfig", FC_SetFCFPrimVLANConfig, port,
                         static_cast<uint32_t>(vlanId), static_cast<uint32_t>(flags));
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Host notification alarm callbacks

extern "C" {

// Only the function pointer is passed, with no context argument, so the callback has to reach its
// own state by other means. The same pointer is given to
// ZDUAPI_UnRegisterAlarmNotificationCallback later, so the caller must keep it.
ZDUAPI_STATUS ZDUAPI_RegisterAlarmNotificationCallback(ZDUAPI_ALARM_CALLBACK cb) {
  return hbacore::facade("ZDUAPI_RegisterAlarmNotificationCallback", "FC_RegisterAlarmNotificationCallback",
                         FC_RegisterAlarmNotificationCallback, cb);
}

ZDUAPI_STATUS ZDUAPI_UnRegisterAlarmNotificationCallback(ZDUAPI_ALARM_CALLBACK cb) {
  return hbacore::facade("ZDUAPI_UnRegisterAlarmNotificationCallback", "FC_UnRegisterAlarmNotificationCallback",
                         FC_UnRegisterAlarmNotificationCallback, cb);
}

}  // extern "C"
