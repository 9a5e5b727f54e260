// Reading and writing adapter and port aliases: the keys, the bytes the
// files hold after each write, the buffer-size protocol, refusals and
// concurrent writers.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <dirent.h>

#include <set>

#include "core/OsLayer.h"
#include "zduapi/src/common/src/utils.h"
#include "tests/core/alias/alias_fixture.h"

using namespace aliastest;

namespace {

TEST_F(AliasFiles, WritesKeepEveryOtherLineByteForByteAndMirrorTheGlobalFile) {
  // Comments, other programs' keys, a value equal to the port key, a key
  // the port key is a prefix of, and a last line without its line end.
  const std::string others = std::string("# ") + kPortKey + "=commented\n" + "other.tool=" + kPortKey + "\n" +
                             kPortKey + ".extra=not-this\n" + "spaces = kept  \n" + "last=no-newline";
  write("global", others);
  // The local file's mode is compared with this one later, so the copy has to take its mode over
  // from the global file.
  chmod(path("global").c_str(), 0640);
  ASSERT_EQ(SetAdapterAlias(&port_, "Fabric A", 1), 0u);
  ASSERT_EQ(SetAdapterAlias(&port_, "rack 4", 0), 0u);
  // The last line came without a line end, so the write has to add one first. Otherwise the new
  // key would run on from last=no-newline and be lost in that value.
  const std::string first = others + "\n" + kPortKey + "=Fabric A\n" + kAdapterKey + "=rack 4\n";
  EXPECT_EQ(read("global"), first);
  EXPECT_EQ(read("local"), first);

  ASSERT_EQ(SetAdapterAlias(&port_, "Fabric B", 1), 0u);
  const std::string second = others + "\n" + kPortKey + "=Fabric B\n" + kAdapterKey + "=rack 4\n";
  EXPECT_EQ(read("global"), second) << "the port's line replaced in place";
  EXPECT_EQ(read("local"), second);

  struct stat g, l;
  ASSERT_EQ(stat(path("global").c_str(), &g), 0);
  ASSERT_EQ(stat(path("local").c_str(), &l), 0);
  EXPECT_EQ(l.st_mode & 07777, 0640u);
  // The copy is made after the global file is written, so times equal to the nanosecond mean that
  // the timestamp was carried over too.
  EXPECT_EQ(l.st_mtim.tv_sec, g.st_mtim.tv_sec);
  EXPECT_EQ(l.st_mtim.tv_nsec, g.st_mtim.tv_nsec);
  std::set<std::string> names;
  DIR *d = opendir(dir_.c_str());
  for (dirent *e = readdir(d); e; e = readdir(d)) names.insert(e->d_name);
  closedir(d);
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "global", "local"})) << "no temporary file left";

  char alias[257] = {0};
  EXPECT_EQ(GetAdapterAlias(&port_, alias, 1, 0), 8);
  EXPECT_STREQ(alias, "Fabric B");
}

TEST_F(AliasFiles, OneFileForBothNamesIsWrittenOnce) {
  // With one path for both names, the step that mirrors the global file must neither add a second
  // line nor damage the file by copying it onto itself.
  useFiles("same", "same");
  ASSERT_EQ(SetAdapterAlias(&port_, "solo", 1), 0u);
  EXPECT_EQ(read("same"), std::string(kPortKey) + "=solo\n");
}

TEST_F(AliasFiles, ReadWithASizeAnswersTheBufferSizeProtocol) {
  ASSERT_EQ(SetAdapterAlias(&port_, "abcdef", 1), 0u);
  char buf[16];
  // The filler shows whether a refused read touched the buffer.
  memset(buf, '#', sizeof buf);
  // The size must include the terminator: abcdef has 6 characters, so 6 is refused with the buffer
  // untouched and 7 is enough.
  EXPECT_EQ(GetAdapterAliasEx(&port_, 1, 6, buf), 0x20000072u) << "size equal to the length";
  EXPECT_EQ(buf[0], '#');
  EXPECT_EQ(GetAdapterAliasEx(&port_, 1, 7, buf), 0u);
  EXPECT_STREQ(buf, "abcdef");
  EXPECT_EQ(GetAdapterAliasEx(&port_, 1, 0, nullptr), 0u) << "a lookup only";
  EXPECT_EQ(GetAdapterAliasEx(&port_, 0, 16, buf), 2015u) << "no adapter alias stored";
  EXPECT_EQ(GetAdapterAliasEx(nullptr, 1, 16, buf), 135u);
  useFiles("none", "none-either");
  // With neither file present both readers return 1. From GetAdapterAlias this is a status,
  // although its result is otherwise the alias length.
  EXPECT_EQ(GetAdapterAliasEx(&port_, 1, 16, buf), 1u);
  EXPECT_EQ(GetAdapterAlias(&port_, buf, 1, 0), 1);
}

