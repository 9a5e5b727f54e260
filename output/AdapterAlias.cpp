// Adapter and port aliases in the host's alias files.
#include "output/AdapterAlias.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/AtomicFile.h"
#include "core/CoreConsole.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/LocalDeviceList.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "output/EngineServices.h"
#include "output/XmlAlias.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

namespace {

constexpr char kGlobalAliasFile[] = "/etc/agent.properties";
constexpr char kAliasFileName[] = "agent.properties";
constexpr int kLockBusy = 2014;
constexpr uint32_t kAliasNotFound = 2015;
constexpr uint32_t kBufferTooSmall = 0x20000072u;
constexpr size_t kMaxLine = 511;
constexpr size_t kMaxCopiedAlias = 256;

void setName(char *name, const std::string &text) { snprintf(name, 260, "%s", text.c_str()); }

// The key of the device's adapter alias or port alias.
std::string aliasKey(SDMDevice *d, int type) {
  char key[256];
  if (type == 0) {
    char serial[32];
    GetAdapterSerialNo(d, serial);
    snprintf(key, sizeof key, "host.%s.hba.alias", serial);
  } else {
    const uint8_t *n = sdm::Wwnn(d), *p = sdm::Wwpn(d);
    snprintf(key, sizeof key,
             "adapter.wwnn.%02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X.wwpn.%02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X.name",
             n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
  }
  return key;
}

void refreshPaths() {
  if (g_SetAliasPaths == 1) PADMSetAliasFilePaths();
}

// Opens the alias file to read, with its shared lock: the global file, or
// the local one when the global one cannot be opened (a busy lock still
// means the global one). NULL when the chosen file cannot be opened.
FILE *openAliasFileToRead(const char *function, const char **name) {
  FILE *f = nullptr;
  int rc = PADMOpenSharedFile(g_GlobalAliasFileName, 0, &f);
  if (rc == 0) PADMCloseSharedFile(f);
  *name = rc == 0 || rc == kLockBusy ? g_GlobalAliasFileName : g_AliasFileName;
  f = nullptr;
  if (PADMOpenSharedFile(*name, 0, &f) != 0) {
    PADMLogMessage(CORE_MSG_ERROR, "%s: PADMOpenSharedFile failed. | pAliasFileName[%s].", function, *name);
    return nullptr;
  }
  return f;
}

bool sameFile(const char *a, const char *b) {
  if (strcmp(a, b) == 0) return true;
  struct stat sa, sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Copies the file's bytes, mode, ownership and times into fd.
bool copyInto(int from, const struct stat &st, int fd) {
  char buf[8192];
  if (lseek(from, 0, SEEK_SET) != 0) return false;
  for (;;) {
    ssize_t n = read(from, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!hbacore::WriteWhole(fd, buf, static_cast<size_t>(n))) return false;
  }
  if (fchmod(fd, st.st_mode & 07777) != 0 || fchown(fd, st.st_uid, st.st_gid) != 0) return false;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  return futimens(fd, times) == 0 && fsync(fd) == 0;
}

// Replaces the local file by a copy of the global one: a temporary file in
// the local file's folder (unnamed while it is written), renamed over it, so a failed copy leaves the old
// file. The global file's read lock is held until the rename, so a writer
// that comes later also copies later and the local file ends as the last
// written global one.
bool copyAliasFile(const char *from, const char *to) {
  FILE *in = nullptr;
  if (PADMOpenSharedFile(from, 0, &in) != 0) return false;
  std::string target = to;
  size_t slash = target.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string tmp = dir + "/." + base + ".XXXXXX";
  struct stat st;
  bool ok = fstat(fileno(in), &st) == 0;
  // The copy has no name until it is whole: a writer killed on the way
  // leaves nothing behind.
  ok = ok && hbacore::ReplaceFileWith(to, tmp, st.st_mode & 07777, false, [&](int fd) -> int32_t {
              return copyInto(fileno(in), st, fd) ? 0 : 1;
            }) == 0;
  PADMCloseSharedFile(in);
  if (!ok) PADMLogMessage(CORE_MSG_ERROR, "%s: Failed to copy alias file [%s] to [%s].", "SetAdapterAlias", from, to);
  return ok;
}

bool holdsLineBreakOrEquals(const std::string &s) { return s.find_first_of("\n\r=") != std::string::npos; }

// A message of the engine: on its console, or in XML output mode as a
// status element (the text only for a failure).
void engineMessage(bool failed, const char *text) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(failed ? 1 : 0, failed ? text : nullptr, 0, 0, 1);
  else
    pafxPrint(text);
}

void aliasMessage(bool failed, const char *format, const uint8_t *w) {
  char text[256];
  snprintf(text, sizeof text, format, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
  engineMessage(failed, text);
}

}  // namespace

bool hbacore::AliasStorable(SDMDevice *device, const char *alias, uint8_t type) {
  if (!device || !alias) return false;
  std::string key = aliasKey(device, type);
  std::string value = alias;
  return !holdsLineBreakOrEquals(key) && !holdsLineBreakOrEquals(value) && key.size() + 1 + value.size() <= kMaxLine;
}

extern "C" {

uint32_t g_SetAliasPaths = 0;

void PADMSetAliasFilePaths(void) {
  if (g_GlobalAliasFileName[0] && g_AliasFileName[0]) return;
  memset(g_GlobalAliasFileName, 0, sizeof g_GlobalAliasFileName);
  memset(g_AliasFileName, 0, sizeof g_AliasFileName);
  std::string local = std::string(PADMGetInstallationDir()) + "/" + kAliasFileName;
  setName(g_GlobalAliasFileName, IsFileExist(kGlobalAliasFile) ? kGlobalAliasFile : local);
  setName(g_AliasFileName, local);
}

void SetAliasPathVar(int flag) { g_SetAliasPaths = static_cast<uint32_t>(flag); }

int GetAdapterAlias(SDMDevice *device, char *buffer, int type, int) {
  refreshPaths();
  if (!device || !buffer) {
    PADMLogMessage(CORE_MSG_ERROR, "%s: Invalid arguments.", "GetAdapterAlias");
    return 0;
  }
  const char *name = nullptr;
  FILE *f = openAliasFileToRead("GetAdapterAlias", &name);
  if (!f) return 1;
  const char *value = hbacore::PrefGetPropertyMatching(f, aliasKey(device, type).c_str(), hbacore::PrefKeyMatch::FirstField);
  size_t length = value ? strlen(value) : 0;
  if (value && length <= kMaxCopiedAlias) memcpy(buffer, value, length + 1);
  PADMCloseSharedFile(f);
  return static_cast<int>(length);
}

uint32_t GetAdapterAliasEx(SDMDevice *device, uint8_t type, int32_t size, char *buffer) {
  refreshPaths();
  if (!device) {
    PADMLogMessage(CORE_MSG_ERROR, "%s: Invalid arguments.", "GetAdapterAliasEx");
    return 135;
  }
  const char *name = nullptr;
  FILE *f = openAliasFileToRead("GetAdapterAliasEx", &name);
  if (!f) return 1;
  std::string key = aliasKey(device, type);
  const char *value = hbacore::PrefGetPropertyMatching(f, key.c_str(), hbacore::PrefKeyMatch::FirstField);
  uint32_t rc = 0;
  if (!value) {
    PADMLogMessage(CORE_MSG_ERROR,
                   "%s: PrefGetProperty returned NULL. | Value for key[%s] not found in Alias file[%s].",
                   "GetAdapterAliasEx", key.c_str(), name);
    rc = kAliasNotFound;
  } else if (buffer) {
    int32_t length = static_cast<int32_t>(strlen(value));
    if (length >= size) {
      PADMLogMessage(CORE_MSG_ERROR,
                     "%s: Input buffer size[%d] is insufficient to hold Alias Name[%s] of length[%d]. Required input "
                     "buffer size[%d].",
                     "GetAdapterAliasEx", size, value, length, length + 1);
      rc = kBufferTooSmall;
    } else {
      memset(buffer, 0, static_cast<size_t>(size));
      memcpy(buffer, value, static_cast<size_t>(length));
    }
  }
  PADMCloseSharedFile(f);
  return rc;
}

uint32_t SetAdapterAlias(SDMDevice *device, const char *alias, uint8_t type) {
  refreshPaths();
  if (!device) return 8;
  const uint32_t notWritten = type ? 253 : 251;
  if (!hbacore::AliasStorable(device, alias, type)) {
    PADMLogMessage(CORE_MSG_ERROR, "%s: Alias refused: a line end or '=' in it, or longer than a line.",
                   "SetAdapterAlias");
    return notWritten;
  }
  std::string key = aliasKey(device, type);
  if (hbacore::PADMPrefSetPropertyMatching(g_GlobalAliasFileName, key.c_str(), alias, 1,
                                           hbacore::PrefKeyMatch::FirstField) != 0)
    return notWritten;
  if (!sameFile(g_GlobalAliasFileName, g_AliasFileName)) copyAliasFile(g_GlobalAliasFileName, g_AliasFileName);
  return 0;
}

int DisplayAdapterAlias(SDMDevice *device, int type) {
  if (!device) {
    engineMessage(true, "Adapter not found!");
    return 8;
  }
  if (bXmlOutPut) return XML_EmitAliasInfo(device, 1, type);
  // One byte more than the longest alias copied, for its terminator.
  char alias[kMaxCopiedAlias + 1] = {0};
  int length = GetAdapterAlias(device, alias, type, 0);
  const uint8_t *p = sdm::Wwpn(device), *n = sdm::Wwnn(device);
  char text[512];
  if (length <= 0 || (length == 1 && strchr(alias, ' ')))
    snprintf(text, sizeof text,
             type ? "HBA %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x does not have a port alias."
                  : "HBA %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x does not have an alias.",
             p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
  else if (type)
    snprintf(text, sizeof text, "HBA port alias %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x is %s", p[0], p[1], p[2],
             p[3], p[4], p[5], p[6], p[7], alias);
  else
    snprintf(text, sizeof text, "HBA alias %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x is %s", n[0], n[1], n[2], n[3],
             n[4], n[5], n[6], n[7], alias);
  pafxPrint(text);
  return 0;
}

int UpdateAdapterAlias(SDMDevice *device, const char *alias, int type) {
  if (!device) {
    engineMessage(true, "Cannot find the selected HBA!");
    return 8;
  }
  if (type) {
    bool failed = SetAdapterAlias(device, alias, static_cast<uint8_t>(type)) != 0;
    aliasMessage(failed,
                 failed ? "Failed to update alias of HBA WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x!"
                        : "Update completed. Changes have been saved to HBA WWPN "
                          "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x!",
                 sdm::Wwpn(device));
    return failed ? 1 : 0;
  }
  char serial[32], other[32];
  GetAdapterSerialNo(device, serial);
  int failures = 0;
  SDMDeviceList *list = GetMyDeviceList();
  for (SDMDevice *d = list ? list->head : nullptr; d; d = d->next) {
    GetAdapterSerialNo(d, other);
    if (striscmp(serial, other) == 0 && SetAdapterAlias(d, alias, 0) != 0) ++failures;
  }
  aliasMessage(failures != 0,
               failures ? "Failed to update alias of HBA WWNN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x!"
                        : "Update completed. Changes have been saved to HBA WWNN "
                          "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x!",
               sdm::Wwnn(device));
  return failures;
}

}  // extern "C"
