// Manufacturing commands of the converged board configuration: a data file
// written to one adapter or to every adapter of a family, the board
// configuration of one or every adapter saved as data files, and a binary
// file written into any flash region of an adapter.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// hbaType: 2 K9T (16-18), 3 Orvia (21, 24), 6 Tamra (26), 7 Varek (25),
// 9 Dovo (27); filter: a PCI subsystem device id, 0xFFFF every port.
// 1801 refused (or, for all adapters, some port failed or none was
// selected); otherwise the board configuration update's status.
uint32_t ZMFGUpdateCNABoardConfigRegionFromFileToK9THBAPort(SDMDevice *device, const char *path, uint32_t hbaType);
uint32_t ZMFGUpdateCNABoardConfigRegionFromFileToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t hbaType);
uint32_t ZMFGUpdateCNABoardConfigRegionFromFileToTamraHBAPort(SDMDevice *device, const char *path, uint32_t hbaType);
uint32_t ZMFGUpdateCNABoardConfigRegionFromFileToAllK9THBAs(const char *path, uint32_t hbaType, uint32_t filter);
uint32_t ZMFGUpdateCNABoardConfigRegionFromFileToAllOrviaHBAs(const char *path, uint32_t hbaType, uint32_t filter);
uint32_t ZMFGUpdateCNABoardConfigRegionFromFileToAllTamraHBAs(const char *path, uint32_t hbaType, uint32_t filter);
uint32_t ZMFGUpdateCNABoardConfigRegionFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t hbaType);
uint32_t ZMFGUpdateCNABoardConfigRegionFromFileToAllHBAs(const char *path, uint32_t hbaType, uint32_t filter);

// Orvia family only; 360 refused (or some port failed), 8 no port saved.
uint32_t ZMFGSaveCNABoardConfigToFile(SDMDevice *device, const char *path, uint32_t hbaType);
uint32_t ZMFGSaveFCBoardConfigToFile(SDMDevice *device, const char *path, uint32_t hbaType);
uint32_t ZMFGSaveAllCNABoardConfigToFiles(const char *baseName, uint32_t hbaType);
uint32_t ZMFGSaveAllFCBoardConfigToFiles(const char *baseName, uint32_t hbaType);

// 0 written, 201 written and a reboot is needed; 1, 13, 2, 6 the file; 27
// a file larger than the region (nothing written); 17 no content; 36 layout
// unreadable; 115; 1202, 1400, 1500, 212 the region read or write failed.
// A region the layout does not list gives the file's status, unwritten.
uint32_t ZMFGUpdateFromBinaryFileToHBAPort(SDMDevice *device, const char *path, uint32_t region, uint32_t hbaType);
uint32_t ZMFGUpdateFromBinaryFileToAllHBAs(const char *path, uint32_t region, uint32_t hbaType);

}  // extern "C"
