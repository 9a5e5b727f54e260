// Small helpers shared by the stand-in's tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/zarudevo/host_state.h"

namespace zarudevo_test {

// Lower-case hex of n bytes, no separators.
inline std::string hex(const uint8_t *b, size_t n) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    snprintf(buf, sizeof buf, "%02x", b[i]);
    s += buf;
  }
  return s;
}

// Runs fn in a child process that starts without this process's memory of
// the host (as a new program would); returns its exit status.
inline int inChild(const std::function<int()> &fn) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    zarudevo::testhooks::resetProcessState();
    _exit(fn());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace zarudevo_test
