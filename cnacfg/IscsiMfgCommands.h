// The manufacturing commands over the iSCSI areas of converged adapters: the
// factory-defaults and parameters updates from a data file, the rebuild of
// the firmware control block from the factory defaults in flash, and the
// erase of the driver-use region; per port (by family code: 2 first family,
// 3 Orvia, 6 Tamra) and on every adapter (subsystem device id filter, 0xFFFF
// for all).
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

uint32_t ZMFGUpdateiSCSIFactoryDefaultsFromFileToK9THBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateiSCSIFactoryDefaultsFromFileToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateiSCSIFactoryDefaultsFromFileToTamraHBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateiSCSIParametersFromFileToK9THBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateiSCSIParametersFromFileToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateiSCSIParametersFromFileToTamraHBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdatePopuldateiSCSIFCBFromiSCSIFactoryDefaultRegion(SDMDevice *device, uint32_t family);
uint32_t ZMFGEraseiSCSIDriverRegionK9THBAPort(SDMDevice *device, uint32_t family);

uint32_t ZMFGUpdateiSCSIFactoryDefaultsFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateiSCSIParametersFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGEraseiSCSIDriverRegionHBAPort(SDMDevice *device, uint32_t family);

uint32_t ZMFGUpdateiSCSIFactoryDefaultsFromFileToAllK9THBAs(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGUpdateiSCSIFactoryDefaultsFromFileToAllOrviaHBAs(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGUpdateiSCSIFactoryDefaultsFromFileToAllTamraHBAs(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGUpdateiSCSIParametersFromFileToAllK9THBAs(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGUpdateiSCSIParametersFromFileToAllOrviaHBAs(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGUpdateiSCSIParametersFromFileToAllTamraHBAs(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGEraseiSCSIDriverRegionAllK9THBAs(uint32_t family, uint32_t ssdid);

uint32_t ZMFGUpdateiSCSIFactoryDefaultsFromFileToAllHBAs(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGUpdateiSCSIParametersFromFileToAllHBAs(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGEraseiSCSIDriverRegionAllHBAs(uint32_t family, uint32_t ssdid);

// Rebuilds region 0x69 from the factory defaults in region 0x6F (second
// layout): 0; 8; 36; 115; 121; 286; 1902 the write failed; 1903 a bad
// signature; 1904 a bad checksum.
uint32_t PopulateIscsiFwCtrBlkFromIscsiFactoryDefaults(SDMDevice *device);
// Erases region 0x6E (first family): 0; 201 written, reboot to apply; 115;
// 121; 286; 1901 no device; the lookup's status; the write's answer.
uint32_t EraseiSCSIDriverUseRegion(SDMDevice *device);

}  // extern "C"