TEST_F(AliasFiles, ReaderTakesTheLocalFileWhenTheGlobalOneIsMissing) {
  write("local", std::string(kPortKey) + "=from-local\n");
  useFiles("missing", "local");
  char alias[257] = {0};
  EXPECT_EQ(GetAdapterAlias(&port_, alias, 1, 0), 10);
  EXPECT_STREQ(alias, "from-local");
}

TEST_F(AliasFiles, ReaderCopiesAtMost256CharactersAndAlwaysTellsTheLength) {
  for (size_t n : {256u, 300u}) {
    ASSERT_EQ(SetAdapterAlias(&port_, std::string(n, 'a').c_str(), 1), 0u);
    // Room for 256 characters, the terminator at index 256 and one guard byte at index 257, which
    // must keep its filler.
    char alias[258];
    memset(alias, '#', sizeof alias);
    // The length comes back even when nothing was copied: 300 is returned with the buffer
    // unchanged. A caller must therefore compare the result with 256 before using the buffer.
    // Writing 300 characters succeeds, because the writer limits the whole line and not the alias
    // alone.
    EXPECT_EQ(GetAdapterAlias(&port_, alias, 1, 0), static_cast<int>(n));
    if (n == 256) {
      EXPECT_EQ(std::string(alias), std::string(256, 'a'));
      EXPECT_EQ(alias[257], '#');
    } else {
      EXPECT_EQ(alias[0], '#') << "a longer alias is not copied";
    }
  }
  // A null adapter gives 0 before the null buffer is ever written to.
  EXPECT_EQ(GetAdapterAlias(nullptr, nullptr, 1, 0), 0);
}

TEST_F(AliasFiles, AliasesThatWouldBreakTheFileAreRefusedAndNothingIsWritten) {
  write("global", "a=1\n");
  write("local", "old local\n");
  // Key, equals sign and alias share a line of at most 511 characters. A key of 70 characters, for
  // example, would leave 440 for the alias.
  const size_t room = 511 - strlen(kPortKey) - 1;  // the longest alias on one line
  struct Case {
    std::string alias;
    uint8_t type;
    uint32_t status;
  } cases[] = {
      {"two\nlines", 1, 253}, {"carriage\rreturn", 1, 253}, {"key=value", 1, 253},
      {std::string(room + 1, 'x'), 1, 253}, {"x=y", 0, 251},
  };
  // A refusal is reported as 253 for a port alias and 251 for an adapter alias. AliasStorable has
  // to agree with SetAdapterAlias in every case, so that it can serve as a check before writing.
  for (const Case &c : cases) {
    EXPECT_EQ(SetAdapterAlias(&port_, c.alias.c_str(), c.type), c.status) << c.alias.size();
    EXPECT_FALSE(hbacore::AliasStorable(&port_, c.alias.c_str(), c.type));
  }
  EXPECT_EQ(SetAdapterAlias(&port_, nullptr, 1), 253u);
  EXPECT_EQ(SetAdapterAlias(nullptr, "x", 1), 8u);
  EXPECT_EQ(read("global"), "a=1\n");
  EXPECT_EQ(read("local"), "old local\n");

  std::string longest(room, 'x');
  ASSERT_EQ(SetAdapterAlias(&port_, longest.c_str(), 1), 0u) << "a line of exactly 511 characters";
  char buf[512];
  EXPECT_EQ(GetAdapterAliasEx(&port_, 1, sizeof buf, buf), 0u);
  EXPECT_EQ(std::string(buf), longest);
}

