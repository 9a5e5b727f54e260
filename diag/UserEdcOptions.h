// The user's EDC chip request, built by the engine's option parser and read
// by the EDC update and display commands.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Operations of the request.
enum : uint16_t {
  kEdcOpLoad = 14,
  kEdcOpSave = 15,
  kEdcOpShowVersion = 16,
  kEdcOpShowStatus = 17,
  kEdcOpShowConfig = 118,
};

// Transceiver two-wire addresses of the chip.
enum : uint16_t {
  kEdcDeviceAddressA0 = 0xA0,
  kEdcDeviceAddressA2 = 0xA2,
};

struct UserEdcOptions {
  uint16_t DeviceAddress;  // 0xA0 (default) or 0xA2
  uint16_t Operation;
  uint32_t FileSize;
  char FilePath[256];
};
static_assert(sizeof(UserEdcOptions) == 264, "UserEdcOptions size");
static_assert(offsetof(UserEdcOptions, Operation) == 2, "UserEdcOptions operation");
static_assert(offsetof(UserEdcOptions, FileSize) == 4, "UserEdcOptions file size");
static_assert(offsetof(UserEdcOptions, FilePath) == 8, "UserEdcOptions file path");

}  // extern "C"
