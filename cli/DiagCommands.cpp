// The grammars of the engine's link diagnostics, statistics, temperature,
// buffer-to-buffer credit recovery and driver feature setting commands. The
// settings go to the user tables of the diagnostics and target subsystems;
// nothing here talks to an adapter.
#include "cli/DiagCommands.h"

#include <cstdlib>

#include "cli/CommandSelection.h"
#include "cli/DiagSubParsers.h"
#include "cli/ParseMessage.h"
#include "core/CoreFile.h"
#include "core/CoreInit.h"
#include "core/PadmPreference.h"
#include "diag/BandwidthMonitor.h"
#include "diag/DiagLists.h"
#include "diag/DiagSettings.h"
#include "diag/ElsEchoTest.h"
#include "diag/HbaStatistics.h"
#include "diag/LinkStatus.h"
#include "diag/ScmrProfileEngine.h"
#include "diag/SwPortBeacon.h"
#include "diag/UserDiagnosticsTable.h"
#include "output/EngineServices.h"
#include "targets/DriverFeatures.h"
#include "targets/UserFeatureTable.h"

namespace hbacore {

namespace {

// Turns the words of one diagnostics command into selections that a later step runs. Each public
// parser reads the adapter from slot 1, then takes option and value pairs, has a sub-parser check
// each pair, and stores the accepted ones in the user tables. The run learns what to do from
// globals set on the way: a test flag, or a code in g_CmdOperation. The tables are initialized
// before the pairs are read, and checks that compare settings come after the last pair. The status
// returned is kCmdAccepted or a refusal code.
constexpr int kDiagRefused = 48;
constexpr int kStatisticsRows = 3;
constexpr int kCongestionRows = 2;
constexpr int kTemperatureRows = 5;
constexpr int kEchoTestKind = 6;

// Sets bParseErr along with the status, because RunFCCommandLine looks at that flag to tell a
// refused line from one it may execute.
int refuseWith(int status) {
  bParseErr = 1;
  return status;
}

// The diagnostics settings from slot 2 on, in pairs: a setting is stored, a
// port to leave out goes to the exclusion list, a destination stays in the
// target selection. 0, or the first refusal (its message in place).
int diagnosticsPairs(void) {
  uint32_t excluded = 0;
  // The bound on i + 1 keeps a value from being read past the last word. With argumentCount 6 the
  // pairs are slots 2/3 and 4/5.
  for (int i = 2; i + 1 < argumentCount; i += 2) {
    // The sub-parser's result selects the action: 0 is a checked setting, 1 an exclusion and 2 a
    // destination. A port name is left in targetWWPortName, which the next port name overwrites,
    // so an exclusion is handed on before the next pair is parsed.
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
  // Works on the stored table, so it runs after all pairs, and "tc" and "ti" may come in either
  // order. Comparison results 1 and 2 refuse the line; other results pass.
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
  // A refusal does not end the loop. If the first pair is refused with 52 and the second is
  // accepted, the second is still stored and 52 is returned, so callers must go by the status and
  // not by what the table holds.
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

// Shared by the HBA statistics and link status commands, which pass their own view and reset flags
// by reference. The word count picks the form: three words can only be a reset, while two words,
// or pairs from slot 2 on, are a view.
int parseStatistics(int &viewFlag, int &resetFlag, bool linkStatus) {
  if (argumentCount < 2) return RefuseUnsupported(kCmdUnknown);
  if (argumentCount == 3) {
    if (!IsWord(Slot(2), {"--reset", "/reset"})) return RefuseUnsupported(kCmdUnknown);
    resetFlag = 1;
    return ParseAdapterFormA(Slot(1)) == 0 ? kCmdAccepted : kCmdNoAdapter;
  }
  viewFlag = 1;
  if (ParseAdapterFormA(Slot(1)) != 0) return kCmdNoAdapter;
  // Both views have their pairs checked by the same statistics sub-parser; linkStatus only decides
  // which table takes the accepted ones.
  return statisticsPairs(2, [linkStatus](const char *name, const char *value) {
    if (linkStatus)
      AddUserDataForLinkStatus(name, value);
    else
      AddUserDataForHBAStatistics(name, value, kStatisticsRows);
  });
}

// A settings table filled pair by pair from slot 3: each pair checked, then
// stored; the first refusal of either ends it with 137.
template <typename Check, typename Store>
int settingPairs(Check check, Store store) {
  // Slot 2 holds the sub-command word, so pairs begin at 3. The || runs store only after check has
  // accepted the pair, and pairs stored before a refusal stay in the table.
  for (int i = 3; i + 1 < argumentCount; i += 2) {
    if (!check(Slot(i), Slot(i + 1)) || store(Slot(i), Slot(i + 1)) != 0) return refuseWith(kCmdUnknown);
  }
  return kCmdAccepted;
}

// Without any selection the command still needs a row to work on, so "ap" is stored as 1.
// Otherwise the pairs after the sub-command word are read as for the other statistics.
int congestionStatistics(int code) {
  g_CmdOperation = code;
  if (argumentCount == 3) {
    AddUserDataForHBAStatistics("ap", "1", kCongestionRows);
    return kCmdAccepted;
  }
  return statisticsPairs(3, [](const char *name, const char *value) {
    AddUserDataForHBAStatistics(name, value, kCongestionRows);
  });
}

int congestionSubCommand(void) {
  const char *word = Slot(2);
  // The two statistics words are tested before the word count because they are valid alone as well
  // as with pairs.
  if (IsWord(word, {"--stats", "/stats"})) return congestionStatistics(167);
  if (IsWord(word, {"--tgtstats", "/tgtstats"})) return congestionStatistics(168);
  // These sub-commands take no operands, so they are matched only when the word stands alone. A
  // "--mon" or "--profile" without settings also ends in this branch and is refused.
  if (argumentCount == 3) {
    struct Code {
      const char *dash, *slash;
      int code;
    };
    static const Code kCodes[] = {{"--hba", "/hba", 169},         {"--chk", "/chk", 163},
                                  {"--config", "/config", 164},   {"--enable", "/enable", 165},
                                  {"--disable", "/disable", 166}, {"--clear", "/clear", 170}};
    for (const Code &c : kCodes)
      if (IsWord(word, {c.dash, c.slash})) {
        g_CmdOperation = c.code;
        return kCmdAccepted;
      }
    return RefuseUnsupported(kCmdUnknown);
  }
  if (IsWord(word, {"--mon", "/mon"})) {
    g_CmdOperation = 183;
    // The parameters are initialized before the first pair, so that settingPairs adds to a fresh
    // set.
    InitializeUserMonitoringParams();
    return settingPairs(
        [](const char *name, const char *value) {
          return ParseUserMonitoringParams(name, value, g_ParseErrorMessage, sizeof g_ParseErrorMessage) == 0;
        },
        [](const char *name, const char *value) {
          // A refused check keeps the message the sub-parser wrote; a refused store gets this
          // general one.
          const int rc = AddUserMonitoringParamValue(name, value);
          if (rc) SetParseError("%s", "Invalid/unsupported input!");
          return rc;
        });
  }
  if (IsWord(word, {"--profile", "/profile"})) {
    g_CmdOperation = 171;
    InitializeScmrProfile();
    return settingPairs(
        [](const char *name, const char *value) {
          if (ParseScmrProfileParams(name, value, g_ParseErrorMessage, sizeof g_ParseErrorMessage) == 0) return true;
          // Replaces the sub-parser's own message, so a profile refusal reads the same whether the
          // check or the store caused it.
          SetParseError("%s", "Unsupported command line option!");
          return false;
        },
        [](const char *name, const char *value) {
          const int rc = AddScmrProfileParamValue(name, value);
          if (rc) SetParseError("%s", "Unsupported command line option!");
          return rc;
        });
  }
  return RefuseUnsupported(kCmdUnknown);
}

}  // namespace

int ParseLoopbackCommand(void) {
  // Clearing the flag does not change how the pairs are checked: with no test flag set,
  // diagnosticsMode still falls back to loopback.
  if (bOptionEnable == 0) bLoopBackTest = 0;
  InitializeUserDiagnosticsTable(2);
  if (argumentCount < 2) return RefuseNeedsInput();
  if (ParseAdapterFormA(Slot(1)) != 0) return kCmdNoAdapter;
  for (int i = 2; i + 1 < argumentCount; i += 2) {
    // Results 1 and 2 are refused here as well, so a loopback line accepts neither an exclusion
    // nor a destination port. Every refusal is reported as 48, whatever the sub-parser returned.
    if (ParseDiagnosticsParameters(Slot(i), Slot(i + 1), g_ParseErrorMessage, sizeof g_ParseErrorMessage) != 0)
      return refuseWith(kDiagRefused);
    AddUserDiagnosticsData(Slot(i), Slot(i + 1));
  }
  return checkCountAndIncrement();
}

int ParseRwBufferCommand(void) {
  CoreSetTargestLUNDiscoveryOption(1);
  InitializeUserDiagnosticsTable(1);
  // Two words are enough, since the settings are optional. Three words mean an option without its
  // value.
  if (argumentCount < 2 || argumentCount == 3) return RefuseNeedsInput();
  if (ParseAdapterFormA(Slot(1)) != 0) return kCmdNoAdapter;
  if (int rc = diagnosticsPairs()) return rc;
  return checkCountAndIncrement();
}

int ParsePingCommand(void) {
  bOptionEnable = PADMPreferenceGetKeyValue("node.hba.diagnostics.fcping.enable", 0);
  if (bOptionEnable == 0) return kCmdSwitchedOff;
  const char *word = Slot(0);
  // The conditional yields a reference to one of the three test flags. It must be set before
  // diagnosticsPairs runs, because ParseDiagnosticsParameters finds the test mode, and with it the
  // value checks, from these flags.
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
  // Help is accepted even when the feature is switched off; only a real request gets the
  // switched-off status.
  if (bOptionEnable == 0) return bHelp ? kCmdAccepted : kCmdSwitchedOff;
  bAsicTempareature = 1;
  if (bHelp) return kCmdAccepted;
  if (argumentCount < 2) return RefuseNeedsInput();
  if (ParseAdapterFormA(Slot(1)) != 0) return RefuseUnsupported(kCmdUnknown);
  // The command word, the adapter and whole pairs make an even count: 2 is a line without
  // settings, 4 has one pair, 5 has a value missing.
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

int ParseEchoPingCommand(void) {
  bOptionEnable = PADMPreferenceGetKeyValue("node.hba.diagnostics.fcping.enable", 0);
  if (bOptionEnable == 0) return kCmdSwitchedOff;
  // Set before the help return, so a help request also shows which test it belongs to.
  bEchoPingTest = 1;
  if (bHelp) return kCmdAccepted;
  CoreSetTargestLUNDiscoveryOption(1);
  InitializeUserDiagnosticsTable(kEchoTestKind);
  if (argumentCount < 2 || argumentCount == 3) return RefuseNeedsInput();
  if (ParseAdapterFormB(Slot(1)) != 0) return kCmdNoAdapter;
  int status = kCmdAccepted;
  for (int i = 2; i + 1 < argumentCount; i += 2) {
    const int rc =
        ParseDiagnosticsElsEchoPingParameters(Slot(i), Slot(i + 1), g_ParseErrorMessage, sizeof g_ParseErrorMessage);
    if (rc == 0)
      AddUserDiagnosticsElsEchoPingData(Slot(i), Slot(i + 1));
    else if (rc != 2)
      status = RefuseUnsupported(kCmdUnknown);
  }
  // The destination is added only when no pair was refused. Later pairs are still checked after a
  // refusal, but nothing reaches the destination list.
  if (bParseErr) return status;
  uint8_t interval = 0;
  CoreUnIntPtrToUnsignedChar(static_cast<uint32_t>(GetUserDiagnosticsElsEchoParamValue("-i")), &interval);
  // Interval, payload size and count are read back after the loop, so the options may come in any
  // order. The list's own result becomes the status of the command.
  return AddDiagnosticsElsEchoPingDestList(targetWWPortName, targetPortID, interval,
                                           static_cast<uint32_t>(GetUserDiagnosticsElsEchoParamValue("-l")),
                                           static_cast<uint32_t>(GetUserDiagnosticsElsEchoParamValue("-c")));
}

int ParseLinkCableBeaconCommand(void) {
  bOptionEnable = PADMPreferenceGetKeyValue("node.hba.diagnostics.lcb.enable", 0);
  // A switched-off feature does not end the parse here. bOptionEnable stays 0, and
  // RunFCCommandLine answers an otherwise valid line with its switched-off message.
  if (bOptionEnable != 0) bLCB = 1;
  if (bHelp) return kCmdAccepted;
  if (argumentCount % 2 != 0) return RefuseNeedsInput();
  if (ParseAdapterFormB(Slot(1)) != 0) return kCmdNoAdapter;
  // The adapter alone is not enough: at least one beacon setting must follow. This is tested after
  // the adapter, so a bad adapter is reported first.
  if (argumentCount == 2) return RefuseNeedsInput();
  int status = kCmdAccepted;
  for (int i = 2; i + 1 < argumentCount; i += 2) {
    if (ParseSwPortBeaconParameters(Slot(i), Slot(i + 1), g_ParseErrorMessage, sizeof g_ParseErrorMessage) != 0)
      status = refuseWith(kCmdUnknown);
    else
      AddUserSwPortBeaconParam(Slot(i), Slot(i + 1));
  }
  return status;
}

int ParseCongestionCommand(void) {
  CoreSetTargestLUNDiscoveryOption(1);
  if (argumentCount < 2) return RefuseUnsupported(kCmdUnknown);
  // An adapter refusal is reported once the sub-command has been read.
  const int adapter = ParseAdapterFormA(Slot(1));
  const int status = congestionSubCommand();
  // A sub-command refusal takes precedence; the adapter's result is returned only when the
  // sub-command was accepted.
  return status ? status : adapter;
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
  // Enable and disable take exactly one operand. CheckBBCRCmdInputs checks it and stores it in
  // g_BBCRSCN, so only the operation code is set here.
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
    // Taken from argumentList because ParseFeatureParameter rewrites the word in place. "Enable"
    // has become "1" by the time strtoul reads it below.
    char *value = argumentList[i + 1];
    if (ParseFeatureParameter(name, value) == -1) {
      SetParseError("%s", "Invalid driver parameter settings!");
      return -1;
    }
    AddUserFeatureConfig(name, static_cast<uint32_t>(strtoul(value, nullptr, 10)));
    if (IsWord(name, {"NewOnly", "NO"})) SetDriverSettingState(1);
  }
  // Looks at the settings together, so it must follow the last pair. Result 100 gets a message,
  // and every result is passed on as the status.
  const int rc = CheckUserFeatureConfigData();
  if (rc == 100) SetParseError("%s", "Invalid driver parameter settings!");
  return rc;
}

}  // namespace hbacore
