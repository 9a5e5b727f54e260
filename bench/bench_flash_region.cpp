// Whole-region transfers of a 32 MiB flash region through the primitives and
// the stand-in: one read, one write (and its atomic store) per iteration.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flash/FlashRegion.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

constexpr uint32_t kRegion = 0x01;
constexpr uint32_t kSize = 32u << 20;

// A simulated host of one adapter whose firmware region holds 32 MiB, in a
// private state directory.
SDMDevice *Device() {
  static SDMDevice device;
  static bool ready = [] {
    char tmpl[] = "/tmp/bench-flash-XXXXXX";
    static std::string dir = mkdtemp(tmpl);
    std::atexit([] { std::filesystem::remove_all(dir); });
    std::ofstream(dir + "/fleet.conf") << "[adapter A]\ndevice = 0x2532\nflash_layout = 0x01:0x2000000\n";
    setenv("ZARUDEVO_STATE", (dir + "/state").c_str(), 1);
    setenv("ZARUDEVO_FLEET", (dir + "/fleet.conf").c_str(), 1);
    uint32_t h = 0;
    if (SDOpenDevice(0, &h) != 0) return false;
    device.DeviceHandle = h;
    return true;
  }();
  return ready ? &device : nullptr;
}

void BM_ReadRegion32MiB(benchmark::State &state) {
  SDMDevice *d = Device();
  std::vector<uint8_t> buf(kSize);
  uint32_t size = 0;
  if (!d || GetOptionROMRegionData(d, buf.data(), kSize, kRegion, &size) != 0) {
    state.SkipWithError("no simulated region");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(GetOptionROMRegionData(d, buf.data(), kSize, kRegion, &size));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_ReadRegion32MiB)->Unit(benchmark::kMillisecond);

void BM_WriteRegion32MiB(benchmark::State &state) {
  SDMDevice *d = Device();
  std::vector<uint8_t> buf(kSize, 0x5A);
  if (!d) {
    state.SkipWithError("no simulated region");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(AppUpdateOptionRomEx2(d, buf.data(), kRegion, kSize, 1));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_WriteRegion32MiB)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
