// Interval timer and function timing traces.
#include "plugin/runtime/VexoTimer.h"

#include <sys/time.h>

#include "plugin/runtime/SyncObjects.h"
#include "plugin/runtime/TraceLog.h"

namespace {

VexoTimer::TimeOfDay Now() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  VexoTimer::TimeOfDay t;
  t.seconds = tv.tv_sec;
  t.microseconds = tv.tv_usec;
  return t;
}

int64_t Millis(const VexoTimer::TimeOfDay &t) { return t.seconds * 1000 + t.microseconds / 1000; }

}  // namespace

// The local-time texts are made from the stored times when they are asked
// for: every command processor's function timer starts a timer, and with the
// trace log off nothing reads the texts (the local-time conversion also loads
// the time zone).
void VexoTimer::Start() {
  mStopTime = TimeOfDay();
  mstrTimeStop.clear();
  mStartTime = Now();
  mstrTimeStart.clear();
}

void VexoTimer::Stop() {
  if (mStartTime.seconds == 0 || mStopTime.seconds != 0) return;
  mStopTime = Now();
  mstrTimeStop.clear();
}

uint64_t VexoTimer::GetElapsedMilliseconds() const {
  if (mStartTime.seconds == 0) return 0;
  TimeOfDay end = mStopTime.seconds != 0 ? mStopTime : Now();
  int64_t diff = Millis(end) - Millis(mStartTime);
  // A clock set back during the interval counts as no time.
  return diff > 0 ? static_cast<uint64_t>(diff) : 0;
}

std::string VexoTimer::ElapsedText(uint64_t e) {
  uint64_t ms = e % 1000;
  uint64_t totalSeconds = e / 1000;
  uint64_t seconds = totalSeconds % 60;
  uint64_t minutes = totalSeconds / 60 % 60;
  uint64_t hours = totalSeconds / 3600 % 24;
  uint64_t days = totalSeconds / 86400;
  std::string text;
  if (days == 0)
    FormatString(text, "%02d:%02d:%02d.%03d", static_cast<int>(hours), static_cast<int>(minutes),
                 static_cast<int>(seconds), static_cast<int>(ms));
  else
    FormatString(text, "%llu days %02d:%02d:%02d.%03d", static_cast<unsigned long long>(days),
                 static_cast<int>(hours), static_cast<int>(minutes), static_cast<int>(seconds), static_cast<int>(ms));
  return text;
}

const std::string &VexoTimer::GetElapsedTime() {
  mstrTimeElapsed = ElapsedText(GetElapsedMilliseconds());
  return mstrTimeElapsed;
}

std::string VexoTimer::GetStartTimeText() const {
  return mStartTime.seconds == 0 ? std::string() : LocalTimeText(mStartTime.seconds, mStartTime.microseconds);
}
std::string VexoTimer::GetStopTimeText() const {
  return mStopTime.seconds == 0 ? std::string() : LocalTimeText(mStopTime.seconds, mStopTime.microseconds);
}

uint64_t VexoTimer::GetCurrentMicroseconds() {
  TimeOfDay t = Now();
  return static_cast<uint64_t>(t.seconds) * 1000000u + static_cast<uint64_t>(t.microseconds);
}

void VexoTimer::Print(const char *label) {
  mstrTimeStart = GetStartTimeText();
  mstrTimeStop = GetStopTimeText();
  SyncPrintHeader(label, "VexoTimer", this, sizeof(VexoTimer));
  SyncPrintField(label, "mStartTime", &mStartTime, sizeof mStartTime);
  SyncPrintField(label, "mStopTime", &mStopTime, sizeof mStopTime);
  SyncPrintText(label, "mstrTimeStart", mstrTimeStart.c_str(), &mstrTimeStart, sizeof mstrTimeStart);
  SyncPrintText(label, "mstrTimeStop", mstrTimeStop.c_str(), &mstrTimeStop, sizeof mstrTimeStop);
  SyncPrintText(label, "mstrTimeElapsed", mstrTimeElapsed.c_str(), &mstrTimeElapsed, sizeof mstrTimeElapsed);
}

FunctionTimer::FunctionTimer(const char *name) : mName(name ? name : ""), mThresholdMs(300) {
  mTimer.Start();
  TraceLog("STARTING %s", mName);
}

FunctionTimer::~FunctionTimer() {
  if (static_cast<int64_t>(mTimer.GetElapsedMilliseconds()) < mThresholdMs)
    TraceLog("RETURNING %s", mName);
  else
    TraceLog("RETURNING %s ... elapsed %s", mName, mTimer.GetElapsedTime().c_str());
}
