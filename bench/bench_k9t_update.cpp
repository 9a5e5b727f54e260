// The first converged family's multiboot update on the simulated adapter,
// for images of 4 and 16 MiB: file load and checks, the combined image, the
// seven regions written, the converged VPD rewritten. Waits are skipped
// through the sleep hook; the time per MiB should not grow with the image.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "cnaflash/K9TImageSteps.h"
#include "core/OsLayer.h"
#include "core/SdmDevice.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/fixtures/vpd_images.h"

namespace {

using namespace hbatest::flash;

void Write(const std::string &path, const Bytes &b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()),
                                              static_cast<std::streamsize>(b.size()));
}

// A fresh host for an image of mib MiB, written to path.
bool Host(SDMDevice &device, const std::string &dir, size_t mib, std::string *path, size_t *size) {
  // The boot loader and pegtune have a fixed size: the firmware takes the
  // rest of the image.
  const size_t firmware = (mib << 20) - 0x50000;
  IltSpec spec = ComponentFamilySpec(ComponentFamily::kK9T, 0x8021);
  spec.regions.erase(spec.regions.begin() + IltRegionIndex(spec, 0x81));
  const uint8_t version[3] = {0x97, 3, 1};  // as the region entry announces it
  spec.regions.at(size_t(IltRegionIndex(spec, 0x97))).payload = BuildK9TFirmwareBlock(version, firmware);
  const Bytes image = BuildMultibootImage(spec);
  *size = image.size();
  *path = dir + "/image.bin";
  Write(*path, image);
  const Bytes vpd = fixtures::VpdBuilder().id("CNA").readOnly().keyword("RM", "000000").rv(2).end().bytes();
  char layout[256];
  snprintf(layout, sizeof layout,
           "flash_layout = 0x07:0x10000, 0x4F:0x10000, 0x2E:0x10000, 0x70:0x10000, 0x72:0x20000, 0x73:0x20000, "
           "0x97:0x%zX, 0x81:0x400\n",
           firmware);
  const std::string fleet = dir + "/fleet-" + std::to_string(mib) + ".conf";
  std::ofstream(fleet) << "[adapter A]\ndevice = 0x8021\nchip_revision = 0x58\nsubsystem = 0x0150\n"
                       << layout << "region.0x81 = " << fixtures::HexText(vpd) << "\n";
  setenv("ZARUDEVO_STATE", (dir + "/state").c_str(), 1);
  setenv("ZARUDEVO_FLEET", fleet.c_str(), 1);
  uint32_t h = 0;
  if (SDOpenDevice(0, &h) != SD_STATUS_OK) return false;
  memset(&device, 0, sizeof device);
  device.DeviceHandle = h;
  return SDGetHbaDeviceChipProperty(h, 0, reinterpret_cast<HbaDeviceChipProperty *>(device.DeviceChipProperty)) ==
         SD_STATUS_OK;
}

void BM_K9TUpdate(benchmark::State &state) {
  char tmpl[] = "/tmp/bench-k9t-update-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  OSSSetSleepHook([](uint32_t) {});
  OSSInitCriticalSection();
  SDMDevice device;
  std::string path;
  size_t size = 0;
  if (!Host(device, dir, static_cast<size_t>(state.range(0)), &path, &size)) {
    state.SkipWithError("no simulated adapter");
  } else if (const uint32_t first = CNAK9ORevA0ptionROMRegionUpdate(&device, path.c_str(), 0); first != 0) {
    state.SkipWithError(("update refused: " + std::to_string(first)).c_str());
  } else {
    for (auto _ : state) benchmark::DoNotOptimize(CNAK9ORevA0ptionROMRegionUpdate(&device, path.c_str(), 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    state.counters["image_MiB"] = static_cast<double>(size) / (1 << 20);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_K9TUpdate)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
