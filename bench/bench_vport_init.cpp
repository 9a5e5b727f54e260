// Initialisation of hosts whose two physical ports carry virtual ports:
// discovery of every port and the adapter list with its virtual-port slots.
// Its cost should grow linearly with the number of ports. Discovery opens
// the instances 0 to 30, so the largest host has 30 ports.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/SdmDevice.h"
#include "platform/zarudevo/host_state.h"

namespace {

std::string Fleet(int perPort, const char *driver) {
  std::string f;
  char line[160];
  for (int a = 0; a < 1; a++) {
    snprintf(line, sizeof line, "[adapter A%d]\ndevice = 0x2261\ndriver_version = %s\n", a, driver);
    f += line;
    for (int p = 0; p < 2; p++) {
      snprintf(line, sizeof line, "[port A%d/%d]\n", a, p);
      f += line;
    }
    for (int p = 0; p < 2; p++)
      for (int v = 0; v < perPort; v++) {
        snprintf(line, sizeof line,
                 "[port A%d/%d]\nkind = npiv\nparent = %d\nwwpn = 21:%02x:00:1d:7a:%02x:00:%02x\n", a,
                 2 + p * perPort + v, p, 4 + v, a + 1, p);
        f += line;
      }
  }
  return f;
}

void Initialise(benchmark::State &state, const char *driver) {
  const int perPort = static_cast<int>(state.range(0));
  const std::string dir = "bench-vport-" + std::to_string(perPort) + driver;
  std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
  if (system(cmd.c_str()) != 0) state.SkipWithError("no state directory");
  std::ofstream(dir + "/fleet.conf") << Fleet(perPort, driver);
  setenv("ZARUDEVO_STATE", (dir + "/state").c_str(), 1);
  setenv("ZARUDEVO_FLEET", (dir + "/fleet.conf").c_str(), 1);
  zarudevo::testhooks::resetProcessState();
  for (auto _ : state) {
    InitDeviceList();
    CoreInitializeDevices();
    BuildPADMDevices();
    benchmark::DoNotOptimize(GetMyDeviceList()->count);
    FreeMyDeviceList(1);
    RemoveAllDevicesFromDeviceList();
  }
  state.counters["ports"] = 2 + 2 * perPort;
}

void BM_InitVmwareDriver(benchmark::State &state) { Initialise(state, "10.02.00.0-1vmw"); }
void BM_InitOtherDriver(benchmark::State &state) { Initialise(state, "10.02.00.0-k"); }

}  // namespace

BENCHMARK(BM_InitVmwareDriver)->Arg(1)->Arg(3)->Arg(7)->Arg(14)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitOtherDriver)->Arg(1)->Arg(3)->Arg(7)->Arg(14)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
