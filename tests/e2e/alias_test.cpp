// Aliases, QoS and the maintenance-mode query through the library's API, on
// a simulated host in the sandbox (private /etc, private copy of the staged
// tree), exact bytes of the answers and of both alias files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

const char kFleet[] = R"(
[adapter A]
serial = ZSA1
[port A/0]
wwnn = 20:00:00:11:22:33:44:55
wwpn = 21:00:00:11:22:33:44:55
[port A/1]
wwnn = 20:00:00:11:22:33:44:56
wwpn = 21:00:00:11:22:33:44:56
driver_status_flags = 1
)";

const char kPortKey[] = "adapter.wwnn.20-00-00-11-22-33-44-55.wwpn.21-00-00-11-22-33-44-55.name";
// Lines of other programs the global file holds: a comment, a value equal
// to the port key, a longer key and a last line without its end.
const std::string kOthers = std::string("# managed by the host agent\n") + "agent.listen=" + kPortKey + "\n" +
                            kPortKey + ".old=keep\n" + "last=no-newline";

class AliasApi : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    box_ = std::make_unique<hbatest::Sandbox>(std::string("alias-api-") + info->name());
    ASSERT_TRUE(box_->useStageWithProgram("test_e2e_alias_client"));
    box_->writeFleet(kFleet);
  }
  // Runs a shell script in one sandbox run: $C is the client, $G the global
  // and $L the local alias file; further words are $1, $2, ...
  hbatest::RunResult script(const std::string &body, const std::vector<std::string> &args = {}) {
    std::string sh = "C=/opt/PelgFcEsxcliPlugin/bin/test_e2e_alias_client G=/etc/agent.properties "
                     "L=/opt/PelgFcEsxcliPlugin/agent.properties; " +
                     body;
    std::vector<std::string> argv = {"/bin/sh", "-c", sh, "sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    return box_->run(argv);
  }
  std::unique_ptr<hbatest::Sandbox> box_;
};

TEST_F(AliasApi, WithoutAGlobalFileBothNamesAreTheLocalFile) {
  auto r = script("$C get 0 1 64 set 0 1 'Fabric A' get 0 1 8 get 0 1 9 get 0 1 null set 0 0 rack4 get 0 0 6; "
                  "echo ---; cat $L; ls -l $L | cut -c1-10; test -e $G && echo global");
  // Before the first write there is no alias file at all.
  EXPECT_EQ(r.out, std::string("get 4294967295 []\nset 0\nget 4 []\nget 0 [Fabric A]\nget 0 []\nset 0\nget 0 [rack4]\n"
                               "---\n") +
                       kPortKey + "=Fabric A\nhost.ZSA1.hba.alias=rack4\n-rw-------\n")
      << r.err;
}

TEST_F(AliasApi, TheGlobalFileKeepsOtherLinesAndIsCopiedOverTheLocalOne) {
  auto r = script("printf %s \"$1\" > $G; chmod 644 $G; echo stale > $L; "
                  "$C set 0 1 'Fabric A' set 0 0 rack4 set 0 1 'Fabric B' get 0 1 64 get 1 1 64; "
                  "echo ---; cat $G; echo ---; cmp $G $L && echo same; ls -l $L | cut -c1-10",
                  {kOthers});
  EXPECT_EQ(r.out, std::string("set 0\nset 0\nset 0\nget 0 [Fabric B]\nget 149 []\n---\n") + kOthers + "\n" +
                       kPortKey + "=Fabric B\nhost.ZSA1.hba.alias=rack4\n---\nsame\n-rw-r--r--\n")
      << r.err;
}

TEST_F(AliasApi, RefusalsLeaveBothFilesAsTheyWere) {
  // One character more than fits on a line with the key.
  const std::string tooLong = "@long:" + std::to_string(511 - (sizeof kPortKey - 1) - 1 + 1);
  auto r = script("printf %s \"$1\" > $G; echo old > $L; "
                  "$C set 0 1 a=b set 0 1 \"$2\" set 0 1 \"$3\" set 0 0 x=y set 0 1 - set null 1 x set stranger 1 x "
                  "get null 1 64 get stranger 1 64 maint null maint stranger; "
                  "echo ---; cat $G; echo ---; cat $L",
                  {kOthers, "two\nlines", tooLong});
  EXPECT_EQ(r.out, "set 2\nset 2\nset 2\nset 2\nset 2\nset 2\nset 2\nget 2 []\nget 2 []\nmaint 12 0\nmaint 2 0\n---\n" +
                       kOthers + "---\nold\n")
      << r.err;
}

TEST_F(AliasApi, AReadOnlyGlobalFileIsNotWritten) {
  auto r = script("printf %s \"$1\" > $G; echo old > $L; mount --bind -o ro $G $G && "
                  "$C set 0 1 x set 0 0 y get 0 1 64; echo ---; cat $G; echo ---; cat $L",
                  {kOthers});
  EXPECT_EQ(r.out, "set 147\nset 148\nget 149 []\n---\n" + kOthers + "---\nold\n") << r.err;
}

TEST_F(AliasApi, TwoProcessesWritingAtOnceKeepBoth) {
  auto r = script("echo base=1 > $G; "
                  "$C set 0 1 a1 set 0 1 a2 set 0 1 a3 set 0 1 a4 set 0 1 a5 >/dev/null & "
                  "$C set 1 1 b1 set 1 1 b2 set 1 1 b3 set 1 1 b4 set 1 1 b5 >/dev/null & wait; "
                  "sort $G; cmp $G $L && echo same");
  EXPECT_EQ(r.out, std::string("adapter.wwnn.20-00-00-11-22-33-44-55.wwpn.21-00-00-11-22-33-44-55.name=a5\n"
                               "adapter.wwnn.20-00-00-11-22-33-44-56.wwpn.21-00-00-11-22-33-44-56.name=b5\n"
                               "base=1\nsame\n"))
      << r.err;
}

TEST_F(AliasApi, MaintenanceModeAndQoS) {
  auto r = script("$C maint 0 maint 1 qget 0 16 qset 0 1 40 qget 0 16 qget 0 15 qset 0 0 6 qget 1 16 qset 1 1 10 "
                  "qget stranger 16 qset null 1 1");
  EXPECT_EQ(r.out,
            "maint 0 0\nmaint 0 1\nqget 0 16 0 0\nqset 0\nqget 0 16 1 40\nqget 4 16 9 9\nqset 536871013\n"
            "qget 150 16 9 9\nqset 150\nqget 2 16 9 9\nqset 2\n")
      << r.err;
}

}  // namespace
