// DCE counter tables, the sorted statistics table, its displays, the
// monitor's settings and the monitor.
#include "cnacfg/DceStatistics.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "cnacfg/CnaMfgSupport.h"
#include "core/ByteOrder.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/OsLayer.h"
#include "core/WorkerThread.h"
#include "diag/MonitorSupport.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

extern "C" {

// Polls a converged adapter's DCE counter block and prints it, as absolute values or as
// differences from a saved snapshot. CreateThreadForCnaStatistics runs StartGetCnaStatisticsData
// on a worker thread; that loop allocates the blocks, reads counters, takes keys and passes the
// block to PrintCnaStatisticsInfo. Printing loads the block through a row table into an array of
// named values, sorts the array and writes it out. The steps share the globals declared here: the
// entry count must be set and the array allocated before a load, and CnaStatHandleKey changes
// display and sort modes between refreshes.
uint8_t *g_pCurrentStatBuffer = nullptr;
uint8_t *g_pPreviousRateStatBuffer = nullptr;
uint8_t *g_pBaseLineStatBuffer = nullptr;
SortedStatEntry *g_pSorted64BitStatTable = nullptr;
SortedStat32Entry *g_pSorted32BitStatTable = nullptr;
// Capacity of the sorted tables and also the number of entries sorted and printed, so it must
// match the allocation.
uint16_t g_MaxStatEntryNum = 0;
// Chooses the row table, the sorted table and the entry layout used by the value comparers; these
// have to change together.
int g_IsUsing32BitStatField = 0;
// 0 shows absolute values, 1 the difference from the previous snapshot, 2 the difference from the
// baseline.
int g_CnaStatDisplayType = 0;
// 0 keeps the table's row order; 1 and 2 sort by name up and down, 3 and 4 by value up and down.
int g_CnaStatSortMode = 0;
// Once set, returning to the baseline display keeps the old snapshot instead of taking a new one.
int g_AlreadyPreservedBaseLine = 0;
uint32_t g_IterationCount = 0;
int g_bStopMonitoring = 0;
int g_bPrintingCnaStatistics = 0;
time_t startTime = 0, baseTime = 0, endTime = 0;
double elapseTime = 0;

// The row order is part of the interface: ValidateCNAStatisticsParamName returns an index into
// this table and ValidateCNAStatisticsParamValue switches on it. Values are kept as text and
// converted when the monitor starts.
DceStatConfigEntry UserDceStatConfig[DCE_STAT_SETTINGS] = {
    {"AutoPoll", "AP", "10", {}},
    {"SetRate", "SR", "5", {}},
    {"LogToFile", "LF", "N/A", {}},
    {"Details", "DT", "0", {}},
};

}  // extern "C"

