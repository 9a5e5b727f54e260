// The run sequence of the engine's command line.
#include "cli/EngineRun.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "authcfg/EDifConfig.h"
#include "cli/CommandSelection.h"
#include "cli/EventMonitor.h"
#include "cli/FirstPass.h"
#include "cli/XmlBuildInfo.h"
#include "core/CoreConsole.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LineReader.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "core/SdmDevice.h"
#include "core/VersionPredicates.h"
#include "core/WorkerThread.h"
#include "diag/DiagSettings.h"
#include "nvram/HbaParams.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

extern "C" {
// Takes a command line from reset through parsing and device start-up to its exit status, and
// shuts the engine down again. A single command does everything in sequence on the calling thread,
// whereas the other start-up path adds a helper thread that is held back by
// g_mainWaitConditionMutex until the devices are built. Termination signals are collected by a
// waiting thread, which stops a running diagnostic and then calls the same cleanup a host program
// may call. A mutex and g_ResourcesDeallocated make sure that the teardown happens once.
int g_signalHandlerInProgress = 0;
}

namespace {

// The status of a command that parsed well while bOptionEnable is 0.
constexpr int kSwitchedOff = 136;
constexpr int kNoMemory = 115;
const int kTerminationSignals[] = {SIGINT, SIGHUP, SIGTERM};

// cleanup's once-only guard: the host program and the termination thread may
// both ask.
pthread_mutex_t gCleanupMutex = PTHREAD_MUTEX_INITIALIZER;
// Both start-up paths install the handling; this flag lets only the first of them start a waiter
// thread.
std::atomic<bool> gSignalsInstalled{false};
// Complete before the waiter thread is created and read by it without a lock, so it must not
// change while that thread runs.
sigset_t gWaitedSignals;

// Does not end by itself: a failed sigwait just waits again, and a received signal goes to
// termination_handler, which ends the process.
void *signalWaiter(void *) {
  for (;;) {
    int signal = 0;
    if (sigwait(&gWaitedSignals, &signal) == 0) termination_handler(signal);
  }
  return nullptr;
}

}  // namespace

// The termination signals are taken by a thread that waits for them, so the
// termination work (logging, memory, the adapter layer) never runs in an
// interrupted context. A signal the process ignores stays ignored.
void hbacore::InstallTerminationHandling(void) {
  // Writing to a closed pipe then fails with an error at the write instead of ending the process.
  signal(SIGPIPE, SIG_IGN);
  if (gSignalsInstalled.exchange(true)) return;
  sigemptyset(&gWaitedSignals);
  for (int s : kTerminationSignals) {
    struct sigaction old;
    memset(&old, 0, sizeof old);
    // A null new action only queries the current one. A process started with SIGHUP ignored, as
    // under nohup, therefore keeps running when its terminal closes.
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaddset(&gWaitedSignals, s);
  }
  // Must come before pthread_create: sigwait needs the signals blocked, and new threads inherit
  // the mask of their creator. A thread that left them unblocked could be hit by the default
  // action instead of the waiter getting the signal.
  pthread_sigmask(SIG_BLOCK, &gWaitedSignals, nullptr);
  pthread_t waiter;
  if (pthread_create(&waiter, nullptr, signalWaiter, nullptr) == 0) {
    pthread_detach(waiter);
  } else {
    // Without a waiter the blocked signals would stay pending and the program could not be
    // interrupted, so they are released. Resetting the flag lets a later call try again.
    pthread_sigmask(SIG_UNBLOCK, &gWaitedSignals, nullptr);
    gSignalsInstalled.store(false);
  }
}

