// Decoding and encoding of the driver option text. A text of 32 slots with
// 256 targets each does not fit the 300,000-byte buffer even with only the
// node, port and control tokens, so the text is the largest of that form
// that fits: 32 slots of 64 targets (about 270,000 bytes).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "targets/OldOptionStore.h"
#include "targets/OptionText.h"

namespace {

constexpr unsigned kTargets = 64;

std::vector<char> Text() {
  std::string t;
  char buf[128];
  for (unsigned s = 0; s < kFoSlots; ++s) {
    snprintf(buf, sizeof buf, "scsi-zda%u-adapter-port=21000000000000%02x\\;", s, s);
    t += buf;
    for (unsigned j = 0; j < kTargets; ++j) {
      snprintf(buf, sizeof buf, "scsi-zda%u-tgt-%u-di-0-node=2000000000%02x%04x\\;", s, j, s, j);
      t += buf;
      snprintf(buf, sizeof buf, "scsi-zda%u-tgt-%u-di-0-port=2100000000%02x%04x\\;", s, j, s, j);
      t += buf;
      snprintf(buf, sizeof buf, "scsi-zda%u-tgt-%u-di-0-control=10\\;", s, j);
      t += buf;
    }
  }
  t += "\n";
  std::vector<char> text(kFoOptionTextSize, 0);
  memcpy(text.data(), t.data(), t.size());
  return text;
}

void BM_DecodeOptionText(benchmark::State &state) {
  std::vector<char> text = Text();
  FoSlotTable table;
  for (auto _ : state) benchmark::DoNotOptimize(zdapi_get_data_from_line(text.data(), table.slots()));
}
BENCHMARK(BM_DecodeOptionText)->Unit(benchmark::kMillisecond);

void BM_EncodeOptionText(benchmark::State &state) {
  std::vector<char> text = Text();
  FoSlotTable table;
  if (zdapi_get_data_from_line(text.data(), table.slots()) != 0) state.SkipWithError("decode failed");
  std::vector<char> out(kFoOptionTextSize);
  for (auto _ : state) benchmark::DoNotOptimize(zdapi_set_data_to_line(table.slots(), out.data(), 1));
}
BENCHMARK(BM_EncodeOptionText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
