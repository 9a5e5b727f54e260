// The flash-update library's callback table: for each PCI device id, the
// functions the library API registers to read and write a flash region, to
// read the flash layout, to log and to ask the running firmware's version.
// The library reaches an adapter only through them.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

// One entry of the table.
typedef uint32_t (*ZdfuReadRegionFn)(SDMDevice *device, uint32_t region, uint32_t size, uint8_t *buffer);
typedef uint32_t (*ZdfuWriteRegionFn)(SDMDevice *device, uint32_t region, uint32_t size, const uint8_t *data);
typedef uint32_t (*ZdfuLayoutFn)(SDMDevice *device, uint8_t **layout, int *length);
typedef void (*ZdfuLogFn)(int level, const char *format, ...);
typedef uint32_t (*ZdfuVersionFn)(SDMDevice *device, uint32_t *major, uint32_t *minor, uint32_t *subMinor);
struct DeviceUpdateFunctionEntry {
  uint32_t DeviceId;
  ZdfuReadRegionFn ReadFlashRegion;
  ZdfuWriteRegionFn WriteFlashRegion;
  ZdfuLayoutFn GetFlashLayoutTable;
  ZdfuLogFn LogMessage;
  ZdfuVersionFn GetRunningFirmwareVersion;
};
enum : uint32_t { kZdfuMaxDeviceEntries = 100 };

extern "C" {

// The table, filled by the library API (its first gDeviceUpdateFunctionCount
// entries are in use).
extern DeviceUpdateFunctionEntry gDeviceUpdateFunctions[kZdfuMaxDeviceEntries];
extern uint32_t gDeviceUpdateFunctionCount;

}  // extern "C"
