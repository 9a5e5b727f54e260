// Where the library is installed (found from the adapter library it is
// linked with) and the host's HBA API configuration entry for the maker's
// provider library.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "core/AdapterChangeLock.h"
#include "core/AtomicFile.h"
#include "core/CoreFile.h"
#include "core/HostFile.h"
#include "core/LockFiles.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/zduapi.h"

namespace {

constexpr char kHbaConfFile[] = "/etc/hba.conf";
constexpr char kDefaultInstallationPath[] = "/opt/PelgFcEsxcliPlugin/";
constexpr char kProviderFallback1[] = "/usr/lib/cim/zarudevo_adapter_provider.so";
constexpr char kProviderFallback2[] = "/lib/cim/zarudevo_adapter_provider.so";

char gAdapterLibraryPath[256] = "";

}  // namespace

namespace {

// Every folder above a canonical absolute path, its own up to "/", belongs
// to root and nobody else may write it.
bool RootOnlyFolders(std::string dir) {
  struct stat st;
  while (dir != "/") {
    const size_t slash = dir.find_last_of('/');
    dir = slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
    if (stat(dir.c_str(), &st) != 0 || !hbacore::RootOnlyFolder(st)) return false;
  }
  return true;
}

}  // namespace

// Only root can have put the file there and only root can change it: the
// file and every directory above it belong to root and are writable by
// nobody else. The text is a canonical absolute path that fits one entry
// line of the configuration file.
bool hbacore::IsTrustedProviderPath(const char *path, std::string *canonical) {
  if (!path || path[0] != '/') return false;
  char resolved[PATH_MAX];
  if (!realpath(path, resolved)) return false;
  std::string p = resolved;
  if (p.size() > 255) return false;
  for (char c : p)
    if (c <= ' ' || c == '#' || c == 0x7F) return false;
  struct stat st;
  if (stat(p.c_str(), &st) != 0 || !hbacore::RootOnlyFile(st) || !RootOnlyFolders(p)) return false;
  if (canonical) *canonical = p;
  return true;
}

std::string hbacore::InstallationDirFromModule(const std::string &module, const std::string &cwd) {
  std::string dir;
  size_t lib64 = module.find("/lib64");
  size_t last = module.find_last_of('/');
  if (lib64 != std::string::npos)
    dir = module.substr(0, lib64);
  else if (last != std::string::npos)
    dir = module.substr(0, last);
  else
    dir = cwd;
  // Room for the trailing "/" within the 255 characters.
  if (dir.size() > 254) dir.resize(254);
  return dir + "/";
}

namespace {

std::string gProviderPath;

// The configuration file is a few lines; anything this large is not one.
constexpr off_t kHbaConfLimit = 1 << 20;

// The whole of the file open at fd, read from its start; -1 when it cannot
// be read or is too large.
int ReadWholeFd(int fd, std::string &text) {
  text.clear();
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size >= kHbaConfLimit) return -1;
  char buf[4096];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) return 0;
    text.append(buf, static_cast<size_t>(n));
    at += n;
    if (text.size() >= static_cast<size_t>(kHbaConfLimit)) return -1;
  }
}

// Tells whether the path an entry gives names our provider library: the
// adapter library this library is linked with, or the provider an entry is
// written with (looked for only when the first is not the file named, and
// once).
class OurLibrary {
 public:
  OurLibrary() = default;
  explicit OurLibrary(const char *provider) : provider_(provider), looked_(true) {}
  bool operator()(const std::string &path) {
    struct stat named;
    if (path.empty() || stat(path.c_str(), &named) != 0) return false;
    const auto same = [&](const char *p) {
      struct stat st;
      return p && p[0] && stat(p, &st) == 0 && st.st_dev == named.st_dev && st.st_ino == named.st_ino;
    };
    return same(gAdapterLibraryPath) || same(provider());
  }
  const char *provider() {
    if (!looked_) provider_ = findlibzdsdm_adapter_provider();
    looked_ = true;
    return provider_;
  }

 private:
  const char *provider_ = nullptr;
  bool looked_ = false;
};

// Whether the file found is a mount point: its mount is not its folder's
// (the device numbers do not tell, an overlay gives its files those of its
// layers). False when the system does not say; a rename then does.
bool MountedAt(const hbacore::HostFilePlace &place) {
  struct statx file, above;
  if (statx(place.folder, place.name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &file) != 0 ||
      statx(place.folder, "", AT_EMPTY_PATH, STATX_MNT_ID, &above) != 0)
    return false;
  return (file.stx_mask & above.stx_mask & STATX_MNT_ID) && file.stx_mnt_id != above.stx_mnt_id;
}

