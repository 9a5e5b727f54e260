// The plug-in's trace log: one text file under /var/tmp named after the
// program, written only when ZDFC_DEBUG_LEVEL holds a non-zero mask.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// Bits of the debug mask (and levels of TraceLogLevel).
enum TraceLevelBits {
  TRACE_INFORMATION = 0x01,
  TRACE_WARNING = 0x02,
  TRACE_DEBUG = 0x04,
  TRACE_DECODE = 0x08,
  TRACE_DIAG_ERROR = 0x10,
};

// The debug mask: 0 at start, set once by the program's entry.
int TraceLogGetDebugMask();
void TraceLogSetDebugMask(int mask);
// Parses ZDFC_DEBUG_LEVEL (decimal; absent or not a number gives 0) and
// stores it as the debug mask; returns the mask.
int TraceLogReadDebugMaskFromEnvironment();

// The log file's path. Built at the first written line unless a path was set
// before ("" forgets it and builds it again): /var/tmp/hbaplugin.log in the
// program however it was started, named after the shared object when the
// trace code is built into one.
void TraceLogSetFileName(const char *path);
std::string TraceLogGetFileName();
// Builds "/var/tmp<part>.log" from a module path: the part from its last '/'
// on, cut at the first ".so"; "/plugtrace" for a path without '/'.
std::string TraceLogFileNameForModule(const char *modulePath);
// Resolves the file name now (the signal-time writer needs it ready).
void TraceLogPrepare();

void TraceLog(const char *format, ...) __attribute__((format(printf, 1, 2)));
void TraceLog(const wchar_t *format, ...);
void TraceLogLevel(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));
void TraceLogLevel(int level, const wchar_t *format, ...);

// The writers with the format given as a string object.
template <class S, class... Args,
          class = typename std::enable_if<std::is_same<typename std::decay<S>::type, std::string>::value>::type>
inline void TraceLog(const S &format, Args... args) {
  TraceLog(format.c_str(), args...);
}
template <class S, class... Args,
          class = typename std::enable_if<std::is_same<typename std::decay<S>::type, std::string>::value>::type>
inline void TraceLogLevel(int level, const S &format, Args... args) {
  TraceLogLevel(level, format.c_str(), args...);
}

// Writes one TraceLog line with a fixed message; safe to call from a signal
// handler (no locks, no allocation, no stdio).
void TraceLogFromSignal(const char *message);

// The level word of a line: "INFORMATION", "WARNING    ", "DEBUG      ",
// "DIAG_ERROR " or "" (chosen in that order of bits).
const char *TraceLevelWord(int level);

// Replaces target's text with the formatted text (at most 1024 characters).
void FormatString(std::string &target, const char *format, ...) __attribute__((format(printf, 2, 3)));
void FormatStringV(std::string &target, const char *format, va_list args);

// Local-time text "%d/%d/%d %02d:%02d:%02d.%03d" (month/day/year time.ms).
std::string LocalTimeText(int64_t seconds, int64_t microseconds);

// A trace made at a source position: lines carry " file (line)" padded to
// 25 characters in place of the empty site text.
class TraceLogSite {
 public:
  TraceLogSite(const char *sourcePath, unsigned line);
  const char *file() const { return file_; }
  unsigned line() const { return line_; }
  std::string Prefix() const;

  void operator()(const char *format, ...) const __attribute__((format(printf, 2, 3)));
  void operator()(const wchar_t *format, ...) const;
  void operator()(int level, const char *format, ...) const __attribute__((format(printf, 3, 4)));
  void operator()(int level, const wchar_t *format, ...) const;

 private:
  const char *file_;
  unsigned line_;
};

#define TRACE_HERE TraceLogSite(__FILE__, __LINE__)
