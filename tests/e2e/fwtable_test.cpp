// The firmware preload table and the PEP board configuration through the
// library's API on a simulated host in the sandbox: updates from data files
// with the exact bytes the adapter then holds, the save through a template
// of the tests' own, every refusal leaving the table as it was, and the
// payload updates that follow a firmware update.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixtures/image_status.h"
#include "tests/flashcfg/table_file_builder.h"
#include "tests/support/sandbox.h"

namespace {

using flashcfgtest::MakePep;
using flashcfgtest::MakePreload;
using flashcfgtest::TableFile;

// Drives the table update and save calls of the API through a small client program, and checks
// both the status it prints and the bytes the adapter then holds. The fixture gives every test its
// own sandbox, a copied stage with the client in it and a three-board fleet. A test writes table
// files, passes their paths to the client and compares the printed lines with tables built by the
// same helpers. Requests in one client call run in order, so a region request shows the effect of
// the update before it.
const uint32_t kVarekPreload = 0x54524F56, kDovoPreload = 0x444F564A, kPep = 0x5F4C545F;
// 64 bytes, the size Fleet's layout gives both table regions and the one the region requests on
// them ask for.
const size_t kRegion = 0x40;

// Two lower-case digits a byte, the form of the client's region output and of the fleet's region
// values, so one string can serve as input and as expectation.
std::string Hex(const std::vector<uint8_t> &b) {
  std::string s;
  char t[4];
  for (uint8_t v : b) {
    snprintf(t, sizeof t, "%02x", v);
    s += t;
  }
  return s;
}

// The region as the adapter holds a table: its bytes, then fill.
std::vector<uint8_t> Region(const TableFile &f, uint8_t fill) {
  std::vector<uint8_t> r(f.bytes);
  // The fill differs by table: the tests expect 0xFF behind a preload table and 0 behind a PEP
  // table. A table longer than the region would be cut here without notice.
  r.resize(kRegion, fill);
  return r;
}

TableFile OldPreload() { return MakePreload(kVarekPreload, 0x1D7A, 0x0432, 1, 0, 9); }
TableFile OldPep() { return MakePep(kPep, 0x1D7A, 0x0432, 1, 0, 0, 0); }

// Tree order (by serial): V and W Varek boards 1D7A/0432 (W's writes fail,
// its PEP table fails its check), D a Dovo board.
std::string Fleet() {
  TableFile brokenPep = OldPep();
  // Flipping one bit after the table was built leaves its check out of step with its bytes.
  brokenPep.bytes[20] ^= 0x01;
  const std::string tables = "flash_layout = 0x13:0x40, 0xCF:0x40\nregion.0x13 = " + Hex(OldPreload().bytes) +
                             "\n";
  return "[adapter V]\nserial = ZT01\ndevice = 0x2261\nsubvendor = 0x1D7A\nsubsystem = 0x0432\n" + tables +
         "region.0xCF = " + Hex(Region(OldPep(), 0)) +
         "\n"
         "[adapter W]\nserial = ZT02\ndevice = 0x2261\nsubvendor = 0x1D7A\nsubsystem = 0x0432\n" +
         tables + "region.0xCF = " + Hex(Region(brokenPep, 0)) +
         "\nfault.SDUpdateOptionRomEx2@0x13 = 0x20000074\n"
         "[adapter D]\nserial = ZT03\ndevice = 0x2281\nsubvendor = 0x1D7A\nsubsystem = 0x0464\n";
}

class TableApi : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    box_ = std::make_unique<hbatest::Sandbox>(std::string("fwtable-api-") + info->name());
    stage_ = box_->workDir() + "/stage";
    // Tests add data files to the stage and the client goes into its bin directory, so each works
    // on a copy and leaves the shared stage as it was.
    ASSERT_EQ(hbatest::runCommand({"/bin/cp", "-a", hbatest::stageDir(), stage_}).status, 0);
    ASSERT_EQ(hbatest::runCommand({"/bin/cp", std::string(HBA_TEST_BIN_DIR) + "/test_e2e_fwtable_client",
                                   stage_ + "/bin/"})
                  .status,
              0);
    box_->setStageDir(stage_);
    box_->setEnv("HBACORE_NO_SLEEP=1");
    box_->writeFleet(Fleet());
  }
  // A name under stage/data lands in the copied stage, where the template and payload files are
  // expected. The stream closes at the end of its statement, so the file is complete when the path
  // is returned.
  std::string write(const std::string &name, const std::string &text) {
    const std::string path = box_->workDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  hbatest::RunResult client(const std::vector<std::string> &args) {
    std::vector<std::string> argv = {"/opt/PelgFcEsxcliPlugin/bin/test_e2e_fwtable_client"};
    argv.insert(argv.end(), args.begin(), args.end());
    return box_->run(argv);
  }
  std::unique_ptr<hbatest::Sandbox> box_;
  std::string stage_;
};

