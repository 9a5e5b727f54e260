// The bandwidth monitoring settings: names and values the parser accepts
// and refuses, the validator's own messages cut to the caller's buffer, and
// the values stored and read back.
#include <gtest/gtest.h>

#include <string>

#include "diag/BandwidthMonitor.h"

namespace {

// The stored values are global, so every test starts from the defaults: period 3600, interval 60
// and file setting 1.
struct MonitoringSettings : ::testing::Test {
  void SetUp() override { InitializeUserMonitoringParams(); }
};

TEST_F(MonitoringSettings, ParserAcceptsAndRefuses) {
  // Short and long names match in any letter case. The interval goes up to 86400, so 86401 is
  // refused, and "1h" fails because the whole text must be a number. A bad value and an unknown
  // name share code 60 and differ only in the message.
  const struct {
    const char *name, *value;
    int result;
    const char *message;
  } cases[] = {
      {"-p", "7200", 0, ""},
      {"--INTERVAL", "86400", 0, ""},
      {"-F", "0", 0, ""},
      {"-i", "0", 60, "Invalid/unsupported input!"},
      {"-I", "86401", 60, "Invalid/unsupported input!"},
      {"--File", "2", 60, "Invalid/unsupported input!"},
      {"-P", "0", 60, "Invalid/unsupported input!"},
      {"-P", "1h", 60, "Invalid/unsupported input!"},
      {"-X", "1", 60, "Invalid/unsupported option!"},
  };
  for (const auto &c : cases) {
    char message[256] = "";
    EXPECT_EQ(ParseUserMonitoringParams(c.name, c.value, message, sizeof message), c.result) << c.name << c.value;
    EXPECT_STREQ(message, c.message) << c.name << c.value;
  }
  char message[256] = "";
  // A null name or a missing message buffer gives -1, which keeps caller mistakes apart from
  // refused input (60).
  EXPECT_EQ(ParseUserMonitoringParams(nullptr, "1", message, sizeof message), -1);
  EXPECT_EQ(ParseUserMonitoringParams("-I", "1", nullptr, 0), -1);
  // The parser checks only: nothing was stored.
  EXPECT_EQ(GetUserMonitoringParamValue("-I"), 60);
}

TEST_F(MonitoringSettings, ValidatorMessages) {
  // Rows are picked by index: 0 is the period, 1 the interval and 2 the file setting. Row 3 does
  // not exist and gets the general message.
  const struct {
    int row;
    unsigned value;
    int result;
    const char *message;
  } cases[] = {
      {0, 0, 60, "Monitoring period must be 3600 (60 minutes),86400(24 hours) or 864000 (10 days)!"},
      {0, 1, 0, ""},
      {1, 0, 60, "Monitoring interval must be 60 (1 minutes), 3600 (1 hour) or 86400 (1 days)!"},
      {1, 86400, 0, ""},
      {2, 2, 60, "Monitoring file setting must be 0 (Disable) or 1 (Enable)!"},
      {3, 1, 60, "Invalid diagnostics option (value)!"},
  };
  for (const auto &c : cases) {
    char message[256] = "";
    EXPECT_EQ(ValidateUserMonitoringParamValue(c.row, c.value, message, sizeof message), c.result) << c.row;
    EXPECT_STREQ(message, c.message) << c.row;
  }
  // Eleven bytes hold ten characters and the terminator, so the message is cut after "Monitoring";
  // the result is still 60.
  char small[11] = "";
  EXPECT_EQ(ValidateUserMonitoringParamValue(2, 5, small, sizeof small), 60);
  EXPECT_STREQ(small, "Monitoring");
  EXPECT_EQ(ValidateUserMonitoringParamValue(0, 0, nullptr, 0), -1);
}

TEST_F(MonitoringSettings, StoredAndReadBack) {
  EXPECT_EQ(GetUserMonitoringParamValue("--Period"), 3600);
  EXPECT_EQ(GetUserMonitoringParamValue("-F"), 1);
  // Stored under the long name and read back under the short one: both lead to the same row.
  EXPECT_EQ(AddUserMonitoringParamValue("--interval", "120"), 0);
  EXPECT_EQ(GetUserMonitoringParamValue("-I"), 120);
  EXPECT_EQ(AddUserMonitoringParamValue("-Z", "1"), -1);
  // A text the row cannot hold whole is not cut into another number.
  EXPECT_EQ(AddUserMonitoringParamValue("-P", "0000000000000007200"), -1);
  // The refused text left the default in place.
  EXPECT_EQ(GetUserMonitoringParamValue("-P"), 3600);
  EXPECT_EQ(GetUserMonitoringParamValue("--Nothing"), -1);
  // Initializing again discards the stored 120.
  InitializeUserMonitoringParams();
  EXPECT_EQ(GetUserMonitoringParamValue("-I"), 60);
}

}  // namespace
