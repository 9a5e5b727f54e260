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
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "core/CoreLog.h"
#include "core/PortIdentity.h"

namespace hbacore {

namespace {

// The set is only ours: other users can neither take nor reset it.
constexpr int kSetPermissions = 0600;
constexpr uint32_t kDefaultWaitSeconds = 600;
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

// The adapter's set, made open (value 1) by the first process that asks.
int SetOf(uint32_t key, const std::chrono::steady_clock::time_point &deadline) {
  int set = semget(static_cast<key_t>(key), 1, IPC_CREAT | IPC_EXCL | kSetPermissions);
  if (set >= 0) {
    // Opening by semop (not SETVAL) marks the set as ready for others.
    struct sembuf open = {0, 1, 0};
    if (semop(set, &open, 1) != 0) return -1;
    return set;
  }
  if (errno != EEXIST) return -1;
  set = semget(static_cast<key_t>(key), 1, kSetPermissions);
  if (set < 0) return -1;
  while (!Opened(set)) {
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return set;
}

bool Take(int set, const std::chrono::steady_clock::time_point &deadline) {
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      // The bound is over (or none was given): a lock nobody holds is
      // still taken.
      struct sembuf now = {0, -1, SEM_UNDO | IPC_NOWAIT};
      while (semop(set, &now, 1) != 0) {
        if (errno != EINTR) return false;
      }
      return true;
    }
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(ns / 1000000000);
    ts.tv_nsec = static_cast<long>(ns % 1000000000);
    struct sembuf take = {0, -1, SEM_UNDO};
    if (semtimedop(set, &take, 1, &ts) == 0) return true;
    if (errno != EINTR) return false;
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
    const char *e = getenv("HBACORE_CHANGE_LOCK_SECONDS");
    if (!e || !*e) return kDefaultWaitSeconds;
    char *end = nullptr;
    errno = 0;
    const unsigned long v = strtoul(e, &end, 10);
    if (errno != 0 || *end != '\0' || !isdigit(static_cast<unsigned char>(*e)) || v > 86400) return kDefaultWaitSeconds;
    return static_cast<uint32_t>(v);
  }();
  return seconds;
}

bool AdapterChangeLock::Refused() { return gRefused.load(); }

void AdapterChangeLock::ForgetRefusals() { gRefused = false; }

AdapterChangeLock::AdapterChangeLock(SDMDevice *device) {
  if (!device) return;
  char serial[32] = {0};
  GetAdapterSerialNo(device, serial);
  take(serial);
}

AdapterChangeLock::AdapterChangeLock(const char *serial) {
  if (!serial) return;
  take(serial);
}

void AdapterChangeLock::take(const char *serial) {
  // The ports of one adapter tell its serial number in any letter case.
  std::string name = "HBAAdapterChangeKey:";
  for (const char *p = serial; *p; ++p) name += static_cast<char>(toupper(static_cast<unsigned char>(*p)));
  key_ = KeyOf(name);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(WaitSeconds());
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
  const int set = SetOf(key_, deadline);
  const bool taken = set >= 0 && Take(set, deadline);
  guard.lock();
  if (!taken) {
    gRefused = true;
    gHeld.erase(key_);
    gReleased.notify_all();
    PADMLogMessage(CORE_MSG_DEBUG, "AdapterChangeLock: adapter %s busy (%s)", serial,
                   set < 0 ? "no semaphore set" : "wait bound reached");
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
