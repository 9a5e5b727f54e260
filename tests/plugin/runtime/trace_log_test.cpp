// The trace log: gating, line format, time stamp, file name and file safety.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "plugin/runtime/TraceLog.h"
#include "tests/plugin/runtime/test_dir.h"

namespace {

// Sends lines through the trace functions into a file in a scratch directory and compares what
// arrives there, with the time stamps cut out where the exact text matters. The fixture sets the
// file name before each test, and each test then sets the mask it needs, because nothing is
// written while the mask is 0. The tests without the fixture check how the file name, the mask and
// the formatted text are derived, and write no log.
class TraceLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = dir_.file("trace.log");
    TraceLogSetFileName(log_.c_str());
  }
  void TearDown() override {
    // Mask and file name belong to the whole process. Clearing them keeps later tests from writing
    // into a directory that is deleted with this fixture.
    TraceLogSetDebugMask(0);
    TraceLogSetFileName("");
  }
  std::string Log() const { return rttest::ReadFile(log_); }
  // The lines without their time stamps.
  std::string Bodies() const {
    std::string text = Log(), out;
    // The pattern includes the space after the stamp, so a stripped line starts right at "CIM
    // Provider".
    std::regex stamp(R"(\d{1,2}/\d{1,2}/\d{4} \d{2}:\d{2}:\d{2}\.\d{3} )");
    return std::regex_replace(text, stamp, "");
  }
  std::string Pid() const { return std::to_string(getpid()); }

  // gtest builds a new fixture object for each test, so each one gets its own directory and an
  // empty log.
  rttest::ScratchDir dir_;
  std::string log_;
};

TEST_F(TraceLogTest, MaskGatesEveryWriter) {
  TraceLogSetDebugMask(0);
  TraceLog("plain %d", 1);
  TraceLogLevel(1, "info");
  TRACE_HERE("site");
  EXPECT_NE(access(log_.c_str(), F_OK), 0) << "no file while the mask is 0";

  TraceLogSetDebugMask(1);
  TraceLog("plain %d", 1);
  // A line is written when its level shares a bit with the mask. With mask 1 the information line
  // passes, the debug and decode lines do not, and an empty or null format writes nothing either.
  TraceLogLevel(TRACE_INFORMATION, "level one");
  TraceLogLevel(TRACE_DEBUG, "level four");
  TraceLogLevel(TRACE_DECODE, "level eight");
  const char *empty = "";
  TraceLog(empty, 0);
  TraceLog(static_cast<const char *>(nullptr));
  TraceLog(std::string("object %s"), "format");
  const std::string p = Pid();
  EXPECT_EQ(Bodies(), "CIM Provider " + p + ": plain 1\r\n" + "CIM Provider INFORMATION " + p +
                          ": level one\r\n" + "CIM Provider " + p + ": object format\r\n");
}

TEST_F(TraceLogTest, LevelWordsFollowTheCallsLevel) {
  TraceLogSetDebugMask(0xff);
  // Level 5 is 4 + 1, and bit 0 decides the word: INFORMATION, not DEBUG.
  TraceLogLevel(5, "five");
  TraceLogLevel(2, "two");
  TraceLogLevel(4, "four");
  TraceLogLevel(8, "eight");
  TraceLogLevel(0x10, "diag");
  TraceLogLevel(0x20, "none");
  // Level 0 shares no bit even with a mask of 0xff, so no line is expected for it.
  TraceLogLevel(0, "zero");
  TraceLogLevel(1, L"wide %d", 3);
  TraceLog(L"wide plain");
  const std::string p = Pid();
  // A word is padded to 11 characters plus a space, so WARNING is followed by five spaces. Levels
  // 8 and 0x20 have no word and leave just two spaces before the process id.
  EXPECT_EQ(Bodies(), "CIM Provider INFORMATION " + p + ": five\r\n" + "CIM Provider WARNING     " + p +
                          ": two\r\n" + "CIM Provider DEBUG       " + p + ": four\r\n" + "CIM Provider  " + p +
                          ": eight\r\n" + "CIM Provider DIAG_ERROR  " + p + ": diag\r\n" + "CIM Provider  " + p +
                          ": none\r\n" + "CIM Provider INFORMATION " + p + ": wide 3\r\n" + "CIM Provider " + p +
                          ": wide plain\r\n");
  // A mask of 4 writes a level-5 line with the word of bit 0.
  TraceLogSetDebugMask(4);
  EXPECT_STREQ(TraceLevelWord(5), "INFORMATION");
}

TEST_F(TraceLogTest, TimeStampAndLongLines) {
  TraceLogSetDebugMask(1);
  TraceLog("%s", std::string(2000, 'x').c_str());
  TraceLog("next");
  std::string log = Log();
  std::regex first(R"(^(\d{1,2})/(\d{1,2})/(\d{4}) \d{2}:\d{2}:\d{2}\.\d{3} CIM Provider )");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(log, m, first)) << log.substr(0, 80);
  int month = std::stoi(m[1]), day = std::stoi(m[2]);
  EXPECT_TRUE(month >= 1 && month <= 12);
  EXPECT_TRUE(day >= 1 && day <= 31);
  // The long line is cut at 1024 characters and so loses its line end.
  size_t stampEnd = m.length(0) - std::string("CIM Provider ").size();
  // The match covers the stamp and "CIM Provider ". Taking off the latter gives the place where
  // the limited text starts, as the stamp does not count towards the 1024 characters.
  std::string firstLine = log.substr(stampEnd, 1024);
  EXPECT_EQ(firstLine.rfind("CIM Provider ", 0), 0u);
  // Index 1023 is the last character kept. The stamp of the next line follows directly at 1024.
  EXPECT_EQ(log[stampEnd + 1023], 'x');
  EXPECT_TRUE(std::regex_search(log.substr(stampEnd + 1024), std::regex(R"(^\d{1,2}/\d{1,2}/\d{4} )")));
}