namespace {

// The format must hold exactly one %d, for the result. A failure is only logged, since a run
// without a terminal can still go on.
void saveTerminal(const char *format, const char *warning) {
  int rc = get_terminfo();
  PADMLogMessage(CORE_MSG_DEBUG, format, rc);
  if (rc != 0) PADMLogMessage(CORE_MSG_WARNING, "%s", warning);
}

const char *pthreadFailure(int rc) {
  return rc == EAGAIN ? "insufficient resources" : rc == EINVAL ? "invalid arguments" : "unknown error";
}

// Stops a running diagnostic: running (2) becomes stop requested (1), a stop
// request becomes ended (3).
void stopDiagnostics() {
  uint32_t running = 2;
  if (__atomic_compare_exchange_n(&g_DiagState, &running, 1u, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
    PADMLogMessage(CORE_MSG_DEBUG, "Diagnostics test is running (status=%d)", 2);
    PADMLogMessage(CORE_MSG_DEBUG, "Diagnostics test stopped (status=%d)", 1);
  }
  // A second variable is needed because a failed exchange overwrites its expected value. A running
  // test passes both exchanges in one call, 2 to 1 to 3, while a state other than 1 or 2 is left
  // unchanged.
  uint32_t requested = 1;
  if (__atomic_compare_exchange_n(&g_DiagState, &requested, 3u, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    PADMLogMessage(CORE_MSG_DEBUG, "termination_handler: g_DiagState=%d", 3);
}

void bringUpDevices() {
  CoreInitialize();
  PADMLogMessage(CORE_MSG_DEBUG, "CoreInitialize completed.");
  CoreInitializeDevices();
  PADMLogMessage(CORE_MSG_DEBUG, "CoreInitializeDevices completed.");
  OSSPostInitializeDevices();
  PADMLogMessage(CORE_MSG_DEBUG, "OSSPostInitializeDevices completed.");
}

// Runs after the core and its devices are initialized, on both start-up paths; targets come last,
// once BuildPADMDevices is done.
void buildEngineDevices() {
  getHostSystemType();
  PADMGetFabricScanningOption();
  BuildPADMDevices();
  PADMLogMessage(CORE_MSG_DEBUG, "BuildPADMDevices completed.");
  CoreInitializeTargets();
  PADMLogMessage(CORE_MSG_DEBUG, "CoreInitializeTargets completed.");
}

}  // namespace

extern "C" {

int RunFCCommandLine(int argc, char **argv) {
  setlocale(LC_ALL, "");
  // Clears flags, selections and tables left by an earlier run in the same process. It has to
  // precede ParseArg, which fills them.
  InitializeParameters();
  int quiet = PADMPreferenceGetKeyValue("node.app.core.messages.disable", 0);
  PADMLogMessage(CORE_MSG_DEBUG, "QuietModeDisable=%d", quiet);
  CoreSetQuietMode(static_cast<uint32_t>(quiet));
  int trace = PADMPreferenceGetKeyValue("node.app.messages.trace.enable", 0);
  PADMLogMessage(CORE_MSG_DEBUG, "iDebugTraceEnable=%d", trace);
  // Tracing is set up before the parse, so the parser's own messages are covered too.
  if (trace != 0) {
    SetCoreEnableDebugMessage(trace);
    SetAppTraceFileName();
  }
  int status = ParseArg(argc, argv);
  int result = 0;
  // The order sets the precedence: help, version, refused line, normal run, switched-off feature.
  // Help and version return 0 whatever the parse status was.
  if (bHelp) {
    if (!bXmlOutPut) ProcessHelpArg();
  } else if (bGetAppVersion) {
    if (bXmlOutPut)
      XML_EmitAppBuildInfo(1);
    else
      DisplayVersion();
  } else if (bParseErr) {
    result = ProcessArg(argc, argv);
    // The executor has nothing to run for a refused line: its status is the
    // parser's.
    if (result == 0) result = status;
  } else if (bOptionEnable) {
    // Devices are brought up only on this path, so help, version, refused and switched-off lines
    // never touch them.
    CmdInit(argc, argv);
    result = ProcessArg(argc, argv);
  } else {
    hbacore::EngineMessage("%s", "This feature is not available or disabled!");
    result = kSwitchedOff;
  }
  PADMUnInitializeLogFile();
  return result;
}

int ParseArg(int argc, char **argv) {
  PADMLogMessage(CORE_MSG_DEBUG, "ParseArg: enter...");
  // The count is tested first, so argv[1] is read only when it exists.
  if (argc <= 1 || (argv && striscmp(argv[1], "int") == 0)) {
    bMenu = 1;
    // The menu is run like a command, not refused as switched off.
    bOptionEnable = 1;
    return 0;
  }
  int status = FirstPassParseArg(argc, argv, 0);
  if (status == 0) {
    if (bCmdFile == 1 && !bParseErr) {
      // The words of the first pass are released before the file's words take their place in the
      // same list.
      CleanUpArgumentList();
      status = ParseArgumentsFromFile();
    }
    // The second pass needs a line without errors and at least one word; otherwise the earlier
    // status stands. The words are released below in either case.
    if (bParseErr != 1 && argumentCount != 0) status = SecondPassParseArg();
  }
  CleanUpArgumentList();
  PADMLogMessage(CORE_MSG_DEBUG, "ParseArg: exit %d", status);
  return status;
}

void CmdInit(int argc, char **argv) {
  PADMLogMessage(CORE_MSG_DEBUG, "CmdInit: Starting initialization...");
  // Comes first so that threads started by the later steps inherit the blocked signal mask.
  hbacore::InstallTerminationHandling();
  saveTerminal("CmdInit: get_terminfo() returns %d", "CmdInit: Unable to get terminal attribute!");
  PADMLogMessage(CORE_MSG_DEBUG, "CmdInit: Starting initialization...");
  OSSInitialize(argc, argv);
  PADMLogMessage(CORE_MSG_DEBUG, "CmdInit: OSSInitialize completed.");
  CorePreInitialize();
  PADMLogMessage(CORE_MSG_DEBUG, "CmdInit: CorePreInitialize completed.");
  CoreInitialize();
  PADMLogMessage(CORE_MSG_DEBUG, "CmdInit: CoreInitialize completed.");
  CoreInitializeDevices();
  PADMLogMessage(CORE_MSG_DEBUG, "CmdInit: CoreInitializeDevices completed.");
  OSSPostInitializeDevices();
  PADMLogMessage(CORE_MSG_DEBUG, "CmdInit: OSSPostInitializeDevices completed.");
  OSSUpdateCoreDevices();
  PADMLogMessage(CORE_MSG_DEBUG, "CmdInit: OSSUpdateCoreDevices completed.");
  PADMLogMessage(CORE_MSG_DEBUG, "getHostSystemType()....");
  buildEngineDevices();
  g_bIsIA64Host = isHostSystemType("ia64");
  PADMLogMessage(CORE_MSG_DEBUG, "CmdInit completed.");
}

// Returns the IA64 host flag, not an error status.
int initialize(int argc, char **argv) {
  PADMLogMessage(CORE_MSG_DEBUG, "Starting initialization...");
  hbacore::InstallTerminationHandling();
  saveTerminal("initialize: get_terminfo() returns %d", "Unable to get terminal attribute!");
  OSSInitCorePollingLoop();
  OSSInitialize(argc, argv);
  PADMSetEDiffConfigPath();
  // The process-wide condition and mutex are initialised at load and stay:
  // the status thread and other starters still use them after the start-up.
  int rc = pthread_mutex_lock(&g_mainWaitConditionMutex);
  PADMLogMessage(CORE_MSG_DEBUG, "initialize: pthread_mutex_lock returns %d", rc);
  CreateInitializeStatusThread();
  rc = pthread_mutex_unlock(&g_mainWaitConditionMutex);
  PADMLogMessage(CORE_MSG_DEBUG, "initialize: pthread_mutex_unlock returns %d", rc);
  g_bIsIA64Host = isHostSystemType("ia64");
  return g_bIsIA64Host;
}

// Despite the thread it creates, the device work runs on the calling thread, so the devices are
// ready on return. Call it with g_mainWaitConditionMutex held, or the new thread may start the
// monitor too early.
void CreateInitializeStatusThread(void) {
  PADMLogMessage(CORE_MSG_DEBUG, "CreateInitializeStatusThread: Enter...");
  int rc = pthread_create(&g_coreLoopThreadHandle, nullptr, MenuInit, nullptr);
  if (rc == 0) {
    // Nobody joins this thread, so it is detached to release its resources when it ends. If it
    // cannot be created, that is logged and the devices are still brought up.
    pthread_detach(g_coreLoopThreadHandle);
    PADMLogMessage(CORE_MSG_DEBUG, "pthread_create returns %d.", rc);
  } else {
    PADMLogMessage(CORE_MSG_DEBUG, "pthread_create failed (%d) (%s)", rc, pthreadFailure(rc));
  }
  bringUpDevices();
  buildEngineDevices();
  PADMLogMessage(CORE_MSG_DEBUG, "g_Initialized=%d", 1);
}

void *MenuInit(void *) {
  if (CoreGetQuietMode()) ShowProgressBar();
  if (PADMPreferenceGetKeyValue("node.app.core.aen.enable", 0) != 0) {
    // The device discovery of the start-up runs under the main wait mutex:
    // the monitor reads the device lists only once they are built.
    pthread_mutex_lock(&g_mainWaitConditionMutex);
    // Released at once: the lock is taken only to wait for the start-up, and the monitor starts
    // without holding it.
    pthread_mutex_unlock(&g_mainWaitConditionMutex);
    startGetAenEvents();
  }
  return nullptr;
}

int cleanup(void) {
  int early = bHelp | bParseErr | bGetAppVersion;
  // RunFCCommandLine brings up no devices in these three cases, so there is nothing to tear down.
  // The result is the flags combined, hence nonzero, unlike the 0 after a teardown.
  if (early) return early;
  pthread_mutex_lock(&gCleanupMutex);
  PADMLogMessage(CORE_MSG_DEBUG, "cleanup: g_ResourcesDeallocated = %d", g_ResourcesDeallocated);
  // A second caller waits at the mutex until the first has finished, then finds the flag set and
  // returns 0 without freeing anything twice.
  if (g_ResourcesDeallocated) {
    pthread_mutex_unlock(&gCleanupMutex);
    return 0;
  }
  // Set before the teardown begins, because termination_handler reads the flag without the mutex.
  // A signal that arrives halfway then does not ask for a second cleanup.
  __atomic_store_n(&g_ResourcesDeallocated, 1, __ATOMIC_SEQ_CST);
  PADMLogMessage(CORE_MSG_DEBUG, "%s", "Shutting Down...");
  // Polling stops before the core it works on is taken down; the device list is freed only after
  // both layers are shut down.
  OSSStopCorePollingLoop();
  // The monitor reads the device lists: it ends its pass before they go.
  hbacore::WaitForEventMonitorEnd();
  CoreUninitialize();
  CoreLogMessage(CORE_MSG_DEBUG, "CoreUnintialize done...");
  OSSUninitialize();
  CoreLogMessage(CORE_MSG_DEBUG, "OSSUninitialize done...");
  FreeMyDeviceList(1);
  CoreLogMessage(CORE_MSG_DEBUG, "FreeMyDeviceList done...");
  PADMUnInitializeLogFile();
  g_ResourcesDeallocated = 1;
  PADMLogMessage(CORE_MSG_DEBUG, "cleanup: g_ResourcesDeallocated = %d", 1);
  pthread_mutex_unlock(&gCleanupMutex);
  return 0;
}

void termination_handler(int signal) {
  PADMLogMessage(CORE_MSG_INFO, "Signal (%d) caught...", signal);
  int inProgress = __atomic_load_n(&g_signalHandlerInProgress, __ATOMIC_SEQ_CST);
  PADMLogMessage(CORE_MSG_INFO, "g_signalHandlerInProgress=%d", inProgress);
  int expected = 0;
  // Only the first caller changes 0 to 1 and does the shutdown work. A later one skips it but
  // still goes on to end the process below.
  if (!__atomic_compare_exchange_n(&g_signalHandlerInProgress, &expected, 1, false, __ATOMIC_SEQ_CST,
                                   __ATOMIC_SEQ_CST)) {
    PADMLogMessage(CORE_MSG_INFO, "Already raised signal (%d)...", signal);
  } else {
    PADMLogMessage(CORE_MSG_INFO, "Setting SignalHandlerInProcess to (%d).", 1);
    stopDiagnostics();
    PADMLogMessage(CORE_MSG_INFO, "Calling cleanup routine");
    if (!g_ResourcesDeallocated) {
      PADMLogMessage(CORE_MSG_INFO, "\nCTRL-C triggered - Cleanup() ...");
      cleanup();
    } else {
      PADMLogMessage(CORE_MSG_INFO, "termination_handler: already called cleanup()!");
    }
  }
  for (int s : {SIGINT, SIGHUP, SIGTERM, SIGPIPE}) ::signal(s, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  // raise sends the signal to the calling thread, where it would stay pending while blocked. With
  // the default action restored above, the process then ends by the signal itself, and its parent
  // can see that.
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(signal);
  int rc = restore_terminfo();
  PADMLogMessage(CORE_MSG_INFO, "termination_handler: exit %d.", rc);
  pafxPrint("\n");
  exit(rc);
}

void PADMOSSInitialize(void) {
  PADMLogMessage(CORE_MSG_DEBUG, "PADMOSSInitialize: Enter...");
  PADMLogMessage(CORE_MSG_DEBUG, "PADMOSSInitialize: bOperateInQuietMode=%d", CoreGetQuietMode());
  PADMLogMessage(CORE_MSG_DEBUG, "PADMOSSInitialize: completed.");
}

int ProcessArg(int, char **) { return 0; }
int ProcessHelpArg(void) { return 0; }
void ShowProgressBar(void) {}
void DisplayVersion(void) {}

int DisplayAppExitCodes(void) {
  // With XML output the document is the whole answer.
  if (bXmlOutPut) return XML_DisplayAppExitCodes();
  static const char kRule[] =
      "-------------------------------------------------------------------------------";
  pafxPrint(kRule);
  pafxPrint("Return");
  pafxPrint("Code    Name                    \t\tDescription");
  pafxPrint(kRule);
  // The four heading lines already printed count towards the first screen.
  int printed = 4;
  const char *fileName = PADMGetExitCodesFileName();
  PADMLogMessage(CORE_MSG_DEBUG, "DisplayAppExitCodes: file=%s\n", fileName);
  // The headings are out by now, so a missing file shows them followed by the error, and the
  // result is 1.
  FILE *file = PADMOpenPreferenceFile(fileName, 0);
  if (!file) {
    hbacore::EnginePrint("Unable to open file '%s' for reading!", fileName);
    return 1;
  }
  char *name = static_cast<char *>(CoreZMalloc(256));
  char *description = static_cast<char *>(CoreZMalloc(256));
  if (!name || !description) {
    pafxPrint("Unable to allocate memory!");
    CoreFree(name);
    CoreFree(description);
    PrefClosePreferenceFile(file);
    return kNoMemory;
  }
  char line[256];
  while (hbacore::ReadLinePiece(file, line)) {
    // Skips comment lines, ruled lines and blank lines of the exit code file.
    if (line[0] == '#' || line[0] == '-' || line[0] == '\0') continue;
    int code = 0;
    // Cleared for each line, so a line without a name or description does not show the text of the
    // one before.
    memset(name, 0, 256);
    memset(description, 0, 256);
    hbacore::ParseExitCodeLine(line, &code, name, description, 256);
    // In the menu the output pauses before the row that would be printed with the count at 25, 49,
    // 73 and so on: 21 rows after the headings, then 24 rows per screen.
    if (bMenu && printed >= 25 && (printed - 25) % 24 == 0) {
      pafxDiagnosticsPrint("\n\t\tPress <Enter> to continue: ");
      PAFX_GetEnterKeystroke();
    }
    hbacore::EnginePrint("%d\t%-39s %s", code, name, description);
    ++printed;
  }
  PrefClosePreferenceFile(file);
  CoreFree(name);
  CoreFree(description);
  return 0;
}

uint32_t GetAppVersion(char *buffer, unsigned int size) {
  if (buffer && size > 0) {
    char work[256];
    snprintf(work, sizeof work, "%d.%d.%d.%d %s %s", 3, 0, 0, 3, "Sep 27 2023", "12:00:33");
    snprintf(buffer, size, "%s", work);
    buffer[size - 1] = '\0';
  }
  return 0x03000003u;
}

}  // extern "C"
