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
// supported-adapter list; 2 the series' template cannot be opened (named on
// standard error); 115 no memory; the template compile's status (1, 2, 5, 6,
// 13, 15 ...; the output file is not touched then); the writer's failure
// (1, 5, 15; no output file then).
int32_t SaveNVRAMToFile(SDMDevice *device, const char *path);
// The text save with its messages; 286 for a virtual port, 8 for NULL.
int32_t SaveSingleAdapterNVRAMToFile(SDMDevice *device, const char *path);
// Saves every port of the local device list as "<instance>_<serial>_<name>"
// (the serial's characters other than letters, digits, '.', '-' and '_'
// become '_'); name holds at least 256 bytes and receives the last formed
// name (cut to 255 characters). The last port's status, 8 without ports.
int32_t SaveAllHBAsNVRAMToFile(char *name);
// Manufacturing save of a converged port's NVRAM read from its flash region
// (chosen by the port number and the function selector) through the
// family's manufacturing template: 0; 8 no record, a virtual port or a
// family other than the code's (3: chip families 21 and 24; 7: 25; 9: 27);
// 36 no flash layout; 81 the region cannot be read; 115; the writer's
// failure.
int32_t ZMFGSaveAdapterNVRAMToFile(SDMDevice *device, const char *path, uint32_t selector, uint32_t family);
// The same for every physical port of family code 3 as
// "<model>_<instance>_<name>" (the model's characters other than letters,
// digits, '.', '-' and '_' become '_'): 82 when any port failed, else the
// last status (8 when no port matched or there are no ports).
int32_t ZMFGSaveAllAdapterNVRAMToFiles(const char *name, uint32_t selector, uint32_t family);
// Reads the port's current image into its record and writes it raw: 0, 8,
// 81 when it cannot be read, or the status of the file write.
int32_t SaveNVRAMToBinaryFile(SDMDevice *device, const char *path);
int32_t SaveSingleAdapterNVRAMToBinaryFile(SDMDevice *device, const char *path);
// Writes the buffer to the path, logs it in hexadecimal and reads it back:
// 0, or 1 when the file cannot be written or read.
int32_t NVRAMFileCheck(void *unused, uint8_t *buffer, uint32_t size, const char *path);

}  // extern "C"
