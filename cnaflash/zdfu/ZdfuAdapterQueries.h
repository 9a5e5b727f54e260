// Queries of the flash-update library over an adapter's flash, through the
// callbacks registered for its device id: the versions of every component
// in flash, and the boot settings of one physical port.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cnaflash/zdfu/ZdfuFrame.h"

extern "C" {

struct ZdfuPortBootInfo {
  uint16_t ISCSIFlags;
  uint8_t reserved1[2];
  uint8_t BootMode;
  uint8_t FCoEBoot;
  uint8_t reserved2[130];
};
static_assert(sizeof(ZdfuPortBootInfo) == 136, "port boot information");
static_assert(offsetof(ZdfuPortBootInfo, BootMode) == 4, "port boot information: boot mode");

// Reads the region whole into a new buffer (free() it): 0, the buffer step's
// status or the read callback's. Shared by the library's adapter walks.
uint32_t zdfuReadWholeRegion(void *device, uint32_t deviceId, uint32_t region, uint8_t **buffer, uint32_t *size);

// Fills the record (zeroed first) from the adapter's flash: 0; 27 no record;
// 2 device not registered or of no converged family; else the first failing
// step's status. The third argument is not used.
uint32_t zdfuGetFlashVersions(void *device, uint32_t deviceId, uint32_t unused, ZdfuFlashVersions *versions);
// The iSCSI flags and boot mode of the physical port (0-3), and on K9T its
// FCoE boot flag: 0, 2, 27 or a read failure.
uint32_t zdfuGetPortBootInfo(void *device, uint32_t deviceId, uint32_t physicalPort, ZdfuPortBootInfo *info);

}  // extern "C"
