// Linux OS layer.
#include "core/OsLayer.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <shadow.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include <hbaapi.h>

#include "core/CoreFile.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/LineReader.h"
#include "core/DeviceEnumeration.h"
#include "core/HostFile.h"
#include "core/PasswordHash.h"
#include "core/VersionPredicates.h"
#include "core/WorkerThread.h"

extern "C" {
int OSSCleanupTopo(void);
int OSSUpdateCoreFabricDevices(void);
int GetDeviceListCount(void);
}

namespace {

constexpr int kLogInfo = 1;
constexpr int kLogWarning = 2;
constexpr int kLogError = 3;
constexpr int kLogDebug = 100;
// The HBA API library's configuration file, which it reads at every load.
constexpr char kHbaApiConfigFile[] = "/etc/hba.conf";

char g_configPath[256];
char g_hostName[256];
char g_hostSystemType[256];
char g_osVersion[256];
char g_agentName[64];
char g_agentVersion[64];
uint32_t g_processId;
std::atomic<uint32_t> g_continuePolling{1};
pthread_mutex_t *g_ossCriticalSection;

OSSSleepHook g_sleepHook;
std::atomic<uint64_t> g_sleptSeconds{0};
int g_noSleepEnv = -1;  // -1: not read yet

void CopyText(char *dst, size_t size, const char *src) {
  if (!dst || size == 0) return;
  snprintf(dst, size, "%s", src ? src : "");
}

// Copies the first line of a release text after "Linux - ", up to a newline,
// an opening parenthesis or the end.
void StoreFirstLine(const char *line) {
  char name[240];
  size_t n = 0;
  while (line[n] && line[n] != '\n' && line[n] != '(' && n < sizeof(name) - 1) {
    name[n] = line[n];
    n++;
  }
  name[n] = '\0';
  snprintf(g_hostSystemType, sizeof(g_hostSystemType), "Linux - %s", name);
}

}  // namespace

