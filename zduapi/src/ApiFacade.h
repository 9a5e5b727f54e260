// The common form of an API function over its back end.
#pragma once

#include <unistd.h>

#include "zduapi/src/zduapi.h"

namespace hbacore {

// The back end between two debug lines, its result logged and returned
// unchanged.
template <typename... Params, typename... Args>
ZDUAPI_STATUS callBackEnd(const char *name, const char *backEnd, ZDUAPI_STATUS (*fn)(Params...), Args... args) {
  ZDU_LOG_DEBUG("%s(): Before calling %s()", name, backEnd);
  ZDUAPI_STATUS st = fn(args...);
  ZDU_LOG_DEBUG("%s(): After calling %s()", name, backEnd);
  ZDU_LOG_DEBUG("%s(): returning with %d", name, static_cast<int>(st));
  return st;
}

// The facade of an API function: its profiler frame around the back end.
template <typename... Params, typename... Args>
ZDUAPI_STATUS facade(const char *name, const char *backEnd, ZDUAPI_STATUS (*fn)(Params...), Args... args) {
  ZduProfilerFrame frame(name);
  return callBackEnd(name, backEnd, fn, args...);
}

// The facade of an API function over an input file: 3 without calling the
// back end when the file does not exist.
template <typename... Params, typename... Args>
ZDUAPI_STATUS fileFacade(const char *name, const char *backEnd, const char *file, ZDUAPI_STATUS (*fn)(Params...),
                         Args... args) {
  ZduProfilerFrame frame(name);
  if (!file || access(file, F_OK) != 0) return ZDUAPI_ERROR_FILE_NOT_ACCESSIBLE;
  return callBackEnd(name, backEnd, fn, args...);
}

}  // namespace hbacore
