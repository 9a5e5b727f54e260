// The simulated host's state directory: seeding, loading, locking and
// atomic writes.
#include "platform/zarudevo/host_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <linux/futex.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

#include "platform/zarudevo/fleet_index.h"
#include "platform/zarudevo/instance_table.h"
#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/text_hash.h"

namespace zarudevo {

namespace testhooks {
void (*beforeRename)(const std::string &tempPath) = nullptr;
long long (*wallClock)() = nullptr;
}

namespace {

const char kDefaultStateDirectory[] = "/var/lib/zarudevo";
const char kStateFile[] = "state.conf";
const char kLockFile[] = "lock";
const char kBlobDir[] = "blobs";
const char kBuiltIn[] = "(built-in)";
const char kTempPrefix[] = ".tmp.";
const off_t kMaxStateSize = 64 << 20;

struct FileStamp {
  bool present = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long long mtimeNs = 0;
  bool operator==(const FileStamp &o) const {
    return present == o.present && dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs;
  }
};

FileStamp stampOf(const struct stat &st) {
  FileStamp s;
  s.present = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return s;
}

// What tells a fleet file's contents unchanged without reading them: the
// file (device and inode), its size and its modification and change times.
// Any write, truncation or rename of the file moves its change time to the
// clock's time then; so an identity seen again stands for the same contents
// once the change time it holds was older, by a clear margin, than the
// moment the file was opened to be hashed: a change after that moment would
// have moved the change time past it (within one tick of the file system's
// clock, or with the same size and a modification time set back, it
// would not be told apart: such an identity is not kept). The margin covers
// the coarsest time stamps of the usual file systems (2 s).
struct FileIdentity {
  bool valid = false;
  unsigned long long dev = 0, ino = 0, size = 0;
  long long mtimeNs = 0, ctimeNs = 0;
};
constexpr long long kTrustMarginNs = 2000000000LL;

long long wallClockNs() {
  if (testhooks::wallClock) return testhooks::wallClock();
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// The identity of a file fstat()ed at `openedAt`, valid only when it can be
// trusted (see above).
FileIdentity identityOf(const struct stat &st, long long openedAt) {
  FileIdentity id;
  id.dev = static_cast<unsigned long long>(st.st_dev);
  id.ino = static_cast<unsigned long long>(st.st_ino);
  id.size = static_cast<unsigned long long>(st.st_size);
  id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  id.ctimeNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  id.valid = id.ctimeNs <= openedAt - kTrustMarginNs;
  return id;
}

// A file this process read and keeps open, so that a later call can tell
// cheaply whether it is still what the path names: the descriptor pins the
// inode (its number cannot be reused by a newer file while it is open), a
// rename over the path leaves it without links, and a change in place moves
// its size or time.
class WatchedFile {
 public:
  WatchedFile() = default;
  WatchedFile(const WatchedFile &) = delete;
  WatchedFile &operator=(const WatchedFile &) = delete;
  WatchedFile(WatchedFile &&o) noexcept { *this = std::move(o); }
  WatchedFile &operator=(WatchedFile &&o) noexcept {
    if (this != &o) {
      forget();
      fd_ = o.fd_;
      stamp_ = o.stamp_;
      viaLink_ = o.viaLink_;
      o.fd_ = -1;
    }
    return *this;
  }
  ~WatchedFile() { forget(); }

  void keep(int fd, const struct stat &st, bool viaLink) {
    forget();
    fd_ = fd;
    stamp_ = stampOf(st);
    viaLink_ = viaLink;
  }
  void forget() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    stamp_ = FileStamp();
  }
  // True while `path` still names the file kept, unchanged.
  bool current(const std::string &path) const {
    if (fd_ < 0) return false;
    struct stat st;
    if (fstat(fd_, &st) != 0 || st.st_nlink == 0 || !(stampOf(st) == stamp_)) return false;
    if (!viaLink_) return true;
    // A link may be pointed elsewhere without touching either file.
    return stat(path.c_str(), &st) == 0 && stampOf(st) == stamp_;
  }

 private:
  int fd_ = -1;
  FileStamp stamp_;
  bool viaLink_ = false;
};

struct Cache {
  std::string dir;
  WatchedFile state;  // the state file the fleet below was read from
  bool loaded = false;
  bool haveGeneration = false;
  uint64_t generation = 0;  // of the state the fleet below is
  Fleet fleet;
  std::string seedHash, seedPath;

  std::string sourceEnv;   // ZARUDEVO_FLEET as it was when the file was read
  WatchedFile source;      // the fleet file last read, with its hash
  bool sourceRead = false;
  std::string sourceHash;  // its contents' (the text is read again to seed from it)
  std::string sourceEscaped;  // its path in the form the seed line keeps
  std::string badHash;  // contents known not to parse

