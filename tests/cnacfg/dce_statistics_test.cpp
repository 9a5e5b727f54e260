// DCE counter tables, the sorted table (display types, sort modes, printing),
// the monitor's settings and keys, the monitor on a pseudo-terminal, and the
// API query on the simulated host.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cnacfg/DceStatistics.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/OsLayer.h"
#include "output/EngineServices.h"
#include "tests/cnacfg/cna_host_fixture.h"
#include "zduapi/src/zduapi.h"

namespace {

// Exercises the DCE statistics code from its field tables up to the API call. Counter blocks built
// in memory are loaded into a sorted table, then sorted and printed, with the output collected in
// this string through the print sink. The monitor is driven first key by key and then as a whole
// run, with a pseudo-terminal as standard input, a scripted counter reader and a sleep hook that
// returns at once. Much of the state is global (buffers, display type, sort mode, user settings),
// so tests put back what they change, and later ones rely on that.
std::string gOut;
void Capture(const char *line) { gOut += line; }

// Collects console output for the lifetime of the object. The text and the sink are global, so
// only one may be alive at a time. gOut keeps its text after the sink is removed, until the next
// Sink clears it.
struct Sink {
  Sink() {
    gOut.clear();
    CoreSetPrintSink(Capture);
  }
  ~Sink() { CoreSetPrintSink(nullptr); }
};

// A block of the 64-bit layout with the given counter values (by row, 1-based
// as in the table).
std::vector<uint8_t> Block(std::initializer_list<std::pair<int, uint64_t>> values) {
  // Each value is stored low byte first at the offset its row has in the 64-bit table, and all
  // other counters read as zero.
  std::vector<uint8_t> b(DCE_STAT_BLOCK_SIZE);
  for (auto &v : values)
    for (int i = 0; i < 8; ++i) b[DCE_64BitStatTable[v.first].Offset + i] = static_cast<uint8_t>(v.second >> (8 * i));
  return b;
}

// Provides the storage behind g_pSorted64BitStatTable, one entry for each counter row. The global
// points into the vector, so the vector must not be resized while the object lives. The destructor
// also drops the rate and baseline pointers, which tests aim at local blocks, and resets the
// display type and sort mode.
struct SortedTable {
  SortedTable() {
    g_MaxStatEntryNum = GetCnaStatMaxFieldNum(DCE_64BitStatTable);
    table.resize(g_MaxStatEntryNum);
    g_pSorted64BitStatTable = table.data();
  }
  ~SortedTable() {
    g_pSorted64BitStatTable = nullptr;
    g_pPreviousRateStatBuffer = g_pBaseLineStatBuffer = nullptr;
    g_CnaStatDisplayType = g_CnaStatSortMode = 0;
  }
  std::vector<SortedStatEntry> table;
};

TEST(DceTables, LayoutOfBothTables) {
  EXPECT_EQ(GetCnaStatMaxFieldNum(DCE_64BitStatTable), 80);
  EXPECT_EQ(GetCnaStatMaxFieldNum(DCE_32BitStatTable), 80);
  const DceStatTableEntry odd[] = {{DCE_OFFSET_HEADER, "h", "H", "/H", nullptr, 0, DCE_FIELD_HEADER},
                                   {static_cast<int16_t>(0x8000), "x", "", "", nullptr, 8, DCE_FIELD_U64},
                                   {DCE_OFFSET_END, nullptr, nullptr, nullptr, nullptr, 0, DCE_FIELD_RAW}};
  // As an int16_t, 0x8000 is -32768. A table with such an offset right after its header counts as
  // having no fields.
  EXPECT_EQ(GetCnaStatMaxFieldNum(odd), 0);
  struct Row {
    int row;
    const char *label;
    int16_t offset64;
    const char *open;
  } rows[] = {
      {1, "Transmit Packets", 0, "<TransmitPackets>"},
      {27, "Receive Undersize FCS Error Packets", 208, "<ReceiveUndersizeFCSErrorPackets>"},
      {28, "Receive Control Packets", 256, "<ReceiveControlPackets>"},
      {37, "Transmit CBFC Pause Frames 0", 336, "<TransmitCBFCPauseFrames0>"},
      {47, "Receive CBFC Pause Frames 0", 416, "<ReceiveCBFCPauseFrames0>"},
      {57, "Receive Packets Priority 0", 520, "<ReceivePacketsPriority0>"},
      {80, "Receive Packets Discarded Priority 7", 704, "<ReceivePacketsDiscardedPriority7>"},
  };
  for (const Row &r : rows) {
    const DceStatTableEntry &e = DCE_64BitStatTable[r.row], &h = DCE_32BitStatTable[r.row];
    EXPECT_STREQ(e.Label, r.label);
    EXPECT_EQ(e.Offset, r.offset64) << r.label;
    EXPECT_STREQ(e.XmlOpenTag, r.open);
    // Skipping the "<" of the opening tag leaves "TransmitPackets>", to which "</" is added.
    EXPECT_EQ(std::string(e.XmlCloseTag), "</" + std::string(r.open + 1));
    EXPECT_EQ(e.Size * 10 + e.Type, 8 * 10 + DCE_FIELD_U64);
    // Counters of 4 bytes instead of 8 halve each offset: row 28 lies at 256 in one layout and at
    // 128 in the other.
    EXPECT_EQ(h.Offset, r.offset64 / 2) << r.label;
    EXPECT_EQ(h.Size * 10 + h.Type, 4 * 10 + DCE_FIELD_U32);
  }
  EXPECT_STREQ(DCE_64BitStatTable[0].Label, "\nDCE Statistics");
  EXPECT_EQ(DCE_64BitStatTable[81].Offset, DCE_OFFSET_END);
}

// Every counter row: distinct label, tags made of the label without its
// spaces, the two tables sharing the texts, offsets in block order.
TEST(DceTables, EveryRowsTagsComeFromItsLabel) {
  std::vector<std::string> seen;
  // Row 0 is the header and the last row the end mark, so the loop covers rows 1 to 80.
  for (int row = 1; row < DCE_STAT_TABLE_ROWS - 1; ++row) {
    const DceStatTableEntry &e = DCE_64BitStatTable[row], &h = DCE_32BitStatTable[row];
    ASSERT_NE(e.Label, nullptr) << row;
    std::string label(e.Label), bare;
    for (char c : label)
      if (c != ' ') bare += c;
    EXPECT_FALSE(label.empty()) << row;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), label), 0) << label;
    seen.push_back(label);
    EXPECT_STREQ(e.XmlOpenTag, ("<" + bare + ">").c_str()) << row;
    EXPECT_STREQ(e.XmlCloseTag, ("</" + bare + ">").c_str()) << row;
    EXPECT_STREQ(h.Label, e.Label);
    EXPECT_STREQ(h.XmlOpenTag, e.XmlOpenTag);
    EXPECT_STREQ(h.XmlCloseTag, e.XmlCloseTag);
    // Row 1 is preceded by the header, which has no counter offset to compare with.
    if (row > 1) {
      EXPECT_GT(e.Offset, DCE_64BitStatTable[row - 1].Offset) << label;
    }
  }
  EXPECT_STREQ(DCE_64BitStatTable[36].Label, "Receive Packets 1519toMaxOctets");
  EXPECT_STREQ(DCE_64BitStatTable[46].Label, "Transmit Mgmt Packets");
  EXPECT_STREQ(DCE_64BitStatTable[72].Label, "Transmit Packets Priority 7");
}

