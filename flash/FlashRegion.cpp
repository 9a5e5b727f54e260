#include "flash/FlashRegion.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/OsLayer.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

constexpr uint32_t kMpiResetInProgress = 0x20000067u;
constexpr uint32_t kChipResetInProgress = 0x20000075u;
constexpr uint32_t kBufferTooSmall = 0x20000072u;
constexpr uint32_t kResetDisabled = 0x20000100u;
constexpr uint32_t kLockdown = 0x20000113u;
constexpr uint32_t kWriteRefused = 0x20000088u;
constexpr int kAttempts = 30;
constexpr uint32_t kReadPause = 1;    // seconds
constexpr uint32_t kWritePause = 10;  // seconds
// More regions than any flash part holds: a count beyond it is not believed.
constexpr uint32_t kMaxRegions = 1024;
// The bytes a size query reads to prove a region readable.
constexpr uint32_t kProbeBytes = 16;

bool resetInProgress(uint32_t st) { return st == kMpiResetInProgress || st == kChipResetInProgress; }

void logWait(uint32_t st) {
  PADMLogMessage(CORE_MSG_DEBUG, "Waiting for VCX reset (0x%x - %s)", st, SDGetErrorString(st));
}

enum class Layout { kFound, kNoMemory, kUnreadable, kEmpty, kMissing };

// The size of one region from the adapter's layout.
Layout lookUp(const SDMDevice *device, uint32_t region, uint32_t *size) {
  std::vector<hbacore::RegionEntry> entries;
  switch (hbacore::ReadRegionLayout(device, entries)) {
    case hbacore::LayoutRead::kNoMemory: return Layout::kNoMemory;
    case hbacore::LayoutRead::kUnreadable: return Layout::kUnreadable;
    case hbacore::LayoutRead::kOk: break;
  }
  if (entries.empty()) return Layout::kEmpty;
  for (const hbacore::RegionEntry &e : entries) {
    if (e.code == region) {
      *size = e.size;
      return Layout::kFound;
    }
  }
  return Layout::kMissing;
}

// A read, tried again while the adapter resets: its last status.
template <typename Read>
uint32_t retryRead(Read read) {
  uint32_t st = 0;
  for (int i = 0; i < kAttempts; ++i) {
    st = read();
    if (!resetInProgress(st)) break;
    logWait(st);
    OSSSleep(kReadPause);
  }
  return st;
}

uint32_t readWithRetry(const SDMDevice *device, uint8_t *buffer, uint32_t size, uint32_t region) {
  const uint32_t st = retryRead([&] { return SDGetOptionRomEx(device->DeviceHandle, 0, buffer, size, region); });
  if (st != 0)
    PADMLogMessage(CORE_MSG_DEBUG, "Unable to read flash region 0x%x (0x%x - %s)", region, st, SDGetErrorString(st));
  return st;
}

uint32_t readAtWithRetry(const SDMDevice *device, uint8_t *buffer, uint32_t size, uint32_t offset) {
  const uint32_t st = retryRead([&] { return SDGetOptionRomOffset(device->DeviceHandle, 0, buffer, size, offset); });
  if (st != 0)
    PADMLogMessage(CORE_MSG_DEBUG, "Unable to read flash at 0x%x (0x%x - %s)", offset, st, SDGetErrorString(st));
  return st;
}

using WriteCall = uint32_t (*)(uint32_t, uint16_t, const uint8_t *, uint32_t, uint32_t);

std::atomic<uint64_t> gWrites{0};

uint32_t writeWithRetry(const SDMDevice *device, WriteCall write, uint8_t *data, uint32_t region, uint32_t size,
                        uint16_t resetOption) {
  ++gWrites;
  uint32_t st = 0;
  for (int i = 0; i < kAttempts; ++i) {
    st = write(device->DeviceHandle, resetOption, data, size, region);
    if (!resetInProgress(st)) break;
    logWait(st);
    OSSSleep(kWritePause);
  }
  return st;
}

void logRefused(const char *who, uint32_t region, uint32_t st) {
  PADMLogMessage(CORE_MSG_ERROR, "%s: flash region 0x%x write refused (0x%x - %s)", who, region, st,
                 SDGetErrorString(st));
}

struct CriticalSection {
  CriticalSection() { OSSEnterCriticalSection(); }
  ~CriticalSection() { OSSLeaveCriticalSection(); }
};

}  // namespace

