#include "core/AdapterChangeLock.h"

#include <pthread.h>
#include <unistd.h>

#include <cctype>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "core/CoreHooks.h"
#include "core/CoreLog.h"
#include "core/LockFiles.h"
#include "core/PortIdentity.h"

namespace hbacore {

namespace {

constexpr char kWaitVariable[] = "HBACORE_CHANGE_LOCK_SECONDS";
constexpr uint32_t kDefaultWaitSeconds = 600;

// What this process holds: per lock file, the thread that holds the lock and
// how deep, and the open lock file.
struct Holding {
  std::thread::id owner;
  uint32_t depth = 0;
  int fd = -1;
  uint64_t hold = 0;  // this hold's number
};
uint64_t gHolds = 0;  // the holds taken so far

std::atomic<bool> gRefused{false};
std::atomic<bool> gNotMade{false};
// What the latest refusal of this thread says.
thread_local const char *gRefusalText = kAdapterChangeBusyText;
std::mutex gMutex;
std::condition_variable gReleased;
std::map<std::string, Holding> gHeld;
// A forked child holds nothing: the lock layer closes its copies of the
// lock files as soon as it is made (never unlocking them: that would give
// the parent's lock away), and the child forgets them.
void ForgetInChild() {
  gHeld.clear();
  gMutex.unlock();
}

void WatchForks() {
  static std::once_flag once;
  std::call_once(once, [] {
    pthread_atfork([] { gMutex.lock(); }, [] { gMutex.unlock(); }, ForgetInChild);
  });
}

// Why a lock was not had.
enum class Outcome { kTaken, kBusy, kNotMade };

// The lock file opened and locked: kNotMade when it cannot be opened or
// locked, kBusy when another process kept it past the bound (either said on
// standard error by the lock layer, the cause also in the log).
Outcome Take(const std::string &file, const std::chrono::steady_clock::time_point &deadline, const char *what,
             int *fd) {
  std::string why;
  *fd = -1;
  const LockWait wait = TakeLockAtName(file, fd, deadline, &why);
  if (wait == LockWait::kTaken) return Outcome::kTaken;
  if (wait == LockWait::kFailed)
    CORE_TRACE_ERROR("AdapterChangeLock: %s: the lock could not be made: %s", what, why.c_str());
  return wait == LockWait::kBusy ? Outcome::kBusy : Outcome::kNotMade;
}

// The ports of one adapter tell its serial number in any letter case.
std::string AdapterFile(const char *serial) {
  std::string name;
  for (const char *p = serial; *p; ++p) name += static_cast<char>(toupper(static_cast<unsigned char>(*p)));
  return LockFileName("adapter", name);
}

}  // namespace

uint32_t AdapterChangeLock::WaitSeconds() {
  static const uint32_t seconds = WaitSecondsSetting(kWaitVariable, kDefaultWaitSeconds);
  return seconds;
}

bool AdapterChangeLock::Refused() { return gRefused.load(); }

bool AdapterChangeLock::NotMade() { return gNotMade.load(); }

const char *AdapterChangeLock::RefusalText() { return gRefusalText; }

void AdapterChangeLock::ForgetRefusals() {
  gRefused = false;
  gNotMade = false;
}

uint64_t AdapterChangeLock::HoldOf(SDMDevice *device) {
  if (!device) return 0;
  char serial[32] = {0};
  GetAdapterSerialNo(device, serial);
  const std::string file = AdapterFile(serial);
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = gHeld.find(file);
  return it != gHeld.end() && it->second.owner == std::this_thread::get_id() && it->second.fd >= 0 ? it->second.hold
                                                                                                  : 0;
}

AdapterChangeLock::AdapterChangeLock(SDMDevice *device) {
  if (!device) return;
  char serial[32] = {0};
  GetAdapterSerialNo(device, serial);
  take(AdapterFile(serial), serial, WaitSeconds());
}

AdapterChangeLock::AdapterChangeLock(const char *serial) {
  if (!serial) return;
  take(AdapterFile(serial), serial, WaitSeconds());
}

AdapterChangeLock::AdapterChangeLock(SDMDevice *device, uint32_t waitSeconds) {
  if (!device) return;
  char serial[32] = {0};
  GetAdapterSerialNo(device, serial);
  take(AdapterFile(serial), serial, waitSeconds);
}

AdapterChangeLock::AdapterChangeLock(StoreName store) {
  if (!store.name) return;
  take(LockFileName("store", store.name), store.name, WaitSeconds());
}

void AdapterChangeLock::take(const std::string &file, const char *what, uint32_t waitSeconds) {
  file_ = file;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
  const std::thread::id self = std::this_thread::get_id();

  WatchForks();
  std::unique_lock<std::mutex> guard(gMutex);
  // Another thread of this process holds it: wait for it first.
  for (;;) {
    auto it = gHeld.find(file_);
    if (it == gHeld.end()) break;
    if (it->second.owner == self) {
      ++it->second.depth;
      held_ = true;
      return;
    }
    if (gReleased.wait_until(guard, deadline) == std::cv_status::timeout && gHeld.count(file_)) {
      gRefused = true;
      gRefusalText = kAdapterChangeBusyText;
      SayLockHeld(file_, getpid());
      PADMLogMessage(CORE_MSG_DEBUG, "AdapterChangeLock: %s busy in this process", what);
      return;
    }
  }
  // This thread is the process's taker: others of the process wait on the
  // entry while it waits for other processes.
  Holding &h = gHeld[file_];
  h.owner = self;
  h.depth = 1;
  h.hold = ++gHolds;
  guard.unlock();
  int fd = -1;
  const Outcome outcome = Take(file_, deadline, what, &fd);
  guard.lock();
  if (outcome != Outcome::kTaken) {
    gRefused = true;
    if (outcome == Outcome::kNotMade) gNotMade = true;
    gRefusalText = outcome == Outcome::kNotMade ? kAdapterChangeLockNotMadeText : kAdapterChangeBusyText;
    gHeld.erase(file_);
    gReleased.notify_all();
    if (outcome == Outcome::kBusy) PADMLogMessage(CORE_MSG_DEBUG, "AdapterChangeLock: %s busy", what);
    return;
  }
  gHeld[file_].fd = fd;
  held_ = true;
}

AdapterChangeLock::~AdapterChangeLock() {
  if (!held_) return;
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = gHeld.find(file_);
  if (it == gHeld.end()) return;
  if (--it->second.depth > 0) return;
  GiveLockFile(it->second.fd);
  CloseLockFile(it->second.fd);
  gHeld.erase(it);
  gReleased.notify_all();
}

}  // namespace hbacore
