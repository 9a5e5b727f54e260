// The engine's temperature lists (one entry per adapter or per read), their
// table and CSV rows, the settings validation, the all-adapter monitor
// through the sleep hook and the one-shot temperature command.
#include <gtest/gtest.h>
#include <glob.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diag/TemperatureLists.h"
#include "tests/diag/stats/stats_fixture.h"

namespace {

// Reads simulated board temperatures and follows them through lists, printed rows, a CSV file and
// single messages. The three adapters cover the outcomes: A reports 101, just over the default
// maximum of 100, B's read fails with an injected fault, and C is a model whose temperature cannot
// be read. Readings are judged against alarm settings held in a global table, which tests change
// and the fixture restores. The lists belong to the caller, who frees them. B and C have no port
// section, yet appear as ports 2 and 3 after A's two.
const char kHost[] = R"(
[adapter A]
device = 0x2281
model = HX3200
serial = SN-A
temperature = 101
[port A/0]
[port A/1]
[adapter B]
device = 0x2281
model = HX3200
serial = SN-B
temperature = 4
fault.SDGetBoardTemp = 0x20000066
[adapter C]
device = 0x2422
model = HX2400
serial = SN-C
)";

struct TemperatureLists : statstest::StatsTest {
  void SetUp() override {
    statstest::StatsTest::SetUp();
    // The empty hook makes waits return at once, while the seconds asked for are still added up
    // for the monitor test to check.
    OSSSetSleepHook([](uint32_t) {});
    OSSResetSleptSeconds();
  }
  void TearDown() override {
    ResetDefaultUserStatSettings();
    // The alarm limits are put back explicitly after the general reset, because a test moves them
    // to 102 and 120.
    AddUserDataForHBAStatistics("LowAlarm", "5", kUserHBAStatRows);
    AddUserDataForHBAStatistics("HiAlarm", "100", kUserHBAStatRows);
    // A stop flag left set would keep later reads from adding entries.
    g_bStopGetStat = 0;
    OSSSetSleepHook(nullptr);
    statstest::StatsTest::TearDown();
  }
};