namespace {

// The counters in block order: the named ones, then runs of eight numbered
// 0 to 7 with a name or two after each run.
constexpr const char *kNamedCounters[] = {
    "Transmit Packets", "Transmit Octets", "Transmit Multicast Packets", "Transmit Broadcast Packets",
    "Transmit Unicast Packets", "Transmit Control Packets", "Transmit Pause Packets",
    "Transmit Packets 64 Octets", "Transmit Packets 65to127 Octets", "Transmit Packets 128to255 Octets",
    "Transmit Packets 256to511 Octets", "Transmit Packets 512to1023 Octets",
    "Transmit Packets 1024to1518 Octets", "Transmit Packets 1519toMax Octets", "Transmit Undersize Packets",
    "Transmit Oversize Packets", "Receive Octets", "Receive Octets Ok", "Receive Packets", "Receive Packets Ok",
    "Receive Broadcast Packets", "Receive Multicast Packets", "Receive Unicast Packets",
    "Receive Undersize Packets", "Receive Oversize Packets", "Receive Jabber Packets",
    "Receive Undersize FCS Error Packets", "Receive Control Packets", "Receive Pause Packets",
    "Receive Packets 64Octets", "Receive Packets 65to127Octets", "Receive Packets 128to255Octets",
    "Receive Packets 256to511Octets", "Receive Packets 512to1023Octets", "Receive Packets 1024to1518Octets",
    "Receive Packets 1519toMaxOctets"};
struct NumberedRun {
  const char *stem;    // followed by the digits 0 to 7
  const char *after[2];  // counters that follow the run (null: none)
};
// Row order continues from the named counters: the first run takes rows 36 to 43 and its two
// followers rows 44 and 45, so the second run starts at row 46.
constexpr NumberedRun kNumberedRuns[] = {
    {"Transmit CBFC Pause Frames ", {"Transmit FCoE Packets", "Transmit Mgmt Packets"}},
    {"Receive CBFC Pause Frames ", {"Receive FCoE Packets", "Receive Mgmt Packets"}},
    {"Receive Packets Priority ", {nullptr, nullptr}},
    {"Transmit Packets Priority ", {nullptr, nullptr}},
    {"Receive Packets Discarded Priority ", {nullptr, nullptr}},
};

// A stretch of adjacent 8-byte counters: how many there are and the byte offset of the first.
struct Run {
  int count;
  int16_t offset;
};
// Offsets are those of the 64-bit block, with gaps between the runs. Row 26 lies at 208 and row 27
// starts the second run at 256; the last row, 79, lies at 520 + 23 * 8 = 704.
constexpr Run kRuns[] = {{27, 0}, {9, 256}, {10, 336}, {10, 416}, {24, 520}};

constexpr size_t kCounterRows = DCE_STAT_TABLE_ROWS - 2;
constexpr size_t kTextBytes = 48;  // longer than every label and tag

// The tables' texts, made when the library is built (no work at load).
struct CounterTexts {
  char label[kTextBytes];
  char open[kTextBytes];
  char close[kTextBytes];
};
struct AllCounterTexts {
  CounterTexts rows[kCounterRows];
};

// Appends `text` at `*at` within `out`, keeping room for the final NUL.
constexpr void Put(char *out, size_t *at, const char *text, bool dropSpaces) {
  // Text that does not fit is cut off silently; the position is left on the NUL so that the next
  // call appends there.
  for (; *text && *at + 1 < kTextBytes; ++text)
    if (!dropSpaces || *text != ' ') out[(*at)++] = *text;
  out[*at] = '\0';
}

// The tags are built from the finished label with its spaces removed, so the label must come
// first. "Receive Packets Priority " with digit 3 gives the tag <ReceivePacketsPriority3>.
constexpr void SetCounterText(CounterTexts &t, const char *stem, const char *digit) {
  size_t n = 0;
  Put(t.label, &n, stem, false);
  if (digit) Put(t.label, &n, digit, false);
  n = 0;
  Put(t.open, &n, "<", false);
  Put(t.open, &n, t.label, true);
  Put(t.open, &n, ">", false);
  n = 0;
  Put(t.close, &n, "</", false);
  Put(t.close, &n, t.label, true);
  Put(t.close, &n, ">", false);
}

// The running index is the row number, so the order of names here has to agree with the order of
// offsets in kRuns. The assertions check the totals, not the pairing.
constexpr AllCounterTexts MakeCounterTexts() {
  AllCounterTexts all{};
  size_t named = 0;
  for (const char *name : kNamedCounters) SetCounterText(all.rows[named++], name, nullptr);
  for (const NumberedRun &r : kNumberedRuns) {
    for (char d = '0'; d <= '7'; ++d) {
      const char digit[2] = {d, '\0'};
      SetCounterText(all.rows[named++], r.stem, digit);
    }
    for (const char *name : r.after)
      if (name) SetCounterText(all.rows[named++], name, nullptr);
  }
  return all;
}
static_assert(sizeof kNamedCounters / sizeof kNamedCounters[0] + 5 * 8 + 4 == kCounterRows,
              "every counter row has its text");
// The table rows hold pointers into this object, so it needs static storage.
constexpr AllCounterTexts kTexts = MakeCounterTexts();

// Counter row `row` (0-based) of a table of `size`-byte counters: its offset
// in the block from the runs of counters, its texts.
constexpr DceStatTableEntry CounterRow(size_t row, uint16_t size) {
  size_t first = 0;
  int16_t offset = 0;
  for (const Run &r : kRuns) {
    if (row < first + static_cast<size_t>(r.count)) {
      offset = static_cast<int16_t>(r.offset + 8 * static_cast<int>(row - first));
      break;
    }
    first += static_cast<size_t>(r.count);
  }
  const CounterTexts &t = kTexts.rows[row];
  // Offsets shrink with the counter size: row 30 stays at 280 for 8-byte counters and becomes 140
  // for 4-byte ones.
  return {static_cast<int16_t>(offset / (8 / size)), t.label, t.open, t.close, nullptr, size,
          static_cast<uint16_t>(size == 8 ? DCE_FIELD_U64 : DCE_FIELD_U32)};
}
static_assert(kRuns[0].count + kRuns[1].count + kRuns[2].count + kRuns[3].count + kRuns[4].count == kCounterRows,
              "every counter row has its offset");

}  // namespace

