// The common form of an API function over its back end.
#pragma once

#include "zduapi/src/zduapi.h"

namespace hbacore {

// The facade of an API function: its profiler frame, the back end between
// two debug lines, and the result logged and returned unchanged.
template <typename... Params, typename... Args>
ZDUAPI_STATUS facade(const char *name, const char *backEnd, ZDUAPI_STATUS (*fn)(Params...), Args... args) {
  ZduProfilerFrame frame(name);
  ZDU_LOG_DEBUG("%s(): Before calling %s()", name, backEnd);
  ZDUAPI_STATUS st = fn(args...);
  ZDU_LOG_DEBUG("%s(): After calling %s()", name, backEnd);
  ZDU_LOG_DEBUG("%s(): returning with %d", name, static_cast<int>(st));
  return st;
}

}  // namespace hbacore
