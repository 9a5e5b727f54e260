// Target information of one target with many LUNs: the text block alone and
// the whole verb (resolver, text, document written to /dev/null), for 4096
// and 16384 LUNs. Both grow linearly with the LUN count.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "plugin/target/FCTargetInfoCmdsProcessor.h"
#include "plugin/target/TargetTreeWalk.h"
#include "tests/fixtures/adapter_tree.h"

namespace {

// Measures how the target information output scales with the LUN count, once as the bare text and
// once through the whole get verb. Both benchmarks build their host tree with MakeHost before the
// timed loop, so its construction is not counted. The verb benchmark also points the global
// adapter list at that tree, swaps standard output around each run, and puts both back afterwards.
struct Host {
  fixtures::AdapterTree tree;
  CoreProtocolEntry *port = nullptr;
  SDMTarget *target = nullptr;
};

std::unique_ptr<Host> MakeHost(int luns) {
  auto h = std::make_unique<Host>();
  h->port = h->tree.AddFunction(h->tree.AddPort(h->tree.AddAdapter("HX6422", "ZSB001"), 1), 0x00);
  h->target = h->tree.AddTarget(h->port, 0x01, {});
  // Eight more targets, ids 2 to 9, share the port, so the measured one is one of nine.
  for (int other = 2; other < 10; ++other) h->tree.AddTarget(h->port, static_cast<uint8_t>(other), {0});
  for (int n = 0; n < luns; ++n) h->tree.AddLun(h->target, static_cast<uint16_t>(n));
  return h;
}

void BM_TargetInfoText(benchmark::State &state) {
  auto h = MakeHost(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(TargetInfoText(h->port, h->target));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TargetInfoText)->Arg(4096)->Arg(16384)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

void BM_TargetInfoGetCli(benchmark::State &state) {
  auto h = MakeHost(static_cast<int>(state.range(0)));
  CoreAdapterEntryList *saved = gpAdapterList;
  gpAdapterList = h->tree.list();
  FCTargetInfoCmdsProcessor info(nullptr, "info", "-v", "", 0, 0);
  CmdWords words = {targetwalk::TargetIdentifier(h->port, h->target)};
  // Empties the buffer first; text still pending here would otherwise end up in /dev/null.
  fflush(stdout);
  const int kept = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  for (auto _ : state) {
    dup2(null, STDOUT_FILENO);
    benchmark::DoNotOptimize(info.CmdGetCommon(words, OUTPUT_TEXT));
    // Must run while descriptor 1 still points to /dev/null, or buffered verb output would appear
    // on the restored output.
    fflush(stdout);
    dup2(kept, STDOUT_FILENO);
  }
  close(null);
  close(kept);
  // The tree is destroyed when this function returns, so the global must not keep pointing at its
  // list.
  gpAdapterList = saved;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TargetInfoGetCli)->Arg(4096)->Arg(16384)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
