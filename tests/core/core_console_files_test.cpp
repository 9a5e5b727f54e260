// Console helpers (debug print, menu configuration file), the bounded string
// appends and dump-to-file helper, the core file functions (opening without
// waiting, whole-file replacement) and the NVRAM image checks.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/AtomicFile.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreSettings.h"
#include "core/CoreStrings.h"
#include "core/SdmDevice.h"
#include "flash/NvramCheck.h"
#include "output/EngineServices.h"
#include "zduapi/src/common/src/utils.h"

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/core-files-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string path(const char *name) const { return dir_ + "/" + name; }
  void write(const char *name, const std::string &data) const {
    std::ofstream(path(name), std::ios::binary) << data;
  }
  std::string read(const char *name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Every name in the directory, hidden ones included, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    if (DIR *d = opendir(dir_.c_str())) {
      while (struct dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
      closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string dir_;
};

TEST(Console, DebugPrintLevelsAndSilence) {
  bSilent = 0;
  CaptureStdout();
  debugPrint(3, "never");
  debugPrint(2, "shown %d", 2);
  std::string out = GetCapturedStdout();
  EXPECT_TRUE(std::regex_match(out, std::regex(R"([A-Z][a-z]{2} \d\d \d\d:\d\d:\d\d [AP]M : shown 2\n)"))) << out;
  SetDisplayMode(1);
  CaptureStdout();
  debugPrint(1, "silent");
  EXPECT_EQ(GetCapturedStdout(), "");
  SetDisplayMode(2);
  EXPECT_EQ(GetDisplayMode(), 0);
  CaptureStdout();
  EXPECT_EQ(ZD_Unicode_StdPrint("%s-%d", "a", 1), 3);
  EXPECT_EQ(ZD_Unicode_DBGPrint("dropped"), 0);
  pafxPrint("dropped");
  EXPECT_EQ(GetCapturedStdout(), "a-1");
}

TEST(Console, TerminalCallsRefuseAnInputThatIsNoTerminal) {
  int saved = dup(STDIN_FILENO);
  int null = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  dup2(null, STDIN_FILENO);
  close(null);
  EXPECT_EQ(get_terminfo(), -1);
  EXPECT_EQ(set_tty_raw(), -1);
  EXPECT_EQ(set_tty_cbreak(), -1);
  EXPECT_EQ(get_tty_mode(), 0) << "the mode is unchanged";
  EXPECT_EQ(set_tty_cooked(), 0);
  EXPECT_EQ(getkey(), -1);
  EXPECT_EQ(kb_getc(), 0) << "nothing to read";
  dup2(saved, STDIN_FILENO);
  close(saved);
}

int enabled(const char *name) {
  for (const auto &e : MenuControlList)
    if (strcmp(e.name, name) == 0) return e.enabled;
  return -1;
}

TEST_F(Files, MenuConfigurationLines) {
  write("m", "Enable_Help = 0\n");
  ASSERT_EQ(MC_ParseConfigFile(path("m").c_str()), 0);
  EXPECT_EQ(enabled("Enable_Help"), 0);
  write("m", "enable_help=1\n");
  MC_ParseConfigFile(path("m").c_str());
  EXPECT_EQ(enabled("Enable_Help"), 1);
  write("m", "Enable_Exit=7\n");
  MC_ParseConfigFile(path("m").c_str());
  EXPECT_EQ(enabled("Enable_Exit"), 1) << "a bad value takes the default";
  write("m", "Enable_HSCM=0\nEnable_Refresh\n");
  MC_ParseConfigFile(path("m").c_str());
  EXPECT_EQ(enabled("Enable_Refresh"), 0) << "no value: the last line's value";
  write("m", "  # Enable_HSCM=1\n; Enable_HSCM=1\n\n");
  MC_ParseConfigFile(path("m").c_str());
  EXPECT_EQ(enabled("Enable_HSCM"), 0);
  EXPECT_EQ(MC_ParseConfigFile(path("none").c_str()), -1);
  write("m", "Enable_HSCM=1\nEnable_Refresh=1\n");
  MC_ParseConfigFile(path("m").c_str());
}

TEST(Strings, AppendsAreBoundedByTheirDestination) {
  char buf[8] = "";
  s_strcat(buf, "abc");
  EXPECT_STREQ(buf, "abc");
  s_strcat(buf, nullptr);
  EXPECT_STREQ(buf, "abc");
  s_strcat(buf, "defghijkl");
  EXPECT_STREQ(buf, "abcdefg") << "cut at the array's size";
  char n[16] = "x";
  s_strncat(n, "abcdef", 3);
  EXPECT_STREQ(n, "xabc");
  s_strncat(n, "abcdef", 0);
  EXPECT_STREQ(n, "xabc");
  char small[4] = "ab";
  EXPECT_EQ(s_strncat_s(small, sizeof small, "xyz", 3), 1);
  EXPECT_STREQ(small, "abx");
  char wide[32] = "a";
  EXPECT_EQ(hbacore_unbounded::s_strcat(wide, "bc"), 2);
  EXPECT_STREQ(wide, "abc");
}

TEST(Strings, HexTextOrderIsStrcmpOfTheFormattedNames) {
  // Pairs that differ in the high digit, the low digit, a letter against a
  // digit, a later byte only, and not at all.
  const uint8_t names[][8] = {{0x21, 0, 0, 0x24, 0xff, 0x7a, 0x3b, 0x01}, {0x21, 0, 0, 0x24, 0xff, 0x7a, 0x3b, 0x0a},
                              {0x21, 0, 0, 0x24, 0xff, 0x7a, 0x3b, 0xa0}, {0x50, 0x06, 0x0b, 0, 0, 0xc2, 0x62, 0},
                              {0x2f, 0, 0, 0, 0, 0, 0, 0},                 {0x29, 0, 0, 0, 0, 0, 0, 0}};
  auto text = [](const uint8_t *w) {
    char t[17];
    snprintf(t, sizeof t, "%02x%02x%02x%02x%02x%02x%02x%02x", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    return std::string(t);
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto &a : names) {
    for (const auto &b : names) {
      EXPECT_EQ(sign(hbacore::CompareHexTexts(a, b, 8)), sign(strcmp(text(a).c_str(), text(b).c_str())))
          << text(a) << " against " << text(b);
      EXPECT_EQ(sign(hbacore::CompareHexTexts(a, b, 3)),
                sign(strcmp(text(a).substr(0, 6).c_str(), text(b).substr(0, 6).c_str())));
    }
  }
}

TEST_F(Files, DumpToFileRoundTrip) {
  std::vector<uint8_t> buf = {1, 2, 3, 4};
  EXPECT_EQ(DumpToFile(nullptr, buf.data(), 4, path("no/dir/x").c_str()), 1);
  EXPECT_EQ(buf, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(DumpToFile(nullptr, buf.data(), 4, path("d").c_str()), 0);
  EXPECT_EQ(buf, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(read("d"), std::string("\1\2\3\4", 4));
}

// Files a caller names are never written through a link at the path: a
// whole file replaces the link, a growing one refuses it; a name near the
// limit of a file name is written too; a device or a pipe is refused.
TEST_F(Files, OutputFilesNeverFollowALink) {
  auto linked = [&](const char *name) {
    write("victim", "keep");
    unlink(path(name).c_str());
    EXPECT_EQ(symlink(path("victim").c_str(), path(name).c_str()), 0);
    return path(name);
  };
  auto isRegular = [&](const char *name) {
    struct stat st;
    return lstat(path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  };
  std::vector<uint8_t> buf = {'d', 'u', 'm', 'p'};
  EXPECT_EQ(DumpToFile(nullptr, buf.data(), 4, linked("dump").c_str()), 0);
  EXPECT_EQ(read("victim"), "keep");
  EXPECT_TRUE(isRegular("dump"));
  EXPECT_EQ(read("dump"), "dump");

  write("src", "copied");
  EXPECT_EQ(CoreCopyFile(path("src").c_str(), linked("copy").c_str()), 0);
  EXPECT_EQ(read("victim"), "keep");
  EXPECT_EQ(read("copy"), "copied");

  char text[] = "saved";
  EXPECT_EQ(CoreSaveBufferToFile(text, 5, linked("save").c_str()), 0);
  EXPECT_EQ(read("victim"), "keep");
  EXPECT_EQ(read("save"), "saved");

  const std::string longName(250, 'n');
  EXPECT_EQ(hbacore::WriteBytesReplacing(path(longName.c_str()).c_str(), "long", 4), 0);
  EXPECT_EQ(read(longName.c_str()), "long");

  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  EXPECT_EQ(hbacore::WriteBytesReplacing(path("pipe").c_str(), "x", 1), 1);
  EXPECT_EQ(hbacore::OpenOutputNoFollow(path("pipe").c_str(), "a"), nullptr);
  EXPECT_EQ(hbacore::WriteBytesReplacing("/dev/null", "x", 1), 1);

  // A growing file: appended to, emptied by "w", never opened through a link.
  EXPECT_EQ(hbacore::OpenOutputNoFollow(linked("log").c_str(), "a"), nullptr);
  EXPECT_EQ(read("victim"), "keep");
  for (const char *mode : {"a", "a+", "w", "ab"}) {
    FILE *f = hbacore::OpenOutputNoFollow(path("grows").c_str(), mode);
    ASSERT_NE(f, nullptr) << mode;
    fputs("x", f);
    fclose(f);
  }
  EXPECT_EQ(read("grows"), "xx");
  EXPECT_EQ(hbacore::OpenOutputNoFollow(path("grows").c_str(), "r"), nullptr);
}

// Files are opened without waiting on what the path holds, and only a
// regular file is kept: a FIFO with no writer (or no reader), a device or a
// directory is refused at once; a regular one comes back blocking.
TEST_F(Files, OpenRegularNeverWaitsAndTakesOnlyRegularFiles) {
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  write("file", "data");
  ASSERT_EQ(symlink(path("file").c_str(), path("link").c_str()), 0);
  struct Case {
    std::string path;
    int flags;
    int error;  // 0: opened
  } cases[] = {
      {path("pipe"), O_RDONLY, EINVAL},
      {path("pipe"), O_WRONLY | O_TRUNC, ENXIO},
      {path("pipe"), O_RDWR | O_CREAT, EINVAL},
      {"/dev/null", O_RDONLY, EINVAL},
      {"/dev/null", O_WRONLY, EINVAL},
      {dir_, O_RDONLY, EISDIR},
      {path("none"), O_RDONLY, ENOENT},
      {path("link"), O_RDONLY | O_NOFOLLOW, ELOOP},
      {path("link"), O_RDONLY, 0},
      {path("file"), O_RDWR, 0},
      {path("file"), O_WRONLY | O_APPEND, 0},
  };
  for (const Case &c : cases) {
    errno = 0;
    const int fd = CoreOpenRegularFile(c.path.c_str(), c.flags, 0600);
    if (c.error) {
      EXPECT_EQ(fd, -1) << c.path << " " << c.flags;
      EXPECT_EQ(errno, c.error) << c.path << " " << c.flags;
      continue;
    }
    ASSERT_GE(fd, 0) << c.path;
    EXPECT_EQ(fcntl(fd, F_GETFL) & (O_NONBLOCK | O_APPEND), c.flags & O_APPEND);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    close(fd);
  }
  // A FIFO in a writer's place is neither emptied nor waited on; a regular
  // file is emptied by "w" only once it is known to be one.
  EXPECT_EQ(CoreOpenRegularStream(path("pipe").c_str(), "r", 0), nullptr);
  EXPECT_EQ(CoreOpenRegularStream(path("pipe").c_str(), "a+", 0), nullptr);
  EXPECT_EQ(CoreOpenRegularStream(dir_.c_str(), "rb", 0), nullptr);
  EXPECT_EQ(CoreOpenRegularStream(path("link").c_str(), "w", O_NOFOLLOW), nullptr);
  EXPECT_EQ(read("file"), "data");
  FILE *f = CoreOpenRegularStream(path("file").c_str(), "rb", 0);
  ASSERT_NE(f, nullptr);
  char got[8] = {};
  EXPECT_EQ(fread(got, 1, sizeof got, f), 4u);
  fclose(f);
  f = CoreOpenRegularStream(path("file").c_str(), "w", 0);
  ASSERT_NE(f, nullptr);
  fputs("new", f);
  fclose(f);
  EXPECT_EQ(read("file"), "new");
  EXPECT_EQ(CoreOpenRegularStream(path("file").c_str(), "q", 0), nullptr);

  // The readers built on it refuse the FIFO the same way.
  uint8_t *data = nullptr;
  int32_t len = -1;
  EXPECT_EQ(CoreReadFileToBuffer(&data, path("pipe").c_str(), &len), -1);
  EXPECT_EQ(CoreCopyFile(path("pipe").c_str(), path("copy").c_str()), -1);
  long size = 0;
  EXPECT_EQ(getFileSize(path("pipe").c_str(), &size), 1);
}

// A writer killed before its file is whole leaves no temporary file beside
// the target (it has no name until it is renamed over the target), and the
// target as it was; the next write puts the new file in place.
TEST_F(Files, AWriterKilledOnTheWayLeavesNoTemporary) {
  write("target", "old");
  for (int round = 0; round < 2; ++round) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      hbacore::WriteFileReplacing(path("target").c_str(), [round](FILE *out) -> int32_t {
        fputs("half", out);
        if (round == 1) fflush(out);
        raise(SIGKILL);
        return 0;
      });
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read("target"), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"target"});
  }
  EXPECT_EQ(hbacore::WriteBytesReplacing(path("target").c_str(), "new", 3), 0);
  EXPECT_EQ(read("target"), "new");
  EXPECT_EQ(names(), std::vector<std::string>{"target"});

  // The step that failed, the writer's own status, the mode kept.
  hbacore::ReplaceStep step = hbacore::ReplaceStep::None;
  EXPECT_EQ(hbacore::ReplaceFileWith(path("target").c_str(), path("target") + "_tmpXXXXXX", 0600, true,
                                     [](int) { return 7; }, &step),
            7);
  EXPECT_EQ(step, hbacore::ReplaceStep::Write);
  EXPECT_EQ(hbacore::ReplaceFileWith(path("no/dir/x").c_str(), path("no/dir/x_tmpXXXXXX"), 0600, true,
                                     [](int) { return 0; }, &step),
            1);
  EXPECT_EQ(step, hbacore::ReplaceStep::Create);
  EXPECT_EQ(hbacore::ReplaceFileWith(path("target").c_str(), path("target") + "_tmpXXXXXX", 0640, true,
                                     [](int fd) { return ::write(fd, "x", 1) == 1 ? 0 : 1; }, &step),
            0);
  EXPECT_EQ(step, hbacore::ReplaceStep::None);
  EXPECT_EQ(read("target"), "x");
  struct stat st;
  ASSERT_EQ(stat(path("target").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(names(), std::vector<std::string>{"target"});
}

// A temporary holds its maker's lock from before it has its name: the one a
// killed maker left is removed, one whose maker is at work stays, and so do
// names the template does not make and what is not a file.
TEST_F(Files, TemporariesOfAKilledMakerAreRemoved) {
  const std::string tmpl = path("cache") + "_tmpXXXXXX";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::string name;
    if (hbacore::MakeHeldTemporary(tmpl, name) >= 0) raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the maker made no temporary";
  std::string live;
  const int fd = hbacore::MakeHeldTemporary(tmpl, live);
  ASSERT_GE(fd, 0);
  write("cache", "kept");
  write("cache_tmpAB", "other name");
  write("cache_tmpABCDEFG", "longer name");
  write("cachX_tmpABCDEF", "another stem");
  ASSERT_EQ(mkdir(path("cache_tmpDIRDIR").c_str(), 0700), 0);
  ASSERT_EQ(names().size(), 7u) << "the killed maker's temporary is there";
  hbacore::RemoveUnheldTemporaries(tmpl);
  std::vector<std::string> want = {"cachX_tmpABCDEF", "cache",          "cache_tmpAB",
                                   "cache_tmpABCDEFG", "cache_tmpDIRDIR", live.substr(dir_.size() + 1)};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names(), want);
  // Once its maker lets it go without removing it, the next sweep takes it.
  close(fd);
  hbacore::RemoveUnheldTemporaries(tmpl);
  want.erase(std::find(want.begin(), want.end(), live.substr(dir_.size() + 1)));
  EXPECT_EQ(names(), want);
}

TEST_F(Files, CopyReadAndSave) {
  write("src", std::string(3000, 'z'));
  EXPECT_EQ(CoreCopyFile(path("src").c_str(), path("dst").c_str()), 0);
  EXPECT_EQ(read("dst"), std::string(3000, 'z'));
  EXPECT_EQ(CoreCopyFile(path("none").c_str(), path("dst").c_str()), -1);
  EXPECT_EQ(CoreCopyFile(path("src").c_str(), path("no/dir/dst").c_str()), -1);

  uint8_t *data = nullptr;
  int32_t len = -1;
  ASSERT_EQ(CoreReadFileToBuffer(&data, path("src").c_str(), &len), 0);
  EXPECT_EQ(len, 3000);
  EXPECT_EQ(data[2999], 'z');
  free(data);
  EXPECT_EQ(CoreReadFileToBuffer(&data, path("none").c_str(), &len), -1);

  char b[] = "hello";
  EXPECT_EQ(CoreSaveBufferToFile(b, 5, path("s").c_str()), 0);
  EXPECT_STREQ(b, "hello");
  EXPECT_EQ(CoreSaveBufferToFile(nullptr, 5, path("s").c_str()), -1);
  EXPECT_STREQ(CoreGetFullPathName(path("s").c_str()), path("s").c_str());
  EXPECT_EQ(CoreGetFullPathName(path("none").c_str()), nullptr);
}

TEST_F(Files, PermissionModes) {
  write("rw", "x");
  chmod(path("rw").c_str(), 0600);
  EXPECT_EQ(CoreGetFilePermission(path("rw").c_str(), 6), 6);
  EXPECT_EQ(CoreGetFilePermission(path("rw").c_str(), 4), 4);
  EXPECT_EQ(CoreGetFilePermission(path("rw").c_str(), 0), 0);
  EXPECT_EQ(CoreGetFilePermission(path("rw").c_str(), 3), -1);
  EXPECT_EQ(CoreGetFilePermission(path("rw").c_str(), 1), -1);
  EXPECT_EQ(CoreGetFilePermission(path("none").c_str(), 0), -1);
  EXPECT_EQ(CoreGetFilePermission(nullptr, 0), -1);
}

// Files the program makes for the user take their mode from the program,
// not from the caller's umask; a file that is there keeps its own.
TEST_F(Files, MadeFilesAre0644WhateverTheUmask) {
  const mode_t before = umask(0);
  auto modeOf = [&](const char *name) {
    struct stat st{};
    return stat(path(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
  };
  for (const char *how : {"w", "a", "wb+", "wx"}) {
    SCOPED_TRACE(how);
    unlink(path("made").c_str());
    FILE *f = CoreOpenRegularStream(path("made").c_str(), how, O_NOFOLLOW);
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_EQ(modeOf("made"), 0644u);
  }
  ASSERT_EQ(hbacore::WriteBytesReplacing(path("saved").c_str(), "x", 1), 0);
  EXPECT_EQ(modeOf("saved"), 0644u);
  write("own", "x");
  chmod(path("own").c_str(), 0600);
  FILE *f = CoreOpenRegularStream(path("own").c_str(), "w", 0);
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(modeOf("own"), 0600u);
  umask(before);
}

TEST_F(Files, ServiceReloadRunsTheToolWithoutAShell) {
  std::string marker = path("ran");
  write("tool", "#!/bin/sh\necho \"$@\" > '" + marker + "'\necho noise\nexit 3\n");
  chmod(path("tool").c_str(), 0700);
  CaptureStdout();
  EXPECT_EQ(CoreRestartStrongSwanServiceWith(path("tool").c_str()), 3);
  EXPECT_EQ(GetCapturedStdout().find("noise"), std::string::npos) << "output is discarded";
  EXPECT_EQ(read("ran"), "--reload-settings\n");
  EXPECT_EQ(CoreRestartStrongSwanServiceWith(path("none").c_str()), -1);
  EXPECT_EQ(CoreRestartStrongSwanServiceWith("relative/tool"), -1);
}

TEST(CoreSupport, LunSizeReplaceAndNarrowing) {
  EXPECT_EQ(CoreCalcLunSize(4194304, 512), 2048u);
  EXPECT_EQ(CoreCalcLunSize(10, 0), 0u);
  EXPECT_EQ(CoreCalcLunSize(3, 0x200000), 6u);
  EXPECT_EQ(CoreCalcLunSize(0xFFFFFFFFFFull, 0x100000), 0u) << "does not fit in 32 bits";
  char out[512];
  EXPECT_EQ(CoreReplaceString("a.b.c", ".", "::", out), 0);
  EXPECT_STREQ(out, "a::b::c");
  std::string big(300, '.');
  EXPECT_EQ(CoreReplaceString(big.c_str(), ".", "ab", out), -1);
  int32_t l;
  EXPECT_EQ(CoreUnIntPtrToLong(0x80000000u, &l), -1);
  uint32_t u;
  EXPECT_EQ(CoreUnInt64PtrToULong(0x100000000ull, &u), -1);
  EXPECT_EQ(CoreUnInt64PtrToULong(0xFFFFFFFFull, &u), 0);
  uint8_t c;
  EXPECT_EQ(CoreUnShortPtrToUnsignedChar(0x8001, &c), -1);
  EXPECT_EQ(CoreUnShortPtrToUnsignedChar(0x0123, &c), 0);
  EXPECT_EQ(c, 0x23);
  EXPECT_EQ(CoreGetMpiFwDump(), -1);
  EXPECT_EQ(CoreGetMpiFwDumpSize(), 0x20000066u);
}

TEST(CoreSupport, HexDumpGoesThroughCorePrint) {
  CoreSetQuietMode(0);
  CaptureStdout();
  CoreHexDump("AB\x01", 3);
  std::string out = GetCapturedStdout();
  EXPECT_NE(out.find("00000000  41 42 01 "), std::string::npos) << out;
  EXPECT_NE(out.find("AB.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("000003  \n"), std::string::npos) << out;
  CoreSetQuietMode(1);
  CaptureStdout();
  CoreHexDump("AB", 2);
  EXPECT_EQ(GetCapturedStdout(), "");
  CoreSetQuietMode(0);
}

std::vector<uint8_t> nvramImage(bool fixChecksum) {
  std::vector<uint8_t> img(512, 0);
  memcpy(img.data(), "VCX ", 4);
  img[100] = 0x55;
  if (fixChecksum) ComputeChecksum32(img.data(), 512, 508, 1);
  return img;
}

TEST(NvramCheck, SignatureAndWordSum) {
  SDMDevice dev;
  memset(&dev, 0, sizeof dev);
  auto good = nvramImage(true), badSum = nvramImage(false);
  EXPECT_EQ(CoreIsValidNvram(&dev, good.data(), 512), 1);
  EXPECT_EQ(CoreIsValidNvramSignature(&dev, badSum.data(), 512), 1);
  EXPECT_EQ(CoreIsValidNvram(&dev, badSum.data(), 512), 0);
  auto badSig = good;
  badSig[3] = 'Y';
  EXPECT_EQ(CoreIsValidNvramSignature(&dev, badSig.data(), 512), 0);
  EXPECT_EQ(CoreIsValidNvram(&dev, badSig.data(), 512), 0);
  EXPECT_EQ(CoreIsValidNvram(nullptr, good.data(), 512), 0);
  EXPECT_EQ(CoreIsValidNvram(&dev, nullptr, 512), 0);
  // An image too short for the fields the checks read is refused, however
  // its words sum.
  for (uint32_t size : {0u, 4u, 35u}) {
    EXPECT_EQ(CoreIsValidNvramSignature(&dev, good.data(), size), 0) << size;
    EXPECT_EQ(CoreIsValidNvram(&dev, good.data(), size), 0) << size;
  }
  EXPECT_EQ(CoreIsValidNvramSignature(&dev, good.data(), 36), 1);
}

}  // namespace
