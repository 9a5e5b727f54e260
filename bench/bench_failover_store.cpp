// The in-memory work of saving one port's persistent data: the targets
// merged into the port's slot, the device indexes of all 32 slots of 256
// targets checked, and the load-balancing entries put back into the encoded
// text. The entries run from 1,024 to 8,192 to show the cost is linear in
// them (the files themselves are written by the store and not measured).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "targets/LbType.h"
#include "targets/OldOptionStore.h"
#include "targets/PersistFront.h"
#include "targets/StoreValidate.h"

namespace {

void Fill(FoStoreSlot *slots) {
  for (uint32_t s = 0; s < kFoSlots; ++s) {
    slots[s].PortName[0] = 0x21;
    slots[s].PortName[7] = static_cast<uint8_t>(s + 1);
    FoPortSummaryList &l = *slots[s].PortSummary;
    l.EntryCount = kFoEntries;
    for (uint32_t t = 0; t < kFoEntries; ++t) {
      FoPortSummaryEntry &e = l.Entry[t];
      e.NodeName[0] = 0x20;
      e.NodeName[6] = static_cast<uint8_t>(t);
      e.PortName[0] = 0x50;
      e.PortName[5] = static_cast<uint8_t>(s);
      e.PortName[6] = static_cast<uint8_t>(t);
      e.Control = 0;
      e.DeviceIndex = static_cast<uint8_t>(s);
    }
  }
}

void BM_SaveTargets(benchmark::State &state) {
  FoSlotTable table;
  Fill(table.slots());
  FoPortSummaryList user = *table.slots()[0].PortSummary;
  for (auto _ : state) {
    update_new_targets_from_user(table.slots()[0].PortSummary, &user);
    zdapi_validate_portsummary_data(table.slots());
  }
}
BENCHMARK(BM_SaveTargets)->Unit(benchmark::kMillisecond);

void BM_LoadBalancingPass(benchmark::State &state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::string text;
  std::vector<fo_lb::Entry> entries(n);
  char buf[96];
  for (size_t i = 0; i < n; ++i) {
    fo_lb::Entry &e = entries[i];
    memset(e.name, 0, 8);
    e.name[0] = 0x50;
    e.name[5] = static_cast<uint8_t>(i >> 8);
    e.name[6] = static_cast<uint8_t>(i);
    e.type = 1 + static_cast<uint32_t>(i % 32);
    snprintf(buf, sizeof buf, "scsi-zda%zu-tgt-%zu-di-0-control=10\\;", i % 32, i % 256);
    text += buf;
  }
  text += "\n";
  for (auto _ : state) {
    std::string t = text;
    benchmark::DoNotOptimize(fo_lb::Apply(t, entries));
  }
  state.SetComplexityN(static_cast<int64_t>(n));
}
BENCHMARK(BM_LoadBalancingPass)->RangeMultiplier(2)->Range(1024, 8192)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
