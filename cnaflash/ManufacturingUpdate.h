// Manufacturing-mode updates of one flash region from a file: the region
// update itself (firmware, soft ROM, boot code, FCoE boot code and
// firmware, any other region), inside a flash update session of the
// adapter driver on chip families above 24, and the per-port and
// all-adapter firmware commands built on it.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// 0 written; 201 written, a reboot makes it effective (either also when
// the session could not be ended after the write); 8 no device; the file
// reader's status; 37 layout unreadable; 36 region empty or unreadable;
// 115; 27 a file larger than the region (FCoE firmware: above 0x80000
// bytes); 30 firmware not valid for the region; 525 no session; 463-465
// boot code checks; the header rewrite's low byte; 458, 459, 461, 462, 900,
// 34 the write failed. Nothing is written unless the file passed its
// checks.
uint32_t ZMFGFlashRegionUpdate(SDMDevice *device, const char *path, uint32_t region);

// One port (manufacturing type 3 only): FC firmware on chip family 24,
// FCoE firmware on 21, soft ROM on the one OEM board.
uint32_t ZMFGUpdateFCFirmwareFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t mfgType);
uint32_t ZMFGUpdateFCoEFirmwareFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t mfgType);
uint32_t ZMFGUpdateSoftROMFirmwareFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t mfgType);
// Every matching port of the local device list whose flash-update status
// is 1 or 3 (subsystemId 0xFFFF: any subsystem id).
uint32_t ZMFGUpdateFCFirmwareFromFileToAllHBAs(const char *path, uint32_t mfgType, uint16_t subsystemId);
uint32_t ZMFGUpdateFCoEFirmwareFromFileToAllHBAs(const char *path, uint32_t mfgType, uint16_t subsystemId);
uint32_t ZMFGUpdateSoftROMFirmwareFromFileToAllHBAs(const char *path, uint32_t mfgType);

}  // extern "C"
