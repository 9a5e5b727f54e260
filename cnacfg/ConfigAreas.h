// The user-information (region 0x80), active (0x93) and default (0x91)
// configuration areas of converged adapters rebuilt from factory
// configuration data files, for the first family (chip families 16-18,
// "ForK9T") and the second layout (21, 24, 26), and their manufacturing
// commands (family code 2 first family, 3 Orvia, 6 Tamra; subsystem device id
// filter, 0xFFFF for all).
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/SdmDevice.h"

extern "C" {

#define USER_INFO_REGION 0x80u
#define USER_INFO_WRITE_SIZE 3072u
#define ACTIVE_CONFIG_REGION 0x93u
#define DEFAULT_CONFIG_REGION 0x91u

// Builders over the area buffer (size bytes): 0; 1; 2; 8; 11 subsystem ids
// of another adapter; 13; 15 a line that cannot be compiled or a field
// beyond the area; 35 no valid signature; 115.
uint32_t updateUserInfoBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size, uint32_t region);
uint32_t updateUserInfoBufferForK9T(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size,
                                    uint32_t region);
uint32_t updateActiveCfgBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size, uint32_t region);
uint32_t updateActiveCfgBufferForK9T(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size,
                                     uint32_t region);

// Updates: 0; 201 written, a reboot applies it; 1600 (user information),
// 1803 (active), 1804 (default) the write failed; 8; 115; 121; 286; the
// data file's or the builder's status; a region primitive's status.
uint32_t UpdateAdapterUserInfoAreaFromFile(SDMDevice *device, const char *path);
uint32_t UpdateAdapterUserInfoAreaFromFileForK9T(SDMDevice *device, const char *path);
uint32_t UpdateAdapterActiveConfigAreaFromFile(SDMDevice *device, const char *path, uint32_t region);
uint32_t UpdateAdapterActiveConfigAreaFromFileForK9T(SDMDevice *device, const char *path, uint32_t region);

uint32_t ZMFGUpdateUserInfoRegionFromFileToK9THBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateUserInfoRegionFromFileToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateUserInfoRegionFromFileToTamraHBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateUserInfoRegionFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateUserInfoRegionFromFileToAllK9THBAs(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGUpdateUserInfoRegionFromFileToAllOrviaHBAs(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGUpdateUserInfoRegionFromFileToAllTamraHBAs(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGUpdateUserInfoRegionFromFileToAllHBAs(const char *path, uint32_t family, uint32_t ssdid);

uint32_t ZMFGUpdateActiveCfgFromFileToK9THBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateActiveCfgFromFileToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateActiveCfgFromFileToTamraHBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateActiveCfgFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateActiveCfgFromFileToAllK9THBAs(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGUpdateActiveCfgFromFileToAllOrviaHBAs(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGUpdateActiveCfgFromFileToAllTamraHBAs(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGUpdateActiveCfgFromFileToAllHBAs(const char *path, uint32_t family, uint32_t ssdid);

uint32_t ZMFGUpdateDefaultCfgFromFileToK9THBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateDefaultCfgFromFileToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateDefaultCfgFromFileToTamraHBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateDefaultCfgFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateDefaultCfgFromFileToAllK9THBAs(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGUpdateDefaultCfgFromFileToAllOrviaHBAs(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGUpdateDefaultCfgFromFileToAllTamraHBAs(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGUpdateDefaultCfgFromFileToAllHBAs(const char *path, uint32_t family, uint32_t ssdid);

}  // extern "C"
