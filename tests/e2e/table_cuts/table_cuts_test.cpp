// A PEP board configuration data file cut short (at each of its line ends,
// or inside its checksum value) is refused and nothing is written; the whole
// file is then taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/flashcfg/table_file_builder.h"
#include "tests/support/sandbox.h"

namespace {

using flashcfgtest::MakePep;
using hbatest::Sandbox;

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

TEST(TableCutsE2E, APepTableCutShortIsRefusedAndTheWholeFileTaken) {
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
  std::vector<size_t> cuts = {whole.find("Checksum") + 28};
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
