// The adapter library's flash region calls as the flash engine reaches them:
// the region layout, a whole-region read and a whole-region write.
//
// The adapter library of this build offers no flash region calls, so each of
// them answers "not supported" (0x20000066), which the callers handle as an
// adapter without that support. A test (or a build whose adapter library has
// them) installs the calls with SetFlashAccess.
#pragma once

#include <cstdint>

namespace hbacore {

struct FlashAccess {
  // (handle, 0, OptionRomLayout buffer): fills the count and the entries.
  uint32_t (*layout)(uint32_t handle, uint32_t reserved, uint8_t *layout);
  // (handle, 0, buffer, size, region code): the whole region into buffer.
  uint32_t (*read)(uint32_t handle, uint32_t reserved, uint8_t *buffer, uint32_t size, uint32_t region);
  // (handle, reset option, data, size, region code): the region written.
  uint32_t (*write)(uint32_t handle, uint16_t resetOption, uint8_t *data, uint32_t size, uint32_t region);
};

// nullptr restores the calls of the adapter library.
void SetFlashAccess(const FlashAccess *access);

uint32_t AdapterRegionLayout(uint32_t handle, uint8_t *layout);
uint32_t AdapterReadRegion(uint32_t handle, uint8_t *buffer, uint32_t size, uint32_t region);
uint32_t AdapterWriteRegion(uint32_t handle, uint16_t resetOption, uint8_t *data, uint32_t size, uint32_t region);

constexpr uint32_t kSdFlashNotSupported = 0x20000066u;

}  // namespace hbacore
