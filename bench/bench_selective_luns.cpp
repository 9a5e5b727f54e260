// The selective-LUN element of one port whose targets carry 256 LUNs each:
// the driver's mask data read once per target and each target's LUN list
// walked once. Its cost should grow linearly with targets x LUNs (16 to 64
// targets, up to 16,384 LUNs). BM_SelectiveLuns runs the whole element on a
// simulated host (outside the test sandbox the persistent store holds no
// masks, so it measures the reads per target); BM_MaskWalk the walk of
// fully enabled mask data of every target.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/CoreConsole.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/SdmDevice.h"
#include "platform/zarudevo/host_state.h"
#include "targets/FoRecords.h"
#include "targets/XmlBinding.h"

namespace {

constexpr int kLunsPerTarget = 256;

std::string Fleet(int targets) {
  std::string f = "[adapter A]\n[port A/0]\n";
  char line[160];
  for (int t = 0; t < targets; ++t) {
    snprintf(line, sizeof line, "[target A/0/%d]\nwwpn = 50:00:00:00:00:00:%02x:%02x\nlun_count = %d\n", t, t >> 8,
             t & 0xFF, kLunsPerTarget);
    f += line;
  }
  return f;
}

void BM_SelectiveLuns(benchmark::State &state) {
  const int targets = static_cast<int>(state.range(0));
  const std::string dir = "bench-selective-luns-" + std::to_string(targets);
  std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
  if (system(cmd.c_str()) != 0) state.SkipWithError("no state directory");
  std::ofstream(dir + "/fleet.conf") << Fleet(targets);
  setenv("ZARUDEVO_STATE", (dir + "/state").c_str(), 1);
  setenv("ZARUDEVO_FLEET", (dir + "/fleet.conf").c_str(), 1);
  zarudevo::testhooks::resetProcessState();
  InitDeviceList();
  CoreInitializeDevices();
  BuildPADMDevices();
  CoreSetPrintSink([](const char *) {});
  SDMDevice *port = GetMyDeviceList()->head;
  if (!port || port->TargetList.count != static_cast<uint32_t>(targets)) state.SkipWithError("host not discovered");
  for (auto _ : state) {
    if (!port) break;
    benchmark::DoNotOptimize(XML_EmitSelectiveLuns(port, nullptr, 0, 0, 1));
  }
  CoreSetPrintSink(nullptr);
  FreeMyDeviceList(1);
  RemoveAllDevicesFromDeviceList();
  state.SetComplexityN(static_cast<int64_t>(targets) * kLunsPerTarget);
}
BENCHMARK(BM_SelectiveLuns)->RangeMultiplier(2)->Range(16, 64)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_MaskWalk(benchmark::State &state) {
  const int targets = static_cast<int>(state.range(0));
  std::vector<SDMTarget> records(targets);
  std::vector<SDMLun> luns(static_cast<size_t>(targets) * kLunsPerTarget);
  auto data = std::make_unique<FoLunDataList>();
  data->EntryCount = static_cast<uint16_t>(targets);
  for (int t = 0; t < targets; ++t) {
    SDMTarget &r = records[t];
    r.DiscTargetProperty[8] = 0x50;
    r.DiscTargetProperty[15] = static_cast<uint8_t>(t);
    FoLunDataEntry &e = data->Entry[t];
    memcpy(e.NodeName, r.DiscTargetProperty, 8);
    memcpy(e.PortName, r.DiscTargetProperty + 8, 8);
    memset(e.Lun, 0x80, sizeof e.Lun);
    for (int l = 0; l < kLunsPerTarget; ++l) {
      SDMLun &lun = luns[static_cast<size_t>(t) * kLunsPerTarget + l];
      lun.LunID = static_cast<uint16_t>(kLunsPerTarget - 1 - l);  // descending: the worst order for a search
      lun.next = l + 1 < kLunsPerTarget ? &lun + 1 : nullptr;
    }
    r.LunList = {kLunsPerTarget, &luns[static_cast<size_t>(t) * kLunsPerTarget], nullptr};
  }
  for (auto _ : state) {
    uint32_t enabled = 0;
    for (const SDMTarget &r : records)
      hbacore::ForTargetMaskedLuns(*data, &r, [&](const FoLunDataEntry &, uint32_t, bool on) { enabled += on; });
    benchmark::DoNotOptimize(enabled);
  }
  state.SetComplexityN(static_cast<int64_t>(targets) * kLunsPerTarget);
}
BENCHMARK(BM_MaskWalk)->RangeMultiplier(2)->Range(16, 64)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
