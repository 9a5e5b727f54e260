// The lock files: what is said when one cannot be made or is held, and a
// lock taken again on the file now at its name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
// on the file now there, under the same descriptor number, which stands at
// the lock's mark.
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
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), hbacore::LockMark(name));
  EXPECT_EQ(there.st_size, 0) << "the lock wrote into its file";
  // Another open file of it is refused while this one holds it.
  const int probe = open(path.c_str(), O_RDWR);
  ASSERT_GE(probe, 0);
  EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), -1);
  close(probe);
  hbacore::CloseLockFile(fd);
  unlink(path.c_str());
}

// A child that does `hold` (true: done), says so, and stays until it is
// killed.
template <typename Hold>
pid_t InChild(Hold hold, const char *failed) {
  int ready[2];
  EXPECT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    const char c = hold() ? 1 : 0;
    if (write(ready[1], &c, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  EXPECT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 1) << failed;
  close(ready[0]);
  return pid;
}

// Where a holder runs: this process's namespaces, a mount namespace of its
// own (on the same /run, until this process mounts another), a network
// namespace of its own (the mount and PID namespaces shared, as a service
// started with a network of its own), or a mount namespace with a /run of
// its own.
enum class Place { kHere, kOwnMounts, kOwnNetwork, kOwnRun };

// A child that takes the lock of that name where asked and holds it until it
// is killed.
pid_t HoldInChild(const std::string &name, Place place = Place::kHere) {
  return InChild(
      [&] {
        if ((place == Place::kOwnMounts || place == Place::kOwnRun) && unshare(CLONE_NEWNS) != 0) _exit(2);
        if (place == Place::kOwnRun && mount("run", "/run", "tmpfs", 0, "mode=0755") != 0) _exit(2);
        if (place == Place::kOwnNetwork && unshare(CLONE_NEWNET) != 0) _exit(2);
        int fd = -1;
        return hbacore::TakeLockAtName(name, &fd, Soon(), nullptr) == LockWait::kTaken;
      },
      "the holder did not get the lock");
}

void Kill(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// A process of another user that binds a name of the abstract socket
// namespace (anyone may) named after the lock file's path, listening for
// connections or not, until it is killed.
pid_t SquatSocketName(const std::string &name, bool listening) {
  return InChild(
      [&] {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        const std::string socketName = PathOf(name);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        memcpy(address.sun_path + 1, socketName.data(), socketName.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + socketName.size());
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        return s >= 0 && bind(s, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
               (!listening || listen(s, 4) == 0);
      },
      "the other user's process did not bind the socket name");
}

// Takes the lock at once (no wait): what it answered and said.
LockWait TakeNow(const std::string &name, std::string *said) {
  testing::internal::CaptureStderr();
  int fd = -1;
  const LockWait wait = hbacore::TakeLockAtName(name, &fd, std::chrono::steady_clock::now(), nullptr);
  *said = testing::internal::GetCapturedStderr();
  if (fd >= 0) hbacore::CloseLockFile(fd);
  return wait;
}

// While a process holds a lock, its file is moved aside, copied back,
// renamed over or removed, its folder moved aside or removed, or a tmpfs is
// mounted over the folder or over /run (here, where the next taker runs).
// The holder runs here, in a network namespace of its own, or in a mount
// namespace of its own on the same /run: in every round the next taker is
// refused, naming the holder, whatever the file at the name is or holds;
// once the holder ends the lock is had. A holder of another mount namespace
// that no longer shares this process's /run (a tmpfs mounted here over it)
// is not waited for. The same where another user's process binds the
// socket name a lock's anchor used to have, listening or not, for good or
// only until the holder has the lock: nothing of it is looked at.
TEST(LockFilesTest, AnEarlierHolderIsKnownByItsOpenFileNotByItsPath) {
  const std::string name = Name("earlier");
  const std::string path = PathOf(name);
  const std::string folder = hbacore::kLockFolder;
  const std::string aside = folder + ".aside";
  const std::string copy = "/run/" + name + ".copy";
  struct Case {
    const char *what;
    Place holder;
    std::string action;  // shell words
    std::string undo;    // after the round
    bool waited;         // the holder is waited for
  } cases[] = {
      {"file moved aside", Place::kHere, "mv " + path + " " + path + ".aside", "", true},
      {"file moved aside, holder of its own mounts", Place::kOwnMounts, "mv " + path + " " + path + ".aside", "", true},
      {"folder moved aside", Place::kHere, "mv " + folder + " " + aside, "", true},
      {"folder moved aside, holder of its own network", Place::kOwnNetwork, "mv " + folder + " " + aside, "", true},
      {"copied away, removed, copied back", Place::kHere,
       "cp " + path + " " + copy + " && rm " + path + " && cp " + copy + " " + path, "", true},
      {"a file with bytes renamed over it", Place::kOwnMounts,
       "echo bytes > " + path + ".new && chmod 0600 " + path + ".new && mv " + path + ".new " + path, "", true},
      {"file removed", Place::kHere, "rm " + path, "", true},
      {"file removed, holder of its own network", Place::kOwnNetwork, "rm " + path, "", true},
      {"folder removed", Place::kOwnMounts, "rm -rf " + folder, "", true},
      {"folder removed, holder of its own network", Place::kOwnNetwork, "rm -rf " + folder, "", true},
      {"a tmpfs over the folder", Place::kHere, "mount -t tmpfs -o mode=0700 lockfolder " + folder, "umount -l " + folder,
       true},
      {"a tmpfs over the folder, holder of its own network", Place::kOwnNetwork,
       "mount -t tmpfs -o mode=0700 lockfolder " + folder, "umount -l " + folder, true},
      {"a new /run", Place::kHere, "mount -t tmpfs -o mode=0755 run /run", "umount -l /run", true},
      {"a new /run, holder of its own network", Place::kOwnNetwork, "mount -t tmpfs -o mode=0755 run /run",
       "umount -l /run", true},
      {"a new /run here, holder of its own mounts on the old one", Place::kOwnMounts,
       "mount -t tmpfs -o mode=0755 run /run", "umount -l /run", false},
  };
  // 0: no socket; 1, 2: bound all along, listening or not; 3: bound until
  // the holder has the lock.
  for (int squatted = 0; squatted < 4; ++squatted) {
    const pid_t squatter = squatted == 1 || squatted == 2 ? SquatSocketName(name, squatted == 1) : 0;
    for (const Case &c : cases) {
      for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round) +
                     (squatted == 1   ? ", the socket name another user's"
                      : squatted == 2 ? ", the socket name another user's, not listening"
                      : squatted == 3 ? ", the socket name another user's until the holder had the lock"
                                      : ""));
        const pid_t passing = squatted == 3 ? SquatSocketName(name, round % 2 == 0) : 0;
        const pid_t holder = HoldInChild(name, c.holder);
        if (passing) Kill(passing);
        ASSERT_EQ(system(c.action.c_str()), 0);
        std::string said;
        if (c.waited) {
          EXPECT_EQ(TakeNow(name, &said), LockWait::kBusy);
          EXPECT_EQ(said, Line(name, "held by process " + std::to_string(holder)));
        } else {
          EXPECT_EQ(TakeNow(name, &said), LockWait::kTaken) << said;
        }
        Kill(holder);
        EXPECT_EQ(TakeNow(name, &said), LockWait::kTaken) << said;
        if (!c.undo.empty()) {
          ASSERT_EQ(system(c.undo.c_str()), 0);
        }
        ASSERT_EQ(system(("rm -rf " + path + ".aside " + copy + " " + aside).c_str()), 0);
      }
    }
    if (squatter) Kill(squatter);
  }
  unlink(path.c_str());
}