// Both tables: the header row, the counters, the end row.
#define DCE_HEADER_ROW {DCE_OFFSET_HEADER, "\nDCE Statistics", "DCEStatistics", "/DCEStatistics", nullptr, 0, DCE_FIELD_HEADER}
// The end offset is what stops the loops over a table, so this row has to stay last.
#define DCE_END_ROW {DCE_OFFSET_END, nullptr, nullptr, nullptr, nullptr, 0, DCE_FIELD_RAW}
#define DCE_ROWS10(size, b)                                                                                   \
  CounterRow(b + 0, size), CounterRow(b + 1, size), CounterRow(b + 2, size), CounterRow(b + 3, size),           \
      CounterRow(b + 4, size), CounterRow(b + 5, size), CounterRow(b + 6, size), CounterRow(b + 7, size),       \
      CounterRow(b + 8, size), CounterRow(b + 9, size)
#define DCE_ROWS80(size)                                                                                      \
  DCE_ROWS10(size, 0), DCE_ROWS10(size, 10), DCE_ROWS10(size, 20), DCE_ROWS10(size, 30), DCE_ROWS10(size, 40), \
      DCE_ROWS10(size, 50), DCE_ROWS10(size, 60), DCE_ROWS10(size, 70)
// The macro spells out 80 rows by hand; a change in the number of counters must stop the build
// here until the list is changed too.
static_assert(kCounterRows == 80, "the rows listed below");
extern "C" {
DceStatTableEntry DCE_64BitStatTable[DCE_STAT_TABLE_ROWS] = {DCE_HEADER_ROW, DCE_ROWS80(8), DCE_END_ROW};
DceStatTableEntry DCE_32BitStatTable[DCE_STAT_TABLE_ROWS] = {DCE_HEADER_ROW, DCE_ROWS80(4), DCE_END_ROW};
}
#undef DCE_HEADER_ROW
#undef DCE_END_ROW
#undef DCE_ROWS10
#undef DCE_ROWS80

namespace {

// Replaces the built-in reader when set. Setting it to null brings GetCnaStatisticsInfo back.
hbacore::CnaCounterReader gReader = nullptr;

uint32_t ReadCounters(SDMDevice *device, uint8_t *buffer, uint32_t length) {
  return gReader ? gReader(device, buffer, length) : GetCnaStatisticsInfo(device, buffer, length);
}

using hbacore::LeN;

// Fills the entries in row order from one block and, for the rate and baseline displays, subtracts
// the matching snapshot. A null block or snapshot counts as zeros. Entries are rewritten from the
// start on each load, which also undoes the previous sort.
template <typename Entry>
void Load(const uint8_t *block, uint32_t length, const DceStatTableEntry *table, Entry *entries, uint16_t type,
          uint32_t width, const char *name) {
  if (!entries || !table || g_MaxStatEntryNum == 0) return;
  memset(&entries[0], 0, sizeof(Entry));
  uint32_t n = 0;
  for (const DceStatTableEntry *row = table; row->Offset != DCE_OFFSET_END; ++row) {
    // A counter must lie wholly inside the block it is read from.
    if (row->Offset >= 0 && (static_cast<uint32_t>(row->Offset) >= length ||
                             (row->Type == type && static_cast<uint32_t>(row->Offset) + width > length))) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Failed: StatTable->Offset >= iBufferSize", name);
      // A row beyond the block ends the load; entries not yet reached keep what they held before.
      return;
    }
    // Negative offsets mark rows that carry no counter.
    if (row->Offset < 0) continue;
    if (row->Type != type) {
      PADMLogMessage(CORE_MSG_DEBUG, "LoadCnaStatTableStructure: Incorrect Data Type=%d", row->Type);
      continue;
    }
    if (n >= g_MaxStatEntryNum) return;
    Entry &e = entries[n++];
    snprintf(e.Name, sizeof e.Name, "%s", row->Label ? row->Label : "");
    uint64_t now = block ? LeN(block + row->Offset, width) : 0;
    const uint8_t *earlierBlock = g_CnaStatDisplayType == 1   ? g_pPreviousRateStatBuffer
                                  : g_CnaStatDisplayType == 2 ? g_pBaseLineStatBuffer
                                                              : nullptr;
    if (g_CnaStatDisplayType == 1 || g_CnaStatDisplayType == 2) {
      uint64_t earlier = earlierBlock ? LeN(earlierBlock + row->Offset, width) : 0;
      // With 32-bit counters, 5 now and 0xFFFFFFFE earlier give 7 once the result is cut to the
      // entry's width, which is the true count across the wrap.
      now = now - earlier;  // a wrapped counter: the modular difference
    }
    e.Value = static_cast<decltype(e.Value)>(now);
  }
}

