// The program's entry: the leading options, the signal handler and the whole
// run; and small helpers of the entry unit. The helpers every unit of the
// plug-in uses (command words, program flags, console output) are
// ProgramBasics.h, which comes with this header.
#pragma once

#include <cstdint>

#include "plugin/runtime/ProgramBasics.h"

// The whole run of the program: what main does. Returns 0, or 1 when the
// user is not root.
int PluginMain(int argc, char **argv);

// Option bits found before the first command word; *firstWord is its index
// (argc when every argument is an option).
uint32_t ParseProgramOptions(int argc, char **argv, int *firstWord);
// Installs OnSignal for SIGINT, SIGABRT, SIGTERM and SIGQUIT.
void InstallSignalHandlers();
void OnSignal(int signalNumber);

bool FileExists(const char *path);
[[noreturn]] void FatalExit(const char *format, ...) __attribute__((format(printf, 1, 2)));
