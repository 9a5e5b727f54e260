// The adapter library calls the device database makes, and the text of a
// status for log lines.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/zarudevo/zarudevo.h"

constexpr uint32_t kZdNotSupported = SD_STATUS_NOT_SUPPORTED;

// Calls an adapter library function (kept as one place to trace or wrap the
// calls of the device database).
template <typename Fn, typename... Args>
inline uint32_t ZdCall(Fn *fn, Args &&...args) {
  return fn(std::forward<Args>(args)...);
}

inline const char *ZdErrorText(uint32_t status) {
  const char *t = SDGetErrorString(status);
  return t ? t : "Unknown status";
}