template <typename Entry>
int CompareValues(const void *a, const void *b) {
  auto x = static_cast<const Entry *>(a)->Value, y = static_cast<const Entry *>(b)->Value;
  // Compared rather than subtracted, because a 64-bit difference does not fit the int that qsort
  // expects.
  return x < y ? -1 : x > y ? 1 : 0;
}

int (*Comparer())(const void *, const void *) {
  switch (g_CnaStatSortMode) {
    case 2: return CompareStatNameDescending;
    case 3: return CompareStatValueAscending;
    case 4: return CompareStatValueDescending;
    default: return CompareStatNameAscending;
  }
}

void Hyphens(int n) { pafxPrint(std::string(n, '-').c_str()); }

using cnamfg::Message;

// Copies the current block into a snapshot and notes the time. The time is set even when a block
// is absent and nothing is copied.
void Preserve(uint8_t *to, time_t *when) {
  *when = time(nullptr);
  if (to && g_pCurrentStatBuffer) memcpy(to, g_pCurrentStatBuffer, DCE_STAT_BLOCK_SIZE);
}

// Clearing the pointers matters as much as freeing: the load, sort, print and snapshot functions
// test them for null and then do nothing.
void FreeBlocks() {
  for (uint8_t **b : {&g_pCurrentStatBuffer, &g_pPreviousRateStatBuffer, &g_pBaseLineStatBuffer}) {
    CoreFree(*b);
    *b = nullptr;
  }
  CoreFree(g_pSorted64BitStatTable);
  g_pSorted64BitStatTable = nullptr;
  CoreFree(g_pSorted32BitStatTable);
  g_pSorted32BitStatTable = nullptr;
}

// An unknown name and a text that does not start with a number, such as "N/A", both give 0.
int Setting(const char *name) {
  char value[260] = {};
  if (GetCNAStatisticsUserConfig(name, value) < 0) return 0;
  return atoi(value);
}

void *MonitorThread(void *arg) {
  StartGetCnaStatisticsData(static_cast<SDMDevice *>(arg));
  // Has to come after the monitor returns, since it reports the worker as finished. The monitor's
  // own status is not passed on.
  CoreSignalWorkerDone();
  return nullptr;
}

}  // namespace

namespace hbacore {
void SetCnaCounterReader(CnaCounterReader reader) { gReader = reader; }
}  // namespace hbacore

