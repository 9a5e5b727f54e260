// Test support for the engine's output: the lines its print sink receives,
// and a small simulated host whose port records the displays are run on.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/CoreConsole.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/SdmDevice.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/host_state.h"
#include "tests/support/sandbox.h"

namespace clitest {

inline std::vector<std::string> &Lines() {
  static std::vector<std::string> lines;
  return lines;
}

// Collects the print sink's lines; both XML format flags start clear.
struct SinkTest : ::testing::Test {
  void SetUp() override {
    Lines().clear();
    bXmlOutPut = bXmlOutPut2 = 0;
    CoreSetPrintSink([](const char *line) { Lines().emplace_back(line); });
  }
  void TearDown() override {
    CoreSetPrintSink(nullptr);
    bXmlOutPut = bXmlOutPut2 = 0;
  }
  static std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(Lines());
    return out;
  }
  static std::string Document(const std::vector<std::string> &lines) {
    std::string doc;
    for (const std::string &l : lines) doc += l + "\n";
    return doc;
  }
};

// Discovers the simulated host described by the fleet text and builds the
// local device list from it.
class SimulatedHost {
 public:
  SimulatedHost(const std::string &name, const std::string &fleet) {
    dir_ = std::string(HBA_SANDBOX_WORK) + "/cli-" + name;
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_});
    std::ofstream(dir_ + "/fleet.conf", std::ios::trunc) << fleet;
    setenv("ZARUDEVO_STATE", (dir_ + "/state").c_str(), 1);
    setenv("ZARUDEVO_FLEET", (dir_ + "/fleet.conf").c_str(), 1);
    zarudevo::testhooks::resetProcessState();
    SetDisplayMode(1);  // no console echo of the discovery's log
    InitDeviceList();
    FreeMyDeviceList(1);
    CoreInitializeDevices();
    BuildPADMDevices();
  }
  ~SimulatedHost() {
    FreeMyDeviceList(1);
    RemoveAllDevicesFromDeviceList();
    unsetenv("ZARUDEVO_FLEET");
    unsetenv("ZARUDEVO_STATE");
    zarudevo::testhooks::resetProcessState();
    SetDisplayMode(0);
  }
  static SDMDevice *Port(size_t i) {
    SDMDevice *d = GetMyDeviceList()->head;
    while (d && i--) d = d->next;
    return d;
  }
  static SDMTarget *Target(SDMDevice *d, size_t i) {
    SDMTarget *t = d ? d->TargetList.head : nullptr;
    while (t && i--) t = t->next;
    return t;
  }

 private:
  std::string dir_;
};

}  // namespace clitest

namespace clitest {

// Adapter A: a SUN-branded board (its model gains "-S") with two ports, an
// FCP and an NVMe target on the first. Adapter B: a model holding markup
// characters, a physical port and a virtual one. Adapter C: an FCoE function.
inline const char kSmallHost[] = R"(
[adapter A]
subsystem = 0x0106
serial = ZS-A
[port A/0]
[target A/0/0]
wwpn = 50:00:00:00:00:00:00:01
[target A/0/1]
wwpn = 50:00:00:00:00:00:00:02
type = nvme
[port A/1]
[adapter B]
model = Q&A<2>
serial = zs-b
[port B/0]
[port B/1]
kind = npiv
[adapter C]
kind = fcoe
serial = ZS-C
[port C/0]
)";

// A test suite sharing one discovery of kSmallHost.
template <typename Tag>
struct SmallHostSuite : SinkTest {
  static void SetUpTestSuite() { host() = new SimulatedHost(Tag::kName, kSmallHost); }
  static void TearDownTestSuite() {
    delete host();
    host() = nullptr;
  }
  static SimulatedHost *&host() {
    static SimulatedHost *h = nullptr;
    return h;
  }
};

// A port of the device database by the last byte of its WWPN's adapter and
// port bytes (21:00:00:1d:7a:<adapter>:00:<port>).
inline SDMDevice *DatabasePort(uint8_t adapter, uint8_t port) {
  for (SDMDevice *d = GetDeviceList()->head; d; d = d->next)
    if (sdm::Wwpn(d)[5] == adapter && sdm::Wwpn(d)[7] == port) return d;
  return nullptr;
}

}  // namespace clitest
