// The program's entry and the helpers of the entry unit.
#include "plugin/runtime/ProgramEntry.h"

#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/OsLayer.h"
#include "plugin/runtime/CmdProcessor.h"
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/RootHook.h"
#include "plugin/runtime/TraceLog.h"

uint32_t ParseProgramOptions(int argc, char **argv, int *firstWord) {
  uint32_t bits = 0;
  int index = 1;
  if (argc >= 2 && argv) {
    for (; index < argc; ++index) {
      const char *word = argv[index] ? argv[index] : "";
      if (strcasecmp(word, "-debug") == 0)
        bits |= PROGRAM_FLAG_DEBUG;
      else if (strcasecmp(word, "-eng") == 0)
        bits |= PROGRAM_FLAG_ENGINEERING;
      else
        break;
    }
  }
  if (firstWord) *firstWord = index;
  return bits;
}

void OnSignal(int signalNumber) {
  switch (signalNumber) {
    case SIGINT:
    case SIGABRT:
    case SIGTERM: {
      TraceLogFromSignal("\r\nClosing...\r\n");
      signal(SIGINT, SIG_DFL);
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, SIGINT);
      sigprocmask(SIG_UNBLOCK, &set, nullptr);
      raise(SIGINT);
      break;
    }
    case SIGQUIT:
      SetProgramFlags(PROGRAM_FLAG_BREAK);
      TraceLogFromSignal("\r\nBreaking...\r\n");
      break;
    default:
      break;
  }
}

void InstallSignalHandlers() {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // Interrupted reads and writes go on after a SIGQUIT, so no output is lost
  // (the semantics of signal()); sleeps still end early and see the bit.
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGABRT, SIGTERM, SIGQUIT}) sigaction(sig, &sa, nullptr);
}

bool FileExists(const char *path) {
  struct stat st;
  return path && stat(path, &st) == 0;
}

void FatalExit(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
  exit(-1);
}

int PluginMain(int argc, char **argv) {
  int first = 1;
  const uint32_t options = ParseProgramOptions(argc, argv, &first);
  CmdWords words;
  for (int i = first; argv && i < argc; ++i) words.push_back(argv[i] ? argv[i] : "");
  // Before any file or lock is touched: a user other than root gets the
  // text (under a verb's plain entry, also that verb's document) and
  // nothing more.
  if (getuid() != 0) {
    fprintf(stderr, "%s\n", kOssNotRootText);
    WriteStartupDocument(words, kOssNotRootText);
    return 1;
  }

  if (TraceLogReadDebugMaskFromEnvironment() != 0) TraceLogPrepare();
  srand(static_cast<unsigned>(time(nullptr)));

  SetProgramFlags(options);
  InstallSignalHandlers();

  MultipleCmdsProcessor *root = GetMainCmdsProcessor();
  if (!words.empty()) SetProgramFlags(PROGRAM_FLAG_ONE_SHOT);

  CmdStatus exitCode = CMD_INIT_FAILED;
  if (root) {
    if (root->Initialize(words) == 0) exitCode = root->Execute(words);
    CmdStatus u = root->Uninitialize(words);
    if (u != 0) TraceLog("main: Uninitialization failed: returncode = %u\n", u);
    DeleteMainCmdsProcessor();
  }
  TraceLog("main: Program Exit Code: (%u)\n", exitCode);
  fflush(stdout);
  return 0;
}
