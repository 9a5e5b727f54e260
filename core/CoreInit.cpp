// The core layer's small state: the core preference file, start and end of a
// core run, the refresh and single-user flags, the calling tool's identity,
// the EDiF configuration directory, the target/LUN discovery option and its
// scope; and the preference file grammar shared with the engine's files.
#include "core/CoreInit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/LineReader.h"
#include "core/OsLayer.h"
#include "core/SdmDevice.h"

namespace {

// Keeps the core layer's process-wide settings in file-level variables behind small accessors, and
// looks up and rewrites key=value lines in preference files. CorePreInitialize or CoreInitialize
// must run before the configuration file name is used, since both build it. Lookups return a
// pointer into one shared buffer that the next lookup overwrites, so a value needed longer has to
// be copied. Rewriting a property passes through a temporary file before the original is touched.
char gConfigFileName[260];
uint32_t gSingleRefresh;
uint32_t gSkipAen;
char gEDiffConfigPath[260];
uint8_t gLunDiscovery = 1;
constexpr CoreTargetDiscoveryScope kWholeScope = {{0}, {0}, 1, 1};
CoreTargetDiscoveryScope gTargetScope = kWholeScope;
char gPrefValue[512];

void formConfigFileName() {
  const char *base = OSSGetConfigPath();
  snprintf(gConfigFileName, sizeof gConfigFileName, "%s%s", base ? base : "", "agent.properties");
}

// Holds the lock for the scope of the object, so functions with several returns, such as
// CoreRequiresSingleRefresh, release it on each of them.
struct CriticalSection {
  CriticalSection() {
    OSSEnterCriticalSection();
  }
  ~CriticalSection() {
    OSSLeaveCriticalSection();
  }
};

// stat follows links, so a link to a regular file also counts.
bool regularFile(const char *path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Stores dir when it resolves and holds auth-els.conf as a regular file.
bool tryEDiffDir(const char *dir) {
  if (!dir || !*dir) return false;
  char clean[512];
  snprintf(clean, sizeof clean, "%s", dir);
  // Lookups split at '=' and newline only, so a value from a file with CRLF line ends still
  // carries its '\r'. strcspn gives the text's length when neither character is found, so the
  // write stays inside the string.
  clean[strcspn(clean, "\r\n")] = '\0';
  if (!CoreGetFullPathName(clean)) return false;
  char file[600];
  snprintf(file, sizeof file, "%s/%s", clean, "auth-els.conf");
  if (!regularFile(file)) return false;
  return CoreSetEDiffConfigPath(clean) == 0;
}

}  // namespace

namespace hbacore {

bool PrefLineMatches(char *line, const char *key, PrefKeyMatch match, bool atLineStart, const char **value) {
  char *save = nullptr;
  // The key must start the line and end at '=', newline or the end of the text, so "port" does not
  // match "portal=1". In the other mode it may be any whole field: with key "b", "a=b=c" gives
  // "c". Both modes cut up line and return a pointer into it; a key without a value matches with a
  // null value.
  if (match == PrefKeyMatch::FirstField) {
    size_t n = strlen(key);
    if (!atLineStart || n == 0 || strncmp(line, key, n) != 0) return false;
    if (line[n] != '=' && line[n] != '\n' && line[n] != '\0') return false;
    *value = strtok_r(line + n, "=\n", &save);
    return true;
  }
  for (char *field = strtok_r(line, "=\n", &save); field; field = strtok_r(nullptr, "=\n", &save)) {
    if (strcmp(field, key) == 0) {
      *value = strtok_r(nullptr, "=\n", &save);
      return true;
    }
  }
  return false;
}

char *PrefGetPropertyMatching(FILE *file, const char *key, PrefKeyMatch match) {
  bool opened = false;
  if (!file) {
    file = PrefOpenPreferenceFile("agent.properties");
    if (!file) {
      CoreLogMessage(CORE_MSG_ERROR, "PrefGetProperty: Failed to open preference file (%s).", "agent.properties");
      return nullptr;
    }
    opened = true;
  }
  char *result = nullptr;
  if (key) {
    rewind(file);
    clearerr(file);
    bool atLineStart = true;
    for (;;) {
      // The pieces fgets reads, with their lengths (NUL bytes of the file
      // counted), so that where a line ends is told.
      size_t len = 0;
      if (ReadTextLine(file, PiecesOf(sizeof gPrefValue), gPrefValue, &len) != LineRead::kLine) {
        if (ferror(file)) CoreLogMessage(CORE_MSG_ERROR, "PrefGetProperty: Failed to read preference file.");
        break;
      }
      // A line longer than the buffer arrives in pieces. Only a piece after a newline starts a
      // line, so text in the middle of a long line is not taken for a key in FirstField mode.
      bool nextAtLineStart = len > 0 && gPrefValue[len - 1] == '\n';
      const char *value = nullptr;
      if (PrefLineMatches(gPrefValue, key, match, atLineStart, &value)) {
        // The value lies in gPrefValue, not in the stream's memory, so it stays valid after the
        // file is closed.
        result = const_cast<char *>(value);
        break;
      }
      atLineStart = nextAtLineStart;
    }
  }
  if (opened) PrefClosePreferenceFile(file);
  return result;
}

}  // namespace hbacore

extern "C" {

uint32_t g_inUserMode = 0;
uint32_t g_configChange = 0;
uint8_t g_AuxToolId = 0;
char g_ToolVersion[32] = {0};

// ---------------------------------------------------------------------------
// Preference files.

FILE *PrefOpenPreferenceFile(const char *) { return nullptr; }

FILE *PrefOpenPreferenceFileWriteMode(const char *path) {
  if (!path) return nullptr;
  FILE *f = CoreOpenRegularStream(path, "w+", 0);
  if (!f)
    CoreLogMessage(CORE_MSG_WARNING, "PrefOpenPreferenceFile: Failed to open preference file for writing (%s).",
                   path);
  return f;
}

// A failed fclose can mean that buffered data was not written, so it is reported as -1.
int PrefClosePreferenceFile(FILE *file) {
  if (!file) return 0;
  return fclose(file) == 0 ? 0 : -1;
}

char *PrefGetProperty(FILE *file, const char *key) {
  return hbacore::PrefGetPropertyMatching(file, key, hbacore::PrefKeyMatch::AnyField);
}

int PrefSetProperty(FILE *file, const char *key, const char *value) {
  bool opened = false;
  if (!file) {
    file = PrefOpenPreferenceFile("agent.properties");
    if (!file) {
      CoreLogMessage(CORE_MSG_ERROR, "Failed to open preference file (%s)", "agent.properties");
      return -1;
    }
    opened = true;
  }
  if (!key) key = "";
  if (!value) value = "";
  int rc = 0;
  // The new content is first built in a temporary file, so an error while reading or building
  // leaves the preference file's content unchanged.
  FILE *tmp = tmpfile();
  if (!tmp) {
    rc = -1;
  } else {
    bool found = false;
    char line[512];
    rewind(file);
    clearerr(file);
    while (hbacore::ReadLinePiece(file, line)) {
      char copy[512];
      memcpy(copy, line, sizeof copy);
      char *save = nullptr;
      bool match = false;
      // The split is at '=' only, so the last field keeps its newline: in "a=b\n" the key "a"
      // matches and "b" does not. The work is done on a copy because strtok_r destroys the line.
      // Each matching line is replaced whole, duplicates included.
      for (char *f = strtok_r(copy, "=", &save); f; f = strtok_r(nullptr, "=", &save))
        if (strcmp(f, key) == 0) match = true;
      int w = match ? fprintf(tmp, "%s=%s\n", key, value) : fputs(line, tmp);
      if (match) found = true;
      if (w < 0) {
        CoreLogMessage(CORE_MSG_ERROR, "Failed to write to temp file!");
        rc = -1;
        break;
      }
    }
    if (rc == 0 && ferror(file)) {
      CoreLogMessage(CORE_MSG_ERROR, "Failed to read preference file!");
      rc = -1;
    }
    if (rc == 0 && !found && fprintf(tmp, "%s=%s\n", key, value) < 0) {
      CoreLogMessage(CORE_MSG_ERROR, "Failed to write to temp file!");
      rc = -1;
    }
    if (rc == 0) {
      rewind(tmp);
      rewind(file);
      long written = 0;
      while (hbacore::ReadLinePiece(tmp, line)) {
        if (fputs(line, file) < 0) {
          CoreLogMessage(CORE_MSG_ERROR, "Failed to write to preference file!");
          rc = -1;
          break;
        }
        written += static_cast<long>(strlen(line));
      }
      if (rc == 0 && ferror(tmp)) {
        CoreLogMessage(CORE_MSG_ERROR, "Failed to read temp file!");
        rc = -1;
      }
      // The flush must come before ftruncate, which works on the descriptor and knows nothing of
      // buffered bytes. The cut removes the old tail: when "mode=100\n" becomes "mode=1\n", two
      // old bytes would otherwise remain.
      if (fflush(file) != 0) rc = -1;
      if (rc == 0 && ftruncate(fileno(file), written) != 0) rc = -1;
    }
    fclose(tmp);
  }
  fflush(file);
  if (opened) PrefClosePreferenceFile(file);
  return rc;
}

// ---------------------------------------------------------------------------
// Core start and end.

int CorePreInitialize(void) {
  formConfigFileName();
  gSingleRefresh = 0;
  CoreLoadPollingInterval();
  return 0;
}

// Repeats the steps of CorePreInitialize, so it does not depend on that having run.
int CoreInitialize(void) {
  formConfigFileName();
  gSingleRefresh = 0;
  CoreLogMessage(CORE_MSG_DEBUG, "CoreInitialize: g_configurationFileName is '%s' \n", gConfigFileName);
  CoreLoadPollingInterval();
  CoreGetFlashUpdateConfig();
  InitDeviceList();
  return 0;
}

int CoreUninitialize(void) {
  CoreLogMessage(CORE_MSG_DEBUG, "Deallocating Core resources...");
  RemoveAllDevicesFromDeviceList();
  return 0;
}

const char *CoreGetConfigFileName(void) { return gConfigFileName; }

// ---------------------------------------------------------------------------
// Refresh, event and mode flags.

uint32_t CoreDoSingleRefresh(void) {
  CriticalSection cs;
  return gSingleRefresh;
}

// Requests a refresh only when the device list is empty. With adapters present it returns 0 and
// leaves an earlier request standing.
int CoreRequiresSingleRefresh(void) {
  CriticalSection cs;
  uint32_t count = 0;
  for (const SDMDevice *d = GetDeviceList()->head; d; d = d->next) ++count;
  if (count > 0) return 0;
  gSingleRefresh = 1;
  CoreLogMessage(CORE_MSG_INFO, "No Fibre Channel Adapters found need refresh.");
  return 1;
}

int CoreClearSingleRefresh(void) {
  gSingleRefresh = 0;
  return 0;
}

int CoreForceSingleRefresh(void) {
  // Here -1 means that a refresh is already pending, not that the request failed.
  if (gSingleRefresh) return -1;
  gSingleRefresh = 1;
  return 0;
}

void CoreSetSkipAen(uint32_t value) { gSkipAen = value; }
int CoreGetSkipAen(void) { return static_cast<int>(gSkipAen); }

void CoreBeginSingleUserMode(void) { g_inUserMode = 1; }

void CoreEndSingleUserMode(void) {
  g_inUserMode = 0;
  if (g_configChange == 1) {
    CoreLogMessage(CORE_MSG_DEBUG,
                   "CoreEndSingleUserMode: Out of single user mode mode - Notifying clients of change");
    CoreForceSingleRefresh();
    g_configChange = 0;
  }
}

int CoreInSingleUserMode(void) { return static_cast<int>(g_inUserMode); }

// ---------------------------------------------------------------------------
// Tool identity.

void CoreSetToolId(uint32_t id) { g_AuxToolId = static_cast<uint8_t>(id & 0xFF); }
uint32_t CoreGetToolId(void) { return g_AuxToolId; }

// Each part is cut to 8 bits: 1, 2, 3, 4 gives "01:02:03:04", and 256 prints as "00". The longest
// text is 15 characters, well within the buffer.
void CoreSetToolVersion(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  memset(g_ToolVersion, 0, sizeof g_ToolVersion);
  snprintf(g_ToolVersion, sizeof g_ToolVersion, "%02hhu:%02hhu:%02hhu:%02hhu", static_cast<unsigned char>(a),
           static_cast<unsigned char>(b), static_cast<unsigned char>(c), static_cast<unsigned char>(d));
}

const char *CoreGetToolVersion(void) { return g_ToolVersion; }

// ---------------------------------------------------------------------------
// EDiF configuration directory.

int CoreSetEDiffConfigPath(const char *dir) {
  if (!dir) return -1;
  // The old path is cleared before the new one is copied, so dir must not point into
  // gEDiffConfigPath.
  memset(gEDiffConfigPath, 0, sizeof gEDiffConfigPath);
  snprintf(gEDiffConfigPath, sizeof gEDiffConfigPath, "%s", dir);
  return 0;
}

const char *CoreGetEDiffConfigPath(void) { return gEDiffConfigPath; }

int CoreFindEDiffConfigPath(void) {
  // Cleared first, so a failed search leaves an empty path and not the previous directory.
  memset(gEDiffConfigPath, 0, sizeof gEDiffConfigPath);
  FILE *f = PrefOpenPreferenceFile(gConfigFileName);
  if (!f) return -1;
  bool stored = tryEDiffDir(PrefGetProperty(f, "node.agent.edif.config.path")) ||
                tryEDiffDir(PrefGetProperty(f, "node.agent.edif.source.path"));
  PrefClosePreferenceFile(f);
  return stored ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Target/LUN discovery option.

void CoreSetTargestLUNDiscoveryOption(uint32_t option) {
  // Other values are ignored and the current setting stays.
  if (option == 0 || option == 1) gLunDiscovery = static_cast<uint8_t>(option);
}

int CoreGetTargestLUNDiscoveryOption(void) { return gLunDiscovery; }

// The scope is copied, so the caller's structure need not last. Null restores the default scope.
void CoreSetTargetDiscoveryScope(const CoreTargetDiscoveryScope *scope) { gTargetScope = scope ? *scope : kWholeScope; }

const CoreTargetDiscoveryScope *CoreGetTargetDiscoveryScope(void) { return &gTargetScope; }

}  // extern "C"
