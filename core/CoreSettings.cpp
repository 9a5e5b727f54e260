// Core settings kept in the core preference file, the host information
// record and the merge of the preference file's old and new copies.
#include "core/CoreSettings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/CoreFile.h"
#include "core/CoreHooks.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/LineReader.h"
#include "core/OsLayer.h"
#include "core/PasswordHash.h"
#include "core/SdmDevice.h"
#include "core/TextCopy.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

// Loads and stores numeric settings, the configuration password and per-target values in the core
// preference file, merges two copies of that file, and fills the host information record. The
// functions that touch a setting each open the file through a CorePrefs object, which closes it on
// every return path. Loaders copy a checked value into a file-wide variable that the plain getters
// return, so a getter shows the default until its loader or setter has run. Target keys are built
// first by one of the key functions and then passed to the matching get or set function. The merge
// works on whole lines and doesn't use the CorePrefs path.
int gPollingInterval = 30;

// Shared by the update and validate functions, which must agree on the key.
const char kPasswordKey[] = "node.agent.security.password";

// Opens the core preference file for a loader; closes it on scope exit.
struct CorePrefs {
  // Opened as the object is created, so a user must test the object before passing f on.
  FILE *f = PrefOpenPreferenceFile(CoreGetConfigFileName());
  ~CorePrefs() { PrefClosePreferenceFile(f); }
  explicit operator bool() const { return f != nullptr; }
};

// Takes the number at the start and ignores what follows: "30" with a line end, or "30s", gives
// 30. A null, empty or non-numeric text returns false and leaves *out untouched, so the result of
// PrefGetProperty can be passed in directly.
bool parseDecimal(const char *text, long *out) {
  if (!text || !*text) return false;
  char *end = nullptr;
  long v = strtol(text, &end, 10);
  if (end == text) return false;
  *out = v;
  return true;
}

// A 0/1 switch: a missing key sets 0; 0 or 1 is taken; anything else is
// refused and the setting kept.
int loadSwitch(const char *key, uint32_t *setting) {
  CorePrefs p;
  if (!p) return -1;
  const char *v = PrefGetProperty(p.f, key);
  if (!v) {
    *setting = 0;
    return 0;
  }
  long n;
  // "2" or "yes" ends here with -1, whereas the missing key above counts as success.
  if (!parseDecimal(v, &n) || (n != 0 && n != 1)) return -1;
  *setting = static_cast<uint32_t>(n);
  return 0;
}

// 32 bytes hold a 64-bit long with sign and NUL.
int setDecimal(const char *key, long value) {
  CorePrefs p;
  if (!p) return -1;
  char text[32];
  snprintf(text, sizeof text, "%ld", value);
  return PrefSetProperty(p.f, key, text);
}

// The eight bytes of a name (null: zeros) as 16 lower-case hex digits and a
// NUL (discovery builds one key per target).
void hex16(char *out, const uint8_t *name) {
  // Stands in for a null name, so a key always has its full 16 digits.
  static const uint8_t kZeros[8] = {};
  hbacore::HexText(out, 17, name ? name : kZeros, 8, false, '\0');
}

// A fresh salt for crypt: SHA-512 with 16 characters from the kernel's random
// source.
bool freshSalt(char *salt, size_t size) {
  static const char kAlphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  unsigned char raw[16];
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A short read counts as failure, so the salt is never built from bytes that weren't filled.
  bool ok = read(fd, raw, sizeof raw) == static_cast<ssize_t>(sizeof raw);
  close(fd);
  // 3 characters of "$6$", 16 of salt, the closing '$' and the NUL make 21 bytes.
  if (!ok || size < 21) return false;
  memcpy(salt, "$6$", 3);
  // The alphabet has 64 characters and 256 is a multiple of 64, so the remainder favours none of
  // them.
  for (size_t i = 0; i < sizeof raw; ++i) salt[3 + i] = kAlphabet[raw[i] % 64];
  salt[19] = '$';
  salt[20] = '\0';
  return true;
}

