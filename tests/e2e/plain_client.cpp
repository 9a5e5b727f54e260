// Links the library without defining any of its core services: the library's
// own definitions answer. Prints what an allocation through it returned.
#include <cstdio>

#include "core/CoreLog.h"

int main() {
  void *p = CoreZMalloc(16);
  std::printf("zmalloc %s\n", p ? "ok" : "failed");
  CoreFree(p);
  return p ? 0 : 1;
}
