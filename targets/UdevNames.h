// Persistent udev device names of LUNs: the request list the engine's
// parser fills, the names one LUN carries, and the operations that list,
// add and delete names through the adapter library.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

struct UdevTargetLunItem {
  char Name[80];
  uint32_t TargetId;
  uint32_t LunId;
  UdevTargetLunItem *next;
};
struct UdevNameItem {
  uint32_t TargetId;
  uint32_t LunId;
  char Name[80];
  UdevNameItem *next;
};
extern UdevTargetLunItem *g_udevtargetlunlist;
extern UdevNameItem *g_udevnamelist;

// 0; 115 out of memory; 347 a name over 79 characters (refused, never cut).
int CreateUDevTargetLunList(uint32_t targetId, uint32_t lunId, const char *name);
void FreeUdevTargetLunItemList(void);
// Splits the names text at ';' and blanks into the name list: 0; 347 NULL
// or no names; 115 out of memory.
int BuildUDevNameList(uint32_t targetId, uint32_t lunId, char *names);
void FreeUdevNameList(void);
void PrintUdevNameList(void);
UdevNameItem *GetUdevNameList(void);
// 348 when a listed name equals the name ignoring case; 344 for NULL; else 0.
int CheckDuplicateExistingUdevNames(const char *name);
// 0 (also for 0x20000078); 8 NULL device; else the adapter library's code.
uint32_t GetUdevLunName(SDMDevice *device, uint32_t targetId, uint32_t lunId, char *names);
int IsSupportedUDevLunType(const SDMLun *lun);
int CheckUdevOSSupport(void *unused);
int DisplayPersistentNamesForSpecificLun(SDMDevice *device, SDMTarget *target, SDMLun *lun, void *unused);
int DisplayUDevPersistentLunName(SDMDevice *device, void *unused);
int DisplayLinuxUDevLunNamePerHBA(SDMDevice *device, void *unused);
int SetLinuxLunUDevNamePerHBA(SDMDevice *device, uint32_t targetId, uint32_t lunId, const char *name);
int SetUDevPersistentLunName(SDMDevice *device, void *unused);
int DeleteUDevPersistentLunName(SDMDevice *device, const char *name, void *unused);

}  // extern "C"
