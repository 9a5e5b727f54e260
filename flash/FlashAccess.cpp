#include "flash/FlashAccess.h"

namespace hbacore {

namespace {

uint32_t noLayout(uint32_t, uint32_t, uint8_t *) { return kSdFlashNotSupported; }
uint32_t noRead(uint32_t, uint32_t, uint8_t *, uint32_t, uint32_t) { return kSdFlashNotSupported; }
uint32_t noWrite(uint32_t, uint16_t, uint8_t *, uint32_t, uint32_t) { return kSdFlashNotSupported; }

const FlashAccess kAdapterLibrary = {noLayout, noRead, noWrite};
FlashAccess gAccess = kAdapterLibrary;

}  // namespace

void SetFlashAccess(const FlashAccess *access) {
  gAccess = access ? *access : kAdapterLibrary;
  if (!gAccess.layout) gAccess.layout = noLayout;
  if (!gAccess.read) gAccess.read = noRead;
  if (!gAccess.write) gAccess.write = noWrite;
}

uint32_t AdapterRegionLayout(uint32_t handle, uint8_t *layout) { return gAccess.layout(handle, 0, layout); }

uint32_t AdapterReadRegion(uint32_t handle, uint8_t *buffer, uint32_t size, uint32_t region) {
  return gAccess.read(handle, 0, buffer, size, region);
}

uint32_t AdapterWriteRegion(uint32_t handle, uint16_t resetOption, uint8_t *data, uint32_t size, uint32_t region) {
  return gAccess.write(handle, resetOption, data, size, region);
}

}  // namespace hbacore
