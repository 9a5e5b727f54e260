#include "core/WorkerThread.h"

#include <cerrno>

#include "core/CoreLog.h"

extern "C" {
pthread_cond_t g_mainWaitCondition = PTHREAD_COND_INITIALIZER;
pthread_mutex_t g_mainWaitConditionMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_t g_coreLoopThreadHandle;
pthread_cond_t g_scriptWaitCondition = PTHREAD_COND_INITIALIZER;
pthread_mutex_t g_scriptWaitConditionMutex = PTHREAD_MUTEX_INITIALIZER;
}

namespace {
// Set by the worker under the mutex, so that a signal given before the
// starter waits is not lost.
bool gWorkerDone = false;
bool gPollingLoopStarted = false;
}  // namespace

extern "C" {

int CoreRunWorkerAndWait(void *(*fn)(void *), void *arg, const char *name) {
  pthread_mutex_lock(&g_mainWaitConditionMutex);
  gWorkerDone = false;
  pthread_mutex_unlock(&g_mainWaitConditionMutex);
  int rc = pthread_create(&g_coreLoopThreadHandle, nullptr, fn, arg);
  if (rc != 0) {
    const char *why = rc == EAGAIN ? "insufficient resources" : rc == EINVAL ? "invalid arguments" : "unknown error";
    PADMLogMessage(CORE_MSG_DEBUG, "%s: pthread_create failed (%d) (%s)", name, rc, why);
    return rc;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "%s: pthread_create OK.", name);
  pthread_mutex_lock(&g_mainWaitConditionMutex);
  while (!gWorkerDone) pthread_cond_wait(&g_mainWaitCondition, &g_mainWaitConditionMutex);
  pthread_mutex_unlock(&g_mainWaitConditionMutex);
  pthread_join(g_coreLoopThreadHandle, nullptr);
  return 0;
}

void CoreSignalWorkerDone(void) {
  pthread_mutex_lock(&g_mainWaitConditionMutex);
  gWorkerDone = true;
  pthread_cond_broadcast(&g_mainWaitCondition);
  pthread_mutex_unlock(&g_mainWaitConditionMutex);
}

void CoreClearPollingLoopStarted(void) {
  pthread_mutex_lock(&g_mainWaitConditionMutex);
  gPollingLoopStarted = false;
  pthread_mutex_unlock(&g_mainWaitConditionMutex);
}

void CoreMarkPollingLoopStarted(void) {
  pthread_mutex_lock(&g_mainWaitConditionMutex);
  gPollingLoopStarted = true;
  pthread_cond_broadcast(&g_mainWaitCondition);
  pthread_mutex_unlock(&g_mainWaitConditionMutex);
}

void CoreWaitPollingLoopStarted(void) {
  pthread_mutex_lock(&g_mainWaitConditionMutex);
  while (!gPollingLoopStarted) pthread_cond_wait(&g_mainWaitCondition, &g_mainWaitConditionMutex);
  pthread_mutex_unlock(&g_mainWaitConditionMutex);
}

}  // extern "C"
