// The power lost while the board configuration, the firmware preload table
// or the PEP configuration is written from a data file: the adapter is found
// and read again, and the update run again ends as one never interrupted.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/powerloss/power_walk.h"
#include "tests/fixtures/flash_memo.h"
#include "tests/fixtures/image_status.h"
#include "tests/flashcfg/board_config_builder.h"
#include "tests/flashcfg/table_file_builder.h"

namespace {

using namespace hbatest::flash;
using powerwalk::Cut;
using powerwalk::Sandbox;
using powerwalk::UpdateKind;

const char kStars[] = "****************************************************\n";
const std::string kSuccess =
    std::string(kStars) + "FlashUpdate:\nReboot Required: true\nMessage: Success\n" + kStars;

// A table as the adapter holds it in a 64-byte region.
Bytes Old(const flashcfgtest::TableFile &f, uint8_t fill) {
  Bytes b(f.bytes.begin(), f.bytes.end());
  b.resize(0x40, fill);
  return b;
}

// A board of the first dual-bank family holding older tables and a memo block.
UpdateKind TableKind(const std::string &name, const std::string &word, const std::string &file) {
  UpdateKind kind;
  kind.name = "powerloss_" + name;
  kind.setUp = [file](Sandbox &sb, const std::string &keys) {
    sb.setEnv("HBACORE_NO_SLEEP=1");
    std::ofstream(sb.workDir() + "/table.dat", std::ios::binary) << file;
    sb.writeFleet(
        "[adapter V]\nmodel = HX32\nserial = SV\ndevice = 0x2261\nsubvendor = 0x1D7A\nsubsystem = 0x0432\n"
        "flash_layout = 0x13:0x40, 0xCF:0x40, 0xBA:0x20000, 0x95:0x10000, 0x96:0x10000, 0xDF:0x1000\n" +
        RegionKey(0x13, Old(flashcfgtest::MakePreload(0x54524F56, 0x1D7A, 0x0432, 1, 0, 9), 0xFF)) +
        RegionKey(0xCF, Old(flashcfgtest::MakePep(0x5F4C545F, 0x1D7A, 0x0432, 1, 0, 0, 0), 0)) +
        RegionKey(0xDF, BuildFlashMemoBlock(FlashMemoSpec())) + keys);
  };
  kind.update = {"-t", "adapter", "updatecli", "Adapter_HX32_SV", "table.dat", word};
  kind.success = kSuccess;
  kind.views = {{"-t", "adapter", "list"}, {"-t", "adapter", "-s", "flashinfo", "getcli", "Adapter_HX32_SV"}};
  return kind;
}

TEST(PowerLossE2E, DataFileUpdates) {
  struct Row {
    const char *name, *word;
    std::string file;
    std::vector<Cut> cuts;
  } rows[] = {
      {"brdcfg", "BrdCfg",
       flashcfgtest::MakeBoardConfig(flashcfgtest::kVarekFamily, 0x1D7A, 0x0432, 2, 1).text, {{"@0xba", false}}},
      {"fwpreload", "FWPreload", flashcfgtest::MakePreload(0x54524F56, 0x1D7A, 0x0432, 1, 0, 16).text,
       {{"@0x13", false}}},
      {"pepcfg", "PEPCfg", flashcfgtest::MakePep(0x5F4C545F, 0x1D7A, 0x0432, 1, 2, 0, 0).text, {{"@0xcf", false}}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.word);
    powerwalk::Walk(TableKind(row.name, row.word, row.file), row.cuts);
  }
}

// Each table update on a write the adapter refuses, on a write answered
// done that stores nothing (only reading the region back shows it), on
// writes stored with the adapter's reset held back, and on a read-back that
// fails once after a good write: the region read again holds the new
// table, which is in effect, and the update answers so.
TEST(TableWritesE2E, FailedWritesFailAndHeldResetsAskForTheReboot) {
  const std::string failed =
      std::string(kStars) + "FlashUpdate:\nReboot Required: false\nMessage: Failed, Flash Update Error\n" + kStars;
  struct Row {
    const char *name, *word;
    std::string file;
    const char *region;
    int readsBefore;  // reads of the region before its read-back
  } rows[] = {
      {"brdcfg", "BrdCfg", flashcfgtest::MakeBoardConfig(flashcfgtest::kVarekFamily, 0x1D7A, 0x0432, 2, 1).text,
       "0xba", 2},
      {"fwpreload", "FWPreload", flashcfgtest::MakePreload(0x54524F56, 0x1D7A, 0x0432, 1, 0, 16).text, "0x13", 2},
      {"pepcfg", "PEPCfg", flashcfgtest::MakePep(0x5F4C545F, 0x1D7A, 0x0432, 1, 2, 0, 0).text, "0xcf", 4},
  };
  for (const Row &row : rows) {
    const UpdateKind kind = TableKind(std::string("writes_") + row.name, row.word, row.file);
    const struct {
      const char *what;
      std::string keys, doc;
      bool changed;
    } cases[] = {
        {"refused", std::string("fault.SDUpdateOptionRomEx2@") + row.region + " = 0x20000074 x1\n", failed, false},
        {"not stored", std::string("fault.SDUpdateOptionRomEx2@") + row.region + " = 0 x1\n", failed, false},
        {"reset held back", "flash_reset_disabled = always\n", kSuccess, true},
        {"read-back failed once",
         std::string("fault.SDGetOptionRomEx@") + row.region + " = 0x20000074 x1 after " +
             std::to_string(row.readsBefore) + "\n",
         kSuccess, true},
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(row.word) + ", " + c.what);
      Sandbox sb(kind.name);
      kind.setUp(sb, c.keys);
      const powerwalk::Store before = powerwalk::ReadStore(sb);
      const hbatest::RunResult r = sb.plugin(kind.update);
      EXPECT_EQ(r.out, c.doc) << r.err;
      const powerwalk::Store after = powerwalk::ReadStore(sb);
      const std::string blob = std::string("region.V.") + (row.region + 2);
      const auto was = before.find(blob), is = after.find(blob);
      const bool changed = is != after.end() && (was == before.end() || was->second != is->second);
      EXPECT_EQ(changed, c.changed);
      std::ifstream state(sb.stateDir() + "/state.conf");
      const std::string conf((std::istreambuf_iterator<char>(state)), std::istreambuf_iterator<char>());
      EXPECT_EQ(conf.find("\nfault."), std::string::npos) << "the fault was not met";
    }
  }
}

}  // namespace