extern "C" {

uint32_t g_bOperateInQuietMode;

uint32_t CoreGetOperateInQuietMode(void) { return g_bOperateInQuietMode; }
void CoreSetOperateInQuietMode(uint32_t value) { g_bOperateInQuietMode = value; }

int OSSLogMessage(int type, const char *text) {
  if (g_bOperateInQuietMode) return 0;
  const char *label;
  switch (type) {
    case kLogError:
      fprintf(stderr, "%s: %s\n", "Error", text ? text : "");
      return 0;
    case kLogInfo: label = "Info"; break;
    case kLogWarning: label = "Warning"; break;
    case kLogDebug: label = "Debug"; break;
    default: label = "Unknown"; break;
  }
  fprintf(stdout, "%s: %s\n", label, text ? text : "");
  return 0;
}

// ---- critical section ----

// A second initialisation keeps the section that exists: it may be held, and
// re-initialising a live mutex (or dropping it) would lose it.
int OSSInitCriticalSection(void) {
  if (g_ossCriticalSection) return 0;
  auto *m = static_cast<pthread_mutex_t *>(CoreZMalloc(sizeof(pthread_mutex_t)));
  if (!m) {
    CoreLogMessage(kLogError, "OSSInitCriticalSection: Unable to allocate memory for mutex");
    return -1;
  }
  pthread_mutex_init(m, nullptr);
  g_ossCriticalSection = m;
  return 0;
}

int OSSDeleteCriticalSection(void) {
  if (!g_ossCriticalSection) return 0;
  int rc = pthread_mutex_destroy(g_ossCriticalSection);
  if (rc != 0) {
    if (rc == EBUSY)
      CoreLogMessage(kLogError, "OSSDeleteCriticalSection: The mutex is currently locked!");
    return -1;
  }
  CoreFree(g_ossCriticalSection);
  g_ossCriticalSection = nullptr;
  return 0;
}

int OSSEnterCriticalSection(void) {
  if (!g_ossCriticalSection) {
    CoreLogMessage(kLogError, "OSSEnterCriticalSection: The mutex has not been properly initialized!");
    return -1;
  }
  int rc = pthread_mutex_lock(g_ossCriticalSection);
  if (rc == 0) return 0;
  if (rc == EINVAL)
    CoreLogMessage(kLogError, "OSSEnterCriticalSection: The mutex has not been properly initialized!");
  else if (rc == EDEADLK)
    CoreLogMessage(kLogError, "OSSEnterCriticalSection: The mutex is already locked by the caller!");
  return -1;
}

int OSSLeaveCriticalSection(void) {
  if (!g_ossCriticalSection) {
    CoreLogMessage(kLogError, "OSSLeaveCriticalSection: The mutex has not been properly initialized!");
    return -1;
  }
  int rc = pthread_mutex_unlock(g_ossCriticalSection);
  if (rc == 0) return 0;
  if (rc == EPERM)
    CoreLogMessage(kLogError, "OSSLeaveCriticalSection: The caller does not own the mutex!");
  else if (rc == EINVAL)
    CoreLogMessage(kLogError, "OSSLeaveCriticalSection: The mutex has not been properly initialized!");
  return -1;
}

// ---- initialisation ----

int OSSInitialize(int argc, char **argv) {
  g_configPath[0] = g_hostName[0] = g_hostSystemType[0] = g_osVersion[0] = '\0';
  g_agentName[0] = g_agentVersion[0] = '\0';
  g_bOperateInQuietMode = 0;
  g_processId = 0;
  g_continuePolling = 0;
  // The critical section is the one static not dropped here: a section from an
  // earlier initialisation stays (it is never leaked or replaced while held).

  g_bOperateInQuietMode = static_cast<uint32_t>(CoreGetQuietMode());
  CoreLogMessage(kLogDebug, "g_bOperateInQuietMode=%d", g_bOperateInQuietMode);

  CopyText(g_configPath, sizeof(g_configPath), "/etc/");
  snprintf(g_agentName, sizeof(g_agentName), "Remote Agent for %s", "Linux");
  snprintf(g_agentVersion, sizeof(g_agentVersion), "%d.%02d.%04d%s", 1, 0, 1280, "-22");

  CorePreInitialize();
  g_bOperateInQuietMode = static_cast<uint32_t>(CoreGetQuietMode());
  CoreLogMessage(kLogDebug, "g_bOperateInQuietMode=%d", g_bOperateInQuietMode);

  bool loadHbaApi = true;
  if (argv) {
    for (int i = 1; i < argc; i++) {
      if (!argv[i]) continue;
      CoreLogMessage(kLogDebug, "OSSInitialize: Cmd line option: %s\n", argv[i]);
      if (strcasecmp(argv[i], "-z") == 0 || strcasecmp(argv[i], "/z") == 0) {
        CoreLogMessage(kLogDebug, "OSSInitialize: Not loading HBA library...");
        loadHbaApi = false;
      }
    }
  }
  CoreLogMessage(kLogDebug, "OSSInitialize: fabricScanningEnable = %d\n", CoreGetFabricScanning());
  if (loadHbaApi) {
    if (HBA_FreeLibrary() == 0)
      CoreLogMessage(kLogDebug, "HBAAPI library was sucessfully unloaded.");
    // The HBA API library opens its configuration file as it finds it and
    // waits there: a FIFO, a socket or a device at the name, or a link that
    // another account can turn into one, would hold every command (and the
    // library's access lock) for ever. Such a file is not read; the library
    // then knows no adapter.
    if (!hbacore::HostFileSafeToRead(kHbaApiConfigFile))
      CoreLogMessage(kLogDebug, "OSSInitialize: %s is not a regular file only root can change; HBAAPI library not loaded.",
                     kHbaApiConfigFile);
    else if (HBA_LoadLibrary() != 0)
      CoreLogMessage(kLogDebug, "Unable to load the HBAAPI library, may already be loaded.");
  }

  CoreLogMessage(kLogDebug, "Configuration Path (%s)...", g_configPath);
  const char *edifPath = CoreGetEDiffConfigPath();
  CoreLogMessage(kLogDebug, "EDif Configuration Path (%s)...", edifPath ? edifPath : "");

  CopyText(g_hostName, sizeof(g_hostName), "<unknown>");
  snprintf(g_hostSystemType, sizeof(g_hostSystemType), "Unknown %s OS", "Linux");
  CopyText(g_osVersion, sizeof(g_osVersion), "Unknown Version");
  struct utsname u;
  if (uname(&u) == 0) {
    CopyText(g_hostName, sizeof(g_hostName), u.nodename);
    CopyText(g_osVersion, sizeof(g_osVersion), u.release);
    snprintf(g_hostSystemType, sizeof(g_hostSystemType), "%s %s", u.sysname, u.machine);
    CoreLogMessage(kLogDebug, "OSSInitialize: g_hostSystemType %s \n\n", g_hostSystemType);
  }

  OSSRequireRootUser();
  if (OSSInitCriticalSection() != 0) {
    fputs("*** UNABLE TO INITIALIZE...TERMINATING...\n\n", stderr);
    exit(1);
  }
  g_continuePolling = 1;
  g_processId = static_cast<uint32_t>(getpid());
  return 0;
}

void OSSRequireRootUser(void) {
  if (getuid() == 0) return;
  fprintf(stderr, "%s\n", kOssNotRootText);
  exit(1);
}

int OSSUninitialize(void) {
  OSSDeleteCriticalSection();
  HBA_FreeLibrary();
  fflush(stdout);
  return 0;
}

const char *OSSGetConfigPath(void) { return g_configPath; }
const char *OSSGetHostName(void) { return g_hostName; }
const char *OSSGetHostSystemType(void) { return g_hostSystemType; }

int OSSGetHostInformation(void *info) {
  if (!info) return -1;
  char *p = static_cast<char *>(info);
  memcpy(p, g_hostName, 256);
  memcpy(p + 256, g_hostSystemType, 256);
  memcpy(p + 512, g_osVersion, 256);
  snprintf(p + 768, 64, "%.63s", g_agentVersion);
  return 0;
}

int GetAppDataPath(char *buf, uint32_t size) {
  if (!buf) return -1;
  if (size) snprintf(buf, size, "%s", "/var/log");
  return 0;
}

// ---- enumeration and polling hooks ----

int OSSPreInitializeDevices(void) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGPIPE);
  int rc = pthread_sigmask(SIG_BLOCK, &set, nullptr);
  if (rc == 0) return 0;
  if (rc == EFAULT)
    CoreLogMessage(kLogError, "pthread_sigmask failed (%d) (mask points to invalid address)", rc);
  else if (rc == EINVAL)
    CoreLogMessage(kLogError, "pthread_sigmask failed (%d) (invalid arguments)", rc);
  else
    CoreLogMessage(kLogError, "pthread_sigmask failed (%d) (unknown error)", rc);
  return -1;
}

