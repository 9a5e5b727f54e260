// CRC-32 of the library against zlib's over a 32 MiB buffer. zlib is loaded
// at run time: the library exports a crc32 of its own.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdint>
#include <vector>

#include "zduapi/src/zduapi.h"

namespace {

// Three timing loops share one buffer of pseudo-random bytes, so their byte rates can be compared
// directly. The buffer is built on the first call, ahead of the timing loop, and later calls
// return the same vector. Each loop hands its result to DoNotOptimize, which keeps the compiler
// from dropping the call.
const std::vector<uint8_t> &Buffer() {
  static std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(32u << 20);
    uint32_t x = 0x12345678;
    for (auto &b : d) {
      // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same bytes in every
      // run.
      x = x * 1103515245u + 12345u;
      // The top byte is taken because the low bits of such a generator repeat after short periods.
      b = static_cast<uint8_t>(x >> 24);
    }
    return d;
  }();
  return data;
}

void BM_LibraryCrc32(benchmark::State &state) {
  const auto &d = Buffer();
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0, d.data(), d.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.size()));
}
BENCHMARK(BM_LibraryCrc32)->Unit(benchmark::kMillisecond);

void BM_ZduapiCrc(benchmark::State &state) {
  const auto &d = Buffer();
  for (auto _ : state) benchmark::DoNotOptimize(zduapi_crc(d.data(), static_cast<uint32_t>(d.size())));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.size()));
}
BENCHMARK(BM_ZduapiCrc)->Unit(benchmark::kMillisecond);

using ZlibCrc = unsigned long (*)(unsigned long, const unsigned char *, unsigned int);

void BM_ZlibCrc32(benchmark::State &state) {
  // RTLD_LOCAL keeps zlib's crc32 out of global symbol lookup, so it is reached only through
  // dlsym.
  void *z = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
  ZlibCrc fn = z ? reinterpret_cast<ZlibCrc>(dlsym(z, "crc32")) : nullptr;
  if (!fn) {
    state.SkipWithError("zlib not available");
    return;
  }
  const auto &d = Buffer();
  for (auto _ : state) benchmark::DoNotOptimize(fn(0, d.data(), static_cast<unsigned int>(d.size())));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.size()));
}
BENCHMARK(BM_ZlibCrc32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