// A holder of a mount namespace with a /run of its own (a container, a test
// host, on the same network) never keeps this process from the lock of the
// same name, here or in a folder that once was its own; and this process's
// hold never keeps it.
TEST(LockFilesTest, AHolderWithARunOfItsOwnIsNoEarlierHolder) {
  const std::string name = Name("own-run");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const pid_t theirs = HoldInChild(name, Place::kOwnRun);
    std::string said;
    int fd = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(hbacore::TakeLockAtName(name, &fd, Soon(), nullptr), LockWait::kTaken);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Theirs is had while this one holds it, in their /run.
    const pid_t second = HoldInChild(name, Place::kOwnRun);
    Kill(second);
    Kill(theirs);
    if (fd >= 0) hbacore::CloseLockFile(fd);
  }
  unlink(PathOf(name).c_str());
}

// A taker that finds an earlier holder's mark waits until the holder ends,
// and then has the lock, within its bound.
TEST(LockFilesTest, ATakerWaitsOutAnEarlierHolder) {
  const std::string name = Name("earlier-wait");
  const std::string path = PathOf(name);
  const pid_t holder = HoldInChild(name);
  ASSERT_EQ(system(("mv " + path + " " + path + ".aside").c_str()), 0);
  const pid_t ender = fork();
  if (ender == 0) {
    usleep(300000);
    kill(holder, SIGKILL);
    _exit(0);
  }
  const auto start = std::chrono::steady_clock::now();
  int fd = -1;
  EXPECT_EQ(hbacore::TakeLockAtName(name, &fd, start + std::chrono::seconds(60), nullptr), LockWait::kTaken);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250)) << "not waited for";
  if (fd >= 0) hbacore::CloseLockFile(fd);
  waitpid(ender, nullptr, 0);
  waitpid(holder, nullptr, 0);
  unlink(path.c_str());
  unlink((path + ".aside").c_str());
}