int OSSPostInitializeDevices(void) { return 0; }

int OSSUpdateCoreDevices(void) {
  OSSCleanupTopo();
  if (CoreGetFabricScanning() == 1) OSSUpdateCoreFabricDevices();
  return 0;
}

// The fabric devices again, when the fabric scanning option (read anew) is on.
int PADMUpdateCoreDevices(void) {
  PADMGetFabricScanningOption();
  if (CoreGetFabricScanning() != 1) return -1;
  PADMLogMessage(CORE_MSG_DEBUG, "PADMUpdateCoreDevices: Calling OSSUpdateCoreDevices with fabricScanningEnable=%d",
                 CoreGetFabricScanning());
  return OSSUpdateCoreDevices();
}

void OSSInitCorePollingLoop(void) {}

int OSSPreCorePollingLoop(void) {
  g_continuePolling = 1;
  if (GetDeviceListCount() == 0) {
    CoreLogMessage(kLogError, "**NO** compatible HBAs found during scan - Terminating...");
    if (g_processId) kill(static_cast<pid_t>(g_processId), SIGTERM);
  }
  CoreLogMessage(kLogDebug, "Releasing hold on RPC thread...");
  CoreMarkPollingLoopStarted();
  CoreLogMessage(kLogDebug, "Returning from OSSPreCorePollingLoop...");
  return 0;
}

int OSSContinueCorePollingLoop(void) { return static_cast<int>(g_continuePolling.load()); }
int OSSStopCorePollingLoop(void) {
  g_continuePolling = 0;
  return 0;
}
int OSSInnerCorePollingLoop(void) { return 0; }
int OSSOuterCorePollingLoop(void) { return 0; }
int OSSPostCorePollingLoop(void) { return 0; }
int OSSGenerateHostNotificationAlarm(void) { return 0; }
int OSSRebootHost(void) { return -1; }

// ---- waiting ----

void OSSSetSleepHook(OSSSleepHook hook) { g_sleepHook = hook; }
uint64_t OSSGetSleptSeconds(void) { return g_sleptSeconds.load(); }
void OSSResetSleptSeconds(void) { g_sleptSeconds.store(0); }

