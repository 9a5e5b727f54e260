// The library log (/var/tmp/zduapi.log): level-gated lines prefixed with the
// time and the source position, profiler lines around the API functions, the
// rotation at initialisation, and the library's small time helpers.
#include <fcntl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/CoreHooks.h"
#include "core/FixedNames.h"
#include "core/CoreLog.h"
#include "zduapi/src/zduapi.h"

namespace {

constexpr char kLogFile[] = "/var/tmp/zduapi.log";
constexpr char kPreviousLogFile[] = "/var/tmp/zduapi_prev.log";
constexpr size_t kLineBytes = 512;
constexpr size_t kPrefixedBytes = 1024;
constexpr size_t kFrameNameBytes = 128;

struct ProfilerFrame {
  char name[kFrameNameBytes];
  ZdRTime start;
  ProfilerFrame *below;
};
ProfilerFrame *gProfilerTop = nullptr;

// A frame's name: the name cut to the frame's buffer (every API call opens a
// frame, so no formatting call).
void CopyFrameName(char (&out)[kFrameNameBytes], const char *name) {
  size_t n = strnlen(name, kFrameNameBytes - 1);
  memcpy(out, name, n);
  out[n] = '\0';
}

// A regular file of the program's own user with no second name.
bool OwnFile(const struct stat &st) { return S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1; }

// Set when the log could not be moved aside: the run then appends to the
// log it finds instead of starting it anew, so the lines of the run before
// are kept.
bool gKeepLog = false;
// Set when the log's name could not be had (what another account put there
// could not be set aside, or came back each time): the run's lines are not
// written, and its name is not fought over line after line.
bool gLogGivenUp = false;

// The log (or its previous copy) at its fixed name in /var/tmp, opened for
// appending: the program's own file, or a new one made owner-only; what
// another account put at the name is set aside first (CoreOpenOwnFixedFile).
int OpenOwnFile(const char *path, bool truncate) {
  if (!path || !*path || gLogGivenUp) return -1;
  const int fd = CoreOpenOwnFixedFile(path, O_WRONLY | O_APPEND | (truncate ? O_TRUNC : 0));
  if (fd < 0) {
    const int error = errno;
    gLogGivenUp = error == EEXIST || CoreForeignEntryAt(path);
    errno = error;
  }
  return fd;
}

// Said once per process: a log that cannot be made is not left empty
// without a word.
void LogUnavailable(const char *path) {
  static bool said = false;
  if (said) return;
  said = true;
  fprintf(stderr, "The library log %s could not be made: %s\n", path, strerror(errno));
}

const char *BaseName(const char *path) {
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

void WritePrefixed(uint32_t type, const char *file, int line, const char *format, va_list args) {
  if (!messagesfile[0]) return;  // no log: nothing to format either
  char text[kPrefixedBytes] = "";
  if (format) vsnprintf(text, sizeof text, format, args);
  char stamp[13];
  zduapiGetTimeStamp(stamp, sizeof stamp);
  char prefix[400];
  if (file)
    snprintf(prefix, sizeof prefix, "%s:%.300s(%04d):", stamp, BaseName(file), line);
  else
    snprintf(prefix, sizeof prefix, "%s:", stamp);
  char line_[kPrefixedBytes];
  size_t used = strlen(prefix);
  memcpy(line_, prefix, used);
  size_t room = sizeof line_ - 1 - used;
  size_t n = strlen(text);
  if (n > room) n = room;
  memcpy(line_ + used, text, n);
  line_[used + n] = '\0';
  LogMessage(type, "%s", line_);
}

}  // namespace

extern "C" {

char messagesfile[512] = "";
char oldmessagesfile[512] = "";

void InitializeLogMessageFile(void) {
  snprintf(messagesfile, sizeof messagesfile, "%s", kLogFile);
  snprintf(oldmessagesfile, sizeof oldmessagesfile, "%s", kPreviousLogFile);
}

int RenameLogFile(const char *from, const char *to) {
  if (!from || !to) return -1;
  // Only a log of our own is moved, and only over a previous copy of our
  // own or onto a free name: what another account put at either name is
  // set aside first, and a log not moved aside, for whatever reason, is kept
  // as it is (the run appends to it).
  gKeepLog = true;
  if (CoreSetAsideForeignEntry(from) != 0 || CoreSetAsideForeignEntry(to) != 0) return -1;
  for (int round = 0; round < 4; ++round) {
    struct stat st;
    if (lstat(from, &st) != 0) {
      if (errno != ENOENT) return -1;
      gKeepLog = false;
      return 0;
    }
    if (!OwnFile(st)) return -1;
    const bool previous = lstat(to, &st) == 0;
    if (previous && !OwnFile(st)) return -1;
    if (!previous && errno != ENOENT) return -1;
    if ((previous ? rename(from, to) : renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE)) == 0 ||
        errno == ENOENT) {
      gKeepLog = false;
      return 0;
    }
    // Something was put at the previous copy's name in the meantime: it is
    // set aside, and the log moved again.
    if (errno != EEXIST || CoreSetAsideForeignEntry(to) != 0) return -1;
  }
  return -1;
}

void OpenCoreMessagesFile(void) {
  int fd = OpenOwnFile(messagesfile, !gKeepLog);
  gKeepLog = false;
  if (fd >= 0)
    close(fd);
  else
    LogUnavailable(messagesfile);
}

int IsFileSizeWithinLimit(const char *path, long limit) {
  if (!path) return 1;
  struct stat st;
  // A file that cannot be examined holds nothing yet.
  if (stat(path, &st) != 0) return 1;
  return st.st_size < limit ? 1 : 0;
}

int OSSLogMessage2(uint32_t type, const char *text) {
  int fd = OpenOwnFile(messagesfile, false);
  if (fd < 0) {
    LogUnavailable(messagesfile);
    return 1;
  }
  FILE *f = fdopen(fd, "a");
  if (!f) {
    close(fd);
    return 1;
  }
  fprintf(f, "%s: %s\n", TranslateMessageTypeToString(static_cast<int>(type)), text ? text : "");
  fclose(f);
  return 1;
}

int PADMOSSLogMessage(uint32_t type, const char *text) { return OSSLogMessage2(type, text); }

void LogMessage(uint32_t type, const char *format, ...) {
  if (!messagesfile[0]) return;
  char text[kLineBytes] = "";
  if (format) {
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
  }
  OSSLogMessage2(type, text);
}

void LogError(const char *file, int line, const char *format, ...) {
  if (!(gTraceLevel & ZDUAPI_TRACE_ERROR)) return;
  va_list args;
  va_start(args, format);
  WritePrefixed(CORE_MSG_ERROR, file, line, format, args);
  va_end(args);
}

void LogWarning(const char *file, int line, const char *format, ...) {
  if (!(gTraceLevel & ZDUAPI_TRACE_WARNING)) return;
  va_list args;
  va_start(args, format);
  WritePrefixed(CORE_MSG_WARNING, file, line, format, args);
  va_end(args);
}

void LogInfo(const char *file, int line, const char *format, ...) {
  if (!(gTraceLevel & ZDUAPI_TRACE_INFO)) return;
  va_list args;
  va_start(args, format);
  WritePrefixed(CORE_MSG_INFO, file, line, format, args);
  va_end(args);
}

void LogDebug(const char *file, int line, const char *format, ...) {
  va_list args;
  va_start(args, format);
  WritePrefixed(CORE_MSG_DEBUG, file, line, format, args);
  va_end(args);
}

char *zduapiGetTimeStamp(char *buffer, uint32_t size) {
  if (!buffer || size == 0) return nullptr;
  buffer[0] = '\0';
  if (size <= 12) return buffer;
  struct timeval tv;
  if (gettimeofday(&tv, nullptr) != 0) return buffer;
  time_t seconds = tv.tv_sec;
  struct tm local;
  char date[32];
  if (!localtime_r(&seconds, &local) || !asctime_r(&local, date)) return buffer;
  // "Www Mmm dd hh:mm:ss yyyy": the clock time starts at column 11.
  snprintf(buffer, size, "%8.8s.%3.3lu", date + 11, static_cast<unsigned long>(tv.tv_usec / 1000));
  return buffer;
}

void ProfilerEnterFunction(const char *name) {
  if (!name) name = "";
  LogMessage(CORE_MSG_PROFILE, "PROFILER ENTER FUNCTION %.230s", name);
  ProfilerFrame *frame = static_cast<ProfilerFrame *>(malloc(sizeof(ProfilerFrame)));
  if (!frame) return;  // the exit then reports the frame as missing
  CopyFrameName(frame->name, name);
  zdRTime(&frame->start);
  frame->below = gProfilerTop;
  gProfilerTop = frame;
}

static void ProfilerExit(const char *name, bool withStatus, int status) {
  if (!name) name = "";
  char wanted[kFrameNameBytes];
  CopyFrameName(wanted, name);
  bool reported = false;
  while (gProfilerTop) {
    ProfilerFrame *top = gProfilerTop;
    if (strcmp(top->name, wanted) == 0) {
      ZdRTime now;
      zdRTime(&now);
      int ms = zdMSDiffRTime(&now, &top->start);
      if (withStatus)
        LogMessage(CORE_MSG_PROFILE, "PROFILER EXIT FUNCTION %s %d ms  status=%d", top->name, ms, status);
      else
        LogMessage(CORE_MSG_PROFILE, "PROFILER EXIT FUNCTION %s %d ms", top->name, ms);
      gProfilerTop = top->below;
      free(top);
      return;
    }
    if (!reported) {
      LogMessage(CORE_MSG_PROFILE, "PROFILER ERROR - %s expected at top of stack, %s found instead", wanted,
                 top->name);
      reported = true;
    }
    gProfilerTop = top->below;
    free(top);
  }
  LogMessage(CORE_MSG_PROFILE, "PROFILER ERROR - %s not found in stack", wanted);
}

void ProfilerExitFunction(const char *name) { ProfilerExit(name, false, 0); }
void ProfilerExitFunction2(const char *name, int status) { ProfilerExit(name, true, status); }

void zdRTime(ZdRTime *t) {
  if (!t) return;
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  t->seconds = static_cast<uint64_t>(tv.tv_sec);
  t->nanoseconds = static_cast<uint64_t>(tv.tv_usec / 1000) * 1000000ull;
}

void zdIncRTime(ZdRTime *t, int milliseconds) {
  if (!t) return;
  int64_t total = static_cast<int64_t>(t->nanoseconds / 1000000ull) + milliseconds;
  int64_t seconds = static_cast<int64_t>(t->seconds) + total / 1000;
  int64_t nanoseconds = (total % 1000) * 1000000;
  if (nanoseconds < 0) {
    seconds -= 1;
    nanoseconds += 1000000000;
  }
  t->seconds = static_cast<uint64_t>(seconds);
  t->nanoseconds = static_cast<uint64_t>(nanoseconds);
}

int zdCompRTime(const ZdRTime *a, const ZdRTime *b) {
  int d = static_cast<int>(static_cast<int32_t>(a->seconds - b->seconds));
  if (d != 0) return d;
  return static_cast<int>(static_cast<int32_t>(a->nanoseconds - b->nanoseconds));
}

int zdMSDiffRTime(const ZdRTime *a, const ZdRTime *b) {
  int32_t seconds = static_cast<int32_t>(a->seconds - b->seconds);
  int32_t ms = static_cast<int32_t>((static_cast<int64_t>(a->nanoseconds) - static_cast<int64_t>(b->nanoseconds)) /
                                    1000000);
  return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(seconds) * 1000u + static_cast<uint32_t>(ms)));
}

void zdmsleep(uint32_t milliseconds) {
  struct timeval tv;
  tv.tv_sec = milliseconds / 1000;
  tv.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
  select(0, nullptr, nullptr, nullptr, &tv);
}

}  // extern "C"

namespace {

// The library's debug log lines go to the API's OS log, and the error lines of
// core/ to the API's trace.
const bool kLogSinkHooked = (CoreSetLogSink(PADMOSSLogMessage), CoreSetErrorTraceSink(LogError), true);

}  // namespace
