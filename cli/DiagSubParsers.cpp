// The sub-parsers of the engine's diagnostics, statistics, temperature,
// buffer-to-buffer credit recovery and driver feature commands.
#include "cli/DiagSubParsers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/CoreLog.h"
#include "diag/DiagSettings.h"
#include "diag/ElsEchoTest.h"
#include "diag/HbaStatistics.h"
#include "diag/SwPortBeacon.h"
#include "diag/TemperatureLists.h"
#include "output/EngineServices.h"
#include "targets/UserFeatureTable.h"
#include "zduapi/src/common/src/utils.h"

namespace {

// Checks one option word and its value at a time and reports the outcome as a number. Two shared
// bodies do most of the work, one for statistics and temperature, one for port diagnostics and ELS
// echo; thin exported functions supply them with the table checks to use. Ordinary settings are
// only checked here and the caller stores them, while port names, port ids, data patterns and the
// credit recovery number go straight into globals. Most refusals pass through one helper that
// writes the message and sets bParseErr, which the run sequence reads later.
constexpr int kDiagRefused = 48;
constexpr int kStatsRefused = 52;
constexpr int kBeaconRefused = 244;
// The largest value a diagnostics setting is passed on with.
constexpr long kMaxDiagValue = 2097512;
// Eight byte pairs, with or without '-' between them.
constexpr size_t kPatternBytes = 8;

bool empty(const char *text) { return !text || !*text; }

bool is(const char *word, std::initializer_list<const char *> spellings) {
  for (const char *s : spellings)
    if (striscmp(word, s) == 0) return true;
  return false;
}

// Stricter than strtoul, which would take leading blanks, a sign or trailing text. "-5", "+5",
// "0x10" and an empty text all fail here, before any conversion.
bool allDigits(const char *text) {
  if (empty(text)) return false;
  for (const char *p = text; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// Returns the code it was given, so a caller can refuse in a single return statement. The text is
// cut to the buffer's size, and bParseErr is set even when there is no buffer to write to.
int refuse(int code, char *message, size_t size, const char *text) {
  if (message && size) snprintf(message, size, "%s", text);
  bParseErr = 1;
  return code;
}

// The first flag set wins, in this order. With none set the result is loopback, which also covers
// a loopback command whose flag was cleared because the feature is off.
int diagnosticsMode(void) {
  if (bLoopBackTest) return kDiagModeLoopback;
  if (bReadWriteBufferTest) return kDiagModeRwBuffer;
  if (bFCPingTest) return kDiagModeFcPing;
  if (bCTPingTest) return kDiagModeCtPing;
  if (bCTFTRTest) return kDiagModeCtTraceRoute;
  if (bEchoPingTest) return kDiagModeElsEcho;
  return kDiagModeLoopback;
}

// The statistics and temperature settings share one form; the table's name
// and value checks differ.
typedef int (*NameCheck)(const char *);
// Takes the row found by the name check, the number, and a buffer with its size for a reason. A
// nonzero result is a refusal code.
typedef int (*ValueCheck)(int, uint32_t, char *, size_t);

int parseMonitorSetting(const char *option, const char *value, char *message, size_t size, NameCheck name,
                        ValueCheck check) {
  if (empty(option) || empty(value) || !message) {
    bParseErr = 1;
    return kStatsRefused;
  }
  const int row = name(option);
  if (row < 0) return refuse(kStatsRefused, message, size, "Invalid/unsupported option!");
  // The value of this option is not a number, so it skips the digit test. It comes after the name
  // check, so a table that does not know the option still refuses it.
  if (is(option, {"LogToFile", "LF"})) return 0;
  if (!allDigits(value)) return refuse(kStatsRefused, message, size, "Invalid/unsupported input!");
  char reason[256] = {0};
  // The check's own code becomes the status, but its reason text is dropped in favour of the fixed
  // message.
  int rc = check(row, static_cast<uint32_t>(strtoul(value, nullptr, 10)), reason, sizeof reason);
  if (rc) return refuse(rc, message, size, "Invalid/unsupported input!");
  return 0;
}

// The port diagnostics and the ELS echo test read their settings the same
// way; the table, the pattern settings, the test mode and the two refusals
// differ.
struct DiagnosticsForm {
  // Gives the table row of an option name, or a negative number for an unknown one.
  int (*row)(const char *);
  // Tells which options carry a data pattern, whose value must not go through the digit test.
  bool (*pattern)(const char *);
  int mode;  // -1: the mode of the chosen test
  const char *unknownName;
  const char *badValue;
};

bool isPortPattern(const char *option) { return is(option, {"DP", "-P", "DataPattern", "--PayloadPattern"}); }
bool isEchoPattern(const char *option) { return is(option, {"-P", "--PayloadPattern"}); }

// Returns 0 for a checked setting, 1 for a port to exclude and 2 for a destination; anything else
// is a refusal. Address options are handled before the table lookup, so they need no row there.
int parseDiagnosticsSetting(const DiagnosticsForm &form, const char *option, const char *value, char *message,
                            size_t size) {
  if (!option || !value || !message) {
    bParseErr = 1;
    return -1;
  }
  // Worked out on each call: the forms are static constants, while the chosen test changes from
  // run to run.
  const int mode = form.mode < 0 ? diagnosticsMode() : form.mode;
  const bool exclude = is(option, {"-exclude", "-ex"});
  if (exclude || is(option, {"-wwn", "--PortName"})) {
    if (!*value) return refuse(132, message, size, "Invalid World Wide Port Name!");
    // Exclusions and destinations are converted into the same global, and only the result tells
    // the caller which one it holds.
    if (int rc = WWNatoi(value, targetWWPortName)) return refuse(rc, message, size, "Invalid World Wide Port Name!");
    return exclude ? 1 : 2;
  }
  if (is(option, {"-fcid", "--FCId"})) {
    if (int rc = PortIDatoi(value, targetPortID)) return refuse(rc, message, size, "Invalid Port ID!");
    return 2;
  }
  const int row = form.row(option);
  if (row < 0) return refuse(kDiagRefused, message, size, form.unknownName);
  if (form.pattern(option)) return ParseDataPattern(value, message, size);
  if (!allDigits(value)) return refuse(kDiagRefused, message, size, form.badValue);
  unsigned long long number = strtoull(value, nullptr, 10);
  // Limits the number before it is narrowed to int. "3000000" is checked as 2097512, and a digit
  // string too long for the type is limited too, since strtoull then gives its largest value.
  if (number > static_cast<unsigned long long>(kMaxDiagValue)) number = kMaxDiagValue;
  if (ValidateDiagnosticsParamValue(row, static_cast<int>(number), message, mode, size) != 0)
    return refuse(kDiagRefused, message, size, form.badValue);
  return 0;
}

}  // namespace

extern "C" {

int ParseDataPattern(const char *pattern, char *message, size_t size) {
  if (!pattern || !message) {
    bParseErr = 1;
    return -1;
  }
  const size_t n = strlen(pattern);
  PADMLogMessage(CORE_MSG_DEBUG, "ParseDataPattern: Pattern len = %d", static_cast<int>(n));
  // A predefined name is not converted: bCustomPattern is cleared and CustomizedDataPattern stays
  // as it was. The caller stores the word itself as the setting.
  if (is(pattern, {"random", "RPAT", "CRPAT", "CJTPAT", "CSPAT", "00", "55", "5A", "A5", "AA", "FF"})) {
    bCustomPattern = 0;
    return 0;
  }
  // The pattern holds eight bytes: a text of more pairs is refused before it
  // is converted. Every two characters but a '-' make one byte, so a
  // 23-character text must hold its seven separators.
  const bool full = n == 16 || n == 23;
  // "01-23-45-67-89-AB-CD-EF" has 23 characters and 7 separators, which leaves 16 digits and
  // passes. With only 6 separators, 17 would remain and the text is refused.
  const size_t digits = n - static_cast<size_t>(std::count(pattern, pattern + n, '-'));
  // Converted into a local buffer first, so a failed conversion leaves the previous custom pattern
  // and its flag alone.
  uint8_t bytes[kPatternBytes] = {0};
  if (digits <= 2 * kPatternBytes && FillDataPattern(pattern, bytes) == 0) {
    memcpy(CustomizedDataPattern, bytes, sizeof bytes);
    bCustomPattern = 1;
    return 0;
  }
  // A text of the right length gets code 3; one of another length gets 4 and is quoted in the
  // message.
  if (full) return refuse(3, message, size, "Unrecognized data pattern!");
  snprintf(message, size, "Invalid hexadecimal number (%s)!", pattern);
  bParseErr = 1;
  return 4;
}

int ParseDiagnosticsParameters(const char *option, const char *value, char *message, size_t size) {
  static const DiagnosticsForm kForm = {ValidateDiagnosticsParamName, isPortPattern, -1,
                                        "Invalid diagnostics option (flag)!", "Invalid diagnostics option (value)!"};
  return parseDiagnosticsSetting(kForm, option, value, message, size);
}

int ParseDiagnosticsElsEchoPingParameters(const char *option, const char *value, char *message, size_t size) {
  // The mode is fixed here, so the test flags play no part in checking echo settings.
  static const DiagnosticsForm kForm = {ValidateDiagnosticsElsEchoPingParamName, isEchoPattern, kDiagModeElsEcho,
                                        "Invalid/unsupported option!", "Invalid/unsupported input!"};
  return parseDiagnosticsSetting(kForm, option, value, message, size);
}

int AddDiagnosticsElsEchoPingDestination(const char *nodeName, const char *portId, uint32_t a, uint32_t b,
                                         uint32_t c) {
  if (empty(nodeName) || empty(portId)) return refuse(130, g_ParseErrorMessage, sizeof g_ParseErrorMessage,
                                                      "Invalid World Wide Port Name!");
  if (int rc = WWNatoi(nodeName, targetWWNodeName))
    return refuse(rc, g_ParseErrorMessage, sizeof g_ParseErrorMessage, "Invalid World Wide Node Name!");
  if (int rc = PortIDatoi(portId, targetPortID))
    return refuse(rc, g_ParseErrorMessage, sizeof g_ParseErrorMessage, "Invalid Port ID!");
  // Only the low byte of b is used for the interval: 300 is passed on as 44.
  return AddDiagnosticsElsEchoPingDestList(targetWWNodeName, targetPortID, static_cast<uint8_t>(b & 0xFF), a, c);
}

int ParseHBAStatisticsParameters(const char *option, const char *value, char *message, size_t size) {
  // Also checks the selections of the link status, congestion and credit recovery statistics,
  // whose callers differ only in where they store them.
  return parseMonitorSetting(option, value, message, size, ValidateHBAStatisticsParamName,
                             ValidateHBAStatisticsParamValue);
}

int ParseHBAGetBoardTempParameters(const char *option, const char *value, char *message, size_t size) {
  return parseMonitorSetting(option, value, message, size, ValidateGetTemperatureParamName,
                             ValidateGetTemperatureParamValue);
}

int ParseSwPortBeaconParameters(const char *option, const char *value, char *message, size_t size) {
  if (!option || !value || !message) {
    bParseErr = 1;
    return -1;
  }
  const int row = ValidateSwPortBeaconParamName(option);
  if (row < 0) return refuse(kBeaconRefused, message, size, "Invalid/unsupported option!");
  uint32_t number;
  if (is(option, {"-BC", "--BeaconCmd"})) {
    // A beacon command word other than on/off is refused here: nothing of
    // it may reach the table.
    if (is(value, {"on", "1"}))
      number = 1;
    else if (is(value, {"off", "2"}))
      number = 2;
    else
      return refuse(kBeaconRefused, message, size, "Invalid/unsupported input!");
  } else {
    number = static_cast<uint32_t>(strtoul(value, nullptr, 10));
  }
  if (ValidateSwPortBeaconParamVal(row, number, message, 0, size) != 0)
    return refuse(kBeaconRefused, message, size, "Invalid/unsupported input!");
  return 0;
}

int CheckBBCRCmdInputs(const char *option, const char *value) {
  if (!is(option, {"--enable", "/enable", "--disable", "/disable"}) || !allDigits(value)) return -1;
  const unsigned long number = strtoul(value, nullptr, 10);
  // Digit strings too long for the type become the largest value and fail here too, so the
  // narrowing to one byte loses nothing. g_BBCRSCN is written only after this test; on refusal it
  // keeps its value, and the caller reports the error.
  if (number < 1 || number > 15) return -1;
  g_BBCRSCN = static_cast<uint8_t>(number);
  return 0;
}

// The value must be writable text, as the enable and disable words are replaced in it. The caller
// relies on that when it converts the same word afterwards.
int ParseFeatureParameter(const char *feature, char *value) {
  if (empty(feature) || empty(value)) {
    bParseErr = 1;
    return -1;
  }
  const int index = ValidateFeatureName(feature);
  PADMLogMessage(CORE_MSG_DEBUG, "ParseFeatureParameter: paramIndex=%d value=%s", index, value);
  if (index >= 0) {
    // The replacement is shorter than the word it overwrites, so it fits. Words of an unknown
    // feature are left alone, so the message below quotes them as typed.
    if (striscmp(value, "Enable") == 0) strcpy(value, "1");
    if (striscmp(value, "Disable") == 0) strcpy(value, "0");
  }
  if (index < 0 || !allDigits(value)) {
    snprintf(g_ParseErrorMessage, sizeof g_ParseErrorMessage, "Invalid command option (%s=%s)!", feature, value);
    bParseErr = 1;
    return -1;
  }
  uint32_t number = static_cast<uint32_t>(strtoul(value, nullptr, 10));
  if (index == 4 && number == 1) number = 2;
  int rc = ValidateFeatureValue(static_cast<uint32_t>(index), number);
  // Only -1 counts as a parse error. Other results are returned as they are, and
  // ParseSetFeaturesCommand goes on to store the value.
  if (rc == -1) bParseErr = 1;
  return rc;
}

}  // extern "C"
