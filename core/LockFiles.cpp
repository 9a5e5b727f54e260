#include "core/LockFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

namespace hbacore {

namespace {

constexpr uint32_t kMostWaitSeconds = 86400;
constexpr size_t kMostNameCharacters = 64;
// Readings of the kernel's lock table at most, until two agree.
constexpr int kMostLockTableReadings = 8;
// Tries at an anchor that is bound and not listening (its holder between
// its bind and its listen), a tenth of a millisecond apart.
constexpr int kMostAnchorTries = 3;

// ---- No lock descriptor reaches a forked child.
// Every lock descriptor is recorded here while gForkMutex is held from
// before it is opened; fork takes the mutex first, so a child has either no
// copy of a descriptor or a recorded one, which it closes.
// (Neither these nor the waits below are ever destroyed: a thread of a wait
// may still use them while the process exits.)
std::mutex &gForkMutex = *new std::mutex;
std::vector<int> &gLockFds = *new std::vector<int>;
// The anchor each held lock's descriptor holds (see HoldAnchor), recorded
// among the lock descriptors too.
std::map<int, int> &gAnchors = *new std::map<int, int>;

// A wait for a lock by a thread of the library's own (see WaitForLock).
struct PendingWait {
  dev_t dev;
  ino_t ino;
  off_t mark;
  int fd;  // the wait's own open file
  enum class State { kWaiting, kTaken, kFailed } state = State::kWaiting;
  int error = 0;
  bool wanted = true;  // a caller waits for it
  std::condition_variable done;
};
// The waits whose thread sleeps in flock (taken with gForkMutex inside),
// and those a forked child forgot.
std::mutex &gWaitMutex = *new std::mutex;
std::vector<std::shared_ptr<PendingWait>> &gWaits = *new std::vector<std::shared_ptr<PendingWait>>;
std::vector<std::shared_ptr<PendingWait>> &gForgotten = *new std::vector<std::shared_ptr<PendingWait>>;

void ForkPrepare() {
  gWaitMutex.lock();
  gForkMutex.lock();
}
void ForkParent() {
  gForkMutex.unlock();
  gWaitMutex.unlock();
}
// The child has none of the waiting threads nor their callers: their files
// are closed with the others, and their waits put aside, never destroyed (a
// condition with waiters of the parent's cannot be).
void ForkChild() {
  for (int fd : gLockFds) close(fd);
  gLockFds.clear();
  gAnchors.clear();
  gForgotten.insert(gForgotten.end(), gWaits.begin(), gWaits.end());
  gWaits.clear();
  gForkMutex.unlock();
  gWaitMutex.unlock();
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
  if (mkdir(kLockFolder, 0700) != 0 && errno != EEXIST) {
    *why = Failed(kLockFolder, "the lock folder could not be made", errno);
    return -1;
  }
  const int fd = open(kLockFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // Something else at its name is root's doing: it stays.
    struct stat there;
    if (error == ENOTDIR && lstat(kLockFolder, &there) == 0)
      *why = S_ISLNK(there.st_mode) ? Failed(kLockFolder, "a symbolic link is at the lock folder's name", ELOOP)
                                    : Failed(kLockFolder, "something other than a folder is at its name", ENOTDIR);
    else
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

// Keeps a descriptor that gForkMutex has been held over since before it was
// opened: above the standard streams (0 callers take for "no lock") and
// recorded for forks. -1 (errno set) when it cannot be moved.
int Keep(int fd) {
  if (fd <= 2) {
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    close(fd);
    if (moved < 0) {
      errno = error;
      return -1;
    }
    fd = moved;
  }
  gLockFds.push_back(fd);
  return fd;
}

// Opens the lock file at the name (made when missing) at the name's mark,
// recorded for forks; -1 with *why.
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
  // Marked before it is ever locked: no moment where it holds the lock
  // unmarked.
  if (lseek(fd, LockMark(name), SEEK_SET) < 0) {
    *why = Failed(path, "the lock file could not be marked as this lock's", errno);
    close(fd);
    return -1;
  }
  fd = Keep(fd);
  if (fd < 0) *why = Failed(path, "the lock file could not be kept open", errno);
  return fd;
}

// Opens again (with `access`), as an open file of its own, the file of a
// descriptor (of this process or, through /proc, of another: `link` names
// it), checked to be that file; recorded for forks. -1 when it cannot be
// (ESTALE: the descriptor is of another file now).
int OpenAgain(const std::string &link, const struct stat &of, int access) {
  std::lock_guard<std::mutex> guard(gForkMutex);
  int fd = open(link.c_str(), access | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !SameFile(st, of)) {
    close(fd);
    errno = ESTALE;
    return -1;
  }
  return Keep(fd);
}

// Closes a recorded descriptor.
void CloseRecorded(int fd) {
  std::lock_guard<std::mutex> guard(gForkMutex);
  close(fd);
  Forget(fd);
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

// ---- Waits that take none of the caller's signals.
// A busy lock is waited for by a thread of the library's own, which sleeps in
// flock on an open file of the wait's own with every signal blocked, while
// the caller sleeps on a condition until its deadline. A caller whose
// deadline passes goes on without the lock; the thread then closes its file
// as soon as it has the lock, which gives it back: nothing is ever locked
// through a descriptor of a caller that no longer waits. A later wait for
// the same file (and mark) takes over a thread left behind, so a caller that
// keeps trying against a holder that does not end keeps one thread.

void *WaitThread(void *arg) {
  std::shared_ptr<PendingWait> w(std::move(*static_cast<std::shared_ptr<PendingWait> *>(arg)));
  delete static_cast<std::shared_ptr<PendingWait> *>(arg);
  int rc;
  while ((rc = flock(w->fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  const int error = errno;
  std::lock_guard<std::mutex> guard(gWaitMutex);
  if (!w->wanted) {
    CloseRecorded(w->fd);
    gWaits.erase(std::remove(gWaits.begin(), gWaits.end(), w), gWaits.end());
    return nullptr;
  }
  w->state = rc == 0 ? PendingWait::State::kTaken : PendingWait::State::kFailed;
  w->error = error;
  w->done.notify_all();
  return nullptr;
}

// Starts the thread of a wait with every signal blocked from its first
// instruction on, the caller's mask untouched.
bool StartWaitThread(const std::shared_ptr<PendingWait> &w) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  sigset_t all;
  sigfillset(&all);
  pthread_t thread;
  auto *arg = new std::shared_ptr<PendingWait>(w);
  const int rc = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) != 0 ||
                         pthread_attr_setsigmask_np(&attr, &all) != 0
                     ? EINVAL
                     : pthread_create(&thread, &attr, WaitThread, arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete arg;
    errno = rc;
    return false;
  }
  return true;
}

// Waits until the deadline for the lock of *fd, an open file handed to the
// wait. kTaken: *fd is an open file of that file holding its lock (the one
// handed over, or that of a wait taken over, the other one closed).
// Otherwise the wait keeps the file and *fd is -1 (kFailed with errno).
LockWait WaitForLock(int *fd, std::chrono::steady_clock::time_point deadline) {
  struct stat st;
  if (fstat(*fd, &st) != 0) {
    const int error = errno;
    CloseRecorded(*fd);
    *fd = -1;
    errno = error;
    return LockWait::kFailed;
  }
  const off_t mark = lseek(*fd, 0, SEEK_CUR);
  std::unique_lock<std::mutex> guard(gWaitMutex);
  std::shared_ptr<PendingWait> w;
  for (const auto &p : gWaits)
    if (!p->wanted && p->dev == st.st_dev && p->ino == st.st_ino && p->mark == mark) w = p;
  if (w) {
    w->wanted = true;
    CloseRecorded(*fd);
  } else {
    w = std::make_shared<PendingWait>();
    w->dev = st.st_dev;
    w->ino = st.st_ino;
    w->mark = mark;
    w->fd = *fd;
    gWaits.push_back(w);
    if (!StartWaitThread(w)) {
      const int error = errno;
      gWaits.pop_back();
      CloseRecorded(*fd);
      *fd = -1;
      errno = error;
      return LockWait::kFailed;
    }
  }
  *fd = -1;
  if (!w->done.wait_until(guard, deadline, [&] { return w->state != PendingWait::State::kWaiting; })) {
    w->wanted = false;
    return LockWait::kBusy;
  }
  gWaits.erase(std::remove(gWaits.begin(), gWaits.end(), w), gWaits.end());
  if (w->state == PendingWait::State::kFailed) {
    CloseRecorded(w->fd);
    errno = w->error;
    return LockWait::kFailed;
  }
  *fd = w->fd;
  return LockWait::kTaken;
}

// One attempt at the lock of an open file.
LockWait TryLock(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return LockWait::kTaken;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? LockWait::kBusy : LockWait::kFailed;
  }
}

// ---- The kernel's lock table.
// A lock of the table: the whole-file write lock a process holds on one
// file, and the last reading of the table that showed it.
struct HeldLock {
  long pid;
  dev_t dev;
  ino_t ino;
  int reading;
  bool operator<(const HeldLock &o) const { return std::tie(pid, dev, ino) < std::tie(o.pid, o.dev, o.ino); }
  bool operator==(const HeldLock &o) const { return pid == o.pid && dev == o.dev && ino == o.ino; }
};

// Reads a small file of /proc whole; false when it cannot be read.
bool ReadProcFile(const char *path, std::string *text) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  text->clear();
  char buf[16384];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) text->append(buf, static_cast<size_t>(n));
  close(fd);
  return n == 0;
}

// The lines of a small file of /proc, each handed to `take`.
template <typename Take>
bool EachProcLine(const std::string &path, Take take) {
  std::string text;
  if (!ReadProcFile(path.c_str(), &text)) return false;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    take(text.substr(at, end - at));
    at = end + 1;
  }
  return true;
}

// One line of the table, "ID: FLOCK  ADVISORY  WRITE PID MAJ:MIN:INODE START END": the
// exclusive whole-file lock of flock a process holds (a waiter's line, "ID: -> FLOCK ...",
// and every other kind are no such lock).
bool ParseLockLine(const char *at, const char *end, HeldLock *lock) {
  const auto word = [&](const char **begin, const char **stop) {
    while (at < end && *at == ' ') ++at;
    *begin = at;
    while (at < end && *at != ' ') ++at;
    *stop = at;
    return *begin < *stop;
  };
  const auto is = [](const char *b, const char *e, const char *text) {
    return static_cast<size_t>(e - b) == strlen(text) && memcmp(b, text, static_cast<size_t>(e - b)) == 0;
  };
  // A number of `base` filling [b, e), at most `most`.
  const auto number = [](const char *b, const char *e, int base, unsigned long long most, unsigned long long *out) {
    if (b == e) return false;
    unsigned long long v = 0;
    for (; b < e; ++b) {
      const int d = *b >= '0' && *b <= '9'   ? *b - '0'
                    : base == 16 && *b >= 'a' && *b <= 'f' ? *b - 'a' + 10
                    : base == 16 && *b >= 'A' && *b <= 'F' ? *b - 'A' + 10
                                                           : -1;
      if (d < 0 || v > (most - static_cast<unsigned>(d)) / static_cast<unsigned>(base)) return false;
      v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    *out = v;
    return true;
  };
  const char *b, *e;
  if (!word(&b, &e) || e[-1] != ':') return false;  // the line's number
  if (!word(&b, &e) || !is(b, e, "FLOCK")) return false;
  if (!word(&b, &e)) return false;  // ADVISORY or MANDATORY
  if (!word(&b, &e) || !is(b, e, "WRITE")) return false;
  unsigned long long pid = 0, major = 0, minor = 0, ino = 0;
  if (!word(&b, &e) || !number(b, e, 10, LONG_MAX, &pid)) return false;
  if (!word(&b, &e)) return false;
  const char *c1 = static_cast<const char *>(memchr(b, ':', static_cast<size_t>(e - b)));
  const char *c2 = c1 ? static_cast<const char *>(memchr(c1 + 1, ':', static_cast<size_t>(e - c1 - 1))) : nullptr;
  if (!c2 || !number(b, c1, 16, UINT_MAX, &major) || !number(c1 + 1, c2, 16, UINT_MAX, &minor) ||
      !number(c2 + 1, e, 10, ULONG_MAX, &ino))
    return false;
  *lock = {static_cast<long>(pid), makedev(static_cast<unsigned>(major), static_cast<unsigned>(minor)),
           static_cast<ino_t>(ino), 0};
  return true;
}

// The longest line the kernel writes in its lock table, with room to spare.
constexpr size_t kLongestLockLine = 512;

// One reading of the table: the exclusive whole-file locks of flock that
// processes hold, waiters left out, sorted. *whole when the reading is the
// table as it was at one moment: the kernel writes the table a page at a time,
// each page in one pass with the table held still, so a first read that ends
// more than a line short of a page is the whole table of one pass.
bool ReadLockTable(int reading, std::vector<HeldLock> *locks, bool *whole) {
  locks->clear();
  *whole = false;
  const int fd = open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::string text;
  char buf[16384];
  ssize_t n;
  bool first = true;
  while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
    if (n < 0) continue;
    text.append(buf, static_cast<size_t>(n));
    if (first && static_cast<size_t>(n) + kLongestLockLine < page) {
      *whole = true;
      n = 0;
      break;
    }
    first = false;
  }
  close(fd);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    HeldLock lock;
    if (ParseLockLine(text.data() + at, text.data() + end, &lock)) {
      lock.reading = reading;
      locks->push_back(lock);
    }
    at = end + 1;
  }
  std::sort(locks->begin(), locks->end());
  return n == 0;
}

