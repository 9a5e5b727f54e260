// Key=value files and option lookup.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "plugin/runtime/FileOps.h"
#include "tests/plugin/runtime/test_dir.h"
#include "tests/support/sandbox.h"

namespace {

std::vector<std::string> Entries(const std::string &dir) {
  std::vector<std::string> names;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

TEST(RuntimeFileOps, UpdateCreatesReplacesAndAppends) {
  rttest::ScratchDir dir;
  const std::string f = dir.file("cache");
  EXPECT_EQ(FileOps::UpdateKeyValueInFile(f.c_str(), "Data_Rate", "2"), 0u);
  EXPECT_EQ(rttest::ReadFile(f), "Data_Rate=2\n");
  struct stat st;
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  EXPECT_EQ(FileOps::UpdateKeyValueInFile(f.c_str(), "Frame_Size", "2048"), 0u);
  EXPECT_EQ(FileOps::UpdateKeyValueInFile(f.c_str(), "Data_Rate", "4"), 0u);
  EXPECT_EQ(rttest::ReadFile(f), "Data_Rate=4\nFrame_Size=2048\n");

  // The lines whose key (as the reader takes it) is the key become the new
  // line; a longer key, a value or a comment holding the text stay.
  rttest::WriteFile(f, "BBCR_Count=3\nBBCR_Count_Max=9\nOther=BBCR_Count\n# BBCR_Count here\n  bbcr_count =1\nX=1\n");
  EXPECT_EQ(FileOps::UpdateKeyValueInFile(f.c_str(), "BBCR_Count", "5"), 0u);
  EXPECT_EQ(rttest::ReadFile(f), "BBCR_Count=5\nBBCR_Count_Max=9\nOther=BBCR_Count\n# BBCR_Count here\nBBCR_Count=5\nX=1\n");

  // The rewritten file is owner-only whatever it was; no temporary file stays.
  chmod(f.c_str(), 0644);
  EXPECT_EQ(FileOps::UpdateKeyValueInFile(f.c_str(), "X", "2"), 0u);
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"cache"});
}

// Several keys in one rewrite give the bytes that one edit per key gives,
// long lines included; a refused pair writes nothing.
TEST(RuntimeFileOps, SeveralKeysInOneRewrite) {
  rttest::ScratchDir dir;
  const std::string one = dir.file("one"), many = dir.file("many");
  const std::string start = "B=1\n" + std::string(1500, 'x') + "B=2\n  b =3\nC=4";
  const std::vector<std::pair<std::string, std::string>> pairs = {{"B", "9"}, {"A", ""}, {"C", "5"}, {"A", "7"}};
  for (const std::string &initial : {std::string(), start}) {
    for (const std::string &f : {one, many}) {
      remove(f.c_str());
      if (!initial.empty()) rttest::WriteFile(f, initial);
    }
    for (const auto &kv : pairs) ASSERT_EQ(FileOps::UpdateKeyValueInFile(one.c_str(), kv.first.c_str(), kv.second.c_str()), 0u);
    ASSERT_EQ(FileOps::UpdateKeyValuesInFile(many.c_str(), pairs), 0u);
    EXPECT_EQ(rttest::ReadFile(many), rttest::ReadFile(one));
  }
  const std::string before = rttest::ReadFile(many);
  EXPECT_EQ(FileOps::UpdateKeyValuesInFile(many.c_str(), {{"D", "1"}, {"E", "2\nF=3"}}), 19u);
  EXPECT_EQ(rttest::ReadFile(many), before);
}

TEST(RuntimeFileOps, UpdateRefusesBadInput) {
  rttest::ScratchDir dir;
  const std::string f = dir.file("cache");
  rttest::WriteFile(f, "A=1\n");
  EXPECT_EQ(FileOps::UpdateKeyValueInFile(f.c_str(), "", "1"), 19u);
  EXPECT_EQ(FileOps::UpdateKeyValueInFile(f.c_str(), "A", "1\nB=2"), 19u);
  EXPECT_EQ(FileOps::UpdateKeyValueInFile(nullptr, "A", "1"), 19u);
  // A directory in the file's place, and a file in a missing directory.
  EXPECT_EQ(FileOps::UpdateKeyValueInFile(dir.path().c_str(), "A", "1"), 19u);
  EXPECT_EQ(FileOps::UpdateKeyValueInFile(dir.file("no/such").c_str(), "A", "1"), 19u);
  EXPECT_EQ(rttest::ReadFile(f), "A=1\n");
}

