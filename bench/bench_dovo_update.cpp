// The Dovo family's online multiboot update of a 32 MiB image on the
// simulated adapter: file load and checks, the combined image, every region
// of the set not running written and read back, image status and memo block
// updated, activation. Waits are skipped through the sleep hook.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/OsLayer.h"
#include "core/SdmDevice.h"
#include "flash/DovoFlashUpdate.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"

namespace {

using namespace hbatest::flash;

// Sets up a simulated adapter and a matching image file once, then times repeated updates of that
// adapter from the file. Device() does the work in a static initialiser: it writes the board
// region and the fleet description, points the environment at them, opens the device and only then
// composes the image. The benchmark makes one untimed update to see that the image is accepted and
// repeats the same call in the timed loop. The directory, the open handle and the image size are
// kept for later entries into the benchmark.
constexpr uint16_t kDovoDevice = 0x2281;
constexpr uint32_t kRegionSize = 0x10000;
constexpr uint32_t kPaddedRegionSize = 0x700000;  // 7 MiB
// The two sets run in parallel: entry i of one is the partner of entry i of the other. The layout
// loop decides the size from kPrimary[i] alone, so 0x02 gets 0x700000 because its partner 0x01 is
// in kPadded. Both arrays must keep the 13 entries that loop counts.
const uint32_t kPrimary[] = {0x9E, 0x07, 0x11, 0xD2, 0xD1, 0xCF, 0x13, 0x101, 0xD3, 0x102, 0x103, 0xBA, 0x01};
const uint32_t kSecondary[] = {0x9F, 0x09, 0x0A, 0x105, 0xF1, 0x106, 0x107, 0x108, 0xF0, 0x109, 0x10A, 0x10B, 0x02};
// Components that take a plain copy: padded so that the image is 32 MiB.
const uint32_t kPadded[] = {0x01, 0xD1, 0xD2, 0xD3, 0x101};

std::string gDir;

void Write(const std::string &path, const Bytes &b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()),
                                              static_cast<std::streamsize>(b.size()));
}

// Returns null if the set-up failed. The outcome is held in a static, so a failure is not retried.
SDMDevice *Device(std::string *imagePath, size_t *imageSize) {
  static SDMDevice device;
  static size_t size = 0;
  static bool ready = [] {
    char tmpl[] = "/tmp/bench-dovo-update-XXXXXX";
    gDir = mkdtemp(tmpl);
    // The handler captures nothing, as atexit takes a plain function pointer; it reaches the
    // directory through the namespace-scope gDir.
    std::atexit([] { std::filesystem::remove_all(gDir); });
    char code[32];
    std::string layout = "flash_layout = ";
    for (const uint32_t *set : {kPrimary, kSecondary})
      for (size_t i = 0; i < 13; ++i) {
        const bool padded = std::find(std::begin(kPadded), std::end(kPadded), kPrimary[i]) != std::end(kPadded);
        snprintf(code, sizeof code, "0x%X:0x%X, ", set[i], padded ? kPaddedRegionSize : kRegionSize);
        layout += code;
      }
    layout += "0x95:0x10000, 0x96:0x10000, 0x125:0x10000, 0x126:0x10000, 0xDF:0x1000, 0x124:0x1000, 0x1C:0x1000\n";
    Write(gDir + "/board.bin", DovoBoardConfigRegion(kRegionSize, 0x5A, 7));
    std::ofstream(gDir + "/fleet.conf") << "[adapter A]\ndevice = " << kDovoDevice << "\n" << layout
                                        << "subsystem = 0x0150\nflash_update_capability = 2\nregion.0xBA.file = "
                                        << gDir << "/board.bin\n";
    setenv("ZARUDEVO_STATE", (gDir + "/state").c_str(), 1);
    setenv("ZARUDEVO_FLEET", (gDir + "/fleet.conf").c_str(), 1);
    OSSSetSleepHook([](uint32_t) {});
    OSSInitCriticalSection();
    uint32_t h = 0;
    if (SDOpenDevice(0, &h) != SD_STATUS_OK) return false;
    // Clearing comes before the handle, chip properties and NVRAM are stored, as it would wipe
    // them.
    memset(&device, 0, sizeof device);
    device.DeviceHandle = h;
    if (SDGetHbaDeviceChipProperty(h, 0, reinterpret_cast<HbaDeviceChipProperty *>(device.DeviceChipProperty)) !=
            SD_STATUS_OK ||
        SDGetNVRam(h, 0, SD_NVRAM_CURRENT, device.DeviceCurrentNVRAM, sizeof device.DeviceCurrentNVRAM) != SD_STATUS_OK)
      return false;
    IltSpec spec = ComponentFamilySpec(ComponentFamily::kDovo, kDovoDevice);
    // These three payloads are replaced before the sizes are summed, so the padding accounts for
    // their final lengths. at() throws if an index falls outside the region list.
    spec.regions.at(size_t(IltRegionIndex(spec, 0x13))).payload = StampableConfigTable(0x444F564A);
    spec.regions.at(size_t(IltRegionIndex(spec, 0xCF))).payload = StampableConfigTable(0x444F5649);
    spec.regions.at(size_t(IltRegionIndex(spec, 0xBA))).payload = DovoBoardConfigRegion(kRegionSize, 0x11, 13);
    size_t total = 0;
    for (const IltRegionSpec &r : spec.regions) total += r.payload.size();
    // The space left up to 32 MiB is split evenly over the five padded components. With 2 MiB of
    // payload already present, each would grow by 6 MiB; the division drops at most 4 bytes.
    const size_t pad = ((32u << 20) - total) / (sizeof kPadded / sizeof kPadded[0]);
    for (uint32_t c : kPadded) {
      Bytes &p = spec.regions.at(size_t(IltRegionIndex(spec, uint16_t(c)))).payload;
      // The cap keeps a padded payload within the 7 MiB that the fleet layout gives its region.
      p.resize(std::min<size_t>(p.size() + pad, kPaddedRegionSize), 0xA5);
    }
    const Bytes image = BuildMultibootImage(spec);
    // The size is read from the finished image, so the reported byte rate follows the real file,
    // not the 32 MiB target.
    size = image.size();
    Write(gDir + "/image.bin", image);
    return true;
  }();
  *imagePath = gDir + "/image.bin";
  *imageSize = size;
  return ready ? &device : nullptr;
}

void BM_DovoOnlineUpdate32MiB(benchmark::State &state) {
  std::string path;
  size_t size = 0;
  SDMDevice *d = Device(&path, &size);
  if (!d) {
    state.SkipWithError("no simulated adapter");
    return;
  }
  const uint32_t first = DovoOnlineFlashUpdate(d, path.c_str(), 0);
  // The timed loop discards its results, so a refusal has to be caught here. Both 0 and 201 let
  // the run go on.
  if (first != 0 && first != 201) {
    state.SkipWithError(("update refused: " + std::to_string(first)).c_str());
    return;
  }
  // Each pass writes the set not running, so passes alternate the two sets.
  for (auto _ : state) benchmark::DoNotOptimize(DovoOnlineFlashUpdate(d, path.c_str(), 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
  state.counters["image_MiB"] = static_cast<double>(size) / (1 << 20);
}
BENCHMARK(BM_DovoOnlineUpdate32MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
