// FC ping of one target of the simulated host: 1000 and 10000 INQUIRY
// commands (one adapter library call each, no waiting). The cost grows
// linearly with the count.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/SdmDevice.h"
#include "diag/DiagSettings.h"
#include "diag/FcPing.h"

namespace {

// Times a ping of one simulated target and fits the time against the number of commands. Port()
// writes a fleet file with a single target, sets the environment, runs the discovery calls in
// order and keeps the head of the resulting device list for later runs.
SDMDevice *Port() {
  static SDMDevice *port = nullptr;
  if (port) return port;
  char tmpl[] = "/tmp/bench-fcping-XXXXXX";
  static std::string dir = mkdtemp(tmpl);
  std::atexit([] { std::filesystem::remove_all(dir); });
  std::ofstream(dir + "/fleet.conf") << "[adapter A]\n[port A/0]\n[target A/0/0]\nwwpn = 500a1d0000000001\n"
                                        "lun_count = 1\n";
  setenv("ZARUDEVO_STATE", (dir + "/state").c_str(), 1);
  setenv("ZARUDEVO_FLEET", (dir + "/fleet.conf").c_str(), 1);
  InitDeviceList();
  CoreInitializeDevices();
  BuildPADMDevices();
  SDMDeviceList *list = GetMyDeviceList();
  port = list ? list->head : nullptr;
  return port;
}

void BM_FcPing(benchmark::State &state) {
  SDMDevice *port = Port();
  if (!port) {
    state.SkipWithError("no simulated port");
    return;
  }
  for (auto _ : state) {
    char text[256];
    int ms = 0;
    // Set again before each ping, so every pass starts from the same state whatever the last one
    // left behind.
    g_DiagState = 2;
    // The port name is the wwpn written to the fleet file; the two must be changed together.
    if (DiagnosticsFCPing(port, "500a1d0000000001", static_cast<int>(state.range(0)), 1, &ms, text, sizeof text) != 0)
      state.SkipWithError("ping failed");
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FcPing)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
