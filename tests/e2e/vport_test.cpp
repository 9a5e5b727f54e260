// Virtual ports through the library's API on a simulated host in the
// sandbox: counting, creating, finding them again in the next process and
// deleting them, with the exact answers, the alias file's QoS keys and the
// simulated host's port sections.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

const char kAdapter[] = "[adapter A]\nserial = ZSV1\ndevice = 0x2261\n";
const char kPorts[] = R"(
[port A/0]
wwnn = 20:00:00:11:22:33:44:55
wwpn = 21:00:00:11:22:33:44:55
[port A/1]
wwnn = 20:00:00:11:22:33:44:56
wwpn = 21:00:00:11:22:33:44:56
[port A/2]
kind = npiv
wwnn = 21:04:00:11:22:33:44:55
wwpn = 21:04:00:11:22:33:44:55
vp_id = 2
)";

class VportApi : public ::testing::TestWithParam<const char *> {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("vport-api-") + info->name();
    for (char &c : name)
      if (c == '/') c = '-';
    box_ = std::make_unique<hbatest::Sandbox>(name);
    const std::string stage = box_->workDir() + "/stage";
    ASSERT_EQ(hbatest::runCommand({"/bin/cp", "-a", hbatest::stageDir(), stage}).status, 0);
    ASSERT_EQ(hbatest::runCommand({"/bin/cp", std::string(HBA_TEST_BIN_DIR) + "/test_e2e_vport_client",
                                   stage + "/bin/"})
                  .status,
              0);
    box_->setStageDir(stage);
    box_->writeFleet(std::string(kAdapter) + GetParam() + kPorts);
  }
  // One sandbox run of a shell script: $C is the client, $L the alias file.
  hbatest::RunResult script(const std::string &body) {
    std::string sh = "C=/opt/PelgFcEsxcliPlugin/bin/test_e2e_vport_client L=/opt/PelgFcEsxcliPlugin/agent.properties; " +
                     body;
    return box_->run({"/bin/sh", "-c", sh});
  }
  std::unique_ptr<hbatest::Sandbox> box_;
};

TEST_P(VportApi, CreateFindAgainAndDelete) {
  auto r = script(": > $L; $C ports count 0 create 0 2 count 0; echo ---; cat $L; echo ---; "
                  "$C ports count 0 delete 0 21:05:00:11:22:33:44:55 delete 0 21:05:00:11:22:33:44:55 ports; echo ---; "
                  "$C delete 0 all; echo ---; $C ports count 0");
  // Names count up from the second byte 4, which the fleet's virtual port
  // holds; the tree of a process stays as its initialisation found it.
  const std::string ports5 =
      "port 0 2100001122334455 type 1 vp 0\nport 1 2105001122334455 type 3 vp 1\n"
      "port 2 2104001122334455 type 3 vp 2\nport 3 2106001122334455 type 3 vp 3\n"
      "port 4 2100001122334456 type 1 vp 0\n";
  EXPECT_EQ(r.out,
            "port 0 2100001122334455 type 1 vp 0\nport 1 2104001122334455 type 3 vp 2\n"
            "port 2 2100001122334456 type 1 vp 0\ncount 0 62\ncreate 0\ncount 0 60\n---\n"
            "adapter.wwnn.20-00-00-11-22-33-44-55.wwpn.21-00-00-11-22-33-44-55.vp1.qos.enable=true\n"
            "adapter.wwnn.20-00-00-11-22-33-44-55.wwpn.21-00-00-11-22-33-44-55.vp3.qos.enable=true\n---\n" +
                ports5 + "count 0 60\ndelete 0\ndelete 127\n" + ports5 +
                "---\ndelete 0\n---\n"
                "port 0 2100001122334455 type 1 vp 0\nport 1 2100001122334456 type 1 vp 0\ncount 0 63\n")
      << r.err;
}

INSTANTIATE_TEST_SUITE_P(Drivers, VportApi, ::testing::Values("", "driver_version = 10.02.00.0-k\n"));

}  // namespace
