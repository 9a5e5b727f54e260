// The stand-alone engine's preference files, shared between processes with
// whole-file POSIX record locks, and its installation paths.
#include "core/LineReader.h"
#include "core/PadmPreference.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/OsLayer.h"
#include "core/TextCopy.h"
#include "zduapi/src/common/src/utils.h"

namespace {

// The install directory that gInstallDir starts with, and the one the path set-up functions return
// to when no caller, preference file or search gives another.
const char kDefaultInstallDir[] = "/opt/Zendar_Corporation/VistamonCLI";
const char kSupportedList[] = "adapters_adapter_provider.properties";

// Each path buffer from here to gFlashVersionFile, and the two alias names below, must stay 260
// bytes long. copyPath, joinPath and InitPath receive only a pointer and clear or fill 260 bytes
// whatever the real size, so a shorter buffer would be overrun.
char gInstallDir[260] = "/opt/Zendar_Corporation/VistamonCLI";
char gCurrentDir[260];
char gConfigFile[260];
char gMenuFile[260];
char gExitCodesFile[260];
char gFlashVersionFile[260];
// Filled by BuildAndParseMenuConfigFile from the menu file. A row's position is the order of its
// option line there, with comment and blank lines not counted.
ParserConfig gParserConfig[PARSER_CONFIG_ENTRIES];

constexpr int kLockRetries = 10;

// Turns the numeric mode into a stdio mode string. Mode 1 and any number not listed mean "r+",
// which needs an existing file. Keep this switch in step with openFlags: PADMOpenSharedFile opens
// the descriptor with one and wraps it with the other, and fdopen needs the two to agree.
const char *modeString(int mode) {
  switch (mode) {
    case 0: return "r";
    case 2: return "w";
    case 3: return "w+";
    case 4: return "a";
    case 5: return "a+";
    default: return "r+";
  }
}

// Open flags of a mode, without truncation: "w" modes are emptied once the
// lock is held.
int openFlags(int mode) {
  // O_TRUNC is left out on purpose: emptying the file at open time would destroy data that another
  // process is still reading or writing under its lock.
  switch (mode) {
    case 0: return O_RDONLY;
    case 2: return O_WRONLY | O_CREAT;
    case 3: return O_RDWR | O_CREAT;
    case 4: return O_WRONLY | O_CREAT | O_APPEND;
    case 5: return O_RDWR | O_CREAT | O_APPEND;
    default: return O_RDWR;
  }
}

// Waits through OSSSleep rather than sleep, so that the sleep hook and HBACORE_NO_SLEEP also cover
// the lock retries.
void waitSeconds(uint32_t s) { OSSSleep(s); }

// Fills a 260-byte path buffer; a null source gives an empty path. The destination is cleared
// first, so the source must not lie inside it.
void copyPath(char *dst, const char *src) {
  memset(dst, 0, 260);
  hbacore::CopyText(dst, 260, src ? src : "");
}

// Puts one slash between the parts whatever the directory ends with. PADMSetReferenceFile builds
// its name itself because it accepts a directory that already ends in a slash.
void joinPath(char *dst, const char *dir, const char *name) {
  memset(dst, 0, 260);
  hbacore::CopyText(dst, 260, std::string(dir) + "/" + name);
}

// Sets a whole-file lock, retrying while another process holds it.
int lockFile(int fd, bool write) {
  // The zeroed l_start and l_len, with SEEK_SET, make the lock run from byte 0 to the end of the
  // file however far it grows. POSIX record locks belong to the process: they don't keep its own
  // threads apart, and closing any descriptor of the same file in this process drops them.
  struct flock fl;
  memset(&fl, 0, sizeof fl);
  fl.l_type = static_cast<short>(write ? F_WRLCK : F_RDLCK);
  fl.l_whence = SEEK_SET;
  // F_SETLK returns at once instead of blocking, so the waiting is done here. With kLockRetries at
  // 10 a busy file is tried 11 times with 10 one-second waits between, about ten seconds in all,
  // before 2014 is returned.
  for (int tries = 0;; ++tries) {
    int ret = fcntl(fd, F_SETLK, &fl);
    if (ret == 0) {
      if (tries)
        PADMLogMessage(CORE_MSG_DEBUG,
                       "%s: fcntl try stat. | sleepDuration[%d sec] | tryCount[%d] | maxTryCount[%d].",
                       "PADMLLockPreferenceFile", 1, tries, kLockRetries);
      return 0;
    }
    int e = errno;
    // POSIX lets a system report a lock held elsewhere as either EAGAIN or EACCES, so both lead to
    // a retry. Any other error would not pass by waiting and ends the attempt with -1.
    if (e != EAGAIN && e != EACCES) {
      PADMLogMessage(CORE_MSG_ERROR,
                     "%s: fcntl failed. | ret[%d] | errno[%d][%s] | fd[%d] | cmd[%d] | l_type[%d].",
                     "PADMLLockPreferenceFile", ret, e, strerror(e), fd, F_SETLK, fl.l_type);
      return -1;
    }
    if (tries >= kLockRetries) {
      PADMLogMessage(CORE_MSG_DEBUG,
                     "%s: fcntl try timed out. | ret[%d] | errno[%d][%s] | sleepDuration[%d sec] | tryCount[%d] | "
                     "maxTryCount[%d].",
                     "PADMLLockPreferenceFile", ret, e, strerror(e), 1, tries, kLockRetries);
      return 2014;
    }
    if (tries == 0)
      PADMLogMessage(CORE_MSG_DEBUG,
                     "%s: fcntl try again. | ret[%d] | errno[%d][%s] | sleepDuration[%d sec] | tryCount[%d] | "
                     "maxTryCount[%d].",
                     "PADMLLockPreferenceFile", ret, e, strerror(e), 1, 1, kLockRetries);
    waitSeconds(1);
  }
}

// "key=value" and a newline, the text cut at 511 characters so that the line
// keeps its end.
std::string propertyLine(const char *key, const char *value) {
  std::string l = std::string(key) + "=" + value;
  // The cut comes before the newline is added. A one-letter key with a 600-character value makes
  // 602 characters, is cut to 511 and is returned as 512 bytes with its newline.
  if (l.size() > 511) l.resize(511);
  return l + "\n";
}

// Looks in the data subdirectory of dir, not in dir itself.
bool fileHas(const char *dir, const char *name) {
  char path[600];
  snprintf(path, sizeof path, "%s/data/%s", dir, name);
  return isFileExists(path) == 1;
}

// Derives the file names from gInstallDir, so it must run after that directory is settled; a later
// change of the directory doesn't reach these names by itself. Only the global alias file has a
// fixed place, under /etc.
void formFileNames() {
  joinPath(gConfigFile, gInstallDir, "pfadm.properties");
  joinPath(gMenuFile, gInstallDir, "menu.properties");
  joinPath(gExitCodesFile, gInstallDir, "fcpadm-exitcodes.txt");
  joinPath(gFlashVersionFile, gInstallDir, "flashcfg.properties");
  copyPath(g_GlobalAliasFileName, "/etc/agent.properties");
  joinPath(g_AliasFileName, gInstallDir, "agent.properties");
  PADMLogMessage(CORE_MSG_DEBUG, "SetPADMPath: g_PADMConfigFileName=%s", gConfigFile);
  PADMLogMessage(CORE_MSG_DEBUG, "SetPADMPath: g_MenuConfigFileName=%s", gMenuFile);
  PADMLogMessage(CORE_MSG_DEBUG, "SetPADMPath: g_PADMExitCodesFileName=%s", gExitCodesFile);
  PADMLogMessage(CORE_MSG_DEBUG, "SetPADMPath: g_FlashVersionCfgFileName=%s", gFlashVersionFile);
  PADMLogMessage(CORE_MSG_DEBUG, "SetPADMPath: g_GlobalAliasFileName=%s", g_GlobalAliasFileName);
  PADMLogMessage(CORE_MSG_DEBUG, "SetPADMPath: g_AliasFileName=%s", g_AliasFileName);
}

void recordCurrentDir() {
  char cwd[260] = {0};
  // When getcwd fails, gCurrentDir keeps what it held, which is an empty string after InitPath.
  if (getcwd(cwd, sizeof cwd)) copyPath(gCurrentDir, cwd);
  PADMLogMessage(CORE_MSG_DEBUG, "SetPADMPath: Current Dir=%s", gCurrentDir);
}

}  // namespace