TEST(RuntimeFileOps, FailedWriteLeavesTheOriginal) {
  rttest::ScratchDir dir;
  const std::string f = dir.file("cache");
  std::string original;
  for (int i = 0; i < 200; ++i) original += "Key_" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  rttest::WriteFile(f, original);
  // A child that may not write files longer than a few bytes: the rewrite
  // fails part-way.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {64, 64};
    setrlimit(RLIMIT_FSIZE, &lim);
    _exit(static_cast<int>(FileOps::UpdateKeyValueInFile(f.c_str(), "Key_7", "x")));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 19);
  EXPECT_EQ(rttest::ReadFile(f), original);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"cache"});
}

// An edit killed while it writes its copy leaves no temporary file (the copy
// has no name until it is renamed into place) and the file as it was; a
// temporary of the file that a killed edit left behind (named, not yet
// renamed) is removed by the next edit of that file, which holds the lock no
// live edit of it is without. Another file's temporary stays.
TEST(RuntimeFileOps, KilledEditsLeaveNoTemporaryFiles) {
  rttest::ScratchDir dir;
  const std::string f = dir.file("cache");
  std::string original;
  for (int i = 0; i < 200; ++i) original += "Key_" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  rttest::WriteFile(f, original);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Killed (SIGXFSZ) by the first write past 64 bytes, mid-copy.
    signal(SIGXFSZ, SIG_DFL);
    struct rlimit lim = {64, 64};
    setrlimit(RLIMIT_FSIZE, &lim);
    FileOps::UpdateKeyValueInFile(f.c_str(), "Key_7", "x");
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(rttest::ReadFile(f), original);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"cache"});

  for (const char *left : {"cache_tmpAb12Cd", "cache_tmpZZZZZZ", "other_tmpAb12Cd", "cache_tmpAb12"})
    rttest::WriteFile(dir.file(left), "left");
  EXPECT_EQ(FileOps::UpdateKeyValueInFile(f.c_str(), "Key_7", "x"), 0u);
  std::vector<std::string> names = Entries(dir.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"cache", "cache_tmpAb12", "other_tmpAb12Cd"}));
}

TEST(RuntimeFileOps, GetKeyValue) {
  rttest::ScratchDir dir;
  const std::string f = dir.file("cache");
  rttest::WriteFile(f,
                    "# comment=1\n"
                    "   \n"
                    "noseparator\n"
                    "  DATA_RATE  =   8   # the rate\n"
                    "Data_Rate=9\n"
                    "Frame_Size=2048#c\n"
                    "Empty=\n"
                    "Long=abcdefghij\n"
                    "Key With Blank=1\n");
  char v[16];
  struct {
    const char *key;
    int result;
    const char *value;
  } cases[] = {
      {"data_rate", 1, "8"},  {"Frame_Size", 1, "2048"}, {"Empty", 1, ""},   {"Long", 1, "abcdefghij"},
      {"comment", 0, nullptr}, {"Missing", 0, nullptr},  {"Key", 1, "1"},
  };
  for (auto &c : cases) {
    strcpy(v, "unchanged");
    EXPECT_EQ(FileOps::GetKeyValueFromFile(f.c_str(), c.key, v, sizeof v, '='), c.result) << c.key;
    if (c.value) {
      EXPECT_STREQ(v, c.value) << c.key;
    }
  }
  // Cut to fit the buffer with its terminator.
  char small[4];
  EXPECT_EQ(FileOps::GetKeyValueFromFile(f.c_str(), "Long", small, sizeof small, '='), 1);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(FileOps::GetKeyValueFromFile(nullptr, "Long", v, sizeof v, '='), -1);
  EXPECT_EQ(FileOps::GetKeyValueFromFile(f.c_str(), nullptr, v, sizeof v, '='), -1);
  EXPECT_EQ(FileOps::GetKeyValueFromFile(f.c_str(), "Long", nullptr, sizeof v, '='), -1);
  EXPECT_EQ(FileOps::GetKeyValueFromFile(f.c_str(), "Long", v, 0, '='), -1);
  EXPECT_EQ(FileOps::GetKeyValueFromFile(dir.file("missing").c_str(), "Long", v, sizeof v, '='), -2);
}

