// The engine's statistics and link status monitors on the worker thread:
// polls an interval apart through the sleep hook, the CSV files and their
// names, and the keys (abort, end of input) that end a run.
#include <gtest/gtest.h>
#include <glob.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diag/BBCreditMonitor.h"
#include "diag/LinkStatus.h"
#include "diag/MonitorSupport.h"
#include "tests/diag/stats/stats_fixture.h"

namespace {

// The slash in the model stays in the CSV header but has to be replaced in file names. The port's
// values equal their positions, so a row shows where each column comes from: a statistics row
// reads 1,2,5,3 and a link status row 7,8,9,12,10,11, with CRC ahead of primitive sequence and
// transmit word.
const char kHost[] = R"(
[adapter A]
model = ZX/2700
serial = SN-A
[port A/0]
statistics = 1,2,3,4,5,6,7,8,9,10,11,12
[target A/0/0]
statistics = 0,0,0,0,0,0,0,0,1
)";

using statstest::KeyboardPipe;

// Gives an empty list when nothing matches. The CSV names end in a part that is not known
// beforehand, so the tests find them by pattern.
std::vector<std::string> Files(const std::string &pattern) {
  glob_t g;
  std::vector<std::string> out;
  if (glob(pattern.c_str(), 0, nullptr, &g) == 0)
    for (size_t i = 0; i < g.gl_pathc; ++i) out.push_back(g.gl_pathv[i]);
  globfree(&g);
  return out;
}

// A file that cannot be opened gives an empty string, so it shows up as a failed search in the
// calling test.
std::string Read(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Monitors : statstest::StatsTest {
  void SetUp() override {
    statstest::StatsTest::SetUp();
    // The empty hook takes the place of real waiting, while OSSGetSleptSeconds still adds up the
    // seconds asked for. The total is reset next so that each test starts at 0.
    OSSSetSleepHook([](uint32_t) {});
    OSSResetSleptSeconds();
    dir_ = std::string(HBA_SANDBOX_WORK) + "/monitor-files";
    // Files left by an earlier test or run would break the checks that expect exactly one match.
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_});
  }
  void TearDown() override {
    // The settings are global and would carry over into later tests. The link status values are
    // put back one by one.
    ResetDefaultUserStatSettings();
    AddUserDataForLinkStatus("AutoPoll", "10");
    AddUserDataForLinkStatus("SetRate", "5");
    AddUserDataForLinkStatus("LogToFile", "N/A");
    OSSSetSleepHook(nullptr);
    statstest::StatsTest::TearDown();
  }
  std::string dir_;
};

// An extension is cut only after the last slash, so /x/run.1/stats stays whole. The setting ends
// at its first space, and N/A in either case means no file.
TEST_F(Monitors, FileNamesOfTheCsvFiles) {
  struct Case {
    const char *setting, *base;
  } cases[] = {
      {"N/A", ""}, {"n/a", ""}, {"/x/stats.log", "/x/stats"}, {"/x/run.1/stats", "/x/run.1/stats"},
      {"stats trailing words", "stats"},
  };
  for (const Case &c : cases) EXPECT_EQ(hbacore::MonitorLogBase(c.setting), c.base) << c.setting;
  // Slashes and spaces become underscores and inner dots stay; only a leading dot is replaced.
  EXPECT_EQ(hbacore::FileNamePart("ZX/2700 ../x"), "ZX_2700_.._x");
  EXPECT_EQ(hbacore::FileNamePart(".hidden"), "_hidden");
}

