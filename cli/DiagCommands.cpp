// The grammars of the engine's link diagnostics, statistics, temperature,
// buffer-to-buffer credit recovery and driver feature setting commands. The
// settings go to the user tables of the diagnostics and target subsystems;
// nothing here talks to an adapter.
#include "cli/DiagCommands.h"

#include <cstdlib>

#include "cli/CommandSelection.h"
#include "cli/DiagSubParsers.h"
#include "cli/EngineServices.h"
#include "cli/ParseMessage.h"
#include "core/CoreInit.h"
#include "core/PadmPreference.h"
#include "diag/DiagLists.h"
#include "diag/DiagSettings.h"
#include "diag/HbaStatistics.h"
#include "diag/LinkStatus.h"
#include "diag/UserDiagnosticsTable.h"
#include "targets/DriverFeatures.h"
#include "targets/UserFeatureTable.h"

namespace hbacore {

namespace {

constexpr int kDiagRefused = 48;
constexpr int kStatisticsRows = 3;
constexpr int kCongestionRows = 2;
constexpr int kTemperatureRows = 5;

int refuseWith(int status) {
  bParseErr = 1;
  return status;
}

// The diagnostics settings from slot 2 on, in pairs: a setting is stored, a
// port to leave out goes to the exclusion list, a destination stays in the
// target selection. 0, or the first refusal (its message in place).
int diagnosticsPairs(void) {
  uint32_t excluded = 0;
  for (int i = 2; i + 1 < argumentCount; i += 2) {
    const int rc = ParseDiagnosticsParameters(Slot(i), Slot(i + 1), g_ParseErrorMessage, sizeof g_ParseErrorMessage);
    if (rc == 0)
      AddUserDiagnosticsData(Slot(i), Slot(i + 1));
    else if (rc == 1)
      AddDeviceToDisableList(targetWWPortName, excluded++);
    else if (rc != 2)
      return refuseWith(rc);
  }
  return kCmdAccepted;
}

// The test count must stay above the increment.
int checkCountAndIncrement(void) {
  const int rc = CompareUserDiagParamValue("tc", "ti");
  if (rc != 1 && rc != 2) return kCmdAccepted;
  SetParseError("Diagnostics Test Increment value (%d) must be less than Test Count value (%d)!",
                GetUserDiagParamValue("ti"), GetUserDiagParamValue("tc"));
  return kDiagRefused;
}

// Statistics selections from slot `first` on, in pairs; every pair is
// checked, the accepted ones stored. 0, or the last refusal's status.
template <typename Store>
int statisticsPairs(int first, Store store) {
  int status = kCmdAccepted;
  for (int i = first; i + 1 < argumentCount; i += 2) {
    const int rc = ParseHBAStatisticsParameters(Slot(i), Slot(i + 1), g_ParseErrorMessage, sizeof g_ParseErrorMessage);
    if (rc)
      status = refuseWith(rc);
    else
      store(Slot(i), Slot(i + 1));
  }
  return status;
}

int parseStatistics(int &viewFlag, int &resetFlag, bool linkStatus) {
  if (argumentCount < 2) return RefuseUnsupported(kCmdUnknown);
  if (argumentCount == 3) {
    if (!IsWord(Slot(2), {"--reset", "/reset"})) return RefuseUnsupported(kCmdUnknown);
    resetFlag = 1;
    return ParseAdapterFormA(Slot(1)) == 0 ? kCmdAccepted : kCmdNoAdapter;
  }
  viewFlag = 1;
  if (ParseAdapterFormA(Slot(1)) != 0) return kCmdNoAdapter;
  return statisticsPairs(2, [linkStatus](const char *name, const char *value) {
    if (linkStatus)
      AddUserDataForLinkStatus(name, value);
    else
      AddUserDataForHBAStatistics(name, value, kStatisticsRows);
  });
}

}  // namespace

int ParseLoopbackCommand(void) {
  if (bOptionEnable == 0) bLoopBackTest = 0;
  InitializeUserDiagnosticsTable(2);
  if (argumentCount < 2) return RefuseNeedsInput();
  if (ParseAdapterFormA(Slot(1)) != 0) return kCmdNoAdapter;
  for (int i = 2; i + 1 < argumentCount; i += 2) {
    if (ParseDiagnosticsParameters(Slot(i), Slot(i + 1), g_ParseErrorMessage, sizeof g_ParseErrorMessage) != 0)
      return refuseWith(kDiagRefused);
    AddUserDiagnosticsData(Slot(i), Slot(i + 1));
  }
  return checkCountAndIncrement();
}

int ParseRwBufferCommand(void) {
  CoreSetTargestLUNDiscoveryOption(1);
  InitializeUserDiagnosticsTable(1);
  if (argumentCount < 2 || argumentCount == 3) return RefuseNeedsInput();
  if (ParseAdapterFormA(Slot(1)) != 0) return kCmdNoAdapter;
  if (int rc = diagnosticsPairs()) return rc;
  return checkCountAndIncrement();
}

int ParsePingCommand(void) {
  bOptionEnable = PADMPreferenceGetKeyValue("node.hba.diagnostics.fcping.enable", 0);
  if (bOptionEnable == 0) return kCmdSwitchedOff;
  const char *word = Slot(0);
  int &flag = IsWord(word, {"-fcp", "/fcp", "-fcping", "/fcping"}) ? bFCPingTest
              : IsWord(word, {"-ctp", "/ctp", "-ctping", "/ctping"}) ? bCTPingTest
                                                                      : bCTFTRTest;
  flag = 1;
  if (bHelp) return kCmdAccepted;
  CoreSetTargestLUNDiscoveryOption(1);
  InitializeUserDiagnosticsTable(1);
  if (argumentCount < 2 || argumentCount == 3) return RefuseNeedsInput();
  if (ParseAdapterFormB(Slot(1)) != 0) return kCmdNoAdapter;
  if (int rc = diagnosticsPairs()) return rc;
  return checkCountAndIncrement();
}

int ParseStatisticsCommand(void) { return parseStatistics(bViewHBAStatistics, bResetHBAStatistics, false); }

int ParseLinkStatusCommand(void) {
  CoreSetTargestLUNDiscoveryOption(1);
  return parseStatistics(bViewLinkStatus, bResetLinkStatus, true);
}

int ParseTempMonitorCommand(void) {
  bAsicTempareature = 0;
  bOptionEnable = PADMPreferenceGetKeyValue("node.host.monitor.temperature.enable", 0);
  if (bOptionEnable == 0) return bHelp ? kCmdAccepted : kCmdSwitchedOff;
  bAsicTempareature = 1;
  if (bHelp) return kCmdAccepted;
  if (argumentCount < 2) return RefuseNeedsInput();
  if (ParseAdapterFormA(Slot(1)) != 0) return RefuseUnsupported(kCmdUnknown);
  if (argumentCount % 2 != 0) return RefuseNeedsInput();
  g_CmdOperation = 160;
  int status = kCmdAccepted;
  for (int i = 2; i + 1 < argumentCount; i += 2) {
    const int rc =
        ParseHBAGetBoardTempParameters(Slot(i), Slot(i + 1), g_ParseErrorMessage, sizeof g_ParseErrorMessage);
    if (rc)
      status = refuseWith(rc);
    else
      AddUserDataForHBAStatistics(Slot(i), Slot(i + 1), kTemperatureRows);
  }
  return status;
}

int ParseBbcrCommand(void) {
  if (argumentCount < 3) return RefuseNeedsInput();
  if (ParseAdapterFormA(Slot(1)) != 0) return kCmdNoAdapter;
  const char *word = Slot(2);
  if (argumentCount == 3 && IsWord(word, {"--info", "/info"})) {
    g_CmdOperation = 127;
    return kCmdAccepted;
  }
  if (IsWord(word, {"--stats", "/stats"})) {
    g_CmdOperation = 130;
    return statisticsPairs(3, [](const char *name, const char *value) {
      AddUserDataForHBAStatistics(name, value, kStatisticsRows);
    });
  }
  const bool enable = IsWord(word, {"--enable", "/enable"});
  if (argumentCount == 4 && (enable || IsWord(word, {"--disable", "/disable"}))) {
    g_CmdOperation = enable ? 128 : 129;
    return CheckBBCRCmdInputs(word, Slot(3)) == 0 ? kCmdAccepted : RefuseOperand(kCmdOperandRefused, Slot(3));
  }
  return RefuseUnsupported(kCmdUnknown);
}

int ParseSetFeaturesCommand(void) {
  bOptionEnable = 1;
  InitializeFeatureTable();
  if (argumentCount < 2 || argumentCount == 3) return RefuseNeedsInput();
  if (ParseAdapterFormB(Slot(1)) != 0) return kCmdNoAdapter;
  for (int i = 2; i + 1 < argumentCount; i += 2) {
    const char *name = Slot(i);
    char *value = argumentList[i + 1];
    if (ParseFeatureParameter(name, value) == -1) {
      SetParseError("%s", "Invalid driver parameter settings!");
      return -1;
    }
    AddUserFeatureConfig(name, static_cast<uint32_t>(strtoul(value, nullptr, 10)));
    if (IsWord(name, {"NewOnly", "NO"})) SetDriverSettingState(1);
  }
  const int rc = CheckUserFeatureConfigData();
  if (rc == 100) SetParseError("%s", "Invalid driver parameter settings!");
  return rc;
}

}  // namespace hbacore
