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
#include <string>

#include "core/AdapterChangeLock.h"
#include "core/AtomicFile.h"
#include "core/CoreFile.h"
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

// Only root can have put the file there and only root can change it: the
// file and every directory above it belong to root and are writable by
// nobody else. The text is a canonical absolute path that fits one entry
// line of the configuration file.

namespace {

// Every folder above a canonical absolute path, its own up to "/", belongs
// to root and nobody else may write it.
bool RootOnlyFolders(std::string dir) {
  struct stat st;
  while (dir != "/") {
    const size_t slash = dir.find_last_of('/');
    dir = slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0 || (st.st_mode & 022)) return false;
  }
  return true;
}

// A regular file of root's that nobody else may change.
bool RootOnlyFile(const struct stat &st) { return S_ISREG(st.st_mode) && st.st_uid == 0 && !(st.st_mode & 022); }

}  // namespace

bool hbacore::IsTrustedProviderPath(const char *path, std::string *canonical) {
  if (!path || path[0] != '/') return false;
  char resolved[PATH_MAX];
  if (!realpath(path, resolved)) return false;
  std::string p = resolved;
  if (p.size() > 255) return false;
  for (char c : p)
    if (c <= ' ' || c == '#' || c == 0x7F) return false;
  struct stat st;
  if (stat(p.c_str(), &st) != 0 || !RootOnlyFile(st) || !RootOnlyFolders(p)) return false;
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

// The whole of a regular file, not through a link; -1 when it cannot be
// read or is too large.
int ReadHbaConf(const char *path, std::string &text) {
  const int fd = CoreOpenRegularFile(path, O_RDONLY | O_NOFOLLOW, 0);
  if (fd < 0) return -1;
  const int rc = ReadWholeFd(fd, text);
  close(fd);
  return rc;
}

// Whether the text holds the provider's entry (as haslibzdsdmEntry reads it).
bool HasEntryText(const std::string &text) {
  if (text.empty()) return false;
  FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  if (!f) return false;
  const int found = haslibzdsdmEntry(f);
  fclose(f);
  return found == 1;
}

std::string FolderOf(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Whether a file is a mount point: its mount is not its folder's (the
// device numbers do not tell, an overlay gives its files those of its
// layers). False when the system does not say; a rename then does.
bool MountedAt(const std::string &path, const std::string &folder) {
  struct statx file, above;
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &file) != 0 ||
      statx(AT_FDCWD, folder.c_str(), 0, STATX_MNT_ID, &above) != 0)
    return false;
  return (file.stx_mask & above.stx_mask & STATX_MNT_ID) && file.stx_mnt_id != above.stx_mnt_id;
}

// The file the entry is written to, as found at /etc/hba.conf.
struct HbaConfTarget {
  std::string path;         // /etc/hba.conf, or the file a link there names
  bool exists = false;
  bool mountPoint = false;  // a file mounted at its name: no rename replaces it
  mode_t mode = 0644;       // a new file's; an existing one keeps its own
};

// Where the entry can go: a regular file at /etc/hba.conf (or none yet); a
// link of root's there to a file of root's in folders only root can write,
// followed (the file it names is written); false with the reason, found
// without writing anything, for anything else and for a folder or file
// system that takes no write.
bool FindHbaConfTarget(HbaConfTarget &t, std::string &why) {
  t = HbaConfTarget();
  t.path = kHbaConfFile;
  struct stat st;
  if (lstat(kHbaConfFile, &st) != 0) {
    if (errno != ENOENT) {
      why = std::string("cannot be looked at: ") + strerror(errno);
      return false;
    }
  } else if (S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (st.st_uid != 0) {
      why = "is a symbolic link that root does not own";
      return false;
    }
    if (!realpath(kHbaConfFile, resolved) || stat(resolved, &st) != 0) {
      why = "is a symbolic link to no file";
      return false;
    }
    if (!RootOnlyFile(st) || !RootOnlyFolders(resolved)) {
      why = std::string("is a symbolic link to ") + resolved +
            ", which is not a file of root's in folders only root can write";
      return false;
    }
    t.path = resolved;
    t.exists = true;
  } else if (!S_ISREG(st.st_mode)) {
    why = "is not a regular file";
    return false;
  } else {
    t.exists = true;
  }
  const std::string folder = FolderOf(t.path);
  if (t.exists) {
    t.mode = st.st_mode & 0755;
    t.mountPoint = MountedAt(t.path, folder);
  }
  // The folder takes the new file, and the file (a mount of its own, read
  // only, perhaps) its write.
  for (const std::string &at : {folder, t.exists ? t.path : folder}) {
    struct statvfs fs;
    if (statvfs(at.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY)) {
      why = "lies on a read-only file system";
      return false;
    }
    if (faccessat(AT_FDCWD, at.c_str(), W_OK, AT_EACCESS) != 0) {
      why = std::string("cannot be written: ") + strerror(errno);
      return false;
    }
  }
  return true;
}

// The text with the entry added: after a newline in append mode, as the
// file's first line otherwise.
std::string WithEntry(const std::string &text, const char *provider, bool append) {
  char entry[512];
  snprintf(entry, sizeof entry, append ? "\n%s          %s\n" : "%s          %s\n", kZduapiHbaLibraryName, provider);
  return text + entry;
}

