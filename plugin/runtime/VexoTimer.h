// Wall-clock interval timer with millisecond resolution, and the function
// timer that brackets constructors, destructors and thread bodies with
// "STARTING" and "RETURNING" trace lines.
#pragma once

#include <cstdint>
#include <string>

class VexoTimer {
 public:
  struct TimeOfDay {
    int64_t seconds = 0;
    int64_t microseconds = 0;
  };

  VexoTimer() {}
  void Start();
  void Stop();
  uint64_t GetElapsedMilliseconds() const;
  const std::string &GetElapsedTime();
  std::string GetStartTimeText() const;
  std::string GetStopTimeText() const;
  void Print(const char *label);

  // Microseconds since the epoch.
  static uint64_t GetCurrentMicroseconds();
  // Text of a millisecond count: "%02d:%02d:%02d.%03d", from one day on
  // prefixed by "%d days ".
  static std::string ElapsedText(uint64_t milliseconds);

 private:
  TimeOfDay mStartTime;
  TimeOfDay mStopTime;
  std::string mstrTimeStart;
  std::string mstrTimeStop;
  std::string mstrTimeElapsed;
};

class FunctionTimer {
 public:
  explicit FunctionTimer(const char *name);
  ~FunctionTimer();

 private:
  FunctionTimer(const FunctionTimer &) = delete;
  FunctionTimer &operator=(const FunctionTimer &) = delete;
  VexoTimer mTimer;
  const char *mName;
  int64_t mThresholdMs;
};