// Type 1 subtracts the previous reading and type 2 the baseline, so 10 against 7 shows 3 and 100
// against 40 shows 60. Type 0 and the unknown type 5 show the counter as it is.
TEST(DceTables, DisplayTypesGiveAbsoluteRateAndBaselineValues) {
  struct Case {
    int type;
    uint64_t now, earlier, shown;
  } cases[] = {
      {0, 10, 7, 10},
      {1, 10, 7, 3},
      {1, 7, 10, 0xFFFFFFFFFFFFFFFDull},  // wrapped: the modular difference
      {2, 7, 10, 0xFFFFFFFFFFFFFFFDull},
      {2, 100, 40, 60},
      {5, 10, 7, 10},
  };
  for (const Case &c : cases) {
    SortedTable t;
    std::vector<uint8_t> now = Block({{1, c.now}}), earlier = Block({{1, c.earlier}});
    g_pPreviousRateStatBuffer = g_pBaseLineStatBuffer = earlier.data();
    g_CnaStatDisplayType = c.type;
    LoadCnaStatTableStructure(now.data(), DCE_STAT_BLOCK_SIZE, DCE_64BitStatTable);
    // Table row 1 becomes entry 0 of the sorted table, since the header takes no entry.
    EXPECT_STREQ(t.table[0].Name, "Transmit Packets");
    EXPECT_EQ(t.table[0].Value, c.shown) << "type " << c.type;
  }
}