extern "C" {

char g_GlobalAliasFileName[260];
char g_AliasFileName[260];

// Opens the stream without taking a lock. Code that must keep other processes out uses
// PADMOpenSharedFile instead.
FILE *PADMOpenPreferenceFile(const char *path, int mode) {
  if (!path) {
    PADMLogMessage(CORE_MSG_ERROR, "[%s][%d][%s]: Invalid arguments.", "PadmPreference.cpp", __LINE__, __func__);
    return nullptr;
  }
  const char *m = modeString(mode);
  FILE *f = CoreOpenRegularStream(path, m, 0);
  if (!f) {
    int e = errno;
    PADMLogMessage(CORE_MSG_DEBUG,
                   "[%s][%d][%s]: Failed to open preference file[%s] | mode[%s] | errno[%d][%s].",
                   "PadmPreference.cpp", __LINE__, __func__, path, m, e, strerror(e));
    // Logging may change errno, so the open's own error is put back for the caller.
    errno = e;
  }
  return f;
}

// Opens the file and locks it: shared for mode 0, exclusive for the others. Returns 0 with the
// stream in out, 135 for a null argument, 2014 when the file stays busy and -1 for other failures.
// Except after 135, out is null on failure. The caller ends with PADMCloseSharedFile, which writes
// out, unlocks and closes.
int PADMOpenSharedFile(const char *path, int mode, FILE **out) {
  if (!path || !out) {
    PADMLogMessage(CORE_MSG_ERROR, "%s: Invalid arguments.", "PADMOpenSharedFile");
    return 135;
  }
  *out = nullptr;
  int fd = CoreOpenRegularFile(path, openFlags(mode), 0600);
  FILE *f = fd >= 0 ? fdopen(fd, modeString(mode)) : nullptr;
  int rc = 0;
  if (!f) {
    int e = errno;
    if (fd >= 0) close(fd);
    PADMLogMessage(CORE_MSG_DEBUG, "%s: PADMOpenPreferenceFile failed. | pFileName[%s] | mode[%d].",
                   "PADMLOpenSharedFile", path, mode);
    // An open refused with EAGAIN gets the same code as a lock that timed out, so callers can
    // treat both as a busy file.
    rc = e == EAGAIN ? 2014 : -1;
  } else {
    bool write = mode != 0;
    rc = lockFile(fd, write);
    // fdopen never truncates, even with "w", so the two "w" modes are emptied here, once the
    // exclusive lock keeps other processes out.
    if (rc == 0 && (mode == 2 || mode == 3) && ftruncate(fd, 0) != 0) rc = -1;
    if (rc != 0) {
      PADMLogMessage(CORE_MSG_DEBUG,
                     "%s: PADMLLockPreferenceFile failed. | ret[%d] | pFileName[%s] | mode[%d] | isWriteMode[%d].",
                     "PADMLOpenSharedFile", rc, path, mode, write ? 1 : 0);
      // This also runs when the lock was never obtained; unlocking a range the process doesn't
      // hold is no error in POSIX.
      PADMLUnlockPreferenceFile(f);
      fclose(f);
    } else {
      *out = f;
    }
  }
  if (rc != 0)
    PADMLogMessage(CORE_MSG_DEBUG, "%s: PADMLOpenSharedFile failed. | ret[%d] | pFileName[%s] | mode[%d].",
                   "PADMOpenSharedFile", rc, path, mode);
  return rc;
}

int PADMLUnlockPreferenceFile(FILE *file) {
  if (!file) {
    PADMLogMessage(CORE_MSG_ERROR, "%s: Invalid arguments. | pFile[NULL].", "PADMLUnlockPreferenceFile");
    return 135;
  }
  // Buffered output must reach the file while the lock is still held. Flushed later, it could land
  // on top of what the next holder of the lock has written.
  fflush(file);
  struct flock fl;
  memset(&fl, 0, sizeof fl);
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  int fd = fileno(file);
  int ret = fcntl(fd, F_SETLK, &fl);
  if (ret != 0) {
    int e = errno;
    PADMLogMessage(CORE_MSG_ERROR, "%s: fcntl failed. | ret[%d] | errno[%d][%s] | fd[%d] | cmd[%d] | l_type[%d].",
                   "PADMLUnlockPreferenceFile", ret, e, strerror(e), fd, F_SETLK, fl.l_type);
    return -1;
  }
  return 0;
}

// Accepts null and returns 0 for it. Otherwise the result is that of fclose alone; a failed unlock
// is only logged, and closing the descriptor drops the lock anyway.
int PADMCloseSharedFile(FILE *file) {
  if (!file) return 0;
  PADMLUnlockPreferenceFile(file);
  return fclose(file);
}

// Returns 0 when the key is found, 1 for a null stream, and -1 for a null key, a missing key or a
// read error. The first matching line wins. A null value buffer just tests that the key exists.
// The copy has no length argument, so the callers here pass 512 bytes, the size of the line
// buffer.
int PADMPrefGetProperty(FILE *file, const char *key, char *value) {
  if (!file) {
    PADMLogMessage(CORE_MSG_DEBUG, "PADMPrefGetProperty: preferenceFile == NULL");
    return 1;
  }
  if (!key) return -1;
  // The search starts at the top each time, so one open stream can serve several lookups in any
  // order.
  rewind(file);
  clearerr(file);
  char line[512];
  while (hbacore::ReadLinePiece(file, line)) {
    const char *v = nullptr;
    if (hbacore::PrefLineMatches(line, key, hbacore::PrefKeyMatch::AnyField, true, &v)) {
      if (v && value) memcpy(value, v, strlen(v) + 1);
      return 0;
    }
  }
  if (ferror(file)) PADMLogMessage(CORE_MSG_DEBUG, "PrefGetProperty: Failed to read preference file.");
  return -1;
}

int PADMPrefSetProperty(const char *path, const char *key, const char *value, int overwrite) {
  return hbacore::PADMPrefSetPropertyMatching(path, key, value, overwrite, hbacore::PrefKeyMatch::AnyField);
}

// Reads a number from the configuration file without a lock. A missing file, a missing key and
// text that doesn't start with a number all give 0, so a caller can't tell them from a stored 0.
int PADMPreferenceGetKeyValue(const char *key, int mode) {
  FILE *f = PADMOpenPreferenceFile(gConfigFile, mode);
  if (!f) {
    PADMLogMessage(CORE_MSG_WARNING, "Unable to open preference file (%s).", gConfigFile);
    return 0;
  }
  char value[512] = {0};
  int n = 0;
  if (PADMPrefGetProperty(f, key, value) == 0) n = atoi(value);
  PADMLogMessage(CORE_MSG_DEBUG, "Config file=%s Key=%s Value=%d", gConfigFile, key ? key : "", n);
  fclose(f);
  return n;
}

int PADMPreferenceSetKeyValue(const char *key, int value) {
  if (!key) return -1;
  FILE *f = PrefOpenPreferenceFile(gConfigFile);
  if (!f) return -1;
  // Ample for any int: -2147483648 takes 11 characters and the end mark.
  char text[32];
  snprintf(text, sizeof text, "%d", value);
  int rc = PrefSetProperty(f, key, text);
  PrefClosePreferenceFile(f);
  return rc;
}

int SetAppPathInPropertyFile(const char *path) {
  if (!path) return -1;
  FILE *f = PrefOpenPreferenceFile(gConfigFile);
  if (!f) return -1;
  int rc = PrefSetProperty(f, "node.app.installation.local.directory", path);
  PrefClosePreferenceFile(f);
  return rc;
}

int Get_Capability_Mask_Config_Option(void) { return PADMPreferenceGetKeyValue("node.cna.config.capmask.enable", 0); }

int GetAsciiAbortConfigKey(char *text) {
  PADMLogMessage(CORE_MSG_DEBUG, "GetAsciiAbortConfigKey: Enter...");
  // Newline, code 10, is the answer when the file can't be opened, the key is missing or its value
  // is empty or "CR".
  int key = '\n';
  FILE *f = PADMOpenPreferenceFile(gConfigFile, 0);
  if (!f) {
    PADMLogMessage(CORE_MSG_WARNING, "Unable to open preference file (%s).", gConfigFile);
  } else {
    char value[512] = {0};
    if (PADMPrefGetProperty(f, "node.app.diag.ascii.abortkey", value) == 0) {
      if (text) strcpy(text, value);
      PADMLogMessage(CORE_MSG_DEBUG, "GetAsciiAbortConfigKey: Key=%s", value);
      // "CR" in any letter case keeps the newline. Any other value gives its first byte below 128:
      // "Quit" gives 'Q', 81, and "CRLF" gives 'C', 67, since only the whole word "CR" is special.
      if (strcasecmp(value, "CR") != 0) {
        for (const unsigned char *p = reinterpret_cast<unsigned char *>(value); *p; ++p)
          if (*p < 128) {
            key = *p;
            break;
          }
      }
    }
    fclose(f);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "GetAsciiAbortConfigKey: Ascii Key = 0x%x (%d)\n", key, key);
  return key;
}

// ---------------------------------------------------------------------------
// Paths.

const char *PADMGetInstallationDir(void) { return gInstallDir; }

// The size counts the end mark, as in snprintf: "/opt/x" with size 5 stores "/opt". Sizes above
// 260 are held to 260, and zero or a negative size leaves the directory empty. The file names
// built from the directory are not updated; PADMSetReferenceFile does that for the configuration
// file.
int PADMSetInstallationDir(const char *path, int size) {
  if (!path) return -1;
  size_t n = size < 0 ? 0 : static_cast<size_t>(size);
  if (n > sizeof gInstallDir) n = sizeof gInstallDir;
  memset(gInstallDir, 0, sizeof gInstallDir);
  if (n) snprintf(gInstallDir, n, "%s", path);
  return 0;
}

const char *PADMGetCurrentDir(void) { return gCurrentDir; }

int PADMSetCurrentDir(const char *path, int size) {
  if (!path) return -1;
  size_t n = size < 0 ? 0 : static_cast<size_t>(size);
  if (n > sizeof gCurrentDir) n = sizeof gCurrentDir;
  memset(gCurrentDir, 0, sizeof gCurrentDir);
  if (n) snprintf(gCurrentDir, n, "%s", path);
  return 0;
}

const char *PADMGetConfigFileName(void) { return gConfigFile; }

// Points the configuration file at the present installation directory, for use after
// PADMSetInstallationDir. The other file names stay as they are.
void PADMSetReferenceFile(void) {
  size_t n = strlen(gInstallDir);
  // The length test comes first because an empty directory has no last character to look at.
  bool slash = n > 0 && gInstallDir[n - 1] == '/';
  memset(gConfigFile, 0, sizeof gConfigFile);
  hbacore::CopyText(gConfigFile, sizeof gConfigFile, std::string(gInstallDir) + (slash ? "" : "/") + "pfadm.properties");
}

const char *GetMenuConfigFileName(void) { return gMenuFile; }
const char *PADMGetAliasFileName(void) { return g_AliasFileName; }
const char *PADMGetGlobalAliasFileName(void) { return g_GlobalAliasFileName; }
const char *PADMGetExitCodesFileName(void) { return gExitCodesFile; }
const char *PADMGetFlashVersionFileName(void) { return gFlashVersionFile; }

// Empties the installation directory too, so a caller must set it again before it checks the path
// or forms file names.
void InitPath(void) {
  for (char *p : {gInstallDir, gCurrentDir, gConfigFile, gMenuFile, gExitCodesFile, gFlashVersionFile,
                  g_GlobalAliasFileName, g_AliasFileName})
    memset(p, 0, 260);
}

// Looks for the supported-adapter list under the installation directory's data folder, then in
// /tmp, then in the current directory. Only a hit in the current directory moves gInstallDir
// there. When none has it, the default directory is set and 270 returned.
int CheckApplicationPath(void) {
  if (fileHas(gInstallDir, kSupportedList)) return 0;
  PADMLogMessage(CORE_MSG_DEBUG, "CheckApplicationPath: Trying /tmp directory");
  char tmpPath[600];
  snprintf(tmpPath, sizeof tmpPath, "/tmp/%s", kSupportedList);
  if (isFileExists(tmpPath)) return 0;
  char *cwd = static_cast<char *>(CoreZMalloc(260));
  if (!cwd) {
    copyPath(gInstallDir, "/tmp");
    return 0;
  }
  // An empty name makes the next lookup use the root directory instead of reading an unset buffer.
  if (!getcwd(cwd, 260)) cwd[0] = '\0';
  PADMLogMessage(CORE_MSG_DEBUG, "CheckApplicationPath: Trying %s directory", cwd);
  char here[600];
  snprintf(here, sizeof here, "%s/%s", cwd, kSupportedList);
  int rc;
  if (isFileExists(here)) {
    copyPath(gInstallDir, cwd);
    rc = 0;
  } else {
    PADMLogMessage(CORE_MSG_ERROR, "Unable to open file '%s' for reading!", here);
    copyPath(gInstallDir, kDefaultInstallDir);
    rc = 270;
  }
  CoreFree(cwd);
  return rc;
}

// Sets up the paths in a fixed order: clear, choose the directory, check it (which may replace
// it), form the names, then parse the menu file, whose name comes from the step before. The path
// must not point into the buffers InitPath clears, as the result of PADMGetInstallationDir does.
int SetAppPath(const char *path) {
  InitPath();
  copyPath(gInstallDir, path ? path : kDefaultInstallDir);
  int rc = CheckApplicationPath();
  formFileNames();
  // A menu file that can't be read is logged but doesn't change the result, which reports only the
  // directory check.
  if (BuildAndParseMenuConfigFile(gMenuFile) < 0)
    PADMLogMessage(CORE_MSG_ERROR, "Cannot open/read file (%s)!", gMenuFile);
  recordCurrentDir();
  PADMLogMessage(CORE_MSG_DEBUG, "SetPADMPath: exit %d", rc);
  return rc;
}

// Resets gInstallDir to the default directory and gives the caller a copy, cut to fit. A null
// buffer or a size of zero or less returns -1 and leaves gInstallDir alone.
int SetApplicationPath(char *buf, int size) {
  if (!buf || size <= 0) return -1;
  copyPath(gInstallDir, kDefaultInstallDir);
  snprintf(buf, static_cast<size_t>(size), "%s", gInstallDir);
  return 0;
}

int SetPADMPath(void) {
  InitPath();
  char buf[260];
  int rc = SetApplicationPath(buf, sizeof buf);
  if (rc != 0) rc = CheckApplicationPath();
  formFileNames();
  if (BuildAndParseMenuConfigFile(gMenuFile) < 0)
    PADMLogMessage(CORE_MSG_ERROR, "Cannot open/read file (%s)!", gMenuFile);
  recordCurrentDir();
  return rc;
}

// Starts from the default directory. If its preference file opens, the directory stored there is
// used, or the current directory when the key is absent. If it doesn't open, the current directory
// is taken only when it holds pfadm.properties itself. gInstallDir is not changed, and the return
// value is 0 in every case.
int GetAppInstallationDirectory(char *buf, int size) {
  char dir[260];
  copyPath(dir, kDefaultInstallDir);
  char cfg[600];
  snprintf(cfg, sizeof cfg, "%s/%s", dir, "pfadm.properties");
  PADMLogMessage(CORE_MSG_DEBUG, "GetAppInstallationDirectory: Default Config File=%s", cfg);
  FILE *f = PrefOpenPreferenceFile(cfg);
  if (f) {
    const char *v = PrefGetProperty(f, "node.app.installation.local.directory");
    if (v) copyPath(dir, v);
    else if (!getcwd(dir, sizeof dir)) dir[0] = '\0';
    PrefClosePreferenceFile(f);
  } else {
    char cwd[260] = {0};
    char here[600];
    if (getcwd(cwd, sizeof cwd)) {
      snprintf(here, sizeof here, "%s/%s", cwd, "pfadm.properties");
      if (isFileExists(here)) {
        PADMLogMessage(CORE_MSG_DEBUG, "GetAppInstallationDirectory: ptr=%s", cwd);
        copyPath(dir, cwd);
        // This branch also redirects the configuration file, so later reads and writes of
        // preferences use the one found here.
        copyPath(gConfigFile, here);
      }
    }
  }
  // Cuts at the first line end, so a stored "/opt/x\r\n" becomes "/opt/x"; a value without one is
  // unchanged, because strcspn then returns the full length.
  dir[strcspn(dir, "\r\n")] = '\0';
  PADMLogMessage(CORE_MSG_DEBUG, "GetAppInstallationDirectory: Installation Directory=%s", dir);
  if (buf && size > 0) snprintf(buf, static_cast<size_t>(size), "%s", dir);
  return 0;
}

// ---------------------------------------------------------------------------
// The menu option table.

int BuildAndParseMenuConfigFile(const char *menufile) {
  FILE *f = menufile ? CoreOpenRegularStream(menufile, "r", 0) : nullptr;
  if (!f) return -1;
  // Cleared only once the menu file is open, so a failed call leaves the earlier table in place.
  memset(gParserConfig, 0, sizeof gParserConfig);
  char line[512];
  int count = 0;
  // Reading goes one option past the table's size. The extra one is counted but not stored, so a
  // result of PARSER_CONFIG_ENTRIES + 1 tells that the file holds more options than the table.
  while (count <= PARSER_CONFIG_ENTRIES && hbacore::ReadLinePiece(f, line)) {
    size_t i = 0;
    while (i < 100 && (line[i] == ' ' || line[i] == '\t')) ++i;
    char c = line[i];
    if (c == '#' || c == ';' || c == '\n' || c == '\r' || c == '\0') continue;
    char *save = nullptr;
    char *name = strtok_r(line + i, "=\n\r\t", &save);
    if (!name) continue;
    int value = 0;
    for (char *t = strtok_r(nullptr, "=\n\r\t", &save); t; t = strtok_r(nullptr, "=\n\r\t", &save)) {
      while (*t == ' ') ++t;
      std::string field(t);
      while (!field.empty() && field.back() == ' ') field.pop_back();
      // A later number replaces an earlier one: "name=2=5" gives 5. Fields that CheckNumber
      // rejects with a negative result are passed over, and a line without a number gets 0.
      if (!field.empty() && CheckNumber(field.c_str()) >= 0) value = CheckNumber(field.c_str());
    }
    if (count < PARSER_CONFIG_ENTRIES) {
      ParserConfig &e = gParserConfig[count];
      e.index = count;
      snprintf(e.name, sizeof e.name, "%s", name);
      e.userValue = value;
      PADMLogMessage(CORE_MSG_DEBUG, "BuildAndParseMenuConfigFile: line=%d Name=%s value=%d", count, e.name, value);
    }
    ++count;
  }
  fclose(f);
  PADMLogMessage(CORE_MSG_DEBUG, "BuildAndParseMenuConfigFile: return line count=%d", count);
  return count;
}

int GetCommandLineOptionStatus(const char *name, int count) {
  if (!name) return -1;
  // Row 0 is not searched. The second bound is needed because the count from
  // BuildAndParseMenuConfigFile can be one more than the table has rows.
  for (int i = 1; i < count && i < PARSER_CONFIG_ENTRIES; ++i)
    if (strcasecmp(gParserConfig[i].name, name) == 0) return gParserConfig[i].userValue;
  return -1;
}

void PrintCommandLineOptionStatus(int count) {
  for (int i = 1; i < count && i < PARSER_CONFIG_ENTRIES; ++i) {
    debugPrint(1, "Index: %d", gParserConfig[i].index);
    debugPrint(1, "Names: %s", gParserConfig[i].name);
    debugPrint(1, "Default Value: %d", gParserConfig[i].defaultValue);
    debugPrint(1, "User Value: %d", gParserConfig[i].userValue);
  }
}

}  // extern "C"