// The kernel hands its lock table out a page at a time, each page as the
// table is at that read: a lock held all along can slip between two pages
// while others come and go. So a table longer than a page is read until two
// readings agree (a few at most), and every lock any reading showed is kept.
std::vector<HeldLock> KernelLocks() {
  std::vector<HeldLock> all, last, now;
  for (int reading = 0; reading < kMostLockTableReadings; ++reading) {
    bool whole = false;
    if (!ReadLockTable(reading, &now, &whole)) break;
    all.insert(all.end(), now.begin(), now.end());
    if (whole || (reading > 0 && now == last)) break;
    last.swap(now);
  }
  // The latest reading of each lock kept.
  std::stable_sort(all.begin(), all.end());
  std::vector<HeldLock> kept;
  for (const HeldLock &l : all) {
    if (!kept.empty() && kept.back() == l)
      kept.back().reading = l.reading;
    else
      kept.push_back(l);
  }
  return kept;
}

// The process that holds the lock of an open file (the one seen last when
// the table changed hands while it was read), or 0.
long HolderOf(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return 0;
  long pid = 0;
  int seen = -1;
  for (const HeldLock &l : KernelLocks())
    if (l.dev == st.st_dev && l.ino == st.st_ino && l.pid > 0 && l.reading > seen) {
      pid = l.pid;
      seen = l.reading;
    }
  return pid;
}