TEST(DceTables, LoadStopsAtTheBlockEndAndSkipsOtherTypes) {
  SortedTable t;
  std::vector<uint8_t> b = Block({{26, 5}, {27, 6}, {28, 7}});
  // A length of 256 ends exactly where row 28 begins, so row 27, entry 26, is the last one loaded.
  LoadCnaStatTableStructure(b.data(), 256, DCE_64BitStatTable);  // row 28 lies at 256
  EXPECT_EQ(t.table[26].Value, 6u);
  EXPECT_STREQ(t.table[27].Name, "");
  // Constructing another SortedTable moves the global pointer to it, so this load starts from
  // empty entries and no longer reaches t.
  SortedTable u;
  // Row 27 covers bytes 208 to 215 and needs a length of 216. With 212 it is dropped whole instead
  // of being read in part.
  LoadCnaStatTableStructure(b.data(), 212, DCE_64BitStatTable);  // row 27 does not fit wholly
  EXPECT_EQ(u.table[25].Value, 5u);
  EXPECT_STREQ(u.table[26].Name, "");
  SortedTable w;
  LoadCnaStatTableStructure(b.data(), DCE_STAT_BLOCK_SIZE, DCE_32BitStatTable);  // every row of another type
  EXPECT_STREQ(w.table[0].Name, "");
}

// Mode 0 keeps the table order, 1 sorts names upwards and 2 downwards, 3 sorts values upwards and
// 4 downwards. Mode 7 starts with the same entry as mode 1.
TEST(DceTables, SortModes) {
  struct Case {
    int mode;
    const char *first;
    uint64_t firstValue;
  } cases[] = {
      {0, "Transmit Packets", 1},
      {1, "Receive Broadcast Packets", 0},
      {7, "Receive Broadcast Packets", 0},
      {2, "Transmit Unicast Packets", 0},
      {3, "Receive Broadcast Packets", 0},  // zeros first, equal values in any order: checked by value below
      {4, "Transmit Octets", 900},
  };
  for (const Case &c : cases) {
    SortedTable t;
    // With only these counters set, the other 77 are zero. Mode 3 must therefore end with 900, and
    // mode 4 must begin with 900 and 5.
    std::vector<uint8_t> b = Block({{1, 1}, {2, 900}, {3, 5}});
    LoadCnaStatTableStructure(b.data(), DCE_STAT_BLOCK_SIZE, DCE_64BitStatTable);
    g_CnaStatSortMode = c.mode;
    SortCnaStatTable();
    EXPECT_EQ(t.table[0].Value, c.firstValue) << "mode " << c.mode;
    if (c.mode != 3) {
      EXPECT_STREQ(t.table[0].Name, c.first) << "mode " << c.mode;
    } else {
      EXPECT_EQ(t.table[79].Value, 900u);
    }
    if (c.mode == 4) {
      EXPECT_EQ(t.table[1].Value, 5u);
    }
  }
}

