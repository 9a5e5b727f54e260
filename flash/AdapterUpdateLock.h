// The lock that keeps two processes from updating one adapter's flash at
// once: one host-wide semaphore set per adapter (by its serial number, made
// and taken like the library's own inter-process lock, owner-only), held
// while one update runs. A second update of the same adapter waits for it;
// updates of other adapters do not.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

namespace hbacore {

class AdapterUpdateLock {
 public:
  // Waits until no other process updates the device's adapter.
  explicit AdapterUpdateLock(SDMDevice *device);
  ~AdapterUpdateLock();
  AdapterUpdateLock(const AdapterUpdateLock &) = delete;
  AdapterUpdateLock &operator=(const AdapterUpdateLock &) = delete;
  // The lock is held (false when the system would give no semaphore set:
  // the update then runs as it would without the lock).
  bool held() const { return held_; }

 private:
  uint32_t id_ = 0;
  bool held_ = false;
};

}  // namespace hbacore