// This process's number as /proc shows it (it may be of another PID
// namespace than the process's own).
long SelfInProc() {
  char link[32];
  const ssize_t n = readlink("/proc/self", link, sizeof link - 1);
  if (n <= 0) return getpid();
  link[n] = '\0';
  return strtol(link, nullptr, 10);
}

// A process runs as this process's user (its effective user, which another
// user cannot take on): only such a process can hold a lock of ours.
bool RunsAsMe(const std::string &proc) {
  long effective = -1;
  EachProcLine(proc + "/status", [&](const std::string &line) {
    unsigned long real, eff;
    if (sscanf(line.c_str(), "Uid: %lu %lu", &real, &eff) == 2) effective = static_cast<long>(eff);
  });
  return effective == static_cast<long>(geteuid());
}

// The open file behind a descriptor of another process is open for reading
// and writing, stands at the mark and holds its lock: its fdinfo, read whole
// (one reading of one open file).
bool MarkedAndLocked(const std::string &fdinfo, off_t mark) {
  long long pos = -1;
  unsigned long flags = 0;
  bool locked = false;
  EachProcLine(fdinfo, [&](const std::string &line) {
    if (line.compare(0, 4, "pos:") == 0) pos = strtoll(line.c_str() + 4, nullptr, 10);
    if (line.compare(0, 6, "flags:") == 0) flags = strtoul(line.c_str() + 6, nullptr, 8);
    if (line.compare(0, 5, "lock:") == 0 && line.find(" FLOCK ") != std::string::npos &&
        line.find(" WRITE ") != std::string::npos)
      locked = true;
  });
  return locked && (flags & O_ACCMODE) == O_RDWR && pos == static_cast<long long>(mark);
}

