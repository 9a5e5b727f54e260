#include "core/LockFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace hbacore {

namespace {

constexpr uint32_t kMostWaitSeconds = 86400;
constexpr size_t kMostNameCharacters = 64;
// Past its bound a waiter's timer fires again this often, for a wait that
// began just as it first fired.
constexpr long kRewakeNanoseconds = 10 * 1000 * 1000;

// ---- No lock descriptor reaches a forked child.
// Every lock descriptor is recorded here while gForkMutex is held from
// before it is opened; fork takes the mutex first, so a child has either no
// copy of a descriptor or a recorded one, which it closes.
std::mutex gForkMutex;
std::vector<int> gLockFds;

void ForkPrepare() { gForkMutex.lock(); }
void ForkParent() { gForkMutex.unlock(); }
void ForkChild() {
  for (int fd : gLockFds) close(fd);
  gLockFds.clear();
  gForkMutex.unlock();
}

// Registered when the library is loaded, before any layer above registers
// its own handlers: those hold their own mutex while they open or close a
// lock file, so theirs must be taken first at a fork (the handlers taken
// last are the ones registered first).
struct ForkWatch {
  ForkWatch() { pthread_atfork(ForkPrepare, ForkParent, ForkChild); }
} gForkWatch;

// Recorded and forgotten with gForkMutex held.
void Forget(int fd) { gLockFds.erase(std::remove(gLockFds.begin(), gLockFds.end(), fd), gLockFds.end()); }

std::mutex gFolderMutex;
int gFolder = -1;

std::string Failed(const std::string &path, const std::string &what, int error) {
  errno = error;
  return path + ": " + what + " (" + strerror(error) + ")";
}

// One line on standard error, the same line at most once per process.
void Say(const std::string &line) {
  static std::mutex mutex;
  static std::set<std::string> said;
  std::lock_guard<std::mutex> guard(mutex);
  if (!said.insert(line).second) return;
  fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
}

// The folder's parent: root's (or ours), and nobody else may write it, so
// nobody else can have made or can replace the folder.
bool ParentIsSafe(std::string *why) {
  std::string parent = kLockFolder;
  parent.erase(parent.rfind('/'));
  struct stat st;
  if (stat(parent.c_str(), &st) != 0) {
    *why = Failed(parent, "the lock folder's parent cannot be examined", errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode) || (st.st_uid != 0 && st.st_uid != geteuid()) || (st.st_mode & (S_IWGRP | S_IWOTH))) {
    *why = Failed(parent, "may be written by others", EPERM);
    return false;
  }
  return true;
}

bool SameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The lock folder, opened once per process (again when `recheck` finds
// another folder at its name); -1 with *why. A folder given up on stays
// open: another thread may still be using it.
int Folder(std::string *why, bool recheck) {
  std::lock_guard<std::mutex> guard(gFolderMutex);
  if (gFolder >= 0 && recheck) {
    struct stat mine, there;
    if (fstat(gFolder, &mine) != 0 || lstat(kLockFolder, &there) != 0 || !SameFile(mine, there)) gFolder = -1;
  }
  if (gFolder >= 0) return gFolder;
  if (!ParentIsSafe(why)) return -1;
  for (int round = 0; round < 2; ++round) {
    if (mkdir(kLockFolder, 0700) != 0 && errno != EEXIST) {
      *why = Failed(kLockFolder, "the lock folder could not be made", errno);
      return -1;
    }
    const int fd = open(kLockFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      // A link or a file at its name: removed, and the folder made.
      if ((error == ELOOP || error == ENOTDIR) && round == 0 && unlink(kLockFolder) == 0) continue;
      *why = Failed(kLockFolder, "the lock folder could not be opened", error);
      return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) {
      close(fd);
      *why = Failed(kLockFolder, "the lock folder is not this program's user's own", EPERM);
      return -1;
    }
    if ((st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0) {
      const int error = errno;
      close(fd);
      *why = Failed(kLockFolder, "the lock folder could not be made private", error);
      return -1;
    }
    gFolder = fd;
    return fd;
  }
  *why = Failed(kLockFolder, "the lock folder could not be made", EEXIST);
  return -1;
}

// An open lock file is of use: a regular file of ours with one name, mode
// 0600 whatever the umask took.
bool Usable(int fd, const std::string &path, std::string *why) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *why = Failed(path, "the lock file cannot be examined", errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = Failed(path, "the lock file is not a regular file", EPERM);
    return false;
  }
  if (st.st_uid != geteuid()) {
    *why = Failed(path, "the lock file belongs to user " + std::to_string(st.st_uid) + ", not to this program's user",
                  EPERM);
    return false;
  }
  if (st.st_nlink != 1) {
    *why = Failed(path, "the lock file has " + std::to_string(st.st_nlink) + " names", EPERM);
    return false;
  }
  if ((st.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0) {
    *why = Failed(path, "the lock file could not be made private", errno);
    return false;
  }
  return true;
}

// Opens the lock file at the name (made when missing), recorded for forks
// and above the standard streams (0 callers take for "no lock"); -1 with
// *why.
int Open(const std::string &name, const std::string &path, bool recheck, std::string *why) {
  const int folder = Folder(why, recheck);
  if (folder < 0) return -1;
  std::unique_lock<std::mutex> guard(gForkMutex);
  int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0 && errno == ENOENT && !recheck) {
    // The folder this process opened was removed: the one now at its name.
    guard.unlock();
    return Open(name, path, true, why);
  }
  if (fd < 0) {
    *why = errno == ELOOP ? Failed(path, "a symbolic link is at the lock file's name", errno)
                          : Failed(path, "the lock file could not be opened", errno);
    return -1;
  }
  if (!Usable(fd, path, why)) {
    close(fd);
    return -1;
  }
  if (fd <= 2) {
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    close(fd);
    if (moved < 0) {
      *why = Failed(path, "the lock file could not be kept open", error);
      return -1;
    }
    fd = moved;
  }
  gLockFds.push_back(fd);
  return fd;
}

// Puts the file of `fresh` at the number of `fd` (whose file, and any lock
// on it, is let go) and closes `fresh`.
void Replace(int fd, int fresh) {
  std::lock_guard<std::mutex> guard(gForkMutex);
  dup3(fresh, fd, O_CLOEXEC);
  close(fresh);
  Forget(fresh);
}

bool IsAtName(int fd, const std::string &path, struct stat *mine) {
  struct stat there;
  return fstat(fd, mine) == 0 && lstat(path.c_str(), &there) == 0 && SameFile(*mine, there) && there.st_nlink == 1;
}

// A lock of the kernel's table: the whole-file lock a process holds on one
// file.
struct HeldLock {
  long pid;
  dev_t dev;
  ino_t ino;
};

// The exclusive whole-file locks the kernel holds for processes, waiters
// left out.
std::vector<HeldLock> KernelLocks() {
  std::vector<HeldLock> locks;
  FILE *f = fopen("/proc/locks", "re");
  if (!f) return locks;
  char line[256];
  while (fgets(line, sizeof line, f)) {
    char kind[16], mode[16];
    long pid = 0;
    unsigned major = 0, minor = 0;
    unsigned long ino = 0;
    if (sscanf(line, "%*d: %15s %*15s %15s %ld %x:%x:%lu", kind, mode, &pid, &major, &minor, &ino) != 6) continue;
    if (strcmp(kind, "FLOCK") != 0 || strcmp(mode, "WRITE") != 0) continue;
    locks.push_back({pid, makedev(major, minor), static_cast<ino_t>(ino)});
  }
  fclose(f);
  return locks;
}

// The process that holds the lock of an open file, or 0.
long HolderOf(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return 0;
  for (const HeldLock &l : KernelLocks())
    if (l.dev == st.st_dev && l.ino == st.st_ino) return l.pid;
  return 0;
}

bool SameNamespace(long pid) {
  struct stat mine, theirs;
  const std::string ns = "/proc/" + std::to_string(pid) + "/ns/mnt";
  return stat("/proc/self/ns/mnt", &mine) == 0 && stat(ns.c_str(), &theirs) == 0 && SameFile(mine, theirs);
}

// Waits until no other process of this host's view holds a lock on an
// earlier file of this name (removed, or hidden by a folder mounted over its
// own): the lock such a process took from under its name is still its own
// until it ends. kBusy with the holder in *holder when one keeps it past the
// deadline.
LockWait WaitOutEarlierHolders(const std::string &path, int mine, std::chrono::steady_clock::time_point deadline,
                               long *holder) {
  struct stat own;
  if (fstat(mine, &own) != 0) return LockWait::kTaken;
  const std::string deleted = path + " (deleted)";
  std::vector<HeldLock> locks = KernelLocks();
  const long self = getpid();
  locks.erase(std::remove_if(locks.begin(), locks.end(),
                             [&](const HeldLock &l) {
                               return l.pid <= 0 || l.pid == self || (l.dev == own.st_dev && l.ino == own.st_ino);
                             }),
              locks.end());
  std::sort(locks.begin(), locks.end(), [](const HeldLock &a, const HeldLock &b) { return a.pid < b.pid; });
  for (size_t at = 0; at < locks.size();) {
    const long pid = locks[at].pid;
    size_t end = at;
    while (end < locks.size() && locks[end].pid == pid) ++end;
    const size_t first = at;
    at = end;
    if (!SameNamespace(pid)) continue;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR *dir = opendir(fds.c_str());
    if (!dir) continue;
    while (struct dirent *e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      struct stat st;
      if (fstatat(dirfd(dir), e->d_name, &st, 0) != 0) continue;
      const bool locked = std::any_of(locks.begin() + first, locks.begin() + end,
                                      [&](const HeldLock &l) { return l.dev == st.st_dev && l.ino == st.st_ino; });
      if (!locked) continue;
      char link[4096];
      const ssize_t n = readlinkat(dirfd(dir), e->d_name, link, sizeof link - 1);
      if (n <= 0) continue;
      link[n] = '\0';
      if (path != link && deleted != link) continue;
      // The file at the name now is the lock's, whoever holds it: when it
      // is not this one, this one is let go and taken again (not waited on:
      // its holder may be waiting out this one).
      struct stat now;
      if (lstat(path.c_str(), &now) == 0 && SameFile(now, st)) continue;
      // Its file, opened again through the holder's descriptor: waited for
      // as the lock at the name would be.
      int fd;
      {
        std::lock_guard<std::mutex> guard(gForkMutex);
        fd = openat(dirfd(dir), e->d_name, O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        gLockFds.push_back(fd);
      }
      struct stat again;
      const LockWait wait = fstat(fd, &again) == 0 && SameFile(again, st) ? TakeLockFile(fd, deadline) : LockWait::kTaken;
      CloseLockFile(fd);
      if (wait == LockWait::kBusy) {
        closedir(dir);
        *holder = pid;
        return wait;
      }
    }
    closedir(dir);
  }
  return LockWait::kTaken;
}

// ---- Waits that sleep in the kernel.
void Woken(int) {}

// The signal that ends a waiter's sleep: a real-time signal nobody else in
// the process handles, given a handler that does nothing and that lets the
// wait return (no SA_RESTART); 0 when none is free.
int WakeSignal() {
  static const int signal = [] {
    for (int s = SIGRTMAX; s >= SIGRTMIN; --s) {
      struct sigaction old;
      if (sigaction(s, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
      struct sigaction sa = {};
      sa.sa_handler = Woken;
      sigemptyset(&sa.sa_mask);
      if (sigaction(s, &sa, nullptr) == 0) return s;
    }
    return 0;
  }();
  return signal;
}

// Sleeps in flock until the lock is had or the deadline passes: a timer of
// this thread alone sends the wake signal at the deadline (and again now and
// then past it), with the signal let through for the wait only.
LockWait SleepForLock(int fd, std::chrono::steady_clock::time_point deadline) {
  const int signal = WakeSignal();
  if (signal == 0) return LockWait::kBusy;
  struct sigevent event = {};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = signal;
#ifdef sigev_notify_thread_id
  event.sigev_notify_thread_id = gettid();
#else
  event._sigev_un._tid = gettid();
#endif
  timer_t timer;
  if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return LockWait::kFailed;
  sigset_t wake, saved;
  sigemptyset(&wake);
  sigaddset(&wake, signal);
  pthread_sigmask(SIG_UNBLOCK, &wake, &saved);
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long left = std::max<long long>(
      1, std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now()).count());
  const long long at = now.tv_nsec + left % 1000000000LL;
  struct itimerspec when = {};
  when.it_value.tv_sec = now.tv_sec + static_cast<time_t>(left / 1000000000LL + at / 1000000000LL);
  when.it_value.tv_nsec = static_cast<long>(at % 1000000000LL);
  when.it_interval.tv_nsec = kRewakeNanoseconds;
  LockWait result = LockWait::kFailed;
  if (timer_settime(timer, TIMER_ABSTIME, &when, nullptr) == 0) {
    for (;;) {
      if (flock(fd, LOCK_EX) == 0) {
        result = LockWait::kTaken;
        break;
      }
      if (errno != EINTR) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        result = LockWait::kBusy;
        break;
      }
    }
  }
  const int error = errno;
  // A signal of the timer sent before its end has been had by now: this
  // thread let it through all along.
  timer_delete(timer);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  errno = error;
  return result;
}

}  // namespace

std::string LockFileName(const char *kind, const std::string &name) {
  std::string out = std::string(kind) + ".";
  size_t n = 0;
  for (unsigned char c : name) {
    if (n++ == kMostNameCharacters) break;
    if (isalnum(c) || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out + ".lock";
}

int OpenLockFile(const std::string &name, std::string *why) {
  std::string ignored;
  if (!why) why = &ignored;
  const int fd = Open(name, std::string(kLockFolder) + "/" + name, false, why);
  if (fd < 0) {
    const int error = errno;
    Say(*why);
    errno = error;
  }
  return fd;
}

void CloseLockFile(int fd) {
  std::lock_guard<std::mutex> guard(gForkMutex);
  close(fd);
  Forget(fd);
}

LockWait TakeLockFile(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return LockWait::kTaken;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return LockWait::kFailed;
    if (std::chrono::steady_clock::now() >= deadline) return LockWait::kBusy;
    return SleepForLock(fd, deadline);
  }
}

LockWait TakeLockAtName(const std::string &name, int *fd, std::chrono::steady_clock::time_point deadline,
                        std::string *why) {
  std::string ignored;
  if (!why) why = &ignored;
  const std::string path = std::string(kLockFolder) + "/" + name;
  const bool given = *fd >= 0;
  const auto fail = [&](LockWait wait) {
    if (!given && *fd >= 0) {
      CloseLockFile(*fd);
      *fd = -1;
    }
    return wait;
  };
  bool again = false;
  for (;;) {
    if (*fd < 0 || again) {
      const int fresh = Open(name, path, again, why);
      if (fresh < 0) {
        Say(*why);
        return fail(LockWait::kFailed);
      }
      if (*fd < 0)
        *fd = fresh;
      else
        Replace(*fd, fresh);
    }
    const LockWait wait = TakeLockFile(*fd, deadline);
    if (wait == LockWait::kFailed) {
      *why = Failed(path, "the lock could not be taken", errno);
      Say(*why);
      return fail(wait);
    }
    if (wait == LockWait::kBusy) {
      SayLockHeld(name, HolderOf(*fd));
      return fail(wait);
    }
    struct stat mine;
    if (IsAtName(*fd, path, &mine)) {
      // An empty lock file is new (or its maker ended before it was
      // vouched for): whoever had a file of this name before is waited out,
      // then the file is vouched for by its first byte.
      if (mine.st_size != 0) return LockWait::kTaken;
      long holder = 0;
      if (WaitOutEarlierHolders(path, *fd, deadline, &holder) != LockWait::kTaken) {
        GiveLockFile(*fd);
        SayLockHeld(name, holder);
        return fail(LockWait::kBusy);
      }
      if (IsAtName(*fd, path, &mine)) {
        // Not vouched for when this fails: the next taker looks again.
        (void)!ftruncate(*fd, 1);
        return LockWait::kTaken;
      }
    }
    // Not the file at the name any more: let go, and taken again on the
    // file now there.
    GiveLockFile(*fd);
    if (again && std::chrono::steady_clock::now() >= deadline) {
      *why = Failed(path, "the lock file was replaced each time it was taken", EAGAIN);
      Say(*why);
      return fail(LockWait::kFailed);
    }
    again = true;
  }
}

void GiveLockFile(int fd) {
  while (flock(fd, LOCK_UN) != 0 && errno == EINTR) {
  }
}

void SayLockHeld(const std::string &name, long pid) {
  const std::string path = std::string(kLockFolder) + "/" + name;
  Say(pid > 0 ? path + ": held by process " + std::to_string(pid) : path + ": held by another process");
}

uint32_t WaitSecondsSetting(const char *variable, uint32_t defaultSeconds) {
  const char *e = getenv(variable);
  if (!e || !*e) return defaultSeconds;
  char *end = nullptr;
  errno = 0;
  const unsigned long v = strtoul(e, &end, 10);
  if (errno != 0 || *end != '\0' || !isdigit(static_cast<unsigned char>(*e)) || v > kMostWaitSeconds) {
    // Said where the one who set it sees it.
    fprintf(stderr, "%s is not a whole number of seconds from 0 to %u: \"%s\"; the default of %u seconds applies\n",
            variable, kMostWaitSeconds, e, defaultSeconds);
    return defaultSeconds;
  }
  return static_cast<uint32_t>(v);
}

}  // namespace hbacore