// A FIFO (or any file but a regular one) in the cache file's place is never
// waited on: it is read as a file that cannot be read, and left alone.
TEST(RuntimeFileOps, AFifoInTheFilesPlaceIsNeitherReadNorReplaced) {
  rttest::ScratchDir dir;
  const std::string f = dir.file("cache");
  ASSERT_EQ(mkfifo(f.c_str(), 0600), 0);
  char v[8];
  EXPECT_EQ(FileOps::IsFilePresent(f.c_str()), 0);
  EXPECT_EQ(FileOps::GetKeyValueFromFile(f.c_str(), "A", v, sizeof v, '='), -2);
  EXPECT_EQ(FileOps::UpdateKeyValueInFile(f.c_str(), "A", "2"), 19u);
  KeyValueFile edit(f);
  EXPECT_FALSE(edit.usable());
  struct stat st;
  ASSERT_EQ(lstat(f.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(RuntimeFileOps, LinksAndForeignFilesAreNeverUsed) {
  rttest::ScratchDir dir;
  const std::string target = dir.file("target"), f = dir.file("cache");
  rttest::WriteFile(target, "A=1\n");
  ASSERT_EQ(symlink(target.c_str(), f.c_str()), 0);
  char v[8];
  EXPECT_EQ(FileOps::IsFilePresent(f.c_str()), 0);
  EXPECT_EQ(FileOps::GetKeyValueFromFile(f.c_str(), "A", v, sizeof v, '='), -2);
  EXPECT_EQ(FileOps::UpdateKeyValueInFile(f.c_str(), "A", "2"), 19u);
  EXPECT_EQ(rttest::ReadFile(target), "A=1\n");
  // A file of another owner is neither read nor rewritten.
  ASSERT_EQ(chown(target.c_str(), 1, 1), 0);
  EXPECT_EQ(FileOps::GetKeyValueFromFile(target.c_str(), "A", v, sizeof v, '='), -2);
  EXPECT_EQ(FileOps::UpdateKeyValueInFile(target.c_str(), "A", "2"), 19u);
  EXPECT_EQ(rttest::ReadFile(target), "A=1\n");
}

TEST(RuntimeFileOps, TwoProcessesKeepEachOthersKeys) {
  rttest::ScratchDir dir;
  const std::string f = dir.file("cache");
  std::vector<pid_t> children;
  for (const char *prefix : {"P", "Q"}) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failed = 0;
      for (int i = 0; i < 40; ++i)
        failed += FileOps::UpdateKeyValueInFile(f.c_str(), (prefix + std::to_string(i)).c_str(), "1") != 0;
      _exit(failed);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  char v[8];
  for (const char *prefix : {"P", "Q"})
    for (int i = 0; i < 40; ++i)
      EXPECT_EQ(FileOps::GetKeyValueFromFile(f.c_str(), (prefix + std::to_string(i)).c_str(), v, sizeof v, '='), 1)
          << prefix << i;
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"cache"});
}

// An edit holds the file from its read to its write: another process's
// edit waits for it and then sees what it wrote, so neither is lost.
TEST(RuntimeFileOps, AnEditHoldsTheFileFromReadToWrite) {
  rttest::ScratchDir dir;
  const std::string f = dir.file("cache");
  rttest::WriteFile(f, "A=1\n");
  // The other process starts first, so it holds nothing of this edit.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(go[1]);
    char c;
    if (read(go[0], &c, 1) != 1) _exit(2);
    _exit(FileOps::UpdateKeyValueInFile(f.c_str(), "B", "2") == 0 ? 0 : 1);
  }
  close(go[0]);
  {
    KeyValueFile edit(f);
    ASSERT_TRUE(edit.present());
    ASSERT_EQ(write(go[1], "x", 1), 1);
    close(go[1]);
    // The other edit has started: it is left to block on the lock (or,
    // were there none, to write) before this edit writes its copy.
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    for (int i = 0; i < 200000; ++i) {
      const std::string text = rttest::ReadFile(stat);
      const size_t end = text.rfind(')');
      if (end == std::string::npos || end + 2 >= text.size() || text[end + 2] != 'R') break;
      sched_yield();
    }
    ASSERT_EQ(edit.Set(std::vector<std::pair<std::string, std::string>>{{"A", "5"}}), 0u);
    ASSERT_EQ(edit.Save(), 0u);
    EXPECT_EQ(rttest::ReadFile(f), "A=5\n");
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(rttest::ReadFile(f), "A=5\nB=2\n");
}

// An edit holds its own file only: an edit of another file of the same
// folder goes ahead at once, while one of the held file waits for it and
// then builds on what it left. A file the held edit removes is, for the
// next edit, a file that is not there.
TEST(RuntimeFileOps, AnEditHoldsItsOwnFileOnly) {
  rttest::ScratchDir dir;
  const std::string held = dir.file("HBAParams_a"), other = dir.file("HBAParams_b");
  rttest::WriteFile(held, "A=1\n");
  // A child's edit: 0 done, 2 wrong; and its time in tenths of a second. One
  // that hangs is ended after a minute.
  auto child = [](const std::function<int()> &edit) {
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(static_cast<unsigned>(hbatest::hangSeconds()));
      const auto t0 = std::chrono::steady_clock::now();
      const int result = edit();
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
      _exit(result * 64 + static_cast<int>(std::min<long long>(ms / 100, 63)));
    }
    return pid;
  };
  auto end = [](pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // The edit that waits starts first, so it holds nothing of the held one
  // (a child forked during an edit shares its lock); it goes when told.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t waiting = child([&] {
    close(go[1]);
    char c;
    if (read(go[0], &c, 1) != 1) return 2;
    return FileOps::UpdateKeyValueInFile(held.c_str(), "C", "3") == 0 ? 0 : 2;
  });
  close(go[0]);
  {
    KeyValueFile edit(held);
    ASSERT_TRUE(edit.present());
    // The held edit goes on only after this one ended: had this one waited
    // for it, it would have been ended as hung.
    const int beside = end(child([&] { return FileOps::UpdateKeyValueInFile(other.c_str(), "B", "2") == 0 ? 0 : 2; }));
    EXPECT_EQ(beside >= 0 ? beside / 64 : -1, 0) << "an edit of another file failed or waited";
    ASSERT_EQ(write(go[1], "x", 1), 1);
    close(go[1]);
    usleep(300000);
    ASSERT_EQ(edit.Set(std::vector<std::pair<std::string, std::string>>{{"A", "5"}}), 0u);
    ASSERT_EQ(edit.Save(), 0u);
    EXPECT_EQ(rttest::ReadFile(held), "A=5\n") << "the other edit did not wait";
  }
  const int waited = end(waiting);
  EXPECT_EQ(waited / 64, 0);
  EXPECT_GE(waited % 64, 2) << "the edit of the held file did not wait";
  EXPECT_EQ(rttest::ReadFile(held), "A=5\nC=3\n");
  {
    KeyValueFile edit(held);
    ASSERT_EQ(edit.Remove(), 0u);
    const int after = end(child([&] {
      KeyValueFile next(held);
      return next.usable() && !next.present() ? 0 : 2;
    }));
    EXPECT_EQ(after, 0) << "the removed file was not seen as missing at once";
  }
  EXPECT_EQ(rttest::ReadFile(other), "B=2\n");
}

