// Fibre Channel boot-from-SAN settings of a port in its NVRAM, the boot
// configuration mode and the user boot device list.
#pragma once

#include <cstdint>

#include "nvram/HbaParams.h"

struct SDMDevice;

extern "C" {

// One entry of the user boot device list (zero-filled when made).
struct SDMBootDevice {
  uint8_t TargetNodeName[8];
  uint8_t TargetPortName[8];
  uint32_t TargetID;
  uint32_t LunID;
  uint32_t Entry;   // 0 primary, 1-7 alternates
  uint32_t OpMode;  // 0 removes the entry's setting
  uint16_t ControllerID;
  uint8_t NVMeFlags;
  uint8_t NVMeType;
  char TargetNQN[256];
  SDMBootDevice *Next;
};

// Reads the port's image (mode 0 the image it started with, mode 1 the
// current one) and decodes the boot members: 0, 8 no device or a mode other
// than 0 and 1 (nothing read), or the read's status (the record untouched).
int32_t GetBootDeviceInfo(SDMDevice *device, HBAParamsInfo *record, uint32_t mode);
// Under the adapter's change lock, encodes the boot members into the current
// image read again there (those that differ from the image the record was
// read from, when this process read it) and commits it: updateNVRam's
// status, 8 no device, 81 the image could not be read, 82 another process
// changes the adapter.
int32_t SetBootDeviceInfo(SDMDevice *device, const HBAParamsInfo *record);
void PrintStructBootParamsInfo(SDMDevice *device, const HBAParamsInfo *record);

// The boot configuration mode: bits 1 legacy BIOS, 2 UEFI, 4 NVMe; 1 at load.
uint8_t GetBfsConfigMode(void);
uint8_t SetBfsConfigMode(uint8_t value);

// Appends an entry to g_SDMBootDeviceList: 0, or 115 without memory.
int32_t AddBootDeviceToDeviceList(const uint8_t *nodeName, const uint8_t *portName, uint32_t targetId, uint32_t lun,
                                  uint32_t entry, uint32_t opMode);
void PrintBootDeviceList(const SDMBootDevice *list);
uint32_t CountBootDeviceEntry(const SDMBootDevice *list);
void FreeSDMBootDeviceList(void);

// Decodes the boot entries from `first` (0 primary) to 7 of an image.
void DecodeBootEntries(SDMDevice *device, const uint8_t *image, HBAParamsInfo *record, int first);

}  // extern "C"
