// Validation cost of a large multiboot image file: the package header, the
// image layout table with its bounds and checksum, the firmware component's
// word checksum and the boot code chain; and the word sum alone.
#include <benchmark/benchmark.h>

#include "flash/FlashChecksum.h"
#include "flash/ImageLayoutTable.h"
#include "flash/PciRom.h"
#include "flash/PldmHeader.h"
#include "tests/fixtures/flash_images.h"

namespace {

using hbatest::flash::Bytes;

const Bytes &Image32MiB() {
  static const Bytes file = [] {
    hbatest::flash::IltSpec spec = hbatest::flash::TypicalIltSpec(32u * 1024 * 1024 - 64 * 1024);
    return hbatest::flash::WrapInPldmPackage(hbatest::flash::BuildMultibootImage(spec));
  }();
  return file;
}

// One validation of the whole file; returns 0 when it is accepted.
int ValidateFile(const Bytes &file) {
  uint32_t offset = 0, length = 0;
  if (CoreLocatePLDMFlashImage(file.data(), static_cast<uint32_t>(file.size()), &offset, &length)) return 1;
  const uint8_t *image = file.data() + offset;
  const ILT_Header_t *t = reinterpret_cast<const ILT_Header_t *>(image);
  if (ILT_ValidateImageBounds(t, length) != 0 || !ILT_IsTableChecksumValid(t)) return 2;
  for (uint16_t i = 0; i + 1 < ILT_Header_GetNumOfRegionEntries(t); ++i) {
    const ILT_Region_t *r = ILT_Region_GetRegionByIndex(t, i);
    const uint8_t *c = image + HLPR_GetDoubleWord(r->offsetLow, r->offsetHigh);
    uint32_t len = HLPR_GetDoubleWord(r->sizeLow, r->sizeHigh);
    if (r->regionType == 0x01 && HLPR_Sum32(c, len / 4) != 0) return 3;
    if (r->regionType == 0x07 && !ValidateFCoEPciHeaders(c, len, 0x2532)) return 4;
  }
  return 0;
}

void BM_ValidateMultibootImage32MiB(benchmark::State &state) {
  const Bytes &file = Image32MiB();
  if (ValidateFile(file) != 0) {
    state.SkipWithError("the built image does not validate");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ValidateFile(file));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_ValidateMultibootImage32MiB)->Unit(benchmark::kMillisecond);

void BM_Sum32(benchmark::State &state) {
  const Bytes &file = Image32MiB();
  const uint32_t words = static_cast<uint32_t>(state.range(0) / 4);
  for (auto _ : state) benchmark::DoNotOptimize(HLPR_Sum32(file.data(), words));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sum32)->Arg(64 << 10)->Arg(32 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
