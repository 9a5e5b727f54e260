// The engine's congestion profile settings: names and values accepted and
// refused (messages bounded by the caller's buffer), the record each
// combination gives, a profile applied and shown, and the plot tool path.
#include <gtest/gtest.h>

#include <string>

#include "diag/ScmrProfileEngine.h"
#include "tests/diag/stats/stats_fixture.h"

namespace {

using clitest::SimulatedHost;

// The settings are kept inside the engine between calls, so each test starts by clearing them;
// otherwise a value parsed in one test would still count as given in the next.
struct ScmrProfileEngine : statstest::StatsTest {
  void SetUp() override {
    statstest::StatsTest::SetUp();
    InitializeScmrProfile();
  }
};

TEST_F(ScmrProfileEngine, NamesAndValues) {
  // Each setting has a long and a short name, matched without regard to case. The range depends on
  // the setting: 3 is accepted for the activation and 4 is not, while the other setting stops at
  // 1. A value that is no number and an unknown name share one general message, and every refusal
  // returns 60.
  const struct {
    const char *name, *value;
    int result;
    const char *message;
  } cases[] = {
      {"rd", "1", 0, ""},
      {"REVERTTODRV", "0", 0, ""},
      {"Activation", "3", 0, ""},
      {"AC", "4", 60,
       "Unsupported congestion management profile setting! Valid input is 0 (Monitor only), 1 (Conservative), 2 "
       "(Moderate) or 3 (Aggressive)!"},
      {"RevertToDrv", "2", 60,
       "Unsupported congestion management profile setting! Valid input is 0 (driver default) or 1 (NVRAM)!"},
      {"RD", "x1", 60, "Invalid/unsupported congestion management profile setting!"},
      {"Speed", "1", 60, "Invalid/unsupported congestion management profile setting!"},
  };
  for (const auto &c : cases) {
    char message[256] = "";
    EXPECT_EQ(ParseScmrProfileParams(c.name, c.value, message, sizeof message), c.result) << c.name << c.value;
    EXPECT_STREQ(message, c.message) << c.name << c.value;
  }
  char small[8] = "";
  // Eight bytes hold seven characters and the terminator, so the message is cut to "Unsuppo" while
  // the result stays 60.
  EXPECT_EQ(ValidateScmrProfileParamValue(1, 9, small, sizeof small), 60);
  EXPECT_STREQ(small, "Unsuppo");
  // The value 1 is in range for both settings, so the -1 comes from the missing buffer and is kept
  // apart from the 60 of a refused value.
  EXPECT_EQ(ValidateScmrProfileParamValue(0, 1, nullptr, 0), -1);
}

TEST_F(ScmrProfileEngine, RecordsAppliedAndShown) {
  SimulatedHost host("scmr-engine", "[adapter A]\nmodel = ZX2700\ndriver_attributes = 0x14000000\n");
  SDMDevice *d = SimulatedHost::Port(0);
  // A -1 in rd or ac means that the setting is not given. With neither given there is nothing to
  // build and the result is 265. RD 0 alone gives policy 1, and an activation alone gives control
  // 1, so {-1, 2} yields the bytes 1 and 2.
  const struct {
    int rd, ac, result;
    uint8_t control, policy;
  } cases[] = {
      {-1, -1, 265, 0, 0},
      {0, -1, 0, 0, 1},
      {1, 3, 0, 1, 3},
      {-1, 2, 0, 1, 2},
  };
  for (const auto &c : cases) {
    // Without this the settings of the previous case would still be present, and a case that
    // leaves one out would not test its absence.
    InitializeScmrProfile();
    if (c.rd >= 0) AddScmrProfileParamValue("RD", std::to_string(c.rd).c_str());
    if (c.ac >= 0) AddScmrProfileParamValue("Activation", std::to_string(c.ac).c_str());
    uint8_t record[16] = {0};
    EXPECT_EQ(UpdateSCMRProfileUserSettings(d, record), c.result) << c.rd << " " << c.ac;
    // The record is looked at only on success; for a refused combination just the result is
    // checked.
    if (c.result == 0) {
      EXPECT_EQ(record[1], c.control);
      EXPECT_EQ(record[2], c.policy);
    }
  }
  // With the settings cleared again, configuring ends with the same 265 as building the record
  // does, and tells the user that nothing changed.
  InitializeScmrProfile();
  EXPECT_EQ(ConfigureHBAPortSCMRProfile(d), 265);
  EXPECT_EQ(Document(Take()), "Command aborted. No change in congestion management profile!\n");
  AddScmrProfileParamValue("AC", "3");
  EXPECT_EQ(ConfigureHBAPortSCMRProfile(d), 0);
  // Drops the output of the configuration so that the document below holds only what the display
  // prints.
  Take();
  EXPECT_EQ(DisplayHBAPortSCMRProfile(d, 0, 0), 0);
  const std::string doc = Document(Take());
  // Only the activation was given, yet the management line reads NVRAM: this is the control value
  // 1 implied by an activation alone. Policy 3 is shown as Aggressive.
  EXPECT_NE(doc.find("HSCM Profile Management        : NVRAM\nHSCM Profile Activation        : Aggressive\n"),
            std::string::npos)
      << doc;
  EXPECT_EQ(GetAdapterNvramScmDisableOpt(d), 0);
}

TEST_F(ScmrProfileEngine, PlotToolPath) {
  EXPECT_EQ(PADMSetExternalPlotToolPath("/usr/bin/gnuplot"), 0);
  EXPECT_STREQ(CoreGetExternalPlotToolPath(), "/usr/bin/gnuplot");
  // The longest accepted path has 259 characters, which with the terminator makes 260 bytes. A
  // path that is too long is not cut, and it also clears the path set before, so the getter then
  // gives an empty string and not the gnuplot path.
  EXPECT_EQ(PADMSetExternalPlotToolPath(std::string(260, 'a').c_str()), -1);
  EXPECT_STREQ(CoreGetExternalPlotToolPath(), "");
  EXPECT_EQ(PADMSetExternalPlotToolPath(std::string(259, 'a').c_str()), 0);
  EXPECT_EQ(PADMSetExternalPlotToolPath(nullptr), -1);
}

}  // namespace
