// The key-exchange service reload with the real control program. The edit
// runs inside the host sandbox (private /etc, no key-exchange daemon), where
// the reload fails and must be reported as a failure.
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "authcfg/EDifConfig.h"
#include "authcfg/EDifHost.h"
#include "authcfg_test_util.h"
#include "tests/support/sandbox.h"

namespace {

std::string selfPath() {
  char buf[PATH_MAX] = {0};
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

}  // namespace

TEST(AuthCfgReload, RunsAnAbsoluteProgramWithoutAShellAndReturnsItsStatus) {
  EXPECT_EQ(edif::RunReload("/bin/true"), 0);
  EXPECT_EQ(edif::RunReload("/bin/false"), 1);
  EXPECT_EQ(edif::RunReload("true"), -1);
  EXPECT_EQ(edif::RunReload("/nonexistent/swanctl"), -1);
  EXPECT_EQ(edif::RunReload(nullptr), -1);
}

// Runs inside the sandbox only (started by the test below).
TEST(AuthCfgReload, SandboxChild) {
  if (!getenv("AUTHCFG_RELOAD_CHILD")) GTEST_SKIP() << "runs inside the sandbox";
  ASSERT_EQ(access(edif::SwanctlPath(), X_OK), 0);
  std::filesystem::create_directories("/etc/authcfg-reload");
  authtest::writeFile("/etc/authcfg-reload/auth-els.conf", authtest::kCanonical);
  ASSERT_EQ(CoreSetEDiffConfigPath("/etc/authcfg-reload"), 0);
  EXPECT_NE(CoreRestartStrongSwanService(), 0);
  EXPECT_EQ(ModifyEDifCfgString("load", 1, "load", "no"), 201);
  EXPECT_NE(authtest::readFile("/etc/authcfg-reload/auth-els.conf").find("   load = no\n"), std::string::npos);
}

TEST(AuthCfgReload, FailedReloadOfTheRealProgramIsReportedInTheSandbox) {
  if (getenv("AUTHCFG_RELOAD_CHILD")) GTEST_SKIP();
  if (getuid() != 0) GTEST_SKIP() << "the sandbox needs root";
  if (access("/usr/sbin/swanctl", X_OK) != 0) GTEST_SKIP() << "swanctl not installed";
  hbatest::Sandbox sb("authcfg_reload");
  sb.setEnv("AUTHCFG_RELOAD_CHILD=1");
  hbatest::RunResult r = sb.run({selfPath(), "--gtest_filter=AuthCfgReload.SandboxChild"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
  // The machine's own /etc is untouched.
  EXPECT_NE(access("/etc/authcfg-reload", F_OK), 0);
}