TEST_F(TableApi, PreloadUpdateFromAFileAndSaveThroughTheTemplate) {
  const std::string file = write("new.dat", MakePreload(kVarekPreload, 0xFFFF, 0, 1, 0, 16).text);
  // The template: a table of the family (its values do not matter).
  write("stage/data/pfwa75xx.dat", MakePreload(kVarekPreload, 0, 0, 0, 0, 0).text);
  // The file names subvendor 0xFFFF and subsystem 0 and is still accepted; the table written
  // carries the board's own ids, 0x1D7A and 0x0432.
  const TableFile now = MakePreload(kVarekPreload, 0x1D7A, 0x0432, 1, 0, 16);
  const std::string saved = box_->workDir() + "/saved.dat";
  auto r = client({"fwversion", "0", "fwupdate", "0", file, "region", "0", "0x13", "64", "fwversion", "0", "fwsave",
                   "0", saved, "fwupdate", "0", saved});
  EXPECT_EQ(r.out, "fwversion 0 64 [1.0.9]\nfwupdate 0\nregion 0 " + Hex(Region(now, 0xFF)) +
                       "\nfwversion 0 64 [1.0.16]\nfwsave 0\nfwupdate 0\n")
      << r.err;
  EXPECT_EQ(read(saved), now.text);
}

TEST_F(TableApi, RefusedPreloadFilesAndAFailedWriteLeaveTheTableAsItWas) {
  TableFile stale = MakePreload(kVarekPreload, 0x1D7A, 0x0432, 1, 0, 16);
  // Takes a byte of the 1.0.9 table and sets bit 8, so the value lies between 0x100 and 0x1FF and
  // cannot be 0, which has a status of its own in the rows below.
  stale.SetChecksum(MakePreload(kVarekPreload, 0x1D7A, 0x0432, 1, 0, 9).bytes[8] | 0x100);
  TableFile zero = MakePreload(kVarekPreload, 0x1D7A, 0x0432, 1, 0, 16);
  zero.SetChecksum(0);
  TableFile beyond = MakePreload(kVarekPreload, 0x1D7A, 0x0432, 1, 0, 16);
  for (int i = 0; i < 12; ++i) beyond.Field("More", 32, 0);
  // Sealed again after the twelve extra fields (12 x 4 = 48 bytes), so that the size is refused
  // and not the checksum.
  beyond.Seal();
  struct Row {
    const char *what;
    std::string file;
    unsigned status;
  } rows[] = {
      {"another board", write("a.dat", MakePreload(kVarekPreload, 0x1077, 0x0432, 1, 0, 16).text), 104},
      {"checksum 0", write("b.dat", zero.text), 107},
      {"stale checksum", write("c.dat", stale.text), 104},
      {"another family", write("d.dat", MakePreload(kDovoPreload, 0x1D7A, 0x0432, 1, 0, 16).text), 111},
      {"malformed line", write("e.dat", "Signature [0-FFFFFFFFh] = \r\nChecksum [0-FFFFFFFFh] = 0\r\n"), 108},
      {"fields past the region", write("f.dat", beyond.text), 108},
      {"no such file", box_->workDir() + "/none.dat", 3},
  };
  // The 0 after region is the status of the read and not the port, so the same line also fits port
  // 1 further down.
  const std::string unchanged = "region 0 " + Hex(Region(OldPreload(), 0xFF)) + "\n";
  for (const Row &row : rows) {
    auto r = client({"fwupdate", "0", row.file, "region", "0", "0x13", "64"});
    EXPECT_EQ(r.out, "fwupdate " + std::to_string(row.status) + "\n" + unchanged) << row.what << r.err;
  }
  // A write the adapter refuses is no success.
  auto r = client({"fwupdate", "1", write("g.dat", MakePreload(kVarekPreload, 0x1D7A, 0x0432, 1, 0, 16).text),
                   "region", "1", "0x13", "64", "fwupdate", "2", rows[0].file, "fwversion", "null"});
  // Port 2 answers 113 to the file that port 0 refused with 104. For the null port the status is
  // 0xFFFFFFFF printed as unsigned, with size 0 and no text.
  EXPECT_EQ(r.out, "fwupdate 14\n" + unchanged + "fwupdate 113\nfwversion 4294967295 0 [-]\n") << r.err;
}

TEST_F(TableApi, PepUpdateOnlyWritesANewerFile) {
  const TableFile newer = MakePep(kPep, 0, 0xFFFF, 1, 0, 0, 1);
  const std::string file = write("pep.dat", newer.text);
  const std::string older = write("old.dat", MakePep(kPep, 0x1D7A, 0x0432, 0, 9, 0, 0).text);
  const std::string written = "region 0 " + Hex(Region(MakePep(kPep, 0x1D7A, 0x0432, 1, 0, 0, 1), 0)) + "\n";
  auto r = client({"pepupdate", "0", file, "region", "0", "0xCF", "64", "pepupdate", "0", file, "pepupdate", "0",
                   older, "region", "0", "0xCF", "64"});
  // Written; then the same version (nothing to write); then an older file.
  EXPECT_EQ(r.out, "pepupdate 0\n" + written + "pepupdate 0\npepupdate 62\n" + written) << r.err;
  // An adapter table that fails its check gives no version: nothing written.
  TableFile broken = OldPep();
  broken.bytes[20] ^= 0x01;
  r = client({"pepupdate", "1", file, "region", "1", "0xCF", "64"});
  EXPECT_EQ(r.out, "pepupdate 62\nregion 0 " + Hex(Region(broken, 0)) + "\n") << r.err;
}