namespace hbacore {

uint64_t FlashRegionWrites() { return gWrites.load(); }

LayoutRead ReadRegionLayout(const SDMDevice *device, std::vector<RegionEntry> &entries, uint32_t *status) {
  entries.clear();
  uint32_t ignored = 0;
  if (!status) status = &ignored;
  *status = 0;
  uint8_t header[16] = {0};
  uint32_t n = 0;
  uint32_t st = SDGetOptionRomLayout(device->DeviceHandle, 0, header);
  if (st == 0 || st == kBufferTooSmall) memcpy(&n, header + 4, sizeof n);
  if (n > kMaxRegions) return LayoutRead::kUnreadable;
  const size_t bytes = n ? 8 + 8 * static_cast<size_t>(n) : 16;
  auto *layout = static_cast<uint8_t *>(CoreZMalloc(static_cast<uint32_t>(bytes)));
  if (!layout) return LayoutRead::kNoMemory;
  memcpy(layout + 4, &n, sizeof n);
  st = SDGetOptionRomLayout(device->DeviceHandle, 0, layout);
  *status = st;
  LayoutRead result = LayoutRead::kOk;
  uint32_t count = 0;
  memcpy(&count, layout + 4, sizeof count);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "Unable to get flash layout (0x%x - %s)", st, SDGetErrorString(st));
    result = LayoutRead::kUnreadable;
  } else if (count > (bytes - 8) / 8) {  // more entries than the buffer holds
    result = LayoutRead::kUnreadable;
  } else {
    for (uint32_t i = 0; i < count; ++i) {
      RegionEntry e;
      memcpy(&e.code, layout + 8 + 8 * i, sizeof e.code);
      memcpy(&e.size, layout + 12 + 8 * i, sizeof e.size);
      entries.push_back(e);
    }
  }
  CoreFree(layout);
  return result;
}

RegionHeads::RegionHeads(SDMDevice *device) : device_(device) {
  if (device_) layout_ = ReadRegionLayout(device_, entries_);
}

uint32_t RegionHeads::size(uint32_t region, uint32_t *size) const {
  *size = 0;
  if (!device_) return 8;
  if (layout_ == LayoutRead::kNoMemory) return 115;
  if (layout_ == LayoutRead::kUnreadable || entries_.empty()) return 38;
  for (const RegionEntry &e : entries_) {
    if (e.code == region) {
      *size = e.size;
      return 0;
    }
  }
  return 37;
}

uint32_t RegionHeads::read(uint32_t region, uint32_t length, std::vector<uint8_t> &out) {
  PADMLogMessage(CORE_MSG_DEBUG, "RegionHeads: region 0x%x, 0x%x bytes", region, length);
  out.clear();
  uint32_t found = 0;
  const uint32_t st = size(region, &found);
  if (st != 0) return st;
  if (found == 0) return 36;
  try {
    out.resize(std::min(found, length));
  } catch (const std::bad_alloc &) {
    return 0;
  }
  CriticalSection guard;
  if (readWithRetry(device_, out.data(), static_cast<uint32_t>(out.size()), region) == 0) return 0;
  out.clear();
  return 36;
}

}  // namespace hbacore

extern "C" {

uint32_t getHBAOptionROMInfos(SDMDevice *device, uint8_t *buffer, uint32_t bufferSize, uint32_t region) {
  if (!device) return 8;
  uint32_t size = 0;
  switch (lookUp(device, region, &size)) {
    case Layout::kNoMemory: return 115;
    case Layout::kUnreadable: return 38;
    case Layout::kEmpty:
    case Layout::kMissing: return 37;
    case Layout::kFound: break;
  }
  if (size == 0) return 37;
  if (!buffer || size > bufferSize) {
    PADMLogMessage(CORE_MSG_DEBUG, "getHBAOptionROMInfos: region 0x%x of 0x%x bytes does not fit 0x%x", region, size,
                   bufferSize);
    return 115;
  }
  return readWithRetry(device, buffer, size, region) == 0 ? 0 : 37;
}

uint32_t GetOptionROMFlashData(SDMDevice *device, uint8_t *buffer, uint32_t size, uint32_t offset) {
  if (!device || !buffer) return SD_STATUS_INVALID_PARAMETER;
  CriticalSection guard;
  return readAtWithRetry(device, buffer, size, offset);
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
  if (found == 0) return 36;
  // The size is the layout's; the region's first bytes prove it readable.
  uint8_t probe[kProbeBytes];
  return readWithRetry(device, probe, std::min(found, kProbeBytes), region) == 0 ? 0 : 36;
}

uint32_t GetOptionROMRegionData(SDMDevice *device, uint8_t *buffer, uint32_t bufferSize, uint32_t region,
                                uint32_t *size) {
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
  if (found == 0) return 36;
  if (!buffer || found > bufferSize) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetOptionROMRegionData: region 0x%x of 0x%x bytes does not fit 0x%x", region,
                   found, bufferSize);
    return 115;
  }
  return readWithRetry(device, buffer, found, region) == 0 ? 0 : 36;
}

