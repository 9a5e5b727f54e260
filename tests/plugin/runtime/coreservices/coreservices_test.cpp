// The program's own definitions of the core services: plainer than the
// library's, silent, and quiet until asked.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "plugin/runtime/CoreServices.h"

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

namespace {

TEST(ProgramServices, MemoryWithoutWarnings) {
  CaptureStdout();
  CaptureStderr();
  // A request for zero bytes gives null, and freeing null is accepted. Neither may print anything
  // on either stream.
  EXPECT_EQ(CoreZMalloc(0), nullptr);
  EXPECT_EQ(CoreMalloc(0), nullptr);
  CoreFree(nullptr);
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(GetCapturedStderr(), "");
  auto *p = static_cast<unsigned char *>(CoreZMalloc(32));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(p[i], 0);
  CoreFree(p);
}

// Expects the log to be quiet when the test begins, so it relies on nothing earlier in the process
// having switched it on.
TEST(ProgramServices, LogIsQuietUntilCleared) {
  CaptureStdout();
  CaptureStderr();
  EXPECT_EQ(CoreLogMessage(3, "failure %d", 1), 0);
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(GetCapturedStderr(), "");
  // 0x100 has a low byte of zero, so it turns quiet mode off although the number itself is not
  // zero.
  CoreSetLogQuietMode(0x100);  // only the low byte counts
  CaptureStdout();
  // The percent signs are in the argument, not in the format, so they must come out unchanged;
  // formatting the finished text a second time would garble them.
  CoreLogMessage(3, "%s", "100% done %s");
  CoreLogMessage(7, "x");
  EXPECT_EQ(GetCapturedStdout(), "Error: 100% done %s\r\nUnknown: x\r\n");
  // Puts quiet mode back for the tests that follow, and checks that it takes effect again.
  CoreSetLogQuietMode(1);
  CaptureStdout();
  CoreLogMessage(1, "again");
  EXPECT_EQ(GetCapturedStdout(), "");
}

TEST(ProgramServices, TypeWords) {
  EXPECT_STREQ(TranslateMessageTypeToString(1), "Info");
  EXPECT_STREQ(TranslateMessageTypeToString(2), "Warning");
  EXPECT_STREQ(TranslateMessageTypeToString(3), "Error");
  EXPECT_STREQ(TranslateMessageTypeToString(100), "Debug");
  EXPECT_STREQ(TranslateMessageTypeToString(200), "Profile");
  EXPECT_STREQ(TranslateMessageTypeToString(7), "Unknown");
}

class ApiLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place with the name it
    // created.
    char tmpl[] = "/tmp/apilog-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  // A file that cannot be opened reads as an empty string, so it shows up as a failed comparison.
  std::string read(const std::string &p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir_;
};

TEST_F(ApiLog, AppendsPrivateLinesAndNeverFollowsALink) {
  std::string file = dir_ + "/APILog.txt";
  WriteApiLogFileTo(file.c_str(), "one");
  WriteApiLogFileTo(file.c_str(), "two");
  EXPECT_EQ(read(file), "Debug:\"one\" \nDebug:\"two\" \n");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask drops the file type and leaves the permission bits: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A link at the name is moved aside, never written through; the lines go
  // to a file of the program's own made there.
  std::string target = dir_ + "/target";
  std::ofstream(target) << "keep\n";
  std::string link = dir_ + "/link.txt";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  CaptureStderr();
  WriteApiLogFileTo(link.c_str(), "evil");
  std::string err = GetCapturedStderr();
  EXPECT_EQ(read(target), "keep\n");
  EXPECT_NE(err.find(link + ": a symbolic link of user"), std::string::npos) << err;
  // lstat looks at the name itself. With stat a link still in place would be followed, and its
  // regular target would pass the check.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(read(link), "Debug:\"evil\" \n");

  // A name that cannot be had says so on standard output.
  CaptureStdout();
  // The directory "none" was never created, so the file cannot be opened there.
  WriteApiLogFileTo((dir_ + "/none/APILog.txt").c_str(), "lost");
  std::string out = GetCapturedStdout();
  EXPECT_NE(out.find("Cannot open APILog.txt from APILog errno:"), std::string::npos) << out;
  EXPECT_NE(out.find("Current working dir: "), std::string::npos) << out;
}

}  // namespace
