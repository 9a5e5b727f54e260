// The simulated host's state directory: seeding, loading, locking and
// atomic writes.
#include "platform/zarudevo/host_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/zarudevo/port_call.h"

namespace zarudevo {

namespace testhooks {
void (*beforeRename)(const std::string &tempPath) = nullptr;
}

namespace {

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

struct Cache {
  std::string dir;
  FileStamp state;  // of the state file the fleet below was read from
  bool loaded = false;
  Fleet fleet;
  std::string seedHash, seedPath;

  std::string sourcePath;  // the fleet file last read, with its stamp and hash
  FileStamp source;
  std::string sourceHash;
  std::string sourceText;
  std::string badHash;  // contents known not to parse
};

std::recursive_mutex gMutex;
Cache gCache;
bool gHeld = false;  // this process holds the state lock
std::set<std::string> gReported;

void report(const std::string &message) {
  if (gReported.insert(message).second) fprintf(stderr, "zarudevo: %s\n", message.c_str());
}

std::string hashText(const std::string &text) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  char buf[17];
  snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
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

// Reads a whole regular file. Files of the state directory are never read
// through a link; a fleet file may be one.
bool readFile(const std::string &path, std::string &out, std::string &why, struct stat *stOut = nullptr,
              bool followLink = false) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    why = strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
    close(fd);
    return false;
  }
  if (st.st_size > kMaxStateSize) {
    why = "larger than 64 MiB";
    close(fd);
    return false;
  }
  out.clear();
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  while (true) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > static_cast<size_t>(kMaxStateSize)) {
      why = "larger than 64 MiB";
      close(fd);
      return false;
    }
  }
  if (stOut) *stOut = st;
  close(fd);
  return true;
}