uint32_t AppUpdateOptionRomEx(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size,
                              uint16_t resetOption) {
  if (!device || !data) return SD_STATUS_INVALID_PARAMETER;
  uint32_t st = writeWithRetry(device, SDUpdateOptionRomEx, data, region, size, resetOption);
  if (st == kResetDisabled) {
    PADMLogMessage(CORE_MSG_DEBUG, "Reset disabled by API");
    return 0;
  }
  if (st == kLockdown) logRefused("AppUpdateOptionRomEx", region, st);
  return st;
}

uint32_t AppUpdateOptionRomEx2(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size,
                               uint16_t resetOption) {
  if (!device || !data) return SD_STATUS_INVALID_PARAMETER;
  uint32_t st = writeWithRetry(device, SDUpdateOptionRomEx2, data, region, size, resetOption);
  if (st == kResetDisabled) PADMLogMessage(CORE_MSG_DEBUG, "Reset disabled - BFS");
  if (st == kLockdown) logRefused("AppUpdateOptionRomEx2", region, st);
  return st;
}

uint32_t AppUpdateOptionRomEx3(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size,
                               uint16_t *resetOption) {
  if (!device || !data || !resetOption) return SD_STATUS_INVALID_PARAMETER;
  uint32_t st = writeWithRetry(device, SDUpdateOptionRomEx2, data, region, size, *resetOption);
  if (st == kResetDisabled) {
    PADMLogMessage(CORE_MSG_DEBUG, "AppUpdateOptionRomEx3: reset disabled, new image active after a reboot");
    *resetOption = 1;
  }
  if (st == kLockdown || st == kWriteRefused) logRefused("AppUpdateOptionRomEx3", region, st);
  return st;
}

int32_t CoreUpdateOptionRomEx(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size,
                              uint16_t *resetOption) {
  if (!device || !data || !resetOption) return -1;
  uint64_t capabilities = 0;
  uint32_t st = SDGetFlashUpdateCapabilities(device->DeviceHandle, 0, &capabilities);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_ERROR, "CoreUpdateOptionRomEx: flash update not possible (0x%x - %s)", st,
                   SDGetErrorString(st));
    return -1;
  }
  st = writeWithRetry(device, SDUpdateOptionRomEx2, data, region, size, *resetOption);
  if (st == kResetDisabled) {
    *resetOption = 1;
    return 0;
  }
  if (st != 0) {
    PADMLogMessage(CORE_MSG_ERROR, "CoreUpdateOptionRomEx: flash region 0x%x write failed (0x%x - %s)", region, st,
                   SDGetErrorString(st));
    return -1;
  }
  return 0;
}

int32_t CoreCheckOptionRomData(SDMDevice *device, uint32_t region, uint32_t readSize, const uint8_t *written,
                               uint32_t writtenSize) {
  if (!device) return -1;
  // Not cleared: a read that succeeds fills all of it, and one that fails
  // is not compared.
  auto *scratch = static_cast<uint8_t *>(CoreMalloc(readSize));
  if (!scratch) return -17;
  int32_t result = 0;
  if (readWithRetry(device, scratch, readSize, region) != 0) {
    PADMLogMessage(CORE_MSG_ERROR, "CoreCheckOptionRomData: Unable to read flash region 0x%x size 0x%x!", region,
                   readSize);
    result = -18;
  } else if (readSize != writtenSize || !written) {
    result = -18;
  } else if (memcmp(scratch, written, readSize) != 0) {
    PADMLogMessage(CORE_MSG_ERROR, "CoreCheckOptionRomData: Data miscompared!");
    PADMLogMessage(CORE_MSG_DEBUG, "CoreCheckOptionRomData: Buffer (After Read/Modify/Write) by driver/API");
    CoreHexDump(written, writtenSize);
    PADMLogMessage(CORE_MSG_DEBUG, "CoreCheckOptionRomData: Buffer recently read from adapter");
    CoreHexDump(scratch, readSize);
    result = -21;
  }
  CoreFree(scratch);
  return result;
}

}  // extern "C"
