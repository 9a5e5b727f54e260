// Supported-adapter query of the flash-update library: the series-text
// search over a large image and the collection of many card-type entries
// (a set finds repeats, the list grows geometrically) are both linear.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "cnaflash/zdfu/ZdfuImageQueries.h"
#include "tests/fixtures/flash_images.h"

namespace {

using hbatest::flash::Bytes;
using hbatest::flash::Put16;

void Query(benchmark::State &state, const Bytes &image, uint32_t expected) {
  for (auto _ : state) {
    SupportedAdapterId *list = nullptr;
    uint32_t count = 0;
    char *chips = nullptr;
    zdfuGetFirmwareImageSupportedAdaptersV3(&list, &count, &chips, image.data(), static_cast<uint32_t>(image.size()));
    if (count != expected) state.SkipWithError("unexpected adapter count");
    free(list);
    free(chips);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}

// An image of MiB bytes with a layout table of one adapter at its start.
void BM_SeriesTextSearch(benchmark::State &state) {
  Bytes b(static_cast<size_t>(state.range(0)) << 20, 'V');
  memset(b.data(), 0, 32 * 3 + 16 + 8);
  memcpy(&b[0], "ZILT", 4);
  Put16(b, 10, 2);
  Put16(b, 32 * 3, 1);
  Put16(b, 32 * 3 + 8 + 2, 1);
  Put16(b, 32 * 3 + 16 + 2, 0x8021);
  Query(state, b, 1);
}
BENCHMARK(BM_SeriesTextSearch)->Arg(8)->Arg(16)->Arg(32);

// Lists of 1024 distinct entries each.
void BM_CardEntries(benchmark::State &state) {
  const int entries = static_cast<int>(state.range(0));
  const int lists = (entries + 1023) / 1024;
  Bytes b(32 * 3 + 8 + static_cast<size_t>(lists) * 8 + static_cast<size_t>(entries) * 8, 0);
  memcpy(&b[0], "ZILT", 4);
  Put16(b, 10, 2);
  size_t at = 32 * 3;
  Put16(b, at, static_cast<uint16_t>(lists));
  at += 8;
  for (int l = 0, e = 0; l < lists; ++l) {
    int n = entries - e < 1024 ? entries - e : 1024;
    Put16(b, at, static_cast<uint16_t>(l + 1));
    Put16(b, at + 2, static_cast<uint16_t>(n));
    at += 8;
    for (int i = 0; i < n; ++i, ++e, at += 8) {
      Put16(b, at, 0x1D7A);
      Put16(b, at + 2, 0x8021);
      Put16(b, at + 4, 0x1D7A);
      Put16(b, at + 6, static_cast<uint16_t>(e));
    }
  }
  Query(state, b, static_cast<uint32_t>(entries));
}
BENCHMARK(BM_CardEntries)->Arg(1024)->Arg(2048)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
