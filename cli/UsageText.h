// The engine's usage texts and its help-file pager. Every usage operation
// prints the version banner and then its text, one line per call to the
// engine's print sink; lines are literal text (a "%" prints as itself).
#pragma once

#include <cstddef>

extern "C" {

// Pages "<installation dir>/fc_contents.dat"; non-zero paging pauses after
// every 25 lines.
void DisplayUsage(int paging);
// Pages the named text file (path may be null); 0 in every case.
int DisplayHelpFile(const char *path, int paging);

}  // extern "C"

namespace hbacli {

// Prints the lines of one usage text through the print sink, as literal text.
void PrintUsageLines(const char *const *lines, size_t count);

template <size_t N>
inline void PrintUsageLines(const char *const (&lines)[N]) {
  PrintUsageLines(lines, N);
}

}  // namespace hbacli

// Defines one usage operation from its table of lines: the version banner,
// then every line in order.
#define HBA_USAGE_TEXT(name, ...)                          \
  extern "C" void name(void) {                             \
    static const char *const kLines[] = {__VA_ARGS__};     \
    DisplayVersion();                                      \
    hbacli::PrintUsageLines(kLines);                       \
  }

// Defines one usage operation from several tables of lines printed in
// order (shared parts of several texts are tables of their own).
#define HBA_USAGE_SECTIONS(name, ...)                                  \
  extern "C" void name(void) {                                         \
    static const hbacli::UsageSection kSections[] = {__VA_ARGS__};     \
    DisplayVersion();                                                  \
    for (const hbacli::UsageSection &s : kSections) hbacli::PrintUsageLines(s.lines, s.count); \
  }

namespace hbacli {
// One table of lines of a usage text.
struct UsageSection {
  const char *const *lines;
  size_t count;
};
template <size_t N>
constexpr UsageSection Section(const char *const (&lines)[N]) {
  return {lines, N};
}

// The port selector lines most texts share.
extern const char *const kUsageInstance;
extern const char *const kUsageWwpn;
extern const char *const kUsageAll;
}  // namespace hbacli
