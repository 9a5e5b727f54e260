// Failover driver interface: one gateway to the driver's failover commands,
// the functions built on it, and the persistent forms of the data functions.
#pragma once

#include <cstdint>

struct FoLunDataList;
struct FoPortSummaryList;

constexpr uint32_t kFoLunDataListSize = 1056800;
constexpr uint32_t kFoLunDataEntrySize = 4128;
constexpr uint32_t kFoTargetDataListSize = 8224;
constexpr uint32_t kFoTargetDataEntrySize = 32;
constexpr uint32_t kFoPathListSize = 11320;
constexpr uint32_t kFoMaxEntries = 256;
constexpr uint32_t kFoLbRecordSize = 6176;  // load-balancing record of 256 entries

// The library status of a driver status word and its detail status.
uint32_t FoMapDriverStatus(uint32_t driverStatus, uint32_t detail);

extern "C" {
// Sends one failover command; subcode and returned size are not used.
uint32_t ZdFailOverDeviceIoControl(uint32_t handle, uint32_t command, uint16_t subcode, const void *in,
                                   uint32_t inSize, void *out, uint32_t outSize, uint32_t *returned);
uint32_t FVXFoGetFoCapability(uint32_t handle, uint32_t *capability);
uint32_t FVXFoGetLunData(uint32_t handle, uint32_t instance, const void *key, uint8_t *list, uint16_t persistent);
uint32_t FVXFoSetLunData(uint32_t handle, uint32_t instance, const void *key, const uint8_t *list,
                         uint16_t persistent);
uint32_t FVXFoGetTargetData(uint32_t handle, uint32_t instance, const void *key, uint8_t *list,
                            uint16_t persistent);
uint32_t FVXFoSetTargetData(uint32_t handle, uint32_t instance, const void *key, const uint8_t *list,
                            uint16_t persistent);
// Both persistent lists of a port in one write of the store: it holds the
// old lists or the new ones, never the new LUN data beside the old target
// data.
uint32_t FoSetPersistentLunAndTargetData(uint32_t handle, uint32_t instance, const void *key,
                                        const FoLunDataList *lunList, const FoPortSummaryList *targetList);
uint32_t FVXFoGetPaths(uint32_t handle, const uint8_t *query, uint8_t *pathList, uint32_t reserved);
// Makes the path of the query's bytes 14-15 current for its target and LUN.
uint32_t FVXFoSetCurrentPath(uint32_t handle, const uint8_t *query);
// The driver's failover statistics of an instance: only the status reaches
// the caller.
uint32_t FVXFoGetStatistics(uint32_t handle, uint32_t instance);
uint32_t FVXFoResetStatistics(uint32_t handle, uint32_t instance);
uint32_t FVXFoGetSysParams(uint32_t handle, uint8_t *parameters, uint32_t reserved);
// Sends the 64-byte failover system parameters back to the driver.
uint32_t FVXFoSetSysParams(uint32_t handle, uint8_t *parameters, uint32_t reserved);
uint32_t FVXFoGetApiVersion(char *text, uint32_t size);
uint32_t FVXFoGetFoDriverVersion(uint32_t handle, uint8_t *reply);
// Load-balancing policy: a record of kFoLbRecordSize bytes.
uint32_t FVXFoGetLBPolicy(uint32_t handle, uint32_t instance, uint8_t *record, uint16_t persistent);
uint32_t FVXFoSetLBPolicy(uint32_t handle, uint32_t instance, const uint8_t *record, uint16_t persistent);
}