TEST_F(Monitors, StatisticsPollsAnIntervalApartIntoTheCsvFile) {
  clitest::SimulatedHost host("monitor-statistics", kHost);
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  // No key is typed and the writer stays open, so the poll count alone has to end the run.
  KeyboardPipe keys;
  AddUserDataForHBAStatistics("AutoPoll", "3", kUserHBAStatRows);
  AddUserDataForHBAStatistics("SetRate", "7", kUserHBAStatRows);
  AddUserDataForHBAStatistics("LogToFile", (dir_ + "/stats.txt").c_str(), kUserHBAStatRows);
  EXPECT_EQ(CreateThreadForHBAStatistics(d), 0);
  // Three polls have two waits of 7 seconds between them; there is none after the last.
  EXPECT_EQ(OSSGetSleptSeconds(), 14u);
  std::vector<std::string> files = Files(dir_ + "/stats_ZX_2700_SN-A_port_1_*.csv");
  ASSERT_EQ(files.size(), 1u);
  std::string csv = Read(files[0]);
  // The # lines with model, serial and port come before the column names, so the rows are counted
  // from here on.
  size_t columns = csv.find("Time,HBA Port Errors,Device Errors,Reset,I/O Count,IOPS,BPS\n");
  ASSERT_NE(columns, std::string::npos) << csv;
  EXPECT_NE(csv.find("#HBA Model: ZX/2700\n#HBA Serial Number: SN-A\n#HBA Port: 1\n"), std::string::npos);
  std::string rows = csv.substr(columns);
  size_t n = 0;
  // Port errors 1, device errors 2, resets 5 and I/O count 3 identify one row per poll, whatever
  // its time and rates are.
  for (size_t at = rows.find(",1,2,5,3,"); at != std::string::npos; at = rows.find(",1,2,5,3,", at + 1)) ++n;
  EXPECT_EQ(n, 3u) << rows;
  // The setting now names the file; the stop flag is clear again.
  char value[260];
  GetStatisticsUserConfig("LogToFile", value);
  EXPECT_EQ(files[0], value);
  EXPECT_EQ(g_bStopGetStat, 0);
}

TEST_F(Monitors, TheAbortKeyAndTheEndOfInputEndARun) {
  clitest::SimulatedHost host("monitor-keys", kHost);
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  {
    KeyboardPipe keys;
    // A newline is the abort key: it ends the run of five polls before the first wait, hence 0
    // seconds slept.
    keys.Type("\n");
    AddUserDataForHBAStatistics("AutoPoll", "5", kUserHBAStatRows);
    EXPECT_EQ(StartQueryHBAStatistics(d), 0);
    EXPECT_EQ(OSSGetSleptSeconds(), 0u);
  }
  {
    KeyboardPipe keys;
    keys.CloseWriter();
    // AutoPoll 0 sets no limit, so only the closed input can end this run. The first poll is still
    // written before it ends.
    AddUserDataForLinkStatus("AutoPoll", "0");
    bXmlOutPut = 1;
    EXPECT_EQ(CreateThreadForLinkStatus(d), 0);
    // The flag is global, so it is cleared right after the run.
    bXmlOutPut = 0;
    EXPECT_EQ(OSSGetSleptSeconds(), 0u);
    std::string doc = Document(Take());
    EXPECT_NE(doc.find("\t\t<LinkStatus PortName=\"Port(21:00:00:1d:7a:01:00:00)\"\n\t\tLinkFailure=\"7\"\n"),
              std::string::npos)
        << doc;
    EXPECT_NE(doc.find("\t\t<LinkStatus PortName=\"FCP Disk("), std::string::npos);
    // The monitor releases the lists it built; nothing is left for the caller to free.
    EXPECT_EQ(g_pLinkStatusList, nullptr);
  }
  EXPECT_EQ(StartQueryHBAStatistics(nullptr), 8);
  EXPECT_EQ(StartGetLinkStatus(nullptr), 8);
}

TEST_F(Monitors, LinkStatusWritesPortAndTargetFiles) {
  clitest::SimulatedHost host("monitor-link-status", kHost);
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  KeyboardPipe keys;
  AddUserDataForLinkStatus("AutoPoll", "2");
  AddUserDataForLinkStatus("SetRate", "6");
  AddUserDataForLinkStatus("LogToFile", (dir_ + "/link.csv").c_str());
  EXPECT_EQ(CreateThreadForLinkStatus(d), 0);
  EXPECT_EQ(OSSGetSleptSeconds(), 6u);
  // Fourteen single-character wildcards are needed here. The targets' file name is this whole name
  // with more text and another .csv behind it, so a plain * would match both files.
  std::vector<std::string> files = Files(dir_ + "/link_ZX_2700_SN-A_port_1_??????????????.csv");
  ASSERT_EQ(files.size(), 1u);
  std::string ports = Read(files[0]);
  EXPECT_NE(ports.find("Invalid Trans Word\n"), std::string::npos);
  EXPECT_NE(ports.find(",21:00:00:1d:7a:01:00:00,7,8,9,12,10,11\n"), std::string::npos) << ports;
  std::vector<std::string> targets = Files(files[0] + "_ZX_2700_SN-A_targets_*.csv");
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_NE(Read(targets[0]).find(",0,0,1,0,0,0\n"), std::string::npos);
}

