// The library log: gating, line form, truncation, profiler frames, rotation
// and the time helpers. The log is pointed at a file of the test's own.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "zduapi/src/zduapi.h"

namespace {

// Sets the library's global log name and trace mask, calls the logging, profiler and rotation
// functions, and judges them by the text and files they leave behind. The fixture gives each of
// its tests a fresh folder under /tmp and points messagesfile into it; teardown empties that name
// again. The helper that reads a file back returns an empty string for a missing file as well as
// for an empty one, so tests that must prove absence use access instead. The time helpers are
// checked last, without the fixture.
std::string ReadFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a string literal.
    char pattern[] = "/tmp/zduapi-log-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    log_ = dir_ + "/zduapi.log";
    prev_ = dir_ + "/zduapi_prev.log";
    snprintf(messagesfile, sizeof messagesfile, "%s", log_.c_str());
    savedLevel_ = gTraceLevel;
  }
  void TearDown() override {
    gTraceLevel = savedLevel_;
    // An empty name turns file logging off, so later tests in this process do not write into the
    // removed folder.
    messagesfile[0] = '\0';
    unlink(log_.c_str());
    unlink(prev_.c_str());
    // rmdir succeeds only on an empty folder, so the files go first, and a test that makes
    // anything else in dir_ has to remove it itself.
    rmdir(dir_.c_str());
  }
  std::string dir_, log_, prev_;
  uint32_t savedLevel_ = 0;
};

