// Mutex, critical section, events and the waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "plugin/runtime/SyncObjects.h"
#include "tests/support/sandbox.h"

namespace {

using Clock = std::chrono::steady_clock;

// Drives the mutex, critical section, events and multi-object wait from several real threads and
// checks return values, lock counts, queue lengths and elapsed time. Holder keeps an object locked
// on a second thread, so the test thread meets real contention. Lower time bounds prove that a
// wait really lasted, while HangMillis only keeps a broken wait from hanging the run. Short sleeps
// give a waiter time to block before it is signalled.
long long MillisSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// A wait that must end when its object is given: bounded only to catch a
// hang.
uint32_t HangMillis() { return static_cast<uint32_t>(hbatest::hangSeconds()) * 1000; }

// Holds a lock on another thread until released.
class Holder {
 public:
  // Lock and Unlock run on the same new thread, because a CMutex refuses an Unlock from a thread
  // that does not own it.
  explicit Holder(CSyncObject &obj) : obj_(obj) {
    thread_ = std::thread([this] {
      obj_.Lock(kSyncInfinite);
      // Set after Lock returns. The constructor polls it, so code that follows the constructor
      // finds the object already taken.
      held_ = true;
      while (!release_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      obj_.Unlock();
    });
    while (!held_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Release() {
    release_ = true;
    // After the first join the thread is no longer joinable, so the destructor's second call does
    // nothing when a test has released early.
    if (thread_.joinable()) thread_.join();
  }
  ~Holder() { Release(); }

 private:
  CSyncObject &obj_;
  std::thread thread_;
  // Atomic because one thread writes what the other polls. The thread starts in the constructor
  // body, when these later members are already initialised.
  std::atomic<bool> held_{false}, release_{false};
};

TEST(RuntimeSync, MutexIsRecursiveAndOwnerCounted) {
  CMutex m;
  EXPECT_FALSE(m.IsLocked());
  EXPECT_TRUE(m.Lock(kSyncInfinite));
  EXPECT_TRUE(m.Lock(kSyncInfinite));
  EXPECT_EQ(m.LockCount(), 2u);
  // Another thread cannot unlock it, and Lock(0) there fails at once
  // without leaving anything in the queue.
  std::thread([&] {
    EXPECT_FALSE(m.Unlock());
    auto t = Clock::now();
    EXPECT_FALSE(m.Lock(0));
    EXPECT_LT(MillisSince(t), 50 * hbatest::timeFactor());
  }).join();
  EXPECT_EQ(m.QueueLength(), 0u);
  EXPECT_EQ(m.LockCount(), 2u);
  // Unlock returns true only when it frees the mutex: the count going from 2 to 1 gives false,
  // from 1 to 0 gives true, and an unlock of the free mutex gives false again.
  EXPECT_FALSE(m.Unlock());
  EXPECT_TRUE(m.Unlock());
  EXPECT_FALSE(m.IsLocked());
  EXPECT_FALSE(m.Unlock());
}

TEST(RuntimeSync, TimedAttemptsAreServedInArrivalOrder) {
  CMutex m;
  Holder holder(m);
  std::vector<int> order;
  std::mutex orderLock;
  // An attempt that times out leaves its id out of the vector, so the comparison fails instead of
  // the test hanging.
  auto attempt = [&](int id) {
    if (m.Lock(HangMillis())) {
      {
        // The mutex under test should already keep the pushes apart; this second lock keeps the
        // vector intact even if it lets both threads in.
        std::lock_guard<std::mutex> g(orderLock);
        order.push_back(id);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      m.Unlock();
    }
  };
  // The second thread starts only once the first is seen in the queue, which fixes the arrival
  // order as 1, 2. The holder keeps m taken until both are waiting.
  std::thread first(attempt, 1);
  while (m.QueueLength() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::thread second(attempt, 2);
  while (m.QueueLength() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  holder.Release();
  first.join();
  second.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(m.QueueLength(), 0u);
}

TEST(RuntimeSync, TimedAttemptGivesUp) {
  CMutex m;
  Holder holder(m);
  auto t = Clock::now();
  EXPECT_FALSE(m.Lock(100));
  EXPECT_GE(MillisSince(t), 100);
  // An attempt that gives up must take its own entry out of the queue.
  EXPECT_EQ(m.QueueLength(), 0u);
}

TEST(RuntimeSync, CriticalSectionAlwaysWaits) {
  CCriticalSection cs;
  std::atomic<bool> got{false};
  {
    Holder holder(cs);
    std::thread waiter([&] {
      // The timeout is ignored here: Lock(0) blocks until the holder lets go, where a CMutex would
      // return false at once.
      EXPECT_TRUE(cs.Lock(0));
      got = true;
      cs.Unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(got);
    holder.Release();
    waiter.join();
  }
  EXPECT_TRUE(got);
}

TEST(RuntimeSync, ManualResetEvent) {
  // The first argument is the initial state, the second selects manual reset, so this event starts
  // unsignalled.
  CEvent e(false, true);
  auto t = Clock::now();
  EXPECT_FALSE(e.Lock(200));
  EXPECT_GE(MillisSince(t), 190);
  EXPECT_TRUE(e.Signal());
  // Two locks in a row succeed, because a manual-reset event keeps its signal when a wait is
  // satisfied.
  EXPECT_TRUE(e.Lock(0));
  EXPECT_TRUE(e.Lock(0));
  EXPECT_TRUE(e.IsLocked());
  EXPECT_FALSE(e.Unlock());
  EXPECT_TRUE(e.Reset());
  EXPECT_FALSE(e.Lock(0));
  // A waiting thread is released by a signal.
  std::thread waiter([&] { EXPECT_TRUE(e.Lock(kSyncInfinite)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  e.Signal();
  waiter.join();
  // Pulse leaves the event unsignalled.
  EXPECT_TRUE(e.Pulse());
  EXPECT_FALSE(e.IsSignalled());
}

TEST(RuntimeSync, AutoResetEventActsAsALock) {
  CEvent e(true, false);
  // An auto-reset event refuses Reset and stays signalled.
  EXPECT_FALSE(e.Reset());
  EXPECT_TRUE(e.IsSignalled());
  // Already signalled: the lock goes through and the state stays.
  EXPECT_TRUE(e.Lock(0));
  EXPECT_TRUE(e.IsSignalled());
  CEvent gate(false, false);
  std::thread waiter([&] { EXPECT_TRUE(gate.Lock(HangMillis())); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  gate.Signal();
  waiter.join();
  // The waiter consumed the signal; only the owner can give it back.
  EXPECT_FALSE(gate.IsSignalled());
  // This thread never locked the gate, so its Unlock is refused and the event stays locked,
  // although the waiter has already ended.
  EXPECT_FALSE(gate.Unlock());
  EXPECT_TRUE(gate.IsLocked());
}

TEST(RuntimeSync, WaitForSeveralObjects) {
  CMutex a, b;
  CSyncObject *both[] = {&a, &b};
  {
    Holder holder(b);
    auto t = Clock::now();
    // Waiting for all cannot finish while the holder has b, so the call runs into its 50 ms limit.
    EXPECT_EQ(WaitForSyncObjects(2, both, true, 50), kSyncWaitTimeout);
    EXPECT_GE(MillisSince(t), 40);
    // The free one was given back between passes.
    EXPECT_FALSE(a.IsLocked());
    // Waiting for any: the free one answers with its index.
    CSyncObject *reversed[] = {&b, &a};
    // b at index 0 is held and a at index 1 is free, so the result is 1. The call leaves a locked,
    // and the caller has to unlock it.
    EXPECT_EQ(WaitForSyncObjects(2, reversed, false, 50), 1u);
    EXPECT_TRUE(a.IsLocked());
    a.Unlock();
  }
  EXPECT_EQ(WaitForSyncObjects(2, both, true, 0), 0u);
  EXPECT_TRUE(a.IsLocked());
  EXPECT_TRUE(b.IsLocked());
  a.Unlock();
  b.Unlock();
}

TEST(RuntimeSync, SingleLockAndFreeFunctions) {
  CMutex m;
  {
    CSingleLock hold(&m, true);
    EXPECT_TRUE(hold.IsLocked());
    // The object already holds its lock, so a second Lock is refused rather than counted, and the
    // one release at the end of the scope frees m.
    EXPECT_FALSE(hold.Lock());
  }
  EXPECT_FALSE(m.IsLocked());
  CSingleLock idle(&m, false);
  EXPECT_TRUE(idle.Unlock());

  EXPECT_FALSE(SyncObjectLock(nullptr, 0));
  EXPECT_FALSE(SyncObjectUnlock(nullptr));
  SyncObjectDelete(nullptr);
  CSyncObject *shared = SyncMutexNewShared(nullptr);
  EXPECT_TRUE(SyncObjectLock(shared, 0));
  // The mutex is already locked once, so this wait adds a second level: the first unlock returns
  // false, the second true.
  EXPECT_EQ(WaitOneSyncObject(shared, 0), 0u);
  EXPECT_FALSE(SyncObjectUnlock(shared));
  EXPECT_TRUE(SyncObjectUnlock(shared));
  SyncObjectDelete(shared);
  CSyncObject *plain = SyncMutexNew();
  EXPECT_FALSE(plain->IsLocked());
  SyncObjectDelete(plain);
}

}  // namespace
