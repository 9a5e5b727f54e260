// Installation path from the adapter library's location, the provider entry
// of the HBA API configuration and the trust check of the provider path.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/zduapi.h"

namespace {

TEST(InstallationPath, FromTheModuleLocation) {
  struct Case {
    const char *module;
    const char *expected;
  } cases[] = {
      {"/opt/prod/lib64/zarudevo.so", "/opt/prod/"},
      {"/opt/a/lib64/b/lib64/z.so", "/opt/a/"},
      {"/usr/lib/x86_64/libzarudevo.so", "/usr/lib/x86_64/"},
      {"libzarudevo.so", "/work/here/"},
      {"/libzarudevo.so", "/"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(hbacore::InstallationDirFromModule(c.module, "/work/here"), c.expected) << c.module;
  EXPECT_LE(hbacore::InstallationDirFromModule("/" + std::string(400, 'a') + "/z.so", "").size(), 255u);
}

TEST(InstallationPath, TheLoadedAdapterLibraryGivesADirectoryWithASlash) {
  std::string path = GetInstallationPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), '/');
  EXPECT_EQ(path, std::string(gpInstallationPath));
}

int HasEntry(const std::string &text) {
  FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  if (!f) return -1;
  int r = haslibzdsdmEntry(f);
  fclose(f);
  return r;
}

// The entry is the provider's name as a line's first word with our
// library's path as its second, on one line of that name: another
// provider's line stays as it is, the first line of our name with another
// path (or none) is replaced, later lines of our name (which the HBA API
// library passes by) are taken out, and the entry is added at the end
// otherwise. Every other line keeps its bytes and its line end (CRLF
// included); the entry line ends as the HBA API library reads it (a
// carriage return would be part of the path).
TEST(HbaConf, EntryIsOneLineOfOurNameWithOurPath) {
  const auto ours = [](const std::string &path) { return path == "/lib/ours.so"; };
  const std::string entry = "com.pellago.zendar          /lib/ours.so\n";
  struct Case {
    const char *name;
    std::string text;
    std::string expected;  // the text with the entry; "" when it holds it already
  } cases[] = {
      {"empty", "", entry},
      {"blank lines", "\n\n   \n", "\n\n   \n" + entry},
      {"ours", "com.pellago.zendar /lib/ours.so\n", ""},
      {"ours indented, a tab, a word after", "  \tcom.pellago.zendar\t/lib/ours.so x\n", ""},
      {"ours last, without a newline", "a /a.so\ncom.pellago.zendar /lib/ours.so", ""},
      {"another provider whose name begins with ours", "com.pellago.zendar_old /usr/lib/gone.so\n",
       "com.pellago.zendar_old /usr/lib/gone.so\n" + entry},
      {"a shorter name", "com.pellago.zenda /lib/ours.so\n", "com.pellago.zenda /lib/ours.so\n" + entry},
      {"a comment", "# com.pellago.zendar /lib/ours.so\n", "# com.pellago.zendar /lib/ours.so\n" + entry},
      {"our name as a later word", "x com.pellago.zendar /lib/ours.so\n", "x com.pellago.zendar /lib/ours.so\n" + entry},
      {"our name alone", "a /a.so\ncom.pellago.zendar\nb /b.so\n", "a /a.so\n" + entry + "b /b.so\n"},
      {"our name with another path, then ours", "com.pellago.zendar /old.so\nb /b.so\ncom.pellago.zendar /lib/ours.so\n",
       entry + "b /b.so\n"},
      {"our name with other paths", "a /a.so\n  com.pellago.zendar /old.so\ncom.pellago.zendar /older.so\n",
       "a /a.so\n" + entry},
      {"ours, then our name again", "com.pellago.zendar /lib/ours.so\nb /b.so\ncom.pellago.zendar /old.so\n",
       "com.pellago.zendar /lib/ours.so\nb /b.so\n"},
      {"ours twice, the second last without a newline", "com.pellago.zendar\t/lib/ours.so\ncom.pellago.zendar /lib/ours.so",
       "com.pellago.zendar\t/lib/ours.so\n"},
      {"our name with another path, last, without a newline", "a /a.so\ncom.pellago.zendar /old.so", "a /a.so\n" + entry},
      {"no newline at the end", "a /a.so", "a /a.so\n" + entry},
      {"CRLF lines kept", "a /a.so\r\n# c\r\n", "a /a.so\r\n# c\r\n" + entry},
      {"CRLF, no line end at the end", "a /a.so\r\n# c", "a /a.so\r\n# c\r\n" + entry},
      {"a CRLF line of ours", "# c\r\ncom.pellago.zendar /lib/ours.so\r\n# d\r\n", "# c\r\n" + entry + "# d\r\n"},
      {"our name alone, CRLF", "com.pellago.zendar\r\na /a.so\r\n", entry + "a /a.so\r\n"},
      {"CRLF, our name with another path, then ours",
       "a /a.so\r\ncom.pellago.zendar /old.so\r\ncom.pellago.zendar /lib/ours.so\r\nb /b.so\r\n",
       "a /a.so\r\n" + entry + "b /b.so\r\n"},
  };
  for (const Case &c : cases) {
    const hbacore::HbaConfEntryScan scan = hbacore::ScanHbaConf(c.text, ours);
    EXPECT_EQ(scan.present ? "" : hbacore::HbaConfWithEntry(c.text, scan, "/lib/ours.so"), c.expected) << c.name;
    // Mended once, it holds the entry.
    if (!scan.present) {
      EXPECT_TRUE(hbacore::ScanHbaConf(c.expected, ours).present) << c.name;
    }
  }
}

// Our library's path is the adapter library this library is linked with,
// by any name that reaches that file.
TEST(HbaConf, TheEntryNamesTheLinkedAdapterLibrary) {
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void *>(&SDGetVersion), &info), 0);
  const std::string module = info.dli_fname;
  const size_t slash = module.rfind('/');
  ASSERT_NE(slash, std::string::npos);
  GetInstallationPath();
  struct Case {
    std::string text;
    int expected;
  } cases[] = {
      {"com.pellago.zendar " + module + "\n", 1},
      {"  com.pellago.zendar\t" + module.substr(0, slash) + "/./" + module.substr(slash + 1) + "\n", 1},
      {"com.pellago.zendar " + module.substr(0, slash) + "/missing.so\n", 0},
      {"com.pellago.zendar\n", 0},
      {"com.pellago.zendar_old " + module + "\n", 0},
      {"com.pellago.zendar " + module + "\r\n", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(HasEntry(c.text), c.expected) << c.text;
  EXPECT_EQ(haslibzdsdmEntry(nullptr), 0);
}

// The host file's lock is given back through the lock layer: a descriptor
// number it used and the program opens again afterwards is the program's,
// and a forked child keeps it.
TEST(HbaConf, TheEditsLockLeavesNoDescriptorAForkedChildWouldClose) {
  if (geteuid() != 0) GTEST_SKIP() << "the host file is root's";
  std::string before;
  {
    FILE *f = fopen("/etc/hba.conf", "r");
    ASSERT_NE(f, nullptr);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) before.append(buf, n);
    fclose(f);
  }
  checkAndInstallHBAConfFile();  // adds the entry under the host file's lock
  int fds[16];
  for (int &fd : fds) ASSERT_GE(fd = open("/dev/null", O_RDONLY | O_CLOEXEC), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int fd : fds)
      if (fcntl(fd, F_GETFD) < 0) _exit(1);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a descriptor of the program was closed in the child";
  for (int fd : fds) close(fd);
  FILE *f = fopen("/etc/hba.conf", "w");
  ASSERT_NE(f, nullptr);
  fwrite(before.data(), 1, before.size(), f);
  fclose(f);
}