// The text of /etc/hba.conf as it is now, read without opening anything but
// a regular file: a plain file at the name is opened as it is (no link
// followed), links only as FindHostFile follows them. False with the reason
// when the file is not one to read or write; an empty text when there is
// none yet.
bool ReadHbaConf(std::string &text, std::string &why) {
  text.clear();
  struct stat st;
  int fd = -1;
  if (lstat(kHbaConfFile, &st) == 0 && S_ISREG(st.st_mode)) {
    // The common case, without the walk: the file itself.
    fd = CoreOpenRegularFile(kHbaConfFile, O_RDONLY | O_NOFOLLOW, 0);
  } else {
    hbacore::HostFilePlace place;
    if (!hbacore::FindHostFile(kHbaConfFile, place, why)) return false;
    if (!place.exists) return true;
    fd = hbacore::OpenFoundHostFile(place, O_RDONLY);
  }
  const int rc = fd < 0 ? -1 : ReadWholeFd(fd, text);
  if (fd >= 0) close(fd);
  if (rc != 0) why = "cannot be read";
  return rc == 0;
}

// The file the entry is written to, as found at /etc/hba.conf.
struct HbaConfTarget {
  hbacore::HostFilePlace place;  // /etc/hba.conf, or the file links there lead to
  bool mountPoint = false;       // a file mounted at its name: no rename replaces it
  mode_t mode = 0644;            // a new file's; an existing one keeps its own
};

// Where the entry can go: as FindHostFile finds the file (a regular file at
// /etc/hba.conf, none yet, or the file that links only root can turn lead
// to); false with the reason, found without writing anything, for anything
// else and for a folder or file system that takes no write.
bool FindHbaConfTarget(HbaConfTarget &t, std::string &why) {
  if (!hbacore::FindHostFile(kHbaConfFile, t.place, why)) return false;
  const hbacore::HostFilePlace &p = t.place;
  t.mountPoint = false;
  t.mode = 0644;
  if (p.exists) {
    t.mode = p.st.st_mode & 0755;
    t.mountPoint = MountedAt(p);
  }
  // The folder takes the new file, and the file (a mount of its own, read
  // only, perhaps) its write.
  for (const char *at : {".", p.exists ? p.name.c_str() : "."}) {
    struct statvfs fs;
    const int fd = openat(p.folder, at, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    const bool readOnly = fd >= 0 && fstatvfs(fd, &fs) == 0 && (fs.f_flag & ST_RDONLY);
    if (fd >= 0) close(fd);
    if (readOnly) {
      why = "lies on a read-only file system";
      return false;
    }
    if (faccessat(p.folder, at, W_OK, AT_EACCESS) != 0) {
      why = std::string("cannot be written: ") + strerror(errno);
      return false;
    }
  }
  return true;
}

// The host file's lock, held from the read of the file to its last write.
class HbaConfLock {
 public:
  HbaConfLock() {
    std::string why;
    const hbacore::LockWait wait = hbacore::TakeLockAtName(
        hbacore::LockFileName("hostfile", "hba.conf"), &fd_,
        std::chrono::steady_clock::now() + std::chrono::seconds(hbacore::AdapterChangeLock::WaitSeconds()), &why);
    taken_ = wait == hbacore::LockWait::kTaken;
    if (wait == hbacore::LockWait::kFailed) why_ = "its lock could not be made: " + why;
    else if (!taken_) why_ = "its lock was not had within the bound";
  }
  HbaConfLock(const HbaConfLock &) = delete;
  HbaConfLock &operator=(const HbaConfLock &) = delete;
  ~HbaConfLock() {
    if (taken_) hbacore::GiveLockFile(fd_);
    if (fd_ >= 0) hbacore::CloseLockFile(fd_);
  }
  bool taken() const { return taken_; }
  const std::string &why() const { return why_; }

 private:
  int fd_ = -1;
  bool taken_ = false;
  std::string why_;
};

// A file mounted at its name is written where it is, whole, through the
// descriptor of the file found. 0, or -1 with the reason.
int WriteInPlace(const HbaConfTarget &t, const std::string &next, std::string &why) {
  const int fd = hbacore::OpenFoundHostFile(t.place, O_RDWR);
  const bool written = fd >= 0 && lseek(fd, 0, SEEK_SET) == 0 && hbacore::WriteWhole(fd, next.data(), next.size()) &&
                       ftruncate(fd, static_cast<off_t>(next.size())) == 0 && fsync(fd) == 0;
  if (!written) why = std::string(fd < 0 ? "cannot be opened for writing: " : "cannot be written in place: ") +
                      strerror(errno);
  if (fd >= 0) close(fd);
  return written ? 0 : -1;
}

// Why the last createHBAConfFile wrote nothing.
std::string gNotWritten;
// The HBA API configuration holds no entry of the provider after this
// process's check: the HBA API library knows none of its adapters.
bool gProviderEntryMissing = false;

// Names the reason the entry is not there, once a process, on standard error.
void SayNotWritten(const std::string &why) {
  static bool said = false;
  if (said) return;
  said = true;
  fprintf(stderr, "%s %s: the HBA API provider entry is not written, and the CT diagnostics cannot run\n",
          kHbaConfFile, why.c_str());
}

}  // namespace

