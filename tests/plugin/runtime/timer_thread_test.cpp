// Timers, function timing traces, threads, the counter and the semaphore file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "plugin/runtime/SemaphoreFile.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VexoThread.h"
#include "plugin/runtime/VexoTimer.h"
#include "tests/plugin/runtime/test_dir.h"
#include "tests/support/sandbox.h"

namespace {

TEST(RuntimeTimer, ElapsedText) {
  struct {
    uint64_t ms;
    const char *text;
  } cases[] = {
      {0, "00:00:00.000"},
      {1200, "00:00:01.200"},
      {3599999, "00:59:59.999"},
      {86399999, "23:59:59.999"},
      {90061001, "1 days 01:01:01.001"},
      {1100ull * 86400000, "1100 days 00:00:00.000"},
  };
  for (auto &c : cases) EXPECT_EQ(VexoTimer::ElapsedText(c.ms), c.text) << c.ms;
}

TEST(RuntimeTimer, StartStopAndTexts) {
  VexoTimer t;
  EXPECT_EQ(t.GetElapsedMilliseconds(), 0u);
  EXPECT_EQ(t.GetElapsedTime(), "00:00:00.000");
  EXPECT_EQ(t.GetStartTimeText(), "");
  EXPECT_EQ(t.GetStopTimeText(), "");
  t.Stop();  // never started: nothing
  EXPECT_EQ(t.GetStopTimeText(), "");
  t.Start();
  EXPECT_NE(t.GetStartTimeText(), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  uint64_t running = t.GetElapsedMilliseconds();
  EXPECT_GE(running, 25u);
  t.Stop();
  uint64_t frozen = t.GetElapsedMilliseconds();
  const std::string started = t.GetStartTimeText(), stopped = t.GetStopTimeText();
  EXPECT_NE(stopped, "");
  for (const std::string &text : {started, stopped})
    EXPECT_TRUE(std::regex_match(text, std::regex("[0-9]{1,2}/[0-9]{1,2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}")))
        << text;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  t.Stop();
  EXPECT_EQ(t.GetElapsedMilliseconds(), frozen);
  // The texts are those of the stored times, however late they are asked for.
  EXPECT_EQ(t.GetStartTimeText(), started);
  EXPECT_EQ(t.GetStopTimeText(), stopped);
  // A restart clears the stop time.
  t.Start();
  EXPECT_EQ(t.GetStopTimeText(), "");
  EXPECT_GT(VexoTimer::GetCurrentMicroseconds(), 1600000000ull * 1000000);
}

TEST(RuntimeTimer, FunctionTimerTracesWithElapsedFromThreshold) {
  rttest::ScratchDir dir;
  std::string log = dir.file("timer.log");
  TraceLogSetFileName(log.c_str());
  TraceLogSetDebugMask(1);
  { FunctionTimer quick("Quick::Quick()"); }
  {
    FunctionTimer slow("Slow::~Slow()");
    std::this_thread::sleep_for(std::chrono::milliseconds(310));
  }
  TraceLogSetDebugMask(0);
  TraceLogSetFileName("");
  std::string text = rttest::ReadFile(log);
  EXPECT_NE(text.find(": STARTING Quick::Quick()\r\n"), std::string::npos);
  EXPECT_NE(text.find(": RETURNING Quick::Quick()\r\n"), std::string::npos);
  EXPECT_NE(text.find(": STARTING Slow::~Slow()\r\n"), std::string::npos);
  // At least the 310 ms it slept (more on a loaded machine).
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex(": RETURNING Slow::~Slow\\(\\) \\.\\.\\. elapsed 00:00:(\\d\\d)\\.(\\d{3})\r\n")))
      << text;
  EXPECT_GE(std::stoi(m[1]) * 1000 + std::stoi(m[2]), 310) << text;
}

void *Work(void *p) {
  static_cast<std::atomic<int> *>(p)->fetch_add(1);
  return nullptr;
}

TEST(RuntimeThread, JoinAndDetach) {
  std::atomic<int> calls{0};
  {
    VexoThread t(&Work, &calls);
    EXPECT_TRUE(t.IsAttached());
  }
  EXPECT_EQ(calls.load(), 1);
  // The detached thread may outlive this test: it counts into a global.
  static std::atomic<int> detachedCalls{0};
  VexoThread d(&Work, &detachedCalls);
  EXPECT_EQ(d.Detach(), 1);
  EXPECT_EQ(d.Detach(), 0);
  VexoThread none(nullptr, nullptr);
  EXPECT_FALSE(none.IsAttached());
}

// Ended during its start-up delay, the loop ends there: its first call would
// come once the delay's wait ran out without the end being told.
TEST(RuntimeThread, LoopThreadEndsEarlyWithoutWork) {
  std::atomic<int> calls{0};
  { VexoLoopThread loop(&Work, &calls, 10); }
  EXPECT_EQ(calls.load(), 0);
}

