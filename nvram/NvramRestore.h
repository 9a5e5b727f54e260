// Restore of a port's NVRAM to the factory defaults: from the NVRAM default
// area of the adapter's boot BIOS image, or, on the 64 Gb family, from the
// port's NVRAM default region in flash.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

enum {
  NVRAM_RESTORE_NO_DEVICE = 8,
  NVRAM_RESTORE_ID_MISMATCH = 10,
  NVRAM_RESTORE_INVALID_DATA = 35,
  NVRAM_RESTORE_NO_OPTION_ROM = 36,
  NVRAM_RESTORE_FAILED = 63,
  NVRAM_RESTORE_MAINTENANCE = 66,
  NVRAM_RESTORE_READ_FAILED = 81,
  NVRAM_RESTORE_NO_MEMORY = 115,
  NVRAM_RESTORE_INBOX_DRIVER = 120,
  NVRAM_RESTORE_NOT_SUPPORTED = 121,
  NVRAM_RESTORE_REBOOT = 201,
  NVRAM_RESTORE_VIRTUAL_PORT = 286,
};

// 0 a signed image with a right checksum over size bytes; 35 otherwise; 8.
int32_t ValidateNvramData(SDMDevice *device, const uint8_t *image, uint32_t size);
// 0 chip family 26 and below, else the check of the port's default region.
int32_t IsNvramRestoreDefaultFromFlashSupport(SDMDevice *device);
// The flash path (family 27): 0 written and taken, 201 written (reboot),
// 8, 63, 115, 121 or the region lookup's status.
int32_t RestoreNVRAMDefaultFromFlash(SDMDevice *device);
// The BIOS default area path, or the flash path on family 27.
int32_t RestoreNVRAMDefault(SDMDevice *device);
// Checks, restore and message: 0 (also when a reboot is needed), 8, 10, 63,
// 66, 81, 115, 120, 121, 286.
int32_t RestoreDefaultNVRAM(SDMDevice *device);
// Every port of the local device list: 63 when any port failed, else the
// last port's result (8 with no port restored and none failed).
int32_t RestoreNVRAMDefaultAllHBAs(void);

}  // extern "C"

namespace hbacore {
// The default image in an area read from flash: the first "ME" + "VCX "
// marker with a whole image after it; false (out zero-filled) without one.
bool FindNvramDefaultImage(const uint8_t *area, size_t areaSize, uint8_t *out, size_t imageSize);
}  // namespace hbacore