int OSSSleep(uint32_t seconds) {
  g_sleptSeconds += seconds;
  if (g_sleepHook) {
    g_sleepHook(seconds);
    return 0;
  }
  if (g_noSleepEnv < 0) {
    const char *e = getenv("HBACORE_NO_SLEEP");
    g_noSleepEnv = (e && strcmp(e, "1") == 0) ? 1 : 0;
  }
  if (g_noSleepEnv == 1) return 0;
  struct timespec ts = {static_cast<time_t>(seconds), 0};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
  return 0;
}

// ---- host user check ----

int ValidateSystemUserPassword(const struct spwd *entry, const char *password) {
  if (!entry || !password) return -1;
  const char *stored = entry->sp_pwdp ? entry->sp_pwdp : "";
  const char *salt = strlen(stored) < 2 ? "jq" : stored;
  struct crypt_data data;
  memset(&data, 0, sizeof(data));
  const char *hash = HashPassword(password, salt, &data);
  if (!hash || hash[0] == '*') return -1;
  return strcmp(hash, stored) == 0 ? 0 : -1;
}

int ValidateSystemUserGroupType(const struct spwd *entry, const char *group) {
  if (!entry || !group || !entry->sp_namp) return -1;
  struct group *gr = getgrnam(group);
  if (!gr) {
    CoreLogMessage(kLogError, "ERROR - %s group  does not exist", group);
    return -1;
  }
  for (char **m = gr->gr_mem; m && *m; m++)
    if (strcmp(*m, entry->sp_namp) == 0) return 0;
  CoreLogMessage(kLogError, "ERROR - User is not of the %s group", group);
  return -1;
}

int ValidateSystemUserGroup(const struct spwd *entry) {
  if (!entry) return -1;
  if (entry->sp_namp && strcmp(entry->sp_namp, "root") == 0) return 0;
  if (ValidateSystemUserGroupType(entry, "adm") == 0) return 0;
  return ValidateSystemUserGroupType(entry, "root");
}

int OSSValidateSystemUser(const char *name, const char *password) {
  if (!name || !password) return -1;
  setspent();
  struct spwd *sp = getspnam(name);
  if (!sp) {
    CoreLogMessage(kLogError, "Invalid User Login");
    endspent();
    return -1;
  }
  struct spwd entry = *sp;  // later getgrnam calls may reuse static storage
  std::string nameCopy = entry.sp_namp ? entry.sp_namp : "";
  std::string hashCopy = entry.sp_pwdp ? entry.sp_pwdp : "";
  entry.sp_namp = &nameCopy[0];
  entry.sp_pwdp = &hashCopy[0];
  int rc = 0;
  if (ValidateSystemUserPassword(&entry, password) != 0) {
    CoreLogMessage(kLogError, "Invalid User Password");
    rc = -1;
  } else if (ValidateSystemUserGroup(&entry) != 0) {
    CoreLogMessage(kLogError, "Invalid User not in adm or root groups");
    rc = -1;
  }
  endspent();
  return rc;
}

// ---- distribution name ----

void OSSReadDistributionName(const char *root) {
  std::string base = root ? root : "";
  char line[128];
  FILE *f = CoreOpenRegularStream((base + "/etc/SuSE-release").c_str(), "r", 0);
  if (!f) f = CoreOpenRegularStream((base + "/etc/redhat-release").c_str(), "r", 0);
  if (f) {
    if (hbacore::ReadLinePiece(f, line)) StoreFirstLine(line);
    fclose(f);
    return;
  }
  f = CoreOpenRegularStream((base + "/etc/os-release").c_str(), "r", 0);
  if (!f) return;
  if (!hbacore::ReadLinePiece(f, line)) {
    fclose(f);
    return;
  }
  if (!strchr(line, '=')) {
    StoreFirstLine(line);
    fclose(f);
    return;
  }
  bool found = strstr(line, "PRETTY_NAME") != nullptr;
  while (!found && hbacore::ReadLinePiece(f, line)) found = strstr(line, "PRETTY_NAME") != nullptr;
  fclose(f);
  if (!found) return;
  const char *v = strchr(line, '=') + 1;
  while (*v && !isalnum(static_cast<unsigned char>(*v))) v++;
  char name[128];
  size_t n = 0;
  while (v[n] && v[n] != '\n' && v[n] != '(' && n < sizeof(name) - 1) {
    name[n] = v[n];
    n++;
  }
  name[n] = '\0';
  while (n > 1 && !isalnum(static_cast<unsigned char>(name[n - 1]))) name[--n] = '\0';
  if (n == 0 || !isalnum(static_cast<unsigned char>(name[0])))
    snprintf(g_hostSystemType, sizeof(g_hostSystemType), "%s", "Linux");
  else
    snprintf(g_hostSystemType, sizeof(g_hostSystemType), "Linux - %s", name);
}

