// Transceiver module firmware: checking a 16 MiB module image (header, CRC
// of the body in one pass, part number), and the hex text dump of 1 MiB.
// Both should grow linearly with the size (the Range argument).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "diag/SfpData.h"
#include "diag/SfpModuleFirmware.h"
#include "tests/fixtures/sfp_firmware.h"

namespace {

std::vector<uint8_t> Image(size_t bytes) {
  fixtures::SfpFirmwareImage image;
  image.body.resize(bytes - kSfpImageHeaderSize);
  uint32_t x = 0x2468ACE1;
  for (auto &b : image.body) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return image.bytes();
}

void BM_SfpImageCheck(benchmark::State &state) {
  const std::vector<uint8_t> image = Image(static_cast<size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(SfpFirmwareImageCheck(image.data(), image.size(), "KXLV318-240-E-ZP", 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SfpImageCheck)->Arg(1 << 20)->Arg(4 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void BM_SfpHexDump(benchmark::State &state) {
  const std::vector<uint8_t> data = Image(static_cast<size_t>(state.range(0)));
  // A named dump replaces a regular file (a device is refused).
  char dir[] = "/tmp/bench-sfp-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = std::string(dir) + "/dump.txt";
  for (auto _ : state)
    benchmark::DoNotOptimize(DoRawBinaryDump(data.data(), static_cast<uint32_t>(data.size()), path.c_str()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  unlink(path.c_str());
  rmdir(dir);
}
BENCHMARK(BM_SfpHexDump)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
