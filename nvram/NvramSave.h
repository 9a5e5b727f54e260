// Saving a port's NVRAM image to a file: as an NVRAM data file written
// through the adapter series' template, or as the raw binary image.
#pragma once

#include <cstdint>

struct SDMDevice;

extern "C" {

enum : int32_t {
  NVRAM_SAVE_NOT_SUPPORTED = 7,
  NVRAM_SAVE_READ_FAILED = 81,
  NVRAM_SAVE_VIRTUAL_PORT = 286,
};

// The text save: 0; 8 NULL record; 7 adapter not enabled by the
// supported-adapter list; 115 no memory; the template compile's status (1,
// 2, 5, 6, 13, 15 ...; the output file is not touched then); the writer's
// failure (1, 5, 15; no output file then).
int32_t SaveNVRAMToFile(SDMDevice *device, const char *path);
// The text save with its messages; 286 for a virtual port, 8 for NULL.
int32_t SaveSingleAdapterNVRAMToFile(SDMDevice *device, const char *path);
// Saves every port of the local device list as "<instance>_<serial>_<name>"
// (the serial's characters other than letters, digits, '.', '-' and '_'
// become '_'); name holds at least 256 bytes and receives the last formed
// name (cut to 255 characters). The last port's status, 8 without ports.
int32_t SaveAllHBAsNVRAMToFile(char *name);
// Reads the port's current image into its record and writes it raw: 0, 8,
// 81 when it cannot be read, or the status of the file write.
int32_t SaveNVRAMToBinaryFile(SDMDevice *device, const char *path);
int32_t SaveSingleAdapterNVRAMToBinaryFile(SDMDevice *device, const char *path);
// Writes the buffer to the path, logs it in hexadecimal and reads it back:
// 0, or 1 when the file cannot be written or read.
int32_t NVRAMFileCheck(void *unused, uint8_t *buffer, uint32_t size, const char *path);

}  // extern "C"
