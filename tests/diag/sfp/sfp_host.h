// A suite sharing one simulated host, with its ports found by adapter
// serial number ("SN-<name>") and port index.
#pragma once

#include <string>

#include "core/PortIdentity.h"
#include "tests/cli/cli_fixture.h"

namespace sfptest {

template <typename Tag>
class HostSuite : public clitest::SinkTest {
 protected:
  static void SetUpTestSuite() { host() = new clitest::SimulatedHost(Tag::kName, Tag::Fleet()); }
  static void TearDownTestSuite() {
    delete host();
    host() = nullptr;
  }
  static clitest::SimulatedHost *&host() {
    static clitest::SimulatedHost *h = nullptr;
    return h;
  }
  // Port `index` of the adapter; `virtualPort` picks its virtual port.
  static SDMDevice *Port(const std::string &name, uint32_t index, bool virtualPort = false) {
    char serial[32];
    for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
      GetAdapterSerialNo(d, serial);
      if (serial != "SN-" + name) continue;
      if (virtualPort ? isVirtualPortHBA(d) != 0 : GetPortIndex(d) == index + 1) return d;
    }
    ADD_FAILURE() << name << "/" << index;
    return nullptr;
  }
};

}  // namespace sfptest