  // The fleet above is what a call sees while the generation stays and the
  // environment names the same fleet file (`current` false: look again).
  bool current = false;
  bool currentNamed = false;
  std::string currentEnv;
  // Its lookups, built at the first call that needs them.
  bool indexed = false;
  FleetIndex index;
};

// The process's lock around the fleet it holds: one atomic operation to take
// and one to release while no other thread holds it (a futex wait when one
// does), and taken again by the thread that holds it (a call's work may make
// nested accesses) at the cost of a comparison.
class ProcessLock {
 public:
  void lock() {
    const pthread_t self = pthread_self();
    if (heldHere(self)) {
      ++depth_;
      return;
    }
    int was = 0;
    if (!state_.compare_exchange_strong(was, 1, std::memory_order_acquire)) wait(was);
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
  }
  void unlock() {
    if (--depth_ != 0) return;
    owner_.store(pthread_t(), std::memory_order_relaxed);
    if (state_.exchange(0, std::memory_order_release) == 2) {
      syscall(SYS_futex, &state_, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }
  }
  // A thread reads its own id here only between its own lock and unlock (it
  // wrote the id and, later, the empty value itself); no thread's id is the
  // empty value.
  bool heldHere(pthread_t self) const { return pthread_equal(owner_.load(std::memory_order_relaxed), self) != 0; }

 private:
  // Another thread holds the lock (`was`: the state seen): the state is
  // marked as waited for (2) and the thread blocks until the holder's
  // unlock wakes it.
  void wait(int was) {
    if (was != 2) was = state_.exchange(2, std::memory_order_acquire);
    while (was != 0) {
      syscall(SYS_futex, &state_, FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
      was = state_.exchange(2, std::memory_order_acquire);
    }
  }

  // 0 free, 1 held, 2 held and waited for.
  std::atomic<int> state_{0};
  static_assert(sizeof(std::atomic<int>) == sizeof(int), "the futex word is the atomic's int");
  std::atomic<pthread_t> owner_{};
  unsigned depth_ = 0;  // touched by the holder only
};
ProcessLock gMutex;
// Never destroyed: the fleet a process holds goes with the process (taking a
// large host's sections apart one by one at its end is work for nothing).
Cache &gCache = *new Cache;
testhooks::FileReads gReads;
bool gHeld = false;  // this process holds the state lock
// Moved on whenever the directory, lock file or fleet file name this process
// works with may have changed (what a call checks by comparing strings).
uint64_t gSerial = 1;
std::set<std::string> gReported;

// The fleet held is about to change or be replaced: what was derived from
// it no longer holds.
void fleetChanging() {
  gCache.current = false;
  gCache.indexed = false;
}

void report(const std::string &message) {
  if (gReported.insert(message).second) fprintf(stderr, "zarudevo: %s\n", message.c_str());
}

// A port's target sections kept unread were read (`error`: null when they
// parsed). Called with the process's lock held: the fleet is read only
// under it.
void targetsRead(const std::string *error) {
  ++gReads.targets;
  // Written back as they are; the port answers no targets meanwhile.
  if (error) report("targets refused, left in the state as they were: " + *error);
}

// The seed line's hash of a fleet text (text_hash.h), fed piece by piece.
class TextHash {
 public:
  void add(const char *data, size_t size) {
    constexpr uint64_t kPrime = kTextHashPrime;
    uint64_t h = h_;
    const char *p = data, *const e = data + size;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight bytes a load, taken in their order.
    for (; e - p >= 8; p += 8) {
      uint64_t w;
      std::memcpy(&w, p, sizeof w);
      h = (h ^ (w & 0xFF)) * kPrime;
      h = (h ^ (w >> 8 & 0xFF)) * kPrime;
      h = (h ^ (w >> 16 & 0xFF)) * kPrime;
      h = (h ^ (w >> 24 & 0xFF)) * kPrime;
      h = (h ^ (w >> 32 & 0xFF)) * kPrime;
      h = (h ^ (w >> 40 & 0xFF)) * kPrime;
      h = (h ^ (w >> 48 & 0xFF)) * kPrime;
      h = (h ^ (w >> 56)) * kPrime;
    }
#endif
    h_ = textHash(p, static_cast<size_t>(e - p), h);
  }
  std::string hex() const { return hexOf(h_); }
  static std::string hexOf(uint64_t h) {
    char buf[17];
    snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
  }

 private:
  uint64_t h_ = kTextHashStart;
};

std::string hashText(const std::string &text) {
  TextHash h;
  h.add(text.data(), text.size());
  return h.hex();
}

std::string escapePath(const std::string &p) {
  std::string out;
  for (unsigned char c : p) {
    if (c < 0x21 || c == '%' || c == 0x7F) {
      char buf[4];
      snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

int openRegularFile(const std::string &path, int flags, bool followLink, struct stat &st, std::string &why) {
  int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW), 0600);
  if (fd < 0) {
    why = !followLink && errno == ELOOP ? "a symbolic link" : strerror(errno);
    return -1;
  }
  // Blocking again: the status flags of the open without O_NONBLOCK.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, flags & (O_APPEND | O_NOATIME)) != 0) {
    why = "not a regular file";
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

namespace {

// Opens a regular file to read it whole (-1 with `why` when it is not one or
// is too large). Files of the state directory are never read through a link;
// a fleet file may be one.
int openWhole(const std::string &path, struct stat &st, std::string &why, bool followLink) {
  const int fd = openRegularFile(path, O_RDONLY, followLink, st, why);
  if (fd < 0) return -1;
  if (st.st_size > kMaxStateSize) {
    why = "larger than 64 MiB";
    close(fd);
    return -1;
  }
  return fd;
}

// Reads an open file to its end, handing each piece read to `sink`; closes
// it on failure.
bool readWhole(int fd, CallRef<void(const char *, size_t)> sink, std::string &why) {
  char buf[65536];
  size_t total = 0;
  while (true) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) return true;
    total += static_cast<size_t>(n);
    if (total > static_cast<size_t>(kMaxStateSize)) {
      why = "larger than 64 MiB";
      close(fd);
      return false;
    }
    sink(buf, static_cast<size_t>(n));
  }
}

// Reads the rest of an open file into `out` (`st`: its fstat, for the room
// to make); closes it on failure.
bool readOpened(int fd, const struct stat &st, std::string &out, std::string &why) {
  out.clear();
  out.reserve(static_cast<size_t>(st.st_size));
  return readWhole(fd, [&out](const char *data, size_t size) { out.append(data, size); }, why);
}

// The whole text of a state file, read into memory at once (never through
// a link). A fleet read from a text the library wrote keeps the text while
// sections of it are unread (TargetList), so that no later change of the
// file, whatever writes it, changes what this process reads of it.
class StateText {
 public:
  // The open descriptor handed over to `keep`.
  bool load(const std::string &path, std::string &why, struct stat &st, int &keep) {
    const int fd = openWhole(path, st, why, false);
    if (fd < 0) return false;
    auto text = std::make_shared<WrittenText>();
    text->fileName = path;
    const size_t size = static_cast<size_t>(st.st_size);
    // Not made zero first: the read fills what is used of it.
    text->data.reset(new char[size ? size : 1]);
    while (text->size < size) {
      const ssize_t n = read(fd, text->data.get() + text->size, size - text->size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = strerror(errno);
        close(fd);
        return false;
      }
      if (n == 0) break;  // shorter than it was (the library never writes in place)
      text->size += static_cast<size_t>(n);
    }
    text_ = std::move(text);
    keep = fd;
    return true;
  }
  std::string_view text() const { return text_->text(); }
  const std::shared_ptr<WrittenText> &written() const { return text_; }

 private:
  std::shared_ptr<WrittenText> text_;
};

// Whether `text` is the state text this library wrote last in `dir`, as the
// lock file's record of it says (lock held); defined with the lock file.
bool writtenHere(const std::string &dir, std::string_view text);

// The fleet of a state text: the one the library wrote last is read with each
// port's target sections kept unread until a call asks for them (it parses:
// the library writes only what parses); any other (an earlier version's, a
// hand edit, a damaged copy) is parsed whole, with the parser's messages, as
// a fleet file is.
ParseResult parseState(const std::string &dir, const std::shared_ptr<WrittenText> &text) {
  if (writtenHere(dir, text->text())) {
    text->onRead = targetsRead;
    ParseResult r = parseWrittenState(text, text->size);
    if (r.ok) return r;
  }
  return parseFleet(text->text(), text->fileName);
}

// The seed hash of the rest of an open file, read piece by piece (nothing
// of it kept); closes it on failure.
bool hashOpened(int fd, std::string &hash, std::string &why) {
  TextHash h;
  if (!readWhole(fd, [&h](const char *data, size_t size) { h.add(data, size); }, why)) return false;
  hash = h.hex();
  return true;
}

// Temporaries a process killed between naming its file and renaming it
// left (runs with the state lock held: no live writer has one).
void removeTemps(const std::string &dir) {
  DIR *d = opendir(dir.c_str());
  if (!d) return;
  while (struct dirent *e = readdir(d)) {
    if (strncmp(e->d_name, kTempPrefix, sizeof kTempPrefix - 1) == 0) unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}

void announceStateWrite();

// Gives the unnamed file open at `fd` a name made from the template `tmpl`
// (its last six letters replaced): false with errno when it cannot.
bool linkUnnamed(int fd, std::string &tmpl) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static uint64_t counter = 0;
  char self[40];
  snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t v = textHash(reinterpret_cast<const char *>(&counter), sizeof counter,
                          static_cast<uint64_t>(wallClockNs()) ^ static_cast<uint64_t>(getpid()));
    ++counter;
    for (size_t i = tmpl.size() - 6; i < tmpl.size(); ++i, v >>= 6) tmpl[i] = kLetters[v % (sizeof kLetters - 1)];
    int rc = linkat(AT_FDCWD, self, AT_FDCWD, tmpl.c_str(), AT_SYMLINK_FOLLOW);
    if (rc != 0 && errno != EEXIST) rc = linkat(fd, "", AT_FDCWD, tmpl.c_str(), AT_EMPTY_PATH);
    if (rc == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// Writes dir/name atomically: temporary file, fsync, rename, fsync of dir.
// Runs with the state lock held. The temporary file has no name while it is
// written (O_TMPFILE; a named one where the file system has no unnamed
// files), so a process killed on the way leaves nothing in the directory.
// With `announce` the write is announced to every process (the generation in
// the lock file moves) before the rename, so that no process can go on with
// the old contents once the new ones exist.
bool atomicWrite(const std::string &dir, const std::string &name, const void *data, size_t size,
                 bool announce = false) {
  removeTemps(dir);
  std::string tmp = dir + "/" + kTempPrefix + name + ".XXXXXX";
  bool named = false;
  int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::vector<char> tmpl(tmp.begin(), tmp.end());
    tmpl.push_back('\0');
    fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
      report("cannot write in " + dir + ": " + strerror(errno));
      return false;
    }
    tmp = tmpl.data();
    named = true;
  }
  bool ok = fchmod(fd, 0600) == 0;
  const char *p = static_cast<const char *>(data);
  size_t left = size;
  while (ok && left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  int err = errno;
  if (ok && testhooks::beforeRename) testhooks::beforeRename(tmp);
  // Named only from here to the rename.
  if (ok && !named) {
    named = linkUnnamed(fd, tmp);
    ok = named;
    err = errno;
  }
  if (close(fd) != 0) ok = false;
  if (ok && announce) announceStateWrite();
  std::string target = dir + "/" + name;
  if (!ok || rename(tmp.c_str(), target.c_str()) != 0) {
    if (ok) err = errno;
    if (named) unlink(tmp.c_str());
    report("cannot write " + target + ": " + strerror(err));
    return false;
  }
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

void clearBlobs(const std::string &dir) {
  std::string bdir = dir + "/" + kBlobDir;
  DIR *d = opendir(bdir.c_str());
  if (!d) return;
  while (struct dirent *e = readdir(d)) {
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}

bool ensureDirectory(const std::string &dir) {
  if (mkdir(dir.c_str(), 0700) == 0) {
    chmod(dir.c_str(), 0700);  // whatever the umask
    return true;
  }
  int err = errno;
  struct stat st;
  if (err == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  report("cannot use state directory " + dir + ": " + (err == EEXIST ? "not a directory" : strerror(err)));
  return false;
}

// The lock file stays open for the process (one open per state directory and
// process: a forked child opens its own, since flock() locks belong to the
// open file description, which fork shares).
//
// The lock file also carries the state's generation, a 64-bit counter at its
// start that every write of the state file moves on (under the lock). A
// process maps it and, at each call, compares it with the generation of the
// fleet it holds in memory: no system call tells it whether another process
// wrote the state since. Where the file cannot be mapped, the state file
// itself is checked (fstat of the copy read last).
//
// A second counter follows the generation: the blobs' generation, moved on
// after every blob written (once it is renamed into place) and after a
// reseed's clearing of the blobs. While it stays, the names the blob
// directory held when this process last listed it still stand, so a blob
// that is not among them is known missing without a system call. A lock file
// of a single counter (as earlier versions wrote it) is grown, never shrunk;
// where it cannot be (a read-only state), blobs are simply opened.
//
// After the counters: the fleet file a process last hashed whose identity can
// be trusted (FileIdentity), with the hash, so that later processes that find
// the file so take the hash without reading it. Written and read under the
// lock; a check word over the record tells a whole one from one a process
// killed mid-way left (or the zeros of a file just grown). A lock file
// without it (as earlier versions wrote it) is grown to hold it; where it
// cannot be, the fleet file is hashed as it is read.
//
// Last: the state text this library wrote last (its size and stateDigest),
// written under the lock once the state file is renamed into place, with a
// check word as above. A process that finds the state file holding that very
// text reads it as the library's own (each port's target sections kept
// unread until asked); any other text, or a lock file without a whole
// record, has the state file read whole.
struct HashedFleetFile {
  uint64_t hash, dev, ino, size;
  int64_t mtimeNs, ctimeNs;
  uint64_t check;
};
struct WrittenState {
  uint64_t size, digest;
  uint64_t check;
};
struct LockFile {
  std::string dir;
  pid_t pid = 0;
  int fd = -1;
  bool readOnly = false;           // on a read-only file system: the state can be read, not written
  uint64_t *generation = nullptr;  // shared mapping of the lock file's start
  uint64_t *blobGeneration = nullptr;  // the counter after it, when the file holds it
  HashedFleetFile *hashed = nullptr;   // the record after them, when the file holds it
  WrittenState *written = nullptr;     // the record after that, when the file holds it
  size_t mapped = 0;
};
LockFile gLockFile;
constexpr size_t kGenerationSize = sizeof(uint64_t);
constexpr size_t kCountersSize = 2 * sizeof(uint64_t);
constexpr size_t kHashedSize = kCountersSize + sizeof(HashedFleetFile);
constexpr size_t kLockFileSize = kHashedSize + sizeof(WrittenState);
static_assert(sizeof(HashedFleetFile) == 7 * sizeof(uint64_t), "the record is seven words");
static_assert(sizeof(WrittenState) == 3 * sizeof(uint64_t), "the record is three words");

// The blob directory's names as this process last listed them (sorted), for
// the blobs' generation they were listed at.
struct BlobNames {
  bool valid = false;
  uint64_t generation = 0;
  std::vector<std::string> names;
};
BlobNames gBlobNames;

void closeLockFile() {
  ++gSerial;
  if (gLockFile.generation) munmap(gLockFile.generation, gLockFile.mapped);
  if (gLockFile.fd >= 0) close(gLockFile.fd);
  gLockFile = LockFile();
  gBlobNames = BlobNames();
}

// Maps the counters at the lock file's start into gLockFile.
void mapCounters(int fd, bool readOnly) {
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  // Growing never loses a count another process wrote; it is never shrunk.
  size_t size = 0;
  if (st.st_size >= static_cast<off_t>(kLockFileSize) || (!readOnly && ftruncate(fd, kLockFileSize) == 0)) {
    size = kLockFileSize;
  } else if (st.st_size >= static_cast<off_t>(kHashedSize)) {
    size = kHashedSize;
  } else if (st.st_size >= static_cast<off_t>(kCountersSize)) {
    size = kCountersSize;
  } else if (st.st_size >= static_cast<off_t>(kGenerationSize)) {
    size = kGenerationSize;
  } else {
    return;
  }
  void *p = mmap(nullptr, size, readOnly ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return;
  gLockFile.mapped = size;
  gLockFile.generation = static_cast<uint64_t *>(p);
  if (size >= kCountersSize) gLockFile.blobGeneration = gLockFile.generation + 1;
  if (size >= kHashedSize) gLockFile.hashed = reinterpret_cast<HashedFleetFile *>(gLockFile.generation + 2);
  if (size >= kLockFileSize) gLockFile.written = reinterpret_cast<WrittenState *>(gLockFile.hashed + 1);
}

// The generation as it stands (lock held); false when there is none to see.
bool stateGeneration(uint64_t &out) {
  if (!gLockFile.generation) return false;
  out = __atomic_load_n(gLockFile.generation, __ATOMIC_ACQUIRE);
  return true;
}

void announceStateWrite() {
  if (gLockFile.generation && !gLockFile.readOnly) __atomic_add_fetch(gLockFile.generation, 1, __ATOMIC_ACQ_REL);
}

// This process's id, kept up to date across fork without a system call per
// access.
pid_t gPid = 0;
void forkedChild() { gPid = 0; }
pid_t processId() {
  static bool registered = pthread_atfork(nullptr, nullptr, forkedChild) == 0;
  if (gPid == 0 || !registered) gPid = getpid();
  return gPid;
}

// The check word of a lock file's record: a hash of the words before it,
// mixed with a word of the record's own kind.
template <typename Record>
uint64_t recordCheck(const Record &r, uint64_t kind) {
  return textHash(reinterpret_cast<const char *>(&r), offsetof(Record, check), kTextHashStart) ^ kind;
}
constexpr uint64_t kHashedKind = 0x5A44464C45455446ULL, kWrittenKind = 0x5A44535441544557ULL;

// A record of the lock file of the state directory `dir` (`at`: where this
// process maps it; the lock held), null when there is none.
template <typename Record>
Record *lockRecord(Record *at, const std::string &dir) {
  if (!at || !gHeld || gLockFile.pid != processId() || gLockFile.dir != dir) return nullptr;
  return at;
}

// The hash of a fleet file seen with identity `id`, when the lock file's
// record is of that very file as it was.
bool hashKept(const std::string &dir, const FileIdentity &id, std::string &hash) {
  const HashedFleetFile *at = lockRecord(gLockFile.hashed, dir);
  if (!at) return false;
  HashedFleetFile r;
  std::memcpy(&r, at, sizeof r);
  if (r.check != recordCheck(r, kHashedKind) || r.dev != id.dev || r.ino != id.ino || r.size != id.size ||
      r.mtimeNs != id.mtimeNs || r.ctimeNs != id.ctimeNs)
    return false;
  hash = TextHash::hexOf(r.hash);
  return true;
}

// Keeps `hash` as that of the fleet file of identity `id` (a trusted one).
void keepHash(const std::string &dir, const FileIdentity &id, const std::string &hash) {
  HashedFleetFile *at = lockRecord(gLockFile.hashed, dir);
  if (!at || gLockFile.readOnly || !id.valid) return;
  HashedFleetFile r{};
  r.hash = std::strtoull(hash.c_str(), nullptr, 16);
  r.dev = id.dev;
  r.ino = id.ino;
  r.size = id.size;
  r.mtimeNs = id.mtimeNs;
  r.ctimeNs = id.ctimeNs;
  r.check = recordCheck(r, kHashedKind);
  if (std::memcmp(at, &r, sizeof r) != 0) std::memcpy(at, &r, sizeof r);
}

bool writtenHere(const std::string &dir, std::string_view text) {
  const WrittenState *at = lockRecord(gLockFile.written, dir);
  if (!at) return false;
  WrittenState r;
  std::memcpy(&r, at, sizeof r);
  return r.check == recordCheck(r, kWrittenKind) && r.size == text.size() &&
         r.digest == stateDigest(text.data(), text.size());
}

// Keeps `text` as the state text written last in `dir` (just renamed into
// place, the lock held).
void keepWritten(const std::string &dir, std::string_view text) {
  WrittenState *at = lockRecord(gLockFile.written, dir);
  if (!at || gLockFile.readOnly) return;
  WrittenState r{};
  r.size = text.size();
  r.digest = stateDigest(text.data(), text.size());
  r.check = recordCheck(r, kWrittenKind);
  std::memcpy(at, &r, sizeof r);
}

// A blob was written (`added`: its name, once renamed into place) or the
// blobs were cleared (null): every process's listing of the blob directory is
// out of date. Runs with the state lock held.
void blobsChanged(const std::string *added) {
  if (!gLockFile.blobGeneration || gLockFile.readOnly) {
    gBlobNames.valid = false;
    return;
  }
  const uint64_t was = __atomic_fetch_add(gLockFile.blobGeneration, 1, __ATOMIC_ACQ_REL);
  // No other process moves the counter while the lock is held: this
  // process's listing stays right with the name added.
  if (added && gBlobNames.valid && gBlobNames.generation == was) {
    auto at = std::lower_bound(gBlobNames.names.begin(), gBlobNames.names.end(), *added);
    if (at == gBlobNames.names.end() || *at != *added) gBlobNames.names.insert(at, *added);
    gBlobNames.generation = was + 1;
  } else {
    gBlobNames.valid = false;
  }
}

// The names in the blob directory `bdir` (none when there is none), sorted;
// false when it cannot be listed.
bool listBlobs(const std::string &bdir, std::vector<std::string> &names) {
  names.clear();
  DIR *d = opendir(bdir.c_str());
  if (!d) return errno == ENOENT;
  while (struct dirent *e = readdir(d)) {
    if (e->d_name[0] != '.') names.emplace_back(e->d_name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return true;
}

// False when the blob `name` of `dir` is known not to exist: it was not in
// the blob directory when this process last listed it and no blob was
// written or cleared since. The listing is taken again once the blobs'
// generation moved; without the counter (or for another directory) the
// caller opens the blob.
bool blobMayExist(const std::string &dir, const std::string &name) {
  if (!gLockFile.blobGeneration || gLockFile.pid != processId() || gLockFile.dir != dir) return true;
  // Read before listing: a write the listing may miss moves it afterwards.
  const uint64_t now = __atomic_load_n(gLockFile.blobGeneration, __ATOMIC_ACQUIRE);
  if (!gBlobNames.valid || gBlobNames.generation != now) {
    gBlobNames.valid = listBlobs(dir + "/" + kBlobDir, gBlobNames.names);
    gBlobNames.generation = now;
    if (!gBlobNames.valid) return true;
  }
  return std::binary_search(gBlobNames.names.begin(), gBlobNames.names.end(), name);
}

// With `create` false nothing is made: a directory or lock file that is not
// there yet gives -1, without a message.
int lockFd(const std::string &dir, bool create = true) {
  if (gLockFile.fd >= 0 && gLockFile.pid == processId() && gLockFile.dir == dir) return gLockFile.fd;
  closeLockFile();
  if (create && !ensureDirectory(dir)) return -1;
  std::string path = dir + "/" + kLockFile;
  bool readOnly = false;
  struct stat st;
  std::string why;
  int fd = openRegularFile(path, O_RDWR | (create ? O_CREAT : 0), false, st, why);
  if (fd < 0 && errno == EROFS) {
    // A state on a read-only file system is still read (under the lock);
    // its writes fail.
    readOnly = true;
    fd = openRegularFile(path, O_RDONLY, false, st, why);
  }
  if (fd < 0) {
    if (create || errno != ENOENT) report("cannot open " + path + ": " + why);
    return -1;
  }
  ++gSerial;
  gLockFile.dir = dir;
  gLockFile.pid = processId();
  gLockFile.fd = fd;
  gLockFile.readOnly = readOnly;
  mapCounters(fd, readOnly);
  return fd;
}

// Holds the state lock for one access (not re-taken by nested accesses of
// the same process).
class HostLock {
 public:
  explicit HostLock(const std::string &dir, bool create = true) : guard_(gMutex) {
    if (gHeld) return;
    fd_ = lockFd(dir, create);
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    gHeld = true;
    owner_ = true;
  }
  ~HostLock() {
    if (owner_) {
      gHeld = false;
      flock(fd_, LOCK_UN);
    }
  }
  bool held() const { return gHeld; }

 private:
  std::lock_guard<ProcessLock> guard_;
  int fd_ = -1;
  bool owner_ = false;
};

bool writeState(const std::string &dir, const Fleet &fleet, const std::string &hash, const std::string &path) {
  // `path` is already in its escaped form.
  std::string text = "# Simulated host state, kept by the adapter library.\n# seed " + hash + " " + path + "\n" +
                     serializeFleet(fleet);
  if (!atomicWrite(dir, kStateFile, text.data(), text.size(), true)) return false;
  keepWritten(dir, text);
  gCache.haveGeneration = stateGeneration(gCache.generation);
  // Watch the file just written (the lock is held: it is still ours).
  std::string file = dir + "/" + kStateFile;
  struct stat st;
  std::string why;
  int fd = openRegularFile(file, O_RDONLY, false, st, why);
  if (fd >= 0) {
    gCache.state.keep(fd, st, false);
  } else {
    gCache.state.forget();
  }
  gCache.loaded = true;
  gCache.seedHash = hash;
  gCache.seedPath = path;
  // What this process wrote is the state now, for the fleet file named.
  gCache.current = gCache.haveGeneration;
  return true;
}

// Reads the "# seed <hash> <path>" header line.
void readSeed(std::string_view text, std::string &hash, std::string &path) {
  hash.clear();
  path.clear();
  size_t pos = 0;
  while (pos < text.size() && text[pos] == '#') {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    if (line.compare(0, 7, "# seed ") == 0) {
      size_t blank = line.find(' ', 7);
      if (blank != std::string_view::npos) {
        hash = std::string(line.substr(7, blank - 7));
        path = std::string(line.substr(blank + 1));
      }
      return;
    }
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
}

// The fleet that calls see now (seeding or reseeding as needed), or null when
// the host has no usable fleet. The fleet is kept in memory; a call re-reads
// the state file only when it is no longer the file read last (another
// process wrote it), and the fleet file only when it changed. With `unwritten`
// nothing is written: a state that needs seeding is parsed into it instead.
// A state file that is there but cannot be read is refused: the host offers
// no adapters and the state and its blobs stay as they are.
Fleet *currentFleet(const std::string &dir, Fleet *unwritten = nullptr) {
  Cache &c = gCache;
  ++gSerial;
  if (c.dir != dir) {
    c = Cache();
    c.dir = dir;
  }
  c.current = false;  // until this call finds the fleet to use

  // The state as it is on disk.
  uint64_t generation = 0;
  bool haveGeneration = stateGeneration(generation);
  bool stateUsable = c.loaded && (haveGeneration ? c.haveGeneration && c.generation == generation
                                                 : c.state.current(dir + "/" + kStateFile));
  const bool stateUnchanged = stateUsable;
  if (!stateUsable) {
    const std::string statePath = dir + "/" + kStateFile;
    fleetChanging();
    c.loaded = false;
    c.state.forget();
    c.haveGeneration = haveGeneration;
    c.generation = generation;
    StateText text;
    std::string why;
    struct stat st;
    int fd = -1;
    ++gReads.state;
    if (!text.load(statePath, why, st, fd)) {
      if (why != strerror(ENOENT)) {
        report("state refused, simulated host left as it was: cannot read " + statePath + ": " + why);
        return nullptr;
      }
    } else {
      ParseResult r = parseState(dir, text.written());
      if (!r.ok) {
        // A state file that does not parse (a hand edit, a file written in
        // its place) is refused as an unreadable one is: seeding it again
        // would drop every change the adapters hold.
        close(fd);
        report("state refused, simulated host left as it was: " + r.error);
        return nullptr;
      } else {
        c.fleet = std::move(r.fleet);
        readSeed(text.text(), c.seedHash, c.seedPath);
        c.state.keep(fd, st, false);
        c.loaded = true;
        stateUsable = true;
      }
    }
  }

  // Where the state should come from.
  const char *env = getenv("ZARUDEVO_FLEET");
  const bool named = env && *env;
  std::string wantPath;
  const std::string *wantHash = nullptr, *wantEscaped = nullptr;
  std::string_view wantText;
  // The fleet file's text, when this call read it whole.
  std::string sourceText;
  bool haveText = false;
  static const std::string kDefaultHash = TextHash::hexOf(kDefaultFleetHash);
  static const std::string kBuiltInEscaped = escapePath(kBuiltIn);
  if (named) {
    // The fleet file named is looked at again when the name changes and
    // whenever the state is read anew; while this process goes on with the
    // state it holds, the file it was checked against stands.
    // A file refused is looked at at every call, so that mending it counts.
    bool fresh = c.sourceRead && c.sourceEnv == env &&
                 ((stateUnchanged && c.sourceHash != c.badHash) || c.source.current(c.sourceEnv));
    if (!fresh) {
      wantPath = env;
      std::string why;
      struct stat rst, lst;
      int fd = -1;
      c.sourceRead = false;
      c.source.forget();
      fd = openWhole(wantPath, rst, why, true);
      const FileIdentity id = fd >= 0 ? identityOf(rst, wallClockNs()) : FileIdentity();
      bool read = fd >= 0;
      // A file unchanged since a process hashed it keeps that hash.
      const bool known = read && stateUsable && hashKept(dir, id, c.sourceHash);
      if (!known) {
        ++gReads.fleet;
        // A state to seed takes the text; otherwise only its hash is kept.
        read = read && (stateUsable ? hashOpened(fd, c.sourceHash, why) : readOpened(fd, rst, sourceText, why));
        if (read && !stateUsable) {
          c.sourceHash = hashText(sourceText);
          haveText = true;
        }
        if (read && id.valid) keepHash(dir, id, c.sourceHash);
      }
      if (!read) {
        report("cannot read fleet file " + wantPath + ": " + why);
        return nullptr;
      }
      bool viaLink = lstat(wantPath.c_str(), &lst) != 0 || S_ISLNK(lst.st_mode);
      c.source.keep(fd, rst, viaLink);
      c.sourceEnv = wantPath;
      c.sourceRead = true;
      c.sourceEscaped = escapePath(wantPath);
    }
    wantPath = c.sourceEnv;
    wantHash = &c.sourceHash;
    wantEscaped = &c.sourceEscaped;
  } else {
    wantPath = kBuiltIn;
    wantHash = &kDefaultHash;
    wantText = std::string_view(kDefaultFleet, kDefaultFleetSize);
    wantEscaped = &kBuiltInEscaped;
  }

  bool reseed = !stateUsable;
  if (stateUsable) {
    // A state seeded from a file stays when no fleet file is named.
    bool keep = !named && c.seedPath != kBuiltIn;
    reseed = !keep && (c.seedHash != *wantHash || c.seedPath != *wantEscaped);
  }
  c.currentNamed = named;
  c.currentEnv = named ? env : "";
  if (!reseed) {
    c.current = c.haveGeneration;
    return &c.fleet;
  }

  if (named && !haveText) {
    // Read again to seed from it (it may have changed since it was hashed:
    // the seed line names the text parsed).
    std::string why;
    struct stat rst;
    ++gReads.fleet;
    const int fd = openWhole(wantPath, rst, why, true);
    const long long openedAt = wallClockNs();
    if (fd < 0 || !readOpened(fd, rst, sourceText, why)) {
      report("cannot read fleet file " + wantPath + ": " + why);
      return nullptr;
    }
    close(fd);
    c.sourceHash = hashText(sourceText);
    const FileIdentity id = identityOf(rst, openedAt);
    if (id.valid) keepHash(dir, id, c.sourceHash);
  }
  if (named) wantText = sourceText;
  if (*wantHash == c.badHash) return nullptr;  // already reported
  ParseResult r = parseFleet(wantText, wantPath);
  if (!r.ok) {
    report("fleet description refused, simulated host left as it was: " + r.error);
    c.badHash = *wantHash;
    return nullptr;
  }
  if (unwritten) {
    *unwritten = std::move(r.fleet);
    return unwritten;
  }
  clearBlobs(dir);
  blobsChanged(nullptr);
  fleetChanging();
  c.fleet = std::move(r.fleet);
  if (!writeState(dir, c.fleet, *wantHash, *wantEscaped)) {
    c.loaded = false;
    c.state.forget();
    return nullptr;
  }
  return &c.fleet;
}

// ZARUDEVO_STATE and ZARUDEVO_FLEET as the environment has them, looked up
// again only when the environment changed: setenv, putenv and unsetenv
// replace the entry of a name, append an entry or move entries down, which
// the environment's array, its length and the two entries kept here show
// without a walk of the environment at every call (a value changed in place
// in a buffer handed to putenv is not seen).
class WatchedEnvironment {
 public:
  struct Entry {
    size_t at = 0;
    const char *entry = nullptr;  // null: the name is not set
    const char *value = nullptr;
  };
  struct Snapshot {
    Entry state, fleet;
  };

  const char *state() { return current().state.value; }
  const char *fleet() { return current().fleet.value; }
  // Both names as the environment has them now (one look for the two).
  const Snapshot &current() {
    if (!unchanged()) refresh();
    return snapshot_;
  }
  // Moves on whenever the environment was looked at anew (the values above
  // are the same strings while it stays).
  uint64_t epoch() const { return epoch_; }
  void forget() { valid_ = false; }

 private:
  bool unchanged() const {
    if (!valid_ || environ != env_ || !environ) return false;
    if (environ[count_] != nullptr || (count_ > 0 && environ[count_ - 1] == nullptr)) return false;
    for (const Entry *e : {&snapshot_.state, &snapshot_.fleet}) {
      if (e->entry && environ[e->at] != e->entry) return false;
    }
    return true;
  }
  void refresh() {
    static const char kState[] = "ZARUDEVO_STATE=", kFleet[] = "ZARUDEVO_FLEET=";
    snapshot_ = Snapshot();
    env_ = environ;
    count_ = 0;
    for (char **e = environ; e && *e; ++e, ++count_) {
      Entry *found = nullptr;
      size_t prefix = 0;
      if (!snapshot_.state.entry && strncmp(*e, kState, sizeof kState - 1) == 0) {
        found = &snapshot_.state;
        prefix = sizeof kState - 1;
      } else if (!snapshot_.fleet.entry && strncmp(*e, kFleet, sizeof kFleet - 1) == 0) {
        found = &snapshot_.fleet;
        prefix = sizeof kFleet - 1;
      }
      if (found) *found = Entry{count_, *e, *e + prefix};
    }
    valid_ = environ != nullptr;
    ++epoch_;
  }

  bool valid_ = false;
  uint64_t epoch_ = 0;
  char **env_ = nullptr;
  size_t count_ = 0;
  Snapshot snapshot_;
};
WatchedEnvironment gEnvironment;

// The fleet a call sees now when that needs no system call: this process
// holds the lock file, the generation is the one of the fleet held and the
// environment names the same fleet file as at the last call. Null when the
// state has to be looked at (under the lock). The names are compared only
// when the environment or what this process holds moved since they last
// matched (`epoch`: the environment's).
Fleet *heldFleet(const std::string &dir, const char *env, uint64_t epoch) {
  Cache &c = gCache;
  static uint64_t matchedEpoch = 0, matchedSerial = 0;
  if (!c.current || gLockFile.fd < 0 || gLockFile.pid != processId()) return nullptr;
  if (matchedEpoch != epoch || matchedSerial != gSerial) {
    if (c.dir != dir || gLockFile.dir != dir) return nullptr;
    const bool named = env && *env;
    if (named != c.currentNamed || (named && std::strcmp(c.currentEnv.c_str(), env) != 0)) return nullptr;
    matchedEpoch = epoch;
    matchedSerial = gSerial;
  }
  uint64_t generation = 0;
  if (!stateGeneration(generation) || generation != c.generation) return nullptr;
  return &c.fleet;
}

bool validBlobName(const std::string &name) {
  if (name.empty() || name.size() > 200 || name[0] == '.') return false;
  for (char ch : name) {
    bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
              ch == '-' || ch == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string stateDirectory() {
  const char *env = getenv("ZARUDEVO_STATE");
  return (env && *env) ? env : kDefaultStateDirectory;
}

// A call's work on the fleet. While the fleet held is current, calls run on
// it without the state lock: another process writes only under the lock and
// moves the generation before its new state exists, so what this process
// holds is the state as it was just before that write. A call that changes
// the fleet takes the lock for its write; when another process wrote in the
// meantime, its change is dropped and it runs again on the state as it is
// then, under the lock (so `fn` may run twice; what it leaves is from its
// last run).
bool withHost(CallRef<bool(Fleet &)> fn) {
  std::lock_guard<ProcessLock> guard(gMutex);
  // The directory in effect, without a copy per call while it stays.
  static std::string dir;
  static uint64_t dirEpoch = 0;  // of the environment `dir` was taken from
  const WatchedEnvironment::Snapshot &names = gEnvironment.current();
  const uint64_t epoch = gEnvironment.epoch();
  if (dirEpoch != epoch) {
    const char *env = names.state.value;
    const char *want = (env && *env) ? env : kDefaultStateDirectory;
    if (std::strcmp(dir.c_str(), want) != 0) dir = want;
    dirEpoch = epoch;
  }
  if (!gHeld) {
    if (Fleet *held = heldFleet(dir, names.fleet.value, epoch)) {
      const uint64_t ranOn = gCache.generation;
      if (!fn(*held)) return true;
      fleetChanging();
      HostLock lock(dir);
      uint64_t now = 0;
      if (lock.held() && stateGeneration(now) && now == ranOn) {
        if (!writeState(dir, *held, gCache.seedHash, gCache.seedPath)) {
          gCache.loaded = false;
          gCache.state.forget();
          return false;
        }
        return true;
      }
      gCache.loaded = false;  // holds a change made on an older state
      gCache.state.forget();
    }
  }
  HostLock lock(dir);
  Fleet empty;
  Fleet *fleet = lock.held() ? currentFleet(dir) : nullptr;
  if (!fleet) {
    fn(empty);
    return true;
  }
  if (fn(*fleet)) {
    fleetChanging();
    if (!writeState(dir, *fleet, gCache.seedHash, gCache.seedPath)) {
      gCache.loaded = false;  // re-read from disk at the next call
      gCache.state.forget();
      return false;
    }
  }
  return true;
}

void peekHost(CallRef<void(const Fleet &)> fn) {
  std::lock_guard<ProcessLock> guard(gMutex);
  const std::string dir = stateDirectory();
  HostLock lock(dir, false);
  Fleet unwritten;
  const Fleet *fleet = currentFleet(dir, &unwritten);
  static const Fleet kNoFleet;
  fn(fleet ? *fleet : kNoFleet);  // (two lvalues: the fleet is not copied)
}

FaultHit takeFault(Fleet &fleet, const PortRef &ref, const char *call, bool *changed) {
  FaultHit hit;
  if (ref.adapter >= fleet.adapters.size() || ref.port >= fleet.adapters[ref.adapter].ports.size()) return hit;
  Adapter &a = fleet.adapters[ref.adapter];
  Section *owners[2] = {&a.ports[ref.port].section, &a.section};
  for (Section *s : owners) {
    for (size_t i = 0; i < s->faults.size(); ++i) {
      Fault &f = s->faults[i];
      if (f.call != call || f.remaining == 0) continue;
      if (f.passes > 0) {
        --f.passes;
        if (changed) *changed = true;
        continue;
      }
      hit.hit = true;
      hit.status = f.status;
      hit.sense = f.sense;
      hit.senseKey = f.senseKey;
      hit.asc = f.asc;
      hit.ascq = f.ascq;
      hit.poweroff = f.poweroff;
      hit.torn = f.torn;
      hit.driver = f.driver;
      hit.detail = f.detail;
      if (f.remaining > 0) {
        --f.remaining;
        if (changed) *changed = true;
        if (f.remaining == 0) s->faults.erase(s->faults.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return hit;
    }
  }
  return hit;
}

namespace {
// The blob reads of the call this thread answers (BlobReads).
struct CallBlobs {
  bool active = false;
  bool refused = false;
};
thread_local CallBlobs tCall;
}  // namespace

BlobReads::BlobReads() : outerActive_(tCall.active), outerRefused_(tCall.refused) { tCall = CallBlobs{true, false}; }

BlobReads::~BlobReads() { tCall = CallBlobs{outerActive_, outerRefused_ || tCall.refused}; }

bool BlobReads::refused() const { return tCall.refused; }

namespace {

// Opens blob `name` to read it (-1 for a blob nobody wrote, and for one that
// cannot be read: that one is reported and the call marked refused).
int openBlob(const std::string &name, struct stat &st, std::string &path) {
  if (!validBlobName(name)) return -1;
  std::string dir = stateDirectory();
  {
    std::lock_guard<ProcessLock> guard(gMutex);
    if (!blobMayExist(dir, name)) return -1;
  }
  std::string why;
  path = dir + "/" + kBlobDir + "/" + name;
  const int fd = openWhole(path, st, why, false);
  if (fd < 0 && why != strerror(ENOENT)) {
    // There, but not a file the host can read (a FIFO, a link, ...): the
    // call that reads it fails (see portFrame) rather than going on with
    // contents the adapter never held.
    tCall.refused = true;
    std::lock_guard<ProcessLock> guard(gMutex);
    report("blob refused, left as it was: cannot read " + path + ": " + why);
  }
  return fd;
}

// Reads up to `max` bytes of an open blob into `out`; closes it.
bool readBlobBytes(int fd, uint8_t *out, size_t max, size_t *got, const std::string &path) {
  *got = 0;
  while (*got < max) {
    const ssize_t n = read(fd, out + *got, max - *got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      tCall.refused = true;
      std::lock_guard<ProcessLock> guard(gMutex);
      report("blob refused, left as it was: cannot read " + path + ": " + strerror(errno));
      close(fd);
      return false;
    }
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  close(fd);
  return true;
}

}  // namespace

// Blobs are replaced by rename under the lock, so a reader sees one whole
// version of the file without taking the lock itself.
bool readBlob(const std::string &name, std::vector<uint8_t> &out) {
  struct stat st;
  std::string path;
  const int fd = openBlob(name, st, path);
  if (fd < 0) return false;
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  if (!readBlobBytes(fd, out.data(), out.size(), &got, path)) return false;
  out.resize(got);
  return true;
}

bool readBlobHead(const std::string &name, uint8_t *out, size_t max, size_t *got) {
  struct stat st;
  std::string path;
  const int fd = openBlob(name, st, path);
  if (fd < 0) return false;
  return readBlobBytes(fd, out, std::min(max, static_cast<size_t>(st.st_size)), got, path);
}

bool writeBlob(const std::string &name, const std::vector<uint8_t> &data) {
  return writeBlob(name, data.data(), data.size());
}

bool writeBlob(const std::string &name, const uint8_t *data, size_t size) {
  if (!validBlobName(name)) return false;
  // Nothing of a call that met a blob it cannot read is written.
  if (tCall.active && tCall.refused) return false;
  std::string dir = stateDirectory();
  HostLock lock(dir);
  if (!lock.held()) return false;
  std::string bdir = dir + "/" + kBlobDir;
  if (mkdir(bdir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  const bool written = atomicWrite(bdir, name, data, size);
  blobsChanged(written ? &name : nullptr);
  return written;
}

namespace {
const FleetIndex *heldIndexLocked(const Fleet &fleet) {
  Cache &c = gCache;
  if (&fleet != &c.fleet || !c.loaded || !c.current) return nullptr;
  if (!c.indexed) {
    buildIndex(c.fleet, c.index);
    c.indexed = true;
  }
  return &c.index;
}
}  // namespace

const FleetIndex *heldIndex(const Fleet &fleet) {
  // Inside withHost (the usual caller) this thread holds the lock already.
  if (gMutex.heldHere(pthread_self())) return heldIndexLocked(fleet);
  std::lock_guard<ProcessLock> g(gMutex);
  return heldIndexLocked(fleet);
}

// Beside heldIndex, which it asks at every port call.
bool indexedPort(const Fleet &fleet, size_t instance, PortRef &ref, PortView &view) {
  if (const FleetIndex *index = heldIndex(fleet)) {
    if (instance >= index->instances.size()) return false;
    ref = index->instances[instance];
    view = index->views[instance];
    return true;
  }
  if (!instanceAt(fleet, instance, ref)) return false;
  view = viewPort(fleet, ref);
  return true;
}

namespace testhooks {
void resetProcessState() {
  std::lock_guard<ProcessLock> g(gMutex);
  closeLockFile();
  gEnvironment.forget();
  gCache = Cache();
  ++gSerial;
  gReads = FileReads();
  gReported.clear();
  forgetOpenHandles();
}

FileReads fileReads() {
  std::lock_guard<ProcessLock> g(gMutex);
  return gReads;
}

bool keepStateAsWritten() {
  std::lock_guard<ProcessLock> g(gMutex);
  const std::string dir = stateDirectory();
  HostLock lock(dir);
  StateText text;
  std::string why;
  struct stat st;
  int fd = -1;
  if (!lock.held() || !text.load(dir + "/" + kStateFile, why, st, fd)) return false;
  close(fd);
  keepWritten(dir, text.text());
  return writtenHere(dir, text.text());
}
}  // namespace testhooks

namespace {
// The instance table, which callers read without a call, is there as soon as
// the library is loaded. Defined last, so that it runs after every object of
// this file is made.
// The simulated host is root's, as the adapters are: a process of another
// user finds the table empty and says nothing as it loads (the program it
// is loaded into tells that user why it cannot run).
struct FillAtLoad {
  FillAtLoad() {
    if (geteuid() != 0) return;
    peekHost([](const Fleet &fleet) { instanceTableLoaded(fleet); });
  }
} gFillAtLoad;
}  // namespace

}  // namespace zarudevo