class TrustTest : public ::testing::Test {
 protected:
  // Under the build tree, whose directories only root can write.
  void SetUp() override {
    dir_ = std::string(HBA_TEST_BIN_DIR) + "/zduapi-trust-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir_.c_str(), 0755), 0);
    file_ = dir_ + "/libprovider.so";
    FILE *f = fopen(file_.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    chmod(file_.c_str(), 0755);
  }
  void TearDown() override {
    chmod(dir_.c_str(), 0755);
    unlink((dir_ + "/link.so").c_str());
    unlink(file_.c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_, file_;
};

// Whether every folder above `path` is root's and writable by nobody else, as
// the trust rule asks of a provider's folders.
bool FoldersAboveAreRoots(std::string path) {
  struct stat st;
  while (path != "/") {
    const size_t slash = path.find_last_of('/');
    path = slash == 0 ? "/" : path.substr(0, slash);
    if (stat(path.c_str(), &st) != 0 || st.st_uid != 0 || (st.st_mode & 022)) return false;
  }
  return true;
}

TEST_F(TrustTest, RootOwnedFileInRootOwnedDirectories) {
  std::string canonical;
  if (!FoldersAboveAreRoots(dir_)) {
    // A checkout below a folder others may write (/tmp): its files are
    // refused, as a provider there must be.
    EXPECT_FALSE(hbacore::IsTrustedProviderPath(file_.c_str(), &canonical));
    GTEST_SKIP() << dir_ << " lies below a folder others may write";
  }
  ASSERT_TRUE(hbacore::IsTrustedProviderPath(file_.c_str(), &canonical));
  EXPECT_EQ(canonical, file_);
  // A link is written as the file it names.
  ASSERT_EQ(symlink(file_.c_str(), (dir_ + "/link.so").c_str()), 0);
  ASSERT_TRUE(hbacore::IsTrustedProviderPath((dir_ + "/link.so").c_str(), &canonical));
  EXPECT_EQ(canonical, file_);
}

TEST_F(TrustTest, RefusedPaths) {
  EXPECT_FALSE(hbacore::IsTrustedProviderPath(nullptr, nullptr));
  EXPECT_FALSE(hbacore::IsTrustedProviderPath("", nullptr));
  EXPECT_FALSE(hbacore::IsTrustedProviderPath("relative/lib.so", nullptr));
  EXPECT_FALSE(hbacore::IsTrustedProviderPath((dir_ + "/missing.so").c_str(), nullptr));
  EXPECT_FALSE(hbacore::IsTrustedProviderPath(dir_.c_str(), nullptr));
  chmod(file_.c_str(), 0666);
  EXPECT_FALSE(hbacore::IsTrustedProviderPath(file_.c_str(), nullptr));
  chmod(file_.c_str(), 0755);
  chmod(dir_.c_str(), 0777);
  EXPECT_FALSE(hbacore::IsTrustedProviderPath(file_.c_str(), nullptr));
  chmod(dir_.c_str(), 0755);
  ASSERT_EQ(chown(file_.c_str(), 1, 1), 0);
  EXPECT_FALSE(hbacore::IsTrustedProviderPath(file_.c_str(), nullptr));
}

}  // namespace
