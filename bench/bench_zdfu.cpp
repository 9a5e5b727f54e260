// Card-type lookup of the flash-update library over an image layout table
// with many card-type lists: the walk steps from list to list once, so the
// cost grows with the number of entries.
#include <benchmark/benchmark.h>

#include <cstring>

#include "cnaflash/zdfu/ZdfuLayoutTable.h"
#include "tests/fixtures/flash_images.h"

namespace {

using hbatest::flash::Bytes;
using hbatest::flash::Put16;

// A table of one region entry and `lists` card-type lists of 1024 entries;
// only the last entry of the last list names the adapter.
Bytes CardListTable(int lists) {
  const size_t entries = 1024;
  Bytes b(32 * 3 + 8 + static_cast<size_t>(lists) * (8 + 8 * entries), 0);
  memcpy(&b[0], "ZILT", 4);
  Put16(b, 10, 2);
  size_t at = 32 * 3;
  Put16(b, at, static_cast<uint16_t>(lists));
  at += 8;
  for (int l = 0; l < lists; ++l) {
    Put16(b, at, static_cast<uint16_t>(l + 1));
    Put16(b, at + 2, static_cast<uint16_t>(entries));
    at += 8;
    for (size_t e = 0; e < entries; ++e, at += 8) {
      bool last = l + 1 == lists && e + 1 == entries;
      Put16(b, at, 0x1D7A);
      Put16(b, at + 2, 0x8021);
      Put16(b, at + 4, 0x1D7A);
      Put16(b, at + 6, last ? 0x0150 : 0x0999);
    }
  }
  return b;
}

void BM_CardTypeLookup(benchmark::State &state) {
  const int lists = static_cast<int>(state.range(0));
  const Bytes table = CardListTable(lists);
  if (zdfuILT_CardTypeList_GetMyCardTypeFromCardList(table.data(), table.size(), 0x8021, 0x0150, 0x1D7A) != lists) {
    state.SkipWithError("the adapter's list is not found");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(
        zdfuILT_CardTypeList_GetMyCardTypeFromCardList(table.data(), table.size(), 0x8021, 0x0150, 0x1D7A));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * lists * 1024);
}
BENCHMARK(BM_CardTypeLookup)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
