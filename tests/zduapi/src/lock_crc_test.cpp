// The inter-process lock (semaphore set of a key of the test's own) and the
// CRC-32 routines.
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "zduapi/src/zduapi.h"

namespace {

int SemValue(uint32_t id, int n) { return semctl(static_cast<int>(id), n, GETVAL); }

class LockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = static_cast<int32_t>(0x5A000000 | (getpid() & 0xFFFFFF));
    int id = zduapi_CreateAccessMutex2(key_);
    ASSERT_GE(id, 0);
    id_ = static_cast<uint32_t>(id);
  }
  void TearDown() override { zduapi_DestroyAccessMutex(id_); }
  int32_t key_ = 0;
  uint32_t id_ = 0;
};

TEST_F(LockTest, NewSetIsFreeOwnerOnlyAndOpenedAgainByKey) {
  EXPECT_EQ(SemValue(id_, 0), 1);
  EXPECT_EQ(SemValue(id_, 1), 1000);
  struct semid_ds ds;
  union { int val; struct semid_ds *buf; } arg;
  arg.buf = &ds;
  ASSERT_EQ(semctl(static_cast<int>(id_), 0, IPC_STAT, arg), 0);
  EXPECT_EQ(ds.sem_perm.mode & 0777, 0600u);
  EXPECT_EQ(zduapi_CreateAccessMutex2(key_), static_cast<int>(id_));
  ASSERT_NE(zduapi_getLockInfo(id_), nullptr);
}

TEST_F(LockTest, NestedHoldsCountDownAndTheLastReleaseFrees) {
  ASSERT_EQ(zduapi_LockAccessMutex(id_, 0xFFFFFFFF), 0);
  EXPECT_EQ(SemValue(id_, 0), 0);
  EXPECT_EQ(SemValue(id_, 1), 999);
  ASSERT_EQ(zduapi_LockAccessMutex(id_, 0xFFFFFFFF), 0);
  EXPECT_EQ(SemValue(id_, 1), 998);
  EXPECT_EQ(zduapi_UnlockAccessMutex(id_), 0);
  EXPECT_EQ(SemValue(id_, 1), 999);
  EXPECT_EQ(SemValue(id_, 0), 0);
  EXPECT_EQ(zduapi_UnlockAccessMutex(id_), 0);
  EXPECT_EQ(SemValue(id_, 1), 1000);
  EXPECT_EQ(SemValue(id_, 0), 1);
  // A release without a hold changes nothing.
  EXPECT_EQ(zduapi_UnlockAccessMutex(id_), 1);
  EXPECT_EQ(SemValue(id_, 0), 1);
}

TEST_F(LockTest, OtherProcessWaitsItsAttemptsThenGivesUp) {
  ASSERT_EQ(zduapi_LockAccessMutex(id_, 0xFFFFFFFF), 0);
  pid_t child = fork();
  if (child == 0) {
    zduapi_freeAccessMutexMemory();
    int id = zduapi_CreateAccessMutex2(key_);
    auto start = std::chrono::steady_clock::now();
    int rc = zduapi_LockAccessMutex(static_cast<uint32_t>(id), 20);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // Two attempts, 100 ms apart.
    _exit(rc == 1 && ms >= 90 && ms < 1000 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(zduapi_UnlockAccessMutex(id_), 0);
}

TEST_F(LockTest, AHolderThatDiesFreesTheLock) {
  pid_t child = fork();
  if (child == 0) {
    zduapi_freeAccessMutexMemory();
    int id = zduapi_CreateAccessMutex2(key_);
    _exit(zduapi_LockAccessMutex(static_cast<uint32_t>(id), 0xFFFFFFFF));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(SemValue(id_, 0), 1);
  EXPECT_EQ(zduapi_LockAccessMutex(id_, 20), 0);
  EXPECT_EQ(zduapi_UnlockAccessMutex(id_), 0);
}

// A set under the key that is not of our own making and form (another
// user's, made held; one of ours open to all; one of another size) is
// removed and made again: the lock is free and ours.
TEST(LockForeignSets, AreReplacedByOneOfOurOwn) {
  const int32_t key = static_cast<int32_t>(0x5B000000 | (getpid() & 0xFFFFFF));
  struct Planted {
    const char *name;
    bool foreign;  // made by user 65534 (the test then needs root)
    int count;
    int mode;
  } cases[] = {{"another user's", true, 2, 0666}, {"open to all", false, 2, 0666}, {"of one semaphore", false, 1, 0600}};
  for (const Planted &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.foreign && geteuid() != 0) continue;
    pid_t child = fork();
    if (child == 0) {
      if (c.foreign && (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)) _exit(2);
      _exit(semget(key, c.count, IPC_CREAT | IPC_EXCL | c.mode) >= 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "planting failed";
    const int planted = semget(key, 0, 0);
    ASSERT_GE(planted, 0);
    const int id = zduapi_CreateAccessMutex2(key);
    ASSERT_GE(id, 0);
    EXPECT_NE(id, planted);
    struct semid_ds ds;
    union { int val; struct semid_ds *buf; } arg;
    arg.buf = &ds;
    ASSERT_EQ(semctl(id, 0, IPC_STAT, arg), 0);
    EXPECT_EQ(ds.sem_perm.cuid, geteuid());
    EXPECT_EQ(ds.sem_perm.mode & 0777, 0600u);
    EXPECT_EQ(ds.sem_nsems, 2u);
    EXPECT_EQ(zduapi_LockAccessMutex(static_cast<uint32_t>(id), 20), 0);
    EXPECT_EQ(zduapi_UnlockAccessMutex(static_cast<uint32_t>(id)), 0);
    zduapi_DestroyAccessMutex(static_cast<uint32_t>(id));
  }
}

TEST(LockIds, UnknownSetsAreNotTouched) {
  EXPECT_EQ(zduapi_LockAccessMutex(0x7FFFFFF0u, 20), 1);
  EXPECT_EQ(zduapi_UnlockAccessMutex(0x7FFFFFF0u), 1);
  EXPECT_EQ(zduapi_CreateAccessMutex(nullptr, 0), 0u);
}

TEST(Crc, KnownValuesAndBothRoutinesAgree) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(zduapi_crc(abc, 3), 0x352441C2u);
  EXPECT_EQ(zduapi_crc(abc, 0), 0u);
  EXPECT_EQ(crc32(0, abc, 3), 0x352441C2u);
  const char *check = "123456789";
  EXPECT_EQ(zduapi_crc(reinterpret_cast<const uint8_t *>(check), 9), 0xCBF43926u);
  std::vector<uint8_t> data(100000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  uint32_t whole = zduapi_crc(data.data(), static_cast<uint32_t>(data.size()));
  EXPECT_EQ(crc32(0, data.data(), data.size()), whole);
  // Continued in two pieces.
  EXPECT_EQ(crc32(crc32(0, data.data(), 1000), data.data() + 1000, data.size() - 1000), whole);
  EXPECT_EQ(crc32(0x1234, data.data(), 0), 0x1234u);
  EXPECT_EQ(crc32(0x1234, nullptr, 10), 0u);
  EXPECT_EQ(zduapi_update_crc(0xFFFFFFFFull, abc, -1), 0xFFFFFFFFull);
  EXPECT_EQ(zduapi_crc_table_computed, 1);
  EXPECT_EQ(zduapi_crc_table[1], 0x77073096ull);
}

}  // namespace
