// Updates as whole program runs, each answered with what the adapter holds:
// - the option ROM update of the oldest boards (one 128 KB write): a write
//   the adapter answers done is success only when the option ROM reads back
//   as written; otherwise the update fails, the option ROM holds what it
//   held before, and the same update then completes;
// - a PEP board configuration data file cut short (at each of its line
//   ends, or inside its checksum value) is refused and nothing is written;
//   the whole file is then taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fixtures/flash_images.h"
#include "tests/flashcfg/table_file_builder.h"
#include "tests/support/sandbox.h"

namespace {

using flashcfgtest::MakePep;
using hbatest::Sandbox;
using namespace hbatest::flash;

const char kStars[] = "****************************************************\n";
const uint32_t kPep = 0x5F4C545F;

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
TEST(UpdateOutcomesE2E, TheOldestBoardsOptionRomIsReadBack) {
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
  const std::string success = UpdateDoc(true, "Success");
  struct Case {
    const char *what, *keys;
    bool written;
  } cases[] = {
      {"written with the reset held back", "flash_reset_disabled = always\n", true},
      {"answered reset held back, nothing stored", "fault.SDUpdateOptionRom@0x0 = 0x20000100 x1\n", false},
      {"answered done, nothing stored", "fault.SDUpdateOptionRom@0x0 = 0 x1\n", false},
      {"answered done, half stored", "fault.SDUpdateOptionRom@0x0 = torn x1\n", false},
      {"read back fails", "fault.SDGetOptionRom@0x0 = 0x20000074 x1 after 1\n", false},
      {"unreadable before the write", "fault.SDGetOptionRom@0x0 = 0x20000074 x1\n", false},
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
    EXPECT_EQ(r.out, c.written ? success : UpdateDoc(false, "Failed, Flash Update Error")) << r.err;
    // What the option ROM holds: never written, or written back whole.
    const std::string rom = ReadFile(sb.stateDir() + "/blobs/region.O.0");
    const Bytes &held = c.written ? written : seeded;
    EXPECT_TRUE(rom == std::string(held.begin(), held.end()) || (rom.empty() && !c.written))
        << "the option ROM holds neither what it held nor the image";
    // The same update again writes the image.
    EXPECT_EQ(sb.plugin(update).out, success);
    EXPECT_EQ(ReadFile(sb.stateDir() + "/blobs/region.O.0"), std::string(written.begin(), written.end()));
  }
}

std::string Hex(const std::vector<uint8_t> &b) {
  std::string t;
  char c[4];
  for (uint8_t v : b) snprintf(c, sizeof c, "%02x", v), t += c;
  return t;
}

std::vector<uint8_t> Region(const flashcfgtest::TableFile &f) {
  std::vector<uint8_t> r = f.bytes;
  r.resize(0x40, 0);
  return r;
}

TEST(UpdateOutcomesE2E, APepTableCutShortIsRefusedAndTheWholeFileTaken) {
  Sandbox sb("table_cuts_pep");
  sb.setEnv("HBACORE_NO_SLEEP=1");
  const std::vector<uint8_t> held = Region(MakePep(kPep, 0x1D7A, 0x0432, 1, 0, 0, 0));
  sb.writeFleet("[adapter V]\ndevice = 0x2261\nmodel = HX32\nserial = SV\nsubvendor = 0x1D7A\nsubsystem = 0x0432\n"
                "flash_layout = 0x13:0x40, 0xCF:0x40\nregion.0xCF = " + Hex(held) + "\n");
  sb.plugin({"-t", "adapter", "list"});
  // A newer table with blank ids: the board's ids go into it.
  const std::string whole = MakePep(kPep, 0, 0xFFFF, 1, 0, 0, 1).text;
  const std::string path = sb.workDir() + "/pep.dat", blob = sb.stateDir() + "/blobs/region.V.cf";
  const std::vector<std::string> update = {"-t", "adapter", "updatecli", "Adapter_HX32_SV", path, "PEPCfg"};
  // Cut inside the checksum value (three of its digits), and at every line
  // end before the last.
  std::vector<size_t> cuts = {whole.find("Checksum [0-FFFFFFFFh] = ") + 28};
  for (size_t at = whole.find('\n'); at + 1 < whole.size(); at = whole.find('\n', at + 1)) cuts.push_back(at + 1);
  for (size_t cut : cuts) {
    SCOPED_TRACE("cut at byte " + std::to_string(cut));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, cut);
    // Before its first field the file is no table at all.
    const bool noField = cut == whole.find('\n') + 1;
    EXPECT_EQ(sb.plugin(update).out, UpdateDoc(false, noField ? "Failed, Invalid data" : "Failed, Corrupted File"));
    EXPECT_EQ(ReadFile(blob), "") << "the region was written";
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << whole;
  EXPECT_EQ(sb.plugin(update).out, UpdateDoc(true, "Success"));
  const std::vector<uint8_t> written = Region(MakePep(kPep, 0x1D7A, 0x0432, 1, 0, 0, 1));
  EXPECT_EQ(ReadFile(blob), std::string(written.begin(), written.end()));
}

}  // namespace