TEST_F(TraceLogTest, SitePrefix) {
  TraceLogSite site("/src/tree/unit.src", 42);
  EXPECT_STREQ(site.file(), "unit.src");
  // The prefix is filled up to 25 characters: " unit.src (42)" has 14, so 11 spaces follow. A null
  // file counts as an empty name.
  EXPECT_EQ(site.Prefix(), " unit.src (42)" + std::string(11, ' '));
  EXPECT_EQ(TraceLogSite(nullptr, 42).Prefix(), "  (42)" + std::string(19, ' '));
  EXPECT_EQ(TraceLogSite("plain", 7).Prefix(), " plain (7)" + std::string(15, ' '));
  std::string longName(30, 'n');
  // At 35 characters this prefix is past the column, so it is neither cut nor padded.
  EXPECT_EQ(TraceLogSite(longName.c_str(), 1).Prefix(), " " + longName + " (1)");
  TraceLogSetDebugMask(1);
  site(1, "at %s", "site");
  EXPECT_EQ(Bodies(), "CIM Provider INFORMATION " + Pid() + " unit.src (42)           : at site\r\n");
}

TEST_F(TraceLogTest, FileIsOwnerOnlyAndNeverFollowsLinks) {
  TraceLogSetDebugMask(1);
  TraceLog("one");
  struct stat st;
  ASSERT_EQ(stat(log_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A link planted at the log's name is not followed.
  std::string victim = dir_.file("victim");
  rttest::WriteFile(victim, "keep");
  std::string linked = dir_.file("linked.log");
  ASSERT_EQ(symlink(victim.c_str(), linked.c_str()), 0);
  TraceLogSetFileName(linked.c_str());
  TraceLog("two");
  EXPECT_EQ(rttest::ReadFile(victim), "keep");

  // Nor is anything but a regular file written.
  std::string fifo = dir_.file("fifo.log");
  // No reader has the pipe open, so an ordinary blocking open for writing would wait without end.
  // That the test finishes is the check.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  TraceLogSetFileName(fifo.c_str());
  TraceLog("three");  // must not block
}

TEST_F(TraceLogTest, SignalWriterMatchesTheLineFormat) {
  TraceLogSetDebugMask(1);
  TraceLog("before");
  // The text is taken as it stands and a line end is added, so its own trailing line end shows up
  // doubled in the log.
  TraceLogFromSignal("\r\nBreaking...\r\n");
  std::string log = Log();
  std::regex line(R"((\d{1,2}/\d{1,2}/\d{4} \d{2}:\d{2}:\d{2}\.\d{3}) CIM Provider (\d+): \r\nBreaking\.\.\.\r\n\r\n)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(log, m, line)) << log;
  EXPECT_EQ(m[2], Pid());
  // Same calendar stamp as the ordinary writer (both local time).
  EXPECT_EQ(log.substr(0, log.find(' ')), m[1].str().substr(0, m[1].str().find(' ')));
}

// A path needs a slash to give a name, so a bare "hbaplugin" falls back to plugtrace.log. The last
// component is cut at ".so", which turns libname.so.1 into libname, while the ".so" in the
// directory b.sox has no effect.
TEST(TraceLogName, FromModulePath) {
  struct {
    const char *path;
    const char *name;
  } cases[] = {
      {"/opt/PelgFcEsxcliPlugin/bin/hbaplugin", "/var/tmp/hbaplugin.log"},
      {"/usr/lib/libname.so.1", "/var/tmp/libname.log"},
      {"hbaplugin", "/var/tmp/plugtrace.log"},
      {"", "/var/tmp/plugtrace.log"},
      {nullptr, "/var/tmp/plugtrace.log"},
      {"/a/b.sox/c.so", "/var/tmp/c.log"},
  };
  for (auto &c : cases) EXPECT_EQ(TraceLogFileNameForModule(c.path), c.name) << (c.path ? c.path : "null");
  std::string longPath = "/" + std::string(600, 'p');
  std::string name = TraceLogFileNameForModule(longPath.c_str());
  // The module's name is cut to 254 characters before ".log" is added.
  EXPECT_EQ(name, "/var/tmp/" + std::string(254, 'p') + ".log");
}

// The value is read as decimal, so "0x1f" gives 0 and not 31, the same as text without a number.
TEST(TraceLogName, DebugMaskFromEnvironment) {
  struct {
    const char *value;
    int mask;
  } cases[] = {{nullptr, 0}, {"0", 0}, {"abc", 0}, {"0x1f", 0}, {"5", 5}, {"65535", 65535}};
  for (auto &c : cases) {
    if (c.value)
      setenv("ZDFC_DEBUG_LEVEL", c.value, 1);
    else
      unsetenv("ZDFC_DEBUG_LEVEL");
    EXPECT_EQ(TraceLogReadDebugMaskFromEnvironment(), c.mask) << (c.value ? c.value : "unset");
  }
  unsetenv("ZDFC_DEBUG_LEVEL");
  TraceLogSetDebugMask(0);
}

TEST(TraceLogFormat, FormatStringKeeps1024Characters) {
  std::string s = "old";
  // The old content is replaced, not added to, and 3000 characters are cut to 1024.
  FormatString(s, "%s", std::string(3000, 'y').c_str());
  EXPECT_EQ(s, std::string(1024, 'y'));
  FormatString(s, "%d/%s", 3, "x");
  EXPECT_EQ(s, "3/x");
}

}  // namespace
