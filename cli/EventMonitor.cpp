// The engine's event monitor.
#include "cli/EventMonitor.h"

#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/AdapterList.h"
#include "core/AenEvent.h"
#include "core/CoreConsole.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/SdmDevice.h"
#include "core/WorkerThread.h"
#include "core/ZdCalls.h"
#include "output/DisplayText.h"
#include "targets/ConfigWriteBack.h"
#include "targets/FailoverHost.h"

namespace {

constexpr uint32_t kMaxEvents = 64;
constexpr uint32_t kLinkDown = 1u << 0;
constexpr uint32_t kDportDiagnosis = 1u << 9;
constexpr uint32_t kLinkDownNotified = 1u << 12;
constexpr uint32_t kPending = 1u << 15;
constexpr int kRefresh = -2;
constexpr time_t kBeaconPeriod = 5;

std::atomic<hbacore::MonitorClock> gClock{nullptr};
// Process-wide: a monitor started later in the process notices its first
// change at once.
std::atomic<bool> gFirstPass{true};

pthread_mutex_t gRunningMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t gRunningEnded = PTHREAD_COND_INITIALIZER;
int gRunning = 0;

time_t now() {
  hbacore::MonitorClock clock = gClock.load();
  return clock ? clock() : time(nullptr);
}

// The time stamp of a change notice: asctime's form with the hour on the
// 12-hour clock, 24 characters.
void stamp(time_t t, char *out, size_t size) {
  struct tm local;
  memset(&local, 0, sizeof local);
  localtime_r(&t, &local);
  if (local.tm_hour > 12) local.tm_hour -= 12;
  if (local.tm_hour == 0) local.tm_hour = 12;
  char text[64] = {0};
  if (!asctime_r(&local, text)) text[0] = '\0';
  snprintf(out, size, "%.24s", text);
}

// A running monitor loop, counted so that the tear-down can wait for it. A
// monitor that would start after the adapter layer was torn down does not
// run (started() is false).
class RunningMark {
 public:
  explicit RunningMark(bool refuseAfterTearDown) {
    pthread_mutex_lock(&gRunningMutex);
    started_ = !(refuseAfterTearDown && __atomic_load_n(&g_ResourcesDeallocated, __ATOMIC_SEQ_CST));
    if (started_) ++gRunning;
    pthread_mutex_unlock(&gRunningMutex);
  }
  ~RunningMark() {
    if (!started_) return;
    pthread_mutex_lock(&gRunningMutex);
    --gRunning;
    pthread_cond_broadcast(&gRunningEnded);
    pthread_mutex_unlock(&gRunningMutex);
  }
  bool started() const { return started_; }

 private:
  bool started_;
};

void *monitorThread(void *) {
  startGetAenEvents();
  return nullptr;
}

// Canonical input and echo back on, without a shell.
void restoreCookedTerminal() {
  struct termios t;
  if (tcgetattr(STDIN_FILENO, &t) != 0) return;
  t.c_lflag |= ICANON | ECHO;
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
}

}  // namespace

namespace hbacore {

void SetEventMonitorClock(MonitorClock clock) { gClock.store(clock); }

void WaitForEventMonitorEnd(void) {
  pthread_mutex_lock(&gRunningMutex);
  while (gRunning > 0) pthread_cond_wait(&gRunningEnded, &gRunningMutex);
  pthread_mutex_unlock(&gRunningMutex);
}

}  // namespace hbacore

extern "C" {

int handleAEN(void) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) return 0;
  bool refresh = false;
  AenEvent events[kMaxEvents];
  for (SDMDevice *d = list->head; d; d = d->next) {
    const char *model = sdm::Model(d);
    if (!(d->DeviceFlags & kSdmDevAenEnabled)) {
      CoreLogMessage(CORE_MSG_DEBUG, "handleAEN: Skipping Device [%d-%.32s] (AEN Unsupported)", d->Instance, model);
      continue;
    }
    memset(events, 0, sizeof events);
    uint32_t count = 0;
    uint32_t rc = ZdCall(SDGetAen, d->DeviceHandle, reinterpret_cast<uint8_t *>(events),
                         static_cast<uint32_t>(sizeof events), &count);
    if (rc != 0) {
      hbacore::EnginePrint("HBA %u-%.32s: Unable to complete query AEN (0x%x) (%s)", d->Instance, model, rc, ZdErrorText(rc));
      continue;
    }
    if (count > kMaxEvents) {
      CoreLogMessage(CORE_MSG_DEBUG, "handleAEN: Device [%d-%.32s] ajusted count to 64", d->Instance, model);
      count = kMaxEvents;
    }
    if (count == 0) continue;
    PADMLogMessage(CORE_MSG_DEBUG, "handleAEN: HBA %d [%.32s] has (%d) events", d->Instance, model, count);
    pafxPrint("");
    uint32_t bits = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const AenEventRule *rule = CoreFindAenEventRule(events[i].AenEventCode);
      hbacore::EnginePrint("HBA %u-%.32s: Event[%u] (%s)", d->Instance, model, i, rule ? rule->name : "**Unknown**");
      if (!rule) continue;
      bits = (bits & ~rule->clear) | rule->set;
      if (rule->rebuild) refresh = true;
    }
    uint32_t current = __atomic_load_n(&d->NotificationStatus, __ATOMIC_SEQ_CST);
    if (bits == 0 || bits == current) continue;
    uint32_t status = bits | ((bits & kLinkDown) ? kLinkDownNotified : kPending);
    CoreLogMessage(CORE_MSG_DEBUG, "handleAEN: Notification status Device[%d-%.32s] = [%04x]", d->Instance, model,
                   status);
    if (!(status & kLinkDown)) status &= ~kPending;
    status &= ~kDportDiagnosis;
    __atomic_store_n(&d->NotificationStatus, status, __ATOMIC_SEQ_CST);
  }
  return refresh ? kRefresh : 0;
}

