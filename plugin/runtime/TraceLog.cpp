// The plug-in's trace log.
#include "plugin/runtime/TraceLog.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "core/FixedNames.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/SyncObjects.h"

namespace {

constexpr size_t kMessageBytes = 2097152;
constexpr size_t kLineChars = 1024;
constexpr size_t kFileNameChars = 511;

std::atomic<int> gDebugMask{0};

// The message of the line being written; the wide writers use the same
// storage as wide characters.
alignas(wchar_t) char gMessage[kMessageBytes];

// File name and its copy for the signal-time writer; both guarded by the
// trace lock (the copy is only read from signal handlers once ready).
std::string gFileName;
char gSignalFileName[kFileNameChars + 1];
std::atomic<bool> gSignalReady{false};
long gUtcOffsetSeconds = 0;

CCriticalSection &TraceLock() {
  // Never destroyed: destructors of other static objects may still trace.
  static CCriticalSection *lock = new CCriticalSection;
  return *lock;
}
// Made during static initialisation, before main.
CCriticalSection &gTraceLockAtStart = TraceLock();

const char *BaseName(const char *path) {
  if (!path) return "";
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// The program's own name. The loader names the main program by the word it
// was started with (a bare name when found through PATH, a link's name), so
// the program's log takes its fixed name whatever the start.
constexpr char kProgramPath[] = "/hbaplugin";

// The path the log is named after: the shared object that holds the trace
// code, else the program.
std::string ModulePath() {
  Dl_info info;
  memset(&info, 0, sizeof info);
  struct link_map *map = nullptr;
  if (dladdr1(reinterpret_cast<void *>(&TraceLogPrepare), &info, reinterpret_cast<void **>(&map),
              RTLD_DL_LINKMAP) != 0 &&
      map && map->l_name && map->l_name[0] && info.dli_fname && info.dli_fname[0])
    return info.dli_fname;
  return kProgramPath;
}

// Called under the trace lock.
void EnsureFileName() {
  if (gFileName.empty()) gFileName = TraceLogFileNameForModule(ModulePath().c_str());
  if (!gSignalReady.load()) {
    snprintf(gSignalFileName, sizeof gSignalFileName, "%s", gFileName.c_str());
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    time_t now = tv.tv_sec;
    struct tm tmv;
    if (localtime_r(&now, &tmv)) gUtcOffsetSeconds = tmv.tm_gmtoff;
    gSignalReady.store(true);
  }
}

void WriteAll(int fd, const char *data, size_t len) {
  while (len > 0) {
    ssize_t n = write(fd, data, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    len -= static_cast<size_t>(n);
  }
}

// Steps 4 to 7 of writing a line, under the trace lock.
void WriteLineLocked(const std::string &line) {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  std::string stamp = LocalTimeText(tv.tv_sec, tv.tv_usec);
  EnsureFileName();
  // A name another account keeps taking back is not fought over line after
  // line: the run's later lines are dropped.
  static bool givenUp = false;
  if (givenUp) return;
  int fd = OpenFixedFileForAppend(gFileName.c_str());
  if (fd < 0) {
    const int error = errno;
    givenUp = error == EEXIST || CoreForeignEntryAt(gFileName.c_str());
    if (givenUp)
      fprintf(stderr, "hbaplugin: %s could not be taken back (%s): the trace lines of this run are not written\n",
              gFileName.c_str(), strerror(error));
    return;
  }
  std::string text = stamp + " " + line;
  WriteAll(fd, text.data(), text.size());
  close(fd);
}

void WriteNarrow(const char *level, const char *site, const char *format, va_list args) {
  CSingleLock hold(&TraceLock(), false);
  hold.Lock(kSyncInfinite);
  vsnprintf(gMessage, kMessageBytes, format, args);
  std::string line;
  if (level)
    FormatString(line, "CIM Provider %s %lu%s: %s\r\n", level, static_cast<unsigned long>(getpid()), site, gMessage);
  else
    FormatString(line, "CIM Provider %lu%s: %s\r\n", static_cast<unsigned long>(getpid()), site, gMessage);
  WriteLineLocked(line);
}

void WriteWide(const char *level, const char *site, const wchar_t *format, va_list args) {
  CSingleLock hold(&TraceLock(), false);
  hold.Lock(kSyncInfinite);
  wchar_t *message = reinterpret_cast<wchar_t *>(gMessage);
  const size_t count = kMessageBytes / sizeof(wchar_t);
  message[0] = L'\0';
  if (vswprintf(message, count, format, args) < 0) message[count - 1] = L'\0';
  char buf[kLineChars + 1];
  int n;
  if (level)
    n = snprintf(buf, sizeof buf, "CIM Provider %s %lu%s: %ls\r\n", level, static_cast<unsigned long>(getpid()), site,
                 message);
  else
    n = snprintf(buf, sizeof buf, "CIM Provider %lu%s: %ls\r\n", static_cast<unsigned long>(getpid()), site, message);
  // A wide text that has no multibyte form is dropped.
  if (n < 0) return;
  buf[kLineChars] = '\0';
  WriteLineLocked(buf);
}

bool NarrowGate(const char *format) { return format && format[0] && gDebugMask.load() != 0; }
bool LevelGate(int level, const char *format) { return format && format[0] && (level & gDebugMask.load()) != 0; }
bool WideGate(const wchar_t *format) { return format && format[0] && gDebugMask.load() != 0; }
bool WideLevelGate(int level, const wchar_t *format) {
  return format && format[0] && (level & gDebugMask.load()) != 0;
}

// Signal-safe pieces.
void AppendText(char *buf, size_t cap, size_t &len, const char *text) {
  while (*text && len + 1 < cap) buf[len++] = *text++;
  buf[len] = '\0';
}

void AppendNumber(char *buf, size_t cap, size_t &len, unsigned long value, int width) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value && n < 23);
  while (n < width && n < 23) digits[n++] = '0';
  while (n > 0 && len + 1 < cap) buf[len++] = digits[--n];
  buf[len] = '\0';
}

// Days since 1970-01-01 to a civil date.
void CivilFromDays(long z, long &y, unsigned &m, unsigned &d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

}  // namespace

int TraceLogGetDebugMask() { return gDebugMask.load(); }
void TraceLogSetDebugMask(int mask) { gDebugMask.store(mask); }

int TraceLogReadDebugMaskFromEnvironment() {
  int mask = 0;
  const char *text = getenv("ZDFC_DEBUG_LEVEL");
  if (text) mask = static_cast<int>(strtol(text, nullptr, 10));
  TraceLogSetDebugMask(mask);
  return mask;
}

void TraceLogSetFileName(const char *path) {
  CSingleLock hold(&TraceLock(), true);
  std::string name = path ? path : "";
  if (name.size() > kFileNameChars) name.resize(kFileNameChars);
  gFileName = name;
  gSignalReady.store(false);
  if (!gFileName.empty()) EnsureFileName();
}

std::string TraceLogGetFileName() {
  CSingleLock hold(&TraceLock(), true);
  EnsureFileName();
  return gFileName;
}

void TraceLogPrepare() {
  CSingleLock hold(&TraceLock(), true);
  EnsureFileName();
}

std::string TraceLogFileNameForModule(const char *modulePath) {
  std::string part = "/plugtrace";
  const char *slash = modulePath ? strrchr(modulePath, '/') : nullptr;
  if (slash) {
    part.assign(slash, strnlen(slash, 255));
    size_t so = part.find(".so");
    if (so != std::string::npos) part.resize(so);
  }
  std::string name = "/var/tmp" + part + ".log";
  if (name.size() > kFileNameChars) name.resize(kFileNameChars);
  return name;
}

const char *TraceLevelWord(int level) {
  if (level & TRACE_INFORMATION) return "INFORMATION";
  if (level & TRACE_WARNING) return "WARNING    ";
  if (level & TRACE_DEBUG) return "DEBUG      ";
  if (level & TRACE_DIAG_ERROR) return "DIAG_ERROR ";
  return "";
}

void FormatStringV(std::string &target, const char *format, va_list args) {
  char buf[kLineChars + 1];
  memset(buf, 0, sizeof buf);
  if (format) vsnprintf(buf, sizeof buf, format, args);
  buf[kLineChars] = '\0';
  target.assign(buf);
}

void FormatString(std::string &target, const char *format, ...) {
  va_list args;
  va_start(args, format);
  FormatStringV(target, format, args);
  va_end(args);
}

std::string LocalTimeText(int64_t seconds, int64_t microseconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tmv;
  memset(&tmv, 0, sizeof tmv);
  localtime_r(&t, &tmv);
  std::string text;
  FormatString(text, "%d/%d/%d %02d:%02d:%02d.%03d", tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_year + 1900, tmv.tm_hour,
               tmv.tm_min, tmv.tm_sec, static_cast<int>(microseconds / 1000));
  return text;
}

void TraceLog(const char *format, ...) {
  if (!NarrowGate(format)) return;
  va_list args;
  va_start(args, format);
  WriteNarrow(nullptr, "", format, args);
  va_end(args);
}

void TraceLog(const wchar_t *format, ...) {
  if (!WideGate(format)) return;
  va_list args;
  va_start(args, format);
  WriteWide(nullptr, "", format, args);
  va_end(args);
}

void TraceLogLevel(int level, const char *format, ...) {
  if (!LevelGate(level, format)) return;
  va_list args;
  va_start(args, format);
  WriteNarrow(TraceLevelWord(level), "", format, args);
  va_end(args);
}

void TraceLogLevel(int level, const wchar_t *format, ...) {
  if (!WideLevelGate(level, format)) return;
  va_list args;
  va_start(args, format);
  WriteWide(TraceLevelWord(level), "", format, args);
  va_end(args);
}

void TraceLogFromSignal(const char *message) {
  if (!message || !message[0] || gDebugMask.load() == 0 || !gSignalReady.load()) return;
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  long local = static_cast<long>(tv.tv_sec) + gUtcOffsetSeconds;
  long days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
  long secs = local - days * 86400;
  long year;
  unsigned month, day;
  CivilFromDays(days, year, month, day);
  char buf[kLineChars + 1];
  size_t len = 0;
  buf[0] = '\0';
  AppendNumber(buf, sizeof buf, len, month, 1);
  AppendText(buf, sizeof buf, len, "/");
  AppendNumber(buf, sizeof buf, len, day, 1);
  AppendText(buf, sizeof buf, len, "/");
  AppendNumber(buf, sizeof buf, len, static_cast<unsigned long>(year), 1);
  AppendText(buf, sizeof buf, len, " ");
  AppendNumber(buf, sizeof buf, len, static_cast<unsigned long>(secs / 3600), 2);
  AppendText(buf, sizeof buf, len, ":");
  AppendNumber(buf, sizeof buf, len, static_cast<unsigned long>(secs / 60 % 60), 2);
  AppendText(buf, sizeof buf, len, ":");
  AppendNumber(buf, sizeof buf, len, static_cast<unsigned long>(secs % 60), 2);
  AppendText(buf, sizeof buf, len, ".");
  AppendNumber(buf, sizeof buf, len, static_cast<unsigned long>(tv.tv_usec / 1000), 3);
  AppendText(buf, sizeof buf, len, " CIM Provider ");
  AppendNumber(buf, sizeof buf, len, static_cast<unsigned long>(getpid()), 1);
  AppendText(buf, sizeof buf, len, ": ");
  AppendText(buf, sizeof buf, len, message);
  AppendText(buf, sizeof buf, len, "\r\n");
  int saved = errno;
  int fd = OpenFixedFileForAppend(gSignalFileName);
  if (fd >= 0) {
    WriteAll(fd, buf, len);
    close(fd);
  }
  errno = saved;
}

TraceLogSite::TraceLogSite(const char *sourcePath, unsigned line) : file_(BaseName(sourcePath)), line_(line) {}

std::string TraceLogSite::Prefix() const {
  std::string prefix;
  FormatString(prefix, " %s (%d)", file_, static_cast<int>(line_));
  if (prefix.size() <= 24) prefix.resize(25, ' ');
  return prefix;
}

void TraceLogSite::operator()(const char *format, ...) const {
  if (!NarrowGate(format)) return;
  std::string prefix = Prefix();
  va_list args;
  va_start(args, format);
  WriteNarrow(nullptr, prefix.c_str(), format, args);
  va_end(args);
}

void TraceLogSite::operator()(const wchar_t *format, ...) const {
  if (!WideGate(format)) return;
  std::string prefix = Prefix();
  va_list args;
  va_start(args, format);
  WriteWide(nullptr, prefix.c_str(), format, args);
  va_end(args);
}

void TraceLogSite::operator()(int level, const char *format, ...) const {
  if (!LevelGate(level, format)) return;
  std::string prefix = Prefix();
  va_list args;
  va_start(args, format);
  WriteNarrow(TraceLevelWord(level), prefix.c_str(), format, args);
  va_end(args);
}

void TraceLogSite::operator()(int level, const wchar_t *format, ...) const {
  if (!WideLevelGate(level, format)) return;
  std::string prefix = Prefix();
  va_list args;
  va_start(args, format);
  WriteWide(TraceLevelWord(level), prefix.c_str(), format, args);
  va_end(args);
}