// The same while other processes take and give back a few hundred locks
// all along (the kernel's lock table longer than one page, changing between
// the pages of a reading), with the socket name another user's: the holder
// of a file moved aside is seen in every round.
TEST(LockFilesTest, AnEarlierHolderIsSeenWhileOtherLocksComeAndGo) {
  const std::string name = Name("churn");
  const std::string path = PathOf(name);
  const pid_t squatter = SquatSocketName(name, true);
  std::vector<pid_t> churners;
  for (int k = 0; k < 4; ++k) {
    const pid_t pid = fork();
    if (pid == 0) {
      std::vector<int> fds;
      for (int i = 0; i < 60; ++i) {
        const std::string file = "/run/churn." + std::to_string(getpid()) + "." + std::to_string(i);
        fds.push_back(open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        unlink(file.c_str());
      }
      for (;;) {
        for (int fd : fds) flock(fd, LOCK_EX);
        for (int fd : fds) flock(fd, LOCK_UN);
      }
    }
    churners.push_back(pid);
  }
  const pid_t holder = HoldInChild(name);
  ASSERT_EQ(system(("mv " + path + " " + path + ".aside").c_str()), 0);
  int busy = 0;
  std::string said, all;
  for (int round = 0; round < 400; ++round) {
    if (TakeNow(name, &said) == LockWait::kBusy) ++busy;
    all += said;
  }
  EXPECT_EQ(busy, 400) << "a second holder got in";
  EXPECT_EQ(all, Line(name, "held by process " + std::to_string(holder)));
  Kill(holder);
  for (pid_t pid : churners) Kill(pid);
  EXPECT_EQ(TakeNow(name, &said), LockWait::kTaken) << said;
  Kill(squatter);
  unlink(path.c_str());
  unlink((path + ".aside").c_str());
}

// Another user's process that locks a file of root's that it may write,
// through a descriptor it put at a lock's mark, and binds the socket name,
// is no holder of that lock: the lock is had at once.
TEST(LockFilesTest, AMarkOfAnotherUsersProcessIsNoLock) {
  const std::string name = Name("decoy");
  const pid_t squatter = SquatSocketName(name, true);
  const std::string decoy = "/run/" + name + ".decoy";
  const int made = open(decoy.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  ASSERT_GE(made, 0);
  fchmod(made, 0666);
  close(made);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t theirs = fork();
  if (theirs == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const int fd = open(decoy.c_str(), O_RDWR | O_CLOEXEC);
    const char c = fd >= 0 && lseek(fd, hbacore::LockMark(name), SEEK_SET) >= 0 && flock(fd, LOCK_EX) == 0 ? 1 : 0;
    if (write(ready[1], &c, 1) != 1) _exit(1);
    for (;;) pause();
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 1) << "the other user's process did not lock its descriptor";
  std::string said;
  EXPECT_EQ(TakeNow(name, &said), LockWait::kTaken) << said;
  Kill(theirs);
  Kill(squatter);
  unlink(decoy.c_str());
  unlink(PathOf(name).c_str());
}

// The processor time this process has used, in seconds.
double Used() {
  struct rusage u = {};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Another user's process holds 76,000 flocks of files of its own (the
// kernel's lock table so long that reading it once costs seconds) and binds
// the socket name a lock's anchor used to have. Taking a free lock, being
// refused one that a holder keeps on a file moved aside, and being refused
// one whose holder set no mark (the line names the holder, or why it does
// not) each cost well under half a second of processor time.
TEST(LockFilesTest, AnotherUsersFloodOfLocksCostsATakerNothing) {
  const std::string name = Name("flood");
  const std::string path = PathOf(name);
  // Four processes of 19,000 each: a process may not have many more open
  // files.
  std::vector<pid_t> flood;
  for (int k = 0; k < 4; ++k)
    flood.push_back(InChild(
        [] {
          struct rlimit files;
          if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_max < 19100) return false;
          files.rlim_cur = files.rlim_max;
          if (setrlimit(RLIMIT_NOFILE, &files) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return false;
          for (int i = 0; i < 19000; ++i) {
            const int fd = open("/dev/shm", O_TMPFILE | O_RDWR, 0600);
            if (fd < 0 || flock(fd, LOCK_EX) != 0) return false;
          }
          return true;
        },
        "the other user's process did not take its locks"));
  const pid_t squatter = SquatSocketName(name, true);
  struct Case {
    const char *what;
    int holder;  // 0 none, 1 a holder of the library, 2 a holder that set no mark
  } cases[] = {{"free", 0}, {"held on a file moved aside", 1}, {"held without a mark", 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    pid_t holder = 0;
    if (c.holder == 1) {
      holder = HoldInChild(name);
      ASSERT_EQ(system(("mv " + path + " " + path + ".aside").c_str()), 0);
    }
    if (c.holder == 2) {
      const int made = hbacore::OpenLockFile(name, nullptr);
      ASSERT_GE(made, 0);
      hbacore::CloseLockFile(made);
      holder = InChild([&] { return flock(open(path.c_str(), O_RDWR | O_CLOEXEC), LOCK_EX) == 0; },
                       "the holder did not lock the file");
    }
    std::string said;
    const double before = Used();
    const LockWait wait = TakeNow(name, &said);
    const double cost = Used() - before;
    EXPECT_LT(cost, 0.5) << "seconds of processor time";
    if (c.holder == 0) {
      EXPECT_EQ(wait, LockWait::kTaken) << said;
    } else {
      EXPECT_EQ(wait, LockWait::kBusy);
      const std::string named = Line(name, "held by process " + std::to_string(holder));
      if (c.holder == 1) {
        EXPECT_EQ(said, named);
      } else {
        EXPECT_TRUE(said == named || said == Line(name, "held by another process (the kernel's lock table is too long "
                                                        "to find it in within 250 ms)"))
            << said;
      }
      Kill(holder);
    }
    unlink((path + ".aside").c_str());
  }
  Kill(squatter);
  for (pid_t pid : flood) Kill(pid);
  unlink(path.c_str());
}

}  // namespace
