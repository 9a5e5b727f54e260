// The program's entry and the small helpers every unit of the plug-in uses:
// the program flags word, the leading options, the signal handler, console
// output with its copy into the user's log file, and word comparisons.
#pragma once

#include <cstdint>

// Bits of the program flags word.
enum ProgramFlagBits : uint32_t {
  PROGRAM_FLAG_DEBUG = 0x01,
  PROGRAM_FLAG_ONE_SHOT = 0x04,
  PROGRAM_FLAG_ENGINEERING = 0x08,
  PROGRAM_FLAG_BREAK = 0x10,
};

uint32_t GetProgramFlags();
void SetProgramFlags(uint32_t bits);
void ClearProgramFlags(uint32_t bits);
inline bool IsOneShotMode() { return (GetProgramFlags() & PROGRAM_FLAG_ONE_SHOT) != 0; }
inline bool IsEngineeringMode() { return (GetProgramFlags() & PROGRAM_FLAG_ENGINEERING) != 0; }

// The copy file of the "log" verb; -1 while none is open.
int GetLogFileDescriptor();
void SetLogFileDescriptor(int fd);

// The whole run of the program: what main does. Returns 0, or 1 when the
// user is not root.
int PluginMain(int argc, char **argv);

// Option bits found before the first command word; *firstWord is its index
// (argc when every argument is an option).
uint32_t ParseProgramOptions(int argc, char **argv, int *firstWord);
// Installs OnSignal for SIGINT, SIGABRT, SIGTERM and SIGQUIT.
void InstallSignalHandlers();
void OnSignal(int signalNumber);

// Level tags of OutputText.
enum OutputLevel : uint32_t {
  OUT_PROMPT = 0,
  OUT_HELP_BODY = 10,
  OUT_HELP_HEADER = 11,
  OUT_ERROR = 12,
  OUT_LISTING = 15,
  OUT_NO_CONSOLE = 0xFFFF,  // any level whose low 16 bits are all set
};
void OutputText(uint32_t level, const char *format, ...) __attribute__((format(printf, 2, 3)));
void WriteToLogFile(const char *text);

bool FileExists(const char *path);
bool IsHelpWord(const char *word);
int CompareNoCase(const char *a, const char *b);
void ToLowerAscii(char *text);
[[noreturn]] void FatalExit(const char *format, ...) __attribute__((format(printf, 1, 2)));
