// The bandwidth monitoring settings table and its checks.
#include "diag/MonitoringSettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zduapi/src/common/src/utils.h"

namespace {

constexpr int kRows = 3;
constexpr int kInvalid = 60;
constexpr unsigned kMaxInterval = 86400;

// Source of both the starting table and the reset. The row order matters, because the row index
// selects the value check in ValidateUserMonitoringParamValue.
const UserMonitoringSetting kDefaults[kRows] = {
    {"-P", "--Period", "3600"},
    {"-I", "--Interval", "60"},
    {"-F", "--File", "1"},
};

// With a size of 0 nothing is written to message, yet the refusal code is still returned.
int refuse(char *message, size_t size, const char *text) {
  if (size) snprintf(message, size, "%s", text);
  return kInvalid;
}

}  // namespace

UserMonitoringSetting UserMonitoringSettings[3] = {kDefaults[0], kDefaults[1], kDefaults[2]};

extern "C" {

void InitializeUserMonitoringParams(void) { memcpy(UserMonitoringSettings, kDefaults, sizeof kDefaults); }

int ValidateUserMonitoringParamName(const char *name) {
  if (!name) return -1;
  for (int row = 0; row < kRows; ++row)
    if (striscmp(UserMonitoringSettings[row].Alias, name) == 0 || striscmp(UserMonitoringSettings[row].Name, name) == 0)
      return row;
  return -1;
}

int ValidateUserMonitoringParamValue(int row, unsigned value, char *message, size_t size) {
  if (!message) return -1;
  switch (row) {
    case 0:
      if (value != 0) return 0;
      return refuse(message, size, "Monitoring period must be 3600 (60 minutes),86400(24 hours) or 864000 (10 days)!");
    case 1:
      // Both ends are included: 1 and 86400 pass, 0 and 86401 are refused.
      if (value >= 1 && value <= kMaxInterval) return 0;
      return refuse(message, size, "Monitoring interval must be 60 (1 minutes), 3600 (1 hour) or 86400 (1 days)!");
    case 2:
      // The value is unsigned, so this upper bound is the whole check for 0 or 1.
      if (value <= 1) return 0;
      return refuse(message, size, "Monitoring file setting must be 0 (Disable) or 1 (Enable)!");
    default:
      return refuse(message, size, "Invalid diagnostics option (value)!");
  }
}

int ParseUserMonitoringParams(const char *name, const char *value, char *message, size_t size) {
  if (!name || !value || !message) return -1;
  const int row = ValidateUserMonitoringParamName(name);
  if (row < 0) return refuse(message, size, "Invalid/unsupported option!");
  const int number = CheckNumber(value);
  // The sign is tested before the cast, because -1 would turn into a large unsigned value that row
  // 0 accepts. On refusal the general text replaces the row's own message.
  if (number < 0 || ValidateUserMonitoringParamValue(row, static_cast<unsigned>(number), message, size) != 0)
    return refuse(message, size, "Invalid/unsupported input!");
  return 0;
}

// Checks the length of the text but not its meaning, so a caller that needs a valid value has to
// run ParseUserMonitoringParams first.
int AddUserMonitoringParamValue(const char *name, const char *value) {
  if (!name || !value) return -1;
  // A longer text would be cut into another number: it is not stored.
  if (strlen(value) >= sizeof UserMonitoringSettings[0].Value) return -1;
  const int row = ValidateUserMonitoringParamName(name);
  if (row < 0) return -1;
  snprintf(UserMonitoringSettings[row].Value, sizeof UserMonitoringSettings[row].Value, "%s", value);
  return 0;
}

int GetUserMonitoringParamValue(const char *name) {
  const int row = ValidateUserMonitoringParamName(name);
  if (row < 0) return -1;
  // A stored text that does not begin with a number reads as 0, the same as a stored 0.
  return atoi(UserMonitoringSettings[row].Value);
}

}  // extern "C"
