// The command words, the program flags and console output (see ProgramBasics.h).
#include "plugin/runtime/ProgramBasics.h"

#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<uint32_t> gProgramFlags{0};
std::atomic<int> gLogFileDescriptor{-1};

static_assert(std::atomic<uint32_t>::is_always_lock_free, "the signal handler sets program flags");

constexpr size_t kLogCopyBytes = 4096;

unsigned char Lower(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 32) : u;
}

}  // namespace

uint32_t GetProgramFlags() { return gProgramFlags.load(); }
void SetProgramFlags(uint32_t bits) { gProgramFlags.fetch_or(bits); }
void ClearProgramFlags(uint32_t bits) { gProgramFlags.fetch_and(~bits); }

int GetLogFileDescriptor() { return gLogFileDescriptor.load(); }
void SetLogFileDescriptor(int fd) { gLogFileDescriptor.store(fd); }

void WriteToLogFile(const char *text) {
  int fd = GetLogFileDescriptor();
  if (fd == -1 || !text) return;
  ssize_t ignored = write(fd, text, strlen(text));
  (void)ignored;
}

void OutputText(uint32_t level, const char *format, ...) {
  if (!format) return;
  va_list args;
  if ((level & 0xFFFFu) != 0xFFFFu) {
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
  }
  char copy[kLogCopyBytes];
  memset(copy, 0, sizeof copy);
  va_start(args, format);
  vsnprintf(copy, sizeof copy, format, args);
  va_end(args);
  WriteToLogFile(copy);
}

void ToLowerAscii(char *text) {
  if (!text) return;
  for (; *text; ++text) *text = static_cast<char>(Lower(*text));
}

int CompareNoCase(const char *a, const char *b) {
  // In place: no copy of either text.
  const char *x = a ? a : "";
  const char *y = b ? b : "";
  for (;; ++x, ++y) {
    const unsigned char cx = Lower(*x), cy = Lower(*y);
    if (cx != cy || cx == '\0') return cx - cy;
  }
}

bool IsHelpWord(const char *word) {
  static const char *const kHelpWords[] = {"help", "/h", "/help", "-h", "-help", "/?", "?"};
  if (!word) return false;
  for (const char *w : kHelpWords)
    if (CompareNoCase(word, w) == 0) return true;
  return false;
}

bool FindWordPair(const CmdWords &words, const std::string &optionWord, const std::string &name, int *position) {
  if (position) *position = -1;
  if (optionWord.empty()) {
    for (size_t i = 0; i < words.size(); ++i) {
      if (CompareNoCase(words[i].c_str(), name.c_str()) == 0) {
        if (position) *position = static_cast<int>(i);
        return true;
      }
    }
    return false;
  }
  for (size_t i = 0; i < words.size(); ++i) {
    if (CompareNoCase(words[i].c_str(), optionWord.c_str()) != 0) continue;
    // An option word that ends the words has no name after it.
    if (i + 1 >= words.size()) return false;
    if (CompareNoCase(words[i + 1].c_str(), name.c_str()) == 0) {
      if (position) *position = static_cast<int>(i);
      return true;
    }
  }
  return false;
}
