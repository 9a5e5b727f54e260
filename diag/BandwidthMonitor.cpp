/*
 * Works out port throughput from the difference between two statistics readings and prints one
 * history line per port and pass. The settings table is filled with defaults, checked by the parse
 * function and written by the add function; the loop looks up period and interval in it by name. A
 * pass builds a linked list of measurements, which the loop prints and frees. The baseline for the
 * next rates lives in the device record (LastIOCount, LastMBCount, LastPollTime), so it outlasts
 * the freed list.
 */
#include "diag/BandwidthMonitor.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "core/TextCopy.h"
#include "core/ZdCalls.h"
#include "diag/HbaStatistics.h"
#include "diag/MonitorSupport.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

extern "C" {
UserMonitoringSetting UserMonitoringSettings[kUserMonitoringRows];
BandwidthEntry *gGetHBABandwithEntryList = nullptr;
}

namespace {

constexpr int kRefused = 60;
constexpr uint32_t kNoPort = 8;
constexpr uint32_t kMeasuring = 53;
constexpr int kDefaultPeriod = 3600;
constexpr int kDefaultInterval = 120;

const UserMonitoringSetting kDefaults[kUserMonitoringRows] = {
    {"-P", "--Period", "3600"},
    {"-I", "--Interval", "60"},
    {"-F", "--File", "1"},
};

bool Matches(const UserMonitoringSetting &row, const char *name) {
  return name && (strcasecmp(name, row.alias) == 0 || strcasecmp(name, row.name) == 0);
}

// Returns the refusal code so that a check can set its message and leave in one statement.
int Refuse(char *message, size_t size, const char *text) {
  snprintf(message, size, "%s", text);
  return kRefused;
}

// Takes a 32-bit word index, not a byte offset: word 2, the I/O count, starts at byte 8, and word
// 3, the megabyte count, at byte 12.
uint32_t StatWord(const SDMDevice *d, size_t word) { return sdm::Get32(d->DeviceStatistics, 4 * word); }

// This clock does not jump when the system time is set, so the elapsed time in the log stays
// right.
double MonotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

extern "C" {

// Until this runs the table is zero-filled, so looking up "--Period" or "--Interval" gives -1 and
// the loop falls back on 3600 and 120 seconds.
void InitializeUserMonitoringParams(void) { memcpy(UserMonitoringSettings, kDefaults, sizeof kDefaults); }

int ValidateUserMonitoringParamName(const char *name) {
  // Searches the constant defaults, not the live table, so names can be checked before the table
  // is initialized.
  for (int row = 0; row < kUserMonitoringRows; ++row)
    if (Matches(kDefaults[row], name)) return row;
  return -1;
}

int ValidateUserMonitoringParamValue(int row, uint32_t value, char *message, size_t size) {
  if (!message || size == 0) return -1;
  switch (row) {
    case 0:
      if (value >= 1) return 0;
      return Refuse(message, size,
                    "Monitoring period must be 3600 (60 minutes),86400(24 hours) or 864000 (10 days)!");
    case 1:
      if (value >= 1 && value <= 86400) return 0;
      return Refuse(message, size,
                    "Monitoring interval must be 60 (1 minutes), 3600 (1 hour) or 86400 (1 days)!");
    case 2:
      if (value <= 1) return 0;
      return Refuse(message, size, "Monitoring file setting must be 0 (Disable) or 1 (Enable)!");
    default:
      return Refuse(message, size, "Invalid diagnostics option (value)!");
  }
}

int ParseUserMonitoringParams(const char *name, const char *value, char *message, size_t size) {
  if (!name || !value || !message || size == 0) return -1;
  const int row = ValidateUserMonitoringParamName(name);
  if (row < 0) return Refuse(message, size, "Invalid/unsupported option!");
  // The table keeps at most 15 characters of a value.
  const size_t length = strlen(value);
  // An empty text or one of 16 characters or more becomes -1 without being parsed, and is refused
  // below like any other bad number.
  const int number = length > 0 && length < sizeof(UserMonitoringSetting::value) ? CheckNumber(value) : -1;
  // The value check has already written its own reason into message; the general text replaces it,
  // so a bad value reads the same for each option.
  if (number < 0 || ValidateUserMonitoringParamValue(row, static_cast<uint32_t>(number), message, size) != 0)
    return Refuse(message, size, "Invalid/unsupported input!");
  return 0;
}

// Checks the length but not the range. ParseUserMonitoringParams does the range check and stores
// nothing, so a caller needs both, parse first.
int AddUserMonitoringParamValue(const char *name, const char *value) {
  if (!name || !value || strlen(value) >= sizeof(UserMonitoringSetting::value)) return -1;
  int result = -1;
  for (UserMonitoringSetting &row : UserMonitoringSettings) {
    if (!Matches(row, name)) continue;
    snprintf(row.value, sizeof row.value, "%s", value);
    result = 0;
  }
  return result;
}

int GetUserMonitoringParamValue(const char *name) {
  int result = -1;
  for (const UserMonitoringSetting &row : UserMonitoringSettings)
    if (Matches(row, name)) result = atoi(row.value);
  return result;
}

BandwidthEntry *GetHBABandwidth(SDMDevice *port, BandwidthEntry *entry) {
  PADMLogMessage(CORE_MSG_DEBUG, "GetHBABandwidth: Enter...");
  // An entry allocated here passes to the caller, who can release it with
  // FreeMonitoringBandwidthList. An entry handed in is filled in place.
  if (!entry) entry = static_cast<BandwidthEntry *>(CoreZMalloc(sizeof(BandwidthEntry)));
  if (!entry) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetHBABandwidth: Unable to allocate memory for return result!");
    return nullptr;
  }
  if (!port) {
    // Only the status is set: the other fields of an entry handed in keep what they held.
    entry->Status = kNoPort;
    return entry;
  }
  const int interval = GetUserMonitoringParamValue("-I");
  memcpy(entry->NodeWWN, sdm::Wwnn(port), 8);
  memcpy(entry->PortWWN, sdm::Wwpn(port), 8);
  hbacore::CopyText(entry->SerialNumber, sizeof entry->SerialNumber, hbacore::MonitorSerial(port));
  hbacore::CopyText(entry->Model, sizeof entry->Model, hbacore::StoredModel(port));
  entry->Status = kMeasuring;
  entry->pNext = nullptr;

  const uint32_t rc = ZdCall(SDGetStatistics, port->DeviceHandle, 0u,
                             reinterpret_cast<HbaDeviceStatistics *>(port->DeviceStatistics));
  PADMLogMessage(CORE_MSG_DEBUG, "GetHBABandwidth: SDGetStatistics() return 0x%x", rc);
  const uint32_t ios = StatWord(port, 2), megabytes = StatWord(port, 3);
  const uint32_t now = static_cast<uint32_t>(hbacore::StatisticsNow());
  entry->IOPerSec = entry->MBps = entry->AvgResponseTime = 0;
  // A port never polled before has no baseline: this poll becomes it.
  const int64_t duration = port->LastPollTime ? static_cast<int64_t>(now) - port->LastPollTime : 0;
  if (duration > 0) {
    // Unsigned 32-bit subtraction survives one wrap of the counter: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    const uint32_t io = ios - port->LastIOCount;
    // The division is in whole numbers, so the fraction is lost: 250 I/Os in 60 seconds give 4.
    // Fewer I/Os than seconds give 0.
    entry->IOPerSec = static_cast<float>(io / static_cast<uint64_t>(duration));
    // The counter is in units of 1048576 bytes, the result in millions of bytes per second. 600
    // units in 60 seconds are 10485760 bytes per second, shown as 10.486.
    const uint64_t bytes = static_cast<uint64_t>(megabytes - port->LastMBCount) * 1048576u;
    entry->MBps = static_cast<float>(static_cast<double>(bytes / static_cast<uint64_t>(duration)) / 1000000.0);
    // A rate above 0 implies that io is not 0, so the division is defined. With 240 I/Os and an
    // interval of 60 the result is 250.
    if (entry->IOPerSec > 0) entry->AvgResponseTime = static_cast<float>(1000.0 / io * interval);
  }
  // A second poll within the same second leaves the old counts in place, so its traffic goes into
  // the next rate instead of being dropped.
  if (duration > 0 || port->LastPollTime == 0) {
    port->LastIOCount = ios;
    port->LastMBCount = megabytes;
  }
  port->LastPollTime = now;
  entry->Status = 0;
  entry->IOCount = ios;
  hbacore::CopyText(entry->Date, sizeof entry->Date, CoreGetTimestamp(0));
  return entry;
}

BandwidthEntry *MonitoringBandwidthAllAdapters(void) {
  gGetHBABandwithEntryList = nullptr;
  BandwidthEntry *tail = nullptr;
  SDMDeviceList *list = GetMyDeviceList();
  for (SDMDevice *d = list ? list->head : nullptr; d; d = d->next) {
    // Skipped ports get no entry at all, so a pass can hold fewer entries than the host has ports,
    // or none.
    if (CoreIsAdapterPortInMaintenanceMode(d) || !CoreDeviceFamilyHas(d, kTraitBandwidth)) continue;
    BandwidthEntry *e = GetHBABandwidth(d, nullptr);
    if (!e) continue;
    (tail ? tail->pNext : gGetHBABandwithEntryList) = e;
    tail = e;
  }
  BandwidthEntry *pass = gGetHBABandwithEntryList;
  // The list now belongs to the caller; clearing the global keeps it from pointing at entries the
  // caller frees.
  gGetHBABandwithEntryList = nullptr;
  return pass;
}

void FreeMonitoringBandwidthList(BandwidthEntry *first) {
  while (first) {
    // The link has to be read before the entry that holds it is freed.
    BandwidthEntry *next = first->pNext;
    CoreFree(first);
    first = next;
  }
}

void PrintBandwidthHistoryData(FILE *file, BandwidthEntry *first) {
  FILE *out = file ? file : stdout;
  for (const BandwidthEntry *e = first; e; e = e->pNext) {
    const uint8_t *w = e->PortWWN;
    fprintf(out, "%s %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x %s %s %.3f %.3f %.3f\n", e->Date, w[0], w[1], w[2], w[3],
            w[4], w[5], w[6], w[7], e->Model, e->SerialNumber, e->IOPerSec, e->MBps, e->AvgResponseTime);
  }
  fflush(out);
}

int StartMonitoringBandwidthAllHBAs(void) {
  const double start = MonotonicSeconds();
  PADMLogMessage(CORE_MSG_DEBUG, "StartMonitoringBandwidthAllHBAs: Ascii Abort Key=%d",
                 GetAsciiAbortConfigKey(nullptr));
  int period = GetUserMonitoringParamValue("--Period");
  if (period == -1) period = kDefaultPeriod;
  int interval = GetUserMonitoringParamValue("--Interval");
  if (interval < 0) interval = kDefaultInterval;
  PADMLogMessage(CORE_MSG_DEBUG, "StartMonitoringBandwidthAllHBAs: Period=%d Interval=%d File=%d", period, interval,
                 GetUserMonitoringParamValue("--File"));
  // The period is spent in intervals: one pass per interval, at least one.
  const long long passes = interval > 0 ? (period + interval - 1) / interval : 1;
  long long done = 0;
  for (;;) {
    BandwidthEntry *list = MonitoringBandwidthAllAdapters();
    // With XML output on, the ports are still measured and their baselines move on, but no history
    // lines are printed.
    if (!bXmlOutPut) PrintBandwidthHistoryData(nullptr, list);
    FreeMonitoringBandwidthList(list);
    ++done;
    // Keys are read and thrown away here; the loop itself ends on the stop flag or the pass count.
    if (hbacore::MonitorKey() > 0) hbacore::FlushMonitorInput();
    // Tested before the sleep, so the last pass is not followed by an idle interval.
    if (g_bStopGetStat || done >= passes) break;
    OSSSleep(static_cast<uint32_t>(interval));
  }
  PADMLogMessage(CORE_MSG_DEBUG, "Finished %d iterations in %.0f second(s)...", static_cast<int>(done),
                 MonotonicSeconds() - start);
  pafxPrint("");
  hbacore::RestoreMonitorTerminal();
  g_bStopGetStat = 0;
  return 0;
}

int CreateThreadForMonitoringBandwidth(void) {
  // The thread runner expects a function that takes a device. The lambda drops that argument,
  // since the loop walks the whole device list itself.
  return hbacore::RunMonitorThread([](SDMDevice *) { return StartMonitoringBandwidthAllHBAs(); }, nullptr,
                                   "CreateThreadForMonitoringBandwidth");
}

void PrintCongestionMonitoringSectionFieldNames(void) {
  static const char kRule[] = "-----------------------------------------";
  printf("%s\n", kRule);
  printf("HBA Board Thermal Temperature\n");
  printf("%s\n", kRule);
  printf("General keyboard shortcuts:\n      <Enter>    - Cancel the current task\n");
  printf("%s\n", kRule);
  printf("Time        HBA Model Serial Number Temp(C) Threshold(C) Status\n");
  printf("----------- --------- ------------- ------- ------------ -------------------\n");
  fflush(stdout);
}

}  // extern "C"
