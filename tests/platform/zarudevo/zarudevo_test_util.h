// Small helpers shared by the stand-in's tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/support/sandbox.h"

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

// The SCSI address of a target by its port name 50:00:00:00:00:00:00:<last>
// (the names the tests' fleets give their targets), and a LUN of it.
inline SdScsiAddress wwpnAddress(uint8_t last, uint16_t lun = 0) {
  SdScsiAddress a;
  std::memset(&a, 0, sizeof a);
  a.AddressType = SD_ADDRESS_PORT_WWN;
  const uint8_t w[8] = {0x50, 0, 0, 0, 0, 0, 0, last};
  std::memcpy(a.Address, w, 8);
  a.Lun = lun;
  return a;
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

// A simulated host of its own for this process: a new state directory
// under `dir` (made afresh), seeded from the fleet description `fleet`.
// forgetHost() undoes it.
inline void useFreshHost(const std::string &dir, const std::string &fleet) {
  hbatest::runCommand({"/bin/rm", "-rf", dir});
  hbatest::runCommand({"/bin/mkdir", "-p", dir});
  setenv("ZARUDEVO_STATE", (dir + "/state").c_str(), 1);
  std::ofstream(dir + "/fleet.conf") << fleet;
  setenv("ZARUDEVO_FLEET", (dir + "/fleet.conf").c_str(), 1);
  zarudevo::testhooks::resetProcessState();
}

inline void forgetHost() {
  unsetenv("ZARUDEVO_FLEET");
  unsetenv("ZARUDEVO_STATE");
  zarudevo::testhooks::resetProcessState();
}

}  // namespace zarudevo_test
