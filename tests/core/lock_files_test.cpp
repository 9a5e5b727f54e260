// The lock files: what is said when one cannot be made or is held, and a
// lock taken again on the file now at its name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "core/LockFiles.h"

namespace {

using hbacore::LockWait;

// A lock name of this test process alone, and its path.
std::string Name(const char *what) { return "test." + std::to_string(getpid()) + "-" + what + ".lock"; }
std::string PathOf(const std::string &name) { return std::string(hbacore::kLockFolder) + "/" + name; }
std::string Line(const std::string &name, const std::string &what) {
  return std::string(program_invocation_short_name) + ": " + PathOf(name) + ": " + what + "\n";
}

std::chrono::steady_clock::time_point Soon() { return std::chrono::steady_clock::now() + std::chrono::milliseconds(200); }

// A process whose lock folder was removed (here in a /run of its own) makes
// the folder again for its next lock, and the lock is had. First of the
// tests: the process has opened no lock folder before.
TEST(LockFilesTest, ALockFolderRemovedUnderAProcessIsMadeAgain) {
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("run", "/run", "tmpfs", 0, "mode=0755") != 0)
      _exit(2);
    for (int round = 0; round < 2; ++round) {
      int fd = -1;
      if (hbacore::TakeLockAtName(Name("gone"), &fd, Soon(), nullptr) != LockWait::kTaken) _exit(10 + round);
      hbacore::CloseLockFile(fd);
      if (system("rm -rf /run/hbacore") != 0) _exit(3);
    }
    _exit(0);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Something only root could put at a lock's name: the lock is not made, one
// line on standard error says why (once, however often it is tried), and
// what is there stays.
TEST(LockFilesTest, ALockThatCannotBeMadeSaysWhyOnce) {
  // The folder exists once any lock was opened.
  const int first = hbacore::OpenLockFile(Name("first"), nullptr);
  ASSERT_GE(first, 0);
  hbacore::CloseLockFile(first);
  unlink(PathOf(Name("first")).c_str());
  struct Case {
    const char *what;
    const char *plant;  // shell words making it, with $N the path
    const char *said;
  } cases[] = {
      {"link", "ln -s /tmp/elsewhere $N", "a symbolic link is at the lock file's name (Too many levels of symbolic links)"},
      {"folder", "mkdir $N", "the lock file could not be opened (Is a directory)"},
      {"theirs", "touch $N && chown 65534 $N", "the lock file belongs to user 65534, not to this program's user (Operation not permitted)"},
      {"two-names", "touch $N && ln $N $N.other", "the lock file has 2 names (Operation not permitted)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = Name(c.what);
    const std::string path = PathOf(name);
    ASSERT_EQ(system(("N=" + path + "; " + c.plant).c_str()), 0);
    struct stat before;
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    testing::internal::CaptureStderr();
    std::string why;
    EXPECT_EQ(hbacore::OpenLockFile(name, &why), -1);
    int fd = -1;
    EXPECT_EQ(hbacore::TakeLockAtName(name, &fd, Soon(), &why), LockWait::kFailed);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), Line(name, c.said));
    EXPECT_EQ(why, PathOf(name) + ": " + c.said);
    struct stat after;
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "what was at the name was touched";
    EXPECT_EQ(system(("rm -rf " + path + " " + path + ".other").c_str()), 0);
  }
}

// A busy answer names the process that holds the lock.
TEST(LockFilesTest, ABusyLockNamesItsHolder) {
  const std::string name = Name("busy");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    int fd = -1;
    if (hbacore::TakeLockAtName(name, &fd, Soon(), nullptr) != LockWait::kTaken) _exit(1);
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  testing::internal::CaptureStderr();
  int fd = -1;
  EXPECT_EQ(hbacore::TakeLockAtName(name, &fd, Soon(), nullptr), LockWait::kBusy);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), Line(name, "held by process " + std::to_string(holder)));
  EXPECT_EQ(fd, -1);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(hbacore::TakeLockAtName(name, &fd, Soon(), nullptr), LockWait::kTaken);
  hbacore::CloseLockFile(fd);
  unlink(PathOf(name).c_str());
}

// A lock file replaced at its name after it was opened: the lock is taken
// on the file now there, under the same descriptor number, and the file
// is vouched for.
TEST(LockFilesTest, ALockIsTakenOnTheFileAtItsName) {
  const std::string name = Name("replaced");
  const std::string path = PathOf(name);
  const int fd = hbacore::OpenLockFile(name, nullptr);
  ASSERT_GE(fd, 0);
  const int other = open((path + ".new").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(other, 0);
  close(other);
  ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
  int taken = fd;
  ASSERT_EQ(hbacore::TakeLockAtName(name, &taken, Soon(), nullptr), LockWait::kTaken);
  EXPECT_EQ(taken, fd);
  struct stat mine, there;
  ASSERT_EQ(fstat(fd, &mine), 0);
  ASSERT_EQ(lstat(path.c_str(), &there), 0);
  EXPECT_EQ(mine.st_ino, there.st_ino);
  EXPECT_EQ(there.st_size, 1);
  // Another open file of it is refused while this one holds it.
  const int probe = open(path.c_str(), O_RDWR);
  ASSERT_GE(probe, 0);
  EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), -1);
  close(probe);
  hbacore::CloseLockFile(fd);
  unlink(path.c_str());
}

}  // namespace