// Rewrites the whole file in place. Returns 0 on success, 1 for bad arguments or a file that can't
// be opened or locked, 2 for a read error and 3 for a write error. When overwrite is 0, a key
// already there keeps its value, but an absent key is still added with the new one.
int hbacore::PADMPrefSetPropertyMatching(const char *path, const char *key, const char *value, int overwrite,
                                         PrefKeyMatch match) {
  PADMLogMessage(CORE_MSG_DEBUG, "PADMPrefSetProperty: Open file %s with prefKey=%s and value=%s", path ? path : "",
                 key ? key : "", value ? value : "");
  if (!path || !key) return 1;
  if (!value) value = "";
  // One write lock covers the read, the rebuild and the rewrite, so that two
  // processes updating the same file never lose each other's keys.
  int fd = CoreOpenRegularFile(path, O_RDWR | O_CREAT, 0600);
  if (fd < 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "PADMPrefSetProperty: Unable to open preference file (%s)!", path);
    return 1;
  }
  FILE *f = fdopen(fd, "r+");
  if (!f) {
    close(fd);
    return 1;
  }
  if (lockFile(fd, true) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "PADMPrefSetProperty: Unable to open preference file (%s)!", path);
    fclose(f);
    return 1;
  }
  std::vector<std::string> lines;
  bool found = false;
  // True at first so that an empty file gets no blank line before its first key.
  bool endsWithNewline = true;
  bool atLineStart = true;
  bool inReplacedLine = false;  // the rest of a replaced line longer than the buffer
  int rc = 0;
  char line[512];
  // The pieces fgets reads, with their lengths (NUL bytes counted).
  size_t len = 0;
  while (hbacore::ReadTextLine(f, hbacore::PiecesOf(sizeof line), line, &len) == hbacore::LineRead::kLine) {
    endsWithNewline = len > 0 && line[len - 1] == '\n';
    // A line longer than 511 characters arrives in several pieces. Only the first is at a line
    // start, and the match is told so, because text in the middle of a line can look like a key.
    bool pieceAtLineStart = atLineStart;
    atLineStart = endsWithNewline;
    if (inReplacedLine) {
      inReplacedLine = !endsWithNewline;
      // The dropped rest needs no newline after it: the replacement line already brought its own.
      endsWithNewline = true;
      continue;
    }
    char copy[512];
    // The match works on a copy, so the original bytes can be written back unchanged whatever it
    // does to its text. The extra byte is the end mark.
    memcpy(copy, line, len + 1);
    const char *old = nullptr;
    if (PrefLineMatches(copy, key, match, pieceAtLineStart, &old)) {
      found = true;
      // The loop goes on after a match, so when a key stands on several lines each one is
      // rewritten.
      lines.push_back(propertyLine(key, overwrite ? value : (old ? old : "")));
      if (match == PrefKeyMatch::FirstField) inReplacedLine = !endsWithNewline;
      endsWithNewline = true;
    } else {
      lines.emplace_back(line, len);  // NUL bytes of other programs' lines kept
    }
  }
  if (ferror(f)) {
    PADMLogMessage(CORE_MSG_DEBUG, "PADMPrefSetProperty: Failed to read preference file %s!", path);
    // With a read error the list may be incomplete, so the rewrite below is skipped and the file
    // stays as it was.
    rc = 2;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "PADMPrefSetProperty: Now open the pref file for writing - mode...");
  if (rc == 0) {
    // A last line without a newline must be ended first: adding b=2 to a file holding just "a=1"
    // gives "a=1", a newline, "b=2" and a newline, not "a=1b=2".
    if (!found) lines.push_back((endsWithNewline ? "" : "\n") + propertyLine(key, value));
    // The stream stands at the end after reading. The seek brings it back to byte 0, and C also
    // requires one between reading and writing on the same stream.
    if (ftruncate(fd, 0) != 0 || fseek(f, 0, SEEK_SET) != 0) rc = 3;
    for (size_t i = 0; rc == 0 && i < lines.size(); ++i)
      if (fwrite(lines[i].data(), 1, lines[i].size(), f) != lines[i].size()) rc = 3;
    // Flushed and synced here, with the lock still held, so that a full disk or a device error is
    // returned as 3 instead of being lost at close.
    if (rc == 0 && (fflush(f) != 0 || fsync(fd) != 0)) rc = 3;
    if (rc == 3) PADMLogMessage(CORE_MSG_DEBUG, "PADMPrefSetProperty: Failed to write to preference file!");
  }
  PADMCloseSharedFile(f);
  PADMLogMessage(CORE_MSG_DEBUG, "PADMPrefSetProperty: returns %d", rc);
  return rc;
}