TEST(DceTables, PrintedLinesInBothModes) {
  SortedTable t;
  std::vector<uint8_t> b = Block({{1, 42}});
  LoadCnaStatTableStructure(b.data(), DCE_STAT_BLOCK_SIZE, DCE_64BitStatTable);
  // Lowered only after the load, so that printing stops at the first entry.
  g_MaxStatEntryNum = 1;
  {
    Sink s;
    PrintCnaSortedStatTable();
    // The name has 16 characters and is padded on the left to 38 columns.
    EXPECT_EQ(gOut, std::string(22, ' ') + "Transmit Packets: 42 \n");
  }
  {
    Sink s;
    bXmlOutPut = 1;
    PrintCnaSortedStatTable();
    bXmlOutPut = 0;
    // In XML mode the padding stays inside the tags, so the padded name is expected in both of
    // them.
    std::string name = std::string(22, ' ') + "Transmit Packets";
    EXPECT_EQ(gOut, "\t<" + name + "> 42 </" + name + ">\n");
  }
}

TEST(DceDisplay, TextDisplayOfAClearedBlockWithTiming) {
  SortedTable t;
  std::vector<uint8_t> b(DCE_STAT_BLOCK_SIZE);
  g_CnaStatDisplayType = 1;
  // The total time is the difference of these two globals, 1030 - 1000 = 30 seconds.
  startTime = 1000;
  endTime = 1030;
  Sink s;
  // Without a device the title falls back to CNA 0 with an empty name.
  PrintCnaStatisticsInfo(nullptr, b.data(), DCE_STAT_BLOCK_SIZE);
  EXPECT_NE(gOut.find("DCE Statistics Details for CNA 0 ()"), std::string::npos);
  EXPECT_NE(gOut.find("Timing - Rate (per second)"), std::string::npos);
  EXPECT_NE(gOut.find("Total Time: 30 second(s)"), std::string::npos);
  EXPECT_NE(gOut.find(std::string(22, ' ') + "Transmit Packets: 0 \n"), std::string::npos);
  EXPECT_NE(gOut.find("      ENTER     - Cancel the current task"), std::string::npos);
  EXPECT_EQ(IsPrintingCnaStatistics(), 0);
}

TEST(DceSettings, NamesValuesAndDisplayTypeTexts) {
  struct Name {
    const char *name;
    int index;
  } names[] = {{"AutoPoll", 0}, {"ap", 0}, {"SETRATE", 1}, {"LF", 2}, {"details", 3}, {"Rate", -1}, {"", -1}};
  // A setting is found by its full name or its short form in either letter case. "Rate" is a value
  // of Details and not a setting, so it gives -1.
  for (const Name &n : names) EXPECT_EQ(ValidateCNAStatisticsParamName(n.name), n.index) << n.name;
  struct Value {
    int index, value, status;
    const char *message;
  } values[] = {
      {0, 0, 0, ""}, {0, 256, 0, ""}, {0, 257, 52, "Polling iteration value must be from 0 to 256. (0 = non-stop polling)!"},
      {1, 4, 52, "Polling time interval must be 0 or between 5 and 300 seconds!"}, {1, 5, 0, ""}, {1, 30, 0, ""},
      {1, 300, 0, ""}, {1, 301, 52, "Polling time interval must be 0 or between 5 and 300 seconds!"},
      {1, 0, 52, "Polling time interval must be 0 or between 5 and 300 seconds!"}, {2, 99999, 0, ""}, {3, 2, 0, ""},
      {3, 3, 52, "Incorrect statistics detail type!"}, {4, 0, 52, ""},
  };
  for (const Value &v : values) {
    char message[256] = {};
    EXPECT_EQ(ValidateCNAStatisticsParamValue(v.index, v.value, message), v.status) << v.index << " " << v.value;
    EXPECT_STREQ(message, v.message);
  }
  // The value 0 is valid for this setting, yet without a message buffer the call returns 52.
  EXPECT_EQ(ValidateCNAStatisticsParamValue(0, 0, nullptr), 52);
  struct Text {
    const char *text, *shown;
  } texts[] = {{nullptr, "Absolute"}, {"1", "Rate"}, {"2", "Baseline"}, {"7", "Absolute"}, {"abc", "Absolute"}};
  for (const Text &t : texts) EXPECT_STREQ(TranslateStatsDisplayTypeToString(t.text), t.shown);

  // Stored under the short name in lower case and read back under the full one: both lead to the
  // same setting.
  AddUserDataForCNAStatistics("dt", "2");
  char value[260] = {};
  EXPECT_EQ(GetCNAStatisticsUserConfig("Details", value), 1);
  EXPECT_STREQ(value, "2");
  EXPECT_EQ(GetCNAStatisticsUserConfig("Nothing", value), -1);
  Sink s;
  PrintUserDataForCNAStatistics();
  EXPECT_NE(gOut.find("Details (DT): Baseline"), std::string::npos);
  // Nothing in this test sets AutoPoll. The 10 is the value that the scripted monitor test puts
  // back when it ends.
  EXPECT_NE(gOut.find("AutoPoll (AP): 10"), std::string::npos);
  AddUserDataForCNAStatistics("Details", "0");
}

