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

class VportBox {
 protected:
  void Start(const std::string &fleet) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("vport-api-") + info->name();
    for (char &c : name)
      if (c == '/') c = '-';
    box_ = std::make_unique<hbatest::Sandbox>(name);
    ASSERT_TRUE(box_->useStageWithProgram("test_e2e_vport_client"));
    box_->writeFleet(fleet);
  }
  // One sandbox run of a shell script: $C is the client, $L the alias file.
  hbatest::RunResult script(const std::string &body, const char *shell = "/bin/sh") {
    std::string sh = "C=/opt/PelgFcEsxcliPlugin/bin/test_e2e_vport_client L=/opt/PelgFcEsxcliPlugin/agent.properties; " +
                     body;
    return box_->run({shell, "-c", sh});
  }
  std::unique_ptr<hbatest::Sandbox> box_;
};

class VportApi : public VportBox, public ::testing::TestWithParam<const char *> {
 protected:
  void SetUp() override { Start(std::string(kAdapter) + GetParam() + kPorts); }
};

class VportRefusals : public VportBox, public ::testing::Test {};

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

TEST_F(VportRefusals, BadInputFaultsAndMaintenanceModeLeaveTheHostAsItWas) {
  // Port 3 is in maintenance mode; port 4's virtual ports cannot be asked for
  // (one created there is not found again), port 5 is one of them. A WWPN
  // of another physical port's virtual port is not deleted through port 0.
  Start(std::string(kAdapter) + kPorts +
        "[port A/3]\nwwpn = 21:00:00:11:22:33:44:57\ndriver_status_flags = 1\n"
        "[port A/4]\nwwpn = 21:00:00:11:22:33:44:58\nfault.SDVportGetinfo = 0x20000067\n"
        "[port A/5]\nkind = npiv\nparent = 4\nwwpn = 21:07:00:11:22:33:44:58\n");
  auto r = script(": > $L; $C ports delete 0 bad delete 0 21:07:00:11:22:33:44:58 create 0 0 "
                  "create 3 1 delete 3 all count 3 create 4 1; echo ---; cat $L; echo ---; $C ports");
  const std::string ports =
      "port 0 2100001122334455 type 1 vp 0\nport 1 2104001122334455 type 3 vp 2\n"
      "port 2 2100001122334456 type 1 vp 0\nport 3 2100001122334457 type 1 vp 0\n"
      "port 4 2100001122334458 type 1 vp 0\nport 5 2107001122334458 type 3 vp 1\n";
  EXPECT_EQ(r.out, ports +
                       "delete 4294967295\ndelete 127\ncreate 0\ncreate 150\ndelete 150\ncount 0 63\n"
                       "create 125\n---\n---\n" +
                       ports)
      << r.err;
}

// HBA parameter commits of a process that was running before virtual ports
// of an adapter were deleted or created, which moved the instance numbers of
// the adapter's later port and of a later adapter's port: each value lands on
// the port the commit named, in rounds.
TEST_F(VportRefusals, CommitsOfAProcessRunningBeforeReachThePortsNamed) {
  Start(std::string(kAdapter) +
        "subsystem = 0x0432\n[port A/0]\nwwnn = 20:00:00:11:22:33:44:55\nwwpn = 21:00:00:11:22:33:44:55\n"
        "[port A/1]\nkind = npiv\nwwpn = 21:04:00:11:22:33:44:55\nvp_id = 2\n"
        "[port A/2]\nwwpn = 21:00:00:11:22:33:44:56\n"
        "[adapter B]\nserial = ZSV2\ndevice = 0x2261\nsubsystem = 0x0432\n[port B/0]\nwwpn = "
        "21:00:00:11:22:33:44:57\n");
  const std::string a0 = "FC_21:00:00:11:22:33:44:55", a2 = "FC_21:00:00:11:22:33:44:56",
                    b0 = "FC_21:00:00:11:22:33:44:57";
  const char *const changes[] = {"delete 0 all", "create 0 1"};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(changes[round]);
    const std::string mine = std::to_string(20 + round), other = std::to_string(40 + round);
    const std::string hp = "$P -t port -s hbaparams ";
    // The program waits at its prompt, its ports found, while the virtual
    // ports change; then it commits both ports.
    auto r = script("P=/opt/PelgFcEsxcliPlugin/bin/hbaplugin; " + hp + "setFilecli " + a2 + " -u " + mine +
                    " >/dev/null; " + hp + "setFilecli " + b0 + " -u " + other +
                    " >/dev/null; mkfifo /tmp/in /tmp/out; $P </tmp/in >/tmp/out 2>&1 & exec 3>/tmp/in 4</tmp/out; "
                    "read -r -d '>' prompt <&4; $C " + changes[round] + "; printf '%s\\n' '-t port -s hbaparams setcli " +
                    a2 + "' '-t port -s hbaparams setcli " + b0 + "' q >&3; exec 3>&-; grep -a ^Message: <&4; wait; "
                    "for p in " + a0 + " " + a2 + " " + b0 + "; do " + hp + "getcli $p | grep 'Login Retry Count'; done",
                    "/bin/bash");
    EXPECT_EQ(r.out, std::string(round == 0 ? "delete 0\n" : "create 0\n") +
                         "Message: Success\nMessage: Success\nLogin Retry Count: 8\nLogin Retry Count: " + mine +
                         "\nLogin Retry Count: " + other + "\n")
        << r.err;
  }
}

