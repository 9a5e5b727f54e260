// Lockable objects on top of POSIX threads: a recursive owner-counted mutex
// whose timed attempts are served first come first served, a critical
// section, manual- and automatic-reset events, a scoped holder and waits on
// one or several objects. Time-outs are in milliseconds; -1 waits forever.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <list>

// Result of a wait that ran out of time.
constexpr unsigned kSyncWaitTimeout = 258;
// Result of a wait whose object raised an exception.
constexpr unsigned kSyncWaitFailed = 255;
constexpr uint32_t kSyncInfinite = 0xFFFFFFFFu;

class CSyncObject {
 public:
  virtual bool Lock(uint32_t timeout) = 0;
  virtual bool Unlock() = 0;
  virtual void Print(const char *label);
  virtual ~CSyncObject() {}
  // Locked when a Lock(0) attempt fails.
  virtual bool IsLocked();

 protected:
  CSyncObject() {}
  void PrintHeader(const char *label, const char *className, const void *start, size_t size) const;

 private:
  CSyncObject(const CSyncObject &) = delete;
  CSyncObject &operator=(const CSyncObject &) = delete;
};

// Empty second base of CMutex.
class cmutex {};

class CMutex : public CSyncObject, public cmutex {
 public:
  enum Shared { kProcessShared };
  CMutex();
  // Both system mutexes process-shared and recursive.
  explicit CMutex(Shared);
  ~CMutex() override;

  bool Lock(uint32_t timeout) override;
  bool Unlock() override;
  bool IsLocked() override;
  void Print(const char *label) override;

  uint32_t LockCount();
  size_t QueueLength();

 protected:
  void PrintFields(const char *label);

 private:
  void TakeOwnership(pthread_t self);
  void LeaveQueue(pthread_t self);
  bool OwnedBy(pthread_t self);

  uint32_t m_uLockCount = 0;
  pthread_t m_owner{};
  bool m_hasOwner = false;
  std::list<pthread_t> m_trylockQueue;
  pthread_mutex_t m_accessMutex;
  pthread_mutex_t m_mutex;
};

// A CMutex that always waits without limit.
class CCriticalSection : public CMutex {
 public:
  CCriticalSection() {}
  bool Lock(uint32_t timeout) override;
  bool Unlock() override;
  void Print(const char *label) override;
};

class CEvent : public CSyncObject {
 public:
  CEvent(bool initiallySignalled, bool manualReset);
  ~CEvent() override;

  bool Lock(uint32_t timeout) override;
  bool Unlock() override;
  bool IsLocked() override;
  void Print(const char *label) override;

  bool Signal();
  bool Reset();
  bool Pulse();
  bool IsSignalled();

 private:
  pthread_mutex_t m_mutex;
  pthread_cond_t m_cond;
  pthread_t m_ownerThread{};
  bool m_hasOwner = false;
  unsigned char m_bSignalled;
  unsigned char m_bManualReset;
};

// Holds a lock on an object for one scope; belongs to one thread.
class CSingleLock {
 public:
  CSingleLock(CSyncObject *object, bool initialLock);
  virtual ~CSingleLock();
  virtual void Print(const char *label);

  bool Lock(uint32_t timeout = kSyncInfinite);
  bool Unlock();
  bool IsLocked();

 private:
  CSingleLock(const CSingleLock &) = delete;
  CSingleLock &operator=(const CSingleLock &) = delete;
  CSyncObject *m_pObject;
  unsigned char m_bLockedObj;
};

unsigned WaitOneSyncObject(CSyncObject *object, uint32_t timeout);
unsigned WaitForSyncObjects(unsigned count, CSyncObject **objects, bool waitForAll, uint32_t timeout);
CSyncObject *SyncMutexNew();
CSyncObject *SyncMutexNewShared(void *unused);
bool SyncObjectLock(CSyncObject *object, uint32_t timeout);
bool SyncObjectUnlock(CSyncObject *object);
void SyncObjectDelete(CSyncObject *object);

// Trace-dump helpers shared by the support classes.
void SyncPrintField(const char *label, const char *field, const void *start, size_t size);
void SyncPrintUnsigned(const char *label, const char *field, unsigned value, const void *start, size_t size);
void SyncPrintFlag(const char *label, const char *field, int value, const void *start, size_t size);
void SyncPrintPointer(const char *label, const char *field, const void *value, const void *start, size_t size);
void SyncPrintText(const char *label, const char *field, const char *value, const void *start, size_t size);
void SyncPrintHeader(const char *label, const char *className, const void *start, size_t size);
