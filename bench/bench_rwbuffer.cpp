// One read/write buffer pass on the simulated host: a port with 16 or 64
// targets, 100 iterations each (two SCSI commands per iteration and two
// link counter reads per target). The cost grows linearly with the targets.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/SdmDevice.h"
#include "diag/RWBufferTest.h"

namespace {

// Times a read/write buffer test against the number of targets on a newly discovered host. Port()
// shares one temporary directory between runs but gives each target count its own fleet file and
// state directory. It drops the previous device lists before discovery, so a run with 64 targets
// does not start from the list of 16.
SDMDevice *Port(int targets) {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/bench-rwbuffer-XXXXXX";
    dir = mkdtemp(tmpl);
    std::atexit([] { std::filesystem::remove_all(dir); });
  }
  std::string fleet = "[adapter A]\n[port A/0]\n";
  for (int t = 0; t < targets; ++t) fleet += "[target A/0/" + std::to_string(t) + "]\n";
  const std::string name = dir + "/fleet-" + std::to_string(targets) + ".conf";
  std::ofstream(name) << fleet;
  setenv("ZARUDEVO_STATE", (dir + "/state-" + std::to_string(targets)).c_str(), 1);
  setenv("ZARUDEVO_FLEET", name.c_str(), 1);
  RemoveAllDevicesFromDeviceList();
  FreeMyDeviceList(1);
  InitDeviceList();
  CoreInitializeDevices();
  BuildPADMDevices();
  SDMDeviceList *list = GetMyDeviceList();
  return list ? list->head : nullptr;
}

void BM_ReadWriteBufferPass(benchmark::State &state) {
  SDMDevice *port = Port(static_cast<int>(state.range(0)));
  // A port with fewer targets than asked for would distort the linear fit, so the count is checked
  // first.
  if (!port || port->TargetList.count != state.range(0)) {
    state.SkipWithError("no simulated port with its targets");
    return;
  }
  for (auto _ : state) {
    // The table is cleared and filled anew for each pass, so nothing carries over from the last.
    DiagTable t;
    memset(&t, 0, sizeof t);
    t.TestCount = 100;
    t.DataSize = 128;
    t.DataPatternKind = 5;
    g_DiagState = 2;
    benchmark::DoNotOptimize(DiagnosticsReadWriteBufferTest(port, &t));
    // Freed inside the loop, so its cost is timed and the list does not build up over the passes.
    FreeDiagRWBufferList();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadWriteBufferPass)->Arg(16)->Arg(64)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
