// The first pass of the engine's command line: the global options (help,
// silent mode, option file, log file, XML output, adapter series and OEM
// switches, force and boot-mode switches) are taken and blanked in place, and
// every other word is copied into the engine's word list. An option file
// ("-f") holds further words; its reader splits it and runs the first pass
// over them.
#pragma once

#include <cstdio>

extern "C" {

// argv[0] is skipped; fromFile is 1 for the words of an option file. 0, or 1
// (log file not opened), 115, 134, 135, 136; a refused word sets bParseErr
// and its message is printed once at the end.
int FirstPassParseArg(int argc, char **argv, int fromFile);
// Reads the option file named in FileName and runs the first pass over its
// words. 1 not readable, 15 too large or a word too long, 115, 135 too many
// words, else the first pass's result. Its own messages are printed as text.
int ParseArgumentsFromFile(void);
// Frees the words of the list; 0.
int CleanUpArgumentList(void);

}  // extern "C"

namespace hbacore {

enum { kOptionFileSlots = 256, kOptionWordMax = 255, kOptionFileReads = 4096 };

// Splits an option file into words (blank, line feed, carriage return and
// the byte 0xFF separate them; reading ends at end of file). words[0] stays
// empty; *slots counts the filled slots plus that one. 0, or 15, 115, 135
// with the message in message (256 bytes); the words read stay in words
// either way and belong to the caller.
int ReadOptionFileWords(FILE *file, char *words[kOptionFileSlots], int *slots, char *message);

}  // namespace hbacore