TEST(DceMonitor, KeysChangeTheDisplayState) {
  // The current block is filled with ones and the others with zeros, so a 1 in the first byte of a
  // buffer proves that the key copied the reading there.
  std::vector<uint8_t> current(DCE_STAT_BLOCK_SIZE, 1), previous(DCE_STAT_BLOCK_SIZE), base(DCE_STAT_BLOCK_SIZE);
  g_pCurrentStatBuffer = current.data();
  g_pPreviousRateStatBuffer = previous.data();
  g_pBaseLineStatBuffer = base.data();
  struct Case {
    int typeBefore, kept;
    int key;
    int typeAfter, sortAfter;
    bool previousTaken, baseTaken;
  } cases[] = {
      {2, 1, 'a', 0, 0, false, false}, {0, 0, 'A', 0, 0, false, false}, {0, 0, 'r', 1, 0, true, false},
      {0, 0, 'R', 1, 0, true, false},  {0, 0, 'X', 1, 0, true, false},  {0, 0, 'x', 0, 0, false, false},
      {0, 0, 'b', 2, 0, false, true},  {0, 1, 'B', 2, 0, false, false}, {2, 1, 'b', 2, 0, false, false},
      {2, 1, 'c', 2, 0, false, true},  {0, 1, 'C', 0, 0, false, false}, {0, 0, '[', 0, 1, false, false},
      {0, 0, ']', 0, 2, false, false}, {0, 0, '{', 0, 3, false, false}, {0, 0, '}', 0, 4, false, false},
      {0, 0, '|', 0, 0, false, false}, {1, 0, 'z', 1, 0, false, false},
  };
  for (const Case &c : cases) {
    std::fill(previous.begin(), previous.end(), 0);
    std::fill(base.begin(), base.end(), 0);
    g_CnaStatDisplayType = c.typeBefore;
    g_AlreadyPreservedBaseLine = c.kept;
    // The "|" key returns to mode 0, which would not show unless the case started from another
    // mode.
    g_CnaStatSortMode = c.key == '|' ? 3 : 0;
    // Entering baseline mode with b takes a baseline only if none is kept. In that mode c takes a
    // new one even over a kept one, and in absolute mode it does nothing. Upper-case X acts like
    // r, while lower-case x has no effect.
    CnaStatHandleKey(c.key);
    EXPECT_EQ(g_CnaStatDisplayType, c.typeAfter) << char(c.key);
    EXPECT_EQ(g_CnaStatSortMode, c.sortAfter) << char(c.key);
    EXPECT_EQ(previous[0] == 1, c.previousTaken) << char(c.key);
    EXPECT_EQ(base[0] == 1, c.baseTaken) << char(c.key);
  }
  g_pCurrentStatBuffer = g_pPreviousRateStatBuffer = g_pBaseLineStatBuffer = nullptr;
  g_CnaStatDisplayType = g_CnaStatSortMode = g_AlreadyPreservedBaseLine = 0;
}