// A file mounted at its name is written where it is, whole, under the host
// file's lock: read again under it, and left alone when the entry is there
// by then. 0, or -1 with the reason.
int WriteInPlace(const HbaConfTarget &t, const char *provider, std::string &why) {
  const int fd = CoreOpenRegularFile(t.path.c_str(), O_RDWR | O_NOFOLLOW, 0);
  if (fd < 0) {
    why = std::string("cannot be opened for writing: ") + strerror(errno);
    return -1;
  }
  std::string lockWhy;
  const int lock = hbacore::OpenLockFile(hbacore::LockFileName("hostfile", "hba.conf"), &lockWhy);
  const hbacore::LockWait wait =
      lock < 0 ? hbacore::LockWait::kFailed
               : hbacore::TakeLockFile(lock, std::chrono::steady_clock::now() +
                                                 std::chrono::seconds(hbacore::AdapterChangeLock::WaitSeconds()));
  int rc = -1;
  std::string text;
  if (wait != hbacore::LockWait::kTaken) {
    why = lock < 0 ? "its lock could not be made: " + lockWhy : "its lock was not had within the bound";
  } else if (ReadWholeFd(fd, text) != 0) {
    why = "cannot be read";
  } else if (HasEntryText(text)) {
    rc = 0;
  } else {
    const std::string next = WithEntry(text, provider, !text.empty());
    if (lseek(fd, 0, SEEK_SET) == 0 && hbacore::WriteWhole(fd, next.data(), next.size()) &&
        ftruncate(fd, static_cast<off_t>(next.size())) == 0 && fsync(fd) == 0)
      rc = 0;
    else
      why = std::string("cannot be written in place: ") + strerror(errno);
  }
  if (wait == hbacore::LockWait::kTaken) hbacore::GiveLockFile(lock);
  if (lock >= 0) close(lock);
  close(fd);
  return rc;
}

// Why the last createHBAConfFile wrote nothing.
std::string gNotWritten;
// The HBA API configuration holds no entry of the provider after this
// process's check: the HBA API library knows none of its adapters.
bool gProviderEntryMissing = false;

}  // namespace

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
  const size_t nameLength = strlen(kZduapiHbaLibraryName);
  int c;
  while (true) {
    do {
      c = fgetc(file);
    } while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f');
    if (c == EOF) return 0;
    size_t matched = 0;
    while (matched < nameLength && c == static_cast<unsigned char>(kZduapiHbaLibraryName[matched])) {
      ++matched;
      if (matched == nameLength) return 1;
      c = fgetc(file);
      if (c == EOF) return 0;
    }
    while (c != '\n') {
      c = fgetc(file);
      if (c == EOF) return 0;
    }
  }
}

int createHBAConfFile(const char *provider, const char *mode) {
  if (!provider || !mode) return -1;
  // Every HBA API client of the host loads what this file names: it is
  // replaced whole (a new file beside it, renamed over it), written through
  // a link only to a file of root's, and its mode comes from here, not from
  // the caller's umask: 0644 for a new file; an existing one keeps its own,
  // less write access for anyone but its owner. A file mounted at its name
  // cannot be replaced: it is written in place.
  gNotWritten.clear();
  HbaConfTarget target;
  std::string text;
  if (!FindHbaConfTarget(target, gNotWritten)) {
    ZDU_LOG_DEBUG("createHBAConfFile(): %s %s, nothing written", kHbaConfFile, gNotWritten.c_str());
    return -1;
  }
  const bool append = mode[0] == 'a' && target.exists;
  if (append && ReadHbaConf(target.path.c_str(), text) != 0) {
    gNotWritten = "cannot be read";
    ZDU_LOG_DEBUG("createHBAConfFile(): cannot read %s", target.path.c_str());
    return -1;
  }
  if (target.mountPoint) return WriteInPlace(target, provider, gNotWritten);
  const std::string next = WithEntry(text, provider, append);
  hbacore::ReplaceStep step = hbacore::ReplaceStep::None;
  const int32_t rc = hbacore::ReplaceFileWith(
      target.path.c_str(), FolderOf(target.path) + "/.hba.conf.XXXXXX", target.mode, true,
      [&](int fd) -> int32_t { return hbacore::WriteWhole(fd, next.data(), next.size()) ? 0 : 1; }, &step);
  if (rc == 0) return 0;
  // A file mounted at its name that was not told by its device: the
  // rename says so.
  if (step == hbacore::ReplaceStep::Rename && errno == EBUSY) {
    target.mountPoint = true;
    return WriteInPlace(target, provider, gNotWritten);
  }
  gNotWritten = std::string("cannot be replaced: ") + strerror(errno);
  ZDU_LOG_DEBUG("createHBAConfFile(): cannot write %s", target.path.c_str());
  return -1;
}

// The provider library is looked for (and its path checked) only when an
// entry has to be written: at most commands the entry is there already. An
// entry that cannot be written to the file is named once on standard error.
void checkAndInstallHBAConfFile(void) {
  ZduProfilerFrame frame("checkAndInstallHBAConfFile");
  FILE *f = CoreOpenRegularStream(kHbaConfFile, "r", 0);
  const char *mode = "w";
  gProviderEntryMissing = false;
  if (f) {
    int present = haslibzdsdmEntry(f);
    fclose(f);
    if (present) return;
    mode = "a";
  }
  const char *provider = findlibzdsdm_adapter_provider();
  if (provider && createHBAConfFile(provider, mode) == 0) return;
  gProviderEntryMissing = true;
  if (!provider) {
    // A library outside root's folders (a build tree, say) is not one the
    // host's HBA API clients should load: the log says so; nothing is wrong
    // with the file itself.
    ZDU_LOG_DEBUG("checkAndInstallHBAConfFile(): no trusted provider library, nothing written");
    return;
  }
  static bool said = false;
  if (said) return;
  said = true;
  fprintf(stderr, "%s %s: the HBA API provider entry is not written, and the CT diagnostics cannot run\n",
          kHbaConfFile, gNotWritten.c_str());
}

}  // extern "C"

bool hbacore::ProviderEntryMissing() { return gProviderEntryMissing; }
