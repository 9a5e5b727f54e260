// Port-level error and I/O counters of one adapter port: the read with its
// rates, the resets, the statistics settings table every monitoring loop of
// the library reads, and the stand-alone engine's displays and CSV rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "core/SdmDevice.h"

extern "C" {

// One shared record, overwritten by every read and reset.
struct HBAStatisticsEntry {
  int64_t PortErrors;      // word 0
  int64_t DeviceErrors;    // word 1
  int64_t Resets;          // word 4
  int64_t InterruptCount;  // word 5
  int64_t IOCount;         // word 2
  int64_t IOPS;            // since the previous read that computed rates
  int64_t BPS;
  int32_t Status;  // -1 reading, 0 done, 8 no device, kHbaStatReadFailed
  char TimeStamp[32];
};

// Status of a read whose adapter call failed: the counters are 0 then.
enum : int32_t { kHbaStatReadFailed = 2 };

// The outcome of the last statistics or temperature read (-1 before any).
extern int32_t gStatisticsStatus;
// Stop request of the statistics, temperature and credit monitors.
extern int g_bStopGetStat;

struct UserStatSetting {
  char name[20];
  char alias[3];
  char value[260];
};
enum { kUserHBAStatRows = 6 };
extern UserStatSetting UserHBAStatTable[kUserHBAStatRows];

// Reads the port's counters into its DeviceStatistics and fills the shared
// entry (NULL only when it cannot be allocated). A read in the same second
// as the port's previous one returns the previous sample as it stands.
HBAStatisticsEntry *GetHBAStatistics(SDMDevice *device);
// Clears the device's counters and rate bookkeeping, then the adapter's
// counters: 0, 54 the adapter refused, 8 no device.
int ResetHBAStatistics(SDMDevice *device);
// The zeroed sample that follows a reset (no adapter call).
HBAStatisticsEntry *ResetHBAStatisticsCounter(SDMDevice *device);
// The engine's reset command: 0, 8, 54, 66 maintenance mode.
int StartResetHBAStatistics(SDMDevice *device);

// Row of a setting by name or alias (AutoPoll, SetRate, LogToFile,
// DeviceFilter), -1 for any other text.
int ValidateHBAStatisticsParamName(const char *name);
// 0 when the value suits the row, else 52 (with the reason in message, cut
// to its size, for rows 0, 1 and 5).
int ValidateHBAStatisticsParamValue(int row, uint32_t value, char *message, size_t size);
void AddUserDataForHBAStatistics(const char *name, const char *value, int rows);
// Rows 0 to 4: the value as text in buffer and as a number; -1 without a row.
int GetStatisticsUserConfig(const char *name, char *buffer);
void PrintUserDataForHBAStatistics(void);
void ResetDefaultUserStatSettings(void);

void PrintHBAStatisticsHeader(void);
void PrintHBAStatisticsResult(SDMDevice *device, const HBAStatisticsEntry *entry);
void SaveHBAStatisticsToLogFile(const HBAStatisticsEntry *entry, FILE *file);
void ExportHBAStatisticsToCsvFile(const HBAStatisticsEntry *entry, const char *path);

// The statistics monitor: AutoPoll samples SetRate seconds apart (AutoPoll
// 0: until the abort key or the end of the input), "r", "R" or "X" clears
// the counters, any other key polls at once. 0, 8 no device, 66 maintenance
// mode.
int StartQueryHBAStatistics(SDMDevice *device);
// Runs the monitor on the worker thread and waits for it; gStatisticsStatus.
int CreateThreadForHBAStatistics(SDMDevice *device);

}  // extern "C"

namespace hbacore {

// Settings tables of the monitors: a row answers to its name or its alias
// (any letter case).
bool SettingMatches(const UserStatSetting &row, const char *name);
// The value of the first matching row of rows[0..count) as text in buffer
// and as a number; -1 without a match.
int SettingValue(const UserStatSetting *rows, int count, const char *name, char *buffer);
// The rule, title and rule, then "name (alias): value" per row.
void PrintSettings(const char *title, const UserStatSetting *rows, int count);

// A statistics function's text: the print sink in text mode, an XML status
// element (errors with their text) in XML mode.
void StatisticsShow(bool error, const std::string &text);
// 0 for a port the engine's reset commands may work on; else, with the
// reason shown, 8 (no port) or 66 (maintenance mode).
int StatisticsPortRefusal(SDMDevice *device);
// A format with "%u" and "%s" filled with the port's instance and model.
std::string InstanceModelText(const char *format, const SDMDevice *device);
// "Command not supported when adapter port in maintenance mode (HBA n - model)!"
std::string MaintenanceModeText(const SDMDevice *device);

// A monitor's CSV file opened for appending; NULL, with "Unable to open log
// file (<path>)!" shown, when it cannot be opened.
FILE *OpenCsvForAppend(const char *path);

// The time of day in the 12-hour form "hh:mm:ss AM".
std::string TwelveHourTime(time_t when);

// The clock of the statistics reads and rates (seconds since the epoch).
time_t StatisticsNow();

namespace testhooks {
// The clock of the statistics reads (NULL restores the real one).
void SetStatisticsClock(time_t (*clock)());
}  // namespace testhooks

}  // namespace hbacore