TEST(RuntimeFileOps, PresenceAndRemoval) {
  rttest::ScratchDir dir;
  const std::string f = dir.file("cache");
  EXPECT_EQ(FileOps::IsFilePresent(f.c_str()), 0);
  rttest::WriteFile(f, "A=1\n");
  EXPECT_EQ(FileOps::IsFilePresent(f.c_str()), 1);
  EXPECT_EQ(FileOps::IsFilePresent(dir.path().c_str()), 0);
  EXPECT_EQ(FileOps::RemoveFile(f.c_str()), 0u);
  EXPECT_EQ(FileOps::RemoveFile(f.c_str()), 19u);
}

TEST(RuntimeCmdLineParser, GetOptionValue) {
  std::vector<std::string> words = {"FC_x", "--speed", "8", "-b", "1"};
  std::string value;
  EXPECT_EQ(CmdLineParser::GetOptionValue(words, "--speed", "-s", value), 1);
  EXPECT_EQ(value, "8");
  EXPECT_EQ(words, (std::vector<std::string>{"FC_x", "8", "-b", "1"}));
  EXPECT_EQ(CmdLineParser::GetOptionValue(words, "", "-B", value), 1);
  EXPECT_EQ(value, "1");

  std::vector<std::string> last = {"FC_x", "--SPEED"};
  value = "keep";
  EXPECT_EQ(CmdLineParser::GetOptionValue(last, "--speed", "", value), 0);
  EXPECT_EQ(last, std::vector<std::string>{"FC_x"});
  EXPECT_EQ(value, "keep");

  std::vector<std::string> none = {"a", "b"};
  EXPECT_EQ(CmdLineParser::GetOptionValue(none, "", "", value), 0);
  EXPECT_EQ(CmdLineParser::GetOptionValue(none, "--x", "-x", value), 0);
  EXPECT_EQ(none, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
