// The life of one run of the engine's command line: reset, preferences,
// parsing, the adapter layer's start-up and the command executor; the second
// start-up form with a status thread, the shutdown, the termination work on
// a signal, the exit-code listing and the version operations.
#pragma once

#include <cstdint>

extern "C" {

// The reset of one run: flags, selections, word list and buffers, lists,
// numeric selections, then the HBA parameter, diagnostics, driver feature and
// switch-port beacon tables and the engine's adapter list.
void InitializeParameters(void);
// argv[0] is the program name. The executor's status; for a refused line the
// parse status (never 0), 136 for a command switched off by its preference.
int RunFCCommandLine(int argc, char **argv);
// 0, or the status of the first pass, the option file or the command
// selection. No word, or "int" first: menu mode without parsing.
int ParseArg(int argc, char **argv);
// Brings the adapter layer up for one command.
void CmdInit(int argc, char **argv);
// The start-up form with a status thread; 1 when the host is an ia64 host.
int initialize(int argc, char **argv);
void CreateInitializeStatusThread(void);
// Body of the status thread: the progress bar in quiet mode, then the event
// monitor when "node.app.core.aen.enable" is set. NULL.
void *MenuInit(void *unused);
// Releases the adapter layer once; the OR of bHelp, bParseErr and
// bGetAppVersion (nothing was initialised) or 0.
int cleanup(void);
// The termination work of SIGINT, SIGHUP and SIGTERM: stops a running
// diagnostic, runs cleanup once and ends the process with the same signal.
void termination_handler(int signal);
void PADMOSSInitialize(void);

// The command executor, the help dispatcher, the progress bar and the
// version banner: empty here.
int ProcessArg(int argc, char **argv);
int ProcessHelpArg(void);
void ShowProgressBar(void);
void DisplayVersion(void);

// The exit-code table file as text (as the XML document alone with XML
// output on). 0, 1 file not readable, 115.
int DisplayAppExitCodes(void);
// "3.0.0.3 <date> <time>" into buffer (at most size - 1 characters) when one
// is given; 0x03000003.
uint32_t GetAppVersion(char *buffer, unsigned int size);

extern int g_signalHandlerInProgress;

}  // extern "C"

namespace hbacore {

// SIGINT, SIGHUP and SIGTERM (those the process does not ignore) are blocked
// and taken by a thread that waits for them and runs termination_handler;
// SIGPIPE is ignored. Once per process; CmdInit and initialize call it.
void InstallTerminationHandling(void);

}  // namespace hbacore
