// The FC board configuration of a 64 Gb board, read afresh after an
// adapter firmware update that fails at its first region write. A change of
// the FEC and credit recovery settings writes the other copy and makes it
// current; a driver that answers the active regions goes on naming the copy
// it started with until the firmware restarts. Every read after the failed
// update, before and after that restart, shows the copy the adapter holds
// as current: the one with the change, never the copy the update was to
// write.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/link_settings_regions.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/support/sandbox.h"

namespace {

using hbatest::RunResult;
using hbatest::Sandbox;
using namespace hbatest::flash;
using Args = std::vector<std::string>;

const char kStars[] = "****************************************************\n";
const char kP0[] = "FC_21:00:00:1d:7a:01:00:00";

bool Succeeded(const RunResult &r) { return r.status == 0 && r.out.find("Message: Success\n") != std::string::npos; }

Args Port(const char *ns, const Args &words) {
  Args argv = {"-t", "port", "-s", ns};
  argv.insert(argv.end(), words.begin(), words.end());
  return argv;
}

// Board D: both board configuration copies as the fixtures build them (FEC
// off, no credit recovery), the primary copy current; every other region of
// both image sets 16 KiB; the image to write carries a board configuration
// of its own.
void BoardHost(Sandbox &sb, const std::string &keys) {
  sb.setEnv("HBACORE_NO_SLEEP=1");
  const std::string stage = sb.workDir() + "/stage";
  ASSERT_EQ(hbatest::runCommand({"/bin/cp", "-a", hbatest::stageDir(), stage}).status, 0);
  std::ofstream(stage + "/data/" + hbafixture::BoardConfigTemplateName(27)) << hbafixture::BoardConfigTemplate(27);
  sb.setStageDir(stage);
  const Bytes board = hbafixture::BoardConfigRegion(27, 2);
  IltSpec spec = ComponentFamilySpec(ComponentFamily::kDovo, 0x2281);
  spec.regions.at(size_t(IltRegionIndex(spec, 0x13))).payload = StampableConfigTable(0x444F564A);
  spec.regions.at(size_t(IltRegionIndex(spec, 0xCF))).payload = StampableConfigTable(0x444F5649);
  spec.regions.at(size_t(IltRegionIndex(spec, 0xBA))).payload = board;
  spec.cardLists = {IltCardList{0, {{0x1D7A, 0x2281, 0x1D7A, 0x0464}}}};
  hbafixture::WriteRegionFile(sb.workDir() + "/mbi.bin", BuildMultibootImage(spec));
  hbafixture::WriteRegionFile(sb.workDir() + "/board.bin", board);
  std::string layout = "flash_layout = ";
  for (uint32_t code : {0x9E, 0x07, 0x11, 0xD2, 0xD1, 0xCF, 0x13, 0x101, 0xD3, 0x102, 0x103, 0x01, 0x9F, 0x09, 0x0A,
                        0x105, 0xF1, 0x106, 0x107, 0x108, 0xF0, 0x109, 0x10A, 0x02}) {
    char b[24];
    snprintf(b, sizeof b, "0x%X:0x4000, ", code);
    layout += b;
  }
  layout += "0xBA:0x20000, 0x10B:0x20000, 0x95:0x10000, 0x96:0x10000, 0x125:0x10000, 0x126:0x10000, 0xDF:0x1000, "
            "0x124:0x1000\n";
  sb.writeFleet("[adapter D]\ndevice = 0x2281\nmodel = HX77\nserial = SD\nsubvendor = 0x1D7A\nsubsystem = 0x0464\n"
                "chip_revision = 1\nflash_update_capability = 2\n" + layout +
                "region.0xBA.file = board.bin\nregion.0x10B.file = board.bin\n" + keys +
                "[port D/0]\nspeed = 16\n[port D/1]\nspeed = 16\n");
  sb.plugin({"-t", "adapter", "list"});
}

TEST(BoardCopyE2E, AReadAfterAFailedUpdateShowsTheCopyTheAdapterHolds) {
  const struct {
    const char *what, *keys;
  } drivers[] = {
      {"the driver answers the active regions", "active_regions = 01 01 01 01 01 01\n"},
      {"the active regions from the image status", ""},
  };
  // The first region the update writes: the signature of the set not run.
  const struct {
    const char *what, *fault;
  } writes[] = {
      {"refused", "fault.SDUpdateOptionRomEx2@0x9F = 0x20000074 x1\n"},
      {"answered done, nothing stored", "fault.SDUpdateOptionRomEx2@0x9F = 0 x1\n"},
      {"answered done, half stored", "fault.SDUpdateOptionRomEx2@0x9F = torn x1\n"},
  };
  const std::string fecOn = "\nFEC_Status: true\n", bbcr = "BBCR Status: false\n      BBCR Configured: 5\n";
  const std::string failed = std::string(kStars) +
                             "FlashUpdate:\nReboot Required: false\nMessage: Failed, Flash Update Error\n" + kStars;
  int n = 0;
  for (const auto &driver : drivers) {
    for (const auto &write : writes) {
      SCOPED_TRACE(std::string(driver.what) + ", first write " + write.what);
      Sandbox sb("board_copy_" + std::to_string(n++));
      BoardHost(sb, std::string(driver.keys) + write.fault);
      ASSERT_TRUE(Succeeded(sb.plugin(Port("fec", {"setcli", kP0, "-f", "true"}))));
      ASSERT_TRUE(Succeeded(sb.plugin(Port("bbcr", {"setFilecli", kP0, "-b", "false", "-c", "5"}))));
      ASSERT_TRUE(Succeeded(sb.plugin(Port("bbcr", {"setcli", kP0}))));
      EXPECT_EQ(sb.plugin({"-t", "adapter", "updatecli", "Adapter_HX77_SD", "mbi.bin", "MBI"}).out, failed);
      // Read afresh, then again once the firmware restarted (an NVRAM
      // commit reloads it).
      for (const char *when : {"after the update", "after the restart"}) {
        SCOPED_TRACE(when);
        const RunResult fec = sb.plugin(Port("fec", {"getcli", kP0}));
        EXPECT_NE(fec.out.find(fecOn), std::string::npos) << fec.out;
        const RunResult credit = sb.plugin(Port("bbcr", {"getcli", kP0}));
        EXPECT_NE(credit.out.find(bbcr), std::string::npos) << credit.out;
        ASSERT_TRUE(Succeeded(sb.plugin(Port("hbaparams", {"setFilecli", kP0, "-u", "5"}))));
        ASSERT_TRUE(Succeeded(sb.plugin(Port("hbaparams", {"setcli", kP0}))));
      }
    }
  }
}

}  // namespace
