// Failover driver interface: the read side and the system parameters.
#pragma once

#include <cstdint>

constexpr uint32_t kFoLunDataListSize = 1056800;
constexpr uint32_t kFoLunDataEntrySize = 4128;
constexpr uint32_t kFoTargetDataListSize = 8224;
constexpr uint32_t kFoTargetDataEntrySize = 32;
constexpr uint32_t kFoPathListSize = 11320;
constexpr uint32_t kFoMaxEntries = 256;

extern "C" {
uint32_t FVXFoGetFoCapability(uint32_t handle, uint32_t *capability);
uint32_t FVXFoGetLunData(uint32_t handle, uint32_t instance, const void *key, uint8_t *list, uint16_t persistent);
uint32_t FVXFoGetTargetData(uint32_t handle, uint32_t instance, const void *key, uint8_t *list,
                            uint16_t persistent);
uint32_t FVXFoGetPaths(uint32_t handle, const uint8_t *query, uint8_t *pathList, uint32_t reserved);
uint32_t FVXFoGetSysParams(uint32_t handle, uint8_t *parameters, uint32_t reserved);
// Sends the 64-byte failover system parameters back to the driver.
uint32_t FVXFoSetSysParams(uint32_t handle, uint8_t *parameters, uint32_t reserved);
uint32_t FVXFoGetApiVersion(char *text, uint32_t size);
uint32_t FVXFoGetFoDriverVersion(uint32_t handle, uint8_t *reply);
}
