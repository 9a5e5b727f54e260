// Lockable objects of the plug-in's support library.
#include "plugin/runtime/SyncObjects.h"

#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include "plugin/runtime/TraceLog.h"

namespace {

void SleepOneMillisecond() {
  struct timespec ts = {0, 1000000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

unsigned EndAddress(const void *start, size_t size) {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(start) + size);
}

pthread_mutexattr_t *SharedRecursiveAttributes() {
  // One attribute object serves every process-shared construction.
  static pthread_mutexattr_t attr;
  static bool ready = [] {
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    return true;
  }();
  (void)ready;
  return &attr;
}

}  // namespace

// ---- trace dumps ----

void SyncPrintHeader(const char *label, const char *className, const void *start, size_t size) {
  char name[512];
  snprintf(name, sizeof name, "%s::%s", label ? label : "", className);
  TraceLog("%s at address[%p - 0x%x]\r\n", name, start, EndAddress(start, size));
}

void SyncPrintField(const char *label, const char *field, const void *start, size_t size) {
  TraceLog("%s.%s at address[%p - 0x%x].\r\n", label ? label : "", field, start, EndAddress(start, size));
}

void SyncPrintUnsigned(const char *label, const char *field, unsigned value, const void *start, size_t size) {
  TraceLog("%s.%s(%u) at address[%p - 0x%x].\r\n", label ? label : "", field, value, start, EndAddress(start, size));
}

void SyncPrintFlag(const char *label, const char *field, int value, const void *start, size_t size) {
  TraceLog("%s.%s(%d) at address[%p - 0x%x].\r\n", label ? label : "", field, value, start, EndAddress(start, size));
}

void SyncPrintPointer(const char *label, const char *field, const void *value, const void *start, size_t size) {
  TraceLog("%s.%s(%p) at address[%p - 0x%x].\r\n", label ? label : "", field, value, start, EndAddress(start, size));
}

void SyncPrintText(const char *label, const char *field, const char *value, const void *start, size_t size) {
  TraceLog("%s.%s(\"%s\") at address[%p - 0x%x].", label ? label : "", field, value ? value : "", start,
           EndAddress(start, size));
}

// ---- CSyncObject ----

void CSyncObject::PrintHeader(const char *label, const char *className, const void *start, size_t size) const {
  SyncPrintHeader(label, className, start, size);
}

void CSyncObject::Print(const char *label) { PrintHeader(label, "CSyncObject", this, sizeof(CSyncObject)); }

bool CSyncObject::IsLocked() {
  if (!Lock(0)) return true;
  Unlock();
  return false;
}

// ---- CMutex ----

CMutex::CMutex() {
  pthread_mutex_init(&m_accessMutex, nullptr);
  pthread_mutex_init(&m_mutex, nullptr);
}

CMutex::CMutex(Shared) {
  pthread_mutexattr_t *attr = SharedRecursiveAttributes();
  // When the system refuses the attributes the mutexes are private ones.
  if (pthread_mutex_init(&m_accessMutex, attr) != 0) pthread_mutex_init(&m_accessMutex, nullptr);
  if (pthread_mutex_init(&m_mutex, attr) != 0) pthread_mutex_init(&m_mutex, nullptr);
}

CMutex::~CMutex() {
  pthread_mutex_destroy(&m_mutex);
  pthread_mutex_destroy(&m_accessMutex);
}

bool CMutex::OwnedBy(pthread_t self) {
  pthread_mutex_lock(&m_accessMutex);
  bool owned = m_hasOwner && pthread_equal(m_owner, self);
  pthread_mutex_unlock(&m_accessMutex);
  return owned;
}

void CMutex::TakeOwnership(pthread_t self) {
  pthread_mutex_lock(&m_accessMutex);
  if (!m_hasOwner) {
    m_owner = self;
    m_hasOwner = true;
    m_uLockCount = 1;
  } else if (pthread_equal(m_owner, self)) {
    ++m_uLockCount;
  }
  pthread_mutex_unlock(&m_accessMutex);
}

void CMutex::LeaveQueue(pthread_t self) {
  pthread_mutex_lock(&m_accessMutex);
  m_trylockQueue.remove_if([self](pthread_t t) { return pthread_equal(t, self); });
  pthread_mutex_unlock(&m_accessMutex);
}

bool CMutex::Lock(uint32_t timeout) {
  pthread_t self = pthread_self();
  if (timeout == kSyncInfinite) {
    if (!OwnedBy(self)) pthread_mutex_lock(&m_mutex);
    TakeOwnership(self);
    return true;
  }
  pthread_mutex_lock(&m_accessMutex);
  m_trylockQueue.push_back(self);
  pthread_mutex_unlock(&m_accessMutex);
  uint32_t left = timeout;
  for (;;) {
    pthread_mutex_lock(&m_accessMutex);
    bool atHead = !m_trylockQueue.empty() && pthread_equal(m_trylockQueue.front(), self);
    pthread_mutex_unlock(&m_accessMutex);
    if (!atHead) {
      if (left == 0) {
        LeaveQueue(self);
        return false;
      }
      SleepOneMillisecond();
      --left;
      continue;
    }
    int rc = pthread_mutex_trylock(&m_mutex);
    if (rc == 0) {
      TakeOwnership(self);
      LeaveQueue(self);
      return true;
    }
    if (left == 0 || rc != EBUSY) {
      LeaveQueue(self);
      return false;
    }
    SleepOneMillisecond();
    --left;
  }
}

bool CMutex::Unlock() {
  pthread_t self = pthread_self();
  pthread_mutex_lock(&m_accessMutex);
  if (!m_hasOwner || !pthread_equal(m_owner, self)) {
    pthread_mutex_unlock(&m_accessMutex);
    return false;
  }
  if (m_uLockCount > 0) --m_uLockCount;
  if (m_uLockCount > 0) {
    pthread_mutex_unlock(&m_accessMutex);
    return false;
  }
  m_hasOwner = false;
  m_owner = pthread_t{};
  bool released = pthread_mutex_unlock(&m_mutex) == 0;
  pthread_mutex_unlock(&m_accessMutex);
  return released;
}

bool CMutex::IsLocked() {
  pthread_mutex_lock(&m_accessMutex);
  bool locked = m_hasOwner;
  pthread_mutex_unlock(&m_accessMutex);
  return locked;
}

uint32_t CMutex::LockCount() {
  pthread_mutex_lock(&m_accessMutex);
  uint32_t n = m_uLockCount;
  pthread_mutex_unlock(&m_accessMutex);
  return n;
}

size_t CMutex::QueueLength() {
  pthread_mutex_lock(&m_accessMutex);
  size_t n = m_trylockQueue.size();
  pthread_mutex_unlock(&m_accessMutex);
  return n;
}

void CMutex::PrintFields(const char *label) {
  SyncPrintUnsigned(label, "m_uLockCount", LockCount(), &m_uLockCount, sizeof m_uLockCount);
  SyncPrintField(label, "m_trylockQueue", &m_trylockQueue, sizeof m_trylockQueue);
  SyncPrintField(label, "m_accessMutex", &m_accessMutex, sizeof m_accessMutex);
  SyncPrintField(label, "m_mutex", &m_mutex, sizeof m_mutex);
}

void CMutex::Print(const char *label) {
  PrintHeader(label, "CMutex", this, sizeof(CMutex));
  CSyncObject::Print(label);
  PrintFields(label);
}

// ---- CCriticalSection ----

bool CCriticalSection::Lock(uint32_t) { return CMutex::Lock(kSyncInfinite); }
bool CCriticalSection::Unlock() { return CMutex::Unlock(); }

void CCriticalSection::Print(const char *label) {
  PrintHeader(label, "CCriticalSection", this, sizeof(CCriticalSection));
  CMutex::Print(label);
}

// ---- CEvent ----

CEvent::CEvent(bool initiallySignalled, bool manualReset)
    : m_bSignalled(initiallySignalled ? 1 : 0), m_bManualReset(manualReset ? 1 : 0) {
  pthread_mutex_init(&m_mutex, nullptr);
  pthread_cond_init(&m_cond, nullptr);
}

CEvent::~CEvent() {
  pthread_cond_destroy(&m_cond);
  pthread_mutex_destroy(&m_mutex);
}

bool CEvent::Lock(uint32_t timeout) {
  pthread_mutex_lock(&m_mutex);
  if (!m_bSignalled) {
    struct timespec deadline = {0, 0};
    if (timeout != kSyncInfinite) {
      struct timeval now;
      gettimeofday(&now, nullptr);
      long long ns = static_cast<long long>(now.tv_usec) * 1000 + static_cast<long long>(timeout % 1000) * 1000000;
      deadline.tv_sec = now.tv_sec + static_cast<time_t>(timeout / 1000) + static_cast<time_t>(ns / 1000000000);
      deadline.tv_nsec = static_cast<long>(ns % 1000000000);
    }
    while (!m_bSignalled) {
      int rc = timeout == kSyncInfinite ? pthread_cond_wait(&m_cond, &m_mutex)
                                        : pthread_cond_timedwait(&m_cond, &m_mutex, &deadline);
      if (rc == ETIMEDOUT && !m_bSignalled) {
        pthread_mutex_unlock(&m_mutex);
        return false;
      }
    }
    // The signal that ended the wait is consumed by an automatic-reset event.
    if (!m_bManualReset) m_bSignalled = 0;
  }
  m_ownerThread = pthread_self();
  m_hasOwner = true;
  pthread_mutex_unlock(&m_mutex);
  return true;
}

bool CEvent::Unlock() {
  if (m_bManualReset) return false;
  pthread_mutex_lock(&m_mutex);
  bool owner = m_hasOwner && pthread_equal(m_ownerThread, pthread_self());
  if (owner) {
    m_hasOwner = false;
    m_ownerThread = pthread_t{};
    m_bSignalled = 1;
    pthread_cond_signal(&m_cond);
  }
  pthread_mutex_unlock(&m_mutex);
  return owner;
}

bool CEvent::IsLocked() {
  pthread_mutex_lock(&m_mutex);
  bool locked = m_hasOwner;
  pthread_mutex_unlock(&m_mutex);
  return locked;
}

bool CEvent::IsSignalled() {
  pthread_mutex_lock(&m_mutex);
  bool s = m_bSignalled != 0;
  pthread_mutex_unlock(&m_mutex);
  return s;
}

bool CEvent::Signal() {
  pthread_mutex_lock(&m_mutex);
  m_bSignalled = 1;
  if (m_bManualReset)
    pthread_cond_broadcast(&m_cond);
  else
    pthread_cond_signal(&m_cond);
  pthread_mutex_unlock(&m_mutex);
  return true;
}

bool CEvent::Reset() {
  if (m_bManualReset) {
    pthread_mutex_lock(&m_mutex);
    m_bSignalled = 0;
    pthread_mutex_unlock(&m_mutex);
  }
  return m_bManualReset != 0;
}

bool CEvent::Pulse() {
  Signal();
  pthread_mutex_lock(&m_mutex);
  m_bSignalled = 0;
  pthread_mutex_unlock(&m_mutex);
  return true;
}

void CEvent::Print(const char *label) {
  PrintHeader(label, "CEvent", this, sizeof(CEvent));
  CSyncObject::Print(label);
  SyncPrintFlag(label, "m_bManualReset", m_bManualReset, &m_bManualReset, sizeof m_bManualReset);
  SyncPrintField(label, "m_mutex", &m_mutex, sizeof m_mutex);
  SyncPrintField(label, "m_cond", &m_cond, sizeof m_cond);
  SyncPrintField(label, "m_ownerThread", &m_ownerThread, sizeof m_ownerThread);
  SyncPrintFlag(label, "m_bSignalled", m_bSignalled, &m_bSignalled, sizeof m_bSignalled);
}

// ---- CSingleLock ----

CSingleLock::CSingleLock(CSyncObject *object, bool initialLock) : m_pObject(object), m_bLockedObj(0) {
  if (initialLock) Lock(0);
}

CSingleLock::~CSingleLock() {
  if (m_bLockedObj) Unlock();
}

bool CSingleLock::Lock(uint32_t timeout) {
  if (m_bLockedObj || !m_pObject) return false;
  m_bLockedObj = m_pObject->Lock(timeout) ? 1 : 0;
  return m_bLockedObj != 0;
}

bool CSingleLock::Unlock() {
  if (!m_bLockedObj) return true;
  bool released = m_pObject->Unlock();
  m_bLockedObj = released ? 0 : 1;
  return released;
}

bool CSingleLock::IsLocked() {
  if (m_bLockedObj) return true;
  return m_pObject ? m_pObject->IsLocked() : false;
}

void CSingleLock::Print(const char *label) {
  SyncPrintHeader(label, "CSingleLock", this, sizeof(CSingleLock));
  SyncPrintPointer(label, "m_pObject", m_pObject, &m_pObject, sizeof m_pObject);
  if (m_pObject) m_pObject->Print(label);
  SyncPrintFlag(label, "m_bLockedObj", m_bLockedObj, &m_bLockedObj, sizeof m_bLockedObj);
}

// ---- free functions ----

unsigned WaitOneSyncObject(CSyncObject *object, uint32_t timeout) {
  if (!object) return kSyncWaitTimeout;
  try {
    return object->Lock(timeout) ? 0 : kSyncWaitTimeout;
  } catch (...) {
    return kSyncWaitFailed;
  }
}

unsigned WaitForSyncObjects(unsigned count, CSyncObject **objects, bool waitForAll, uint32_t timeout) {
  if (!objects && count > 0) return kSyncWaitTimeout;
  std::vector<bool> got(count, false);
  uint32_t left = timeout;
  for (;;) {
    int first = -1;
    for (unsigned i = 0; i < count; ++i) {
      got[i] = WaitOneSyncObject(objects[i], 0) == 0;
      if (got[i] && first < 0) first = static_cast<int>(i);
      // Waiting for any: the first object taken is the answer.
      if (!waitForAll && got[i]) break;
    }
    if (!waitForAll && first >= 0) return static_cast<unsigned>(first);
    if (waitForAll) {
      bool all = true;
      for (unsigned i = 0; i < count; ++i) all = all && got[i];
      if (all) return 0;
      for (unsigned i = 0; i < count; ++i) {
        if (got[i]) objects[i]->Unlock();
        got[i] = false;
      }
    }
    if (left == kSyncInfinite) {
      SleepOneMillisecond();
      continue;
    }
    if (left == 0) return kSyncWaitTimeout;
    if (--left == 0) return kSyncWaitTimeout;
    SleepOneMillisecond();
  }
}

CSyncObject *SyncMutexNew() { return new CMutex(); }
CSyncObject *SyncMutexNewShared(void *) { return new CMutex(CMutex::kProcessShared); }
bool SyncObjectLock(CSyncObject *object, uint32_t timeout) { return object ? object->Lock(timeout) : false; }
bool SyncObjectUnlock(CSyncObject *object) { return object ? object->Unlock() : false; }
void SyncObjectDelete(CSyncObject *object) { delete object; }