// Standard input on a pseudo-terminal that holds scripted keys.
class PtyInput {
 public:
  PtyInput() {
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    // The duplicate keeps the real standard input open, because dup2 replaces descriptor 0.
    saved_ = dup(STDIN_FILENO);
    dup2(slave_, STDIN_FILENO);
  }
  ~PtyInput() {
    // The real input goes back on descriptor 0 before the pair is closed, so later tests do not
    // read from a dead terminal.
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    close(slave_);
    close(master_);
  }
  void Type(const std::string &keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }
  // Terminal modes belong to the device and not to a descriptor, so changes made through standard
  // input are visible on the slave side.
  tcflag_t LocalFlags() {
    struct termios t;
    tcgetattr(slave_, &t);
    return t.c_lflag;
  }

 private:
  int master_ = -1, slave_ = -1, saved_ = -1;
};

std::vector<uint32_t> gSlept;
// Returns at once, so that polling takes no real time, and records each requested interval for the
// test to compare.
void NoSleep(uint32_t seconds) { gSlept.push_back(seconds); }
uint64_t gReading = 0;
uint32_t gReads = 0;
PtyInput *gPty = nullptr;
std::vector<std::string> gScript;  // keys typed at each reading, the first one before the loop
// Each reading adds 5 to the first counter and types the script's keys.
uint32_t CountingReader(SDMDevice *, uint8_t *buffer, uint32_t) {
  // gReads is still the number of earlier readings here, so entry 0 is typed during the first
  // reading, before the monitor's loop looks for keys.
  if (gReads < gScript.size()) gPty->Type(gScript[gReads]);
  ++gReads;
  gReading += 5;
  for (int i = 0; i < 8; ++i) buffer[i] = static_cast<uint8_t>(gReading >> (8 * i));
  return 0;
}

TEST(DceMonitor, PseudoTerminalRunWithoutCountersEndsAfterOneDisplay) {
  PtyInput pty;
  SDMDevice device{};
  device.Instance = 3;
  Sink s;
  EXPECT_EQ(CreateThreadForCnaStatistics(&device), 0);  // the worker ends before the starter waits
  EXPECT_NE(gOut.find("DCE Statistics Details for CNA 3"), std::string::npos);
  EXPECT_EQ(g_pCurrentStatBuffer, nullptr);
  // Line editing and echo must be on when the monitor returns, or the user's shell would be left
  // without them.
  EXPECT_TRUE(pty.LocalFlags() & ICANON);
  EXPECT_TRUE(pty.LocalFlags() & ECHO);
}