hbacore::HbaConfEntryScan hbacore::ScanHbaConf(const std::string &text,
                                               const std::function<bool(const std::string &)> &ours) {
  HbaConfEntryScan scan;
  const std::string name = kZduapiHbaLibraryName;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    // The first two words of the line.
    size_t p = at;
    const size_t stop = text[end - 1] == '\n' ? end - 1 : end;
    std::string words[2];
    for (std::string &word : words) {
      while (p < stop && blank(text[p])) ++p;
      const size_t from = p;
      while (p < stop && !blank(text[p])) ++p;
      word.assign(text, from, p - from);
    }
    if (words[0] == name || (words[1].empty() && words[0] == name + "\r")) {
      if (scan.lines.empty()) scan.firstIsOurs = !words[1].empty() && ours(words[1]);
      scan.lines.emplace_back(at, end);
    }
    at = end;
  }
  scan.present = scan.lines.size() == 1 && scan.firstIsOurs;
  return scan;
}

std::string hbacore::HbaConfWithEntry(const std::string &text, const HbaConfEntryScan &scan, const char *provider) {
  const std::string entry = std::string(kZduapiHbaLibraryName) + "          " + provider + "\n";
  if (scan.lines.empty()) {
    // After the text's last line, ended as the text ends its lines.
    const size_t last = text.rfind('\n');
    const std::string end = text.empty() || text.back() == '\n' ? ""
                            : text.back() == '\r' || last == std::string::npos || last == 0 || text[last - 1] != '\r'
                                ? "\n"
                                : "\r\n";
    return text + end + entry;
  }
  std::string out = text.substr(0, scan.lines[0].first);
  out += scan.firstIsOurs ? text.substr(scan.lines[0].first, scan.lines[0].second - scan.lines[0].first) : entry;
  for (size_t i = 0; i < scan.lines.size(); ++i) {
    const size_t from = scan.lines[i].second;
    const size_t to = i + 1 < scan.lines.size() ? scan.lines[i + 1].first : text.size();
    out += text.substr(from, to - from);
  }
  return out;
}

extern "C" {

const char kZduapiHbaLibraryName[] = "com.pellago.zendar";
static_assert(sizeof(kZduapiHbaLibraryName) == 19, "the provider name has 18 characters");

char gpInstallationPath[256] = "";

char *GetInstallationPath(void) {
  ZduProfilerFrame frame("GetInstallationPath");
  Dl_info info;
  memset(&info, 0, sizeof info);
  const char *module = nullptr;
  if (dladdr(reinterpret_cast<void *>(&SDGetVersion), &info) != 0 && info.dli_fname && info.dli_fname[0])
    module = info.dli_fname;
  memset(gpInstallationPath, 0, sizeof gpInstallationPath);
  if (!module) {
    ZDU_LOG_DEBUG("module lookup failed, using %s", kDefaultInstallationPath);
    gAdapterLibraryPath[0] = '\0';
    snprintf(gpInstallationPath, sizeof gpInstallationPath, "%s", kDefaultInstallationPath);
    return gpInstallationPath;
  }
  ZDU_LOG_DEBUG("module %s is loaded", module);
  snprintf(gAdapterLibraryPath, sizeof gAdapterLibraryPath, "%s", module);
  char cwd[PATH_MAX];
  std::string dir = hbacore::InstallationDirFromModule(gAdapterLibraryPath, getcwd(cwd, sizeof cwd) ? cwd : "");
  ZDU_LOG_DEBUG("module is located at %s", dir.substr(0, dir.size() - 1).c_str());
  snprintf(gpInstallationPath, sizeof gpInstallationPath, "%s", dir.c_str());
  return gpInstallationPath;
}

const char *findlibzdsdm_adapter_provider(void) {
  const char *candidates[] = {gAdapterLibraryPath, kProviderFallback1, kProviderFallback2};
  for (const char *candidate : candidates) {
    std::string canonical;
    if (hbacore::IsTrustedProviderPath(candidate, &canonical)) {
      gProviderPath = canonical;
      return gProviderPath.c_str();
    }
    if (candidate[0]) ZDU_LOG_DEBUG("findlibzdsdm_adapter_provider(): %s is not a root-owned library", candidate);
  }
  return nullptr;
}

int haslibzdsdmEntry(FILE *file) {
  if (!file) return 0;
  std::string text;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, file)) > 0;) {
    text.append(buf, n);
    if (text.size() >= static_cast<size_t>(kHbaConfLimit)) return 0;
  }
  OurLibrary ours;
  return hbacore::ScanHbaConf(text, std::ref(ours)).present ? 1 : 0;
}

