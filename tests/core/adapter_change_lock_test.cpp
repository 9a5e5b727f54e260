// The per-adapter change lock: one holder across processes, given back when
// its holder dies, nested within a process, and a bounded wait.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// What a client of the library owns: SIGALRM and every real-time signal,
// with handlers of its own, ignored, left to their default (which ends the
// process), or taken by sigtimedwait in a thread of its own with the signals
// blocked everywhere.
enum class ClientSignals { kHandled, kIgnored, kDefault, kWaitedFor };
volatile sig_atomic_t gClientSignals = 0;
void CountSignal(int) { gClientSignals = gClientSignals + 1; }

struct Dispositions {
  std::vector<std::pair<void *, int>> actions;  // handler, flags of each signal
  std::vector<bool> blocked;                    // in the calling thread, of every signal
  bool operator==(const Dispositions &o) const { return actions == o.actions && blocked == o.blocked; }
};
std::vector<int> ClientOwned() {
  std::vector<int> signals = {SIGALRM};
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  return signals;
}
Dispositions Now() {
  Dispositions d;
  for (int s : ClientOwned()) {
    struct sigaction sa;
    sigaction(s, nullptr, &sa);
    d.actions.emplace_back(reinterpret_cast<void *>(sa.sa_handler), sa.sa_flags);
  }
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  for (int s = 1; s <= SIGRTMAX; ++s) d.blocked.push_back(sigismember(&mask, s) == 1);
  return d;
}

// A client that owns those signals waits for an adapter another process
// holds: it waits its whole bound (or until the holder ends, when that comes
// first, and has the lock), gets none of the library's signals, is not
// ended by one, and finds its handlers and mask as it left them; the holder
// is named on standard error.
TEST_F(AdapterChangeLockTest, ABoundedWaitTakesNoneOfTheClientsSignals) {
  ASSERT_EQ(AdapterChangeLock::WaitSeconds(), 1u);
  for (ClientSignals kind :
       {ClientSignals::kHandled, ClientSignals::kIgnored, ClientSignals::kDefault, ClientSignals::kWaitedFor}) {
    for (bool endsFirst : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + (endsFirst ? ", the holder ends first" : ""));
      const std::string serial = "SN-SIGNALS-" + std::to_string(static_cast<int>(kind)) + (endsFirst ? "E" : "");
      int said[2];
      ASSERT_EQ(pipe(said), 0);
      const pid_t client = fork();
      if (client == 0) {
        close(said[0]);
        dup2(said[1], 2);
        // Its holder: has the lock, says so, keeps it 0.3 s or 4 s.
        int ready[2];
        if (pipe(ready) != 0) _exit(2);
        const pid_t holder = fork();
        if (holder == 0) {
          AdapterChangeLock lock(serial.c_str());
          char c = lock.held() ? 1 : 0;
          if (write(ready[1], &c, 1) != 1) _exit(1);
          usleep(endsFirst ? 300000 : 4000000);
          _exit(0);
        }
        char c = 0;
        if (read(ready[0], &c, 1) != 1 || c != 1) _exit(3);
        std::atomic<bool> stop{false};
        std::atomic<int> waited{0};
        std::thread taker;
        sigset_t owned;
        sigemptyset(&owned);
        for (int s : ClientOwned()) {
          sigaddset(&owned, s);
          struct sigaction sa = {};
          sa.sa_handler = kind == ClientSignals::kHandled ? CountSignal
                          : kind == ClientSignals::kIgnored ? SIG_IGN
                                                            : SIG_DFL;
          sa.sa_flags = SA_RESTART;
          sigaction(s, &sa, nullptr);
        }
        if (kind == ClientSignals::kWaitedFor) {
          pthread_sigmask(SIG_BLOCK, &owned, nullptr);
          taker = std::thread([&] {
            const struct timespec tick = {0, 20 * 1000 * 1000};
            while (!stop)
              if (sigtimedwait(&owned, nullptr, &tick) > 0) ++waited;
          });
        }
        const Dispositions before = Now();
        const auto start = std::chrono::steady_clock::now();
        bool held;
        {
          AdapterChangeLock lock(serial.c_str());
          held = lock.held();
        }
        const auto waitedFor = std::chrono::steady_clock::now() - start;
        const bool same = Now() == before;
        stop = true;
        if (taker.joinable()) taker.join();
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
        if (held != endsFirst) _exit(10);
        if (!endsFirst && waitedFor < std::chrono::milliseconds(900)) _exit(11);
        if (gClientSignals != 0 || waited != 0) _exit(12);
        if (!same) _exit(13);
        fprintf(stderr, "holder %d\n", static_cast<int>(holder));
        _exit(0);
      }
      close(said[1]);
      std::string err;
      char buf[256];
      for (ssize_t n; (n = read(said[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<size_t>(n));
      close(said[0]);
      int status = -1;
      ASSERT_EQ(waitpid(client, &status, 0), client);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ": " << err;
      const size_t at = err.rfind("holder ");
      ASSERT_NE(at, std::string::npos) << err;
      const std::string holder = err.substr(at + 7, err.size() - at - 8);
      EXPECT_EQ(err.substr(0, at),
                endsFirst ? std::string()
                          : std::string(program_invocation_short_name) + ": /run/hbacore/adapter." + serial +
                                ".lock: held by process " + holder + "\n");
    }
  }
}

}  // namespace
