/*
 * Turns the diagnostics options a user gave into the settings a test runs with. Options are kept
 * as text in six-row tables: a name is resolved to a row, its value is checked against the limits
 * of the chosen test, and the text is stored. Checking and storing are separate calls, so the
 * caller has to check first. CopyUserDiagnosticsDataToDiagTable later parses the rows into a
 * DiagTable and fits the data size to the test and chip, and the two display functions print such
 * a table. Global test flags decide which names and which table apply, so they must be set before
 * a lookup.
 */
#include "diag/DiagSettings.h"

#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/FabricNames.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"

namespace {

// Status for a known option with a value out of range; kUnknownRow is the status for a row number
// that has no check at all.
constexpr int kInvalidValue = 48;
constexpr int kUnknownRow = 60;
constexpr int32_t kLargestDataSize = 2097512;
constexpr int32_t kRwBufferDataSize = 128;

// A null on either side counts as no match, so two nulls do not match either.
bool SameNoCase(const char *a, const char *b) { return a && b && strcasecmp(a, b) == 0; }

// True for the three ping style tests that take only a count, an increment and an error action.
// Their names resolve to 0 through 2, while the same options sit in rows 2 through 4 of the
// settings table, which is why callers add 2.
bool PingChosen() { return bFCPingTest || bCTPingTest || bCTFTRTest; }

// Both tables are walked as exactly six rows by the loops below, so a change in the row count of
// either one has to be made in those loops too.
SettingsRow *Table() { return bEchoPingTest ? UserDiagnosticsElsEchoParam : UserDiagnosticsParam; }

// With a size of 0 the message buffer is left untouched, but the status is still returned.
int Refuse(char *message, size_t size, int status, const char *text) {
  if (size) snprintf(message, size, "%s", text);
  return status;
}

bool OneOf(uint32_t v, std::initializer_list<uint32_t> list) {
  for (uint32_t x : list)
    if (v == x) return true;
  return false;
}

// Only the upper limit is tested. A count of 0 passes, and a negative input arrives as a large
// unsigned number and fails: -1 becomes 4294967295, well above 10000. The menu flag changes the
// wording, not the limit.
int CountCheck(uint32_t v, uint32_t max, char *message, size_t size, const char *menuText, const char *text) {
  return v <= max ? 0 : Refuse(message, size, kInvalidValue, bMenu ? menuText : text);
}

// One aligned settings line: the label padded to 25 characters, a colon
// and the value.
void SettingLine(const char *label, const char *format, ...) __attribute__((format(printf, 2, 3)));
void SettingLine(const char *label, const char *format, ...) {
  // Values longer than 127 characters are cut. With the colon, space and terminator this leaves 62
  // characters of the line buffer for the label (192 - 127 - 3).
  char value[128];
  va_list ap;
  va_start(ap, format);
  vsnprintf(value, sizeof value, format, ap);
  va_end(ap);
  char line[192];
  snprintf(line, sizeof line, "%-25s: %s", label, value);
  pafxPrint(line);
}

const char *TestName(int kind) {
  switch (kind) {
    case kDiagModeLoopback: return "Loopback";
    case kDiagModeRwBuffer: return "R/W Buffer";
    case kDiagModeFcPing: return "FC Ping";
    case kDiagModeCtPing: return "CT Ping";
    case kDiagModeCtTraceRoute: return "CT Fabric Trace Route";
    case kDiagModeElsEcho: return "ELS Echo Ping";
    default: return "Unknown";
  }
}

const char *LoopbackTypeName(uint32_t type) {
  static const char *const kNames[] = {"10 Bit Internal", "1 Bit Serial Internal", "External",
                                       "ELS Echo",        "Internal",              "Maximum I/O"};
  // The type is unsigned, so this one comparison covers the whole range outside the array.
  return type < 6 ? kNames[type] : "Unknown";
}

// The settings lines shared by both settings displays.
void PrintSettingsLines(SDMDevice *port, DiagTable *table, int kind) {
  const bool loopback = kind == kDiagModeLoopback;
  const bool echo = kind == kDiagModeElsEcho;
  SettingLine("Diagnostics Test", "%s", TestName(kind));
  if (echo) {
    // This points into the table itself, so a switch name filled in by the lookup below stays in
    // the table after printing. Showing the settings can therefore change the destination that
    // later users of the table see.
    uint8_t *n = table->EchoDestinationName;
    static const uint8_t kZero[8] = {0};
    if (memcmp(n, kZero, 8) == 0) CoreGetAttachedSwitchFabricWWN(port, n, 8);
    SettingLine("Destination WWN", "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", n[0], n[1], n[2], n[3], n[4], n[5], n[6],
                n[7]);
  }
  const uint8_t *p = table->DataPattern;
  switch (table->DataPatternKind) {
    case 0: SettingLine("Data Pattern", "Random (RPAT)"); break;
    case 1: SettingLine("Data Pattern", "CRPAT (192B)"); break;
    case 2: SettingLine("Data Pattern", "CJTPAT (228B)"); break;
    case 3: SettingLine("Data Pattern", "CSPAT (2048B)"); break;
    default:
      // Kind 4 holds eight bytes given by the user and kind 5 one byte repeated eight times. Only
      // these have meaningful pattern bytes to show; the named kinds above print a fixed text
      // instead.
      SettingLine(table->DataPatternKind == 4 ? "Data Pattern (Custom)" : "Data Pattern",
                  "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
      break;
  }
  SettingLine("Data Size (Bytes)", "%d", table->DataSize);
  const char *countLabel = echo ? "Number of Echo Requests" : loopback ? "Number of tests (1-65535)" : "Number of tests (1-10000)";
  // Continuous takes precedence over the count, which is 0 when CopyUserDiagnosticsDataToDiagTable
  // turned it on and would mislead if printed.
  if (table->Continuous)
    SettingLine(countLabel, "Continuous");
  else
    SettingLine(countLabel, "%d", table->TestCount);
  SettingLine(loopback ? "Test Increment(1-65535)" : "Test Increment(1-10000)", "%d", table->TestIncrement);
  static const char *const kOnError[] = {"Ignore", "Stop", "Loop"};
  // The range check keeps an unexpected stored action from indexing past the three names.
  SettingLine("Abort on Error", "%s", table->OnError < 3 ? kOnError[table->OnError] : "Unknown");
  SettingLine("Test Continuous", "%s", table->Continuous ? "ON" : "OFF");
  if (loopback) SettingLine("Loopback Type", "%s", LoopbackTypeName(table->LoopbackType));
}

// The temporary string lives until the print call returns, so passing its character pointer is
// valid.
void DashLine(size_t n) { pafxPrint(std::string(n, '-').c_str()); }

// Adding the process id gives two processes that start in the same second different seeds.
void SeedFromClock() { srand(static_cast<unsigned>(time(nullptr)) + static_cast<unsigned>(getpid())); }

}  // namespace

extern "C" {

volatile uint32_t g_DiagState = 0;
int g_iDiagResult = 0;
int g_bGenerateRandom = 0;
int g_iDiagTotalErrors = 0;
int g_bDiagErr = 0;
int g_TotalRun = 0;

// Stores the text without checking it, and ignores a name that matches no row. Text longer than
// the row's value field is cut to fit.
void AddUserDiagnosticsData(const char *name, const char *value) {
  if (!name || !value) return;
  SettingsRow *t = Table();
  for (int i = 0; i < 6; ++i) {
    if (!SameNoCase(t[i].Alias, name) && !SameNoCase(t[i].Name, name)) continue;
    memset(t[i].Value, 0, sizeof t[i].Value);
    snprintf(t[i].Value, sizeof t[i].Value, "%s", value);
  }
}

// Returns the position of the option within the name set of the chosen test, or -1 when it is not
// there. The ping flags are tested before the echo flag, so they win if both are set. For echo and
// the general tests the position is also the table row; for the ping tests it is the row minus 2.
int ValidateDiagnosticsParamName(const char *name) {
  if (!name) return -1;
  static const char *const kPing[3][2] = {{"TestCount", "TC"}, {"TestIncrement", "TI"}, {"OnError", "OE"}};
  static const char *const kEcho[6][2] = {{"--PayloadPattern", "-P"}, {"--PayloadSize", "-L"}, {"--Count", "-C"},
                                          {"--Interval", "-I"},       {"--Error", "-E"},       {"--Echo", "-T"}};
  if (PingChosen()) {
    for (int i = 0; i < 3; ++i)
      if (SameNoCase(name, kPing[i][0]) || SameNoCase(name, kPing[i][1])) return i;
    return -1;
  }
  if (bEchoPingTest) {
    for (int i = 0; i < 6; ++i)
      if (SameNoCase(name, kEcho[i][0]) || SameNoCase(name, kEcho[i][1])) return i;
    return -1;
  }
  for (int i = 0; i < 6; ++i)
    if (SameNoCase(name, UserDiagnosticsParam[i].Name) || SameNoCase(name, UserDiagnosticsParam[i].Alias)) return i;
  return -1;
}

// The row must come from the same name set as the mode: row 0 is the test count for a ping mode
// but the data pattern otherwise. Returns 0 when accepted, and writes the message only on refusal.
// A null message buffer is refused with 48 before anything is checked, so callers need one even if
// they ignore the text.
int ValidateDiagnosticsParamValue(int row, int value, char *message, int mode, size_t size) {
  if (!message) return kInvalidValue;
  const bool extended = PADMPreferenceGetKeyValue("node.hba.diagnostics.extended.enable", 0) != 0;
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateDiagnosticsParamValue: pAlias=%d, pValue=%d, dMode=%d\n", row, value, mode);
  const uint32_t v = static_cast<uint32_t>(value);
  static const char kCountMenu[] = "Test count value must be from 1 to 10000!";
  static const char kCount[] = "Test count value must be from 0 to 10000!";
  static const char kIncrement[] = "Test increment value must be from 1 to 10000!";
  static const char kOnError[] = "Error value must be 0 (Ignore), 1 (Stop) or 2 (Loop)!";
  // The ping modes have their own three-row numbering and never reach the general switch below.
  if (mode == kDiagModeFcPing || mode == kDiagModeCtPing || mode == kDiagModeCtTraceRoute) {
    switch (row) {
      case 0: return CountCheck(v, 10000, message, size, kCountMenu, kCount);
      case 1: return CountCheck(v, 10000, message, size, kIncrement, kIncrement);
      case 2: return CountCheck(v, 2, message, size, kOnError, kOnError);
      default: return Refuse(message, size, kUnknownRow, "Invalid diagnostics option (value)!");
    }
  }
  switch (row) {
    case 0:
      // Here the value is a single character code, not a number, so the caller passes the pattern
      // one character at a time: 'f' is accepted and 'g' is refused.
      return isxdigit(value) ? 0 : Refuse(message, size, kInvalidValue, "Data Pattern value must be in hex!");
    case 1:
      // Sizes are an exact list, not a range, so 100 is refused in each mode. Loopback accepts the
      // larger second list only when the extended preference is on, while echo stops at 2048 and
      // the remaining modes at 128.
      if (mode == kDiagModeLoopback) {
        if (OneOf(v, {8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65535, 65536}) ||
            (extended && OneOf(v, {131072, 262144, 524287, 1048576, 2097512})))
          return 0;
        return Refuse(message, size, kInvalidValue,
                      "Data Size value must be 8,16,32,64,128,256,512,1024,2048,4096,8192,16384,32768 or 65535 bytes!");
      }
      if (mode == kDiagModeElsEcho)
        return OneOf(v, {8, 16, 32, 64, 128, 256, 512, 1024, 2048})
                   ? 0
                   : Refuse(message, size, kInvalidValue,
                            "Data Size value must be 8,16,32,64,128,256,512,1024 or 2048 bytes!");
      return OneOf(v, {8, 16, 32, 64, 128})
                 ? 0
                 : Refuse(message, size, kInvalidValue, "Data Size value must be 8,16,32,64 or 128 bytes!");
    case 2:
      if (mode == kDiagModeLoopback)
        return CountCheck(v, 65535, message, size, "Test count value must be from 1 to 65535!",
                          "Test Count value must be 0-65535!");
      if (mode == kDiagModeElsEcho)
        return CountCheck(v, 1000, message, size, "Test count value must be from 1 to 1000!",
                          "Count value must be from 0 to 1000!");
      return CountCheck(v, 10000, message, size, kCountMenu, kCount);
    case 3:
      if (mode == kDiagModeLoopback)
        return CountCheck(v, 65535, message, size, "Test Increment value must be 1-65535!",
                          "Test Increment value must be 1-65535!");
      if (mode == kDiagModeElsEcho)
        return CountCheck(v, 60, message, size, "Wait Interval value must be from 1 to 60!",
                          "Wait Interval value must be from 1 to 60!");
      return CountCheck(v, 10000, message, size, kIncrement, kIncrement);
    case 4: return CountCheck(v, 2, message, size, kOnError, kOnError);
    case 5:
      // Types 0 through 4 are open to use, and 5, shown as Maximum I/O, needs its own preference.
      // A negative type turns into a large unsigned number and is refused.
      if (v <= 4 || (v == 5 && PADMPreferenceGetKeyValue("node.hba.diagnostics.maxio.enable", 0) != 0)) return 0;
      if (size) snprintf(message, size, "Invalid diagnostics loopback type (%d)!", value);
      return kInvalidValue;
    case 6: return 0;
    default: return Refuse(message, size, kUnknownRow, "Invalid diagnostics option (value)!");
  }
}

// Tells whether the stored count can hold at least one increment: 0 when it can, 2 when the count
// is smaller. Count 10 with increment 20 gives 2, and count 20 with increment 10 gives 0. A result
// of 1 means either that the first name did not lead to the count row or that the increment is 0,
// and -1 that the second name did not lead to the increment row.
int CompareUserDiagParamValue(const char *countName, const char *incrementName) {
  auto rowOf = [](const char *name) {
    int row = ValidateDiagnosticsParamName(name);
    // An unknown name falls back to position 0 so that the array index stays valid; the alias
    // comparisons below then judge the row that was reached.
    if (row < 0) row = 0;
    // Moves a ping position to its table row, for example TI from 1 to 3, and caps the result at
    // the last row.
    if (PingChosen()) row = row + 2 > 5 ? 5 : row + 2;
    return row;
  };
  const SettingsRow &count = UserDiagnosticsParam[rowOf(countName)];
  const SettingsRow &increment = UserDiagnosticsParam[rowOf(incrementName)];
  if (strcmp(count.Alias, "TC") != 0) return 1;
  long c = strtol(count.Value, nullptr, 10);
  // A count of 0 means a continuous run, so there is no total for the increment to exceed, and the
  // increment is not looked at.
  if (c == 0) return 0;
  if (strcmp(increment.Alias, "TI") != 0) return -1;
  long i = strtol(increment.Value, nullptr, 10);
  if (i == 0) return 1;
  return c < i ? 2 : 0;
}

// Reads the stored text as a decimal number, so a value that is not numeric, such as CRPAT, comes
// back as 0. Use GetUserDiagParamValueStr for the pattern row. Returns -1 for a name the chosen
// test does not have.
int GetUserDiagParamValue(const char *name) {
  int row = ValidateDiagnosticsParamName(name);
  if (row < 0) return -1;
  if (PingChosen()) row += 2;
  const SettingsRow &r = Table()[row];
  // Confirms that the row reached by position really carries the requested name, since the
  // position may come from a fixed name list rather than from the table itself.
  if (!SameNoCase(r.Alias, name) && !SameNoCase(r.Name, name)) return -1;
  return static_cast<int>(strtol(r.Value, nullptr, 10));
}

// Matches the alias only, not the long name, and returns the length copied or -1. The caller's
// buffer must hold a full value field plus one byte, because its size is not passed in.
int GetUserDiagParamValueStr(const char *alias, char *out) {
  if (!alias || !out) return -1;
  for (const SettingsRow *r = Table(); r != Table() + 6; ++r) {
    if (!SameNoCase(r->Alias, alias)) continue;
    // The bounded length keeps the read inside the field even if the text fills it without a
    // terminator; the terminator is added to the copy instead.
    size_t n = strnlen(r->Value, sizeof r->Value);
    memcpy(out, r->Value, n);
    out[n] = '\0';
    return static_cast<int>(n);
  }
  return -1;
}

void GenerateRandomPattern(int32_t slots[8]) {
  SeedFromClock();
  // Each slot is a full integer but holds a single byte value, 0 through 255.
  for (int i = 0; i < 8; ++i) slots[i] = rand() & 0xFF;
}

// Draws again until a number from 0 through 8 turns up, so nine results are possible and 8 is one
// of them.
int GenerateIndex(void) {
  SeedFromClock();
  int n;
  do n = rand() % 65356;
  while (n > 8);
  return n;
}

void PrintUserDiagnosticsData(void) {
  PADMLogMessage(CORE_MSG_DEBUG, "PrintUserDiagnosticsData:");
  for (const SettingsRow *r = Table(); r != Table() + 6; ++r)
    PADMLogMessage(CORE_MSG_DEBUG, "%s (%s): %s", r->Name, r->Alias, r->Value);
  PADMLogMessage(CORE_MSG_DEBUG, "PrintUserDiagnosticsData: exit");
}

// Continuous, DataIntegrityCheck and g_bGenerateRandom are only ever raised here, not lowered, so
// a caller that reuses a table must clear the first two itself. The numbers are parsed without
// range checks apart from the upper limit on the size, which relies on
// ValidateDiagnosticsParamValue having been applied earlier.
void CopyUserDiagnosticsDataToDiagTable(SDMDevice *port, DiagTable *table, uint32_t kind) {
  if (!table) return;
  PADMLogMessage(CORE_MSG_DEBUG, "Updating Diagnostics Parameter ***");
  // Without a port, family 12 is used for the frame size decision below and the table's device
  // number is left as it was.
  const int family = port ? CoreGetVCXType(port) : 12;
  if (port) table->DeviceNumber = port->Instance;
  table->DataSize = 8;
  const SettingsRow *t = UserDiagnosticsParam;
  PADMLogMessage(CORE_MSG_DEBUG, "CopyUserDiagnosticsDataToDiagTable: TC==%d", static_cast<int>(strtol(t[2].Value, nullptr, 10)));
  const char *pattern = t[0].Value;
  const uint8_t *p = table->DataPattern;
  // Pattern names are tried before the custom flag, so a named pattern wins even when
  // bCustomPattern is set. The four named kinds leave the table's pattern bytes untouched.
  if (SameNoCase(pattern, "Random")) {
    table->DataPatternKind = 0;
    g_bGenerateRandom = 1;
  } else if (SameNoCase(pattern, "CRPAT")) {
    table->DataPatternKind = 1;
  } else if (SameNoCase(pattern, "CJTPAT")) {
    table->DataPatternKind = 2;
  } else if (SameNoCase(pattern, "CSPAT")) {
    table->DataPatternKind = 3;
  } else if (bCustomPattern) {
    table->DataPatternKind = 4;
    memcpy(table->DataPattern, CustomizedDataPattern, 8);
    PADMLogMessage(CORE_MSG_DEBUG, "Customized Data Pattern:%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", p[0], p[1], p[2],
                   p[3], p[4], p[5], p[6], p[7]);
  } else {
    table->DataPatternKind = 5;
    // Takes at most two characters and does not read past the end of a one-character text. The
    // parsed byte then fills all eight positions: "a5" gives a5 eight times, and "7" gives 07
    // eight times.
    char two[3] = {pattern[0], pattern[0] ? pattern[1] : '\0', '\0'};
    memset(table->DataPattern, static_cast<int>(strtoul(two, nullptr, 16)), 8);
    PADMLogMessage(CORE_MSG_DEBUG, "Data Pattern:%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", p[0], p[1], p[2], p[3], p[4],
                   p[5], p[6], p[7]);
  }
  long size = strtol(t[1].Value, nullptr, 10);
  // The limit is applied while the number is still a long, before it is narrowed to 32 bits.
  table->DataSize = static_cast<int32_t>(size > kLargestDataSize ? kLargestDataSize : size);
  const bool bigFrames = CoreFamilyHas(family, kTraitDiagBigFrames) != 0;
  // Kinds 1 and 2 are capped at 128 bytes, so a stored 2048 becomes 128 without a message. The
  // other kinds swap between 65535 and 65536 according to the chip's big frame trait, so the user
  // may enter either one: 65536 becomes 65535 without the trait, and 65535 becomes 65536 with it.
  if (kind == 1 || kind == 2) {
    if (table->DataSize > kRwBufferDataSize) table->DataSize = kRwBufferDataSize;
  } else if (table->DataSize == 65536 && !bigFrames) {
    table->DataSize = 65535;
    PADMLogMessage(CORE_MSG_DEBUG, "CopyUserDiagnosticsDataToDiagTable: Adjusted data size (FCoE) = %d", table->DataSize);
  } else if (table->DataSize == 65535 && bigFrames) {
    table->DataSize = 65536;
    PADMLogMessage(CORE_MSG_DEBUG, "CopyUserDiagnosticsDataToDiagTable: Adjusted data size (K9T)= %d", table->DataSize);
  }
  table->TestCount = static_cast<int32_t>(strtol(t[2].Value, nullptr, 10));
  table->TestIncrement = static_cast<int32_t>(strtol(t[3].Value, nullptr, 10));
  table->OnError = static_cast<uint32_t>(strtol(t[4].Value, nullptr, 10));
  table->LoopbackType = static_cast<uint32_t>(strtol(t[5].Value, nullptr, 10));
  PADMLogMessage(CORE_MSG_DEBUG, "CopyUserDiagnosticsDataToDiagTable: LT=%d\n", table->LoopbackType);
  // Type 5 is the one LoopbackTypeName shows as Maximum I/O, and choosing it also switches the
  // data integrity check on.
  if (table->LoopbackType == 5) {
    table->DataIntegrityCheck = 1;
    PADMLogMessage(CORE_MSG_DEBUG, "Data Integrity Check=%d", table->DataIntegrityCheck);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "CopyUserDiagnosticsDataToDiagTable: Loopback type=%d", table->LoopbackType);
  // This is where a count of 0 gets its meaning of running without end.
  if (table->TestCount == 0) table->Continuous = 1;
  PADMLogMessage(CORE_MSG_DEBUG, "End Updating Diagnostics Parameters ***");
}

// Prints the port's header and the settings. For an echo test it can also fill in the table's
// destination name, which is why the table is not const.
void PrintDiagnosticsDataParams(SDMDevice *port, DiagTable *table, int kind) {
  if (!table) return;
  PrintHBAHeader(port);
  DashLine(20);
  pafxPrint("Diagnostics Settings");
  DashLine(20);
  PrintSettingsLines(port, table, kind);
}

void PrintCurrDiagnosticsParams(SDMDevice *port, DiagTable *table, int kind) {
  if (!table) return;
  DashLine(51);
  pafxPrint("Diagnostics Test Configuration");
  DashLine(51);
  PrintSettingsLines(port, table, kind);
  // The counter starts at 0, so adding 1 shows the first pass as 1.
  SettingLine("Number of Pass", "%d", g_TotalRun + 1);
  DashLine(80);
}

}  // extern "C"