int pollingEvents(void) {
  RunningMark running(false);
  PADMLogMessage(CORE_MSG_DEBUG, "pollingEvents: Enter");
  time_t last = 0;
  int result = 0;
  while (OSSContinueCorePollingLoop()) {
    time_t t = now();
    char when[32];
    stamp(t, when, sizeof when);
    if (t - last > kBeaconPeriod) CoreHandleTargetBeacon();
    if (getRebuildDBRequest()) {
      CoreLogMessage(CORE_MSG_DEBUG, "pollingEvents: Forcing rebuild device database...");
      __atomic_store_n(&g_localConfigChange, 1, __ATOMIC_SEQ_CST);
      last = t;
    } else if (t - last > CoreGetPollingInterval()) {
      if (CoreGetSkipAen()) {
        PADMLogMessage(CORE_MSG_DEBUG, "pollingEvents: Skipping AEN");
        result = 0;
      } else {
        result = handleAEN();
      }
      int portState = CoreHandlePortStateChange();
      CoreHandleLunPathChange();
      CoreFOStopStatistics();
      bool change = result == kRefresh || portState == kRefresh;
      if (change && !gFirstPass.load()) {
        hbacore::EnginePrint("\n%s: %s", when, "Change detected, please refresh current configuration.");
        __atomic_store_n(&g_localConfigChange, 1, __ATOMIC_SEQ_CST);
      }
      last = t;
    }
    OSSSleep(1);
    gFirstPass.store(false);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "pollingEvents() ending %d...", result);
  return result;
}

int startGetAenEvents(void) {
  PADMLogMessage(CORE_MSG_DEBUG, "startGetAenEvents: Enter...");
  // Counted before the loop's start releases the starter, so a tear-down
  // that follows waits for this loop.
  RunningMark running(true);
  int result = 0;
  if (running.started()) {
    // The monitor's loop is the core polling loop: its start releases the
    // thread that waits for it.
    OSSPreCorePollingLoop();
    result = pollingEvents();
  } else {
    CoreMarkPollingLoopStarted();
  }
  PADMLogMessage(CORE_MSG_DEBUG, "startGetAenEvents: exit...");
  return result;
}

int CreateGetAenThread(void) {
  int rc = get_terminfo();
  PADMLogMessage(CORE_MSG_DEBUG, "CreateGetAenThread: get_terminfo() returns %d", rc);
  if (rc != 0) PADMLogMessage(CORE_MSG_WARNING, "CreateGetAenThread: Unable to get terminal attribute!");
  CoreClearPollingLoopStarted();
  rc = pthread_create(&g_coreLoopThreadHandle, nullptr, monitorThread, nullptr);
  if (rc == 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "CreateGetAenThread: pthread_create OK.");
    pthread_detach(g_coreLoopThreadHandle);
    CoreWaitPollingLoopStarted();
    PADMLogMessage(CORE_MSG_DEBUG, "CreateGetAenThread: mutex_unlock!");
  } else {
    const char *why = rc == EAGAIN ? "insufficient resources" : rc == EINVAL ? "invalid arguments" : "unknown error";
    PADMLogMessage(CORE_MSG_DEBUG, "CreateGetAenThread: pthread_create failed (%d) (%s)", rc, why);
  }
  if (restore_terminfo() != 0) {
    PADMLogMessage(CORE_MSG_WARNING, "CreateGetAenThread: Unable to restore terminal attribute!");
    restoreCookedTerminal();
  }
  PADMLogMessage(CORE_MSG_DEBUG, "CreateGetAenThread: exit");
  return 0;
}

}  // extern "C"
