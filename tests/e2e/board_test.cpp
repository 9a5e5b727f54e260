// Converged-port and board data through the library's API on a simulated
// host in the sandbox: exact answers of a program of the API, and the
// multi-boot version record kept for later processes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/sandbox.h"

namespace {

// In the tree's order (by serial number): the converged port, the 16 Gb
// board variant, a family-25 port.
const char kFleet[] = R"(
[adapter C]
serial = ZB01
device = 0x8031
[port C/0]
cna_general = 3412a1a2a3a4a5a67856
cna_dcbx = 0102030405
cna_regions = 0x40/0/0/090909, 0x40/0/1/0102030405, 0x45/1/1/07, 0x2E/0/1/0a
[adapter M]
serial = ZB02
device = 0x2031
subvendor = 0x1D7A
subsystem = 0x0240
board_eeprom = 159/00112233445566778899aabbccddeeff
[adapter P]
serial = ZB03
device = 0x2261
)";

class BoardApi : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    box_ = std::make_unique<hbatest::Sandbox>(std::string("board-api-") + info->name());
    const std::string stage = box_->workDir() + "/stage";
    ASSERT_EQ(hbatest::runCommand({"/bin/cp", "-a", hbatest::stageDir(), stage}).status, 0);
    ASSERT_EQ(hbatest::runCommand({"/bin/cp", std::string(HBA_TEST_BIN_DIR) + "/test_e2e_board_client",
                                   stage + "/bin/"})
                  .status,
              0);
    box_->setStageDir(stage);
    box_->setEnv("HBACORE_NO_SLEEP=1");
    box_->writeFleet(kFleet);
  }
  hbatest::RunResult client(const std::vector<std::string> &args) {
    std::vector<std::string> argv = {"/opt/PelgFcEsxcliPlugin/bin/test_e2e_board_client"};
    argv.insert(argv.end(), args.begin(), args.end());
    return box_->run(argv);
  }
  std::unique_ptr<hbatest::Sandbox> box_;
};

TEST_F(BoardApi, ConvergedPortData) {
  auto r = client({"ports", "fcoe", "0", "fcoe", "1", "dcbx", "0", "dcbx", "2"});
  const std::string zeros(2 * 251, '0');
  EXPECT_EQ(r.out, "port 2100001d7a010000\nport 2100001d7a020000\nport 2100001d7a030000\n"
                   "fcoe 0 1234 5678 a1a2a3a4a5a6 nic 1.2.3 edc 7.0.0\n"
                   "fcoe 36 0000 0000 000000000000 nic 0.0.0 edc 0.0.0\n"
                   "dcbx 0 256 0102030405" + zeros + "\n"
                   "dcbx 536871014 256 " + zeros + "0000000000\n")
      << r.err;
  EXPECT_EQ(r.status, 0);
}

TEST_F(BoardApi, BoardDataAndTheVersionRecordOfLaterProcesses) {
  auto r = client({"uuid", "1", "mbi", "1", "setmbi", "1", "3.40.12", "12/27/2026", "21", "setmbi", "1", "3.40.12",
                   "12/27/2026", "20", "uuid", "2", "mbi", "null"});
  EXPECT_EQ(r.out, "uuid 0 128 [00112233445566778899AABBCCDDEEFF]\nmbi 0 36 []\nsetmbi 0 slept 0\nsetmbi 0 slept 1\n"
                   "uuid 36 0 [-]\nmbi 2 0 [-]\n")
      << r.err;
  r = client({"mbi", "1"});
  EXPECT_EQ(r.out, "mbi 0 36 [V:3.40.12,D:12/27/2026,A:Y,T:M]\n") << r.err;
}

TEST_F(BoardApi, DceStatisticsOfFcoeAndFibreChannelPorts) {
  // The counters of a converged port cannot be read on this host; a Fibre
  // Channel port has none.
  auto r = client({"dce", "0", "dce", "1", "dce", "null"});
  EXPECT_EQ(r.out, "dce 8 0 -\ndce 36 0 -\ndce 36 0 -\n") << r.err;
  EXPECT_EQ(r.status, 0);
}

}  // namespace
