// engine-host: a small program that hosts the library's command-line engine
// to try it in the sandbox. It runs RunFCCommandLine with its own arguments
// and writes every line of the engine's print sink to standard output; the
// library's own console text is kept out of it. The exit status is the
// engine's status (its low byte).
//
// "engine-host --initialize WORDS..." runs the start-up form with the status
// thread instead, waits (at most ten seconds) for the first line of the
// sink, then cleans up; the exit status is initialize's result.
//
// "engine-host --executor WORDS..." parses WORDS as the engine's command
// line does and then plays the host's command executor for the
// all-information report ("-z"): the adapter layer is brought up and the
// report of the selected port (instance or WWPN) or of every port is run;
// the exit status is the report's result, 3 for another command and the
// parser's status for a refused line.
//
// "engine-host --usage NAME" calls the library's exported usage operation
// NAME (a function without arguments), "--help-text NAME" prints the
// exported help-listing text NAME as it is, "--help-file PATH PAGING" pages
// a file and "--help PAGING" the installation's help file; status 2 when
// the library exports no such name.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <pthread.h>
#include <time.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/AllInfoReport.h"
#include "cli/EngineRun.h"
#include "cli/UsageText.h"
#include "core/CoreConsole.h"
#include "core/PadmPreference.h"
#include "output/EngineServices.h"

namespace {

FILE *gOut = nullptr;
pthread_mutex_t gLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t gPrinted = PTHREAD_COND_INITIALIZER;
bool gAnyLine = false;

void toOut(const char *line) {
  pthread_mutex_lock(&gLock);
  fputs(line, gOut);
  fputc('\n', gOut);
  fflush(gOut);
  gAnyLine = true;
  pthread_cond_broadcast(&gPrinted);
  pthread_mutex_unlock(&gLock);
}

void waitForFirstLine() {
  struct timespec until;
  clock_gettime(CLOCK_REALTIME, &until);
  until.tv_sec += 10;
  pthread_mutex_lock(&gLock);
  while (!gAnyLine)
    if (pthread_cond_timedwait(&gPrinted, &gLock, &until) != 0) break;
  pthread_mutex_unlock(&gLock);
}

// The installation directory: the parent of the directory holding this
// program (its bin/).
std::string installationDir() {
  char self[PATH_MAX] = {0};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
  for (int i = 0; i < 2; ++i) {
    size_t slash = path.find_last_of('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash);
  }
  return path.empty() ? "/" : path;
}

// The usage texts and help listing, looked up by their exported names.
int runHelpForm(int argc, char **argv) {
  const char *form = argv[1];
  if (strcmp(form, "--help") == 0 && argc == 3) {
    DisplayUsage(atoi(argv[2]));
    return 0;
  }
  if (strcmp(form, "--help-file") == 0 && argc == 4) return DisplayHelpFile(argv[2], atoi(argv[3]));
  if (argc != 3) return 2;
  void *symbol = dlsym(RTLD_DEFAULT, argv[2]);
  if (symbol == nullptr) return 2;
  if (strcmp(form, "--usage") == 0) {
    reinterpret_cast<void (*)(void)>(symbol)();
    return 0;
  }
  fputs(*static_cast<const char *const *>(symbol), gOut);
  return 0;
}

bool isHelpForm(const char *word) {
  return strcmp(word, "--usage") == 0 || strcmp(word, "--help-text") == 0 || strcmp(word, "--help-file") == 0 ||
         strcmp(word, "--help") == 0;
}

int runExecutorForm(int argc, char **argv) {
  InitializeParameters();
  int status = ParseArg(argc, argv);
  if (bParseErr) return status ? status : 1;
  if (!bAllInformation) return 3;
  CmdInit(argc, argv);
  if (bSearchByDevNumber) return DisplayAllInformationByDevNum(static_cast<uint32_t>(deviceNumber));
  if (bSearchByDevWWPN) return DisplayAllInformationByDevWWPN(deviceWWPortName);
  return DisplayAllInformation();
}

}  // namespace

int main(int argc, char **argv) {
  int saved = dup(STDOUT_FILENO);
  gOut = saved >= 0 ? fdopen(saved, "w") : nullptr;
  if (!gOut) return 1;
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    fflush(stdout);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  SetAppPath(installationDir().c_str());
  CoreSetPrintSink(toOut);
  if (argc > 1 && strcmp(argv[1], "--initialize") == 0) {
    argv[1] = argv[0];
    int rc = initialize(argc - 1, argv + 1);
    waitForFirstLine();
    cleanup();
    CoreSetPrintSink(nullptr);
    return rc;
  }
  if (argc > 1 && isHelpForm(argv[1])) {
    int rc = runHelpForm(argc, argv);
    CoreSetPrintSink(nullptr);
    fflush(gOut);
    return rc;
  }
  if (argc > 1 && strcmp(argv[1], "--executor") == 0) {
    argv[1] = argv[0];
    int rc = runExecutorForm(argc - 1, argv + 1);
    cleanup();
    CoreSetPrintSink(nullptr);
    fflush(gOut);
    return rc;
  }
  int status = RunFCCommandLine(argc, argv);
  cleanup();
  CoreSetPrintSink(nullptr);
  fflush(gOut);
  return status;
}
