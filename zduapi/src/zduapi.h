// The library's public interface: the ZDUAPI_ functions with their status
// codes and the adapter list tree they hand out, and the library's own
// services behind them (inter-process lock and CRC-32, library log and
// profiler, installation path and the HBA API configuration entry, the
// flash-update library callbacks, the address text parser).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "cnaflash/zdfu/ZdfuFrame.h"
#include "core/ChipFamily.h"
#include "core/SdmDevice.h"

// ---------------------------------------------------------------------------
// Status codes
// ---------------------------------------------------------------------------
typedef uint32_t ZDUAPI_STATUS;

enum : ZDUAPI_STATUS {
  ZDUAPI_SUCCESS = 0,
  ZDUAPI_ERROR_INVALID_PARAMETER = 2,
  ZDUAPI_ERROR_FILE_NOT_ACCESSIBLE = 3,
  ZDUAPI_ERROR_BUFFER_TOO_SMALL = 4,
  ZDUAPI_ERROR_VIRTUAL_PORT = 29,
  ZDUAPI_FUNCTION_NOT_APPLICABLE = 36,
  ZDUAPI_ERROR_NO_MEMORY = 40,
  ZDUAPI_ERROR_NOT_SUPPORTED = 113,
  ZDUAPI_ERROR_ADAPTER_NOT_FOUND = 114,
  ZDUAPI_ERROR_FW_LOCKDOWN = 133,
  ZDUAPI_ERROR_MAINTENANCE_MODE = 150,
  ZDUAPI_ERROR_ACCESS_LOCK_BUSY = 160,      // another process kept the access lock past the bound
  ZDUAPI_ERROR_ACCESS_LOCK_NOT_MADE = 161,  // the access lock could not be made (the cause in the log)
  ZDUAPI_ERROR_HBA_PROVIDER_MISSING = 170,  // /etc/hba.conf names no provider: the HBA API reaches no adapter
  ZDUAPI_SUCCESS_REBOOT_REQUIRED = 201,
  ZDUAPI_UPDATE_ERROR_VALIDATE_FLASH_IMAGE_COMPONENTS = 522,
  ZDUAPI_UPDATE_ERROR_SESSION_IN_PROGRESS = 525,  // another update of the adapter holds its flash session
  ZDUAPI_ERROR_GENERAL = 0xFFFFFFFFu,
};

// Bits of the library trace level.
enum : uint32_t {
  ZDUAPI_TRACE_INFO = 0x1,     // information lines; rotate the log at initialisation
  ZDUAPI_TRACE_WARNING = 0x2,  // warning lines
  ZDUAPI_TRACE_ERROR = 0x4,    // error lines
  ZDUAPI_TRACE_ENGINE = 0x8,   // engine log into the library log, core debug messages
};

// ---------------------------------------------------------------------------
// The adapter list tree
// ---------------------------------------------------------------------------

// Cached MPI configuration of a converged port; copied whole, never read here.
#include "cnacfg/MpiConfigTable.h"

// A LUN copy: the device database's LUN record up to NvmeLunRevision.
struct ZDUAPILun {
  uint16_t LunID;
  uint8_t LunData;
  uint8_t PendingLunData;
  uint8_t Reserved1;
  uint8_t Reserved2;
  uint8_t InquiryData[36];
  uint8_t PathFlag;
  uint8_t WWULN[32];
  uint8_t WWULNLength;
  uint64_t LastLBA;
  uint32_t BlockLength;
  uint32_t Reserved3;
  char OSDeviceName[256];
  uint64_t Reserved4;
  uint32_t PassivePath;
  uint8_t LunFlags;
  uint8_t NvmeLunRevision[8];
  ZDUAPILun *pNext;
  ZDUAPILun *pPrev;
};
static_assert(offsetof(ZDUAPILun, LunID) == offsetof(SDMLun, LunID), "LUN copy: LunID");
static_assert(offsetof(ZDUAPILun, InquiryData) == offsetof(SDMLun, InquiryData), "LUN copy: inquiry data");
static_assert(offsetof(ZDUAPILun, LastLBA) == offsetof(SDMLun, LastLBA), "LUN copy: LastLBA");
static_assert(offsetof(ZDUAPILun, OSDeviceName) == offsetof(SDMLun, OSDeviceName), "LUN copy: OS name");
static_assert(offsetof(ZDUAPILun, NvmeLunRevision) == offsetof(SDMLun, NvmeLunRevision), "LUN copy: revision");

// The API's deep copy of a device record: the record's members from
// NotificationStatus through the beacon-control members, then the MPI cache
// and the NVMe host information. The target list holds SDMTarget copies
// whose LUN lists hold ZDUAPILun records (linked through the same list head).
struct ZDUAPISDMDevice {
  SDM_DEVICE_SHARED_MEMBERS
  uint8_t MpiConfigCached;
  MpiConfigTableParams MpiConfigTable;
  uint8_t NvmeHostInfo[512];
};
static_assert(offsetof(ZDUAPISDMDevice, DeviceChipProperty) == offsetof(SDMDevice, DeviceChipProperty), "copy");
static_assert(offsetof(ZDUAPISDMDevice, DeviceNodeProperty) == offsetof(SDMDevice, DeviceNodeProperty), "copy");
static_assert(offsetof(ZDUAPISDMDevice, DevicePortProperty) == offsetof(SDMDevice, DevicePortProperty), "copy");
static_assert(offsetof(ZDUAPISDMDevice, DeviceFlags) == offsetof(SDMDevice, DeviceFlags), "copy");
static_assert(offsetof(ZDUAPISDMDevice, TargetList) == offsetof(SDMDevice, TargetList), "copy");
static_assert(offsetof(ZDUAPISDMDevice, Reserved5) == offsetof(SDMDevice, Reserved5), "copy");

// Protocol types of a port function; readers skip types of 2 or more.
enum : uint32_t { ZDUAPI_PROTOCOL_FC = 0, ZDUAPI_PROTOCOL_FCOE = 1 };

struct CoreProtocolEntry {
  uint8_t WWNN[8];
  uint8_t WWPN[8];
  ZDUAPISDMDevice Device;
  uint8_t BusNumber;
  uint8_t DeviceNumber;
  uint8_t FunctionNumber;
  uint32_t ProtocolType;
  CoreProtocolEntry *pNext;
};
struct CoreProtocolList {
  uint32_t count;
  CoreProtocolEntry *pHead;
  CoreProtocolEntry *pTail;
};

struct CorePhyPortEntry {
  uint8_t PortNumber;
  uint8_t BusNumber;
  uint8_t DeviceNumber;
  CoreProtocolList *pProtocolList;
  CorePhyPortEntry *pNext;
};
struct CorePhyPortList {
  uint32_t count;
  CorePhyPortEntry *pHead;
  CorePhyPortEntry *pTail;
};

struct CoreAdapterEntry {
  char SerialNumber[32];
  uint32_t AdapterType;
  char Manufacturer[80];
  uint16_t VendorID;
  uint16_t SubVendorID;
  uint16_t SubSystemID;
  uint16_t PciBusNumber;
  char FirmwareVersion[32];
  char AdapterModel[32];
  char FlashBIOSVersion[32];
  char FCodeVersion[32];
  char EFIVersion[32];
  char FlashFirmwareVersion[32];
  char FlashMultiBootVersion[32];
  uint32_t ChipRevision;
  CorePhyPortList *pPhyPortList;
  CoreAdapterEntry *pNext;
};
struct CoreAdapterEntryList {
  uint32_t count;
  CoreAdapterEntry *pHead;
  CoreAdapterEntry *pTail;
};
static_assert(offsetof(CoreAdapterEntry, AdapterType) == 32, "adapter entry: AdapterType");
static_assert(offsetof(CoreAdapterEntry, Manufacturer) == 36, "adapter entry: Manufacturer");
static_assert(offsetof(CoreAdapterEntry, FirmwareVersion) == 124, "adapter entry: FirmwareVersion");
static_assert(offsetof(CoreAdapterEntry, AdapterModel) == 156, "adapter entry: AdapterModel");
static_assert(offsetof(CoreAdapterEntry, ChipRevision) == 348, "adapter entry: ChipRevision");

// Time value of the library's time helpers.
struct ZdRTime {
  uint64_t seconds;
  uint64_t nanoseconds;
};

// Entry of the per-process table of access locks.
struct ZduapiLockInfo {
  uint32_t id;
  uint32_t held;
  uint64_t owner;
};

