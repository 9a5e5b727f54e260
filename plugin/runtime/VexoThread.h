// Worker threads (joinable and periodic) and a counter shared between
// threads.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "plugin/runtime/SyncObjects.h"

typedef void *(*VexoThreadFunction)(void *param);

class VexoThread {
 public:
  // Runs function(param) on a new joinable thread; with a null param the
  // function is given this object.
  VexoThread(VexoThreadFunction function, void *param);
  virtual ~VexoThread();
  // 1 when a thread was attached and is now detached, else 0.
  virtual int Detach();
  virtual void Print(const char *label);

  bool IsAttached() const { return m_attached; }

 protected:
  VexoThread() {}
  void StartThread(VexoThreadFunction function, void *param);
  void Join();

 private:
  VexoThread(const VexoThread &) = delete;
  VexoThread &operator=(const VexoThread &) = delete;
  pthread_t m_hThread{};
  bool m_attached = false;
};

class VexoLoopThread : public VexoThread {
 public:
  // Calls function(param) every intervalMillisec after a start-up delay,
  // until the object is destroyed.
  VexoLoopThread(VexoThreadFunction function, void *param, uint32_t intervalMillisec);
  ~VexoLoopThread() override;
  int Detach() override { return 0; }
  void Print(const char *label) override;

 private:
  static void *ThreadStart(void *self);

  CEvent m_ThreadDone{false, true};
  CEvent m_ThreadDoneResp{false, true};
  VexoThreadFunction m_pFunction;
  void *m_pParam;
  uint32_t m_uIntervalMillisec;
};

class VexoCounter {
 public:
  explicit VexoCounter(uint32_t initial = 0) : m_uValue(initial) {}
  virtual ~VexoCounter() {}
  uint32_t Increment();
  uint32_t Decrement();
  uint32_t GetValue();
  void Print(const char *label);

 private:
  uint32_t m_uValue;
};