// When each call came, after the loop was made.
struct CallTimes {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::mutex lock;
  std::vector<std::chrono::milliseconds> at;
};

void *Note(void *p) {
  auto *times = static_cast<CallTimes *>(p);
  std::lock_guard<std::mutex> hold(times->lock);
  times->at.push_back(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - times->start));
  return nullptr;
}

// The first call after a start-up delay of 3 s, then one every interval: no
// call earlier than that (a loaded machine only makes them later).
TEST(RuntimeThread, LoopThreadCallsPeriodicallyAfterStartDelay) {
  CallTimes times;
  {
    VexoLoopThread loop(&Note, &times, 200);
    const auto until = times.start + std::chrono::seconds(hbatest::hangSeconds());
    for (;;) {
      {
        std::lock_guard<std::mutex> hold(times.lock);
        if (times.at.size() >= 3) break;
      }
      if (std::chrono::steady_clock::now() > until) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ASSERT_GE(times.at.size(), 3u) << "the loop did not call three times";
  EXPECT_GE(times.at[0].count(), 2950) << "the first call came before the start-up delay ended";
  for (size_t i = 1; i < times.at.size(); ++i)
    EXPECT_GE((times.at[i] - times.at[i - 1]).count(), 190) << "call " << i << " came before its interval";
}

TEST(RuntimeCounter, CountsAndWraps) {
  VexoCounter c(0);
  EXPECT_EQ(c.Decrement(), 4294967295u);
  EXPECT_EQ(c.Increment(), 0u);
  VexoCounter shared(0);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 1000; ++k) shared.Increment();
    });
  for (auto &t : threads) t.join();
  EXPECT_EQ(shared.GetValue(), 4000u);
}

TEST(RuntimeSemaphore, CreateOpenAndShareBetweenProcesses) {
  rttest::ScratchDir dir;
  std::string path = dir.file("sem");
  SemaphoreRecord *r = semaphore_create(path.c_str());
  ASSERT_NE(r, nullptr);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 96);
  EXPECT_EQ(r->count, 1);
  EXPECT_EQ(semaphore_wait(r), 0);
  EXPECT_EQ(r->count, 0);

  // An existing file keeps the count it holds.
  SemaphoreRecord *again = semaphore_create(path.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->count, 0);

  // A waiter in another process blocks until this one posts.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SemaphoreRecord *c = semaphore_open(path.c_str());
    if (!c) _exit(2);
    _exit(semaphore_wait(c) == 0 ? 0 : 3);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the waiter must still block";
  EXPECT_EQ(semaphore_post(r), 0);
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(r->count, 0);

  EXPECT_EQ(semaphore_close(again, nullptr), 0);
  EXPECT_EQ(access(path.c_str(), F_OK), 0);
  EXPECT_EQ(semaphore_close(r, path.c_str()), 0);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// A process that dies holding the record's mutex (inside a post or a wait)
// does not lock the others out: they take the mutex over and the count is
// what it was.
TEST(RuntimeSemaphore, AHolderThatDiesInsideDoesNotLockOthersOut) {
  rttest::ScratchDir dir;
  std::string path = dir.file("sem");
  SemaphoreRecord *r = semaphore_create(path.c_str());
  ASSERT_NE(r, nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SemaphoreRecord *c = semaphore_open(path.c_str());
    if (!c || pthread_mutex_lock(&c->mutex) != 0) _exit(2);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  pid = fork();
  if (pid == 0) {
    alarm(static_cast<unsigned>(hbatest::hangSeconds()));
    _exit(semaphore_wait(r) == 0 && semaphore_post(r) == 0 ? 0 : 3);
  }
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the waiter was locked out: " << status;
  EXPECT_EQ(r->count, 1);
  EXPECT_EQ(semaphore_close(r, path.c_str()), 0);
}

TEST(RuntimeSemaphore, RefusesFilesItCannotTrust) {
  rttest::ScratchDir dir;
  // Someone else's file, a file others may write, a short file, a link.
  std::string foreign = dir.file("foreign");
  rttest::WriteFile(foreign, std::string(96, '\0'));
  ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
  std::string open = dir.file("open");
  rttest::WriteFile(open, std::string(96, '\0'));
  chmod(open.c_str(), 0666);
  std::string shortFile = dir.file("short");
  rttest::WriteFile(shortFile, "x");
  chmod(shortFile.c_str(), 0600);
  std::string link = dir.file("link");
  ASSERT_EQ(symlink(shortFile.c_str(), link.c_str()), 0);
  for (const std::string &p : {foreign, open, shortFile, link}) {
    EXPECT_EQ(semaphore_create(p.c_str()), nullptr) << p;
    EXPECT_EQ(semaphore_open(p.c_str()), nullptr) << p;
  }
  EXPECT_EQ(semaphore_open(dir.file("missing").c_str()), nullptr);
  EXPECT_EQ(rttest::ReadFile(shortFile), "x");
}

}  // namespace