// Readings are 5, 10, 15 and so on. Three polls without keys end at 20. With "r" one of the three
// polls goes to the key, so the last reading is 15 and the rate 15 - 10 = 5. An AutoPoll of 0 runs
// until Enter: b keeps 5 as the baseline, and the next reading shows 10 - 5 = 5.
TEST(DceMonitor, ScriptedKeysAndRefreshes) {
  struct Case {
    const char *autoPoll;
    std::vector<std::string> script;
    uint32_t reads;         // readings after the first
    std::string lastValue;  // the first counter in the last display
  } cases[] = {
      {"3", {}, 3, "Transmit Packets: 20 \n"},
      {"3", {"r"}, 2, "Transmit Packets: 5 \n"},  // a key refresh reads nothing; rate shows one interval
      {"2", {"R"}, 1, "Transmit Packets: 5 \n"},
      {"10", {"\n"}, 0, ""},
      {"0", {"b", "\n"}, 1, "Transmit Packets: 5 \n"},  // baseline of the first reading until Enter
  };
  for (const Case &c : cases) {
    PtyInput pty;
    gPty = &pty;
    gScript = c.script;
    gSlept.clear();
    gReading = 0;
    gReads = 0;
    // Hook and reader must be in place before the monitor starts and are removed right after it,
    // since both are global.
    OSSSetSleepHook(NoSleep);
    hbacore::SetCnaCounterReader(CountingReader);
    AddUserDataForCNAStatistics("AP", c.autoPoll);
    SDMDevice device{};
    Sink s;
    EXPECT_EQ(CreateThreadForCnaStatistics(&device), 0) << c.autoPoll;
    hbacore::SetCnaCounterReader(nullptr);
    OSSSetSleepHook(nullptr);
    EXPECT_EQ(gReads, c.reads + 1) << c.autoPoll;
    // Each reading after the first follows one sleep of 5 seconds, while a refresh caused by a key
    // adds no sleep.
    EXPECT_EQ(gSlept, std::vector<uint32_t>(c.reads, 5)) << c.autoPoll;
    size_t last = gOut.rfind("Transmit Packets: ");
    // Enter typed during the first reading ends the run before any counter is displayed.
    if (c.lastValue.empty()) {
      EXPECT_EQ(last, std::string::npos);
    } else {
      ASSERT_NE(last, std::string::npos) << c.autoPoll;
      EXPECT_EQ(gOut.substr(last, c.lastValue.size()), c.lastValue) << c.autoPoll;
    }
    // The keys r, R and b leave a different display type behind, and the next case has to start in
    // absolute mode.
    g_CnaStatDisplayType = 0;
  }
  // The last PtyInput is already destroyed, so the pointer to it must not stay. AutoPoll then
  // returns to the 10 that the settings test expects.
  gPty = nullptr;
  AddUserDataForCNAStatistics("AP", "10");
}

// F/0 a Fibre Channel port, C/0 an FCoE function of a converged adapter.
const char kFleet[] = R"(
[adapter F]
device = 0x2261
[adapter C]
device = 0x8031
subvendor = 0x1D7A
subsystem = 0x0412
)";

class DceApi : public cnacfgtest::CnaHost {
 protected:
  void SetUp() override { StartHost("cnacfg-dce-", kFleet, 2); }
  void TearDown() override { StopHost(); }
  // Builds the API's view of port p from the library's own record. The result points to the member
  // h_, so the next call overwrites it and only one handle can be in use at a time.
  ZDUAPISDMDevice *handle(int p) {
    memset(&h_, 0, sizeof h_);
    memcpy(h_.DeviceNodeProperty, record(p)->DeviceNodeProperty, 8);
    memcpy(h_.DevicePortProperty, record(p)->DevicePortProperty, 8);
    h_.DeviceHandle = record(p)->DeviceHandle;
    return &h_;
  }
  ZDUAPISDMDevice h_;
};

// The Fibre Channel port is refused with 36, as it has no DCE counters. The FCoE function is
// accepted as a type, but its counters cannot be read on the simulated host, which gives 8.
TEST_F(DceApi, NotApplicableOnFibreChannelUnreadableOnFcoe) {
  struct Case {
    int port;
    uint32_t status;
  } cases[] = {{0, 36}, {1, 8}};
  for (const Case &c : cases) {
    // The bogus pointer and the count of 7 show that a failed call clears both outputs, so a
    // caller never sees stale values.
    NamedStatEntry *entries = reinterpret_cast<NamedStatEntry *>(1);
    uint32_t count = 7;
    EXPECT_EQ(ZDUAPI_GetDCEStatistics(handle(c.port), &entries, &count), c.status) << c.port;
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(entries, nullptr);
  }
  EXPECT_EQ(g_pCurrentStatBuffer, nullptr);
}

}  // namespace
