// The EDC chip request of the engine's command line: one record, created at
// the first EDC option and kept until the engine's clean-up.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct UserEdcOptions {
  uint16_t DeviceAddress;  // 0xA0 (when created) or 0xA2
  uint16_t Operation;      // 14 load, 15 save, 16 version, 17 status, 118 configuration
  uint32_t FileSize;       // of the firmware file to load
  char FileName[256];      // the firmware file
};
static_assert(sizeof(UserEdcOptions) == 264, "EDC options size");
static_assert(offsetof(UserEdcOptions, Operation) == 2, "EDC operation");
static_assert(offsetof(UserEdcOptions, FileSize) == 4, "EDC file size");
static_assert(offsetof(UserEdcOptions, FileName) == 8, "EDC file name");

}  // extern "C"