int createHBAConfFile(const char *provider, const char *mode) {
  if (!provider || !mode || (mode[0] != 'w' && mode[0] != 'a')) return -1;
  // Every HBA API client of the host loads what this file names. It is
  // edited under its lock as it is then (the mode says only how the caller
  // found it): the provider's entry replaces the first line that names the
  // provider otherwise, or is added; the rest stays as it was. The file is
  // replaced whole (a new file beside it, renamed over it) through the
  // descriptor of its folder, reached through links only root can turn,
  // and its mode comes from here, not from the caller's umask: 0644 for a
  // new file; an existing one keeps its own, less write access for anyone
  // but its owner. A file mounted at its name cannot be replaced: it is
  // written in place.
  gNotWritten.clear();
  const HbaConfLock lock;
  if (!lock.taken()) {
    gNotWritten = lock.why();
    return -1;
  }
  HbaConfTarget target;
  if (!FindHbaConfTarget(target, gNotWritten)) {
    ZDU_LOG_DEBUG("createHBAConfFile(): %s %s, nothing written", kHbaConfFile, gNotWritten.c_str());
    return -1;
  }
  std::string text;
  if (target.place.exists) {
    const int fd = hbacore::OpenFoundHostFile(target.place, O_RDONLY);
    const int rc = fd < 0 ? -1 : ReadWholeFd(fd, text);
    if (fd >= 0) close(fd);
    if (rc != 0) {
      gNotWritten = "cannot be read";
      ZDU_LOG_DEBUG("createHBAConfFile(): cannot read %s", target.place.path.c_str());
      return -1;
    }
  }
  OurLibrary ours(provider);
  const hbacore::HbaConfEntryScan scan = hbacore::ScanHbaConf(text, std::ref(ours));
  if (scan.present) return 0;
  const std::string next = hbacore::HbaConfWithEntry(text, scan, provider);
  if (target.mountPoint) return WriteInPlace(target, next, gNotWritten);
  hbacore::ReplaceStep step = hbacore::ReplaceStep::None;
  const int32_t rc = hbacore::ReplaceFileAt(
      target.place.folder, target.place.name, ".hba.conf.XXXXXX", target.mode, true,
      [&](int fd) -> int32_t { return hbacore::WriteWhole(fd, next.data(), next.size()) ? 0 : 1; }, &step);
  if (rc == 0) return 0;
  // A file mounted at its name that was not told by its mount: the rename
  // says so.
  if (step == hbacore::ReplaceStep::Rename && errno == EBUSY && target.place.exists)
    return WriteInPlace(target, next, gNotWritten);
  gNotWritten = std::string("cannot be replaced: ") + strerror(errno);
  ZDU_LOG_DEBUG("createHBAConfFile(): cannot write %s", target.place.path.c_str());
  return -1;
}

// The provider library is looked for (and its path checked) only when the
// entry does not name the adapter library this library is linked with. An
// entry that is not there and cannot be written is named once on standard
// error; so is a file that is not read at all (a FIFO, a link another
// account can turn): the HBA API library is not asked to read it either.
void checkAndInstallHBAConfFile(void) {
  ZduProfilerFrame frame("checkAndInstallHBAConfFile");
  gProviderEntryMissing = false;
  std::string text, why;
  if (!ReadHbaConf(text, why)) {
    gProviderEntryMissing = true;
    ZDU_LOG_DEBUG("checkAndInstallHBAConfFile(): %s %s, not read", kHbaConfFile, why.c_str());
    SayNotWritten(why);
    return;
  }
  OurLibrary ours;
  const hbacore::HbaConfEntryScan scan = hbacore::ScanHbaConf(text, std::ref(ours));
  if (scan.present) return;
  const char *provider = ours.provider();
  if (provider && createHBAConfFile(provider, text.empty() ? "w" : "a") == 0) return;
  gProviderEntryMissing = true;
  if (!provider) {
    // A library outside root's folders (a build tree, say) is not one the
    // host's HBA API clients should load: the log says so; nothing is wrong
    // with the file itself.
    ZDU_LOG_DEBUG("checkAndInstallHBAConfFile(): no trusted provider library, nothing written");
    return;
  }
  SayNotWritten(gNotWritten);
}

}  // extern "C"

bool hbacore::ProviderEntryMissing() { return gProviderEntryMissing; }
