#include "core/AdapterChangeLock.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "core/CoreHooks.h"
#include "core/CoreLog.h"
#include "core/OwnSemaphoreSet.h"
#include "core/PortIdentity.h"

namespace hbacore {

namespace {

constexpr char kWaitVariable[] = "HBACORE_CHANGE_LOCK_SECONDS";
constexpr uint32_t kDefaultWaitSeconds = 600;
constexpr uint32_t kMostWaitSeconds = 86400;
// A set whose maker died before it opened it is opened by the next taker
// once it is this old.
constexpr time_t kUnopenedSetSeconds = 5;

// What this process holds: per adapter, the thread that holds the lock and
// how deep, and the semaphore set it took.
struct Holding {
  std::thread::id owner;
  uint32_t depth = 0;
  int set = -1;
};

std::atomic<bool> gRefused{false};
std::atomic<bool> gNotMade{false};
// What the latest refusal of this thread says.
thread_local const char *gRefusalText = kAdapterChangeBusyText;
std::mutex gMutex;
std::condition_variable gReleased;
std::map<uint32_t, Holding> gHeld;
// The process the holdings belong to: a forked child holds nothing (the
// kernel gives it no part of its parent's semaphore undo).
pid_t gHolder = 0;

void ForgetInheritedHoldings() {
  const pid_t self = getpid();
  if (gHolder == self) return;
  gHeld.clear();
  gHolder = self;
}

uint32_t KeyOf(const std::string &name) {
  // FNV-1a: the same key in every process for the same name.
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  // Key 0 is IPC_PRIVATE.
  return h == 0 ? 1 : h;
}

union SemArg {
  int val;
  struct semid_ds *buf;
  unsigned short *array;
};

bool Opened(int set) {
  struct semid_ds ds;
  SemArg arg;
  arg.buf = &ds;
  if (semctl(set, 0, IPC_STAT, arg) != 0) return false;
  if (ds.sem_otime != 0) return true;
  // Its maker died between making and opening it: open it now.
  if (time(nullptr) - ds.sem_ctime < kUnopenedSetSeconds) return false;
  struct sembuf open = {0, 1, 0};
  return semop(set, &open, 1) == 0;
}

// Why a lock was not had.
enum class Outcome { kTaken, kBusy, kNotMade };

// The adapter's set, made open (value 1) by the first process that asks; a
// set another user made under its key is replaced. kNotMade with the error
// when there can be none of our own; kBusy when its maker (another process
// of ours) did not open it within the bound.
Outcome SetOf(uint32_t key, const std::chrono::steady_clock::time_point &deadline, const char *serial, int *set) {
  const OwnSemaphoreSet own = GetOwnSemaphoreSet(static_cast<key_t>(key), 1);
  if (own.replaced)
    CORE_TRACE_ERROR("AdapterChangeLock: adapter %s: removed a semaphore set another user made", serial);
  if (own.id < 0) {
    CORE_TRACE_ERROR("AdapterChangeLock: adapter %s: the semaphore set could not be made (%s)", serial,
                     strerror(own.error));
    return Outcome::kNotMade;
  }
  if (own.made) {
    // Opening by semop (not SETVAL) marks the set as ready for others.
    struct sembuf open = {0, 1, 0};
    if (semop(own.id, &open, 1) != 0) {
      CORE_TRACE_ERROR("AdapterChangeLock: adapter %s: the semaphore set could not be opened (%s)", serial,
                       strerror(errno));
      return Outcome::kNotMade;
    }
    *set = own.id;
    return Outcome::kTaken;
  }
  while (!Opened(own.id)) {
    if (std::chrono::steady_clock::now() >= deadline) return Outcome::kBusy;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  *set = own.id;
  return Outcome::kTaken;
}

// kBusy when another holder kept it past the bound; kNotMade (with the
// error in the log) when the set itself failed.
Outcome Take(int set, const std::chrono::steady_clock::time_point &deadline, const char *serial) {
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    int rc;
    if (left <= std::chrono::steady_clock::duration::zero()) {
      // The bound is over (or none was given): a lock nobody holds is
      // still taken.
      struct sembuf now = {0, -1, SEM_UNDO | IPC_NOWAIT};
      rc = semop(set, &now, 1);
    } else {
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      struct timespec ts;
      ts.tv_sec = static_cast<time_t>(ns / 1000000000);
      ts.tv_nsec = static_cast<long>(ns % 1000000000);
      struct sembuf take = {0, -1, SEM_UNDO};
      rc = semtimedop(set, &take, 1, &ts);
    }
    if (rc == 0) return Outcome::kTaken;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return Outcome::kBusy;
    CORE_TRACE_ERROR("AdapterChangeLock: adapter %s: the semaphore set failed (%s)", serial, strerror(errno));
    return Outcome::kNotMade;
  }
}

void Give(int set) {
  struct sembuf give = {0, 1, SEM_UNDO};
  while (semop(set, &give, 1) != 0 && errno == EINTR) {
  }
}

}  // namespace

uint32_t AdapterChangeLock::WaitSeconds() {
  static const uint32_t seconds = [] {
    const char *e = getenv(kWaitVariable);
    if (!e || !*e) return kDefaultWaitSeconds;
    char *end = nullptr;
    errno = 0;
    const unsigned long v = strtoul(e, &end, 10);
    if (errno != 0 || *end != '\0' || !isdigit(static_cast<unsigned char>(*e)) || v > kMostWaitSeconds) {
      // Said once per process, where the one who set it sees it.
      fprintf(stderr, "%s is not a whole number of seconds from 0 to %u: \"%s\"; the default of %u seconds applies\n",
              kWaitVariable, kMostWaitSeconds, e, kDefaultWaitSeconds);
      return kDefaultWaitSeconds;
    }
    return static_cast<uint32_t>(v);
  }();
  return seconds;
}

bool AdapterChangeLock::Refused() { return gRefused.load(); }

bool AdapterChangeLock::NotMade() { return gNotMade.load(); }

const char *AdapterChangeLock::RefusalText() { return gRefusalText; }

void AdapterChangeLock::ForgetRefusals() {
  gRefused = false;
  gNotMade = false;
}

AdapterChangeLock::AdapterChangeLock(SDMDevice *device) {
  if (!device) return;
  char serial[32] = {0};
  GetAdapterSerialNo(device, serial);
  take(serial, WaitSeconds());
}

AdapterChangeLock::AdapterChangeLock(const char *serial) {
  if (!serial) return;
  take(serial, WaitSeconds());
}

AdapterChangeLock::AdapterChangeLock(SDMDevice *device, uint32_t waitSeconds) {
  if (!device) return;
  char serial[32] = {0};
  GetAdapterSerialNo(device, serial);
  take(serial, waitSeconds);
}

void AdapterChangeLock::take(const char *serial, uint32_t waitSeconds) {
  // The ports of one adapter tell its serial number in any letter case.
  std::string name = "HBAAdapterChangeKey:";
  for (const char *p = serial; *p; ++p) name += static_cast<char>(toupper(static_cast<unsigned char>(*p)));
  key_ = KeyOf(name);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
  const std::thread::id self = std::this_thread::get_id();

  std::unique_lock<std::mutex> guard(gMutex);
  ForgetInheritedHoldings();
  // Another thread of this process holds it: wait for it first.
  for (;;) {
    auto it = gHeld.find(key_);
    if (it == gHeld.end()) break;
    if (it->second.owner == self) {
      ++it->second.depth;
      held_ = true;
      return;
    }
    if (gReleased.wait_until(guard, deadline) == std::cv_status::timeout && gHeld.count(key_)) {
      gRefused = true;
      gRefusalText = kAdapterChangeBusyText;
      PADMLogMessage(CORE_MSG_DEBUG, "AdapterChangeLock: adapter %s busy in this process", serial);
      return;
    }
  }
  // This thread is the process's taker: others of the process wait on the
  // entry while it waits for other processes.
  Holding &h = gHeld[key_];
  h.owner = self;
  h.depth = 1;
  guard.unlock();
  int set = -1;
  Outcome outcome = SetOf(key_, deadline, serial, &set);
  if (outcome == Outcome::kTaken) outcome = Take(set, deadline, serial);
  guard.lock();
  if (outcome != Outcome::kTaken) {
    gRefused = true;
    if (outcome == Outcome::kNotMade) gNotMade = true;
    gRefusalText = outcome == Outcome::kNotMade ? kAdapterChangeLockNotMadeText : kAdapterChangeBusyText;
    gHeld.erase(key_);
    gReleased.notify_all();
    if (outcome == Outcome::kBusy) PADMLogMessage(CORE_MSG_DEBUG, "AdapterChangeLock: adapter %s busy", serial);
    return;
  }
  gHeld[key_].set = set;
  held_ = true;
}

AdapterChangeLock::~AdapterChangeLock() {
  if (!held_) return;
  std::lock_guard<std::mutex> guard(gMutex);
  ForgetInheritedHoldings();
  auto it = gHeld.find(key_);
  if (it == gHeld.end()) return;
  if (--it->second.depth > 0) return;
  Give(it->second.set);
  gHeld.erase(it);
  gReleased.notify_all();
}

}  // namespace hbacore
