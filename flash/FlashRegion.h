// Flash region primitives: region size, whole-region reads, the region
// writes and the read-back compare, with the engine's retry while the
// adapter resets.
#pragma once

#include <cstdint>
#include <vector>

#include "core/SdmDevice.h"

extern "C" {

// The whole region into buffer, which holds bufferSize bytes. 0; 8 no
// device; 115 no memory, NULL buffer or a region larger than the buffer
// (nothing read); 37 no regions, code not in the layout, an empty region or
// the read failed; 38 layout unreadable. Takes no lock.
uint32_t getHBAOptionROMInfos(SDMDevice *device, uint8_t *buffer, uint32_t bufferSize, uint32_t region);
// The region's size from the layout, proven readable by a read of its
// first bytes (16, or all of a shorter region).
// 0; 8 no device; 115; 38 layout unreadable or empty; 37 code not in the
// layout; 36 the region cannot be read, or is empty (size 0).
uint32_t GetOptionROMRegionSize(SDMDevice *device, uint32_t region, uint32_t *size);
// size bytes from a flash byte offset into buffer, with the readers' retry
// while the adapter resets: the adapter library's status.
uint32_t GetOptionROMFlashData(SDMDevice *device, uint8_t *buffer, uint32_t size, uint32_t offset);
// The whole region into buffer (bufferSize bytes) and its size. 0; 8 no
// device; 38 layout unreadable; 37 no regions; 36 code not in the layout,
// an empty region or the read failed; 115 NULL buffer, a region larger than
// the buffer (the size is still reported, nothing read) or no memory.
uint32_t GetOptionROMRegionData(SDMDevice *device, uint8_t *buffer, uint32_t bufferSize, uint32_t region,
                                uint32_t *size);

// Region writes with the reset option (nonzero: the adapter keeps running
// until the next reboot). The adapter library's status, except:
// AppUpdateOptionRomEx reports "written, reset disabled" (0x20000100) as 0;
// AppUpdateOptionRomEx3 also sets *resetOption to 1 on it.
uint32_t AppUpdateOptionRomEx(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size,
                              uint16_t resetOption);
uint32_t AppUpdateOptionRomEx2(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size,
                               uint16_t resetOption);
uint32_t AppUpdateOptionRomEx3(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size,
                               uint16_t *resetOption);
// 0 written (also with the reset disabled: *resetOption is then 1), -1
// otherwise (no device, flash update not possible, write failed).
int32_t CoreUpdateOptionRomEx(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size,
                              uint16_t *resetOption);
// Reads the region back (readSize bytes) and compares it with what was
// written: 0 equal; -21 miscompare; -18 unreadable or sizes differ; -17 no
// memory; -1 no device.
int32_t CoreCheckOptionRomData(SDMDevice *device, uint32_t region, uint32_t readSize, const uint8_t *written,
                               uint32_t writtenSize);

}  // extern "C"

namespace hbacore {
// How many region writes the writers above began in this process: a value
// learnt from the flash stays true while it does not move (within a change
// that holds the adapter's lock).
uint64_t FlashRegionWrites();

struct RegionEntry {
  uint32_t code;
  uint32_t size;
};
enum class LayoutRead { kOk, kNoMemory, kUnreadable };
// The adapter's region layout in layout order (the count query, then the
// entries); kUnreadable when the second call fails or the answer does not
// fit the room it was given. status (may be NULL) gets the second call's
// library status.
LayoutRead ReadRegionLayout(const SDMDevice *device, std::vector<RegionEntry> &entries,
                            uint32_t *status = nullptr);

// The regions of one adapter as a reader of component headers takes them:
// the layout read once, then the first bytes of each region asked for, with
// the readers' retry, inside the OS critical section as the size query is.
// Statuses are the size query's: 0; 8 no device; 115 no memory; 38 layout
// unreadable or empty; 37 code not in the layout; 36 an empty region or a
// read that failed.
class RegionHeads {
 public:
  explicit RegionHeads(SDMDevice *device);
  // Up to `length` bytes from the region's start (the whole region when it
  // is shorter) into `out`, which is empty after a failure; a buffer that
  // cannot be had leaves it empty with 0 (nothing read, nothing failed).
  uint32_t read(uint32_t region, uint32_t length, std::vector<uint8_t> &out);
  // The region's size from the layout (no read): the statuses above but 36.
  uint32_t size(uint32_t region, uint32_t *size) const;

 private:
  SDMDevice *device_;
  LayoutRead layout_ = LayoutRead::kUnreadable;
  std::vector<RegionEntry> entries_;
};
}  // namespace hbacore