// Waits until no other process in view holds the lock of this name on
// another file than `mine` (the file at the name, which this process holds):
// a process whose file was taken from under it (moved, removed, copied or
// renamed over, hidden by what was mounted over its folder) still holds the
// lock until it ends or gives it back. Such a holder is known by its open
// file: a descriptor at this name's mark holding the kernel's lock. kBusy
// with the holder in *holder when one keeps it past the deadline. A holder
// whose file is the one at the name now (it took the lock there after this
// process did) is not waited for: this process lets go and takes the lock
// again, at the name. kFailed (errno set, the holder in *holder) when such
// a holder cannot be waited for.
LockWait WaitOutEarlierHolders(const std::string &path, int mine, std::chrono::steady_clock::time_point deadline,
                               long *holder) {
  struct stat own;
  if (fstat(mine, &own) != 0) return LockWait::kTaken;
  const off_t mark = lseek(mine, 0, SEEK_CUR);
  std::vector<HeldLock> locks = KernelLocks();
  const long self = SelfInProc();
  locks.erase(std::remove_if(locks.begin(), locks.end(),
                             [&](const HeldLock &l) {
                               return l.pid <= 0 || l.pid == self || (l.dev == own.st_dev && l.ino == own.st_ino);
                             }),
              locks.end());
  if (locks.empty()) return LockWait::kTaken;
  struct stat myNamespace, folder;
  const bool namespaces = stat("/proc/self/ns/mnt", &myNamespace) == 0;
  const bool named = lstat(kLockFolder, &folder) == 0;
  for (size_t at = 0; at < locks.size();) {
    const long pid = locks[at].pid;
    size_t end = at;
    while (end < locks.size() && locks[end].pid == pid) ++end;
    const auto first = locks.begin() + static_cast<long>(at), last = locks.begin() + static_cast<long>(end);
    at = end;
    const std::string proc = "/proc/" + std::to_string(pid);
    // Only a process of ours can hold a lock of ours; and nothing is looked
    // up in another user's view of the files (what they mounted there could
    // keep a look waiting).
    if (!RunsAsMe(proc)) continue;
    // A process of another mount namespace may have a /run of its own: it
    // is seen only when the lock folder it sees at the name is this one.
    struct stat theirs;
    const bool sameNamespace =
        namespaces && stat((proc + "/ns/mnt").c_str(), &theirs) == 0 && SameFile(myNamespace, theirs);
    if (!sameNamespace &&
        !(named && stat((proc + "/root" + kLockFolder).c_str(), &theirs) == 0 && SameFile(folder, theirs)))
      continue;
    DIR *dir = opendir((proc + "/fd").c_str());
    if (!dir) continue;
    while (struct dirent *e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      struct stat st;
      if (fstatat(dirfd(dir), e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
      if (std::none_of(first, last, [&](const HeldLock &l) { return l.dev == st.st_dev && l.ino == st.st_ino; }))
        continue;
      if (!MarkedAndLocked(proc + "/fdinfo/" + e->d_name, mark)) continue;
      struct stat now;
      if (lstat(path.c_str(), &now) == 0 && SameFile(now, st)) continue;
      // Its file, opened again through the holder's descriptor: waited for
      // as the lock at the name would be. A descriptor closed or opened
      // again meanwhile is of no holder any more.
      int fd = OpenAgain(proc + "/fd/" + e->d_name, st, O_RDONLY);
      if (fd < 0 && (errno == ENOENT || errno == ESTALE)) continue;
      const LockWait wait = fd < 0 ? LockWait::kFailed
                            : std::chrono::steady_clock::now() >= deadline ? TryLock(fd)
                                                                            : WaitForLock(&fd, deadline);
      const int error = errno;
      if (fd >= 0) CloseRecorded(fd);
      if (wait != LockWait::kTaken) {
        closedir(dir);
        *holder = pid;
        errno = error;
        return wait;
      }
    }
    closedir(dir);
  }
  return LockWait::kTaken;
}

// FNV-1a of a text, 32 or 64 bits wide.
template <typename Word>
Word Fnv(const std::string &text) {
  Word h = sizeof(Word) == 8 ? static_cast<Word>(14695981039346656037ull) : static_cast<Word>(2166136261u);
  const Word prime = sizeof(Word) == 8 ? static_cast<Word>(1099511628211ull) : static_cast<Word>(16777619u);
  for (unsigned char c : text) {
    h ^= c;
    h *= prime;
  }
  return h;
}

// ---- Anchors.
// Every holder of a lock also holds the lock's anchor: a stream socket of
// the abstract namespace named after the lock, bound and listening from
// right after the lock is had until right before it is given back. The
// kernel lets one socket at a time have a name and closes it with its
// holder, however that ends; and nothing of it lies in the lock folder, so
// whatever is done to the files there leaves it where it is. A taker that
// finds the anchor held by a process of this program's user (the
// credentials of a connection to it) waits until that process closes it:
// an earlier holder whose file was taken from under it. Seen are the
// processes of this network namespace. Another user can bind any name of
// the abstract namespace: an anchor of another user's is nobody's lock, and
// the earlier holders are then looked for in the kernel's lock table (as
// also when no socket can be made).

socklen_t AnchorAddress(const std::string &name, sockaddr_un *address) {
  const std::string anchor = LockAnchorName(name);
  memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  memcpy(address->sun_path + 1, anchor.data(), anchor.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + anchor.size());
}

// A new socket of this process's own, recorded for forks; -1 when none.
int NewSocket(int flags) {
  std::lock_guard<std::mutex> guard(gForkMutex);
  const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
  return s < 0 ? -1 : Keep(s);
}

// Closes the anchor of a lock's descriptor, if it holds one.
void DropAnchor(int fd) {
  std::lock_guard<std::mutex> guard(gForkMutex);
  const auto it = gAnchors.find(fd);
  if (it == gAnchors.end()) return;
  close(it->second);
  Forget(it->second);
  gAnchors.erase(it);
}

// Waits until the anchor a probe is connected to is closed (it never sends
// anything: any event is its end), or the deadline passes.
LockWait WaitForHangUp(int probe, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    const long long left =
        now >= deadline ? 0 : std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    pollfd p = {probe, POLLIN | POLLRDHUP, 0};
    const int n = poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
    if (n > 0) return LockWait::kTaken;
    if (n < 0 && errno != EINTR) return LockWait::kFailed;
    if (n == 0 && left == 0) return LockWait::kBusy;
  }
}

// Holds the anchor of the lock of that name for `fd`, which holds the lock
// of the file at the name (`path`), first waiting until the deadline for a
// process of ours that holds it. Where the anchor cannot be had, the
// kernel's lock table tells the earlier holders (WaitOutEarlierHolders),
// and the lock is held without one. kBusy with the holder in *holder when
// one keeps it past the deadline; kFailed (errno set) when it cannot be
// waited for. *atOnce when the anchor was had at the first try (nobody held
// it meanwhile, so the file at the name is still the one taken).
LockWait HoldAnchor(const std::string &name, const std::string &path, int fd,
                    std::chrono::steady_clock::time_point deadline, long *holder, bool *atOnce) {
  sockaddr_un address;
  const socklen_t length = AnchorAddress(name, &address);
  const auto *at = reinterpret_cast<const sockaddr *>(&address);
  *atOnce = false;
  for (int tries = 0, round = 0;; ++round) {
    const int anchor = NewSocket(0);
    if (anchor < 0) break;
    if (bind(anchor, at, length) == 0 && listen(anchor, SOMAXCONN) == 0) {
      std::lock_guard<std::mutex> guard(gForkMutex);
      gAnchors[fd] = anchor;
      *atOnce = round == 0;
      return LockWait::kTaken;
    }
    const int error = errno;
    CloseRecorded(anchor);
    if (error != EADDRINUSE) break;
    const int probe = NewSocket(SOCK_NONBLOCK);
    if (probe < 0) break;
    ucred peer = {};
    socklen_t size = sizeof peer;
    if (connect(probe, at, length) != 0 || getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
      const int why = errno;
      CloseRecorded(probe);
      // Given back meanwhile, or not listening yet: tried again, a few
      // times. A queue of connections full tells nothing of whose the
      // anchor is (anyone may connect to one): the lock table tells.
      if (why == ECONNREFUSED && ++tries < kMostAnchorTries) {
        usleep(100);
        continue;
      }
      break;
    }
    if (peer.uid != geteuid()) {
      CloseRecorded(probe);
      break;
    }
    const LockWait wait = WaitForHangUp(probe, deadline);
    const int why = errno;
    CloseRecorded(probe);
    if (wait != LockWait::kTaken) {
      *holder = peer.pid;
      errno = why;
      return wait;
    }
    tries = 0;
  }
  return WaitOutEarlierHolders(path, fd, deadline, holder);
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

// Between 2 and 4 GiB: within what any file system allows a file, and far
// from where a descriptor of anything else that is locked stands.
off_t LockMark(const std::string &name) {
  return static_cast<off_t>(0x80000000u | (Fnv<uint32_t>(name) & 0x7FFFFFFFu));
}

std::string LockAnchorName(const std::string &name) {
  const std::string path = std::string(kLockFolder) + "/" + name;
  if (path.size() < sizeof(sockaddr_un::sun_path)) return path;
  char digest[24];
  snprintf(digest, sizeof digest, "/#%016llx", static_cast<unsigned long long>(Fnv<uint64_t>(path)));
  return std::string(kLockFolder) + digest;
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
  DropAnchor(fd);
  CloseRecorded(fd);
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
  const auto cannotOpen = [&] {
    Say(*why);
    return fail(LockWait::kFailed);
  };
  bool again = false;
  for (;;) {
    if (*fd < 0 || again) {
      const int fresh = Open(name, path, again, why);
      if (fresh < 0) return cannotOpen();
      if (*fd < 0)
        *fd = fresh;
      else
        Replace(*fd, fresh);
    }
    LockWait wait = TryLock(*fd);
    if (wait == LockWait::kBusy && std::chrono::steady_clock::now() < deadline) {
      // Waited for on an open file of the wait's own, of the file at the
      // name now; a file replaced meanwhile is tried first.
      int fresh = Open(name, path, false, why);
      if (fresh < 0) return cannotOpen();
      struct stat mine, theirs;
      if (fstat(*fd, &mine) != 0 || fstat(fresh, &theirs) != 0 || !SameFile(mine, theirs)) {
        Replace(*fd, fresh);
        continue;
      }
      wait = WaitForLock(&fresh, deadline);
      if (wait == LockWait::kTaken) Replace(*fd, fresh);
    }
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
      // Whoever still holds this lock on an earlier file of the name is
      // waited out first, whatever the file at the name holds.
      long holder = 0;
      bool atOnce = false;
      const LockWait earlier = HoldAnchor(name, path, *fd, deadline, &holder, &atOnce);
      if (earlier != LockWait::kTaken) {
        const int error = errno;
        GiveLockFile(*fd);
        if (earlier == LockWait::kFailed) {
          *why = Failed(path, "an earlier holder (process " + std::to_string(holder) + ") could not be waited for", error);
          Say(*why);
        } else {
          SayLockHeld(name, holder);
        }
        return fail(earlier);
      }
      if (atOnce || IsAtName(*fd, path, &mine)) return LockWait::kTaken;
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
  DropAnchor(fd);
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
