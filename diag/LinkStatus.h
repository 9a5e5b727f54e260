// Fibre Channel link error counters of one adapter port and of each target
// behind it as a list of records, the resets of the counters, the link
// status monitor's settings and the stand-alone engine's displays and CSV
// files.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/SdmDevice.h"

extern "C" {

struct LinkStatusResult {
  int32_t iLinkStatus;  // 0, -1 adapter unreadable, -11 target unreadable, -12 link errors, -16 not present
  char acLinkStatusMessage[64];
  int32_t iLoopID;  // 128 for the port entry
  uint8_t acPortID[3];
  uint8_t acNodeWWN[8];
  uint8_t acPortWWN[8];
  char acDevType[17];  // "Port", "FCP Disk", "NVMe Disk", "Device"
  uint32_t auPortStatWords[6];
  uint32_t uiLinkFailureCount;
  uint32_t uiLossOfSyncCount;    // FCoE port entry: virtual link failures
  uint32_t uiLossOfSignalCount;
  uint32_t uiPrimSeqProtErrCount;  // FCoE port entry: frame check errors
  uint32_t uiInvalidTxWordCount;
  uint32_t uiInvalidCRCCount;  // FCoE port entry: symbol errors
  int32_t iResultCode;         // 0 passed, -1 not passed, 8 no adapter, 50 not present
  char acLinkStatusDetail[256];
  char acTimeStamp[64];
  char acTime[32];
  LinkStatusResult *pNext;
};

extern LinkStatusResult *g_pLinkStatusList;
extern LinkStatusResult *g_pLinkStatusSavedList;
extern int g_bStopLinkStatus;
extern int g_linkStatusIteration;
extern int g_bLinkStatusRefreshTotal;
extern int g_bLinkStatusRefreshCurrent;
extern int g_bLinkStatusResetCurrent;

struct UserStatSetting;
enum { kUserLinkStatRows = 3 };
extern UserStatSetting UserLinkStatTable[kUserLinkStatRows];

// The entries of one poll (the port, then every target in list order) as a
// new current list; the caller frees it with FreeLinkStatusResultList. NULL
// when nothing could be built (no memory, or the stop flag is set).
LinkStatusResult *GetLinkStatus(SDMDevice *device);
LinkStatusResult *GetFCoELinkStatus(SDMDevice *device);
void FreeLinkStatusResultList(LinkStatusResult *list);
void FreeLinkStatusResultSavedList(LinkStatusResult *list);
int AddLinkStatusToLinkStatusList(LinkStatusResult *entry);
int AddLinkStatusToLinkStatusSavedList(LinkStatusResult *entry);
LinkStatusResult *FindDeviceInLinkStatusList(const LinkStatusResult *entry);
void DeleteAllDevicesInLinkStatusList(void);

// Clears the device's counters and the adapter's: 0, 51 refused, 8 no device.
int ResetLinkStatus(SDMDevice *device);
// The zero-valued current list that follows a reset; returns a separate
// record (iResultCode 50) that the caller frees, NULL without memory.
LinkStatusResult *ResetCurrentLinkStatus(SDMDevice *device);
// The link counters of the port: 0, 51 refused, 66 maintenance mode, 8 no
// device.
int ResetLinkStatusCounters(SDMDevice *device);

void AddUserDataForLinkStatus(const char *name, const char *value);
int GetLinkStatusUserConfig(const char *name, char *buffer);
void PrintUserDataForLinkStatus(void);

void PrintLinkStatHeader(void);
void PrintLinkStatusResult(SDMDevice *device, const LinkStatusResult *list);
void PrintFCoELinkStatHeader(void);
void PrintFCoELinkStatusResult(SDMDevice *device, const LinkStatusResult *list);
void ExportFcHBALinkStatusResultToCsvFile(const LinkStatusResult *list, const char *path);
void ExportFcTargetLinkStatusResultToCsvFile(const LinkStatusResult *list, const char *path);
void ExportFcoeHBALinkStatusResultToCsvFile(const LinkStatusResult *list, const char *path);
void ExportFcoeTargetLinkStatusResultToCsvFile(const LinkStatusResult *list, const char *path);
void SaveLinkStatusToLogFile(const LinkStatusResult *list, FILE *file);

// The link status monitor: AutoPoll polls SetRate seconds apart (AutoPoll
// 0: until the abort key or the end of the input); R, C and T reset the
// adapter's counters. 0, 8 no device, 66 maintenance mode.
int StartGetLinkStatus(SDMDevice *device);
// Runs the monitor on the worker thread and waits for it; its result.
int CreateThreadForLinkStatus(SDMDevice *device);

}  // extern "C"
