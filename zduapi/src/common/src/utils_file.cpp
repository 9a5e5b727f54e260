// File, directory, process and prompt helpers of the utility unit.
#include <sys/stat.h>
#include <sys/utsname.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/AdapterFamilies.h"
#include "core/AtomicFile.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/SdmDevice.h"
#include "zduapi/src/common/src/utils.h"

namespace {

std::string gDefaultPassword = "vortimel";

// Copies src to dst dropping carriage returns (all) or only
// those before a line feed (to Unix), or adding them (to DOS); false on an error.
bool convertStream(FILE *src, FILE *dst, int all, bool toUnix) {
  bool ok = true;
  int prev = EOF, c;
  bool pendingCR = false;
  while (ok && (c = fgetc(src)) != EOF) {
    if (toUnix) {
      if (c == '\r') {
        if (all) continue;
        if (pendingCR) ok = fputc('\r', dst) != EOF;
        pendingCR = true;
        continue;
      }
      if (pendingCR && c != '\n') ok = fputc('\r', dst) != EOF;
      pendingCR = false;
      ok = ok && fputc(c, dst) != EOF;
    } else {
      if (c == '\n' && (all || prev != '\r')) ok = fputc('\r', dst) != EOF;
      ok = ok && fputc(c, dst) != EOF;
    }
    prev = c;
  }
  if (pendingCR && ok) ok = fputc('\r', dst) != EOF;
  return !ferror(src) && ok;
}

// Copies in to out with convertStream.
int convertFile(const char *in, const char *out, int all, bool toUnix) {
  if (!in || !out) return 15;
  FILE *src = CoreOpenRegularStream(in, "rb", 0);
  if (!src) return 15;
  // The output replaces the file whole, never through a link at the path.
  const int32_t status = hbacore::WriteFileReplacing(out, [&](FILE *dst) -> int32_t {
    return convertStream(src, dst, all, toUnix) ? 0 : 1;
  });
  fclose(src);
  return status == 0 ? 0 : 15;
}

// Reads a line from the terminal without echo, echoing '*' for printable
// characters; backspace erases; control characters are dropped.
void readHidden(char *text, int size) {
  text[0] = '\0';
  struct termios saved, raw;
  bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (tty) {
    raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  }
  int n = 0;
  for (;;) {
    unsigned char c;
    ssize_t r = read(STDIN_FILENO, &c, 1);
    if (r <= 0 || c == '\n' || c == '\r') break;
    if (c == 0x7F || c == 0x08) {
      if (n > 0) {
        --n;
        fputs("\b \b", stdout);
      }
    } else if (isprint(c) && n + 1 < size) {
      text[n++] = static_cast<char>(c);
      fputc('*', stdout);
    }
    fflush(stdout);
  }
  text[n] = '\0';
  if (tty) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  fputc('\n', stdout);
  fflush(stdout);
}

}  // namespace

