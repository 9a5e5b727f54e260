// Manufacturing flash commands: a raw region saved to a file, written from a
// binary file or erased; the four fixed components of the Orvia converged
// family erased; multiboot images written per adapter family through the
// update dispatcher; each for one port and for every adapter.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// hbaType: 2 K9T, 3 Orvia, 5 Fibre Channel (family 12), 6 Tamra, 7 Varek,
// 9 Dovo. filter: a PCI subsystem device id, 0xFFFF every port.
uint32_t ZMFGSaveAdapterFlashRegionToFile(SDMDevice *device, uint32_t region, const char *path);
uint32_t ZMFGSaveAllAdaptersFlashRegionToFile(uint32_t region, const char *suffix);
// A file larger than the region is refused (27) before anything is written.
uint32_t ZMFGUpdateAdapterFlashRegionFromBinFile(SDMDevice *device, uint32_t region, const char *path);
uint32_t ZMFGUpdateAllAdaptersFlashRegionFromBinFile(uint32_t region, const char *path, uint32_t hbaType);
uint32_t ZMFGEraseAdapterFlashRegion(SDMDevice *device, uint32_t region, uint32_t unused);
uint32_t ZMFGFlashRegionEraseHBAPort(SDMDevice *device, uint32_t region);
uint32_t ZMFGEraseFlashRegionAllHBAs(uint32_t region, uint32_t filter);

uint32_t ZMFGEraseCRBInitHBAPort(SDMDevice *device, uint32_t hbaType, uint32_t unused);
uint32_t ZMFGEraseNicBootCodeHBAPort(SDMDevice *device, uint32_t hbaType, uint32_t unused);
uint32_t ZMFGEraseISCSIBootCodeHBAPort(SDMDevice *device, uint32_t hbaType, uint32_t unused);
uint32_t ZMFGEraseFCoEBootCodeHBAPort(SDMDevice *device, uint32_t hbaType, uint32_t unused);
uint32_t ZMFGEraseCRBInitAllHBAs(uint32_t hbaType, uint32_t filter);
uint32_t ZMFGEraseNicBootCodeAllHBAs(uint32_t hbaType, uint32_t filter);
uint32_t ZMFGEraseISCSIBootCodeAllHBAs(uint32_t hbaType, uint32_t filter);
uint32_t ZMFGEraseFCoEBootCodeAllHBAs(uint32_t hbaType, uint32_t filter);

uint32_t ZMFGUpdateFlashFromFileToK9THBAPort(SDMDevice *device, const char *path, uint32_t hbaType);
uint32_t ZMFGUpdateFlashFromFileToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t hbaType);
uint32_t ZMFGUpdateFlashFromFileToTamraHBAPort(SDMDevice *device, const char *path, uint32_t hbaType);
uint32_t ZMFGUpdateFlashFromFileToFCHBAPort(SDMDevice *device, const char *path, uint32_t hbaType);
uint32_t ZMFGUpdateFlashFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t hbaType);
uint32_t ZMFGUpdateFlashFromFileToAllK9THBAs(const char *path, uint32_t hbaType, uint32_t filter);
uint32_t ZMFGUpdateFlashFromFileToAllOrviaHBAs(const char *path, uint32_t hbaType, uint32_t filter);
uint32_t ZMFGUpdateFlashFromFileToAllTamraHBAs(const char *path, uint32_t hbaType, uint32_t filter);
uint32_t ZMFGUpdateFlashFromFileToAllFCHBAs(const char *path, uint32_t hbaType, uint32_t filter);
uint32_t ZMFGUpdateFlashFromFileToAllHBAs(const char *path, uint32_t hbaType, uint32_t filter);

}  // extern "C"
