// The per-adapter change lock: one holder across processes, given back when
// its holder dies, nested within a process, and a bounded wait.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/AdapterChangeLock.h"

namespace {

using hbacore::AdapterChangeLock;

// A child that takes the lock of `serial`, says so on a pipe, and holds it
// until it is killed or its pipe closes.
pid_t HoldInChild(const char *serial, int *release) {
  int ready[2], go[2];
  EXPECT_EQ(pipe(ready), 0);
  EXPECT_EQ(pipe(go), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    close(go[1]);
    AdapterChangeLock lock(serial);
    char c = lock.held() ? 1 : 0;
    if (write(ready[1], &c, 1) != 1) _exit(1);
    if (read(go[0], &c, 1) < 0) _exit(1);
    _exit(0);
  }
  close(ready[1]);
  close(go[0]);
  char c = 0;
  EXPECT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 1) << "the child did not get the lock";
  close(ready[0]);
  *release = go[1];
  return pid;
}

void Reap(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
}

class AdapterChangeLockTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("HBACORE_CHANGE_LOCK_SECONDS", "1", 1); }
};

TEST_F(AdapterChangeLockTest, SecondProcessWaitsBoundedThenGetsItWhenReleased) {
  ASSERT_EQ(AdapterChangeLock::WaitSeconds(), 1u);
  int release = -1;
  const pid_t holder = HoldInChild("sn-busy", &release);
  {
    const auto start = std::chrono::steady_clock::now();
    AdapterChangeLock::ForgetRefusals();
    AdapterChangeLock lock("SN-BUSY");  // any letter case names one adapter
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(AdapterChangeLock::Refused()) << "the command could not tell why it failed";
    EXPECT_FALSE(AdapterChangeLock::NotMade());
    EXPECT_STREQ(AdapterChangeLock::RefusalText(), hbacore::kAdapterChangeBusyText);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  }
  {
    AdapterChangeLock other("SN-OTHER");  // another adapter is not held up
    EXPECT_TRUE(other.held());
  }
  close(release);
  Reap(holder);
  AdapterChangeLock lock("SN-BUSY");
  EXPECT_TRUE(lock.held());
}

TEST_F(AdapterChangeLockTest, KilledHolderGivesItBack) {
  int release = -1;
  const pid_t holder = HoldInChild("SN-KILLED", &release);
  kill(holder, SIGKILL);
  Reap(holder);
  close(release);
  AdapterChangeLock lock("SN-KILLED");
  EXPECT_TRUE(lock.held());
}

TEST_F(AdapterChangeLockTest, NestsInOneThreadAndSerialisesThreads) {
  AdapterChangeLock outer("SN-NEST");
  ASSERT_TRUE(outer.held());
  {
    AdapterChangeLock inner("SN-NEST");
    EXPECT_TRUE(inner.held());
  }
  // The inner release did not give the lock away: another process still
  // cannot take it.
  const pid_t child = fork();
  if (child == 0) {
    AdapterChangeLock lock("SN-NEST");
    _exit(lock.held() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a second process took a held lock";
  // Another thread of this process waits for the holder.
  std::atomic<int> got{-1};
  std::thread t([&] {
    AdapterChangeLock lock("SN-NEST");
    got = lock.held() ? 1 : 0;
  });
  t.join();
  EXPECT_EQ(got.load(), 0);
}

// A child forked by the holder holds nothing: it waits like any other
// process, and its end does not give the holder's lock away. The store's
// lock is a lock of its own.
TEST_F(AdapterChangeLockTest, AForkedChildHoldsNothingAndTheStoreIsApart) {
  AdapterChangeLock held("SN-FORK");
  ASSERT_TRUE(held.held());
  for (int round = 0; round < 2; ++round) {
    const pid_t child = fork();
    if (child == 0) {
      AdapterChangeLock again("SN-FORK");
      AdapterChangeLock store(AdapterChangeLock::StoreName{"SN-FORK"});
      _exit(again.held() ? 1 : store.held() ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ": " << status;
  }
  // A holder killed while a child it forked lives on: the child does not
  // keep the lock alive.
  int pipeOfChild[2];
  ASSERT_EQ(pipe(pipeOfChild), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    AdapterChangeLock lock("SN-ORPHAN");
    if (!lock.held()) _exit(1);
    const pid_t child = fork();
    if (child == 0) {
      close(pipeOfChild[1]);
      char c;
      (void)!read(pipeOfChild[0], &c, 1);  // lives until the test ends
      _exit(0);
    }
    kill(getpid(), SIGKILL);
  }
  close(pipeOfChild[0]);
  Reap(holder);
  {
    AdapterChangeLock lock("SN-ORPHAN");
    EXPECT_TRUE(lock.held()) << "the holder's child kept its lock";
  }
  close(pipeOfChild[1]);
  struct stat st;
  ASSERT_EQ(lstat("/run/hbacore/adapter.SN-FORK.lock", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(lstat("/run/hbacore/store.SN-FORK.lock", &st), 0);
}

}  // namespace