// Unlike the base name above, this is the complete file name: .csv is kept in any case, another
// extension is replaced by it, and a name without one gets it added. A dot in a directory name
// does not count as an extension.
TEST_F(Monitors, LostCreditLogFileNames) {
  struct Case {
    const char *setting, *file;
  } cases[] = {
      {"N/A", ""},           {"n/a", ""},           {"stats", "stats.csv"},
      {"stats.CSV", "stats.CSV"}, {"stats.txt", "stats.csv"}, {"/x/run.1/stats", "/x/run.1/stats.csv"},
      {"/x/stats.csv and more", "/x/stats.csv"},
  };
  for (const Case &c : cases) EXPECT_EQ(hbacore::BBCreditLogName(c.setting), c.file) << c.setting;
}

TEST_F(Monitors, LostCreditMonitorPollsIntoItsLogFile) {
  clitest::SimulatedHost host("monitor-bbcr", R"(
[adapter A]
model = ZX/2500
serial = SN-B
device = 0x2261
[port A/0]
credit_lost_tx = 13
credit_lost_rx = 14
)");
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  KeyboardPipe keys;
  // The same count and interval as in the statistics test, which sleeps 14 seconds; this monitor
  // sleeps only 7.
  AddUserDataForHBAStatistics("AutoPoll", "3", kUserHBAStatRows);
  AddUserDataForHBAStatistics("SetRate", "7", kUserHBAStatRows);
  AddUserDataForHBAStatistics("LogToFile", (dir_ + "/bbcr.txt").c_str(), kUserHBAStatRows);
  EXPECT_EQ(CreateGetBBCreditStatsThread(d), 0);
  // No wait before the second poll, one interval before the third.
  EXPECT_EQ(OSSGetSleptSeconds(), 7u);
  // The name holds no model, serial or time, so the file can be opened directly: bbcr.txt becomes
  // bbcr.csv.
  EXPECT_EQ(Read(dir_ + "/bbcr.csv").find("#HBA Model: ZX/2500\n#HBA Serial Number: SN-B\n#HBA Port: 1\n") !=
                std::string::npos,
            true)
      << Read(dir_ + "/bbcr.csv");
  size_t rows = 0;
  for (const std::string &l : Take()) {
    // Counts the display rows of HBA 0, port 1 that show the two credit counts 13 and 14, one per
    // poll.
    if (l.rfind("  0    1           13           14 ", 0) == 0) ++rows;
  }
  EXPECT_EQ(rows, 3u);
  EXPECT_EQ(g_bStopGetStat, 0);

  // A log file that cannot be made is reported once; the run goes on.
  AddUserDataForHBAStatistics("AutoPoll", "1", kUserHBAStatRows);
  AddUserDataForHBAStatistics("LogToFile", (dir_ + "/missing/bbcr").c_str(), kUserHBAStatRows);
  EXPECT_EQ(StartAdapterGetBBCRStats(d), 0);
  const std::vector<std::string> lines = Take();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Unable to open log file (" + dir_ + "/missing/bbcr.csv)!");

  // In XML the run is one well-formed document.
  AddUserDataForHBAStatistics("LogToFile", "N/A", kUserHBAStatRows);
  bXmlOutPut = 1;
  EXPECT_EQ(StartAdapterGetBBCRStats(d), 0);
  bXmlOutPut = 0;
  const std::string doc = Document(Take());
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // xmllint reads it.
  std::ofstream(dir_ + "/bbcr.xml") << doc;
  EXPECT_EQ(hbatest::runCommand({"/usr/bin/xmllint", "--noout", dir_ + "/bbcr.xml"}).status, 0) << doc;
}

// Two different devices give the same refusal, 136 with one message line; a missing device gives 8
// instead.
TEST_F(Monitors, LostCreditMonitorRefusesOtherBoards) {
  clitest::SimulatedHost host("monitor-bbcr-boards", R"(
[adapter A]
device = 0x2281
chip_revision = 0
[adapter B]
device = 0x2031
)");
  for (size_t i : {0u, 1u}) {
    // Clears earlier output, since the refusal is compared as the only line.
    Take();
    EXPECT_EQ(StartAdapterGetBBCRStats(clitest::SimulatedHost::Port(i)), 136) << i;
    EXPECT_EQ(Take(), std::vector<std::string>{"This feature is not supported with selected HBA!"});
  }
  EXPECT_EQ(StartAdapterGetBBCRStats(nullptr), 8);
}

}  // namespace