TEST_F(TableApi, PayloadFilesFollowAFirmwareUpdate) {
  // The file name starts with the board's subvendor and subsystem, x1D7Ax0432, and ends in the
  // payload's own name. The ids inside are 0 and the board's take their place.
  write("stage/data/x1D7Ax0432_Z75FWA.dat", MakePreload(kVarekPreload, 0, 0, 1, 0, 16).text);
  write("stage/data/x1D7Ax0432_PEP75BC.dat", MakePep(kPep, 0, 0, 1, 0, 0, 2).text);
  // The second followup meets the versions just written and must still answer 0 for both.
  auto r = client({"followup", "0", "region", "0", "0x13", "64", "region", "0", "0xCF", "64", "followup", "0"});
  EXPECT_EQ(r.out, "followup 0 0\nregion 0 " + Hex(Region(MakePreload(kVarekPreload, 0x1D7A, 0x0432, 1, 0, 16), 0xFF)) +
                       "\nregion 0 " + Hex(Region(MakePep(kPep, 0x1D7A, 0x0432, 1, 0, 0, 2), 0)) +
                       "\nfollowup 0 0\n")
      << r.err;
  // The Dovo board has no payload files of its board: nothing to find.
  r = client({"followup", "2"});
  EXPECT_EQ(r.out, "followup 350 211\n") << r.err;
}

TEST_F(TableApi, AllAdapterPepUpdateCountsAnAdapterNewerThanItsFileAsUpToDate) {
  // Replaces the fixture's fleet before the first client run, so the all-adapter update meets this
  // one board only.
  box_->writeFleet("[adapter V]\nserial = ZT01\ndevice = 0x2261\nsubvendor = 0x1D7A\nsubsystem = 0x0432\n"
                   "flash_layout = 0xCF:0x40\nregion.0xCF = " +
                   Hex(Region(OldPep(), 0)) + "\n");
  const std::string payload = "stage/data/x1D7Ax0432_PEP75BC.dat";
  write(payload, MakePep(kPep, 0, 0, 0, 9, 0, 0).text);
  auto r = client({"pepall", "region", "0", "0xCF", "64"});
  EXPECT_EQ(r.out, "pepall 0\nregion 0 " + Hex(Region(OldPep(), 0)) + "\n") << r.err;
  write(payload, MakePep(kPep, 0, 0, 1, 1, 0, 0).text);
  r = client({"pepall", "region", "0", "0xCF", "64"});
  EXPECT_EQ(r.out, "pepall 0\nregion 0 " + Hex(Region(MakePep(kPep, 0x1D7A, 0x0432, 1, 1, 0, 0), 0)) + "\n")
      << r.err;
}

// A Dovo PEP table of 0x110 bytes of the board's ids.
TableFile DovoPep(uint8_t major) { return flashcfgtest::MakeDovoPep(0x1D7A, 0x0464, major); }

TEST_F(TableApi, DovoPepUpdateWritesTheActiveSecondaryCopy) {
  // The primary copy is filler and no table, so a write to it would show in the last comparison.
  std::vector<uint8_t> old(DovoPep(1).bytes), primary(0x200, 0x5A);
  old.resize(0x200, 0);
  // The image status headers make the secondary set the active one.
  hbatest::flash::StatusHeaderSpec inactive, active;
  inactive.signature = active.signature = hbatest::flash::kDovoStatusSignature;
  // This header goes to region 0x96 and the one left at its defaults to 0x95, so the update must
  // land in 0x106 and not in 0xCF.
  active.mask = 1;
  active.generation = 2;
  box_->writeFleet("[adapter D]\nserial = ZT03\ndevice = 0x2281\nsubvendor = 0x1D7A\nsubsystem = 0x0464\n"
                   "flash_layout = 0x95:0x40, 0x96:0x40, 0xCF:0x200, 0x106:0x200\n" +
                   hbatest::flash::RegionKey(0x95, hbatest::flash::BuildImageStatusHeader(inactive)) +
                   hbatest::flash::RegionKey(0x96, hbatest::flash::BuildImageStatusHeader(active)) +
                   "region.0xCF = " + Hex(primary) + "\nregion.0x106 = " + Hex(old) + "\n");
  std::vector<uint8_t> want(DovoPep(2).bytes);
  want.resize(0x200, 0);
  auto r = client({"pepupdate", "0", write("d.dat", DovoPep(2).text), "region", "0", "0x106", "512", "region", "0",
                   "0xCF", "512"});
  EXPECT_EQ(r.out, "pepupdate 0\nregion 0 " + Hex(want) + "\nregion 0 " + Hex(primary) + "\n") << r.err;
}

}  // namespace