extern "C" {

// ---------------------------------------------------------------------------
// Lifecycle and state
// ---------------------------------------------------------------------------
ZDUAPI_STATUS ZDUAPI_Initialize(uint32_t traceLevel, const char *installationPath);
ZDUAPI_STATUS ZDUAPI_Uninitialize(void);
ZDUAPI_STATUS ZDUAPI_RefreshData(void);
ZDUAPI_STATUS ZDUAPI_UpdateBackupAdapterList(void);
ZDUAPI_STATUS ZDUAPI_SwapBackupToMainAdapterList(void);
CoreAdapterEntryList *ZDUAPI_GetAdapterList(void);
uint32_t ZDUAPI_GetAdapterCount(void);
// How many ports the host has that discovery could not read (not opened, or
// their node property unreadable): they are in no adapter list.
uint32_t ZDUAPI_GetUnreadablePortCount(void);
ZDUAPI_STATUS ZDUAPI_SetToolID(uint8_t id);
ZDUAPI_STATUS ZDUAPI_SetToolVersion(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
ZDUAPI_STATUS ZDUAPI_IsRebootRequired(uint8_t *required);
uint32_t ZDUAPI_DidConfigChange(void);
ZDUAPI_STATUS ZDUAPI_ResetConfigChange(void);
void ZDUAPI_COMInitByAnotherModule(void);
uint32_t CheckStructureSizes(void);
uint32_t CheckFCStructureSizes(void);

extern uint32_t gTraceLevel;
extern uint32_t guInRefreshData;
extern uint32_t guConfigChanged;
extern uint32_t gFlashUpdateInProgress;
extern char gpInstallationPath[256];
extern CoreAdapterEntryList *gpAdapterList;
extern CoreAdapterEntryList *gpBackupAdapterList;

// The live record of the local device list behind a port handle, or NULL.
SDMDevice *GetSDMDevice(const ZDUAPISDMDevice *handle);

// ---------------------------------------------------------------------------
// Back ends of events, alarm callbacks and the reboot question
// ---------------------------------------------------------------------------
// A host notification alarm: adapter instance, alarm type, status, text.
typedef void (*ZDUAPI_ALARM_CALLBACK)(uint32_t instance, uint32_t type, uint32_t status, const char *text);
enum : uint32_t { kZduapiAlarmSlots = 32 };
extern ZDUAPI_ALARM_CALLBACK gAlarmCallbacks[kZduapiAlarmSlots];
// Handles pending events and port states; sets guConfigChanged when the
// device database needs a rebuild.
void FC_CorePollForAEN(void);
// Calls every registered alarm callback in slot order.
void FC_GenerateHostNotificationAlarm(uint32_t instance, uint32_t type, uint32_t status, const char *text);
// 0 registered (or already present); 2 NULL; 0xFFFFFFFF table full.
uint32_t FC_RegisterAlarmNotificationCallback(ZDUAPI_ALARM_CALLBACK cb);
// 0 removed; 2 NULL or not registered.
uint32_t FC_UnRegisterAlarmNotificationCallback(ZDUAPI_ALARM_CALLBACK cb);
// *required = 1 when the last NVRAM change needs a reboot; 2 for NULL.
ZDUAPI_STATUS FC_IsRebootRequired(uint8_t *required);

// ---------------------------------------------------------------------------
// Adapter list tree
// ---------------------------------------------------------------------------
CoreAdapterEntryList *core_CreateAdapterEntryList(void);
CorePhyPortList *core_CreatePhyPortList(void);
CoreProtocolList *core_CreateProtocolList(void);
CoreAdapterEntry *core_CreateAdapterEntry(void);
CorePhyPortEntry *core_CreatePhyPortEntry(void);
CoreProtocolEntry *core_CreateProtocol(void);
CoreProtocolEntry *core_CreateProtocolEntry(void);
void core_ZeroAdapterEntryMem(CoreAdapterEntry *entry);
void core_ZeroAdapterEntryListMem(CoreAdapterEntryList *list);
void core_ZeroPhyPortMem(CorePhyPortEntry *entry);
void core_ZeroPhyPortListMem(CorePhyPortList *list);
void core_ZeroProtocolMem(CoreProtocolEntry *entry);
void core_ZeroProtocolListMem(CoreProtocolList *list);
int core_FreeAdapterList(CoreAdapterEntryList *list);
int core_FreePhyPortList(CorePhyPortList *list);
int core_FreeProtocolList(CoreProtocolList *list);
void FreeTargetList(SDMTargetList *list);
void FreeLunList(SDMLunList *list);
// 0 when the tree was built; ZDUAPI_ERROR_NO_MEMORY when an allocation failed
// (the tree then holds what was built before).
int BuildAdapterInfoForFC(CoreAdapterEntryList *list);
CoreAdapterEntry *FindAdapterEntryUsingSerialNo(CoreAdapterEntryList *list, const char *serial);
// 0, or ZDUAPI_ERROR_NO_MEMORY when a target or LUN copy could not be made
// (the copy then holds the targets and LUNs made before).
int CopyToZDUAPISDMDevice(const SDMDevice *from, ZDUAPISDMDevice *to);
void GetHBAOptionROMVersions(CoreAdapterEntry *entry, SDMDevice *device);
// Whether the builds of the adapter list tree read each adapter's multiboot
// version (FlashMultiBootVersion, from its flash or its VPD): 1, the
// default, reads it; a caller that does not show it may set 0 before the
// library starts, and the entries then carry it empty.
void core_SetReadMultibootVersion(uint32_t read);
uint8_t GetPhyPortNumber(SDMDevice *device);
uint32_t GetAdapterFunctionType(uint16_t deviceId);
int GetVCX4GbType(const SDMDevice *device);
int GetVCX8GbType(const SDMDevice *device);
int GetVCX4GbOrNewerType(const SDMDevice *device);
void PrintVPD(const uint8_t *buffer, uint32_t length);
void PrintVPDField(const uint8_t *field, const uint8_t *value, uint32_t length);
extern char g_multibootVersion[2048];

// ---------------------------------------------------------------------------
// Inter-process lock and CRC-32
// ---------------------------------------------------------------------------
// The access lock is a lock file of the key's own (core/LockFiles.h); the id
// is its open descriptor. The lifecycle calls (initialise, refresh, backup
// tree, uninitialise) wait for it up to HBACORE_ACCESS_LOCK_SECONDS (default
// two minutes), then end with ZDUAPI_ERROR_ACCESS_LOCK_BUSY having changed
// nothing; what a command refused so says:
constexpr const char kZduapiAccessLockBusyText[] =
    "Another command holds the library's access lock; nothing was changed";
constexpr const char kZduapiAccessLockNotMadeText[] =
    "The library's access lock could not be made; nothing was changed";
uint32_t getZDUAPIMutexID(void);
uint32_t zduapi_CreateAccessMutex(const char *name, uint32_t length);
int zduapi_CreateAccessMutex2(int32_t key);
int zduapi_InitccessMutex(int id);
int zduapi_LockAccessMutex(uint32_t id, uint32_t timeout);
int zduapi_UnlockAccessMutex(uint32_t id);
int zduapi_DestroyAccessMutex(uint32_t id);
int zduapi_cnaLockAccessMutex(uint32_t id, uint32_t timeout);
int zduapi_cnaUnlockAccessMutex(uint32_t id);
int zduapi_cnaDestroyAccessMutex(uint32_t id);
ZduapiLockInfo *zduapi_getLockInfo(uint32_t id);
void zduapi_freeAccessMutexMemory(void);
int DummyUtilFunction(void);
uint32_t zduapi_crc(const uint8_t *data, uint32_t length);
uint64_t zduapi_update_crc(uint64_t running, const uint8_t *data, int length);
void zduapi_make_crc_table(void);
extern uint64_t zduapi_crc_table[256];
extern int zduapi_crc_table_computed;
// CRC-32 continued from a previous value (0 starts a new one). NULL data
// gives 0, as the common compression library's function of this name does.
uint32_t crc32(uint32_t previous, const uint8_t *data, uint64_t length);

// ---------------------------------------------------------------------------
// Library log and profiler
// ---------------------------------------------------------------------------
extern char messagesfile[512];
extern char oldmessagesfile[512];
void InitializeLogMessageFile(void);
int RenameLogFile(const char *from, const char *to);
void OpenCoreMessagesFile(void);
int IsFileSizeWithinLimit(const char *path, long limit);
int OSSLogMessage2(uint32_t type, const char *text);
int PADMOSSLogMessage(uint32_t type, const char *text);
void LogMessage(uint32_t type, const char *format, ...) __attribute__((format(printf, 2, 3)));
void LogError(const char *file, int line, const char *format, ...) __attribute__((format(printf, 3, 4)));
void LogWarning(const char *file, int line, const char *format, ...) __attribute__((format(printf, 3, 4)));
void LogInfo(const char *file, int line, const char *format, ...) __attribute__((format(printf, 3, 4)));
void LogDebug(const char *file, int line, const char *format, ...) __attribute__((format(printf, 3, 4)));
char *zduapiGetTimeStamp(char *buffer, uint32_t size);
void ProfilerEnterFunction(const char *name);
void ProfilerExitFunction(const char *name);
void ProfilerExitFunction2(const char *name, int status);
void zdRTime(ZdRTime *t);
void zdIncRTime(ZdRTime *t, int milliseconds);
int zdCompRTime(const ZdRTime *a, const ZdRTime *b);
int zdMSDiffRTime(const ZdRTime *a, const ZdRTime *b);
void zdmsleep(uint32_t milliseconds);

// ---------------------------------------------------------------------------
// Installation path and the HBA API configuration entry
// ---------------------------------------------------------------------------
char *GetInstallationPath(void);
const char *findlibzdsdm_adapter_provider(void);
int haslibzdsdmEntry(FILE *file);
int createHBAConfFile(const char *provider, const char *mode);
void checkAndInstallHBAConfFile(void);
// The name of the maker's provider in the HBA API configuration file.
extern const char kZduapiHbaLibraryName[];

// ---------------------------------------------------------------------------
// Flash-update library callbacks
// ---------------------------------------------------------------------------
uint32_t fcZDFUReadFlashRegion(SDMDevice *device, uint32_t region, uint32_t size, uint8_t *buffer);
uint32_t fcZDFUWriteFlashRegion(SDMDevice *device, uint32_t region, uint32_t size, const uint8_t *data);
uint32_t fcZDFUGetFlashLayoutTable(SDMDevice *device, uint8_t **layout, int *length);
void fcZDFULogMsg(int level, const char *format, ...);
uint32_t fcZDFUGetRunningFirmwareVersion(SDMDevice *device, uint32_t *major, uint32_t *minor, uint32_t *subMinor);
void fcZDFUInit(void);
uint32_t fcZDFUStatusToCNAStatus(uint32_t status);

// ---------------------------------------------------------------------------
// IP address texts
// ---------------------------------------------------------------------------
// type 4 IPv4 only, 6 IPv6 only, anything else IPv4 then IPv6. 0 with
// *protocol 1 (IPv4) or 2 (IPv6); 1 with *protocol 0.
int cnaIPaddStrToUintWithProtType(const char *text, uint8_t *out, int type, int *protocol);
// The last parse error ("" after a success).
const char *cnaIPaddLastError(void);

// ---------------------------------------------------------------------------
// Port beacon
// ---------------------------------------------------------------------------
// Request kinds and states of the beacon functions.
enum : int32_t { ZDUAPI_BEACON_OFF = 0, ZDUAPI_BEACON_ON = 1, ZDUAPI_BEACON_NEITHER = 2 };
// kind 1 switches the beacon on, 2 changes nothing, any other kind switches
// it off; 0 also when it already was so; 2 port not found; 150 maintenance
// mode; 0xFFFFFFFF not supported or the adapter refused.
ZDUAPI_STATUS ZDUAPI_UpdateAdapterBeaconStatus(ZDUAPISDMDevice *port, int32_t kind);
// *state 1 on, 0 off or not supported; 2 port not found (or no state
// pointer); 150 maintenance mode; 0xFFFFFFFF the state could not be read
// (*state untouched).
ZDUAPI_STATUS ZDUAPI_GetAdapterBeaconStatus(ZDUAPISDMDevice *port, int32_t *state);
// The adapter library's beacon word of a request kind.
uint32_t FC_GetOSBeaconDefine(int32_t kind);
ZDUAPI_STATUS FC_UpdateAdapterBeaconStatus(ZDUAPISDMDevice *port, int32_t kind);
ZDUAPI_STATUS FC_GetAdapterBeaconStatus(ZDUAPISDMDevice *port, uint32_t *state);
// Adapter and port aliases, QoS pass-through, maintenance mode
// ---------------------------------------------------------------------------
// Alias type: 0 the adapter's alias, non-zero the port's.
// 0; 2 NULL or unknown port; 4 the buffer is not longer than the alias;
// 149 no alias stored; 0xFFFFFFFF no alias file could be read.
ZDUAPI_STATUS FC_GetAdapterAlias(ZDUAPISDMDevice *port, uint8_t type, int32_t size, char *buffer);
// 0; 2 NULL or unknown port, NULL alias, or an alias that cannot be stored
// (a line end or "=" in it, longer than a line); 147 (port) or 148
// (adapter) the alias file was not written.
ZDUAPI_STATUS FC_SetAdapterAlias(ZDUAPISDMDevice *port, uint8_t type, const char *alias);
// The port's QoS record passed to the adapter library: 2 unknown or virtual
// port; 150 maintenance mode; 4 (read) a record too short; otherwise the
// adapter library's status.
struct SdQosRecord;
ZDUAPI_STATUS FC_SDGetQoS(ZDUAPISDMDevice *port, SdQosRecord *record);
ZDUAPI_STATUS FC_SDSetQoS(ZDUAPISDMDevice *port, const SdQosRecord *record);
// *answer 1 when the port is in maintenance mode (read afresh): 0; 2 NULL
// answer or unknown port; 12 NULL port; 114 no ports; 0xFFFFFFFF the
// driver's state could not be read.
ZDUAPI_STATUS FC_IsPortInMaintenanceMode(ZDUAPISDMDevice *port, uint8_t *answer);
ZDUAPI_STATUS ZDUAPI_GetFCAdapterAlias(ZDUAPISDMDevice *port, int type, int size, char *buffer);
ZDUAPI_STATUS ZDUAPI_SetFCAdapterAlias(ZDUAPISDMDevice *port, int type, const char *alias);
ZDUAPI_STATUS ZDUAPI_SDGetQoS(ZDUAPISDMDevice *port, SdQosRecord *record);
ZDUAPI_STATUS ZDUAPI_SDSetQoS(ZDUAPISDMDevice *port, const SdQosRecord *record);
ZDUAPI_STATUS ZDUAPI_IsPortInMaintenanceMode(ZDUAPISDMDevice *port, uint8_t *answer);

// Port and discovered-target property refreshes, per-target link speed and
// the port index. A target number is the 0-based position in the port's
// discovered-target list (139 at or past its end); a link speed is a code
// whose hex digits are the rate in Gb/s (0x16: 16 Gb/s).
// Refreshes: 2 no live port; 40 out of memory; 0xFFFFFFFF other failures.
ZDUAPI_STATUS FC_UpdatePortProperty(ZDUAPISDMDevice *port);
ZDUAPI_STATUS FC_UpdateDiscTargetProperty(ZDUAPISDMDevice *port, int number);
// 140 the read failed; 141 not supported on the chip; 0xFFFFFFFF still busy.
ZDUAPI_STATUS FC_GetTargetLinkSpeed(ZDUAPISDMDevice *port, int number, uint32_t *speed);
// 114 NULL port; 2 no live port; 100 virtual port; 113 chip family without
// the option; 141 chip family below 10; 143 speed refused or not set.
ZDUAPI_STATUS FC_SetTargetLinkSpeed(ZDUAPISDMDevice *port, int number, int speed);
// As FC_SetTargetLinkSpeed for every FC target (NVMe targets skipped, then
// 143); on 143 the out buffer (size bytes) is cleared and holds the failing
// target's port name when it has room for it.
ZDUAPI_STATUS FC_SetTargetLinkSpeedToAlltargets(ZDUAPISDMDevice *port, int speed, uint64_t *wwpn, int size);
ZDUAPI_STATUS FC_GetPortIndex(ZDUAPISDMDevice *port, uint32_t *index);
ZDUAPI_STATUS ZDUAPI_UpdatePortProperty(ZDUAPISDMDevice *port);
ZDUAPI_STATUS ZDUAPI_UpdateDiscTargetProperty(ZDUAPISDMDevice *port, int number);
ZDUAPI_STATUS ZDUAPI_GetTargetLinkSpeed(ZDUAPISDMDevice *port, int number, int *speed);
ZDUAPI_STATUS ZDUAPI_SetTargetLinkSpeed(ZDUAPISDMDevice *port, int number, int speed);
ZDUAPI_STATUS ZDUAPI_SetTargetLinkSpeedToAlltargets(ZDUAPISDMDevice *port, int speed, uint64_t *wwpn, int size);
ZDUAPI_STATUS ZDUAPI_GetPortIndex(ZDUAPISDMDevice *port, uint32_t *index);

// ---------------------------------------------------------------------------
// VPD read, firmware dumps and trace buffer
// ---------------------------------------------------------------------------
// The adapter library's VPD read for its device handle: its status unchanged.
ZDUAPI_STATUS ZDUAPI_GetVpd(uint32_t handle, uint16_t selector, uint8_t *buffer, uint32_t *size);
ZDUAPI_STATUS FC_GetVpd(uint32_t handle, uint16_t selector, uint8_t *buffer, uint32_t *size);
// The multiboot version from the adapter's VPD into the tree builder's
// text: 1 no device or chip family 7 and below (or no memory), else the
// VPD read's status.
uint32_t GetHBAVPDData2(SDMDevice *device);
// The adapter library's dump read: its status unchanged.
ZDUAPI_STATUS ZDUAPI_SDGetFwDump(uint32_t handle, uint16_t type, uint8_t *buffer, uint32_t *size);
ZDUAPI_STATUS FC_SDGetFwDump(uint32_t handle, uint16_t type, uint8_t *buffer, uint32_t *size);
// The port's whole firmware dump in a new buffer (release with free() or
// ZDUAPI_FreeMem) and its length: 0 (a buffer of NULL and length 0 when the
// adapter had nothing to hand over); 2 no out pointers; 12 no port with
// this device handle; 113 chip family below 16; 40 no memory; 4, 38, 122,
// 123, 124 the adapter's refusals; 0xFFFFFFFF any other failure (a dump
// file that cannot be read too).
ZDUAPI_STATUS ZDUAPI_SDGetFwDump2(uint32_t handle, uint16_t type, void **buffer, uint32_t *size);
ZDUAPI_STATUS FC_SDGetFwDump2(uint32_t handle, uint16_t type, void **buffer, uint32_t *size);
// The firmware trace buffer: *size bytes asked for first, grown once to the
// size the adapter reports. 0; 40 no memory for the first buffer;
// 0x20000072 no memory for the grown one; 0xFFFFFFFF the second read
// failed; any other first answer of the adapter unchanged. A buffer stored
// in *buffer belongs to the caller.
ZDUAPI_STATUS ZDUAPI_SDGetTraceBuffer(uint32_t handle, void **buffer, uint32_t *size);
ZDUAPI_STATUS FC_SDGetTraceBuffer(uint32_t handle, void **buffer, uint32_t *size);
// 36: no MPI dump is read here.
ZDUAPI_STATUS ZDUAPI_SDGetMPIFwDump(void);
// 0 without ports; 12 no port with the handle; 113 chip family below 16;
// else 0 without reading anything.
ZDUAPI_STATUS FC_SDGetMPIFwDump(uint32_t handle);
// Frees a buffer the library allocated; NULL is ignored.
void ZDUAPI_FreeMem(void *buffer);

}  // extern "C"

// ---------------------------------------------------------------------------
// Converged-port data and board data in the I2C EEPROM
// ---------------------------------------------------------------------------
// General information of a converged port's FCoE function.
struct FCoEGeneralInfo {
  uint32_t PortWord1;            // the 16-bit word at byte 0 of the general data
  uint32_t PortWord2;            // the 16-bit word at byte 8 of the general data
  uint8_t PortBytes[6];          // bytes 2 to 7 of the general data
  uint16_t NicMpiFwVersion[3];   // running NIC MPI firmware, one version byte per part
  uint16_t EdcPhyFwVersion[3];   // running EDC PHY firmware, one version byte per part
};
static_assert(offsetof(FCoEGeneralInfo, PortWord2) == 4, "FCoE information: second port word");
static_assert(offsetof(FCoEGeneralInfo, PortBytes) == 8, "FCoE information: port bytes");
static_assert(offsetof(FCoEGeneralInfo, NicMpiFwVersion) == 14, "FCoE information: NIC MPI version");
static_assert(offsetof(FCoEGeneralInfo, EdcPhyFwVersion) == 20, "FCoE information: EDC PHY version");
static_assert(sizeof(FCoEGeneralInfo) == 28, "FCoE information record");

extern "C" {
// The record is cleared first. 2 NULL record; 36 no port or not a converged
// chip family served (15, 17, 21, 26); else the adapter library's status of
// the region version read (0x20000072 with the versions filled when more
// regions remain).
ZDUAPI_STATUS FC_GetFCoEGeneralInfo(ZDUAPISDMDevice *port, FCoEGeneralInfo *out);
// A 256-byte buffer for the caller (*size 256; release with CoreFree) filled
// with the port's DCBX data: the adapter library's status; 2 NULL argument;
// 29 virtual port; 150 maintenance mode; 40 no memory.
ZDUAPI_STATUS FC_GetDCBXParams(ZDUAPISDMDevice *port, void **buffer, uint32_t *size);
// On the blade board and the 16 Gb board variant: the board UUID as 32
// upper-case hex digits in a 128-byte text for the caller (empty after a
// failed read), or the multi-boot version record: its 36 bytes and a zero
// byte after them (*size 36). The adapter library's status; 2 NULL argument;
// 29 virtual port; 36 another board; 150 maintenance mode; 40 no memory.
ZDUAPI_STATUS FC_GetUUIDFromI2CVPD(ZDUAPISDMDevice *port, char **text, uint32_t *size);
ZDUAPI_STATUS FC_GetMBIVersionString(ZDUAPISDMDevice *port, char **text, uint32_t *size);
ZDUAPI_STATUS ZDUAPI_GetFCoEGeneralInfo(ZDUAPISDMDevice *port, FCoEGeneralInfo *out);
ZDUAPI_STATUS ZDUAPI_GetDCBXParams(ZDUAPISDMDevice *port, void **buffer, uint32_t *length);
ZDUAPI_STATUS ZDUAPI_GetUUIDFromI2CVPD(ZDUAPISDMDevice *port, char **buffer, uint32_t *length);
ZDUAPI_STATUS ZDUAPI_GetMBIVersionString(ZDUAPISDMDevice *port, char **buffer, uint32_t *length);

// ---------------------------------------------------------------------------
// Virtual ports
// ---------------------------------------------------------------------------
// All three: 114 without ports or for a port that is not listed.
// *count: the virtual ports the port can still take.
ZDUAPI_STATUS FC_GetNumberofVirtualPortsSupported(ZDUAPISDMDevice *port, uint32_t *count);
// Creates up to `wanted` virtual ports (0 and nothing done for a count of 0
// or less, or a port without free places); stops at the first failure: 121
// not supported, 150 maintenance mode, 40 no memory, 125 creation failed,
// 0xFFFFFFFF otherwise. Ports created before it stay.
ZDUAPI_STATUS FC_CreateVirtualPort(ZDUAPISDMDevice *port, int32_t wanted);
// Deletes the virtual port of a WWPN text, or "all" of them: 121, 150, 40 as
// above; 128 deletion failed, 127 no such virtual port, 126 not listed,
// 0xFFFFFFFF for a text that is neither.
ZDUAPI_STATUS FC_DeleteVirtualPort(ZDUAPISDMDevice *port, const char *text);
ZDUAPI_STATUS ZDUAPI_GetNumberofVirtualPortsSupported(ZDUAPISDMDevice *port, int32_t *count);
ZDUAPI_STATUS ZDUAPI_CreateVirtualPort(ZDUAPISDMDevice *port, uint32_t wanted);
ZDUAPI_STATUS ZDUAPI_DeleteVirtualPort(ZDUAPISDMDevice *port, const char *wwpn);

}  // extern "C"

#include <functional>
#include <string>
#include <utility>
#include <vector>
namespace hbacore {
// The installation directory (with its trailing "/") of a library loaded
// from module: the text before the first "/lib64", else the module's
// directory, else cwd for a bare file name.
std::string InstallationDirFromModule(const std::string &module, const std::string &cwd);
// A path that may go into the HBA API configuration: an absolute regular
// file that root owns and only root can change, in directories likewise;
// its canonical form in *canonical.
bool IsTrustedProviderPath(const char *path, std::string *canonical);
// The HBA API configuration held no entry of the provider after this
// process's initialisation, and none could be written: the HBA API library
// knows none of the adapters.
bool ProviderEntryMissing();
// What an HBA API configuration text holds of the provider's entry. A line
// is read as the HBA API library reads it: words between blanks and tabs,
// the first the provider's name (a carriage return after a lone name
// included), the second the library's path (a carriage return of a CRLF
// line end is part of it, which no library path is). The library takes the
// first line of a name and passes the others by.
struct HbaConfEntryScan {
  bool present = false;  // one line names the provider, with a path `ours` accepts: nothing to mend
  // Every line that names the provider: its start and just past its line
  // end; and whether the first has our path.
  std::vector<std::pair<size_t, size_t>> lines;
  bool firstIsOurs = false;
};
HbaConfEntryScan ScanHbaConf(const std::string &text, const std::function<bool(const std::string &)> &ours);
// The text with one line of the provider: the entry line for `provider`
// ("name", 10 blanks, the path, a bare newline, as the HBA API library
// reads it) in place of the first line the scan found (or that line as it
// is, when it has our path), the others of the name taken out; or the entry
// appended, after the text's own line end only when the text does not end
// in one. Every other line keeps its bytes, its line end included.
std::string HbaConfWithEntry(const std::string &text, const HbaConfEntryScan &scan, const char *provider);
}  // namespace hbacore

// Log lines with the caller's source position.
#define ZDU_LOG_DEBUG(...) LogDebug(__FILE__, __LINE__, __VA_ARGS__)
#define ZDU_LOG_INFO(...) LogInfo(__FILE__, __LINE__, __VA_ARGS__)
#define ZDU_LOG_WARNING(...) LogWarning(__FILE__, __LINE__, __VA_ARGS__)
#define ZDU_LOG_ERROR(...) LogError(__FILE__, __LINE__, __VA_ARGS__)

// A profiler frame for the extent of a scope.
class ZduProfilerFrame {
 public:
  explicit ZduProfilerFrame(const char *name) : name_(name) { ProfilerEnterFunction(name_); }
  ~ZduProfilerFrame() { ProfilerExitFunction(name_); }
  ZduProfilerFrame(const ZduProfilerFrame &) = delete;
  ZduProfilerFrame &operator=(const ZduProfilerFrame &) = delete;

 private:
  const char *name_;
};

// ---------------------------------------------------------------------------
// Port statistics, link status, port property and adapter description
// ---------------------------------------------------------------------------
struct LinkStatusResult;
struct HbaDevicePortProperty;
extern "C" {
// The adapter library's status unchanged.
uint32_t ZDUAPI_GetHbaDevicePortProperty(uint32_t handle, uint16_t index, HbaDevicePortProperty *property);
uint32_t FC_GetHbaDevicePortProperty(uint32_t handle, uint16_t index, HbaDevicePortProperty *property);
// The statistics of one remote port (request: the 12-byte address, type 2
// by port name; result: the 184-byte statistics record), passed to the
// adapter library as they are; its status unchanged.
uint32_t ZDUAPI_GetPortStatisticsFC(uint32_t handle, uint16_t index, void *request, void *result);
uint32_t FC_GetPortStatisticsFC(uint32_t handle, uint16_t index, void *request, void *result);
// Reads the port's counters again and copies the live record over the
// caller's port copy: 0, or 2 when no port matches.
ZDUAPI_STATUS ZDUAPI_RefreshDeviceStats(ZDUAPISDMDevice *port);
ZDUAPI_STATUS FC_RefreshDeviceStats(ZDUAPISDMDevice *port);
// Resets the port's link counters: 0; 114 no such port; 150 maintenance
// mode; 151 the adapter refused; 0xFFFFFFFF otherwise.
ZDUAPI_STATUS ZDUAPI_ResetDeviceStats(ZDUAPISDMDevice *port);
ZDUAPI_STATUS FC_ResetDeviceStats(ZDUAPISDMDevice *port);
// The adapter's description, cut to size (and to 128 bytes) with its
// terminator: 0; 2 no port has the handle's adapter-library handle (the
// text is left as it was) or no buffer.
ZDUAPI_STATUS ZDUAPI_GetFCAdapterDecription(ZDUAPISDMDevice *port, char *description, int32_t size);
ZDUAPI_STATUS FC_GetAdapterDecription(ZDUAPISDMDevice *port, char *description, int32_t size);
// The link counters of the port and its targets as a new list, NULL for no
// such port or a port in maintenance mode; freed by
// ZDUAPI_FreeLinkStatusResultList.
LinkStatusResult *ZDUAPI_GetLinkStatus(ZDUAPISDMDevice *port);
LinkStatusResult *FC_GetLinkStatus(ZDUAPISDMDevice *port);
void ZDUAPI_FreeLinkStatusResultList(LinkStatusResult *list);
void FC_FreeLinkStatusResultList(LinkStatusResult *list);
}  // extern "C"

// ---------------------------------------------------------------------------
// Flash memo block
// ---------------------------------------------------------------------------
struct SFlashMemoBlock;
extern "C" {
// The adapter's 48-byte flash memo block: 0; 2 when no port matches (the
// record is then untouched); else the reader's status (7 chip family
// without a block, 35 not a valid record, 37 unreadable, ...).
ZDUAPI_STATUS ZDUAPI_GetAdapterFlashMemoBlock(ZDUAPISDMDevice *port, SFlashMemoBlock *out);
ZDUAPI_STATUS FC_GetAdapterFlashMemoBlock(ZDUAPISDMDevice *port, SFlashMemoBlock *out);
}  // extern "C"

// ---------------------------------------------------------------------------
// Link diagnostic tests: loopback, read/write buffer, default settings, stop
// ---------------------------------------------------------------------------
struct DiagTable;
struct LoopbackTestResult;
struct RWBufferTestResult;
extern "C" {
// One loopback request; an all-zero record for no such port, status 150 and
// its text for a port in maintenance mode (no adapter call).
LoopbackTestResult ZDUAPI_DiagnosticsLoopBackTest(ZDUAPISDMDevice *port, DiagTable *settings);
LoopbackTestResult FC_DiagnosticsLoopBackTest(ZDUAPISDMDevice *port, DiagTable *settings);
// One read/write buffer pass over the port's targets after releasing the
// previous list; NULL for no such port, maintenance mode or no target.
RWBufferTestResult *ZDUAPI_DiagnosticsReadWriteBufferTest(ZDUAPISDMDevice *port, DiagTable *settings);
RWBufferTestResult *FC_DiagnosticsReadWriteBufferTest(ZDUAPISDMDevice *port, DiagTable *settings);
void ZDUAPI_FreeRWBufferTestResultList(RWBufferTestResult *list);
void FC_FreeRWBufferTestResultList(RWBufferTestResult *list);
// The default request of the port's chip family (all zero for no such port).
DiagTable ZDUAPI_ResetToDefaultSettings(ZDUAPISDMDevice *port, int32_t value);
DiagTable FC_ResetToDefaultSettings(ZDUAPISDMDevice *port, int32_t value);
// Asks a running test to stop; both arguments are ignored.
void ZDUAPI_AbortDiagTest(ZDUAPISDMDevice *port, int32_t value);
void FC_AbortDiagTest(ZDUAPISDMDevice *port, int32_t value);
}  // extern "C"

// ---------------------------------------------------------------------------
// Flash-update library version queries: image versions, adapter versions and
// the adapters an image supports (their records, ZdfuFlashVersions and
// SupportedAdapterId, are the flash-update library's: cnaflash/zdfu/ZdfuFrame.h)
// ---------------------------------------------------------------------------
extern "C" {
// The versions of an image buffer: 0; 2 no image; else the flash-update
// library's status mapped to the API's.
ZDUAPI_STATUS ZDUAPI_FCGetFlashImageVersion(ZdfuVersionInfo *versions, const uint8_t *image, int size);
ZDUAPI_STATUS FC_GetFlashImageVersion(ZdfuVersionInfo *versions, const uint8_t *image, int size);
// The versions in a converged adapter's flash: 0; 2 no record; else mapped.
ZDUAPI_STATUS ZDUAPI_FCGetAdapterVersions(ZDUAPISDMDevice *port, ZdfuVersionInfo *versions);
ZDUAPI_STATUS FC_GetAdapterVersions(void *device, ZdfuVersionInfo *versions);
// The adapters an image is meant for and its chip revision text, both
// allocated with CoreZMalloc (the caller frees them with CoreFree): 0; the
// flash-update library's status as it is; 0xFFFFFFFF no memory.
ZDUAPI_STATUS ZDUAPI_FCGetFlashImageSupportedAdapters(SupportedAdapterId **entries, uint32_t *count, char **text,
                                                      const uint8_t *image, int size);
ZDUAPI_STATUS FC_GetFlashImageSupportedAdapters(SupportedAdapterId **entries, uint32_t *count, char **text,
                                                const uint8_t *image, int size);
}  // extern "C"

// ---------------------------------------------------------------------------
// HBA parameters, boot settings and boot mode
// ---------------------------------------------------------------------------
struct HBAParamsInfo;
enum : ZDUAPI_STATUS {
  ZDUAPI_ERROR_NULL_HANDLE = 12,  // no port handle, no device list, or no port with its names
  ZDUAPI_ERROR_HBA_PARAMS = 13,   // the parameters could not be read or written
};
extern "C" {
// The port's HBA parameters (mode 0 the adapter's image as it is, 1 also
// kept as the library's current image): 0, 12, 13.
ZDUAPI_STATUS ZDUAPI_GetHBAParamsInfo(ZDUAPISDMDevice *port, HBAParamsInfo *record, void *reserved, uint32_t mode);
// Stores and activates the writable members: 0 (ZDUAPI_IsRebootRequired
// then tells whether they took effect), 12, 13, 150 maintenance mode.
ZDUAPI_STATUS ZDUAPI_UpdateHBAParameters(ZDUAPISDMDevice *port, HBAParamsInfo *record);
ZDUAPI_STATUS ZDUAPI_PostVerifyHBAParameter(ZDUAPISDMDevice *port);
// The eight boot entries and the boot switches: 0, 12, 13, 150.
ZDUAPI_STATUS ZDUAPI_GetBootDeviceInfo(ZDUAPISDMDevice *port, HBAParamsInfo *record, uint32_t mode);
ZDUAPI_STATUS ZDUAPI_SetBootDeviceInfo(ZDUAPISDMDevice *port, HBAParamsInfo *record);
// The boot configuration mode (1 BIOS, 2 UEFI, 4 NVMe, 6 UEFI and NVMe).
uint8_t ZDUAPI_GetBfsConfigMode(void);
// 0; 2 for a value other than 1, 2 and 4.
ZDUAPI_STATUS ZDUAPI_SetBfsConfigMode(uint8_t mode);
ZDUAPI_STATUS ZDUAPI_IsBiosAvailableWithAdapter(ZDUAPISDMDevice *port, uint8_t *answer);
ZDUAPI_STATUS ZDUAPI_IsEfiAvailableWithAdapter(ZDUAPISDMDevice *port, uint8_t *answer);
}  // extern "C"

// ---------------------------------------------------------------------------
// Port information: board temperature, lockdown state, flash component versions
// ---------------------------------------------------------------------------
struct BoardTemperatureInfo;
struct SFlashComponentsVersion;
extern "C" {
// The lockdown state of a port's adapter, one flag (1 in force) and one
// status per kind: 0 the flag is valid, 118 the driver cannot be asked, 134
// the firmware cannot be asked, 113 the chip family has no lockdown, 2 no
// port, 150 maintenance mode, 0xFFFFFFFF the state cannot be told.
struct AdapterLockdownStatus {
  uint8_t ConfigLockdown;
  uint8_t FwUpdateLockdown;
  uint8_t MpiLockdown;
  uint32_t ConfigStatus;
  uint32_t FwUpdateStatus;
  uint32_t MpiStatus;
};
static_assert(sizeof(AdapterLockdownStatus) == 16, "lockdown status record");
static_assert(offsetof(AdapterLockdownStatus, ConfigStatus) == 4, "lockdown status record: first status");
// The board temperature into the caller's record (at least 64 bytes): 0;
// the reader's code (121 chip without the read, 603, 604, 600, 601, 115,
// 8 no port); 150 maintenance mode.
ZDUAPI_STATUS ZDUAPI_GetAdapterAsicBoardTemperature(ZDUAPISDMDevice *port, BoardTemperatureInfo *out);
ZDUAPI_STATUS FC_GetAdapterAsicBoardTemperature(ZDUAPISDMDevice *port, BoardTemperatureInfo *out);
// The three lockdown kinds: 0 (the outcome per kind in the status words); 2
// no port or no record.
ZDUAPI_STATUS ZDUAPI_GetLockdownStatus(ZDUAPISDMDevice *port, AdapterLockdownStatus *out);
ZDUAPI_STATUS FC_GetLockdownStatus(ZDUAPISDMDevice *port, AdapterLockdownStatus *out);
// The component versions of the port's flash into the caller's zero-filled
// record; 0 (the reader's status is logged only); 2 when no port matches
// (the record is then untouched).
ZDUAPI_STATUS ZDUAPI_GetFlashComponentVersion(ZDUAPISDMDevice *port, SFlashComponentsVersion *out);
ZDUAPI_STATUS FC_GetFlashComponentVersion(ZDUAPISDMDevice *port, SFlashComponentsVersion *out);
}  // extern "C"

// ---------------------------------------------------------------------------
// MPI configuration of converged ports
// ---------------------------------------------------------------------------
extern "C" {
// Updates the port's MPI configuration region from a data file: 0; 201
// written, taking effect after a reboot; 3 no such file; 15 no such port;
// else the translated refusal (nothing is written after a refusal).
ZDUAPI_STATUS ZDUAPI_UpdateAdapterMpiCfgFromDatFile(ZDUAPISDMDevice *port, const char *file);
ZDUAPI_STATUS FC_UpdateAdapterMpiCfgFromDatFile(ZDUAPISDMDevice *port, const char *file);
// Saves the port's MPI configuration region as a data file: 0; 18 no such
// port or an unlisted failure; else the translated refusal.
ZDUAPI_STATUS ZDUAPI_SaveAdapterMpiCfgToDatFile(ZDUAPISDMDevice *port, const char *file);
ZDUAPI_STATUS FC_SaveAdapterMpiCfgToDatFile(ZDUAPISDMDevice *port, const char *file);
// The port's DCBX/ETS settings, read once per port copy and then cached: 0;
// 36 not a converged port of a family that has them; 8 no such port; else
// the read's status.
ZDUAPI_STATUS ZDUAPI_GetMpiConfigTableParams(ZDUAPISDMDevice *port, MpiConfigTableParams *out);
ZDUAPI_STATUS FC_GetMpiConfigTableParams(ZDUAPISDMDevice *port, MpiConfigTableParams *out);
}  // extern "C"

// ---------------------------------------------------------------------------
// FC board configuration / SerDes region from and to a data file
// ---------------------------------------------------------------------------
extern "C" {
// Compiles the data file onto the port's board configuration (or SerDes)
// region and writes it: 0; 3 the file does not exist; 15 no such port;
// otherwise the worker's refusal translated (104 another board's file, 108
// invalid data, 111 wrong family, 121 not supported, 150 maintenance mode,
// 15 the write failed).
ZDUAPI_STATUS ZDUAPI_UpdateSpecificFlashRegionFromFile(ZDUAPISDMDevice *port, const char *fileName);
ZDUAPI_STATUS FC_UpdateSpecificFlashRegionFromFile(ZDUAPISDMDevice *port, const char *fileName);
// Saves the port's board configuration (or SerDes) table as a data file
// through its template: 0; 15 no such port; else translated (16 failed).
ZDUAPI_STATUS ZDUAPI_SaveAdapterSerdesRegionToFile(ZDUAPISDMDevice *port, const char *fileName);
ZDUAPI_STATUS FC_SaveAdapterSerdesRegionToFile(ZDUAPISDMDevice *port, const char *fileName);
// After a firmware update: the board's FC board configuration payload file
// (fileName a bare payload name) applied when its version is newer, on chip
// families 25 and 27 with board type 7 or 8 (0 otherwise, and for a virtual
// port). 0 written, equal, or not to be updated; 150 maintenance mode; 360
// no payload file or any other failure; 1, 13 the file cannot be read.
ZDUAPI_STATUS FC_UpdateFCBoardConfigFromFileToHBA(SDMDevice *device, const char *fileName, uint32_t boardType);
}  // extern "C"

// ---------------------------------------------------------------------------
// The port's transceiver: memory read, saves, module firmware update
// ---------------------------------------------------------------------------
extern "C" {
// The module's 512-byte memory (page A0h, then A2h) into `buffer`: the
// adapter library's status; 150 maintenance mode; 114 no such port.
ZDUAPI_STATUS ZDUAPI_GetSFPData(ZDUAPISDMDevice *port, uint8_t *buffer);
ZDUAPI_STATUS FC_GetSFPData(ZDUAPISDMDevice *port, uint8_t *buffer);
// The memory saved as a 512-byte binary file or as a hex text dump: 0; 12 no
// handle; 114 no such port; 101 file not written; 121 adapter not supported;
// 150 maintenance mode; 40 no memory; 100 virtual port; else 0xFFFFFFFF.
ZDUAPI_STATUS ZDUAPI_SaveSFPDataToFile(ZDUAPISDMDevice *port, const char *file);
ZDUAPI_STATUS FC_SaveSFPDataToFile(ZDUAPISDMDevice *port, const char *file);
ZDUAPI_STATUS ZDUAPI_SaveSFPDataToTextFile(ZDUAPISDMDevice *port, const char *file);
ZDUAPI_STATUS FC_SaveSFPDataToTextFile(ZDUAPISDMDevice *port, const char *file);
// Loads a module firmware image for the vendor code `option`: 0; 114 no
// handle; 2 no such port or a virtual port; 101, 113, 114, 150, 118, 144 load
// failed, 107 bad checksum, 146 file not supported, 145 not compatible; else
// 0xFFFFFFFF.
ZDUAPI_STATUS ZDUAPI_SfpModuleFirmwareUpdate(ZDUAPISDMDevice *port, const char *file, int option);
ZDUAPI_STATUS FC_SfpModuleFirmwareUpdate(ZDUAPISDMDevice *port, const char *file, uint8_t option);
}  // extern "C"

// ---------------------------------------------------------------------------
// Firmware preload table and PEP board configuration from and to data files
// ---------------------------------------------------------------------------
extern "C" {
// Compiles the data file onto the port's firmware preload table and writes
// it: 0; 3 the file does not exist; 14 no such port or an unlisted failure;
// 113 not supported on this chip (Dovo included); else the worker's refusal
// translated (104 another board's file or a stale checksum, 107 checksum 0,
// 108 invalid data, 111 wrong family, 120 version not allowed, 150
// maintenance mode, 100 virtual port, 40 no memory).
ZDUAPI_STATUS ZDUAPI_UpdateAdapterFirmwareTableFromFile(ZDUAPISDMDevice *port, const char *fileName);
ZDUAPI_STATUS FC_UpdateAdapterFirmwareTableFromFile(ZDUAPISDMDevice *port, const char *fileName);
// Saves the port's firmware preload table as a data file through its
// template: 0; 15 no such port; 17 an unlisted failure; else translated.
ZDUAPI_STATUS ZDUAPI_SaveAdapterFirmwareTableToFile(ZDUAPISDMDevice *port, const char *fileName);
ZDUAPI_STATUS FC_SaveAdapterFirmwareTableToFile(ZDUAPISDMDevice *port, const char *fileName);
// Writes the PEP board configuration from the file when the file's version
// is newer (0 also when the adapter already holds it): 0; 3 no file; 62 no
// such port, an adapter newer than the file, or an unlisted failure; else
// translated.
ZDUAPI_STATUS ZDUAPI_UpdateAdapterPEPCfgFromFile(ZDUAPISDMDevice *port, const char *fileName);
ZDUAPI_STATUS FC_UpdateAdapterPEPCfgFromFile(ZDUAPISDMDevice *port, const char *fileName);
// The adapter's preload table version "%d.%d.%d" in a 64-byte text for the
// caller (*size 64; release with CoreFree): 0, or 0xFFFFFFFF.
ZDUAPI_STATUS ZDUAPI_GetFwPreloadTablesVersion(ZDUAPISDMDevice *port, char **text, uint32_t *size);
ZDUAPI_STATUS FC_GetFwPreloadTablesVersion(ZDUAPISDMDevice *port, char **text, uint32_t *size);
// After a firmware update: the board's payload file of the preload table
// written when it is newer (or forced). 0 (also nothing to do); 215 no
// device; 350 no payload file or the write failed; 1, 13 the file; 150
// maintenance mode; a version read's status.
ZDUAPI_STATUS FC_UpdateFWPreloadTableToHBA(SDMDevice *device);
// After a firmware update: the board's PEP payload file (fileName a bare
// payload name) through the version-checked update. 0 written, up to date
// or nothing to do; 150 maintenance mode; 211 no file or not written; 1, 13
// the file.
ZDUAPI_STATUS FC_UpdatePEPBoardConfigFromFileToHBA(SDMDevice *device, const char *fileName, uint32_t boardType);
}  // extern "C"

// ---------------------------------------------------------------------------
// FC ping and CT diagnostics
// ---------------------------------------------------------------------------
extern "C" {
// Pings a discovered target by INQUIRY `count` times and writes "<n> replies
// in <ms> ms" or the failure text into `text`: 0; 2 no or invalid WWPN text;
// 114 no such port; 137 no target with that WWPN and LUNs; 138 the INQUIRY
// failed (or a count of 0); 139 no targets, or the target is offline; 150
// maintenance mode; 0xFFFFFFFF no device list.
ZDUAPI_STATUS ZDUAPI_DiagnosticsFCPingTest(ZDUAPISDMDevice *port, const char *targetWwpn, int32_t count,
                                           int32_t stopOnError, int32_t *elapsedMs, char *text, uint32_t textSize);
ZDUAPI_STATUS FC_DiagnosticsFCPingTest(ZDUAPISDMDevice *port, const char *targetWwpn, int32_t count,
                                       int32_t stopOnError, int32_t *elapsedMs, char *text, uint32_t textSize);
// CT ping (type 1) or fabric trace route (type 2) to a discovered target
// through the HBA API: 0 "Success"; 8 no such port; 150 maintenance mode;
// 206 no targets or the target offline; 207 bad WWPN text; 208 no target
// with that WWPN and LUNs; 209 / 210 "Failed"; 0xFFFFFFFF no device list.
ZDUAPI_STATUS ZDUAPI_DiagnosticsCTCommand(ZDUAPISDMDevice *port, const char *targetWwpn, int32_t count,
                                          int32_t stopOnError, int32_t *elapsedMs, char *text, uint32_t textSize,
                                          uint32_t type);
ZDUAPI_STATUS FC_DiagnosticsCTCommand(ZDUAPISDMDevice *port, const char *targetWwpn, int32_t count,
                                      int32_t stopOnError, int32_t *elapsedMs, char *text, uint32_t textSize,
                                      uint32_t type);
}  // extern "C"

// ---------------------------------------------------------------------------
// ELS echo and Read Diagnostic Parameters
// ---------------------------------------------------------------------------
struct ElsEchoTestResult;
extern "C" {
// Sends `count` ELS ECHO frames (a negative count: 100) to a remote port by
// node (address type 1) or port name (2), or to the fabric controller (3),
// accumulating into the caller's record; stops after a failed send when
// stopOnError is set. The last echo's return code (0, 197 answer of another
// size, or the send status mapped to 2, 38, 40, 114, 122, 135, 136 or 196);
// 150 maintenance mode; 0 without touching the record for a count of 0; 2
// for a handle that matches no port; 0xFFFFFFFF no device list.
ZDUAPI_STATUS ZDUAPI_DiagnosticsEchoElsTest(ZDUAPISDMDevice *port, const char *targetWwn, int32_t count,
                                            int32_t stopOnError, uint16_t addressType, ElsEchoTestResult *result);
ZDUAPI_STATUS FC_DiagnosticsEchoElsTest(ZDUAPISDMDevice *port, const char *targetWwn, int32_t count,
                                        int32_t stopOnError, uint16_t addressType, ElsEchoTestResult *result);
// Sends Read Diagnostic Parameters to the fabric port FF FF FE and returns the
// accept payload (from its descriptor list length on) in the buffer, whose
// first *length bytes are zero-filled first; *length gets the bytes received.
// 0 or the adapter library's status; 8 no such port; 150 maintenance mode.
ZDUAPI_STATUS ZDUAPI_DiagnosticsRDPTest(ZDUAPISDMDevice *port, uint8_t *buffer, uint32_t *length);
ZDUAPI_STATUS FC_DiagnosticsRDPTest(ZDUAPISDMDevice *port, uint8_t *buffer, uint32_t *length);
}  // extern "C"

// ---------------------------------------------------------------------------
// Host FEC, buffer-to-buffer credit recovery, FEC counters, NVMe boot block
// ---------------------------------------------------------------------------
struct FcNVMeBootParams;
extern "C" {
// One named counter of the firmware's private statistics.
struct NamedStatEntry {
  char Name[256];
  uint64_t Value;
};
static_assert(sizeof(NamedStatEntry) == 264, "named statistic entry");
static_assert(offsetof(NamedStatEntry, Value) == 256, "named statistic value");

// The port's host FEC (0 off, 1 on): 0; 36 no such port or not a family
// with host FEC (24, 25, 27); 40 no memory; 0xFFFFFFFF the read failed.
ZDUAPI_STATUS ZDUAPI_FCGetFECSupportInfo(ZDUAPISDMDevice *port, uint32_t *option);
ZDUAPI_STATUS FC_GetFECSupportInfo(ZDUAPISDMDevice *port, uint32_t *option);
// Turns the port's host FEC on (option non-zero) or off: 0; 201 written, the
// change needs a reboot; 29 virtual port; 36; 40; 150 maintenance mode;
// 0xFFFFFFFF not written.
ZDUAPI_STATUS ZDUAPI_FCSetFECSupportInfo(ZDUAPISDMDevice *port, uint32_t option);
ZDUAPI_STATUS FC_SetFECSupportInfo(ZDUAPISDMDevice *port, uint32_t option);
// The port's configured credit recovery enable and BB_SC_N: 0; 29; 36 no
// such port or not a recovery family (25, 27); 40; 150; 0xFFFFFFFF failed
// (also when the port's recovery is offline).
ZDUAPI_STATUS ZDUAPI_FCGetBBCSupportInfo(ZDUAPISDMDevice *port, uint8_t *option, uint8_t *configured);
ZDUAPI_STATUS FC_GetBBCSupportInfo(ZDUAPISDMDevice *port, uint8_t *option, uint8_t *configured);
// With the live state and negotiated BB_SC_N, and for an offline port the
// reason text (cut to reasonSize - 1 characters): 0 (online or offline);
// 29; 36; 40; 121; 114; 150; 118, 126-128; 0xFFFFFFFF.
ZDUAPI_STATUS ZDUAPI_FCGetBBCSupportInfoEx(ZDUAPISDMDevice *port, uint8_t *option, uint8_t *configured,
                                           uint8_t *status, uint8_t *negotiated, char *reason, uint32_t reasonSize);
ZDUAPI_STATUS FC_GetBBCSupportInfoEx(ZDUAPISDMDevice *port, uint8_t *option, uint8_t *configured, uint8_t *status,
                                     uint8_t *negotiated, char *reason, uint32_t reasonSize);
// Sets the port's credit recovery enable and BB_SC_N (0-15): 0; 201; 29;
// 36; 150; 0xFFFFFFFF not written (BB_SC_N above 15 included). Either one
// ZDUAPI_BBCR_KEEP keeps that value as the adapter holds it when the change
// is made (not both).
constexpr uint32_t ZDUAPI_BBCR_KEEP = 0xFFFFFFFFu;
ZDUAPI_STATUS ZDUAPI_FCSetBBCSupportInfo(ZDUAPISDMDevice *port, uint32_t option, uint32_t configured);
ZDUAPI_STATUS FC_SetBBCSupportInfo(ZDUAPISDMDevice *port, uint32_t option, uint32_t configured);
// Clears the port's FEC error counters: 0; 12 no such port; 150; 55
// refused; 115 no memory.
ZDUAPI_STATUS ZDUAPI_ResetFECCounters(ZDUAPISDMDevice *port);
ZDUAPI_STATUS FC_ResetFECCounters(ZDUAPISDMDevice *port);
// "FECCorrErr" and "FECUncorrErr" in an array of 2 the caller frees with
// CoreFree: 0; 2 no output; 12 no such port; 40; 150; 0xFFFFFFFF the read
// failed (no array).
ZDUAPI_STATUS ZDUAPI_GetFWPrivateStats(ZDUAPISDMDevice *port, NamedStatEntry **entries, uint32_t *count);
ZDUAPI_STATUS FC_GetFWPrivateStats(ZDUAPISDMDevice *port, NamedStatEntry **entries, uint32_t *count);
// The DCE counters of a converged port, sorted as the statistics display
// is set, in a new array (ZDUAPI_FreeMem) with its count: 0; 36 not an FCoE
// function or a virtual port; 40 no memory; the counter read's status (8:
// the counters cannot be read on this host; count 0, no array).
ZDUAPI_STATUS ZDUAPI_GetDCEStatistics(ZDUAPISDMDevice *port, NamedStatEntry **entries, uint32_t *count);
ZDUAPI_STATUS FC_GetDCEStatistics(ZDUAPISDMDevice *port, NamedStatEntry **entries, uint32_t *count);
// The port's NVMe boot parameter block (2560 bytes) when it is valid: 0;
// 114 NULL handle or no device; 2 no such port or a virtual port; 9 region
// unusable; 40; 113; 118; 0xFFFFFFFF invalid block or other failures.
ZDUAPI_STATUS ZDUAPI_GetNVMeBootDeviceEntries(ZDUAPISDMDevice *port, FcNVMeBootParams *out);
ZDUAPI_STATUS FC_GetNVMeBootDeviceEntries(ZDUAPISDMDevice *port, FcNVMeBootParams *out);
// Writes the eight boot entries of the block into the port's slot: 0; 114;
// 2; 150; 6 the copy written could not be made current; 9; 40; 113; 118;
// 0xFFFFFFFF not written.
ZDUAPI_STATUS ZDUAPI_SetNVMeBootDeviceEntries(ZDUAPISDMDevice *port, const FcNVMeBootParams *in);
ZDUAPI_STATUS FC_SetNVMeBootDeviceEntries(ZDUAPISDMDevice *port, const FcNVMeBootParams *in);
// 0 with the answer (1: the port boots from the SAN, by FC or NVMe boot
// entries); 2 no such port, a virtual port or no answer pointer; the NVMe
// block read's status (answer 0).
ZDUAPI_STATUS ZDUAPI_FCIsConfigureToBootFromSAN(ZDUAPISDMDevice *port, uint8_t *answer);
ZDUAPI_STATUS FC_IsBootFromSANConfigured(ZDUAPISDMDevice *port, uint8_t *answer);
}  // extern "C"

// ---------------------------------------------------------------------------
// NVRAM defaults and options: restore, global update, D-Port, EDC, FCF VLAN
// ---------------------------------------------------------------------------
struct AdapterEDCSettings;
extern "C" {
// Puts the port's NVRAM back to the factory defaults (ZDUAPI_IsRebootRequired
// then tells whether it took effect): 0; 11 no such port or another
// failure; 100 virtual port; 113 not supported or not enabled; 114; 115
// subsystem ids differ; 116 restore failed; 117; 118; 150; 40.
ZDUAPI_STATUS ZDUAPI_RestoreDefaultNVRAM(ZDUAPISDMDevice *port);
// Writes the global NVRAM data file into every 8 Gb adapter: 0; 3 no such
// file; 11 any port failed.
ZDUAPI_STATUS ZDUAPI_DoGlobalNVRAMUpdateAll(const char *dataFile);
// Sets the D-Port switch (0 or 1): 0; 12 no such port; 7; 18; 49; 60; 150;
// 81; 82.
ZDUAPI_STATUS ZDUAPI_ConfigureAdapterDPortSettings(ZDUAPISDMDevice *port, uint8_t enable, uint8_t allPorts);
// The EDC settings of the adapter's global NVRAM region: 0; 8 no such port;
// 286; 443; 115; a flash read's status.
ZDUAPI_STATUS ZDUAPI_GetAdapterEDCSettings(ZDUAPISDMDevice *port, AdapterEDCSettings *settings);
// The EDC chip's versions A and B as texts in 64-byte blocks the caller
// frees: 0; 8; 434 not the EDC board; 286 virtual port; 150; 439.
ZDUAPI_STATUS ZDUAPI_GetEDCChipsetVersion(ZDUAPISDMDevice *port, uint16_t address, char **versionA, uint32_t *sizeA,
                                          char **versionB, uint32_t *sizeB);
// The EDC chip's 3 status bytes in a 68-byte block the caller frees: 0; 8;
// 434; 286; 150; 435 error count not zero; 440.
ZDUAPI_STATUS ZDUAPI_GetAdapterEDCChipsetStatus(ZDUAPISDMDevice *port, uint16_t address, uint8_t **status,
                                                uint32_t *size);
// The primary FCF VLAN id and its selection enable: 0; 2; 8; 29; 61; 115.
ZDUAPI_STATUS ZDUAPI_GetFCFPrimVLANConfig(ZDUAPISDMDevice *port, uint32_t *vlanId, uint8_t *flags);
// Stores the VLAN id (1..4094) and the selection enable (low byte of flags,
// 0 or 1): 0; 8; 29; 7; 150; 81; 115; 2012 refused or not written.
ZDUAPI_STATUS ZDUAPI_SetFCFPrimVLANConfig(ZDUAPISDMDevice *port, int vlanId, int flags);
}  // extern "C"

// ---------------------------------------------------------------------------
// Adapter personality (Fibre Channel or converged)
// ---------------------------------------------------------------------------
extern "C" {
// 1 when the user may change the adapter's personality, 0 not (also when the
// board configuration cannot be read); 29 virtual port.
ZDUAPI_STATUS ZDUAPI_CheckOrviaPersonalityChangeOption(ZDUAPISDMDevice *port);
ZDUAPI_STATUS FC_CheckOrviaPersonalityChangeOption(ZDUAPISDMDevice *port);
// The personality byte (0 FC, 1 CNA, other values as stored): 0; 8 no such
// port; 29 virtual port; 121 another chip family; a region status.
ZDUAPI_STATUS ZDUAPI_GetPersonalityType(ZDUAPISDMDevice *port, uint8_t *personality);
ZDUAPI_STATUS FC_GetPersonalityType(ZDUAPISDMDevice *port, uint8_t *personality);
// Changes the personality: 0; 29; 150 maintenance mode; 800 the feature
// mask forbids it; 802 the board forbids it; 121; a region or write status.
ZDUAPI_STATUS ZDUAPI_ChangePersonalityType(ZDUAPISDMDevice *port, int personality);
ZDUAPI_STATUS FC_ChangePersonalityType(ZDUAPISDMDevice *port, int32_t personality);
}  // extern "C"

// ---------------------------------------------------------------------------
// Congestion management statistics
// ---------------------------------------------------------------------------
struct ScmrStatsEntry;
extern "C" {
// The port's congestion statistics list (the port's entry, LoopID 128, then
// one per target) into *list, which the caller frees with
// ZDUAPI_FreeSCMRStatisticsList: 0; 2 no such port or a virtual port; 150
// maintenance mode; 0xFFFFFFFF any other failure.
ZDUAPI_STATUS ZDUAPI_GetSCMRStatisticsList(ZDUAPISDMDevice *port, ScmrStatsEntry **list);
ZDUAPI_STATUS FC_GetSCMRStatisticsList(ZDUAPISDMDevice *port, ScmrStatsEntry **list);
// 0, or 2 for no list.
ZDUAPI_STATUS ZDUAPI_FreeSCMRStatisticsList(ScmrStatsEntry *list);
ZDUAPI_STATUS FC_FreeSCMRStatisticsList(ScmrStatsEntry *list);
// Clears the port's congestion counters: 0; 2; 113 not supported by the
// adapter; 150; 40 no memory; 118 driver without the feature; 0xFFFFFFFF.
ZDUAPI_STATUS ZDUAPI_SANCongMgmtResetStatistics(ZDUAPISDMDevice *port);
ZDUAPI_STATUS FC_SANCongMgmtResetStatistics(ZDUAPISDMDevice *port);
// *enabled 1 when the port's NVRAM enables the feature, else 0: 0; 114 no
// handle; 2 no such port or a virtual port.
ZDUAPI_STATUS ZDUAPI_IsHSCMFeatureEnabled(ZDUAPISDMDevice *port, uint8_t *enabled);
ZDUAPI_STATUS FC_IsHSCMFeatureEnabled(ZDUAPISDMDevice *port, uint8_t *enabled);
// The profile (three bytes: disabled flag, control, policy) read, or set
// from bytes 1 and 2: 0; 114 no handle; 2 no such port or a virtual port;
// 150 maintenance mode; 121 chip family without the feature; 118 driver
// without profile support; 40 no memory; 0xFFFFFFFF any other failure.
ZDUAPI_STATUS ZDUAPI_GetSCMRProfile(ZDUAPISDMDevice *port, uint8_t *profile);
ZDUAPI_STATUS FC_GetSCMRProfile(ZDUAPISDMDevice *port, uint8_t *profile);
ZDUAPI_STATUS ZDUAPI_SetSCMRProfile(ZDUAPISDMDevice *port, const uint8_t *profile);
ZDUAPI_STATUS FC_SetSCMRProfile(ZDUAPISDMDevice *port, const uint8_t *profile);
}  // extern "C"

// ---------------------------------------------------------------------------
// Host and OS information, the key-value reader, alarm callbacks of the API
// ---------------------------------------------------------------------------
struct ZDUAPI_HOST_INFO {
  uint8_t Reserved[8];    // not written
  char HostName[256];
  char OSRelease[256];
  uint32_t HostNameCrc;   // CRC-32 of the host name's characters
  uint32_t Valid;         // 1 once filled
};
static_assert(sizeof(ZDUAPI_HOST_INFO) == 528, "host information record");
static_assert(offsetof(ZDUAPI_HOST_INFO, HostName) == 8, "host name");
static_assert(offsetof(ZDUAPI_HOST_INFO, OSRelease) == 264, "OS release");
static_assert(offsetof(ZDUAPI_HOST_INFO, HostNameCrc) == 520, "host name CRC");

struct ZDUAPI_SYSTEM_INFO {
  uint16_t OperatingSystem;  // 3 Linux
  uint16_t Architecture;     // 0 x86, 1 x86_64
  struct {
    uint32_t ProductType;
    uint32_t MajorVersion;
    uint32_t MinorVersion;
  } Linux;
};
static_assert(sizeof(ZDUAPI_SYSTEM_INFO) == 16, "system information record");
static_assert(offsetof(ZDUAPI_SYSTEM_INFO, Linux) == 4, "Linux part");

extern "C" {
// Host name, OS release and the name's CRC-32: 0, or 0xFFFFFFFF when the
// OS layer has no host information.
ZDUAPI_STATUS ZDUAPI_GetHostInfo(ZDUAPI_HOST_INFO *info);
// OS, architecture and kernel version: 0, or 0xFFFFFFFF when the kernel
// names cannot be read.
ZDUAPI_STATUS ZDUAPI_GetSystemInfo(ZDUAPI_SYSTEM_INFO *info);
// "Linux - <distribution> <machine>" from the distribution's release file,
// else the kernel names run together: 0; 4 with the size needed in *size;
// 0xFFFFFFFF nothing to tell.
ZDUAPI_STATUS ZDUAPI_GetOSName(char *buffer, int64_t *size);
uint32_t LinuxGetDistributionType(char *buffer, int64_t *size);
uint32_t GetOSNameUsingUname(char *buffer, int64_t *size);
// The value of key (case ignored) in a "name<separator>value" text file, at
// most size bytes with its terminator: 1 found; 0 not found; 0xFFFFFFFF a
// NULL argument; 0xFFFFFFFE the file cannot be opened.
uint32_t ReadKeyValue(const char *path, const char *key, char *value, uint32_t size, char separator);
// The host notification alarm table: 0 registered (or already present); 2
// NULL or not registered; 0xFFFFFFFF table full.
ZDUAPI_STATUS ZDUAPI_RegisterAlarmNotificationCallback(ZDUAPI_ALARM_CALLBACK cb);
ZDUAPI_STATUS ZDUAPI_UnRegisterAlarmNotificationCallback(ZDUAPI_ALARM_CALLBACK cb);
}  // extern "C"
