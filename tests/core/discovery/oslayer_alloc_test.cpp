// The OS layer's critical section across repeated initialisations. This
// program exports its own CoreZMalloc and CoreFree, so every block the
// library takes for the section is counted here.
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>

#include "core/OsLayer.h"

namespace {
std::mutex gBlocksMutex;
std::set<void *> gBlocks;  // live blocks handed out by CoreZMalloc

size_t LiveBlocks() {
  std::lock_guard<std::mutex> g(gBlocksMutex);
  return gBlocks.size();
}
}  // namespace

extern "C" void *CoreMalloc(size_t size) { return size ? malloc(size) : nullptr; }

extern "C" void *CoreZMalloc(size_t size) {
  void *p = size ? calloc(1, size) : nullptr;
  if (p) {
    std::lock_guard<std::mutex> g(gBlocksMutex);
    gBlocks.insert(p);
  }
  return p;
}

extern "C" void CoreFree(void *p) {
  if (!p) return;
  {
    std::lock_guard<std::mutex> g(gBlocksMutex);
    gBlocks.erase(p);
  }
  free(p);
}

namespace {

class OsCriticalSection : public ::testing::Test {
 protected:
  void TearDown() override { OSSDeleteCriticalSection(); }
};

TEST_F(OsCriticalSection, SecondInitKeepsTheOneSectionAndDeleteFreesIt) {
  const size_t before = LiveBlocks();
  ASSERT_EQ(OSSInitCriticalSection(), 0);
  EXPECT_EQ(LiveBlocks(), before + 1);
  ASSERT_EQ(OSSInitCriticalSection(), 0);
  EXPECT_EQ(LiveBlocks(), before + 1) << "a second init must not take another mutex";
  EXPECT_EQ(OSSEnterCriticalSection(), 0);
  EXPECT_EQ(OSSLeaveCriticalSection(), 0);
  EXPECT_EQ(OSSDeleteCriticalSection(), 0);
  EXPECT_EQ(LiveBlocks(), before);
  EXPECT_EQ(OSSDeleteCriticalSection(), 0);
  EXPECT_EQ(OSSEnterCriticalSection(), -1);
}

// Library initialisation runs OSSInitialize and then OSSInitCriticalSection,
// and a refresh repeats both after an uninitialisation; a plain repeated
// initialisation (no uninitialisation between) must not leak either.
TEST_F(OsCriticalSection, RepeatedLibraryInitialisationHoldsOneSection) {
  if (getuid() != 0) GTEST_SKIP() << "needs root";
  const size_t before = LiveBlocks();
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(OSSInitialize(0, nullptr), 0);
    ASSERT_EQ(OSSInitCriticalSection(), 0);
    EXPECT_EQ(LiveBlocks(), before + 1) << "round " << round;
    EXPECT_EQ(OSSEnterCriticalSection(), 0);
    EXPECT_EQ(OSSLeaveCriticalSection(), 0);
  }
  EXPECT_EQ(OSSUninitialize(), 0);
  EXPECT_EQ(LiveBlocks(), before);
  ASSERT_EQ(OSSInitialize(0, nullptr), 0);  // after an end: a fresh section
  EXPECT_EQ(LiveBlocks(), before + 1);
  EXPECT_EQ(OSSEnterCriticalSection(), 0);
  EXPECT_EQ(OSSLeaveCriticalSection(), 0);
  EXPECT_EQ(OSSUninitialize(), 0);
  EXPECT_EQ(LiveBlocks(), before);
}

// A section held while initialisation runs again stays the same section:
// another thread still waits on it until the holder leaves.
TEST_F(OsCriticalSection, InitWhileHeldKeepsTheHeldSection) {
  ASSERT_EQ(OSSInitCriticalSection(), 0);
  ASSERT_EQ(OSSEnterCriticalSection(), 0);
  ASSERT_EQ(OSSInitCriticalSection(), 0);
  std::atomic<bool> entered{false};
  pthread_t other;
  ASSERT_EQ(pthread_create(
                &other, nullptr,
                [](void *arg) -> void * {
                  OSSEnterCriticalSection();
                  static_cast<std::atomic<bool> *>(arg)->store(true);
                  OSSLeaveCriticalSection();
                  return nullptr;
                },
                &entered),
            0);
  // The other thread cannot get in while this one holds the section; it
  // would have if the second init had put a fresh mutex in its place.
  for (int i = 0; i < 1000 && !entered.load(); ++i) sched_yield();
  EXPECT_FALSE(entered.load());
  EXPECT_EQ(OSSLeaveCriticalSection(), 0);
  pthread_join(other, nullptr);
  EXPECT_TRUE(entered.load());
}

}  // namespace
