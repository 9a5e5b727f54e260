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
#include <utility>
#include <vector>

#include "core/FixedNames.h"
#include "core/HexDigits.h"

namespace hbacore {

namespace {

constexpr uint32_t kMostWaitSeconds = 86400;
constexpr size_t kMostNameCharacters = 64;
// A lock's place among the marks of an inode: a region at a digest of the
// lock's key, in which a holder's mark stands at the holder's process id (at
// most 2^22, the largest pid_max, so the regions of different keys never
// meet).
constexpr int kPidBits = 22;
constexpr off_t kRegionBytes = static_cast<off_t>(1) << kPidBits;
// Marks looked at in one region at most: only root's processes can set one.
constexpr size_t kMostMarks = 4096;
// Open files of one marked process looked at between two looks at the clock.
constexpr size_t kFilesBetweenClockLooks = 256;
// The kernel's lock table is read to name a holder that set no mark for at
// most this much processor time (its reading costs the square of its length
// and another account may make it long), and four times as long in all.
constexpr long kLockTableNanoseconds = 250 * 1000 * 1000;

// ---- No lock descriptor reaches a forked child.
// Every lock descriptor, and every descriptor a mark stands on (the lock
// folder, the marks file), is recorded here while gForkMutex is held from
// before it is opened; fork takes the mutex first, so a child has either no
// copy of a descriptor or a recorded one, which it closes.
// (Neither these nor the waits below are ever destroyed: a thread of a wait
// may still use them while the process exits.)
std::mutex &gForkMutex = *new std::mutex;
std::vector<int> &gLockFds = *new std::vector<int>;
// The lock folder each lock descriptor was opened in (its folder's
// descriptor): an earlier holder of another mount namespace is waited for
// only when it sees that folder.
std::map<int, int> &gOpenedIn = *new std::map<int, int>;

// A mark: a byte of an inode's locks, through this process's open file of it.
struct Mark {
  int fd;
  off_t at;
  bool operator<(const Mark &o) const { return fd != o.fd ? fd < o.fd : at < o.at; }
};
// A hold this process has marked: the lock's name, its marks and where their
// regions start.
struct Hold {
  std::string name;
  std::vector<Mark> marks;
  std::vector<Mark> regions;
};
// The holds of this process by lock descriptor, and how many of them stand
// on each mark (holds of one lock on two files, the second waiting for the
// first, share a mark).
std::map<int, Hold> &gHolds = *new std::map<int, Hold>;
std::map<Mark, int> &gMarkUses = *new std::map<Mark, int>;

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

// A file the holds are marked in, as this process has it open.
struct MarksFile {
  const char *path;
  bool shared;      // in a folder others may write to (else in /run, root's alone)
  int fd = -1;      // recorded for forks
  bool none = false;  // none could be had: not tried again
};
// The lock folder and the marks files this process has open (all recorded
// for forks), guarded by gFolderMutex; taken before gForkMutex.
std::mutex &gFolderMutex = *new std::mutex;
int gFolder = -1;
const std::string &gRunMarksPath = *new std::string(std::string(kLockFolder) + ".marks");
MarksFile gRunMarks = {gRunMarksPath.c_str(), false};
MarksFile gHostMarks = {kMarksFile, true};

void ForkPrepare() {
  gWaitMutex.lock();
  gFolderMutex.lock();
  gForkMutex.lock();
}
void ForkParent() {
  gForkMutex.unlock();
  gFolderMutex.unlock();
  gWaitMutex.unlock();
}
// The child has none of the waiting threads nor their callers, and holds
// nothing: its copies of the lock files and of what the marks stand on are
// closed (the parent's locks and marks stay the parent's), and its waits are
// put aside, never destroyed (a condition with waiters of the parent's
// cannot be).
void ForkChild() {
  for (int fd : gLockFds) close(fd);
  gLockFds.clear();
  gOpenedIn.clear();
  gHolds.clear();
  gMarkUses.clear();
  gFolder = -1;
  for (MarksFile *m : {&gRunMarks, &gHostMarks}) {
    m->fd = -1;
    m->none = false;
  }
  gForgotten.insert(gForgotten.end(), gWaits.begin(), gWaits.end());
  gWaits.clear();
  gForkMutex.unlock();
  gFolderMutex.unlock();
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
void Forget(int fd) {
  gLockFds.erase(std::remove(gLockFds.begin(), gLockFds.end(), fd), gLockFds.end());
  gOpenedIn.erase(fd);
}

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

// Closes a recorded descriptor.
void CloseRecorded(int fd) {
  std::lock_guard<std::mutex> guard(gForkMutex);
  close(fd);
  Forget(fd);
}

// The lock folder, opened once per process (again when `recheck` finds
// another folder at its name); -1 with *why. A folder given up on stays
// open: another thread may still be using it, and holds may be marked in it.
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
  int fd;
  int error;
  {
    std::lock_guard<std::mutex> fork(gForkMutex);
    fd = open(kLockFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    error = errno;
    if (fd >= 0) fd = Keep(fd);
  }
  if (fd < 0) {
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
    CloseRecorded(fd);
    *why = Failed(kLockFolder, "the lock folder is not this program's user's own", EPERM);
    return -1;
  }
  if ((st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0) {
    error = errno;
    CloseRecorded(fd);
    *why = Failed(kLockFolder, "the lock folder could not be made private", error);
    return -1;
  }
  gFolder = fd;
  return fd;
}

// An open lock file (or marks file: `what`) is of use: a regular file of
// ours with one name, mode 0600 whatever the umask took.
bool Usable(int fd, const std::string &path, std::string *why, const char *what = "the lock file") {
  const std::string file = what;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *why = Failed(path, file + " cannot be examined", errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = Failed(path, file + " is not a regular file", EPERM);
    return false;
  }
  if (st.st_uid != geteuid()) {
    *why = Failed(path, file + " belongs to user " + std::to_string(st.st_uid) + ", not to this program's user", EPERM);
    return false;
  }
  if (st.st_nlink != 1) {
    *why = Failed(path, file + " has " + std::to_string(st.st_nlink) + " names", EPERM);
    return false;
  }
  if ((st.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0) {
    *why = Failed(path, file + " could not be made private", errno);
    return false;
  }
  return true;
}

// The host's marks file's folder: a folder (no link) of root's, which
// others may write only with the sticky bit set (so that nobody but root
// can move or remove what root put there).
bool SharedFolderIsSafe(const char *path, std::string *why) {
  std::string folder = path;
  folder.erase(folder.rfind('/'));
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0) {
    *why = Failed(folder, "cannot be examined", errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode) || (st.st_uid != 0 && st.st_uid != geteuid()) ||
      ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX))) {
    *why = Failed(folder, "is no folder of root's that others may not change", EPERM);
    return false;
  }
  return true;
}

// Opens a marks file (its descriptor not yet recorded) with gForkMutex
// held: the host's, in /dev/shm, as a file at a fixed name in a folder
// others may write to (another account's entry set aside, ours made); the
// one beside the lock folder in /run, root's alone (its parent checked with
// the lock folder), only as a file of ours, anything else there left as it
// is (only root can have put it there). -1 with *why.
int OpenMarksFile(const MarksFile &m, std::string *why) {
  if (m.shared) {
    if (!SharedFolderIsSafe(m.path, why)) return -1;
    const int fd = CoreOpenOwnFixedFile(m.path, O_RDONLY);
    if (fd < 0) *why = Failed(m.path, "the locks' marks file could not be had", errno);
    return fd;
  }
  if (!ParentIsSafe(why)) return -1;
  int fd = open(m.path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) fd = open(m.path, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) fd = open(m.path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = Failed(m.path, "the locks' marks file could not be opened", errno);
    return -1;
  }
  if (!Usable(fd, m.path, why, "the locks' marks file")) {
    close(fd);
    return -1;
  }
  return fd;
}

// A marks file: the one at its name, opened once and again when another
// file is at the name; -1 when none can be had (said once, and not tried
// again by this process). A file given up on stays open: holds may be
// marked in it.
int MarksOf(MarksFile &m) {
  std::lock_guard<std::mutex> guard(gFolderMutex);
  if (m.none) return -1;
  if (m.fd >= 0) {
    struct stat mine, there;
    if (fstat(m.fd, &mine) == 0 && lstat(m.path, &there) == 0 && SameFile(mine, there)) return m.fd;
    m.fd = -1;
  }
  std::string why;
  int fd;
  {
    std::lock_guard<std::mutex> fork(gForkMutex);
    fd = OpenMarksFile(m, &why);
    if (fd >= 0) {
      fd = Keep(fd);
      if (fd < 0) why = Failed(m.path, "the locks' marks file could not be kept open", errno);
    }
  }
  if (fd >= 0) return m.fd = fd;
  Say(why + (m.shared ? "; the earlier holders of a lock are looked for beside its folder only"
                      : "; the earlier holders of a lock are looked for in this mount namespace only"));
  m.none = true;
  return -1;
}

// Opens the lock file at the name (made when missing) at the name's mark,
// recorded for forks with the folder it lies in; -1 with *why.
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
  if (fd < 0)
    *why = Failed(path, "the lock file could not be kept open", errno);
  else
    gOpenedIn[fd] = folder;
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

// Puts the file of `fresh` at the number of `fd` (whose file, and any lock
// on it, is let go) and closes `fresh`.
void Replace(int fd, int fresh) {
  std::lock_guard<std::mutex> guard(gForkMutex);
  dup3(fresh, fd, O_CLOEXEC);
  close(fresh);
  const auto in = gOpenedIn.find(fresh);
  if (in != gOpenedIn.end()) gOpenedIn[fd] = in->second;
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

// ---- Reading /proc.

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

// ---- Marks.
// A holder marks its hold in the host's marks file, at the region of the
// lock's name in its mount namespace, and in the marks file beside the lock
// folder, at the region of the lock's name (see LockFiles.h). Its marks are
// read locks (of its open files of those files) of one byte each, at the
// region's start plus its process id, so that a look at the region with
// F_OFD_GETLK tells who holds marks there; the kernel drops them with their
// open file, however the holder ends.

// The region of a key: 40 bits of its digest above the process id's bits.
off_t RegionOf(const std::string &key) {
  return static_cast<off_t>((Fnv<uint64_t>(key) & ((1ull << 40) - 1)) << kPidBits);
}

// This process's mount namespace as a key ("" when /proc does not tell).
std::string MountNamespace() {
  struct stat st;
  if (stat("/proc/self/ns/mnt", &st) != 0) return "";
  return std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev)) + ":" + std::to_string(st.st_ino);
}

// The regions of the lock of that name in the marks files this process can
// have: the host's (its mount namespace's region), then the one beside the
// lock folder.
std::vector<Mark> RegionsOf(const std::string &name) {
  std::vector<Mark> regions;
  const int host = MarksOf(gHostMarks);
  if (host >= 0) regions.push_back({host, RegionOf(name + "\n" + MountNamespace())});
  const int run = MarksOf(gRunMarks);
  if (run >= 0) regions.push_back({run, RegionOf(name)});
  return regions;
}

// Marks the hold of the lock of that name through `lock` (which holds it at
// the name), in the order of RegionsOf. False (errno set) when a mark cannot
// be set; nothing is marked then.
bool MarkHold(int lock, const std::string &name) {
  std::vector<Mark> regions = RegionsOf(name);
  const off_t self = SelfInProc();
  std::lock_guard<std::mutex> guard(gForkMutex);
  if (self <= 0 || self >= kRegionBytes) {
    errno = EINVAL;
    return false;
  }
  Hold hold;
  hold.name = name;
  hold.regions = std::move(regions);
  for (const Mark &region : hold.regions) {
    const Mark mark = {region.fd, region.at + self};
    if (gMarkUses[mark]++ == 0) {
      struct flock l = {};
      l.l_type = F_RDLCK;
      l.l_whence = SEEK_SET;
      l.l_start = mark.at;
      l.l_len = 1;
      if (fcntl(mark.fd, F_OFD_SETLK, &l) != 0) {
        const int error = errno;
        gMarkUses.erase(mark);
        for (const Mark &set : hold.marks) {
          if (--gMarkUses[set] > 0) continue;
          gMarkUses.erase(set);
          l.l_type = F_UNLCK;
          l.l_start = set.at;
          fcntl(set.fd, F_OFD_SETLK, &l);
        }
        errno = error;
        return false;
      }
    }
    hold.marks.push_back(mark);
  }
  gHolds[lock] = hold;
  return true;
}

// Takes the marks of the hold of `lock` away, if it has any.
void DropMarks(int lock) {
  std::lock_guard<std::mutex> guard(gForkMutex);
  const auto it = gHolds.find(lock);
  if (it == gHolds.end()) return;
  for (const Mark &mark : it->second.marks) {
    if (--gMarkUses[mark] > 0) continue;
    gMarkUses.erase(mark);
    struct flock l = {};
    l.l_type = F_UNLCK;
    l.l_whence = SEEK_SET;
    l.l_start = mark.at;
    l.l_len = 1;
    fcntl(mark.fd, F_OFD_SETLK, &l);
  }
  gHolds.erase(it);
}

// The process ids whose marks stand in a region of an inode (looked at
// through `fd`, an open file of this process's, whose own marks do not
// count): one F_OFD_GETLK per mark and per gap. False (errno set) when the
// inode cannot be asked.
bool MarksIn(const Mark &region, std::vector<long> *pids) {
  std::vector<std::pair<off_t, off_t>> spans = {{region.at, region.at + kRegionBytes}};
  size_t looks = 0;
  while (!spans.empty() && looks++ < 2 * kMostMarks + 1) {
    const std::pair<off_t, off_t> span = spans.back();
    spans.pop_back();
    if (span.first >= span.second) continue;
    struct flock l = {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = span.first;
    l.l_len = span.second - span.first;
    if (fcntl(region.fd, F_OFD_GETLK, &l) != 0) return false;
    if (l.l_type == F_UNLCK) continue;
    const off_t from = std::max<off_t>(l.l_start, span.first);
    const off_t to = l.l_len == 0 ? span.second : std::min<off_t>(l.l_start + l.l_len, span.second);
    if (to <= from) continue;
    // A lock of another length is nobody's mark (only root could have put
    // it there): what lies beside it is looked at all the same.
    if (to == from + 1 && pids->size() < kMostMarks) pids->push_back(static_cast<long>(from - region.at));
    spans.push_back({span.first, from});
    spans.push_back({to, span.second});
  }
  return true;
}

// Who else holds marks of the lock of `lock`'s hold: the processes of the
// marks in its regions, and this process when another of its holds is of
// the same lock. False (errno set) when a region cannot be looked at.
bool OthersMarks(int lock, std::vector<long> *pids) {
  std::vector<Mark> regions;
  bool here = false;
  {
    std::lock_guard<std::mutex> guard(gForkMutex);
    const auto it = gHolds.find(lock);
    if (it == gHolds.end()) return true;
    regions = it->second.regions;
    for (const auto &other : gHolds) here = here || (other.first != lock && other.second.name == it->second.name);
  }
  for (const Mark &region : regions)
    if (!MarksIn(region, pids)) return false;
  if (here) pids->push_back(SelfInProc());
  std::sort(pids->begin(), pids->end());
  pids->erase(std::unique(pids->begin(), pids->end()), pids->end());
  return true;
}

// ---- Earlier holders.

// What became of a process whose mark was found.
enum class Outcome {
  kPassed,  // it holds this lock on no other file than the one at the name
  kWaited,  // it held it on another file, and gave it back
  kBusy,    // it kept it past the deadline (errno set)
  kFailed,  // it cannot be waited for (errno set)
};

// A process (its /proc folder) is of this process's mount namespace, or
// sees at the lock folder's name the folder `folder` (a process of another
// mount namespace may have a /run of its own, and then never meets this
// one).
bool SharesLockFolder(const std::string &proc, const struct stat &folder) {
  struct stat mine, theirs;
  if (stat("/proc/self/ns/mnt", &mine) == 0 && stat((proc + "/ns/mnt").c_str(), &theirs) == 0 &&
      SameFile(mine, theirs))
    return true;
  return stat((proc + "/root" + kLockFolder).c_str(), &theirs) == 0 && SameFile(folder, theirs);
}

// Waits until the process `pid` holds the lock of this name (a descriptor
// at `mark` holding the kernel's lock) on no other file than the one at the
// name, or the deadline passes. Only a process of ours can hold a lock of
// ours, and nothing is looked up in another user's view of the files (what
// they mounted there could keep a look waiting); a process that does not
// share the lock folder `folder` is passed by. `skip` is a descriptor of
// this process not to look at (the taker's own).
Outcome WaitOutProcess(long pid, off_t mark, const std::string &path, const struct stat &folder, int skip,
                       std::chrono::steady_clock::time_point deadline) {
  const std::string proc = "/proc/" + std::to_string(pid);
  if (!RunsAsMe(proc) || !SharesLockFolder(proc, folder)) return Outcome::kPassed;
  DIR *dir = opendir((proc + "/fd").c_str());
  if (!dir) return Outcome::kPassed;
  const bool self = pid == SelfInProc();
  Outcome outcome = Outcome::kPassed;
  size_t seen = 0;
  while (struct dirent *e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    if (self && atoi(e->d_name) == skip) continue;
    // A process with many open files is looked at within the bound.
    if (++seen % kFilesBetweenClockLooks == 0 && std::chrono::steady_clock::now() >= deadline) {
      outcome = Outcome::kBusy;
      errno = EWOULDBLOCK;
      break;
    }
    struct stat st;
    if (fstatat(dirfd(dir), e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    if (!MarkedAndLocked(proc + "/fdinfo/" + e->d_name, mark)) continue;
    struct stat now;
    if (lstat(path.c_str(), &now) == 0 && SameFile(now, st)) continue;
    // Its file, opened again through the holder's descriptor: waited for as
    // the lock at the name would be. A descriptor closed or opened again
    // meanwhile is of no holder any more.
    int fd = OpenAgain(proc + "/fd/" + e->d_name, st, O_RDONLY);
    if (fd < 0 && (errno == ENOENT || errno == ESTALE)) continue;
    const LockWait wait = fd < 0                                          ? LockWait::kFailed
                          : std::chrono::steady_clock::now() >= deadline ? TryLock(fd)
                                                                          : WaitForLock(&fd, deadline);
    const int error = errno;
    if (fd >= 0) CloseRecorded(fd);
    if (wait != LockWait::kTaken) {
      outcome = wait == LockWait::kBusy ? Outcome::kBusy : Outcome::kFailed;
      errno = error;
      break;
    }
    outcome = Outcome::kWaited;
  }
  const int error = errno;
  closedir(dir);
  errno = error;
  return outcome;
}

// What the look at the earlier holders of a lock found.
enum class Earlier {
  kNone,    // none holds it any more
  kMoved,   // the taker's file is not the one at the name any more
  kBusy,    // one keeps it past the deadline (errno set)
  kFailed,  // one cannot be waited for, or the marks cannot be read (errno set)
};

// Waits until no other process in view holds the lock of this name on
// another file than `mine` (the file at the name, whose hold this process
// has marked): a process whose file was taken from under it (moved,
// removed, copied or renamed over, hidden by what was mounted over its
// folder or over /run) still holds the lock until it ends or gives it back.
// Such a holder is known by its marks, which tell its process, and by its
// open file: a descriptor at this name's mark holding the kernel's lock.
// One whose file is the one at the name now (it took the lock there after
// this process did) is not waited for: this process lets go (kMoved) and
// takes the lock again, at the name. The holder is in *holder when one
// keeps it past the deadline or cannot be waited for.
Earlier WaitOutEarlierHolders(const std::string &path, int mine, std::chrono::steady_clock::time_point deadline,
                              long *holder) {
  const off_t mark = lseek(mine, 0, SEEK_CUR);
  // The folder the lock was taken in.
  struct stat folder = {};
  {
    std::lock_guard<std::mutex> guard(gForkMutex);
    const auto in = gOpenedIn.find(mine);
    if (in == gOpenedIn.end() || fstat(in->second, &folder) != 0) {
      *holder = 0;
      errno = EBADF;
      return Earlier::kFailed;
    }
  }
  std::set<long> passed;
  for (;;) {
    std::vector<long> pids;
    if (!OthersMarks(mine, &pids)) {
      *holder = 0;
      return Earlier::kFailed;
    }
    bool left = false;
    for (long pid : pids) {
      if (passed.count(pid)) continue;
      left = true;
      struct stat at;
      if (!IsAtName(mine, path, &at)) return Earlier::kMoved;
      const Outcome outcome = WaitOutProcess(pid, mark, path, folder, mine, deadline);
      if (outcome == Outcome::kBusy || outcome == Outcome::kFailed) {
        *holder = pid;
        return outcome == Outcome::kBusy ? Earlier::kBusy : Earlier::kFailed;
      }
      // A process whose mark stays with no other file of the lock held (of
      // another PID namespace: its id is another process's here) is passed
      // by; one waited out is looked at again.
      if (outcome == Outcome::kPassed) passed.insert(pid);
    }
    if (!left) return Earlier::kNone;
  }
}

// ---- Naming the holder of a busy lock.

// `pid` holds the lock of this name on the file `st`.
bool HoldsFile(long pid, off_t mark, const struct stat &st) {
  const std::string proc = "/proc/" + std::to_string(pid);
  if (!RunsAsMe(proc)) return false;
  DIR *dir = opendir((proc + "/fd").c_str());
  if (!dir) return false;
  bool holds = false;
  size_t seen = 0;
  while (struct dirent *e = readdir(dir)) {
    if (++seen > 64 * kFilesBetweenClockLooks) break;
    if (e->d_name[0] == '.') continue;
    struct stat fd;
    if (fstatat(dirfd(dir), e->d_name, &fd, 0) == 0 && SameFile(fd, st) &&
        MarkedAndLocked(proc + "/fdinfo/" + e->d_name, mark)) {
      holds = true;
      break;
    }
  }
  closedir(dir);
  return holds;
}

// One line of the kernel's lock table, "ID: FLOCK  ADVISORY  WRITE PID
// MAJ:MIN:INODE START END": the exclusive whole-file lock of flock a process
// holds (a waiter's line, "ID: -> FLOCK ...", and every other kind are no
// such lock): its process, device and inode.
struct TableLock {
  long pid;
  dev_t dev;
  ino_t ino;
};
bool ParseLockLine(const char *at, const char *end, TableLock *lock) {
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
      int d = HexDigitValue(*b);
      if (d >= base) d = -1;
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
           static_cast<ino_t>(ino)};
  return true;
}

// The longest line the kernel writes in its lock table, with room to spare.
constexpr size_t kLongestLockLine = 512;

// The processor time this thread has used.
long long ThreadNanoseconds() {
  struct timespec ts = {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000ll + ts.tv_nsec;
}

// The process that holds the kernel's lock of the file `st` as the kernel's
// lock table tells: the table parsed as it is read, once, up to that lock's
// line. 0 when it is not there; -1 when the table was not read to its end
// within its bound.
long TableHolder(const struct stat &st) {
  const int fd = open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const long long cpu = ThreadNanoseconds();
  const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(4 * kLockTableNanoseconds);
  char buf[16384 + kLongestLockLine];
  size_t kept = 0;  // the start of a line the last read cut
  long pid = 0;
  for (;;) {
    const ssize_t n = read(fd, buf + kept, sizeof buf - kept);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const char *at = buf, *end = buf + kept + n;
    for (const char *nl; (nl = static_cast<const char *>(memchr(at, '\n', static_cast<size_t>(end - at))));
         at = nl + 1) {
      TableLock lock;
      if (ParseLockLine(at, nl, &lock) && lock.pid > 0 && lock.dev == st.st_dev && lock.ino == st.st_ino) {
        pid = lock.pid;
        break;
      }
    }
    if (pid != 0) break;
    kept = static_cast<size_t>(end - at);
    if (kept > kLongestLockLine) kept = 0;  // no line of the table: dropped
    memmove(buf, at, kept);
    if (ThreadNanoseconds() - cpu > kLockTableNanoseconds || std::chrono::steady_clock::now() > until) {
      pid = -1;
      break;
    }
  }
  close(fd);
  return pid;
}

// The process that holds the lock of this name on the file of `fd` (the
// file at the name): one whose marks stand in the regions of the lock in
// beside this folder and in this mount namespace and whose marked descriptor is of
// that file; else as the kernel's lock table tells (for a holder that set
// no mark). 0 when none is known; -1 when the table was too long to read
// within its bound.
long HolderOf(const std::string &name, int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return 0;
  const std::vector<Mark> regions = RegionsOf(name);
  std::vector<long> pids;
  for (const Mark &region : regions) MarksIn(region, &pids);
  for (long pid : pids)
    if (HoldsFile(pid, LockMark(name), st)) return pid;
  return TableHolder(st);
}

// The busy line of a lock: its holder, or why none is named.
void SayHeld(const std::string &name, long pid) {
  const std::string path = std::string(kLockFolder) + "/" + name;
  Say(pid > 0    ? path + ": held by process " + std::to_string(pid)
      : pid < 0 ? path + ": held by another process (the kernel's lock table is too long to find it in within " +
                      std::to_string(kLockTableNanoseconds / 1000000) + " ms)"
                : path + ": held by another process");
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
  DropMarks(fd);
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
      SayHeld(name, HolderOf(name, *fd));
      return fail(wait);
    }
    struct stat mine;
    if (IsAtName(*fd, path, &mine)) {
      // The hold is marked, then whoever still holds this lock on an
      // earlier file of the name is waited out, whatever the file at the
      // name holds.
      if (!MarkHold(*fd, name)) {
        *why = Failed(path, "the lock's hold could not be marked", errno);
        GiveLockFile(*fd);
        Say(*why);
        return fail(LockWait::kFailed);
      }
      long holder = 0;
      const Earlier earlier = WaitOutEarlierHolders(path, *fd, deadline, &holder);
      if (earlier == Earlier::kNone && IsAtName(*fd, path, &mine)) return LockWait::kTaken;
      if (earlier == Earlier::kBusy || earlier == Earlier::kFailed) {
        const int error = errno;
        GiveLockFile(*fd);
        if (earlier == Earlier::kFailed) {
          *why = holder > 0 ? Failed(path, "an earlier holder (process " + std::to_string(holder) +
                                               ") could not be waited for", error)
                            : Failed(path, "the marks of its earlier holders could not be read", error);
          Say(*why);
          return fail(LockWait::kFailed);
        }
        SayHeld(name, holder);
        return fail(LockWait::kBusy);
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
  DropMarks(fd);
  while (flock(fd, LOCK_UN) != 0 && errno == EINTR) {
  }
}

void SayLockHeld(const std::string &name, long pid) { SayHeld(name, pid); }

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
