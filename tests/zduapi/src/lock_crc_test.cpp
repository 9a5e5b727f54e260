// The inter-process lock (the lock file of a key of the test's own) and the
// CRC-32 routines.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"
#include "zduapi/src/zduapi.h"

namespace {

std::string LockPath(int32_t key) {
  char name[64];
  snprintf(name, sizeof name, "/run/hbacore/access.%08X.lock", static_cast<uint32_t>(key));
  return name;
}

// Whether a process of its own could take the lock at path now (0 free, 1
// held, 2 no such file).
int TriedElsewhere(const std::string &path) {
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) _exit(2);
    _exit(flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class LockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = static_cast<int32_t>(0x5A000000 | (getpid() & 0xFFFFFF));
    int id = zduapi_CreateAccessMutex2(key_);
    ASSERT_GT(id, 2);
    id_ = static_cast<uint32_t>(id);
  }
  void TearDown() override { zduapi_DestroyAccessMutex(id_); }
  int32_t key_ = 0;
  uint32_t id_ = 0;
};

// The lock is a file of root's own, 0600, in a folder only root can enter;
// the same key in the same process names the same open file.
TEST_F(LockTest, NewLockIsAPrivateFileAndOpenedAgainByKey) {
  struct stat st;
  ASSERT_EQ(lstat(LockPath(key_).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, geteuid());
  ASSERT_EQ(lstat("/run/hbacore", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(zduapi_CreateAccessMutex2(key_), static_cast<int>(id_));
  EXPECT_EQ(zduapi_InitccessMutex(static_cast<int>(id_)), static_cast<int>(id_));
  ASSERT_NE(zduapi_getLockInfo(id_), nullptr);
  EXPECT_EQ(TriedElsewhere(LockPath(key_)), 0);
}

TEST_F(LockTest, NestedHoldsAndTheLastReleaseFrees) {
  ASSERT_EQ(zduapi_LockAccessMutex(id_, 0xFFFFFFFF), 0);
  EXPECT_EQ(TriedElsewhere(LockPath(key_)), 1);
  ASSERT_EQ(zduapi_LockAccessMutex(id_, 0xFFFFFFFF), 0);
  EXPECT_EQ(zduapi_UnlockAccessMutex(id_), 0);
  EXPECT_EQ(TriedElsewhere(LockPath(key_)), 1) << "the inner release gave the lock away";
  EXPECT_EQ(zduapi_getLockInfo(id_)->held, 1u);
  EXPECT_EQ(zduapi_UnlockAccessMutex(id_), 0);
  EXPECT_EQ(TriedElsewhere(LockPath(key_)), 0);
  EXPECT_EQ(zduapi_getLockInfo(id_)->held, 0u);
  EXPECT_EQ(zduapi_getLockInfo(id_)->owner, ~0ull);
  // A release without a hold changes nothing.
  EXPECT_EQ(zduapi_UnlockAccessMutex(id_), 1);
}

// Another process (and another thread of this one) waits its attempts, then
// gives up; a child forked by the holder does not hold it.
TEST_F(LockTest, OthersWaitTheirAttemptsThenGiveUp) {
  ASSERT_EQ(zduapi_LockAccessMutex(id_, 0xFFFFFFFF), 0);
  pid_t child = fork();
  if (child == 0) {
    int id = zduapi_CreateAccessMutex2(key_);
    auto start = std::chrono::steady_clock::now();
    int rc = zduapi_LockAccessMutex(static_cast<uint32_t>(id), 20);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // Two attempts, 100 ms apart.
    _exit(rc == 1 && ms >= 90 && ms < 1000 * hbatest::timeFactor() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  int rc = -1;
  std::thread t([&] { rc = zduapi_LockAccessMutex(id_, 20); });
  t.join();
  EXPECT_EQ(rc, 1) << "another thread took a held lock";
  EXPECT_EQ(zduapi_UnlockAccessMutex(id_), 0);
  std::thread u([&] {
    rc = zduapi_LockAccessMutex(id_, 20);
    if (rc == 0) zduapi_UnlockAccessMutex(id_);
  });
  u.join();
  EXPECT_EQ(rc, 0);
}

// A holder that dies, however it dies, leaves the lock free.
TEST_F(LockTest, AHolderThatDiesFreesTheLock) {
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "exited");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
      int id = zduapi_CreateAccessMutex2(key_);
      char c = zduapi_LockAccessMutex(static_cast<uint32_t>(id), 0xFFFFFFFF) == 0 ? 1 : 0;
      if (write(ready[1], &c, 1) != 1) _exit(1);
      if (killed) pause();
      _exit(0);
    }
    close(ready[1]);
    char c = 0;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    EXPECT_EQ(c, 1);
    if (killed) kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(zduapi_LockAccessMutex(id_, 20), 0);
    EXPECT_EQ(zduapi_UnlockAccessMutex(id_), 0);
  }
}

// What root alone could put at a lock's name (a link, a FIFO, a file of
// another user, a second name of another file) is never used and never
// followed: the lock is not made, and the thing stays as it was.
TEST(LockPlanted, ThingsAtTheLockPathAreRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  const int32_t key = static_cast<int32_t>(0x5B000000 | (getpid() & 0xFFFFFF));
  const std::string path = LockPath(key);
  const std::string victim = "/run/hbacore-test-victim";
  const int other = zduapi_CreateAccessMutex2(static_cast<int32_t>(key ^ 1));
  ASSERT_GT(other, 2) << "no lock folder";
  zduapi_DestroyAccessMutex(static_cast<uint32_t>(other));
  struct Planted {
    const char *name;
    std::string plant;
  } cases[] = {
      {"link", "ln -s " + victim + " " + path},
      {"fifo", "mkfifo -m 0600 " + path},
      {"another user's file", "touch " + path + " && chown 65534 " + path},
      {"second name", "ln " + victim + " " + path},
  };
  for (const Planted &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("echo keep > " + victim + " && chmod 0600 " + victim + " && " + c.plant).c_str()), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_LT(zduapi_CreateAccessMutex2(key), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(hbatest::hangSeconds()))
        << "it waited on the FIFO";
    FILE *f = fopen(victim.c_str(), "r");
    char line[16] = {0};
    ASSERT_NE(f, nullptr);
    EXPECT_NE(fgets(line, sizeof line, f), nullptr);
    fclose(f);
    EXPECT_STREQ(line, "keep\n");
    struct stat st;
    ASSERT_EQ(stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    unlink(path.c_str());
    unlink(victim.c_str());
  }
  // With the name free again the lock is made.
  const int id = zduapi_CreateAccessMutex2(key);
  EXPECT_GT(id, 2);
  zduapi_DestroyAccessMutex(static_cast<uint32_t>(id));
}

TEST(LockIds, UnknownLocksAreNotTouched) {
  EXPECT_EQ(zduapi_LockAccessMutex(0x7FFFFFF0u, 20), 1);
  EXPECT_EQ(zduapi_UnlockAccessMutex(0x7FFFFFF0u), 1);
  EXPECT_EQ(zduapi_DestroyAccessMutex(0x7FFFFFF0u), 1);
  EXPECT_EQ(zduapi_InitccessMutex(0x7FFFFFF0), -EINVAL);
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
