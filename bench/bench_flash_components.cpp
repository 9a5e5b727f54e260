// Component validation of a 32 MiB Dovo multiboot image: one walk over its
// region entries, each component checked in place.
#include <benchmark/benchmark.h>

#include "flash/FcImageComponents.h"
#include "tests/fixtures/multiboot_components.h"

namespace {

using hbatest::flash::Bytes;

const Bytes &DovoImage32MiB() {
  static const Bytes image = [] {
    hbatest::flash::IltSpec spec = hbatest::flash::ComponentFamilySpec(hbatest::flash::ComponentFamily::kDovo);
    // The firmware carries the bulk of the image; the signature region covers
    // 1 MiB of words.
    for (hbatest::flash::IltRegionSpec &r : spec.regions) {
      if (r.regionType == 0x01) r.payload.resize(31u * 1024 * 1024, 0x5A);
      if (r.regionType == 0x9E) {
        const uint8_t v[3] = {1, 2, 3};
        r.payload = hbatest::flash::BuildSignatureRegion(v, 1024 * 1024);
      }
    }
    return hbatest::flash::BuildMultibootImage(spec);
  }();
  return image;
}

void BM_ValidateDovoComponents32MiB(benchmark::State &state) {
  const Bytes &image = DovoImage32MiB();
  SubSystemInfo info{};
  info.DeviceId = 0x2261;
  SFlashComponentsVersion rec{};
  const uint32_t n = static_cast<uint32_t>(image.size());
  if (ValidateDovoImageComponents(image.data(), 0, 1, &rec, &info, n) != 13) {
    state.SkipWithError("the built image does not validate");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ValidateDovoImageComponents(image.data(), 0, 1, &rec, &info, n));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}
BENCHMARK(BM_ValidateDovoComponents32MiB)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
