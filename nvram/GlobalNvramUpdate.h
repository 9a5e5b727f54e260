// NVRAM updates across the adapters of the host: the global NVRAM region of
// the 8 Gb family from a global data file, and every port's NVRAM from one
// data file.
#pragma once

#include <cstdint>

extern "C" {

enum {
  GLOBAL_NVRAM_BLOCK_SIZE = 512,
  GLOBAL_NVRAM_FAMILY = 12,
};

// Writes the compiled 512-byte block over the start of flash region 0x18 of
// every port of chip family 12: 0 when no port failed, else the last
// failing status (8 no port; 7 a port not supported; 16 a port whose flash
// update is held back; 20 a port whose flash cannot be updated, ending the
// run; 36 no layout or no region 0x18, or a region shorter than the block;
// 115; the compiler's or the flash's status).
int32_t DoGlobalNVRAMUpdateAll(const char *dataFile);
// Compiles the data file for every port and commits it as the port's NVRAM:
// 0 when no port failed, else the last failing status (7 a port not
// supported). Ports in maintenance mode, virtual ports and FCoE functions
// are skipped without a word.
int32_t DoRawNVRAMUpdateAll(const char *dataFile);

}  // extern "C"
