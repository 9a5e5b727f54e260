// The host a sandboxed run sees: the same as the sandbox script makes for a
// command run by hand, and System V IPC objects of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::RunResult;
using hbatest::Sandbox;

// What a command finds of its host: files, the mounts made for it, the
// environment it is given, its directory.
const char kLook[] =
    "cd /; echo \"dir $OLDPWD\"; cat /etc/hba.conf 2>&1; ls -A /tmp /var/tmp /opt /opt/PelgFcEsxcliPlugin;"
    "cat /usr/sbin/depmod; ls -ld /usr/lib/modules /tmp /var/tmp | cut -c1-10;"
    "findmnt -n -l -o TARGET,FSTYPE | grep -E '^/(etc|usr|tmp|var/tmp|dev/shm|opt|work)' | sort;"
    "env | grep -E '^(ZARUDEVO_|HBA|A=|PATH=)' | sort";

RunResult ByScript(const Sandbox &sb, const std::vector<std::string> &options) {
  std::vector<std::string> argv = {"/bin/bash", HBA_SANDBOX_SCRIPT, "--stage", hbatest::stageDir(), "--work",
                                   sb.workDir()};
  argv.insert(argv.end(), options.begin(), options.end());
  for (const char *a : {"--", "/bin/sh", "-c", kLook}) argv.push_back(a);
  return hbatest::runCommand(argv);
}

TEST(Sandbox, RunSeesTheHostTheScriptMakes) {
  struct Case {
    const char *name;
    const char *hbaConf;  // null: the default; "none": no file
    std::vector<std::string> env;
  } cases[] = {
      {"default", nullptr, {}},
      {"own_conf", "# the test's own\nlibrary /opt/x.so\n", {"HBACORE_NO_SLEEP=1", "ZARUDEVO_STATE=/elsewhere"}},
      {"no_conf", "none", {"A=1", "A=2"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb(std::string("sandbox_same_") + c.name);
    sb.writeFleet("[adapter A]\nmodel = HX1622\nserial = SAME\n");
    std::vector<std::string> options = {"--fleet", sb.workDir() + "/fleet.conf"};
    if (c.hbaConf && std::string(c.hbaConf) == "none") {
      sb.removeHbaConf();
      options.insert(options.end(), {"--hba-conf", "none"});
    } else if (c.hbaConf) {
      sb.setHbaConf(c.hbaConf);
      options.insert(options.end(), {"--hba-conf", sb.workDir() + "/hba.conf"});
    }
    for (const std::string &e : c.env) {
      sb.setEnv(e);
      options.insert(options.end(), {"--env", e});
    }
    const RunResult script = ByScript(sb, options), run = sb.run({"/bin/sh", "-c", kLook});
    ASSERT_EQ(script.status, 0) << script.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, script.out);
    EXPECT_NE(run.out.find("ZARUDEVO_FLEET=" + sb.workDir() + "/fleet.conf"), std::string::npos) << run.out;
  }
}

// A semaphore set made in one run: the next run of that sandbox finds it,
// another sandbox does not (its runs never wait on this one's lock).
TEST(Sandbox, IpcObjectsAreTheSandboxHostsOwn) {
  Sandbox a("sandbox_ipc_a"), b("sandbox_ipc_b");
  const std::vector<std::string> count = {"/bin/sh", "-c", "ipcs -s | grep -c '^0x' || true"};
  ASSERT_EQ(a.run({"/bin/sh", "-c", "ipcmk -S 2 >/dev/null"}).status, 0);
  EXPECT_EQ(a.run(count).out, "1\n");
  Sandbox copy = a;
  EXPECT_EQ(copy.run(count).out, "1\n");
  EXPECT_EQ(b.run(count).out, "0\n");
}

// The host's locks live in /run: a file made there in one run is found by
// the next run of that sandbox, not by another sandbox nor by the machine.
TEST(Sandbox, RunIsTheSandboxHostsOwn) {
  Sandbox a("sandbox_run_a"), b("sandbox_run_b");
  const std::string name = "/run/hba-sandbox-test-" + std::to_string(getpid());
  const std::vector<std::string> look = {"/bin/sh", "-c", "ls " + name + " 2>/dev/null | wc -l"};
  ASSERT_EQ(a.run({"/bin/sh", "-c", "mkdir " + name + " && touch " + name + "/x"}).status, 0);
  EXPECT_EQ(a.run(look).out, "1\n");
  EXPECT_EQ(b.run(look).out, "0\n");
  EXPECT_NE(access(name.c_str(), F_OK), 0) << "the machine's /run was written";
}

// The test program's own process (whose HBA API library reads /etc/hba.conf
// when a test initialises the library in process) sees a configuration that
// names no vendor library, whatever the machine's names: another build's
// library loaded beside this build's would answer for the simulated host.
TEST(UnitHost, TheMachinesHbaConfIsHidden) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  std::ifstream in("/etc/hba.conf");
  if (!in) GTEST_SKIP() << "the machine has no /etc/hba.conf";
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text, "# HBA API libraries of the test host\n");
}

}  // namespace
