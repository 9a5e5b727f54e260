// Worker threads and the shared counter.
#include "plugin/runtime/VexoThread.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VexoTimer.h"

namespace {

// Guards the value of every counter.
CMutex m_Access;

}  // namespace

// ---- VexoThread ----

VexoThread::VexoThread(VexoThreadFunction function, void *param) { StartThread(function, param ? param : this); }

void VexoThread::StartThread(VexoThreadFunction function, void *param) {
  if (!function) return;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, function, param) == 0) {
    m_hThread = thread;
    m_attached = true;
  }
}

void VexoThread::Join() {
  if (m_attached) {
    pthread_join(m_hThread, nullptr);
    m_attached = false;
    m_hThread = pthread_t{};
  }
}

VexoThread::~VexoThread() {
  VexoTimer timer;
  timer.Start();
  TraceLog("ENTERING VexoThread::~VexoThread()");
  Join();
  TraceLog("RETURNING VexoThread::~VexoThread()... elapsed %s", timer.GetElapsedTime().c_str());
}

int VexoThread::Detach() {
  if (!m_attached) return 0;
  pthread_detach(m_hThread);
  m_attached = false;
  m_hThread = pthread_t{};
  return 1;
}

void VexoThread::Print(const char *label) {
  SyncPrintHeader(label, "VexoThread", this, sizeof(VexoThread));
  SyncPrintUnsigned(label, "m_hThread", static_cast<unsigned>(m_hThread), &m_hThread, sizeof m_hThread);
}

// ---- VexoLoopThread ----

VexoLoopThread::VexoLoopThread(VexoThreadFunction function, void *param, uint32_t intervalMillisec)
    : m_pFunction(function), m_pParam(param), m_uIntervalMillisec(intervalMillisec) {
  StartThread(&VexoLoopThread::ThreadStart, this);
}

VexoLoopThread::~VexoLoopThread() {
  VexoTimer timer;
  timer.Start();
  TraceLog("ENTERING VexoLoopThread::~VexoLoopThread()");
  m_ThreadDone.Signal();
  // Without a running thread nobody would answer.
  if (IsAttached()) WaitOneSyncObject(&m_ThreadDoneResp, kSyncInfinite);
  TraceLog("RETURNING VexoLoopThread::~VexoLoopThread()... elapsed %s", timer.GetElapsedTime().c_str());
  // Join before the events go away.
  Join();
}

void *VexoLoopThread::ThreadStart(void *arg) {
  VexoLoopThread *self = static_cast<VexoLoopThread *>(arg);
  void *result = nullptr;
  {
    FunctionTimer timer("VexoLoopThread::ThreadStart()");
    struct timespec ts = {1, 0};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
    if (WaitOneSyncObject(&self->m_ThreadDone, 2000) != 0) {
      for (;;) {
        if (self->m_pFunction) result = self->m_pFunction(self->m_pParam);
        if (WaitOneSyncObject(&self->m_ThreadDone, self->m_uIntervalMillisec) == 0) break;
      }
    }
    self->m_ThreadDoneResp.Signal();
  }
  return result;
}

void VexoLoopThread::Print(const char *label) {
  SyncPrintHeader(label, "VexoLoopThread", this, sizeof(VexoLoopThread));
  VexoThread::Print(label);
  SyncPrintField(label, "m_ThreadDone", &m_ThreadDone, sizeof m_ThreadDone);
  m_ThreadDone.Print(label);
  SyncPrintField(label, "m_ThreadDoneResp", &m_ThreadDoneResp, sizeof m_ThreadDoneResp);
  m_ThreadDoneResp.Print(label);
  SyncPrintPointer(label, "m_pFunction", reinterpret_cast<void *>(m_pFunction), &m_pFunction, sizeof m_pFunction);
  SyncPrintPointer(label, "m_pParam", m_pParam, &m_pParam, sizeof m_pParam);
  SyncPrintUnsigned(label, "m_uIntervalMillisec", m_uIntervalMillisec, &m_uIntervalMillisec,
                    sizeof m_uIntervalMillisec);
}

// ---- VexoCounter ----

uint32_t VexoCounter::Increment() {
  CSingleLock hold(&m_Access, false);
  hold.Lock(kSyncInfinite);
  return ++m_uValue;
}

uint32_t VexoCounter::Decrement() {
  CSingleLock hold(&m_Access, false);
  hold.Lock(kSyncInfinite);
  return --m_uValue;
}

uint32_t VexoCounter::GetValue() {
  CSingleLock hold(&m_Access, false);
  hold.Lock(kSyncInfinite);
  return m_uValue;
}

void VexoCounter::Print(const char *label) {
  SyncPrintHeader(label, "VexoCounter", this, sizeof(VexoCounter));
  SyncPrintUnsigned(label, "m_uValue", GetValue(), &m_uValue, sizeof m_uValue);
  SyncPrintField(label, "m_Access", &m_Access, sizeof m_Access);
  m_Access.Print(label);
}