void removeTemps(const std::string &dir) {
  DIR *d = opendir(dir.c_str());
  if (!d) return;
  while (struct dirent *e = readdir(d)) {
    if (strncmp(e->d_name, kTempPrefix, sizeof kTempPrefix - 1) == 0) unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}

// Writes dir/name atomically: temporary file, fsync, rename, fsync of dir.
// Runs with the state lock held.
bool atomicWrite(const std::string &dir, const std::string &name, const void *data, size_t size) {
  removeTemps(dir);
  std::string tmp = dir + "/" + kTempPrefix + name + ".XXXXXX";
  std::vector<char> tmpl(tmp.begin(), tmp.end());
  tmpl.push_back('\0');
  int fd = mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) {
    report("cannot write in " + dir + ": " + strerror(errno));
    return false;
  }
  tmp = tmpl.data();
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
  if (close(fd) != 0) ok = false;
  if (ok && testhooks::beforeRename) testhooks::beforeRename(tmp);
  std::string target = dir + "/" + name;
  if (!ok || rename(tmp.c_str(), target.c_str()) != 0) {
    if (ok) err = errno;
    unlink(tmp.c_str());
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
struct LockFile {
  std::string dir;
  pid_t pid = 0;
  int fd = -1;
};
LockFile gLockFile;

int lockFd(const std::string &dir) {
  if (gLockFile.fd >= 0 && gLockFile.dir == dir && gLockFile.pid == getpid()) return gLockFile.fd;
  if (gLockFile.fd >= 0) close(gLockFile.fd);
  gLockFile = LockFile();
  if (!ensureDirectory(dir)) return -1;
  std::string path = dir + "/" + kLockFile;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    report("cannot open " + path + ": " + strerror(errno));
    return -1;
  }
  gLockFile.dir = dir;
  gLockFile.pid = getpid();
  gLockFile.fd = fd;
  return fd;
}

// Holds the state lock for one access (not re-taken by nested accesses of
// the same process).
class HostLock {
 public:
  explicit HostLock(const std::string &dir) : guard_(gMutex) {
    if (gHeld) return;
    fd_ = lockFd(dir);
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
  std::lock_guard<std::recursive_mutex> guard_;
  int fd_ = -1;
  bool owner_ = false;
};

bool writeState(const std::string &dir, const Fleet &fleet, const std::string &hash, const std::string &path) {
  // `path` is already in its escaped form.
  std::string text = "# Simulated host state, kept by the adapter library.\n# seed " + hash + " " + path + "\n" +
                     serializeFleet(fleet);
  if (!atomicWrite(dir, kStateFile, text.data(), text.size())) return false;
  struct stat st;
  std::string file = dir + "/" + kStateFile;
  if (stat(file.c_str(), &st) == 0) gCache.state = stampOf(st);
  gCache.loaded = true;
  gCache.seedHash = hash;
  gCache.seedPath = path;
  return true;
}

// Reads the "# seed <hash> <path>" header line.
void readSeed(const std::string &text, std::string &hash, std::string &path) {
  hash.clear();
  path.clear();
  size_t pos = 0;
  while (pos < text.size() && text[pos] == '#') {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (line.compare(0, 7, "# seed ") == 0) {
      size_t blank = line.find(' ', 7);
      if (blank != std::string::npos) {
        hash = line.substr(7, blank - 7);
        path = line.substr(blank + 1);
      }
      return;
    }
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
}

// The fleet that calls see now (seeding or reseeding as needed), or null when
// the host has no usable fleet.
Fleet *currentFleet(const std::string &dir) {
  Cache &c = gCache;
  if (c.dir != dir) {
    c = Cache();
    c.dir = dir;
  }

  // The state as it is on disk.
  std::string statePath = dir + "/" + kStateFile;
  struct stat st;
  bool statePresent = stat(statePath.c_str(), &st) == 0;
  bool stateUsable = false;
  if (statePresent) {
    FileStamp now = stampOf(st);
    if (c.loaded && c.state == now) {
      stateUsable = true;
    } else {
      std::string text, why;
      c.loaded = false;
      if (!readFile(statePath, text, why)) {
        report("cannot read " + statePath + ": " + why);
      } else {
        ParseResult r = parseFleet(text, statePath);
        if (!r.ok) {
          report("state file is damaged, reseeding it: " + r.error);
        } else {
          c.fleet = std::move(r.fleet);
          readSeed(text, c.seedHash, c.seedPath);
          c.state = now;
          c.loaded = true;
          stateUsable = true;
        }
      }
    }
  }

  // Where the state should come from.
  const char *env = getenv("ZARUDEVO_FLEET");
  std::string wantPath, wantHash;
  const std::string *wantText = nullptr;
  static const std::string kDefaultText = kDefaultFleet;
  if (env && *env) {
    wantPath = env;
    struct stat fst;
    bool fresh = c.sourcePath == wantPath && stat(wantPath.c_str(), &fst) == 0 && c.source == stampOf(fst);
    if (!fresh) {
      std::string text, why;
      struct stat rst;
      if (!readFile(wantPath, text, why, &rst, true)) {
        report("cannot read fleet file " + wantPath + ": " + why);
        c.sourcePath.clear();
        return nullptr;
      }
      c.sourcePath = wantPath;
      c.source = stampOf(rst);
      c.sourceText = std::move(text);
      c.sourceHash = hashText(c.sourceText);
    }
    wantHash = c.sourceHash;
    wantText = &c.sourceText;
  } else {
    wantPath = kBuiltIn;
    static const std::string kDefaultHash = hashText(kDefaultText);
    wantHash = kDefaultHash;
    wantText = &kDefaultText;
  }

  bool reseed = !stateUsable;
  if (stateUsable) {
    // A state seeded from a file stays when no fleet file is named.
    bool keep = !(env && *env) && c.seedPath != kBuiltIn;
    reseed = !keep && (c.seedHash != wantHash || c.seedPath != escapePath(wantPath));
  }
  if (!reseed) return &c.fleet;

  if (wantHash == c.badHash) return nullptr;  // already reported
  ParseResult r = parseFleet(*wantText, wantPath);
  if (!r.ok) {
    report("fleet description refused, simulated host left as it was: " + r.error);
    c.badHash = wantHash;
    return nullptr;
  }
  clearBlobs(dir);
  c.fleet = std::move(r.fleet);
  if (!writeState(dir, c.fleet, wantHash, escapePath(wantPath))) {
    c.loaded = false;
    return nullptr;
  }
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
  return (env && *env) ? env : "/var/lib/zarudevo";
}

void withHost(const std::function<bool(Fleet &)> &fn) {
  std::string dir = stateDirectory();
  HostLock lock(dir);
  Fleet empty;
  Fleet *fleet = lock.held() ? currentFleet(dir) : nullptr;
  if (!fleet) {
    fn(empty);
    return;
  }
  if (fn(*fleet)) {
    if (!writeState(dir, *fleet, gCache.seedHash, gCache.seedPath)) gCache.loaded = false;
  }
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
      hit.hit = true;
      hit.status = f.status;
      hit.sense = f.sense;
      hit.senseKey = f.senseKey;
      hit.asc = f.asc;
      hit.ascq = f.ascq;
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

bool readBlob(const std::string &name, std::vector<uint8_t> &out) {
  if (!validBlobName(name)) return false;
  std::string dir = stateDirectory();
  HostLock lock(dir);
  if (!lock.held()) return false;
  std::string text, why;
  if (!readFile(dir + "/" + kBlobDir + "/" + name, text, why)) return false;
  out.assign(text.begin(), text.end());
  return true;
}

bool writeBlob(const std::string &name, const std::vector<uint8_t> &data) {
  if (!validBlobName(name)) return false;
  std::string dir = stateDirectory();
  HostLock lock(dir);
  if (!lock.held()) return false;
  std::string bdir = dir + "/" + kBlobDir;
  if (mkdir(bdir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return atomicWrite(bdir, name, data.data(), data.size());
}

namespace testhooks {
void resetProcessState() {
  std::lock_guard<std::recursive_mutex> g(gMutex);
  if (gLockFile.fd >= 0) close(gLockFile.fd);
  gLockFile = LockFile();
  gCache = Cache();
  gReported.clear();
  forgetOpenHandles();
}
}  // namespace testhooks

}  // namespace zarudevo