// Table rows begin with the time of the reading, so only their end can be compared. The size test
// keeps the subtraction from wrapping when the text is shorter than the tail.
bool EndsWith(const std::string &s, const std::string &tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(TemperatureLists, OneEntryPerAdapterJudgedByTheThresholds) {
  clitest::SimulatedHost host("temperature-lists", kHost);
  BoardTemperatureEntry *list = ReadTemperatureAllAdapters();
  // Adapter A has two ports but yields one entry. Its code stays 0 because the read worked and
  // only the threshold was exceeded; failed reads report 0 degrees with a nonzero code.
  const struct {
    const char *serial;
    int16_t degrees;
    uint16_t status, code;
    const char *row;  // the end of the entry's table row
  } expected[] = {
      {"SN-A", 101, 2, 0, "    HX3200          SN-A     101          100 Error (Exceeded Max Threshold Value)"},
      {"SN-B", 0, 3, 604, "    HX3200          SN-B       0          100 Error (Fw mailbox unsupported)"},
      {"SN-C", 0, 6, 605, "    HX2400          SN-C       0          100 Error (Unable to read temperature)"},
  };
  DisplayMonitoringHBATemperatureResults(list);
  std::vector<std::string> lines = Take();
  // Six heading lines come before the three rows, which is why row i is looked up at 6 + i.
  ASSERT_EQ(lines.size(), 6u + 3u);
  EXPECT_EQ(lines[4], "Time        HBA Model Serial Number Temp(C) Threshold(C) Status");
  const BoardTemperatureEntry *e = list;
  for (size_t i = 0; i < 3; ++i, e = e->pNext) {
    ASSERT_NE(e, nullptr) << i;
    EXPECT_STREQ(e->SerialNumber, expected[i].serial);
    EXPECT_EQ(e->Temperature, expected[i].degrees) << i;
    EXPECT_EQ(e->TemperatureStatus, expected[i].status) << i;
    EXPECT_EQ(e->ResultCode, expected[i].code) << i;
    EXPECT_EQ(e->LowAlarm, 5) << i;
    EXPECT_TRUE(EndsWith(lines[6 + i], expected[i].row)) << lines[6 + i];
  }
  EXPECT_EQ(e, nullptr);
  FreeBoardTemperatureList(list);

  // Below the minimum once the thresholds move.
  AddUserDataForHBAStatistics("HiAlarm", "120", kUserHBAStatRows);
  // The unchanged reading of 101 now lies under the minimum of 102, so the status turns from 2 to
  // 1.
  AddUserDataForHBAStatistics("LowAlarm", "102", kUserHBAStatRows);
  list = ReadTemperatureAllAdapters();
  EXPECT_EQ(list->TemperatureStatus, 1);
  FreeBoardTemperatureList(list);
}

TEST_F(TemperatureLists, SingleAdapterListGrowsUntilStopped) {
  clitest::SimulatedHost host("temperature-single", kHost);
  // The second port of adapter A; reading through it works like reading through the first.
  SDMDevice *d = clitest::SimulatedHost::Port(1);
  BoardTemperatureEntry *list = ReadAdapterTemperature(d);
  ASSERT_NE(list, nullptr);
  // A repeated read returns the same head and appends its entry at the end, so the list holds two.
  EXPECT_EQ(ReadAdapterTemperature(d), list);
  ASSERT_NE(list->pNext, nullptr);
  EXPECT_EQ(list->pNext->pNext, nullptr);
  // With the stop flag set a read adds nothing, and the list stays at two entries.
  g_bStopGetStat = 1;
  ReadAdapterTemperature(d);
  EXPECT_EQ(list->pNext->pNext, nullptr);
  // Freed through the global that holds the head. Freeing must also clear that global, or the next
  // read would append to released memory.
  FreeBoardTemperatureList(gBoardTemperatureList);
  EXPECT_EQ(gBoardTemperatureList, nullptr);
  EXPECT_EQ(ReadAdapterTemperature(nullptr), nullptr);
}

TEST(TemperatureSettings, NamesAndValues) {
  const struct {
    const char *name;
    int index;
  } names[] = {{"AutoPoll", 0}, {"sr", 1}, {"LOGTOFILE", 2}, {"lo", 3}, {"HiAlarm", 4}, {"DF", -1}, {"x", -1}};
  // Matching ignores case and accepts short forms such as sr and lo. The index returned is the one
  // the value check below takes; -1 stands for an unknown name.
  for (const auto &n : names) EXPECT_EQ(ValidateGetTemperatureParamName(n.name), n.index) << n.name;
  // Mostly pairs on either side of a limit, such as 256 and 257 for the iterations. Index 2 takes
  // a number without a range check, and the unknown index 5 fails with an empty message.
  const struct {
    int index;
    uint32_t value;
    int result;
    const char *message;
  } values[] = {
      {0, 256, 0, ""},
      {0, 257, 602, "Polling iteration value must be from 0 to 256. (0 = non-stop polling)!"},
      {1, 1, 602, "Polling time interval must be 0 or between 5 and 300 seconds!"},
      {1, 5, 0, ""},
      {1, 301, 602, "Polling time interval must be 0 or between 5 and 300 seconds!"},
      {2, 12345, 0, ""},
      {3, 5, 0, ""},
      {3, 6, 602, "Minimum Threshold must be in the range 0-5!"},
      {4, 0, 602, "Maximum Threshold must be in the range 1-100!"},
      {4, 100, 0, ""},
      {5, 0, 602, ""},
  };
  for (const auto &v : values) {
    char message[128] = "";
    EXPECT_EQ(ValidateGetTemperatureParamValue(v.index, v.value, message, sizeof message), v.result) << v.index << " " << v.value;
    EXPECT_STREQ(message, v.message) << v.index << " " << v.value;
  }
  // Eight bytes hold the first seven characters and the terminator, so the message is cut to fit
  // and the return value stays the same.
  char small[8] = "";
  EXPECT_EQ(ValidateGetTemperatureParamValue(3, 6, small, sizeof small), 602);
  EXPECT_STREQ(small, "Minimum");
}

TEST_F(TemperatureLists, AllAdapterMonitorPollsIntoItsCsvFile) {
  clitest::SimulatedHost host("temperature-monitor", kHost);
  const std::string dir = std::string(HBA_SANDBOX_WORK) + "/temperature-monitor-files";
  // Files of an earlier run would break the check that exactly one CSV file is found.
  hbatest::runCommand({"/bin/rm", "-rf", dir});
  hbatest::runCommand({"/bin/mkdir", "-p", dir});
  AddUserDataForHBAStatistics("AutoPoll", "2", kUserHBAStatRows);
  AddUserDataForHBAStatistics("SetRate", "7", kUserHBAStatRows);
  AddUserDataForHBAStatistics("LogToFile", (dir + "/temps.log").c_str(), kUserHBAStatRows);
  // A keyboard on which nothing is typed.
  int keyboard[2];
  // The write end stays open while the monitor runs, so its input has neither data nor an end of
  // file, which could look like a key press or a closed terminal.
  ASSERT_EQ(pipe(keyboard), 0);
  const int savedInput = dup(STDIN_FILENO);
  dup2(keyboard[0], STDIN_FILENO);
  EXPECT_EQ(CreateThreadForHBAGetBoardTemp(), 0);
  dup2(savedInput, STDIN_FILENO);
  for (int fd : {savedInput, keyboard[0], keyboard[1]}) close(fd);
  // Two polls need one wait between them, so 7 seconds are counted, not 14.
  EXPECT_EQ(OSSGetSleptSeconds(), 7u);
  glob_t g;
  // The given name temps.log turns into a name that starts with temps_ and ends in .csv, so the
  // file is searched for by pattern.
  ASSERT_EQ(glob((dir + "/temps_*.csv").c_str(), 0, nullptr, &g), 0);
  ASSERT_EQ(g.gl_pathc, 1u);
  std::ifstream in(g.gl_pathv[0]);
  globfree(&g);
  std::stringstream csv;
  csv << in.rdbuf();
  std::string text = csv.str();
  const std::string head = "#Monitoring HBA ASIC Temperature\nTime,HBA Model,Serial Number,Temp(C),Threshold(C),Status\n";
  ASSERT_EQ(text.substr(0, head.size()), head);
  size_t rows = 0;
  // Counts the rows of adapter A by searching on from one character past the last match; two polls
  // must give two.
  for (size_t at = text.find(",HX3200,SN-A,101,100,Error (Exceeded Max Threshold Value)\n"); at != std::string::npos;
       at = text.find(",HX3200,SN-A,101,100,", at + 1))
    ++rows;
  EXPECT_EQ(rows, 2u) << text;
  EXPECT_NE(text.find(",HX2400,SN-C,0,100,Error (Unable to read temperature)\n"), std::string::npos) << text;
  // Reaching the poll count ends the monitor without leaving the stop flag set.
  EXPECT_EQ(g_bStopGetStat, 0);
}

TEST_F(TemperatureLists, OneShotCommandTexts) {
  clitest::SimulatedHost host("temperature-command", kHost);
  // The instance number is not fixed in advance, so the texts are formats filled in from the
  // device. Adapter C gives 121 here, while the list above records 605 for it.
  const struct {
    size_t port;
    int result;
    const char *format;
  } cases[] = {
      {0, 0, "Current temperature of HBA instance %u (HX3200) is 101 C"},
      {2, 604, "Unable to read current temperature (Fw mailbox unsupported) of HBA instance %u (HX3200)!"},
      {3, 121, "Operation is not supported with current HBA %u (HX2400)!"},
  };
  for (const auto &c : cases) {
    SDMDevice *d = clitest::SimulatedHost::Port(c.port);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(DisplayAdapterBoardTemperatureInfo(d, 0, 0), c.result) << c.port;
    char text[160];
    snprintf(text, sizeof text, c.format, d->Instance);
    EXPECT_EQ(Take(), std::vector<std::string>{text}) << c.port;
  }
  // A null device gives 8 and its own message, which names no instance.
  EXPECT_EQ(DisplayAdapterBoardTemperatureInfo(nullptr, 0, 0), 8);
  EXPECT_EQ(Take(), std::vector<std::string>{"No compatible HBA(s) found in current system !"});
}

}  // namespace
