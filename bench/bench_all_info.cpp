// The XML all-information report of every port on the simulated host:
// 16 dual-port adapters, each port seeing 32 or 64 targets of 32 LUNs. The
// document goes to a sink that only counts its lines. The cost grows
// linearly with the targets and LUNs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/XmlAllInfo.h"
#include "core/CoreConsole.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "output/EngineServices.h"

namespace {

size_t gLines = 0;

void Discover(int targets) {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/bench-allinfo-XXXXXX";
    dir = mkdtemp(tmpl);
    std::atexit([] { std::filesystem::remove_all(dir); });
  }
  std::string fleet;
  for (int a = 0; a < 16; ++a) {
    char serial[16];
    snprintf(serial, sizeof serial, "ZSB32%05d", a);
    fleet += "[adapter a" + std::to_string(a) + "]\nserial = " + serial + "\nspeed = 32\n";
    for (int p = 0; p < 2; ++p) {
      const std::string port = "a" + std::to_string(a) + "/" + std::to_string(p);
      fleet += "[port " + port + "]\n";
      for (int t = 0; t < targets; ++t) fleet += "[target " + port + "/" + std::to_string(t) + "]\nlun_count = 32\n";
    }
  }
  const std::string name = dir + "/fleet-" + std::to_string(targets) + ".conf";
  std::ofstream(name) << fleet;
  setenv("ZARUDEVO_STATE", (dir + "/state-" + std::to_string(targets)).c_str(), 1);
  setenv("ZARUDEVO_FLEET", name.c_str(), 1);
  SetDisplayMode(1);
  RemoveAllDevicesFromDeviceList();
  FreeMyDeviceList(1);
  InitDeviceList();
  CoreInitializeDevices();
  BuildPADMDevices();
}

void BM_XmlAllInfo(benchmark::State &state) {
  const int targets = static_cast<int>(state.range(0));
  Discover(targets);
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    state.SkipWithError("no simulated host");
    return;
  }
  state.counters["ports"] = list->count;
  bXmlOutPut = 1;
  CoreSetPrintSink([](const char *) { ++gLines; });
  for (auto _ : state) XML_EmitAllInfo(nullptr, 1);
  CoreSetPrintSink(nullptr);
  state.counters["lines"] = static_cast<double>(gLines) / static_cast<double>(state.iterations());
  gLines = 0;
  state.SetComplexityN(targets);
}
BENCHMARK(BM_XmlAllInfo)->Arg(32)->Arg(64)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
