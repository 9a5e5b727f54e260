// The flash-update library's family update flows (K9T, Orvia, Tamra) and its
// update and validate entry points: an image is checked against the adapter,
// combined for it, written region by region in the family's order through
// the device's callbacks, and the adapter's VPD version keywords renewed.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

typedef void (*ZdfuProgressFn)(int step);

enum : uint32_t {
  ZDFU_SCRATCH_SIZE = 256 * 1024,
  ZDFU_STATUS_COMBINE_MISMATCH = 8,
  ZDFU_STATUS_VPD_UPDATE_FAILED = 39,
};

// Each returns 0 when every region was written and the VPD renewed, else the
// first failure's status (a region's update error, 1 flash layout
// unavailable, 4, 8, 37, 39 or the validation's status).
uint32_t zdfuFlashUpdateK9T(void *device, int index, uint32_t deviceId, uint32_t ssid, uint32_t ssvid,
                            uint16_t chipRevision, const char *name, uint32_t size, const uint8_t *image,
                            ZdfuProgressFn progress);
uint32_t zdfuFlashUpdateOrvia(void *device, int index, uint32_t deviceId, uint32_t ssid, uint32_t ssvid,
                              uint16_t chipRevision, const char *name, uint32_t size, const uint8_t *image,
                              ZdfuProgressFn progress);
uint32_t zdfuFlashUpdateTamra(void *device, int index, uint32_t deviceId, uint32_t ssid, uint32_t ssvid,
                              uint16_t chipRevision, const char *name, uint32_t size, const uint8_t *image,
                              ZdfuProgressFn progress);

// Entry points: 2 device not registered (or of no family), 3 chip revision
// refused, 26 or another layout-table status, else the family flow's.
uint32_t zdfuUpdateFirmwareImage2(void *device, uint32_t deviceId, uint16_t chipRevision, uint32_t ssid,
                                  uint32_t ssvid, const char *name, uint32_t size, const uint8_t *image,
                                  ZdfuProgressFn progress);
uint32_t zdfuUpdateFirmwareImage(void *device, uint32_t deviceId, uint16_t chipRevision, uint32_t ssid,
                                 uint32_t ssvid, const char *name, uint32_t size, const uint8_t *image);
uint32_t zdfuValidateFirmwareImage(uint32_t deviceId, uint32_t ssid, uint32_t ssvid, uint32_t chipRevision,
                                   uint32_t size, const uint8_t *image);

}  // extern "C"
