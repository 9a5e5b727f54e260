// The engine's congestion statistics monitors: export file names, CSV
// headers that match their rows, passes and sleeps by AutoPoll and the keys,
// the refusals, the XML document and the terminal left in canonical mode.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diag/ScmMonitor.h"
#include "tests/diag/stats/stats_fixture.h"

namespace {

using clitest::SimulatedHost;
using hbacore::ScmMonitorKind;
using Lines = std::vector<std::string>;

// Each port serves one case: Port(0) has two targets and runs, Port(1) has the feature disabled,
// Port(2) has no targets, and Port(3) on adapter B is in maintenance mode. The counters run from 1
// for the port and from 101 for its first target, so a number in a CSV row tells the position it
// was delivered in.
const char kHost[] = R"(
[adapter A]
model = ZX2700
driver_attributes = 0x04800000
[port A/0]
scmr_statistics = 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27
[target A/0/0]
scmr_statistics = 101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,121,122,123,124,125,126,127
[target A/0/1]
[port A/1]
nvram_vars = 137:1
[port A/2]
[adapter B]
model = ZX2800
driver_status_flags = 1
)";

std::string Read(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A newline at the end of the text adds no empty line, so the size is the number of rows.
Lines Split(const std::string &text) {
  Lines out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool StartsWith(const std::string &text, const std::string &head) { return text.compare(0, head.size(), head) == 0; }
// The length is tested first because the subtraction is unsigned: for a text shorter than the tail
// it would wrap, and compare would throw on a start beyond the end.
bool EndsWith(const std::string &text, const std::string &tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

struct ScmMonitor : statstest::StatsTest {
  void SetUp() override {
    statstest::StatsTest::SetUp();
    // Waits return at once and are only added up, so even the run of 256 passes takes no real
    // time.
    OSSSetSleepHook([](uint32_t) {});
    OSSResetSleptSeconds();
    dir = std::string(HBA_SANDBOX_WORK) + "/scm-monitor";
    hbatest::runCommand({"/bin/rm", "-rf", dir});
    hbatest::runCommand({"/bin/mkdir", "-p", dir});
  }
  void TearDown() override {
    // The settings are global; without this the poll count and file name of one test would reach
    // the next.
    ResetDefaultUserStatSettings();
    OSSSetSleepHook(nullptr);
    statstest::StatsTest::TearDown();
  }
  // Sets the poll count, the interval in seconds and the export file together, so no test runs
  // with a value left over from an earlier call.
  static void Settings(const char *polls, const char *rate, const std::string &file) {
    AddUserDataForHBAStatistics("AutoPoll", polls, kUserHBAStatRows);
    AddUserDataForHBAStatistics("SetRate", rate, kUserHBAStatRows);
    AddUserDataForHBAStatistics("LogToFile", file.c_str(), kUserHBAStatRows);
  }
  std::string dir;
};

// A name ending in .csv, in any case, is used with its directory, and the targets' prefix goes in
// front of the file name, not the path. A name without an extension lands in /var/log, except for
// the first generation, which keeps it as given. Text after the first space is ignored.
TEST_F(ScmMonitor, ExportFileNames) {
  struct Case {
    ScmMonitorKind kind;
    const char *value, *path;
  } cases[] = {
      {ScmMonitorKind::Initiator, "N/A", ""},
      {ScmMonitorKind::Targets, "n/a", ""},
      {ScmMonitorKind::Initiator, "stats.csv", "stats.csv"},
      {ScmMonitorKind::FirstGeneration, "stats.csv", "stats.csv"},
      {ScmMonitorKind::Targets, "stats.csv", "hscm_initiator_stats.csv"},
      {ScmMonitorKind::Targets, "/x/y/run.CSV", "/x/y/hscm_initiator_run.CSV"},
      {ScmMonitorKind::Initiator, "stats.txt", "stats.txtcsv"},
      {ScmMonitorKind::FirstGeneration, "stats.txt", "stats.txtcsv"},
      {ScmMonitorKind::Targets, "stats.txt", "/var/log/hscm_initiator_stats.txt"},
      {ScmMonitorKind::Initiator, "stats", "/var/log/stats.csv"},
      {ScmMonitorKind::Targets, "stats", "/var/log/hscm_initiator_stats.csv"},
      {ScmMonitorKind::FirstGeneration, "stats", "stats.csv"},
      {ScmMonitorKind::Initiator, "stats.csv and more words", "stats.csv"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(hbacore::ScmExportPath(c.kind, c.value), c.path) << static_cast<int>(c.kind) << " " << c.value;
}

TEST_F(ScmMonitor, MonitorsAppendRowsUnderMatchingHeaders) {
  SimulatedHost host("scm-monitor-csv", kHost);
  SDMDevice *port = SimulatedHost::Port(0);
  statstest::KeyboardPipe keys;  // no key: the end of the input would end the loops
  // Both monitors run with this one setting. The targets' prefix keeps their rows out of the
  // port's file.
  Settings("3", "7", dir + "/stats.csv");
  EXPECT_EQ(SANCongMgmtV2Statistics(port), 0);
  EXPECT_EQ(OSSGetSleptSeconds(), 14u);  // no sleep after the last pass
  EXPECT_EQ(SANCongMgmtV2TargetStatistics(port), 0);
  EXPECT_EQ(g_bStopGetSanCongMgmtStat, 0);

  const Lines initiator = Split(Read(dir + "/stats.csv"));
  // One header and three passes: the header is written once, not per pass.
  ASSERT_EQ(initiator.size(), 4u);
  // The header function ends its line with a newline, which Split has removed from the row.
  EXPECT_EQ(initiator[0], hbacore::ScmCsvHeader(false).substr(0, hbacore::ScmCsvHeader(false).size() - 1));
  EXPECT_TRUE(StartsWith(initiator[0], "\"Time\",\"WWPN\",\"CongestionAlarmCnt\",\"CongestionWarningCnt\",\"Cl"));
  EXPECT_TRUE(EndsWith(initiator[0], ",\"CongestionDeviceSpecificCnt\",\"LinkUncorrectableFECCnt\""));
  // A port name takes 23 characters, eight two-digit bytes and seven colons. It starts one past
  // the first comma, so the counters start 25 past it.
  const std::string wwpn = initiator[1].substr(initiator[1].find(',') + 1, 23);
  // Counters in delivery order 1..27, written in the header's order.
  EXPECT_EQ(initiator[1].substr(initiator[1].find(',') + 25),
            "1,2,3,5,4,7,6,8,9,10,11,15,12,13,14,16,17,18,19,20,21,22,23,24,27");

  const Lines targets = Split(Read(dir + "/hscm_initiator_stats.csv"));
  // The header, then three passes with a row for each of the two targets: seven lines.
  ASSERT_EQ(targets.size(), 1u + 3 * 2);
  EXPECT_TRUE(EndsWith(targets[0], ",\"PUNCnt\",\"LinkUncorrectableFECCnt\""));
  // The targets' columns differ from the port's: 101 and 102, the alarm and warning counts, are
  // not written, and neither is 125. The last two, 126 and 127, are the PUN and FEC counts.
  EXPECT_EQ(targets[1].substr(targets[1].find(',') + 25),
            "103,105,104,107,106,108,109,110,111,115,112,113,114,116,117,118,119,120,121,122,123,124,126,127");
  // A target row has to carry the target's own port name, not that of the port it is reached
  // through.
  EXPECT_NE(targets[1].substr(targets[1].find(',') + 1, 23), wwpn);
  // Equal comma counts mean that each row has as many columns as its header. No field holds a
  // comma, so counting them is enough.
  for (const Lines *file : {&initiator, &targets})
    for (const std::string &row : *file)
      EXPECT_EQ(std::count(row.begin(), row.end(), ','), std::count((*file)[0].begin(), (*file)[0].end(), ','))
          << row;
}

TEST_F(ScmMonitor, PassesAndSleepsByPollCountAndKeys) {
  SimulatedHost host("scm-monitor-keys", kHost);
  SDMDevice *port = SimulatedHost::Port(0);
  // With an interval of 1 second the slept seconds equal the number of waits: 256 passes have 255.
  // Three passes have two waits, and a key other than the abort key cuts one of them short, which
  // leaves 1. A poll count of 0 runs until the abort key or the end of the input.
  struct Case {
    const char *name, *polls, *keys;
    bool closeInput;
    uint64_t slept;
  } cases[] = {
      {"capped at 256 passes", "300", "", false, 255},
      {"one pass, no sleep", "1", "", false, 0},
      {"another key skips one sleep", "3", "x", false, 1},
      {"the abort key ends the loop", "0", "\n", false, 0},
      {"the end of the input ends the loop", "0", "", true, 0},
  };
  for (const Case &c : cases) {
    // A new pipe for each case, so no unread key reaches the next one.
    statstest::KeyboardPipe keys;
    keys.Type(c.keys);
    if (c.closeInput) keys.CloseWriter();
    Settings(c.polls, "1", "N/A");
    OSSResetSleptSeconds();
    EXPECT_EQ(SANCongMgmtV2Statistics(port), 0) << c.name;
    EXPECT_EQ(OSSGetSleptSeconds(), c.slept) << c.name;
    // The stop flag is clear again after every run, including those ended by a key.
    EXPECT_EQ(g_bStopGetSanCongMgmtStat, 0) << c.name;
  }
  Take();
}

TEST_F(ScmMonitor, RefusalsBeforeTheLoop) {
  SimulatedHost host("scm-monitor-refusals", kHost);
  SDMDevice *disabled = SimulatedHost::Port(1);
  SDMDevice *noTargets = SimulatedHost::Port(2);
  SDMDevice *maintenance = SimulatedHost::Port(3);
  // A single pass without a file, so a monitor that is not refused, like the first-generation one
  // at the end, finishes by itself.
  Settings("1", "1", "N/A");
  // The refusals have their own codes: 8 for no adapter, 66 for maintenance mode, 267 for a
  // disabled feature and 268 for no targets. The message has to be the first line printed.
  struct Case {
    int (*monitor)(SDMDevice *);
    SDMDevice *port;
    int result;
    const char *message;
  } cases[] = {
      {SANCongMgmtV2Statistics, nullptr, 8, "Adapter not found!"},
      {SANCongMgmtV2Statistics, maintenance, 66,
       "Command not supported when adapter port in maintenance mode (HBA 3 - ZX2800)!"},
      {SANCongMgmtV2Statistics, disabled, 267, "HSCM feature is currently disabled with HBA 1 (ZX2700)!"},
      {SANCongMgmtV2TargetStatistics, noTargets, 268, "HBA 2 (ZX2700) has no connected storage devices"},
      {SANCongMgmtStatistics, nullptr, 8, "Adapter not found!"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.monitor(c.port), c.result) << c.message;
    const Lines lines = Take();
    ASSERT_FALSE(lines.empty()) << c.message;
    EXPECT_EQ(lines[0], c.message);
  }
  // The first generation runs where the current one is refused.
  EXPECT_EQ(SANCongMgmtStatistics(disabled), 0);
  Take();
}

TEST_F(ScmMonitor, XmlDocumentOfTheInitiatorMonitor) {
  SimulatedHost host("scm-monitor-xml", kHost);
  statstest::KeyboardPipe keys;
  Settings("2", "1", "N/A");
  bXmlOutPut = 1;
  EXPECT_EQ(SANCongMgmtV2Statistics(SimulatedHost::Port(0)), 0);
  EXPECT_EQ(SANCongMgmtStatistics(SimulatedHost::Port(0)), 0);
  bXmlOutPut = 0;
  const Lines lines = Take();
  // Both runs are in one capture and start with the same line, so its second occurrence is where
  // the second document begins. The search starts at the second line, or it would find the first
  // one again.
  const auto second = std::find(lines.begin() + 1, lines.end(), lines.front());
  // Without a second document the range for it would be empty, so the test stops here.
  ASSERT_NE(second, lines.end());
  const Lines current(lines.begin(), second), first(second, lines.end());
  EXPECT_TRUE(hbatest::xmlWellFormed(clitest::SinkTest::Document(current))) << clitest::SinkTest::Document(current);
  EXPECT_TRUE(hbatest::xmlWellFormed(clitest::SinkTest::Document(first))) << clitest::SinkTest::Document(first);
  // Two passes give two Initiator elements, and two targets in each pass give four Target
  // elements.
  EXPECT_EQ(std::count(current.begin(), current.end(), "\t\t\t<Initiator>"), 2);
  EXPECT_EQ(std::count(current.begin(), current.end(), "\t\t\t<Target>"), 4);
  // The closing lines are compared in order: the statistics element ends before the status and
  // reboot elements, and one empty line follows the root.
  EXPECT_EQ(Lines(current.end() - 5, current.end()),
            (Lines{"\t\t</CongestionStatistics>", "    <Status> 0 </Status>", "    <Reboot> 0 </Reboot>",
                   "</Zendar>", ""}));
}

TEST_F(ScmMonitor, TargetDisplay) {
  ScmrStatsEntry port = {}, target = {};
  // LoopID 128 marks the port's entry. The target display prints nothing for it, so the output
  // starts with the linked target.
  port.LoopID = 128;
  port.pNext = &target;
  memset(target.PortWWN, 0x21, 8);
  memset(target.NodeWWN, 0x20, 8);
  // The last of the three address bytes; it prints in lower case as 00:00:ef.
  target.PortId[2] = 0xEF;
  snprintf(target.TimeStamp, sizeof target.TimeStamp, "10:00:00");
  target.ClearedCongestionCount = 3;
  target.PUNCount = 9;
  PrintSANCongestionV2TargetStats(nullptr, &port, 0);
  const Lines lines = Take();
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 8),
            (Lines{"Target WWPN: 21:21:21:21:21:21:21:21", "Target WWNN: 20:20:20:20:20:20:20:20",
                   "Target PID : 00:00:ef", "Time       : 10:00:00", std::string(47, '-'), "Congestion Mitigation",
                   std::string(42, '-'), "Cleared Congestion Count: 3"}));
  // The PUN count is the last but one of the 31 lines.
  EXPECT_EQ(lines[29], "PUN Count: 9");
  // A refusal is stored in the port's entry at the head of the list and suppresses the targets
  // behind it: the message is the only line.
  port.Status = kScmDisabled;
  snprintf(port.StatusMessage, sizeof port.StatusMessage, "HSCM feature is currently disabled");
  PrintSANCongestionV2TargetStats(nullptr, &port, 0);
  EXPECT_EQ(Take(), (Lines{"HSCM feature is currently disabled"}));
}

TEST_F(ScmMonitor, TerminalIsLeftInCanonicalModeWithEcho) {
  SimulatedHost host("scm-monitor-tty", kHost);
  // Canonical mode and echo exist only on a terminal, so the keyboard pipe of the other tests
  // would not do here. O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal
  // of the test process.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  // Access must be granted and the pair unlocked before the slave side can be opened.
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios raw{};
  ASSERT_EQ(tcgetattr(slave, &raw), 0);
  // Both flags are off before the run, so finding them on afterwards shows that the monitor sets
  // them and does not merely restore what it found.
  raw.c_lflag &= ~(ICANON | ECHO);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
  // Keeps the real standard input, since the next dup2 replaces it.
  const int saved = dup(STDIN_FILENO);
  dup2(slave, STDIN_FILENO);
  Settings("2", "1", "N/A");
  EXPECT_EQ(SANCongMgmtV2Statistics(SimulatedHost::Port(0)), 0);
  // Restored before the assertions that follow, so a failing one cannot leave later tests reading
  // from the pseudo-terminal.
  dup2(saved, STDIN_FILENO);
  close(saved);
  termios after{};
  // The modes belong to the terminal and not to a descriptor, so they can still be read through
  // the slave after standard input has been switched back.
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
  close(slave);
  close(master);
  Take();
}

}  // namespace
