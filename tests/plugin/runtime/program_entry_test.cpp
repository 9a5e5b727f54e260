// The entry unit: console output with its log copy, signals, and the whole
// program run in the sandbox.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "tests/plugin/runtime/test_dir.h"
#include "tests/support/sandbox.h"

namespace {

TEST(RuntimeEntry, OutputTextCopiesIntoTheLogFile) {
  rttest::ScratchDir dir;
  std::string copy = dir.file("copy.txt");
  int fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  SetLogFileDescriptor(fd);
  fflush(stdout);
  testing::internal::CaptureStdout();
  OutputText(OUT_LISTING, "%-12s: ", "list");
  OutputText(0x1FFFF, "quiet %d\r\n", 1);
  OutputText(OUT_ERROR, "%s", std::string(5000, 'z').c_str());
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  SetLogFileDescriptor(-1);
  close(fd);
  EXPECT_EQ(out, "list        : " + std::string(5000, 'z'));
  // The copy has every text, the quiet one too, cut at 4095 characters.
  EXPECT_EQ(rttest::ReadFile(copy), "list        : quiet 1\r\n" + std::string(4095, 'z'));
  WriteToLogFile("dropped");  // no file open: nothing happens
}

TEST(RuntimeEntry, LibraryOutputGoesToItsFileForTheCall) {
  rttest::ScratchDir dir;
  std::string file = dir.file("zduapi-output.log");
  LibraryOutputRedirect::SetPath(file);
  fflush(stdout);
  testing::internal::CaptureStdout();
  printf("before;");
  {
    LibraryOutputRedirect redirect;
    ASSERT_TRUE(redirect.Begin());
    printf("from the library\n");
  }
  printf("after");
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "before;after");
  EXPECT_EQ(rttest::ReadFile(file), "from the library\n");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A link, an empty folder or a second name in the file's place is never
  // used, followed nor removed: it is moved aside whole to a fresh name
  // beside it, and the output goes to a file of the program's own made at
  // the name.
  std::string victim = dir.file("victim");
  rttest::WriteFile(victim, "keep");
  const struct {
    const char *name;
    int (*make)(const std::string &victim, const std::string &at);
  } planted[] = {
      {"link.log", [](const std::string &v, const std::string &at) { return symlink(v.c_str(), at.c_str()); }},
      {"folder.log", [](const std::string &, const std::string &at) { return mkdir(at.c_str(), 0755); }},
      {"second-name.log", [](const std::string &v, const std::string &at) { return link(v.c_str(), at.c_str()); }},
  };
  for (const auto &p : planted) {
    SCOPED_TRACE(p.name);
    const std::string at = dir.file(p.name);
    ASSERT_EQ(p.make(victim, at), 0);
    struct stat before;
    ASSERT_EQ(lstat(at.c_str(), &before), 0);
    LibraryOutputRedirect::SetPath(at);
    fflush(stdout);
    testing::internal::CaptureStderr();
    {
      LibraryOutputRedirect redirect;
      EXPECT_TRUE(redirect.Begin());
      printf("from the library\n");
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rttest::ReadFile(at), "from the library\n");
    ASSERT_EQ(lstat(at.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1 && (st.st_mode & 0777) == 0600);
    const size_t to = said.find(", moved aside to ");
    ASSERT_NE(to, std::string::npos) << said;
    const std::string aside = said.substr(to + 17, said.size() - to - 18);
    EXPECT_EQ(aside.compare(0, at.size() + 7, at + ".aside-"), 0) << aside;
    ASSERT_EQ(lstat(aside.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, before.st_ino) << "what was at the name was not moved aside whole";
    EXPECT_EQ(st.st_mode, before.st_mode);
  }
  EXPECT_EQ(rttest::ReadFile(victim), "keep");
  LibraryOutputRedirect::SetPath("");
  EXPECT_EQ(LibraryOutputRedirect::Path(), "/var/tmp/zduapi-output.log");
}

TEST(RuntimeEntry, FileExists) {
  rttest::ScratchDir dir;
  EXPECT_TRUE(FileExists(dir.path().c_str()));
  EXPECT_FALSE(FileExists(dir.file("none").c_str()));
  EXPECT_FALSE(FileExists(nullptr));
}

TEST(RuntimeEntry, QuitSignalBreaksAndTermSignalEnds) {
  rttest::ScratchDir dir;
  std::string log = dir.file("sig.log");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    TraceLogSetFileName(log.c_str());
    TraceLogSetDebugMask(1);
    ClearProgramFlags(0xFFFFFFFFu);
    InstallSignalHandlers();
    raise(SIGQUIT);
    if (!(GetProgramFlags() & PROGRAM_FLAG_BREAK)) _exit(3);
    TraceLog("still running");
    raise(SIGTERM);
    _exit(4);  // not reached
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  std::string text = rttest::ReadFile(log);
  size_t brk = text.find(": \r\nBreaking...\r\n\r\n");
  size_t run = text.find(": still running\r\n");
  size_t end = text.find(": \r\nClosing...\r\n\r\n");
  ASSERT_NE(brk, std::string::npos) << text;
  ASSERT_NE(run, std::string::npos) << text;
  ASSERT_NE(end, std::string::npos) << text;
  EXPECT_LT(brk, run);
  EXPECT_LT(run, end);
}

// The staged program, run as esxcli runs it.
class RuntimeProgram : public ::testing::Test {
 protected:
  RuntimeProgram() : sandbox_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  hbatest::Sandbox sandbox_;
};

TEST_F(RuntimeProgram, ExitStatusIsZeroAndTheTraceRecordsTheOutcome) {
  sandbox_.setEnv("ZDFC_DEBUG_LEVEL=1");
  const std::string prog = "/opt/PelgFcEsxcliPlugin/bin/hbaplugin";
  hbatest::RunResult r = sandbox_.run(
      {"/bin/sh", "-c",
       "\"$0\" -eng -t nothing here; echo \"rc=$?\"; stat -c %a /var/tmp/hbaplugin.log; cat /var/tmp/hbaplugin.log",
       prog});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string unknown = "Unknown command or invalid target identifier!\r\n";
  ASSERT_EQ(r.out.rfind(unknown + "rc=0\n600\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(": main: Program Exit Code: (7)\n\r\n"), std::string::npos) << r.out;
}

// The trace log keeps the program's name however the program is started:
// by its path, through PATH (the loader then knows only the bare word), by a
// link of another name, and under another argv[0].
TEST_F(RuntimeProgram, TraceLogNameDoesNotDependOnHowTheProgramStarts) {
  sandbox_.setEnv("ZDFC_DEBUG_LEVEL=1");
  struct {
    const char *how;
    const char *start;
  } cases[] = {
      {"by path", "/opt/PelgFcEsxcliPlugin/bin/hbaplugin -t nothing here"},
      {"through PATH", "PATH=/opt/PelgFcEsxcliPlugin/bin:$PATH hbaplugin -t nothing here"},
      {"relative path", "cd /opt/PelgFcEsxcliPlugin && bin/hbaplugin -t nothing here"},
      {"link of another name", "ln -s /opt/PelgFcEsxcliPlugin/bin/hbaplugin /tmp/zfc && /tmp/zfc -t nothing here"},
      {"other argv[0]", "bash -c 'exec -a other /opt/PelgFcEsxcliPlugin/bin/hbaplugin -t nothing here'"},
  };
  for (const auto &c : cases) {
    hbatest::RunResult r = sandbox_.run(
        {"/bin/sh", "-c",
         std::string("(") + c.start + ") >/dev/null; echo \"rc=$?\"; ls -A /var/tmp | grep '\\.log$'; "
         "grep -c ': main: Program Exit Code: (7)' /var/tmp/hbaplugin.log"});
    EXPECT_EQ(r.out, "rc=0\nhbaplugin.log\nzduapi-output.log\n1\n") << c.how << "\n" << r.err;
  }
}

TEST_F(RuntimeProgram, NoTraceFileWithoutDebugLevel) {
  for (const char *level : {"", "0", "abc"}) {
    hbatest::Sandbox box(std::string("notrace_") + (level[0] ? level : "unset"));
    if (level[0]) box.setEnv(std::string("ZDFC_DEBUG_LEVEL=") + level);
    hbatest::RunResult r = box.run({"/bin/sh", "-c",
                                    "/opt/PelgFcEsxcliPlugin/bin/hbaplugin -t nothing here; echo \"rc=$?\"; "
                                    "ls -A /var/tmp | grep -c hbaplugin"});
    EXPECT_EQ(r.out, "Unknown command or invalid target identifier!\r\nrc=0\n0\n") << level;
  }
}

TEST_F(RuntimeProgram, TraceLogNeverFollowsALink) {
  sandbox_.setEnv("ZDFC_DEBUG_LEVEL=1");
  hbatest::RunResult r = sandbox_.run(
      {"/bin/sh", "-c",
       "printf keep > /var/tmp/victim; ln -s /var/tmp/victim /var/tmp/hbaplugin.log; "
       "/opt/PelgFcEsxcliPlugin/bin/hbaplugin list >/dev/null; echo \"rc=$?\"; cat /var/tmp/victim"});
  EXPECT_EQ(r.out, "rc=0\nkeep");
}

TEST_F(RuntimeProgram, TermSignalEndsTheProgram) {
  // The program is held at its first write to a full pipe; a SIGTERM there
  // ends it at once, by the default action of SIGINT.
  sandbox_.setEnv("ZDFC_DEBUG_LEVEL=1");
  hbatest::RunResult r = sandbox_.run(
      {"/bin/sh", "-c",
       "mkfifo /tmp/out; exec 3<>/tmp/out; head -c 65536 /dev/zero >&3; "
       "/opt/PelgFcEsxcliPlugin/bin/hbaplugin -t x y > /tmp/out & pid=$!; "
       // Until it waits in its write (system call 1), for a minute at most.
       "for i in $(seq 1 6000); do [ \"$(cut -d' ' -f1 /proc/$pid/syscall)\" = 1 ] && break; sleep 0.01; done; "
       "kill -QUIT $pid; sleep 0.2; kill -0 $pid && echo alive; kill -TERM $pid; wait $pid; echo \"rc=$?\"; "
       "grep -c 'Breaking' /var/tmp/hbaplugin.log; grep -c 'Closing' /var/tmp/hbaplugin.log"});
  EXPECT_EQ(r.out, "alive\nrc=130\n1\n1\n") << r.err;
}

}  // namespace
