// What every unit of the plug-in shares, below the command tree and the
// program's entry: the command words and their comparisons, the program
// flags word (one-shot and engineering mode), and console output with its
// copy into the user's log file. It includes nothing of the plug-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The words of a request, after the program's leading options.
typedef std::vector<std::string> CmdWords;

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

// Level tags of OutputText.
enum OutputLevel : uint32_t {
  OUT_PROMPT = 0,
  OUT_HELP_BODY = 10,
  OUT_HELP_HEADER = 11,
  OUT_ERROR = 12,
  OUT_LISTING = 15,
  OUT_NO_CONSOLE = 0xFFFF,  // any level whose low 16 bits are all set
};
// Prints the text (unless the level is OUT_NO_CONSOLE) and copies it, cut
// at 4095 characters, into the log file.
void OutputText(uint32_t level, const char *format, ...) __attribute__((format(printf, 2, 3)));
void WriteToLogFile(const char *text);

// Compares as strcmp does, with 'A' to 'Z' taken as 'a' to 'z'; a null
// pointer is the empty text.
int CompareNoCase(const char *a, const char *b);
void ToLowerAscii(char *text);
// "help", "/h", "/help", "-h", "-help", "/?" or "?", in any case.
bool IsHelpWord(const char *word);

// Finds the word pair (optionWord, name); position of the option word (or,
// for an empty option word, of the name) in *position, -1 when not found.
bool FindWordPair(const CmdWords &words, const std::string &optionWord, const std::string &name, int *position);