extern "C" {

int isFileExists(const char *path) {
  if (!path) return 0;
  FILE *f = CoreOpenRegularStream(path, "r", 0);
  if (!f) return 0;
  fclose(f);
  return 1;
}

int isDirExists(const char *path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int IsFileExist(const char *path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

// 1 when the directory was created; 0 when it already existed or could not be
// created.
int CreateNewDir(const char *path) {
  if (!path) return 0;
  return mkdir(path, 0777) == 0 ? 1 : 0;
}

int getFileSize(const char *path, long *out) {
  FILE *f = path ? CoreOpenRegularStream(path, "rb", 0) : nullptr;
  if (!f) return 1;
  int rc = 0;
  if (fseek(f, 0, SEEK_END) != 0) {
    rc = 13;
  } else {
    long n = ftell(f);
    if (n < 0) rc = 13;
    else if (out) *out = n;
  }
  fclose(f);
  return rc;
}

long filesize(FILE *stream) {
  if (!stream) return -1;
  long pos = ftell(stream);
  if (fseek(stream, 0, SEEK_END) != 0) return -1;
  long n = ftell(stream);
  fseek(stream, pos < 0 ? 0 : pos, SEEK_SET);
  return n;
}

long GetBinaryFileSize(const char *path) {
  FILE *f = path ? CoreOpenRegularStream(path, "rb", 0) : nullptr;
  if (!f) return -1;
  long n = filesize(f);
  fclose(f);
  return n;
}

int IsBinary(const uint8_t *buf, long len) {
  if (!buf) return 0;
  return len > 0 && memchr(buf, 0, static_cast<size_t>(len)) ? 1 : 0;
}

int FileBinary(FILE *stream) {
  if (!stream) return -1;
  long pos = ftell(stream);
  rewind(stream);
  unsigned char buf[8192];
  size_t n = fread(buf, 1, sizeof buf, stream);
  int rc = ferror(stream) ? -1 : (memchr(buf, 0, n) ? 1 : 0);
  clearerr(stream);
  fseek(stream, pos < 0 ? 0 : pos, SEEK_SET);
  return rc;
}

int CheckFile(FILE *stream, const char *name, int fold) {
  if (!stream) return 0;
  long pos = ftell(stream);
  rewind(stream);
  int c, last = '\n';
  unsigned sum = 0;
  while ((c = fgetc(stream)) != EOF) {
    last = c;
    if (c == '\n') {
      sum = 0;
      continue;
    }
    sum += static_cast<unsigned>(fold ? tolower(c) : c);
  }
  clearerr(stream);
  fseek(stream, pos < 0 ? 0 : pos, SEEK_SET);
  if (last == '\n') return 0;
  PADMLogMessage(CORE_MSG_DEBUG, "Missing newline at end of file %s\n", name ? name : "");
  return sum ? static_cast<int>(sum & 0x7FFFFFFF) : 1;
}

int saveBufferToFile(const void *buf, long len, const char *path) {
  if (!buf || !path || len < 0) return 1;
  // The file is replaced whole, never written through a link at the path.
  return hbacore::WriteBytesReplacing(path, buf, static_cast<size_t>(len)) == 0 ? 0 : 1;
}

int WriteBufferToFile(const char *path, const char *mode, const void *buf, long len) {
  if (!path || !mode || !buf || len < 0) return 1;
  size_t n = 0;
  bool opened = false;
  auto write = [&](FILE *f) -> int32_t {
    opened = true;
    n = fwrite(buf, 1, static_cast<size_t>(len), f);
    fflush(f);
    long fileLen = filesize(f);
    PADMLogMessage(CORE_MSG_DEBUG, "WriteBufferToFile: %ld bytes written, file length %ld", static_cast<long>(n),
                   fileLen);
    return n == 0 && len > 0 ? 3 : 0;
  };
  // Never through a link at the path: a new file replaces the old one whole,
  // an append opens the file itself.
  if (mode[0] == 'w') {
    const int32_t status = hbacore::WriteFileReplacing(path, write);
    return !opened ? 1 : status == 0 ? 0 : 3;
  }
  FILE *f = hbacore::OpenOutputNoFollow(path, mode);
  if (!f) return 1;
  const int32_t status = write(f);
  const bool closed = fclose(f) == 0;
  return status != 0 || !closed ? 3 : 0;
}

int ConvertDosFileToUnixFile(const char *in, const char *out, int all) {
  int rc = convertFile(in, out, all, true);
  if (rc) PADMLogMessage(CORE_MSG_DEBUG, "ConvertDosFileToUnixFile: Failed to convert file!");
  return rc;
}

int ConvertUnixFileToDosFile(const char *in, const char *out, int all) {
  int rc = convertFile(in, out, all, false);
  if (rc) PADMLogMessage(CORE_MSG_DEBUG, "Failed to convert file!");
  return rc;
}

int BuildFileName(char *out, const char *prefix, const char *suffix, int size) {
  if (!out || size <= 0) return -1;
  char stamp[64] = {0};
  time_t now = time(nullptr);
  struct tm tmv;
  if (localtime_r(&now, &tmv)) strftime(stamp, sizeof stamp, "_%m%d%Y_%H%M%S.", &tmv);
  const char *host = OSSGetHostName();
  // The host name becomes part of a file name: keep only safe characters.
  char safeHost[256] = {0};
  if (host) {
    size_t j = 0;
    for (size_t i = 0; host[i] && j + 1 < sizeof safeHost; ++i) {
      unsigned char c = static_cast<unsigned char>(host[i]);
      safeHost[j++] = (isalnum(c) || c == '-' || c == '.' || c == '_') ? static_cast<char>(c) : '_';
    }
  }
  if (safeHost[0] && prefix)
    snprintf(out, static_cast<size_t>(size), "%s%s%s%s", safeHost, prefix, stamp, suffix ? suffix : "");
  else
    snprintf(out, static_cast<size_t>(size), "%s%s", stamp, suffix ? suffix : "");
  return 0;
}

void *CoreRMalloc(void *block, size_t size) {
  void *p = size ? realloc(block, size) : nullptr;
  if (!p) {
    PADMLogMessage(CORE_MSG_DEBUG, "Unable to allocate memory!");
    return nullptr;
  }
  memset(p, 0, size);
  return p;
}

void msleep(uint32_t ms) {
  struct timespec req = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L}, rem;
  while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

void OSSMSleep(uint32_t ms) {
  if (ms) msleep(ms);
}

void PrintTimeStamp(void) {
  char text[64] = {0};
  time_t now = time(nullptr);
  struct tm tmv;
  if (localtime_r(&now, &tmv)) strftime(text, sizeof text, "%m/%d/%Y %I:%M:%S %p\n", &tmv);
  pafxPrint(text);
}

void HexDump(const void *buf, long len) {
  if (!buf || len <= 0) return;
  const uint8_t *p = static_cast<const uint8_t *>(buf);
  for (long off = 0; off < len; off += 16) {
    char line[128];
    int n = snprintf(line, sizeof line, "%08lx  ", off);
    for (long i = 0; i < 16; ++i)
      n += off + i < len ? snprintf(line + n, sizeof line - static_cast<size_t>(n), "%02x ", p[off + i])
                         : snprintf(line + n, sizeof line - static_cast<size_t>(n), "   ");
    for (long i = 0; i < 16 && off + i < len; ++i)
      line[n++] = isprint(p[off + i]) ? static_cast<char>(p[off + i]) : '.';
    line[n++] = '\n';
    line[n] = '\0';
    pafxPrint(line);
  }
}

void GetEnterKeystroke(void) {
  int c;
  while ((c = getchar()) != EOF && c != '\n') {
  }
}

int _IsESX5OrAbove(void) {
  struct utsname u;
  if (uname(&u) != 0) return 0;
  int major = 0, minor = 0;
  if (sscanf(u.release, "%d.%d", &major, &minor) < 1) return 0;
  if (major > 5) return 3;
  if (major == 5) return minor >= 5 ? 2 : 1;
  return 0;
}

int is1MBOptionROMUpdateSupport(const SDMDevice *record, const char *model) {
  if (record) return CoreAdapterFamilyHas(CoreGetDeviceId(record), kFactNo1MBOptionRom) ? 0 : 1;
  if (!model) return 0;
  static const char *const kModels[] = {"2322", "2322S", "2422", "2432", "6322", "5422", "5432"};
  for (const char *m : kModels)
    if (strncasecmp(model, m, 5) == 0) return 1;
  return 0;
}

SDMDevice *FindDeviceInDeviceListByDeviceNumber(uint32_t instance) {
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next)
    if (d->Instance == instance) return d;
  return nullptr;
}

SDMDevice *FindDeviceInDeviceListByDeviceWWPN(const uint8_t *wwpn) {
  if (!wwpn) return nullptr;
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next)
    if (memcmp(sdm::Wwpn(d), wwpn, 8) == 0) return d;
  return nullptr;
}

namespace {

// The driver's version text of the record's driver property (32 bytes, not
// necessarily terminated).
std::string driverText(const SDMDevice *record) {
  const char *t = reinterpret_cast<const char *>(record->DeviceDriverProperty);
  return std::string(t, strnlen(t, 32));
}

}  // namespace

int isZDCDriver(const SDMDevice *record) {
  int yes = record && driverText(record).find("zdc") != std::string::npos ? 1 : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "isZDCDriver: bZDCDriver=%d", yes);
  return yes;
}

