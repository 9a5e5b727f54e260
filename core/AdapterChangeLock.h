// The lock that keeps two processes from changing one adapter at once.
//
// Every path that changes an adapter's state (its NVRAM and the copies of
// it, the board configuration, flash sessions and regions, the driver's
// option stores, virtual ports) holds it from the read of the state it
// starts from to its last write, so a second process works from the state
// the first one left, never from one read before. Readers take no lock.
//
// One lock file per adapter (core/LockFiles.h: named by the adapter's serial
// number in capitals), locked with flock: the kernel gives it back when its
// holder dies, however it dies, and no other user can make, hold or remove
// it. Within one process the lock nests: a path that holds it may call
// another that takes it again; another thread of the process waits like
// another process.
//
// A second process waits its turn for a bounded time (by default ten
// minutes, an online update's worst case; HBACORE_CHANGE_LOCK_SECONDS sets
// another bound, and a value that is not a whole number of seconds up to a
// day is named on standard error and the default applies), then gives up:
// held() is false and the caller refuses the change with RefusalText(),
// kAdapterChangeBusyText, or kAdapterChangeLockNotMadeText when the system
// could not make or open the adapter's lock file. Either way one line on
// standard error names the lock's file and its holder or the cause (the
// cause is in the log too).
//
// A store that the changes of every adapter share (the driver option files)
// has a lock of the same kind under a name of its own (StoreName); it is
// taken inside an adapter's lock, never around one.
#pragma once

#include <cstdint>
#include <string>

#include "core/SdmDevice.h"

namespace hbacore {

// What a change refused for want of the lock says.
constexpr const char kAdapterChangeBusyText[] = "Another change of this adapter is in progress";
// What a change refused because its lock could not be made says.
constexpr const char kAdapterChangeLockNotMadeText[] = "The change lock of this adapter could not be made";

class AdapterChangeLock {
 public:
  // Waits until no other process changes the device's adapter (or the
  // bound passes). A null device takes no lock and is not held.
  explicit AdapterChangeLock(SDMDevice *device);
  // The same lock, named by the adapter's serial number.
  explicit AdapterChangeLock(const char *serial);
  // The lock of a shared store; a null name takes no lock.
  struct StoreName {
    const char *name;
  };
  explicit AdapterChangeLock(StoreName store);
  // The device's lock with a wait of its own (0: taken only when nobody
  // holds it at once).
  AdapterChangeLock(SDMDevice *device, uint32_t waitSeconds);
  ~AdapterChangeLock();
  AdapterChangeLock(const AdapterChangeLock &) = delete;
  AdapterChangeLock &operator=(const AdapterChangeLock &) = delete;

  // The lock is held: the change may go ahead.
  bool held() const { return held_; }

  // The longest wait, in seconds (the setting, read once).
  static uint32_t WaitSeconds();

  // Which hold of the device's adapter lock the calling thread is in: a
  // number of its own for each time the lock is taken anew (nested takes
  // share it), 0 when the thread does not hold it. What a change learnt
  // under one hold is the adapter's state only within that hold.
  static uint64_t HoldOf(SDMDevice *device);

  // A change was refused since the last ForgetRefusals() because another
  // process held its adapter: what the command shows for its failure.
  static bool Refused();
  // One of those refusals was for a lock that could not be made.
  static bool NotMade();
  static void ForgetRefusals();
  // What the latest refusal of the calling thread says (the text of a
  // change refused just now): kAdapterChangeBusyText or
  // kAdapterChangeLockNotMadeText.
  static const char *RefusalText();

 private:
  void take(const std::string &file, const char *what, uint32_t waitSeconds);
  std::string file_;
  bool held_ = false;
};

}  // namespace hbacore
