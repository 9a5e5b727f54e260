// Host files reached through links: the walk follows only links no account
// but root can turn, what it finds is held by its folder's descriptor, and a
// write made there reaches the file checked whatever is renamed meanwhile.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "core/AtomicFile.h"
#include "core/HostFile.h"
#include "tests/support/sandbox.h"

namespace {

constexpr uid_t kNobody = 65534;

class HostFileTest : public ::testing::Test {
 protected:
  // Under the build tree, whose folders only root can write (else the links
  // are refused, as they must be: the test is skipped).
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    dir_ = std::string(HBA_TEST_BIN_DIR) + "/host-file-" + std::to_string(getpid());
    for (std::string p = dir_; p.size() > 1; p = p.substr(0, p.rfind('/'))) {
      struct stat st;
      const std::string above = p.substr(0, p.rfind('/')).empty() ? "/" : p.substr(0, p.rfind('/'));
      if (stat(above.c_str(), &st) != 0 || !hbacore::RootOnlyFolder(st))
        GTEST_SKIP() << above << " is a folder others may write";
    }
  }
  void TearDown() override {
    if (!dir_.empty()) hbatest::runCommand({"/bin/rm", "-rf", dir_});
  }
  // A fresh tree made by the shell lines, run in it.
  void Make(const std::string &lines) {
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    ASSERT_EQ(mkdir(dir_.c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    const auto r = hbatest::runCommand({"/bin/sh", "-ec", "cd \"$0\"; umask 022; " + lines, dir_});
    ASSERT_EQ(r.status, 0) << lines << ": " << r.err;
  }
  std::string Read(const std::string &name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_;
};

TEST_F(HostFileTest, TheWalkFollowsOnlyLinksRootAloneCanTurn) {
  const std::string nobody = std::to_string(kNobody);
  const std::string refused = ", which is not a file of root's in folders only root can write";
  struct Case {
    const char *name;
    std::string make;   // shell lines in the test's folder
    std::string at;     // the path walked, in the folder
    std::string found;  // the file's path the walk gives, in the folder ("" none yet)
    std::string why;    // the refusal, "D" standing for the folder; "" when found
  } cases[] = {
      {"plain file", "echo a > f", "f", "f", ""},
      {"nothing yet", "", "f", "", ""},
      {"plain file in a folder others may write", "mkdir w; chmod 777 w; echo a > w/f", "w/f", "w/f", ""},
      {"two links of root's", "mkdir -p a/b; echo a > a/b/f; ln -s b/f a/l; ln -s a/l top", "top", "a/b/f", ""},
      {"a link back up a folder", "mkdir a b; echo a > b/f; ln -s ../b/f a/l; ln -s a/l top", "top", "b/f", ""},
      {"an absolute link", "mkdir a; echo a > a/f; ln -s \"$0/a/f\" top", "top", "a/f", ""},
      {"a link to no file", "ln -s missing top", "top", "", "is a symbolic link to no file"},
      {"a link root does not own", "echo a > f; ln -s f top; chown -h " + nobody + " top", "top", "",
       "is a symbolic link that root does not own"},
      {"a later link root does not own", "echo a > f; ln -s f l; chown -h " + nobody + " l; ln -s l top", "top", "",
       "is a symbolic link to D/l" + refused},
      {"a link in a folder others may write", "mkdir w; chmod 777 w; echo a > f; ln -s ../f w/top", "w/top", "",
       "is a symbolic link in a folder that others can write"},
      {"a file in a folder another account owns", "mkdir u; echo a > u/f; chown " + nobody + " u; ln -s u/f top",
       "top", "", "is a symbolic link to D/u/f" + refused},
      {"a folder another account owns above root's",
       "mkdir -p u/r; echo a > u/r/f; chown " + nobody + " u; ln -s u/r/f top", "top", "",
       "is a symbolic link to D/u/r/f" + refused},
      {"a file others may write", "echo a > f; chmod 666 f; ln -s f top", "top", "", "is a symbolic link to D/f" + refused},
      {"a file another account owns", "echo a > f; chown " + nobody + " f; ln -s f top", "top", "",
       "is a symbolic link to D/f" + refused},
      {"a link to a FIFO", "mkfifo p; ln -s p top", "top", "", "is a symbolic link to D/p" + refused},
      {"a link to a folder", "mkdir d; ln -s d top", "top", "", "is a symbolic link to D/d" + refused},
      {"a FIFO", "mkfifo top", "top", "", "is not a regular file"},
      {"a device", "mknod top c 1 3", "top", "", "is not a regular file"},
      {"a folder", "mkdir top", "top", "", "is not a regular file"},
      {"links in a ring", "ln -s b a; ln -s a b", "a", "", "cannot be looked at: Too many levels of symbolic links"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.make);
    hbacore::HostFilePlace place;
    std::string why;
    const bool found = hbacore::FindHostFile((dir_ + "/" + c.at).c_str(), place, why);
    std::string expectedWhy = c.why;
    if (expectedWhy.find("D/") != std::string::npos) expectedWhy.replace(expectedWhy.find("D/"), 1, dir_);
    EXPECT_EQ(found ? "" : why, expectedWhy);
    if (!found || !c.why.empty()) continue;
    EXPECT_EQ(place.exists, !c.found.empty());
    EXPECT_EQ(place.linked, c.at != c.found && !c.found.empty());
    const std::string path = dir_ + "/" + (c.found.empty() ? c.at : c.found);
    EXPECT_EQ(place.path, path);
    // The folder's descriptor and the name reach that file.
    struct stat viaPlace, viaPath;
    if (place.exists) {
      ASSERT_EQ(fstatat(place.folder, place.name.c_str(), &viaPlace, AT_SYMLINK_NOFOLLOW), 0);
      ASSERT_EQ(stat(path.c_str(), &viaPath), 0);
      EXPECT_EQ(viaPlace.st_ino, viaPath.st_ino);
    }
  }
}

// What the walk checked is what is opened and written: a folder renamed
// after the walk and a new one in its place take nothing, and another file
// at the name is not opened as the one found.
TEST_F(HostFileTest, WritesGoThroughTheFolderFound) {
  Make("mkdir a; printf old > a/f; ln -s a/f top");
  hbacore::HostFilePlace place;
  std::string why;
  ASSERT_TRUE(hbacore::FindHostFile((dir_ + "/top").c_str(), place, why)) << why;
  // The folder's name now leads elsewhere: a new folder with its own f.
  ASSERT_EQ(rename((dir_ + "/a").c_str(), (dir_ + "/a.old").c_str()), 0);
  ASSERT_EQ(mkdir((dir_ + "/a").c_str(), 0755), 0);
  std::ofstream(dir_ + "/a/f") << "other";
  const int fd = hbacore::OpenFoundHostFile(place, O_RDONLY);
  ASSERT_GE(fd, 0) << strerror(errno);
  char buf[8] = {};
  EXPECT_EQ(read(fd, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "old");
  close(fd);
  const std::string text = "new\n";
  ASSERT_EQ(hbacore::ReplaceFileAt(place.folder, place.name, ".f.XXXXXX", 0644, true,
                                   [&](int out) -> int32_t {
                                     return hbacore::WriteWhole(out, text.data(), text.size()) ? 0 : 1;
                                   }),
            0);
  EXPECT_EQ(Read("a.old/f"), text);
  EXPECT_EQ(Read("a/f"), "other");
  const auto left = hbatest::runCommand({"/bin/ls", "-A", dir_ + "/a.old", dir_ + "/a"});
  EXPECT_EQ(left.out, dir_ + "/a:\nf\n\n" + dir_ + "/a.old:\nf\n");
  // The name holds another file now (the new one): not opened as the one
  // found.
  EXPECT_EQ(hbacore::OpenFoundHostFile(place, O_RDONLY), -1);
  EXPECT_EQ(errno, ESTALE);
  // A name with a folder in it is not one of the folder's.
  EXPECT_EQ(hbacore::ReplaceFileAt(place.folder, "x/f", ".f.XXXXXX", 0644, true, [](int) { return 0; }), 1);
}

// A reader that follows links as the system does (the HBA API library)
// meets a regular file or nothing, or is not let read at all.
TEST_F(HostFileTest, SafeToReadOnlyWhereNothingCanBlockTheOpen) {
  const std::string nobody = std::to_string(kNobody);
  struct Case {
    const char *name;
    std::string make;
    bool safe;
  } cases[] = {
      {"a regular file", "echo a > top", true},
      {"nothing", "", true},
      {"links of root's to a file of root's", "echo a > f; ln -s f l; ln -s l top", true},
      {"a FIFO", "mkfifo top", false},
      {"a device", "mknod top c 1 3", false},
      {"a link to a FIFO", "mkfifo p; ln -s p top", false},
      {"a link another account can turn", "mkdir u; chown " + nobody + " u; echo a > u/f; ln -s u/f top", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.make);
    EXPECT_EQ(hbacore::HostFileSafeToRead((dir_ + "/top").c_str()), c.safe);
  }
}

}  // namespace
