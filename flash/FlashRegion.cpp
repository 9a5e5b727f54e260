#include "flash/FlashRegion.h"

#include <cstring>

#include "core/CoreLog.h"
#include "core/OsLayer.h"
#include "flash/FlashAccess.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

constexpr uint32_t kMpiResetInProgress = 0x20000067u;
constexpr uint32_t kChipResetInProgress = 0x20000075u;
constexpr uint32_t kBufferTooSmall = 0x20000072u;
constexpr uint32_t kResetDisabled = 0x20000100u;
constexpr uint32_t kLockdown = 0x20000113u;
constexpr int kAttempts = 30;
// More regions than any flash part holds: a count beyond it is not believed.
constexpr uint32_t kMaxRegions = 1024;

bool resetInProgress(uint32_t st) { return st == kMpiResetInProgress || st == kChipResetInProgress; }

enum class Layout { kFound, kNoMemory, kUnreadable, kEmpty, kMissing };

// The size of one region from the adapter's layout.
Layout lookUp(const SDMDevice *device, uint32_t region, uint32_t *size) {
  uint8_t header[16] = {0};
  uint32_t n = 0;
  uint32_t st = hbacore::AdapterRegionLayout(device->DeviceHandle, header);
  if (st == 0 || st == kBufferTooSmall) memcpy(&n, header + 4, sizeof n);
  if (n > kMaxRegions) return Layout::kUnreadable;
  const size_t bytes = n ? 8 + 8 * static_cast<size_t>(n) : 16;
  auto *layout = static_cast<uint8_t *>(CoreZMalloc(static_cast<uint32_t>(bytes)));
  if (!layout) return Layout::kNoMemory;
  memcpy(layout + 4, &n, sizeof n);
  st = hbacore::AdapterRegionLayout(device->DeviceHandle, layout);
  Layout result = Layout::kMissing;
  uint32_t count = 0;
  memcpy(&count, layout + 4, sizeof count);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "Unable to get flash layout (0x%x - %s)", st, SDGetErrorString(st));
    result = Layout::kUnreadable;
  } else if (count > (bytes - 8) / 8) {  // more entries than the buffer holds
    result = Layout::kUnreadable;
  } else if (count == 0) {
    result = Layout::kEmpty;
  } else {
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t code, regionSize;
      memcpy(&code, layout + 8 + 8 * i, sizeof code);
      memcpy(&regionSize, layout + 12 + 8 * i, sizeof regionSize);
      if (code == region) {
        *size = regionSize;
        result = Layout::kFound;
        break;
      }
    }
  }
  CoreFree(layout);
  return result;
}

uint32_t readWithRetry(const SDMDevice *device, uint8_t *buffer, uint32_t size, uint32_t region) {
  uint32_t st = 0;
  for (int i = 0; i < kAttempts; ++i) {
    st = hbacore::AdapterReadRegion(device->DeviceHandle, buffer, size, region);
    if (!resetInProgress(st)) break;
    PADMLogMessage(CORE_MSG_DEBUG, "Waiting for VCX reset (0x%x - %s)", st, SDGetErrorString(st));
    OSSSleep(1);
  }
  if (st != 0)
    PADMLogMessage(CORE_MSG_DEBUG, "Unable to read flash region 0x%x (0x%x - %s)", region, st, SDGetErrorString(st));
  return st;
}

struct CriticalSection {
  CriticalSection() { OSSEnterCriticalSection(); }
  ~CriticalSection() { OSSLeaveCriticalSection(); }
};

}  // namespace

extern "C" {

uint32_t getHBAOptionROMInfos(SDMDevice *device, uint8_t *buffer, uint32_t region) {
  if (!device) return 8;
  uint32_t size = 0;
  switch (lookUp(device, region, &size)) {
    case Layout::kNoMemory: return 115;
    case Layout::kUnreadable: return 38;
    case Layout::kEmpty:
    case Layout::kMissing: return 37;
    case Layout::kFound: break;
  }
  if (!buffer) return 115;
  return readWithRetry(device, buffer, size, region) == 0 ? 0 : 37;
}

uint32_t GetOptionROMRegionSize(SDMDevice *device, uint32_t region, uint32_t *size) {
  PADMLogMessage(CORE_MSG_DEBUG, "GetOptionROMRegionSize: region 0x%x", region);
  CriticalSection guard;
  uint32_t dummy = 0;
  if (!size) size = &dummy;
  *size = 0;
  if (!device) return 8;
  uint32_t found = 0;
  switch (lookUp(device, region, &found)) {
    case Layout::kNoMemory: return 115;
    case Layout::kUnreadable:
    case Layout::kEmpty: return 38;
    case Layout::kMissing: return 37;
    case Layout::kFound: break;
  }
  *size = found;
  auto *scratch = static_cast<uint8_t *>(CoreZMalloc(found));
  if (!scratch) return 36;
  uint32_t st = readWithRetry(device, scratch, found, region);
  CoreFree(scratch);
  return st == 0 ? 0 : 36;
}

uint32_t GetOptionROMRegionData(SDMDevice *device, uint8_t *buffer, uint32_t region, uint32_t *size) {
  CriticalSection guard;
  uint32_t dummy = 0;
  if (!size) size = &dummy;
  *size = 0;
  if (!device) return 8;
  uint32_t found = 0;
  switch (lookUp(device, region, &found)) {
    case Layout::kNoMemory: return 115;
    case Layout::kUnreadable: return 38;
    case Layout::kEmpty: return 37;
    case Layout::kMissing: return 36;
    case Layout::kFound: break;
  }
  *size = found;
  if (!buffer) return 115;
  return readWithRetry(device, buffer, found, region) == 0 ? 0 : 36;
}

uint32_t AppUpdateOptionRomEx2(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size,
                               uint16_t resetOption) {
  if (!device || !data) return SD_STATUS_INVALID_PARAMETER;
  uint32_t st = 0;
  for (int i = 0; i < kAttempts; ++i) {
    st = hbacore::AdapterWriteRegion(device->DeviceHandle, resetOption, data, size, region);
    if (!resetInProgress(st)) break;
    PADMLogMessage(CORE_MSG_DEBUG, "Waiting for VCX reset (0x%x - %s)", st, SDGetErrorString(st));
    OSSSleep(10);
  }
  if (st == kResetDisabled) PADMLogMessage(CORE_MSG_DEBUG, "Reset disabled - BFS");
  if (st == kLockdown)
    PADMLogMessage(CORE_MSG_DEBUG, "Flash region 0x%x write refused (0x%x - %s)", region, st, SDGetErrorString(st));
  return st;
}

}  // extern "C"
