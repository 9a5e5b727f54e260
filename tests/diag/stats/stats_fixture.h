// A small simulated host for the statistics tests, with a way to change a
// port's counters behind the library's back and a clock the test moves.
#pragma once

#include <unistd.h>

#include <ctime>
#include <string>

#include "core/OsLayer.h"
#include "diag/DiagLists.h"
#include "diag/HbaStatistics.h"
#include "platform/zarudevo/fleet_model.h"
#include "platform/zarudevo/host_state.h"
#include "tests/cli/cli_fixture.h"
#include "zduapi/src/zduapi.h"

namespace statstest {

inline time_t &Clock() {
  static time_t now = 1000000;
  return now;
}

struct StatsTest : clitest::SinkTest {
  void SetUp() override {
    clitest::SinkTest::SetUp();
    hbacore::testhooks::SetStatisticsClock([] { return Clock(); });
    FreeHBAStatisticList();
  }
  void TearDown() override {
    FreeHBAStatisticList();
    hbacore::testhooks::SetStatisticsClock(nullptr);
    clitest::SinkTest::TearDown();
  }
};

// Sets a key of one port's section of the simulated host.
inline void SetPortKey(size_t adapter, size_t port, const std::string &key, const std::string &value) {
  zarudevo::withHost([&](zarudevo::Fleet &fleet) {
    return zarudevo::setValue(fleet.adapters[adapter].ports[port].section, key, value);
  });
}

// The API's handle of a port record: its names and adapter-library handle.
inline ZDUAPISDMDevice HandleOf(const SDMDevice *d) {
  ZDUAPISDMDevice h;
  memset(&h, 0, sizeof h);
  memcpy(h.DeviceNodeProperty, d->DeviceNodeProperty, sizeof h.DeviceNodeProperty);
  memcpy(h.DevicePortProperty, d->DevicePortProperty, sizeof h.DevicePortProperty);
  h.DeviceHandle = d->DeviceHandle;
  return h;
}

// Standard input replaced by a pipe the test writes keys into.
class KeyboardPipe {
 public:
  KeyboardPipe() {
    saved_ = dup(STDIN_FILENO);
    EXPECT_EQ(pipe(fds_), 0);
    dup2(fds_[0], STDIN_FILENO);
  }
  ~KeyboardPipe() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    close(fds_[0]);
    CloseWriter();
  }
  void Type(const std::string &keys) { EXPECT_EQ(write(fds_[1], keys.data(), keys.size()), ssize_t(keys.size())); }
  void CloseWriter() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int saved_ = -1;
  int fds_[2] = {-1, -1};
};

}  // namespace statstest
