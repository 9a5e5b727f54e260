// Installation path from the adapter library's location, the provider entry
// of the HBA API configuration and the trust check of the provider path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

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

TEST(HbaConf, EntryScan) {
  struct Case {
    std::string text;
    int expected;
  } cases[] = {
      {"", 0},
      {"\n\n   \n", 0},
      {"com.pellago.zendar          /opt/x/lib64/libzarudevo.so\n", 1},
      {"   \tcom.pellago.zendar /x.so", 1},
      {"com.pellago.zendar", 1},
      {"com.pellago.zenda", 0},
      {"com.pellago.other  /x.so\ncom.example.lib /y.so\n", 0},
      {"com.pellago.othercom.pellago.zendar\n", 0},
      {"# com.pellago.zendar\n", 0},
      {"com.pellago.zenda\ncom.pellago.zendar /a.so\n", 1},
      {"xcom.pellago.zendar\n", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(HasEntry(c.text), c.expected) << c.text;
  EXPECT_EQ(haslibzdsdmEntry(nullptr), 0);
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
