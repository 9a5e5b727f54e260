// The region update of a whole 1 MB multiboot image on the simulated adapter
// (file load, checks and patches, the current contents read, three region
// writes) and the firmware check of a 32 MiB image.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/SdmDevice.h"
#include "flash/FirmwareImage.h"
#include "flash/OptionRomRequest.h"
#include "flash/RegionUpdate.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/fixtures/flash_images.h"

namespace {

// Times two independent operations. The region update needs the simulated adapter from Device(),
// an image file on disk and a registered request, while the firmware check works on an image in
// memory and uses no device. Both make one call ahead of the loop and skip the benchmark unless it
// returns the expected value.
std::string gDir;

// Set-up runs once, and its outcome is kept: after a failure each later call returns null too.
SDMDevice *Device() {
  static SDMDevice device;
  static bool ready = [] {
    char tmpl[] = "/tmp/bench-region-update-XXXXXX";
    gDir = mkdtemp(tmpl);
    std::atexit([] { std::filesystem::remove_all(gDir); });
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the device is opened.
    std::ofstream(gDir + "/fleet.conf") << "[adapter A]\ndevice = 0x2532\n"
                                           "flash_layout = 0x07:0x40000, 0x05:0x40000, 0x01:0x40000, 0xFF:0x100000\n";
    setenv("ZARUDEVO_STATE", (gDir + "/state").c_str(), 1);
    setenv("ZARUDEVO_FLEET", (gDir + "/fleet.conf").c_str(), 1);
    uint32_t h = 0;
    if (SDOpenDevice(0, &h) != 0) return false;
    memset(&device, 0, sizeof device);
    device.DeviceHandle = h;
    // The chip property is filled in by hand, after the memset that would clear it, with the same
    // 0x2532 the fleet file declares.
    sdm::Set16(device.DeviceChipProperty, 2, 0x2532);
    return true;
  }();
  return ready ? &device : nullptr;
}

void BM_OptionROMRegionUpdate1MB(benchmark::State &state) {
  SDMDevice *d = Device();
  if (!d) {
    state.SkipWithError("no simulated adapter");
    return;
  }
  const hbatest::flash::Bytes image = hbatest::flash::BuildMultibootFile();
  const std::string path = gDir + "/image.bin";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(image.data()), image.size());
  // The request is added before the first update and names the same path that the update is given.
  addUserOptionROMRequest("all", path.c_str());
  if (OptionROMRegionUpdate(d, path.c_str()) != 0) {
    state.SkipWithError("update refused");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(OptionROMRegionUpdate(d, path.c_str()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_OptionROMRegionUpdate1MB)->Unit(benchmark::kMillisecond);

void BM_ValidateFirmware32MiB(benchmark::State &state) {
  // The two sizes add up to 8 Mi, which as 4-byte words makes the 32 MiB of the benchmark's name.
  const hbatest::flash::Bytes fw = hbatest::flash::BuildFirmwareImage("VCX2532", 6u << 20, 2u << 20);
  const uint32_t n = static_cast<uint32_t>(fw.size());
  // Success here is the value 28, not zero.
  if (validateFirmware(fw.data(), "VCX2532", n, 1) != 28) {
    state.SkipWithError("image not accepted");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(validateFirmware(fw.data(), "VCX2532", n, 1));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_ValidateFirmware32MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
