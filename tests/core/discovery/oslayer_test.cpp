#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HBA_TEST_HAS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(HBA_TEST_HAS_ASAN)
#include <sanitizer/lsan_interface.h>
#endif
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "core/OsLayer.h"

namespace {

std::string TempDir() {
  char tmpl[] = "/tmp/oslayer-XXXXXX";
  return mkdtemp(tmpl);
}

TEST(OsLayerTest, NonRootCallerIsRefusedWithTheExactLine) {
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(pipefd[1], STDERR_FILENO);
    close(pipefd[0]);
    if (getuid() == 0 && setuid(65534) != 0) _exit(99);
#if defined(__SANITIZE_ADDRESS__) || defined(HBA_TEST_HAS_ASAN)
    // The refusal ends the process with exit(); what the forked test
    // program holds at that moment is not a leak of the code under test.
    __lsan_disable();
#endif
    char arg0[] = "prog", arg1[] = "-z";
    char *argv[] = {arg0, arg1, nullptr};
    OSSInitialize(2, argv);
    _exit(0);
  }
  close(pipefd[1]);
  std::string err;
  char buf[256];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof(buf))) > 0) err.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(err, "Error: You must be root to use this program.\n");
}

TEST(OsLayerTest, CriticalSectionLifecycle) {
  if (getuid() != 0) GTEST_SKIP() << "needs root";
  ASSERT_EQ(OSSInitialize(0, nullptr), 0);
  EXPECT_STREQ(OSSGetConfigPath(), "/etc/");
  EXPECT_EQ(OSSEnterCriticalSection(), 0);
  EXPECT_EQ(OSSLeaveCriticalSection(), 0);
  EXPECT_EQ(OSSUninitialize(), 0);
  EXPECT_EQ(OSSDeleteCriticalSection(), 0);  // second delete: nothing left
  EXPECT_EQ(OSSEnterCriticalSection(), -1);
}

TEST(OsLayerTest, LogLabels) {
  testing::internal::CaptureStdout();
  OSSLogMessage(7, "text");
  OSSLogMessage(1, "info");
  CoreSetOperateInQuietMode(1);
  OSSLogMessage(1, "hidden");
  CoreSetOperateInQuietMode(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown: text\nInfo: info\n");
}

TEST(OsLayerTest, SleepHookReplacesTheWaitAndCounts) {
  static uint32_t asked;
  asked = 0;
  OSSSetSleepHook([](uint32_t s) { asked += s; });
  OSSResetSleptSeconds();
  OSSSleep(5);
  OSSSleep(1);
  OSSSetSleepHook(nullptr);
  EXPECT_EQ(asked, 6u);
  EXPECT_EQ(OSSGetSleptSeconds(), 6u);
}

TEST(OsLayerTest, DistributionName) {
  struct Case {
    const char *file;
    const char *text;
    const char *want;
  } cases[] = {
      {"os-release", "NAME=x\nPRETTY_NAME=\"Example Linux 9 (Core)\"\n", "Linux - Example Linux 9"},
      {"os-release", "PRETTY_NAME=\"\"\n", "Linux"},
      {"os-release", "Plain Name 2\n", "Linux - Plain Name 2\n"},
      {"redhat-release", "Example Server release 8.1 (Ootpa)\n", "Linux - Example Server release 8.1 "},
  };
  for (const Case &c : cases) {
    std::string root = TempDir();
    mkdir((root + "/etc").c_str(), 0700);
    std::ofstream(root + "/etc/" + c.file) << c.text;
    OSSReadDistributionName(root.c_str());
    std::string want = c.want;
    if (!want.empty() && want.back() == '\n') want.pop_back();
    EXPECT_EQ(std::string(OSSGetHostSystemType()), want) << c.text;
  }
}

TEST(OsLayerTest, ExternalProgramsRunWithoutAShell) {
  std::string dir = TempDir();
  std::string marker = dir + "/m;touch injected";
  char a0[] = "touch";
  char *argv[] = {a0, &marker[0], nullptr};
  EXPECT_EQ(OSSRunProgram("/usr/bin/touch", argv, 1), 0);
  EXPECT_EQ(access(marker.c_str(), F_OK), 0);
  EXPECT_NE(access((dir + "/injected").c_str(), F_OK), 0);
  EXPECT_NE(access("injected", F_OK), 0);
  EXPECT_EQ(OSSRunProgram("touch", argv, 1), -1);  // not an absolute path
}

}  // namespace