TEST_F(AliasFiles, AnUnwritableGlobalFileLeavesBothFilesAsTheyWere) {
  // A directory under the global name can't be replaced by a regular file, whatever rights the
  // test runs with. The global write comes first, and its failure must stop the local copy.
  mkdir(path("dir").c_str(), 0755);
  write("local", "old local\n");
  useFiles("dir", "local");
  EXPECT_EQ(SetAdapterAlias(&port_, "x", 1), 253u);
  EXPECT_EQ(SetAdapterAlias(&port_, "x", 0), 251u);
  EXPECT_EQ(read("local"), "old local\n");
}

TEST_F(AliasFiles, AFailedCopyLeavesTheOldLocalFile) {
  // The parent directories don't exist, so the local copy can't be created. The result is still 0,
  // since it reports the global write alone.
  useFiles("global", "no/such/dir/local");
  EXPECT_EQ(SetAdapterAlias(&port_, "kept", 1), 0u) << "the global file was written";
  EXPECT_EQ(read("global"), std::string(kPortKey) + "=kept\n");
}

// Each lock retry waits a fifth of a second instead of a second: enough for
// the other writer's synced write even on a loaded machine.
void shortSleep(uint32_t) { usleep(200000); }

TEST_F(AliasFiles, TwoProcessesWritingAtOnceKeepBothAliases) {
  // Set before the fork so that both children inherit the hook.
  OSSSetSleepHook(shortSleep);
  write("global", "base=0\n");
  SDMDevice other;
  makeDevice(&other, 0x66, "SER456");
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    kids[k] = fork();
    if (kids[k] == 0) {
      int failures = 0;
      for (int i = 0; i < 10; ++i) {
        std::string alias = "p" + std::to_string(k) + "-" + std::to_string(i);
        // Child 0 writes the adapter alias of port_ and child 1 the port alias of other, so their
        // keys differ. Each write rewrites the whole file, so without a lock one child could put
        // back old contents and drop the other's line.
        if (SetAdapterAlias(k ? &other : &port_, alias.c_str(), static_cast<uint8_t>(k)) != 0) ++failures;
      }
      // _exit keeps the child from running the rest of the test and the exit handlers it shares
      // with the parent. At most 10 failures fit easily in the exit status.
      _exit(failures);
    }
  }
  for (pid_t kid : kids) {
    int status = 0;
    waitpid(kid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  OSSSetSleepHook(nullptr);
  const std::string expected = std::string("base=0\n") + kAdapterKey + "=p0-9\n" +
                               "adapter.wwnn.20-00-00-11-22-33-44-66.wwpn.21-00-00-11-22-33-44-66.name=p1-9\n";
  std::string global = read("global");
  // Whichever child writes first gets the upper line, and later writes replace lines in place, so
  // both orders are right. The values must be the last ones, p0-9 and p1-9.
  EXPECT_TRUE(global == expected ||
              global == std::string("base=0\n") +
                            "adapter.wwnn.20-00-00-11-22-33-44-66.wwpn.21-00-00-11-22-33-44-66.name=p1-9\n" +
                            kAdapterKey + "=p0-9\n")
      << global;
  EXPECT_EQ(read("local"), global) << "the local copy ends as the last global file";
}

TEST_F(AliasFiles, PathsAreFilledOnlyWhenEmpty) {
  const std::string before = g_GlobalAliasFileName;
  PADMSetAliasFilePaths();
  EXPECT_EQ(before, g_GlobalAliasFileName) << "both names set: nothing changes";
  // Only the local name is cleared, yet the call below sets both names again: one empty name is
  // enough to refill the pair.
  g_AliasFileName[0] = '\0';
  // The directory must be set before the paths are filled, because the local name is built from
  // it.
  PADMSetInstallationDir(dir_.c_str(), 260);
  PADMSetAliasFilePaths();
  EXPECT_EQ(std::string(g_AliasFileName), path("agent.properties"));
  // The global name prefers the file under /etc when the machine has one, so the expected value is
  // worked out by the same check.
  EXPECT_EQ(std::string(g_GlobalAliasFileName),
            IsFileExist("/etc/agent.properties") ? "/etc/agent.properties" : path("agent.properties"));
  SetAliasPathVar(1);
  EXPECT_EQ(g_SetAliasPaths, 1u);
  // The flag is global, so it is put back to 0 for later tests.
  SetAliasPathVar(0);
}

}  // namespace