// regex_match has to cover the whole text, so this also proves that one call writes exactly one
// line. The folder part of the path is dropped and the line number is padded to four digits: 7
// becomes (0007).
TEST_F(LogTest, DebugLineCarriesTimeFileAndLine) {
  LogDebug("/some/dir/source.cpp", 7, "value %d", 5);
  std::string text = ReadFile(log_);
  EXPECT_TRUE(std::regex_match(text, std::regex("Debug: \\d\\d:\\d\\d:\\d\\d\\.\\d{3}:source\\.cpp\\(0007\\):value 5\n")))
      << text;
  struct stat st;
  ASSERT_EQ(stat(log_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Mask 8 lets none of the three kinds through. The four calls under masks 4 and 3 must then leave
// three lines: the error first, one info and one warning, so one of the two warnings is held back.
TEST_F(LogTest, LevelsAreGatedByTheTraceMask) {
  gTraceLevel = 8;
  LogError(__FILE__, 1, "e");
  LogWarning(__FILE__, 1, "w");
  LogInfo(__FILE__, 1, "i");
  EXPECT_EQ(ReadFile(log_), "");
  gTraceLevel = 4;
  LogError(__FILE__, 1, "e");
  LogWarning(__FILE__, 1, "w");
  gTraceLevel = 3;
  LogInfo(__FILE__, 1, "i");
  LogWarning(__FILE__, 1, "w");
  std::string text = ReadFile(log_);
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  EXPECT_EQ(text.rfind("Error: ", 0), 0u) << text;
  EXPECT_NE(text.find("\nInfo: "), std::string::npos);
  EXPECT_NE(text.find("\nWarning: "), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

// The label is not counted in the cut: "Debug: " is 7 characters and the rest, time stamp
// included, stops at 511, so the newline stands at index 518. The second call passes a percent
// sign as data; formatting the finished text once more would look for an argument that does not
// exist.
TEST_F(LogTest, LongLinesAreCutAndPercentSignsKept) {
  std::string big(2000, 'x');
  LogDebug(nullptr, 0, "%s", big.c_str());
  LogDebug(nullptr, 0, "%s", "100%s done");
  std::string text = ReadFile(log_);
  size_t first = text.find('\n');
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(first, std::string("Debug: ").size() + 511);
  EXPECT_NE(text.find(":100%s done\n"), std::string::npos);
}

TEST_F(LogTest, NoLogFileNameWritesNothing) {
  messagesfile[0] = '\0';
  LogDebug(__FILE__, 1, "lost");
  ProfilerEnterFunction("F");
  ProfilerExitFunction("F");
  EXPECT_EQ(access(log_.c_str(), F_OK), -1);
}

TEST_F(LogTest, ALinkInPlaceOfTheLogIsNotFollowed) {
  // The target is never created, so the link dangles. An open that followed it and created the
  // file would make the target appear, which is what the access check looks for.
  std::string target = dir_ + "/elsewhere";
  ASSERT_EQ(symlink(target.c_str(), log_.c_str()), 0);
  LogDebug(__FILE__, 1, "x");
  EXPECT_EQ(access(target.c_str(), F_OK), -1);
  unlink(log_.c_str());
}

// Leaving A while B is on top reports the mismatch and still finds and closes A, whereas leaving
// C, which was never entered, gives only the "not found" line. Elapsed times vary, so the pattern
// takes any number of digits there.
TEST_F(LogTest, ProfilerFramesAndUnbalancedExits) {
  ProfilerEnterFunction("A");
  ProfilerEnterFunction("B");
  ProfilerExitFunction("A");
  ProfilerExitFunction("C");
  ProfilerEnterFunction("D");
  ProfilerExitFunction2("D", 3);
  std::string text = ReadFile(log_);
  EXPECT_TRUE(std::regex_match(text, std::regex("Profile: PROFILER ENTER FUNCTION A\n"
                                                "Profile: PROFILER ENTER FUNCTION B\n"
                                                "Profile: PROFILER ERROR - A expected at top of stack, B found instead\n"
                                                "Profile: PROFILER EXIT FUNCTION A \\d+ ms\n"
                                                "Profile: PROFILER ERROR - C not found in stack\n"
                                                "Profile: PROFILER ENTER FUNCTION D\n"
                                                "Profile: PROFILER EXIT FUNCTION D \\d+ ms  status=3\n")))
      << text;
}

// A name longer than a frame holds is cut the same way on entry and exit, so
// the exit still finds its frame.
TEST_F(LogTest, ProfilerFrameOfALongNameIsFoundByTheSameName) {
  const std::string name(200, 'n');
  ProfilerEnterFunction(name.c_str());
  ProfilerExitFunction(name.c_str());
  std::string text = ReadFile(log_);
  EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
  // The entry line prints all 200 characters, but the exit line prints the stored frame name, cut
  // to 127. The blank after it in the search text rules out a longer name.
  EXPECT_NE(text.find("PROFILER EXIT FUNCTION " + std::string(127, 'n') + " "), std::string::npos) << text;
  EXPECT_NE(text.find("PROFILER ENTER FUNCTION " + name + "\n"), std::string::npos) << text;
}

TEST_F(LogTest, RotationKeepsThePreviousContents) {
  EXPECT_EQ(RenameLogFile(log_.c_str(), prev_.c_str()), 0);  // nothing to rotate yet
  OpenCoreMessagesFile();
  EXPECT_EQ(ReadFile(log_), "");
  LogDebug(nullptr, 0, "first run");
  EXPECT_EQ(RenameLogFile(log_.c_str(), prev_.c_str()), 0);
  OpenCoreMessagesFile();
  EXPECT_EQ(ReadFile(log_), "");
  EXPECT_NE(ReadFile(prev_).find("first run"), std::string::npos);
  // This resets both names to the fixed defaults, so it comes last: a log call after it would no
  // longer reach the test's folder.
  InitializeLogMessageFile();
  EXPECT_STREQ(messagesfile, "/var/tmp/zduapi.log");
  EXPECT_STREQ(oldmessagesfile, "/var/tmp/zduapi_prev.log");
}

// The entries of the test's folder set aside from `path` (PATH.aside-XXXXXX).
std::vector<std::string> SetAside(const std::string &dir, const std::string &path) {
  std::vector<std::string> found;
  // Keeps only the base name, since readdir returns names without their folder: "zduapi.log" gives
  // "zduapi.log.aside-", and six more characters must follow.
  const std::string prefix = path.substr(dir.size() + 1) + ".aside-";
  if (DIR *d = opendir(dir.c_str())) {
    while (struct dirent *e = readdir(d))
      if (std::string(e->d_name).compare(0, prefix.size(), prefix) == 0 && strlen(e->d_name) == prefix.size() + 6)
        found.push_back(dir + "/" + e->d_name);
    closedir(d);
  }
  return found;
}

// What another account put at the previous name (a folder with what it
// holds, a file of theirs) or at the log's (a link) is moved aside to a fresh
// name beside it, whole and untouched, and said on standard error; the log
// then rotates as always, and a link is never followed.
TEST_F(LogTest, RotationSetsAsideWhatIsAtEitherNameThatIsNotOurs) {
  // This folder lies inside dir_ and serves as the link's target, so it has to be emptied and
  // removed at the end, before teardown's rmdir.
  const std::string outside = dir_ + "/outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
  std::ofstream(outside + "/keep") << "keep";
  // Each row carries its own way to plant the obstacle and to check it afterwards under its new
  // name. Changing a file's owner and the expected "user 0" texts both need the test to run as
  // root.
  struct Case {
    const char *what;
    std::string at;                       // where it is put
    std::function<bool()> plant;          // puts it there
    std::function<bool(const std::string &)> intact;  // it is, at its new name
    const char *said;
  } cases[] = {
      {"a folder with a file", prev_, [&] { return mkdir(prev_.c_str(), 0777) == 0 && (std::ofstream(prev_ + "/x") << "x"); },
       [](const std::string &at) { return ReadFile(at + "/x") == "x"; }, "a folder of user 0"},
      {"a file of another's", prev_,
       [&] { return (std::ofstream(prev_) << "theirs") && chown(prev_.c_str(), 65534, 65534) == 0; },
       [](const std::string &at) { return ReadFile(at) == "theirs"; }, "a file of user 65534"},
      {"a link at the log", log_, [&] { return unlink(log_.c_str()) == 0 && symlink((outside + "/keep").c_str(), log_.c_str()) == 0; },
       [&](const std::string &at) {
         // readlink adds no terminator, so the zeroed buffer and the byte held back keep the text
         // a valid string.
         char target[256] = {};
         return readlink(at.c_str(), target, sizeof target - 1) > 0 && target == outside + "/keep";
       },
       "a symbolic link of user 0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    LogDebug(nullptr, 0, "run before");
    // Planting comes before the capture starts, so a failed assertion here cannot leave standard
    // error redirected.
    ASSERT_TRUE(c.plant());
    testing::internal::CaptureStderr();
    EXPECT_EQ(RenameLogFile(log_.c_str(), prev_.c_str()), 0);
    OpenCoreMessagesFile();
    LogDebug(nullptr, 0, "this run");
    const std::string said = testing::internal::GetCapturedStderr();
    const std::vector<std::string> aside = SetAside(dir_, c.at);
    // Two rows use the previous name, so the count stays at one only because each pass deletes
    // what it found. The assertion is fatal because aside[0] is read next.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(c.intact(aside[0])) << "what was there was touched";
    // Comparing the whole captured text also proves that nothing else was printed, neither by the
    // reopening nor by the log call.
    EXPECT_EQ(said, std::string(program_invocation_short_name) + ": " + c.at + ": " + c.said + ", moved aside to " +
                        aside[0] + "\n");
    EXPECT_EQ(ReadFile(log_).find("run before"), std::string::npos);
    EXPECT_NE(ReadFile(log_).find("this run"), std::string::npos);
    struct stat st;
    // lstat does not follow links, so a link still standing at the log's name would fail the
    // regular file check.
    ASSERT_EQ(lstat(log_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode) && (st.st_mode & 0777) == 0600);
    // The previous copy is the log of the run before, unless the log's own
    // name was taken (nothing of the program's to move then).
    if (c.at == prev_) {
      EXPECT_NE(ReadFile(prev_).find("run before"), std::string::npos);
    }
    EXPECT_EQ(system(("rm -rf '" + aside[0] + "'").c_str()), 0);
  }
  EXPECT_EQ(ReadFile(outside + "/keep"), "keep");
  unlink((outside + "/keep").c_str());
  rmdir(outside.c_str());
}

TEST(TimeHelpers, StampAndArithmetic) {
  // A stamp such as 12:34:56.789 takes 12 characters plus the terminator, so 13 bytes is the
  // smallest buffer that works; with 12 the result is an empty string.
  char small[12];
  EXPECT_STREQ(zduapiGetTimeStamp(small, sizeof small), "");
  EXPECT_EQ(zduapiGetTimeStamp(nullptr, 13), nullptr);
  char stamp[13];
  EXPECT_TRUE(std::regex_match(zduapiGetTimeStamp(stamp, sizeof stamp), std::regex("\\d\\d:\\d\\d:\\d\\d\\.\\d{3}")));

  // 10.900 s plus 250 ms passes a full second and must carry, giving 11 s and 150000000 ns.
  ZdRTime t{10, 900000000};
  zdIncRTime(&t, 250);
  EXPECT_EQ(t.seconds, 11u);
  EXPECT_EQ(t.nanoseconds, 150000000u);
  // 10.900 s minus 950 ms has to borrow a second, giving 9.950 s. The difference from 11.150 s is
  // then 1200 ms.
  ZdRTime u{10, 900000000};
  zdIncRTime(&u, -950);
  EXPECT_EQ(u.seconds, 9u);
  EXPECT_EQ(u.nanoseconds, 950000000u);
  EXPECT_EQ(zdMSDiffRTime(&t, &u), 1200);
  EXPECT_GT(zdCompRTime(&t, &u), 0);
  // The seconds are equal here, so the nanoseconds alone decide the order.
  ZdRTime v{11, 100000000};
  EXPECT_GT(zdCompRTime(&t, &v), 0);
  EXPECT_EQ(IsFileSizeWithinLimit(nullptr, 0), 1);
}

}  // namespace
