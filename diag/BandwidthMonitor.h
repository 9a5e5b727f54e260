// The stand-alone engine's bandwidth monitor: its settings table, the
// throughput of each congestion-capable port between two polls, the pass
// over every port and the loop that prints one history line per port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/SdmDevice.h"

extern "C" {

struct UserMonitoringSetting {
  char alias[4];
  char name[16];
  char value[16];  // decimal text
};
enum { kUserMonitoringRows = 3 };
// "-P" "--Period", "-I" "--Interval", "-F" "--File".
extern UserMonitoringSetting UserMonitoringSettings[kUserMonitoringRows];

// One measurement of one port.
struct BandwidthEntry {
  char Date[32];  // "%m/%d/%Y"
  uint8_t NodeWWN[8];
  uint8_t PortWWN[8];
  char SerialNumber[32];
  char Model[32];
  uint64_t IOCount;
  float IOPerSec;
  float MBps;
  float AvgResponseTime;
  uint32_t Status;  // 0 measured, 8 no port, 53 while measuring
  BandwidthEntry *pNext;
};

// The list one all-ports pass is building; empty between passes.
extern BandwidthEntry *gGetHBABandwithEntryList;

void InitializeUserMonitoringParams(void);
// Row 0, 1 or 2 by name or alias (any case); -1 for any other or no name.
int ValidateUserMonitoringParamName(const char *name);
// 0 valid; 60 refused with the reason in message (cut to size); -1 without
// a buffer.
int ValidateUserMonitoringParamValue(int row, uint32_t value, char *message, size_t size);
// 0 valid; 60 refused ("Invalid/unsupported option!" or "Invalid/unsupported
// input!" in message); -1 a missing argument. Nothing is stored.
int ParseUserMonitoringParams(const char *name, const char *value, char *message, size_t size);
// 0 stored; -1 no row matches, an argument is missing or the text does not
// fit the table (15 characters at most).
int AddUserMonitoringParamValue(const char *name, const char *value);
// The decimal value of the matching row; -1 when none matches.
int GetUserMonitoringParamValue(const char *name);

// Measures the port into entry (allocated when NULL; NULL when that fails).
// A port's first measurement is its baseline: its rates are 0.
BandwidthEntry *GetHBABandwidth(SDMDevice *port, BandwidthEntry *entry);
// One measurement per port of the host that carries congestion statistics
// (not in maintenance mode), in list order; the caller owns the list.
BandwidthEntry *MonitoringBandwidthAllAdapters(void);
void FreeMonitoringBandwidthList(BandwidthEntry *first);
// One history line per entry to file (standard output when NULL).
void PrintBandwidthHistoryData(FILE *file, BandwidthEntry *first);
// Polls every Interval seconds for Period seconds, or until the statistics
// stop flag is set; 0.
int StartMonitoringBandwidthAllHBAs(void);
// Runs the loop on the worker thread and waits for it: its result, or -1
// when the thread could not be started.
int CreateThreadForMonitoringBandwidth(void);
void PrintCongestionMonitoringSectionFieldNames(void);

}  // extern "C"