// "all" in any case deletes every virtual port of the port in one request,
// also where there are more than the ports discovered (29 on a port, beside
// another adapter's six); a second request has none left to delete and says
// so. The host's port sections tell what the adapter holds.
TEST_F(VportRefusals, AllInAnyCaseDeletesEveryVirtualPortOfThePort) {
  const std::string other = "[adapter B]\nserial = ZSV2\ndevice = 0x2261\n[port B/0]\n[port B/1]\n[port B/2]\n"
                            "[port B/3]\n[port B/4]\n[port B/5]\n";
  for (const char *word : {"all", "ALL", "All"})
    for (int made : {3, 29}) {
      SCOPED_TRACE(std::string(word) + " of " + std::to_string(made));
      Start(std::string(kAdapter) + "[port A/0]\nwwpn = 21:00:00:11:22:33:44:55\n" + other);
      auto r = script("$C create 0 " + std::to_string(made) + " count 0; grep -c 'kind = npiv' $ZARUDEVO_STATE/state.conf; $C delete 0 " +
                      word + "; grep -c 'kind = npiv' $ZARUDEVO_STATE/state.conf; $C delete 0 " + word + " count 0");
      EXPECT_EQ(r.out, "create 0\ncount 0 " + std::to_string(63 - made) + "\n" + std::to_string(made) +
                           "\ndelete 0\n0\ndelete 114\ncount 0 63\n")
          << r.err;
    }
}

// On the built-in host (the 8 Gb port, more of whose virtual ports lie
// beyond the instances discovered than within): a create of more ports than
// are free makes as many as are free, the count then agrees, a later create
// names none that the adapter holds, and one "all" in any case deletes
// every one. The program then lists the ports as before.
TEST_F(VportRefusals, AllDeletesWhatTheAdapterHoldsBeyondTheDiscoveredPorts) {
  for (const char *word : {"all", "ALL", "All"}) {
    SCOPED_TRACE(word);
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    box_ = std::make_unique<hbatest::Sandbox>(std::string("vport-api-") + info->name());
    ASSERT_TRUE(box_->useStageWithProgram("test_e2e_vport_client"));
    const std::string npiv = "grep -c 'kind = npiv' $ZARUDEVO_STATE/state.conf; ";
    const std::string del = std::string("$C delete 0 ") + word + " count 0; ";
    auto r = script("P='/opt/PelgFcEsxcliPlugin/bin/hbaplugin -t port listcli'; $P > /tmp/before; $C ports | head -1; "
                    "$C create 0 300 count 0; " + npiv + del + npiv +
                    "$C create 0 40 count 0; $C create 0 40 count 0; " + npiv + del + npiv + del +
                    "$P | cmp - /tmp/before && echo listed as before");
    EXPECT_EQ(r.out, "port 0 2100001d7a080000 type 1 vp 0\ncreate 0\ncount 0 0\n63\ndelete 0\ncount 0 63\n0\n"
                     "create 0\ncount 0 23\ncreate 0\ncount 0 0\n63\ndelete 0\ncount 0 63\n0\ndelete 114\ncount 0 63\n"
                     "listed as before\n")
        << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, VportApi, ::testing::Values("", "driver_version = 10.02.00.0-k\n"));

}  // namespace
