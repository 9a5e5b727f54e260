// The settings table of the engine's bandwidth monitoring: period, interval
// and export switch, their name and value checks and the store the
// command line fills.
#pragma once

#include <cstddef>

extern "C" {

// One row: alias, long name and the value text, each zero-terminated.
struct UserMonitoringSetting {
  char Alias[4];
  char Name[16];
  char Value[16];
};

// "-P" "--Period" (3600), "-I" "--Interval" (60), "-F" "--File" (1).
extern UserMonitoringSetting UserMonitoringSettings[3];

// Restores the three defaults.
void InitializeUserMonitoringParams(void);
// Row 0, 1 or 2 of a name or alias (any letter case); -1 otherwise.
int ValidateUserMonitoringParamName(const char *name);
// 0 valid, 60 invalid (the row's message written within size bytes), -1
// without a message buffer.
int ValidateUserMonitoringParamValue(int row, unsigned value, char *message, size_t size);
// One name and value pair checked, not stored: 0, 60 with "Invalid/
// unsupported option!" or "Invalid/unsupported input!", -1 for a missing
// argument.
int ParseUserMonitoringParams(const char *name, const char *value, char *message, size_t size);
// Stores the text in every row the name names: 0, or -1 (no such row, a
// missing argument, or a text longer than 15 characters: nothing stored).
int AddUserMonitoringParamValue(const char *name, const char *value);
// The decimal value of the last row the name names; -1 when none does.
int GetUserMonitoringParamValue(const char *name);

}  // extern "C"