// Entries are stored as read, line ends included; keyOf strips these and the merge adds one where
// it is missing. False means the file couldn't be opened.
bool readLines(const std::string &path, std::vector<std::string> *lines) {
  FILE *f = CoreOpenRegularStream(path.c_str(), "r", 0);
  if (!f) return false;
  char buf[512];
  while (hbacore::ReadLinePiece(f, buf)) lines->push_back(buf);
  fclose(f);
  return true;
}

// Without '=' the whole line is the key, so comments compare by their full text and blank lines
// share the empty key.
std::string keyOf(const std::string &line) {
  size_t eq = line.find('=');
  std::string k = line.substr(0, eq);
  while (!k.empty() && (k.back() == '\n' || k.back() == '\r')) k.pop_back();
  return k;
}

}  // namespace

extern "C" {

uint32_t g_coreQuietModeEnable = 0;
uint32_t g_coreFabricScanningEnable = 0;
uint32_t g_SecuredFlashUpdateEnable = 0;

// The default is set first, so a missing file, a missing key or a value such as "0" returns -1 and
// leaves 30. The upper limit keeps the cast to int in range.
int CoreLoadPollingInterval(void) {
  gPollingInterval = 30;
  CorePrefs p;
  if (!p) return -1;
  long n;
  if (!parseDecimal(PrefGetProperty(p.f, "node.agent.polling.interval"), &n) || n <= 0 || n > 0x7FFFFFFF) return -1;
  gPollingInterval = static_cast<int>(n);
  return 0;
}

int CoreGetPollingInterval(void) { return gPollingInterval; }

int CoreSetPollingInterval(int seconds) {
  int rc = setDecimal("node.agent.polling.interval", seconds);
  // Changed only after the file took the value, so a failed write leaves the running setting as it
  // was.
  if (rc == 0) gPollingInterval = seconds;
  return rc;
}

int CoreLoadQuietMode(void) { return loadSwitch("node.agent.quiet.mode.enable", &g_coreQuietModeEnable); }
int CoreGetQuietMode(void) { return static_cast<int>(g_coreQuietModeEnable); }

// Changes the setting in memory only; the next CoreLoadQuietMode replaces it with what the file
// says.
uint32_t CoreSetQuietMode(uint32_t value) {
  g_coreQuietModeEnable = value;
  return value;
}

int CoreLoadFabricScanning(void) {
  return loadSwitch("node.agent.fabric.scanning.enable", &g_coreFabricScanningEnable);
}
int CoreGetFabricScanning(void) { return static_cast<int>(g_coreFabricScanningEnable); }

int CoreGetFlashUpdateConfig(void) {
  // Cleared before anything can fail, so every -1 leaves the switch off. Here a missing key is a
  // failure too, unlike in loadSwitch.
  g_SecuredFlashUpdateEnable = 0;
  CorePrefs p;
  if (!p) return -1;
  const char *v = PrefGetProperty(p.f, "node.agent.secured.flash.update.zdremote.enable");
  if (!v) return -1;
  // Starts at 0 so that the log line has a defined value when the text isn't a number.
  long n = 0;
  bool num = parseDecimal(v, &n);
  CoreLogMessage(CORE_MSG_DEBUG, "CoreGetFlashUpdateConfig: nSecuredEnable = %d", static_cast<int>(n));
  if (!num || (n != 0 && n != 1)) return -1;
  g_SecuredFlashUpdateEnable = static_cast<uint32_t>(n);
  return 0;
}

uint32_t CoreGetSecuredFlashUpdate(void) { return g_SecuredFlashUpdateEnable; }

int CoreUpdateConfigurationPassword(const char *password) {
  if (!password) return -1;
  char salt[32];
  // Salt and hash are made before the file is opened, so a failure in either leaves the stored
  // password alone.
  if (!freshSalt(salt, sizeof salt)) return -1;
  struct crypt_data data;
  memset(&data, 0, sizeof data);
  const char *hash = HashPassword(password, salt, &data);
  // Anything not starting with '$' isn't stored, because the validation below recognises a hash by
  // that sign.
  if (!hash || hash[0] != '$') return -1;
  CorePrefs p;
  if (!p) return -1;
  return PrefSetProperty(p.f, kPasswordKey, hash);
}

int CoreValidateConfigurationPassword(const char *candidate) {
  if (!candidate) return -1;
  CorePrefs p;
  if (!p) return -1;
  const char *v = PrefGetProperty(p.f, kPasswordKey);
  if (!v) return -1;
  std::string stored(v);
  while (!stored.empty() && (stored.back() == '\r' || stored.back() == '\n')) stored.pop_back();
  if (stored.size() > 3 && stored[0] == '$') {
    struct crypt_data data;
    memset(&data, 0, sizeof data);
    // The stored hash serves as the salt argument: crypt reads the method and salt from its start,
    // so the same password gives the same whole string.
    const char *hash = HashPassword(candidate, stored.c_str(), &data);
    return (hash && stored == hash) ? 0 : -1;
  }
  // A clear value left by an older file: whole-length comparison.
  return stored == candidate ? 0 : -1;
}

// Builds the key with no size argument, so buf needs room for the longest one: 25 characters of
// prefix, 10 digits, a dot, 16 hex digits and the NUL, 53 bytes in all.
int CoreBuildTargetBeaconKey(char *buf, uint32_t instance, const uint8_t *portName) {
  if (!buf) return -1;
  static const char kPrefix[] = "node.agent.target.beacon.";
  memcpy(buf, kPrefix, sizeof kPrefix - 1);
  char *p = buf + sizeof kPrefix - 1;
  char digits[10];
  int n = 0;
  // Digits come out last first: 12 is stored as '2', '1' and then copied backwards. The do loop
  // writes "0" for instance 0, and ten places hold the largest 32-bit value.
  do {
    digits[n++] = static_cast<char>('0' + instance % 10);
    instance /= 10;
  } while (instance != 0);
  while (n > 0) *p++ = digits[--n];
  *p++ = '.';
  // Also writes the NUL that ends the key, as the steps before it add none.
  hex16(p, portName);
  return 0;
}

int CoreSetTargetBeaconState(const char *key, uint32_t state) { return setDecimal(key, state); }

// A missing or non-numeric value reads as 0 with success; -1 means only that the file couldn't be
// opened.
int CoreGetTargetBeaconState(const char *key, uint32_t *out) {
  if (out) *out = 0;
  CorePrefs p;
  if (!p) return -1;
  long n;
  if (out && parseDecimal(PrefGetProperty(p.f, key), &n)) *out = static_cast<uint32_t>(n);
  return 0;
}

int CoreBuildiiDMAKey(char *buf, const uint8_t *first, const uint8_t *second) {
  if (!buf) return -1;
  char a[17], b[17];
  hex16(a, first);
  hex16(b, second);
  // buf must be at least 256 bytes, since that is the limit given here.
  snprintf(buf, 256, "node.agent.iidma.%s.%s", a, b);
  return 0;
}

int CoreSetiiDMAValue(const char *key, uint32_t value) { return setDecimal(key, value); }

int CoreGetiiDMAValue(const char *key, uint32_t *out) {
  if (out) *out = 0;
  CorePrefs p;
  if (!p) return -1;
  long n;
  // A missing value is a failure here, so a caller can tell "not set" from a stored 0.
  if (!parseDecimal(PrefGetProperty(p.f, key), &n)) return -1;
  if (out) *out = static_cast<uint32_t>(n);
  return 0;
}

int MergePropertiesFiles(void) { return MergePropertiesFilesIn("/etc"); }

// The old copy is written first and the current file adds only keys the old one lacks: with a=1 in
// the old copy and a=2, b=3 in the current file, the result is a=1, b=3. Both are read before
// anything is written, so an unreadable one changes nothing on disk.
int MergePropertiesFilesIn(const char *dir) {
  if (!dir) return -1;
  const std::string base(dir);
  const std::string cur = base + "/agent.properties";
  const std::string orig = base + "/agent.properties.orig";
  const std::string temp = base + "/agent.properties.temp";
  std::vector<std::string> newLines, oldLines;
  if (!readLines(cur, &newLines)) {
    CoreLogMessage(CORE_MSG_ERROR, "Error opening %s, returning!", cur.c_str());
    return -1;
  }
  if (!readLines(orig, &oldLines)) {
    CoreLogMessage(CORE_MSG_ERROR, "Error opening %s, returning!", orig.c_str());
    return -1;
  }
  // The temporary file is in the same folder, so the rename below stays within one directory.
  // O_TRUNC clears one left by an earlier run, and a symbolic link in its place is refused.
  int fd = CoreOpenRegularFile(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  FILE *out = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!out) {
    if (fd >= 0) close(fd);
    CoreLogMessage(CORE_MSG_ERROR, "Error opening %s, returning!", temp.c_str());
    return -1;
  }
  CoreLogMessage(CORE_MSG_DEBUG, "Copying all entries from old properties file to temp file...");
  bool ok = true;
  // After the first failed write nothing more is written. The added line end stops a last line
  // such as "a=1" from running into the next as "a=1b=3".
  auto put = [&](const std::string &l) {
    ok = ok && fputs(l.c_str(), out) >= 0;
    if (!l.empty() && l.back() != '\n') ok = ok && fputc('\n', out) != EOF;
  };
  for (const auto &l : oldLines) put(l);
  CoreLogMessage(CORE_MSG_DEBUG, "Files closed (1)...");
  // Keys the old copy already has keep their old values; a key is the text
  // before the first '=', compared whole.
  std::vector<std::string> keys;
  for (const auto &l : oldLines) keys.push_back(keyOf(l));
  for (const auto &l : newLines) {
    CoreLogMessage(CORE_MSG_DEBUG, "temp_buf: %s", l.c_str());
    std::string k = keyOf(l);
    CoreLogMessage(CORE_MSG_DEBUG, "prop_string: %s", k.c_str());
    bool known = false;
    for (const auto &o : keys) known = known || o == k;
    if (!known) {
      put(l);
      // Recorded so that a second line with this key in the current file is skipped. It applies to
      // blank lines too, which share one key.
      keys.push_back(k);
    }
  }
  // The flush hands the data to the kernel and fsync then sends it to disk, both before the
  // rename. Each call stands left of "&& ok" so that it runs even after an earlier failure, and
  // the stream is closed in every case.
  ok = (fflush(out) == 0) && ok;
  ok = (fsync(fileno(out)) == 0) && ok;
  ok = (fclose(out) == 0) && ok;
  if (!ok) {
    unlink(temp.c_str());
    CoreLogMessage(CORE_MSG_ERROR, "Error opening %s, returning!", temp.c_str());
    return -1;
  }
  // No shell: the new file takes the place of the current one, then the old
  // copy goes.
  if (rename(temp.c_str(), cur.c_str()) != 0) {
    unlink(temp.c_str());
    return -1;
  }
  // Removed last, so a failed rename leaves both inputs for another try. After a success, a second
  // merge returns -1 because this copy is gone.
  unlink(orig.c_str());
  return 0;
}

// The record starts zeroed, with Valid 0, and belongs to the caller, who releases it with
// DeleteHostInformation. Null when memory runs out.
HostInformation *CreateNewHostInformation(void) {
  return static_cast<HostInformation *>(CoreZMalloc(sizeof(HostInformation)));
}

int DeleteHostInformation(HostInformation *record) {
  if (!record) return -1;
  CoreFree(record);
  return 0;
}

int GetHostInformation(HostInformation *record) {
  if (!record) return -1;
  OSSGetHostInformation(record);
  // Passed by address and set to the array's size before the call.
  uint32_t length = sizeof record->AdapterLibraryVersion;
  SDGetVersion(record->AdapterLibraryVersion, &length);
  // The last byte is forced to NUL so that the text ends inside its array whatever the call wrote;
  // the failover texts below get the same.
  record->AdapterLibraryVersion[sizeof record->AdapterLibraryVersion - 1] = '\0';
  CoreAskFailoverVersions(record, GetDeviceList()->head);  // targets/ registers the failover side
  record->FailoverApiVersion[sizeof record->FailoverApiVersion - 1] = '\0';
  record->FailoverDriverVersion[sizeof record->FailoverDriverVersion - 1] = '\0';
  // Set after all fields have been asked for. The results of those calls aren't checked, so it
  // marks a finished pass rather than the success of each one.
  record->Valid = 1;
  return 0;
}

}  // extern "C"
