// Where the library is installed (found from the adapter library it is
// linked with) and the host's HBA API configuration entry for the maker's
// provider library.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/AtomicFile.h"
#include "core/CoreFile.h"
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

bool hbacore::IsTrustedProviderPath(const char *path, std::string *canonical) {
  if (!path || path[0] != '/') return false;
  char resolved[PATH_MAX];
  if (!realpath(path, resolved)) return false;
  std::string p = resolved;
  if (p.size() > 255) return false;
  for (char c : p)
    if (c <= ' ' || c == '#' || c == 0x7F) return false;
  struct stat st;
  if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != 0 || (st.st_mode & 022)) return false;
  std::string dir = p;
  while (true) {
    size_t slash = dir.find_last_of('/');
    dir = slash == 0 ? "/" : dir.substr(0, slash);
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0 || (st.st_mode & 022)) return false;
    if (dir == "/") break;
  }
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

// The whole of /etc/hba.conf (a regular file, not through a link); -1 when
// it cannot be read or is too large.
int ReadHbaConf(std::string &text) {
  int fd = CoreOpenRegularFile(kHbaConfFile, O_RDONLY | O_NOFOLLOW, 0);
  if (fd < 0) return -1;
  struct stat st;
  int rc = fstat(fd, &st) == 0 && st.st_size < kHbaConfLimit ? 0 : -1;
  char buf[4096];
  while (rc == 0) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      rc = n < 0 ? -1 : 0;
      break;
    }
    text.append(buf, static_cast<size_t>(n));
    if (text.size() >= static_cast<size_t>(kHbaConfLimit)) rc = -1;
  }
  close(fd);
  return rc;
}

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
  // replaced whole (a new file beside it, renamed over it), never written
  // through a link, and its mode comes from here, not from the caller's
  // umask: 0644 for a new file; an existing one keeps its own, less write
  // access for anyone but its owner.
  std::string text;
  mode_t fileMode = 0644;
  struct stat st;
  if (lstat(kHbaConfFile, &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      ZDU_LOG_DEBUG("createHBAConfFile(): %s is not a regular file, nothing written", kHbaConfFile);
      return -1;
    }
    fileMode = st.st_mode & 0755;
    if (mode[0] == 'a' && ReadHbaConf(text) != 0) {
      ZDU_LOG_DEBUG("createHBAConfFile(): cannot read %s", kHbaConfFile);
      return -1;
    }
  } else if (errno != ENOENT) {
    ZDU_LOG_DEBUG("createHBAConfFile(): cannot open %s", kHbaConfFile);
    return -1;
  }
  char entry[512];
  snprintf(entry, sizeof entry, mode[0] == 'a' ? "\n%s          %s\n" : "%s          %s\n", kZduapiHbaLibraryName,
           provider);
  text += entry;
  const int32_t rc = hbacore::ReplaceFileWith(kHbaConfFile, std::string(kHbaConfFile) + ".XXXXXX", fileMode, true,
                                              [&](int fd) -> int32_t { return hbacore::WriteWhole(fd, text.data(), text.size()) ? 0 : 1; });
  if (rc != 0) {
    ZDU_LOG_DEBUG("createHBAConfFile(): cannot write %s", kHbaConfFile);
    return -1;
  }
  return 0;
}

// The provider library is looked for (and its path checked) only when an
// entry has to be written: at most commands the entry is there already.
void checkAndInstallHBAConfFile(void) {
  ZduProfilerFrame frame("checkAndInstallHBAConfFile");
  FILE *f = CoreOpenRegularStream(kHbaConfFile, "r", 0);
  const char *mode = "w";
  if (f) {
    int present = haslibzdsdmEntry(f);
    fclose(f);
    if (present) return;
    mode = "a";
  }
  const char *provider = findlibzdsdm_adapter_provider();
  if (provider)
    createHBAConfFile(provider, mode);
  else
    ZDU_LOG_DEBUG("checkAndInstallHBAConfFile(): no trusted provider library, nothing written");
}

}  // extern "C"