extern "C" {

// Returns 8 in every case. With a device it also clears the buffer and asks the monitor to stop,
// so with no other reader set the monitor prints one table of zeros and ends with 8.
uint32_t GetCnaStatisticsInfo(SDMDevice *device, uint8_t *buffer, uint32_t length) {
  if (device) {
    if (buffer) memset(buffer, 0, length);
    g_bStopMonitoring = 1;
  }
  return 8;
}

uint16_t GetCnaStatMaxFieldNum(const DceStatTableEntry *table) {
  int n = 0;
  for (const DceStatTableEntry *row = table; row && row->Offset != DCE_OFFSET_END; ++row)
    if (static_cast<uint16_t>(row->Offset) < 0x8000) ++n;
  PADMLogMessage(CORE_MSG_DEBUG, "GetCnaStatMaxFieldNum: iMaxFieldNum=%d", n);
  return static_cast<uint16_t>(n);
}

void LoadCnaStatTableStructure(const uint8_t *block, uint32_t length, const DceStatTableEntry *table) {
  Load(block, length, table, g_pSorted64BitStatTable, DCE_FIELD_U64, 8, "LoadCnaStatTableStructure");
}

void LoadCna32BitStatTableStructure(const uint8_t *block, uint32_t length, const DceStatTableEntry *table) {
  Load(block, length, table, g_pSorted32BitStatTable, DCE_FIELD_U32, 4, "LoadCna32BitStatTableStructure");
}

int CompareStatNameAscending(const void *a, const void *b) {
  // The entry's address is used as its name, so Name must stay the first member of both sorted
  // entry types.
  return strcmp(static_cast<const char *>(a), static_cast<const char *>(b));
}
int CompareStatNameDescending(const void *a, const void *b) { return CompareStatNameAscending(b, a); }
int CompareStatValueAscending(const void *a, const void *b) {
  // The flag, not the array, tells which entry layout is read; it must agree with the table being
  // sorted.
  return g_IsUsing32BitStatField ? CompareValues<SortedStat32Entry>(a, b) : CompareValues<SortedStatEntry>(a, b);
}
int CompareStatValueDescending(const void *a, const void *b) { return CompareStatValueAscending(b, a); }

void SortCnaStatTable(void) {
  if (g_CnaStatSortMode == 0 || !g_pSorted64BitStatTable) return;
  // qsort promises no order among equal values, so counters with the same value may appear in any
  // order.
  qsort(g_pSorted64BitStatTable, g_MaxStatEntryNum, sizeof(SortedStatEntry), Comparer());
}

void SortCna32BitStatTable(void) {
  if (g_CnaStatSortMode == 0 || !g_pSorted32BitStatTable) return;
  qsort(g_pSorted32BitStatTable, g_MaxStatEntryNum, sizeof(SortedStat32Entry), Comparer());
}

void PrintCnaSortedStatTable(void) {
  for (uint32_t i = 0; g_pSorted64BitStatTable && i < g_MaxStatEntryNum; ++i) {
    const SortedStatEntry &e = g_pSorted64BitStatTable[i];
    unsigned long long v = e.Value;
    std::string line = bXmlOutPut ? Message("\t<%38s> %llu </%38s>\n", e.Name, v, e.Name) : Message("%38s: %llu \n", e.Name, v);
    pafxDiagnosticsPrint(line.c_str());
  }
}

void PrintCna32BitSortedStatTable(void) {
  for (uint32_t i = 0; g_pSorted32BitStatTable && i < g_MaxStatEntryNum; ++i) {
    const SortedStat32Entry &e = g_pSorted32BitStatTable[i];
    std::string line = bXmlOutPut ? Message("\t<%38s> %u </%38s>\n", e.Name, e.Value, e.Name) : Message("%38s: %u\n", e.Name, e.Value);
    pafxDiagnosticsPrint(line.c_str());
  }
}

void PrintCnaStatisticsTiming(void) {
  // Absolute values cover no interval, so there is nothing to time.
  if (g_CnaStatDisplayType == 0) return;
  Hyphens(41);
  pafxPrint(g_CnaStatDisplayType == 1 ? "Timing - Rate (per second)" : "Timing - Baseline");
  Hyphens(41);
  time_t from = g_CnaStatDisplayType == 1 ? startTime : baseTime;
  char text[64];
  // Message has already copied the text into its string, so the same buffer can serve for the end
  // time.
  pafxPrint(Message("Start Time: %s ", ctime_r(&from, text) ? text : "").c_str());
  pafxPrint(Message("End Time  : %s", ctime_r(&endTime, text) ? text : "").c_str());
  elapseTime = difftime(endTime, from);
  pafxPrint(Message("Total Time: %.0f second(s)", elapseTime).c_str());
  pafxPrint("-----------------------------------------\n");
}

// Loading comes first because it writes the entries in row order; sorting before it would be lost.
static void LoadSortPrint(const uint8_t *block, uint32_t length) {
  if (g_IsUsing32BitStatField) {
    LoadCna32BitStatTableStructure(block, length, DCE_32BitStatTable);
    SortCna32BitStatTable();
    PrintCna32BitSortedStatTable();
  } else {
    LoadCnaStatTableStructure(block, length, DCE_64BitStatTable);
    SortCnaStatTable();
    PrintCnaSortedStatTable();
  }
}

void PrintCnaStatisticsInfo(SDMDevice *device, const uint8_t *block, uint32_t length) {
  // Lets IsPrintingCnaStatistics report a table in progress; it is cleared after the last section.
  g_bPrintingCnaStatistics = 1;
  if (bXmlOutPut) {
    // Each refresh emits a complete document, from the main header to the status message.
    XML_EmitMainHeader();
    XML_EmitHBAHeaderFooter(device, 1, 0);
    LoadSortPrint(block, length);
    XML_EmitHBAFooter(device);
    XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  } else {
    std::string model = device ? hbacore::DisplayModel(device) : std::string();
    pafxPrint(model.c_str());
    Hyphens(61);
    pafxPrint(Message("DCE Statistics Details for CNA %u (%s)", device ? device->Instance : 0, model.c_str()).c_str());
    Hyphens(61);
    if (g_CnaStatDisplayType == 1 || g_CnaStatDisplayType == 2) PrintCnaStatisticsTiming();
    LoadSortPrint(block, length);
    Hyphens(61);
    pafxPrint(
        "General keyboard shortcuts:\n      A     - Change details display to Absolute\n      R     - Change "
        "details display to Rate Per Second\n      B     - Change details display to Baseline\n      C     - "
        "Clear Baseline");
    pafxPrint(
        "      [     - Ascending sort by Names\n      ]     - Descending sort by Names\n      {     - Ascending "
        "sort by Values\n      }     - Descending sort by Values\n      ENTER     - Cancel the current task");
    Hyphens(61);
  }
  g_bPrintingCnaStatistics = 0;
  pafxPrint("\n");
}

int IsPrintingCnaStatistics(void) { return g_bPrintingCnaStatistics; }

// Accepts the full name or the alias in any letter case and returns the row in UserDceStatConfig,
// or -1.
int ValidateCNAStatisticsParamName(const char *name) {
  if (!name) return -1;
  for (int i = 0; i < DCE_STAT_SETTINGS; ++i)
    if (!striscmp(name, UserDceStatConfig[i].Name) || !striscmp(name, UserDceStatConfig[i].Alias)) return i;
  return -1;
}

int ValidateCNAStatisticsParamValue(int index, int value, char *message) {
  if (!message) return 52;
  // The text already in the message gives its capacity: a message holding 20 characters receives
  // at most 19 and a NUL. An empty one is taken to have 256 bytes, so the caller must provide that
  // much.
  size_t size = strlen(message);
  if (size == 0) size = 256;
  const char *refusal = nullptr;
  switch (index) {
    case 0:
      if (value > 256) refusal = "Polling iteration value must be from 0 to 256. (0 = non-stop polling)!";
      break;
    case 1:
      if (value < 5 || value > 300) refusal = "Polling time interval must be 0 or between 5 and 300 seconds!";
      break;
    case 2: break;
    case 3:
      if (value >= 3) refusal = "Incorrect statistics detail type!";
      break;
    default: return 52;
  }
  if (!refusal) return 0;
  snprintf(message, size, "%s", refusal);
  return 52;
}

// Stores the text as given, cut to the field's size; range checks are a separate call to
// ValidateCNAStatisticsParamValue. An unknown name changes nothing.
void AddUserDataForCNAStatistics(const char *name, const char *value) {
  if (!name || !value) return;
  for (DceStatConfigEntry &e : UserDceStatConfig)
    if (!striscmp(name, e.Alias) || !striscmp(name, e.Name)) snprintf(e.Value, sizeof e.Value, "%s", value);
}

int GetCNAStatisticsUserConfig(const char *name, char *value) {
  int length = -1;
  if (!name) return -1;
  for (const DceStatConfigEntry &e : UserDceStatConfig) {
    if (striscmp(name, e.Alias) && striscmp(name, e.Name)) continue;
    // The copy has no length limit, so the caller's buffer must have room for a full Value field.
    // Passing null asks for the length alone.
    if (value) strcpy(value, e.Value);
    length = static_cast<int>(strlen(e.Value));
  }
  return length;
}

const char *TranslateStatsDisplayTypeToString(const char *text) {
  if (!text) return "Absolute";
  long v = strtol(text, nullptr, 10);
  // Everything except 1 and 2 reads as Absolute, including text that is not a number.
  return v == 1 ? "Rate" : v == 2 ? "Baseline" : "Absolute";
}

void PrintUserDataForCNAStatistics(void) {
  Hyphens(35);
  pafxPrint("DCE Statistics Settings");
  Hyphens(35);
  for (const DceStatConfigEntry &e : UserDceStatConfig) {
    const char *v = !strcmp(e.Name, "Details") ? TranslateStatsDisplayTypeToString(e.Value) : e.Value;
    pafxPrint(Message("%s (%s): %s", e.Name, e.Alias, v).c_str());
  }
}

// Changes only the modes and snapshots; the effect shows at the next print.
void CnaStatHandleKey(int key) {
  switch (key) {
    case 'A':
    case 'a': g_CnaStatDisplayType = 0; break;
    case 'R':  // the help text names the capital letter
    case 'r':
    case 'X':
      g_CnaStatDisplayType = 1;
      // Each press restarts the interval from the counters read last.
      Preserve(g_pPreviousRateStatBuffer, &startTime);
      break;
    case 'B':
    case 'b':
      if (g_CnaStatDisplayType != 2) {
        g_CnaStatDisplayType = 2;
        // Only the first switch takes a snapshot, so going to Absolute and back continues with the
        // same baseline.
        if (!g_AlreadyPreservedBaseLine) {
          Preserve(g_pBaseLineStatBuffer, &baseTime);
          g_AlreadyPreservedBaseLine = 1;
        }
      }
      break;
    case 'C':
    case 'c':
      // Moves the baseline to the counters read last, so the differences start again from zero. In
      // the other displays the key does nothing.
      if (g_CnaStatDisplayType == 2) Preserve(g_pBaseLineStatBuffer, &baseTime);
      break;
    case '[': g_CnaStatSortMode = 1; break;
    case ']': g_CnaStatSortMode = 2; break;
    case '{': g_CnaStatSortMode = 3; break;
    case '}': g_CnaStatSortMode = 4; break;
    case '|': g_CnaStatSortMode = 0; break;
    default: break;
  }
}

// Runs the monitor until the refreshes are done, Enter is pressed or a stop is requested. A null
// device skips everything but the final newline and returns 0; otherwise the result is 115 when
// memory is short or the status of the last read.
uint32_t StartGetCnaStatisticsData(SDMDevice *device) {
  g_IterationCount = 1;
  g_AlreadyPreservedBaseLine = 0;
  uint32_t status = 0;
  if (device) {
    g_CnaStatDisplayType = Setting("Details");
    const int polls = Setting("AutoPoll");
    const int seconds = Setting("SetRate");
    g_pCurrentStatBuffer = static_cast<uint8_t *>(CoreZMalloc(DCE_STAT_BLOCK_SIZE));
    g_pPreviousRateStatBuffer = static_cast<uint8_t *>(CoreZMalloc(DCE_STAT_BLOCK_SIZE));
    g_pBaseLineStatBuffer = static_cast<uint8_t *>(CoreZMalloc(DCE_STAT_BLOCK_SIZE));
    g_IsUsing32BitStatField = 0;
    // Set before the allocation below, which it sizes. Only the 64-bit table is allocated,
    // matching the flag cleared above.
    g_MaxStatEntryNum = GetCnaStatMaxFieldNum(DCE_64BitStatTable);
    g_pSorted64BitStatTable =
        static_cast<SortedStatEntry *>(CoreZMalloc(sizeof(SortedStatEntry) * g_MaxStatEntryNum));
    if (!g_pCurrentStatBuffer || !g_pPreviousRateStatBuffer || !g_pBaseLineStatBuffer || !g_pSorted64BitStatTable) {
      // Some of the allocations may have succeeded, so all of them are released together.
      FreeBlocks();
      hbacore::RestoreMonitorTerminal();
      return 115;
    }
    baseTime = startTime = time(nullptr);
    status = ReadCounters(device, g_pCurrentStatBuffer, DCE_STAT_BLOCK_SIZE);
    if (status) {
      hbacore::RestoreMonitorTerminal();
      PADMLogMessage(CORE_MSG_DEBUG, "StartGetCnaStatisticsData*: GetCnaStatisticsInfo return %u", status);
      // The block is shown once even when the first read fails.
      PrintCnaStatisticsInfo(device, g_pCurrentStatBuffer, DCE_STAT_BLOCK_SIZE);
      FreeBlocks();
      // The reader may have set this flag; left set, it would stop the next run early.
      g_bStopMonitoring = 0;
      return status;
    }
    // A negative poll count makes no refresh at all, and 0 polls without a limit.
    for (int refreshes = 0; polls >= 0;) {
      // Taken before the next read, so that the printed difference spans one interval.
      if (g_CnaStatDisplayType == 1) Preserve(g_pPreviousRateStatBuffer, &startTime);
      // Covers a monitor started in the baseline display by its Details setting, where no key has
      // taken the snapshot.
      if (g_CnaStatDisplayType == 2 && !g_AlreadyPreservedBaseLine) {
        Preserve(g_pBaseLineStatBuffer, &baseTime);
        g_AlreadyPreservedBaseLine = 1;
      }
      int key = hbacore::MonitorKey();
      if (key == '\n' || key == '\r' || key == 0) {  // Enter, or no more input
        g_bStopMonitoring = 1;
        hbacore::FlushMonitorInput();
        break;
      }
      if (key >= 0) {
        // A key redraws the counters already held, without sleeping or reading, yet it still
        // counts as a refresh.
        if (polls == 0) PADMLogMessage(CORE_MSG_DEBUG, "ASCII Key No: %d\n", key);
        CnaStatHandleKey(key);
        hbacore::FlushMonitorInput();
      } else {
        // With the default settings of 10 and 5 and no keys pressed, the loop sleeps ten times,
        // about 50 seconds in all, and reads 11 times including the first.
        OSSSleep(static_cast<uint32_t>(seconds > 0 ? seconds : 0));
        status = ReadCounters(device, g_pCurrentStatBuffer, DCE_STAT_BLOCK_SIZE);
      }
      // Set before printing because the timing section uses it as the end of the interval.
      endTime = time(nullptr);
      if (status)
        g_bStopMonitoring = 1;
      else
        PrintCnaStatisticsInfo(device, g_pCurrentStatBuffer, DCE_STAT_BLOCK_SIZE);
      ++refreshes;
      if (polls == 0) {
        ++g_IterationCount;
        if (g_bStopMonitoring && kbhit() != 0) break;  // a failed poll of the keyboard ends it too
      } else if (refreshes >= polls || g_bStopMonitoring) {
        break;
      }
    }
  }
  pafxPrint("\n");
  g_bStopMonitoring = 0;
  FreeBlocks();
  return status;
}

// Saves the terminal state, runs the monitor on a worker, waits for it and then restores the
// terminal. A failed save is only logged. The worker's error takes precedence over a failed
// restore in the result.
int CreateThreadForCnaStatistics(SDMDevice *device) {
  int rc = get_terminfo();
  PADMLogMessage(CORE_MSG_DEBUG, "CreateThreadForCnaStatistics: get_terminfo() returns %d", rc);
  if (rc != 0) PADMLogMessage(CORE_MSG_WARNING, "Unable to get terminal attribute!");
  rc = CoreRunWorkerAndWait(MonitorThread, device, "CreateThreadForCnaStatistics");
  int restored = restore_terminfo();
  if (restored != 0) {
    PADMLogMessage(CORE_MSG_WARNING, "Unable to restore terminal attribute!");
    hbacore::RestoreMonitorTerminal();
  }
  return rc ? rc : restored;
}

}  // extern "C"