void GetLinuxDistributionType(void) { OSSReadDistributionName(""); }

// ---- external programs ----

int OSSRunProgram(const char *path, char *const argv[], int quietOutput) {
  if (!path || path[0] != '/' || !argv) return -1;
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (quietOutput) {
      int fd = open("/dev/null", O_WRONLY);
      if (fd >= 0) {
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        close(fd);
      }
    }
    execv(path, argv);
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status)) return -1;
  int code = WEXITSTATUS(status);
  return code == 127 ? -1 : code;
}

}  // extern "C"

namespace {

bool EndsWith(const std::string &s, const char *suffix) {
  size_t n = strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::vector<std::string> ListEntries(const std::string &dir) {
  std::vector<std::string> out;
  DIR *d = opendir(dir.c_str());
  if (!d) return out;
  while (struct dirent *e = readdir(d)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    out.emplace_back(e->d_name);
  }
  closedir(d);
  return out;
}

std::vector<std::string> Split(const std::string &s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return parts;
}

bool Has(const std::string &s, const char *w) { return s.find(w) != std::string::npos; }

// Unpacks driver/<package> of dir into driver/, without a shell.
bool Unpack(const std::string &folder, const std::string &package) {
  std::string file = folder + "/" + package;
  char *argv[] = {const_cast<char *>("tar"), const_cast<char *>("-xzvf"), const_cast<char *>(file.c_str()),
                  const_cast<char *>("-C"), const_cast<char *>(folder.c_str()), nullptr};
  const char *tar = access("/bin/tar", X_OK) == 0 ? "/bin/tar" : "/usr/bin/tar";
  return OSSRunProgram(tar, argv, 1) == 0;
}

void CopyVersion(char *version, const std::string &v) {
  if (version) snprintf(version, 256, "%s", v.c_str());
}

// Version of an inbox driver installer directory: runs its installer with -gr
// and reads "driver_version".
int InboxVersion(const char *fn, const std::string &dir, char *version) {
  std::string installer = dir + "/zdinstall";
  char *argv[] = {const_cast<char *>("zdinstall"), const_cast<char *>("-gr"), nullptr};
  OSSRunProgram(installer.c_str(), argv, 1);
  FILE *f = CoreOpenRegularStream((dir + "/driver_version").c_str(), "r", 0);
  if (!f) {
    CoreLogMessage(kLogError, "%sfailed to open driver_version (generated file); driver version retrieval aborted!", fn);
    return -1;
  }
  char line[512];
  while (hbacore::ReadLinePiece(f, line)) {
    if (!strstr(line, "FC")) continue;
    char *c = strchr(line, ':');
    if (!c) continue;
    std::string v(c + 1);
    size_t nl = v.find('\n');
    if (nl != std::string::npos) v.erase(nl);
    fclose(f);
    CopyVersion(version, v);
    return 0;
  }
  fclose(f);
  CoreLogMessage(kLogError, "%sCould not find inbox driver version!", fn);
  return -1;
}

}  // namespace

extern "C" {

int OSSGetDriverVersion(const char *dir, const char *package, char *version) {
  const char *fn = "OSSGetDriverVersion: ";
  std::string pkg = package ? package : "";
  if (!dir || pkg.size() <= 4 || !EndsWith(pkg, ".tgz") || strchr(package, '/')) {
    CoreLogMessage(kLogError, "OSSGetDriverVersion: Driver file extension is INVALID (should be a .tgz file); driver version retrieval failed!");
    return -1;
  }
  std::string folder = std::string(dir) + "/driver";
  if (!Unpack(folder, pkg)) {
    CoreLogMessage(kLogError, "OSSGetDriverVersion: system command for unzipping failed; driver version retrieval aborted!");
    return -1;
  }
  std::vector<std::string> entries = ListEntries(folder);
  for (const std::string &e : entries) {
    printf("%s\n", e.c_str());
    if (Has(e, "zdafc") && Has(e, "linux") && Has(e, "install") && !Has(e, "tgz")) {
      std::vector<std::string> parts = Split(e, '-');
      if (parts.size() < 3) continue;
      std::string v = parts[2];
      if (parts.size() > 3) v += "-" + parts[3];
      CopyVersion(version, v);
      return 0;
    }
  }
  for (const std::string &e : entries) {
    if (Has(e, "Zendar") && Has(e, "Inbox") && Has(e, "Driver") && Has(e, "Installer") && !Has(e, "tgz"))
      return InboxVersion(fn, folder + "/" + e, version);
  }
  CoreLogMessage(kLogWarning, "OSSGetDriverVersion: Could not detect the driver installer directory!");
  return -1;
}

int OSSGetDriverVersionVJ(const char *dir, const char *package, char *version) {
  std::string pkg = package ? package : "";
  if (!dir || pkg.size() <= 7 || !EndsWith(pkg, ".tar.gz") || strchr(package, '/')) {
    CoreLogMessage(kLogError, "OSSGetDriverVersionVJ: Driver file extension is INVALID (should be a .tar.gz file); driver version retrieval failed!");
    return -1;
  }
  std::string folder = std::string(dir) + "/driver";
  if (!Unpack(folder, pkg)) {
    CoreLogMessage(kLogError, "OSSGetDriverVersionVJ: system command for unzipping failed; driver version retrieval aborted!");
    return -1;
  }
  std::string sub = folder + "/" + pkg.substr(0, pkg.find('.'));
  std::string osVersion = g_osVersion;
  for (const std::string &e : ListEntries(sub)) {
    if (!Has(e, "zda") || !Has(e, "vj")) continue;
    std::vector<std::string> parts = Split(e, '-');
    if (parts.size() < 2) continue;
    const std::string &v = parts[1];
    if (!v.empty() && ((v[0] == '7' && Has(osVersion, "2.6")) || (v[0] == '8' && Has(osVersion, "2.4"))))
      continue;
    std::string out = v;
    if (parts.size() > 2) out += "-" + parts[2].substr(0, parts[2].find('.'));
    CopyVersion(version, out);
    return 0;
  }
  CoreLogMessage(kLogWarning, "OSSGetDriverVersionVJ: Could not detect the driver installer directory!");
  return -1;
}

int OSSGetDriverDirName(const char *dir, const char *package, char *name) {
  std::string pkg = package ? package : "";
  bool tgz = pkg.size() > 4 && EndsWith(pkg, ".tgz");
  bool targz = pkg.size() > 7 && EndsWith(pkg, ".tar.gz");
  if (!dir || (!tgz && !targz) || strchr(package, '/')) return -1;
  std::string folder = std::string(dir) + "/driver";
  if (!Unpack(folder, pkg)) return -1;
  for (const std::string &e : ListEntries(folder)) {
    bool match = tgz ? ((Has(e, "zdafc") && Has(e, "linux") && Has(e, "install") && !Has(e, "tgz")) ||
                        (Has(e, "Zendar") && Has(e, "Inbox") && Has(e, "Driver") && Has(e, "Installer") &&
                         !Has(e, "tgz")))
                     : (Has(e, "zda") && Has(e, "vj"));
    if (!match) continue;
    std::string out = tgz ? e : e.substr(0, e.find('.'));
    CopyVersion(name, out);
    return 0;
  }
  return -1;
}

// Runs the update command of a request (text after the first four bytes).
// The command is split into words and started directly (its first word must
// be an absolute path); it never goes through a shell.
void *OSSUpdateAgent(void *request) {
  if (!request) return nullptr;
  char command[512];
  snprintf(command, sizeof(command), "%.511s", static_cast<const char *>(request) + 4);
  CoreLogMessage(kLogDebug, "OSSUpdateAgent: Copying command...");
  OSSSleep(2);
  pthread_mutex_lock(&g_scriptWaitConditionMutex);
  pthread_cond_broadcast(&g_scriptWaitCondition);
  pthread_mutex_unlock(&g_scriptWaitConditionMutex);
  OSSSleep(5);
  CoreLogMessage(kLogDebug, "OSSUpdateAgent: Executing the command: %s", command);
  std::vector<std::string> words;
  for (char *tok = strtok(command, " \t\r\n"); tok; tok = strtok(nullptr, " \t\r\n")) words.emplace_back(tok);
  if (!words.empty() && words[0][0] == '/') {
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    OSSRunProgram(words[0].c_str(), argv.data(), 0);
  }
  return nullptr;
}

}  // extern "C"