int isZDADriver(const SDMDevice *record) {
  int yes = record && driverText(record).find("zda") != std::string::npos ? 1 : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "isZDADriver: bZDADriver=%d", yes);
  return yes;
}

int isCurrDriverType(const SDMDevice *record, const char *pattern) {
  if (!record || !pattern) return 0;
  if (driverText(record).find(pattern) != std::string::npos) return 1;
  return strcmp(pattern, "vmw") == 0 && _IsESX5OrAbove() >= 2 ? 1 : 0;
}

void SetHBAHardwarePortNumber(void) {}
void DummyFunction(void) {}

// ---------------------------------------------------------------------------
// Prompts.

void PADMSetDefaultPassword(const char *password) { gDefaultPassword = password ? password : "vortimel"; }

int getUserName(char *text, int size) {
  if (!text || size <= 0) return -1;
  readHidden(text, size);
  if (!text[0]) snprintf(text, static_cast<size_t>(size), "%s", "admin");
  PADMLogMessage(CORE_MSG_DEBUG, "User Name is %s", text);
  return 0;
}

int GetPassword(char *text, int size) {
  if (!text || size <= 0) return -1;
  readHidden(text, size);
  if (!text[0]) snprintf(text, static_cast<size_t>(size), "%s", gDefaultPassword.c_str());
  return 0;
}

}  // extern "C"
