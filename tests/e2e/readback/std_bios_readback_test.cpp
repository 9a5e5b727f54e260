// The option ROM update of the oldest boards (one 128 KB write) as whole
// program runs: a write the adapter answers done is success only when the
// option ROM reads back as written; otherwise the update fails and the option
// ROM holds what it held before, and the same update then completes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fixtures/flash_images.h"
#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;
using namespace hbatest::flash;

const char kStars[] = "****************************************************\n";

std::string UpdateDoc(bool reboot, const std::string &message) {
  return std::string(kStars) + "FlashUpdate:\nReboot Required: " + (reboot ? "true" : "false") + "\nMessage: " +
         message + "\n" + kStars;
}

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The 0x2312 board's option ROM seeded with another BIOS; the update writes a
// 64 KB BIOS for its chip.
TEST(StdBiosReadbackE2E, TheAnswerIsWhatTheOptionRomHolds) {
  RomImageSpec bios;
  bios.chipCode = "2312";
  bios.deviceId = 0x2312;
  bios.units = 0x80;  // 64 KB
  Bytes image = BuildRomImage(bios, true);
  bios.units = 0x40;  // 32 KB: what the board holds before
  Bytes seeded = BuildRomImage(bios, true);
  seeded.resize(0x20000, 0xFF);
  Bytes written = image;
  written.resize(0x20000, 0);
  const std::string failed = UpdateDoc(false, "Failed, Flash Update Error");
  const std::string success = UpdateDoc(true, "Success");
  struct Case {
    const char *what, *keys;
    const std::string &first;
  } cases[] = {
      {"written with the reset held back", "flash_reset_disabled = always\n", success},
      {"answered reset held back, nothing stored", "fault.SDUpdateOptionRom@0x0 = 0x20000100 x1\n", failed},
      {"answered done, nothing stored", "fault.SDUpdateOptionRom@0x0 = 0 x1\n", failed},
      {"answered done, half stored", "fault.SDUpdateOptionRom@0x0 = torn x1\n", failed},
      {"read back fails", "fault.SDGetOptionRom@0x0 = 0x20000074 x1 after 1\n", failed},
      {"unreadable before the write", "fault.SDGetOptionRom@0x0 = 0x20000074 x1\n", failed},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox sb("std_bios_readback");
    sb.setEnv("HBACORE_NO_SLEEP=1");
    const std::string seed = sb.workDir() + "/seed.bin", path = sb.workDir() + "/bios.bin";
    std::ofstream(seed, std::ios::binary).write(reinterpret_cast<const char *>(seeded.data()), seeded.size());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(image.data()), image.size());
    sb.writeFleet("[adapter O]\ndevice = 0x2312\nmodel = HX23\nserial = SO\nsubsystem = 0x0412\nregion.0x0.file = " +
                  seed + "\n" + c.keys);
    sb.plugin({"-t", "adapter", "list"});
    const std::vector<std::string> update = {"-t", "adapter", "updatecli", "Adapter_HX23_SO", path, "MBI"};
    const hbatest::RunResult r = sb.plugin(update);
    EXPECT_EQ(r.out, c.first) << r.err;
    const std::string rom = ReadFile(sb.stateDir() + "/blobs/region.O.0");
    const Bytes &held = &c.first == &success ? written : seeded;
    EXPECT_TRUE(rom.empty() ? &held == &seeded : rom == std::string(held.begin(), held.end()))
        << "the option ROM holds neither what it held nor the image";
    // The same update again writes the image.
    EXPECT_EQ(sb.plugin(update).out, success);
    EXPECT_EQ(ReadFile(sb.stateDir() + "/blobs/region.O.0"), std::string(written.begin(), written.end()));
  }
}

}  // namespace
