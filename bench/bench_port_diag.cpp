// The loopback and FC echo commands with 1,000 and 10,000 library calls on
// one simulated port: each call is one redirection of standard output and
// one result copy, so the cost per call stays the same.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "plugin/port/PhysicalPortFCEchoCmdsProcessor.h"
#include "plugin/port/PhysicalPortLoopbackCmdsProcessor.h"
#include "plugin/runtime/LibraryOutput.h"
#include "zduapi/src/zduapi.h"

namespace {

// Runs two diagnostic command processors through CmdRunCommon on one simulated port, with the
// number of calls as the variable. Host() prepares the environment and initialises the library
// once, and Run() is the shared harness that silences standard output, times the command and
// restores the stream. Each benchmark supplies only the processor type and its argument words.
const char kPort[] = "FC_21:00:00:1d:7a:01:00:00";

bool Host() {
  // Three states: -1 is not tried yet, 0 failed, 1 ready. A failure is remembered, so the library
  // is initialised at most once.
  static int ready = -1;
  if (ready >= 0) return ready == 1;
  char tmpl[] = "/tmp/bench-port-diag-XXXXXX";
  static std::string dir = mkdtemp(tmpl);
  std::atexit([] { std::filesystem::remove_all(dir); });
  std::ofstream(dir + "/fleet.conf") << "[adapter A]\n[port A/0]\n[target A/0/0]\n";
  setenv("ZARUDEVO_STATE", (dir + "/state").c_str(), 1);
  setenv("ZARUDEVO_FLEET", (dir + "/fleet.conf").c_str(), 1);
  LibraryOutputRedirect::SetPath(dir + "/output.log");
  ready = ZDUAPI_Initialize(0, nullptr) == 0 ? 1 : 0;
  return ready == 1;
}

template <typename Namespace>
void Run(benchmark::State &state, CmdWords words) {
  if (!Host()) {
    state.SkipWithError("no simulated host");
    return;
  }
  Namespace ns(nullptr, "diag", "-s", "", 0, 0);
  // The command's documents go nowhere while it runs.
  fflush(stdout);
  // The duplicate keeps the original standard output open while descriptor 1 points to /dev/null.
  const int saved = dup(STDOUT_FILENO), null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  for (auto _ : state) {
    // A fresh copy per pass keeps any change to the words from reaching the next one; its small
    // cost is part of the timing.
    CmdWords w = words;
    benchmark::DoNotOptimize(ns.CmdRunCommon(w, OUTPUT_TEXT));
  }
  // Flushed before the descriptor is restored, or text still buffered would appear on the real
  // output.
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(null);
  state.SetComplexityN(state.range(0));
}

void BM_LoopbackCalls(benchmark::State &state) {
  // The third word carries the call count, 1000 or 10000.
  Run<PhysicalPortLoopbackCmdsProcessor>(
      state, {kPort, "1", std::to_string(state.range(0)), "8", "Ignore", "External", "CRPAT"});
}
BENCHMARK(BM_LoopbackCalls)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_EchoCalls(benchmark::State &state) {
  Run<PhysicalPortFCEchoCmdsProcessor>(state,
                                       {kPort, "50:0a:1d:00:01:00:00:00", std::to_string(state.range(0)), "false"});
}
BENCHMARK(BM_EchoCalls)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
