// The one library worker thread a starter waits for: the condition and
// mutex it waits on and the handle of the last worker started.
#pragma once

#include <pthread.h>

extern "C" {

extern pthread_cond_t g_mainWaitCondition;
extern pthread_mutex_t g_mainWaitConditionMutex;
extern pthread_t g_coreLoopThreadHandle;

// Starts fn(arg) on a new thread (its handle in g_coreLoopThreadHandle) and
// waits until the worker calls CoreSignalWorkerDone (or, when the thread
// could not be started, not at all). Lines of the outcome are logged with
// the caller's name. 0, or pthread_create's error.
int CoreRunWorkerAndWait(void *(*fn)(void *), void *arg, const char *name);
// Tells the waiting starter that the worker has finished.
void CoreSignalWorkerDone(void);

// The start of the core polling loop: a starter clears the mark before it
// starts the loop's thread and then waits for it; the loop's start sets it
// under g_mainWaitConditionMutex and wakes every waiter, so a start that comes
// before the wait is not lost.
void CoreClearPollingLoopStarted(void);
void CoreMarkPollingLoopStarted(void);
void CoreWaitPollingLoopStarted(void);

// Woken by the update agent before it runs its command.
extern pthread_cond_t g_scriptWaitCondition;
extern pthread_mutex_t g_scriptWaitConditionMutex;

}  // extern "C"
