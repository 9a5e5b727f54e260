/*
 * Keeps the parameters a user gave on the command line in four global tables (HBA, FCoE bridge,
 * MPI and FCF VLAN) and checks names and values before they are stored. A reset puts -1, the mark
 * for "not given", into every row. A name check then turns the text into a row index, a value
 * check applies the rule at that index, and an add function finds the row again by name and stores
 * the number. Refused input leaves its reason in g_ParseErrorMessage, and the two Parse functions
 * also raise bParseErr, which nothing here lowers again. ParseFCFVLANParameterInputs stores what
 * it accepts, while ParseNVRAMParameter only checks and leaves the AddUserNVRAMConfig call to its
 * caller.
 */
#include "nvram/UserParamTables.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CoreLog.h"
#include "core/PadmPreference.h"
#include "output/EngineServices.h"
#include "zduapi/src/common/src/utils.h"

namespace {

// Writes a message into a buffer of the given size (cut to fit).
void setMessage(char *buffer, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
// The format attribute sits on a separate declaration because GCC does not take it on a function
// definition. It lets the compiler check each PARSE_MESSAGE call's arguments against its format.
void setMessage(char *buffer, size_t size, const char *format, ...) {
  // With a size of 0, vsnprintf would write nothing, not even the terminator, so there is nothing
  // to do.
  if (!buffer || size == 0) return;
  va_list ap;
  va_start(ap, format);
  vsnprintf(buffer, size, format, ap);
  va_end(ap);
}

// The sizeof gives the buffer's full size only while g_ParseErrorMessage is declared as an array;
// with a pointer it would give the pointer's size and cut the messages short. Each use overwrites
// the previous message.
#define PARSE_MESSAGE(...) setMessage(g_ParseErrorMessage, sizeof g_ParseErrorMessage, __VA_ARGS__)

// The name tests go through this one comparison. It has to ignore case, since the rules spell
// "EnableLIPFullLogin" and the user table "EnableLipFullLogin" for the same parameter.
bool same(const char *a, const char *b) { return striscmp(a, b) == 0; }

// A template because the FCF VLAN rows have a different type from the other tables; a row type
// needs only Name and Alias.
template <typename Row>
bool rowIs(const Row &row, const char *text) {
  return same(row.Name, text) || same(row.Alias, text);
}

// This one is a format and needs exactly one string argument. The plain texts below and in the
// rule tables go through "%s" instead, so a percent sign in them would print as it stands.
const char kInvalidOption[] = "Invalid option '%s'!";
const char kIncorrectSettings[] = "Incorrect settings !";

// ---- HBA parameters ----

enum Accept { kRange, kList, kNever };

// One row says which values a parameter takes and what to tell the user otherwise. The
// initializers are positional with the name first, while the ROW macro further down takes the
// alias first.
struct HbaParamRule {
  const char *name;
  const char *alias;
  // Decides which of the next fields count: low and high for kRange, list for kList, none of them
  // for kNever.
  Accept accept;
  uint32_t low, high;           // kRange
  const uint32_t *list;         // kList, ended by a value above every entry
  const char *message;
  bool words;                   // "Enable"/"Disable" taken for 1/0
};

// Zero is a real entry here, so it could not serve as the end mark; ~0u does. A new value has to
// go before that mark or it is never compared.
const uint32_t kLunsPerTarget[] = {0, 8, 16, 32, 64, 128, 256, ~0u};
const uint32_t kFrameSizes[] = {512, 1024, 2048, 2112, ~0u};
const uint32_t kOperationModes[] = {0, 5, 6, ~0u};
const char kNameOrValue[] = "Invalid HBA parameter name/value!";

// On/off parameters: 0 to 1, with the words taken as well. The words flag acts only in
// ParseNVRAMParameter; ValidateParamValue sees just the number.
#define BOOL_RULE(name, alias, message) {name, alias, kRange, 0, 1, nullptr, message, true}

// The row position is the index that ValidateParamName returns and ValidateParamValue takes, and
// the order matches User_NVRam_Entry. The count 39 is repeated in both functions, so a new row
// means changing it there too; a row short would leave a zeroed entry with a null name. The
// LinkDownError (14) and FastErrorReporting (17) rows are not reached by name, because
// ValidateParamName refuses them first, but they refuse any value if their index is passed
// directly.
const HbaParamRule kHbaParams[39] = {
    {"DataRate", "DR", kRange, 0, 7, nullptr, "Invalid input, data rate must be from 0 to 7!", false},
    {"ConnectionOption", "CO", kRange, 0, 3, nullptr,
     "Invalid input, connection option must be from 0 to 2 (From 0 to 3 for 1Gb HBA)!", false},
    BOOL_RULE("EnableFCTape", "EF", "Invalid input, FC tape support enable option must be 0 or 1!"),
    {"MaximumLunsPerTarget", "ML", kList, 0, 0, kLunsPerTarget,
     "Maximum LUNs Per Target value must be 0,8,16,32,64,128 or 256!", false},
    BOOL_RULE("EnableHardLoopID", "HL", "Invalid input, hardLoop ID enable option must be 0 or 1!"),
    {"HardLoopID", "HD", kRange, 0, 125, nullptr, "Invalid input, hard lop ID value must be from 0 to 125!", false},
    {"FrameSize", "FR", kList, 0, 0, kFrameSizes,
     "Invalid input, FC frame size value must be 512, 1024,2048 or 2112!", false},
    BOOL_RULE("EnableLIPFullLogin", "FL", "Invalid input, lip full login enable option must be 0 or 1!"),
    BOOL_RULE("EnableLIPReset", "LP", "Invalid input, lip reset enable option must be 0 or 1!"),
    BOOL_RULE("EnableTargetReset", "TR", "Invalid input, target reset enable option must be 0 or 1!"),
    BOOL_RULE("EnableExtendedLogging", "EL", "Invalid input, extended error logging enable option must be 0 or 1!"),
    {"ResetDelay", "RD", kRange, 0, 255, nullptr, "Invalid input, loop reset delay value must be from 0 to 255!",
     false},
    {"LoginRetryCount", "LR", kRange, 0, 255, nullptr,
     "Invalid input, login retry count value must be from 0 to 255!", false},
    {"LinkDownTimeout", "LT", kRange, 0, 240, nullptr,
     "Invalid input, link down time out value must be from 0 to 240!", false},
    {"LinkDownError", "LD", kNever, 0, 0, nullptr, kNameOrValue, false},
    {"PortDownRetryCount", "PD", kRange, 0, 255, nullptr,
     "Invalid input, port down retry value must be from 0 to 255!", false},
    {"ExecutionThrottle", "ET", kRange, 1, 65535, nullptr,
     "Invalid input, execution throttle value must be from 1 to 65535!", false},
    {"FastErrorReporting", "FE", kNever, 0, 0, nullptr, kNameOrValue, false},
    {"OperationMode", "OM", kList, 0, 0, kOperationModes, "Invalid input, operation mode value must be 0,5 or 6!",
     false},
    {"InterruptDelayTimer", "ID", kRange, 0, 255, nullptr,
     "Invalid input, interrupt delay timer value must be from 0 to 255!", false},
    BOOL_RULE("EnableBIOS", "EB", "Invalid input, legacy BIOS support enable option must be 0 or 1!"),
    {"EnableReceiveOutOfOrderFrame", "EO", kNever, 0, 0, nullptr,
     "Invalid input, receive out of order frame option is not supported!", true},
    BOOL_RULE("DescendingLoopIDSearch", "DS", "Invalid input, descending loop ID search enable option must be 0 or 1!"),
    BOOL_RULE("EnableLR", "EE", "Invalid input, LR support enable option must be 0 or 1!"),
    BOOL_RULE("EnableSelectableBoot", "ES",
              "Invalid input, legacy BIOS selectable boot enable option must be 0 or 1!"),
    BOOL_RULE("EnableFabricAssignWWN", "FN", "Invalid input, fabric assign WWN enable option must be 0 or 1!"),
    BOOL_RULE("EnableFabricAssignBootLun", "FB", "Invalid input, fabric assign boot LUN enable option must be 0 or 1!"),
    BOOL_RULE("EnableDPort", "DP", "Invalid input, diagnostics port enable option must be 0 or 1!"),
    BOOL_RULE("EnableDistanceSupport", "ED", "Invalid input, LR support enable option must be 0 or 1!"),
    BOOL_RULE("EnableMinSpeed", "MS", "Invalid input, minimum speed enable option must be 0 or 1!"),
    BOOL_RULE("PreferFCP", "PF", "Invalid input, FCP prefer enable option must be 0 or 1!"),
    BOOL_RULE("EnableHSCM", "EC", "Invalid input, hscm enable option must be 0 or 1!"),
    BOOL_RULE("EnableSelectiveLogin", "SL", "Invalid input, selective login enable option must be 0 or 1!"),
    BOOL_RULE("EnableSelectiveLUN", "LL", "Invalid input, selective LUN login enable option must be 0 or 1!"),
    BOOL_RULE("ForceWorldLogin", "WL", "Invalid input, world login enable option must be 0 or 1!"),
    BOOL_RULE("NVMeEnable", "NE", "Invalid input, FC NVMe enable option must be 0 or 1!"),
    BOOL_RULE("PortDisable", "PS", "Invalid input, port disable option must be 0 or 1!"),
    BOOL_RULE("FabricPriority", "FP", "Invalid input, fabric priority option must be 0 or 1!"),
    BOOL_RULE("VirtualLane", "VL", "Invalid input, virtual lane optionn must be 0 or 1!"),
};

// Both range ends are included: HardLoopID takes 125 and refuses 126. ExecutionThrottle is the one
// range here that starts at 1, so 0 is refused.
bool accepted(const HbaParamRule &rule, uint32_t value) {
  switch (rule.accept) {
    case kRange: return value >= rule.low && value <= rule.high;
    // For a FrameSize of 1500 the loop compares 512, 1024, 2048 and 2112, meets ~0u and falls
    // through to false. The value ~0u itself can never be accepted, as the loop stops before
    // comparing it.
    case kList:
      for (const uint32_t *v = rule.list; *v != ~0u; ++v)
        if (*v == value) return true;
      return false;
    case kNever: return false;
  }
  // Reached only if accept holds something outside the three enumerators.
  return false;
}

// ---- FCoE bridge ----

struct CarvaRule {
  // Inclusive bounds. Equal bounds leave a single legal value, as for FCoEConfig, which takes only
  // 1.
  uint32_t low, high;
  const char *message;
};
const char kFCoEConfigMinMax[] = "FCoE Config value must be 0 or 1!";
// Rows stand in the order of the first twelve rows of User_CarvaParam_Entry, and the index from
// ValidateCarvaParamName selects them. Moving a row in one table without the other would check a
// value against another parameter's bounds.
const CarvaRule kCarvaRules[12] = {
    {0, 1, "Port Selection must be 0 or 1!"},
    {0, 1, "Port type value must be 0 (Access) or 1 (Trunk)!"},
    {1, 2, "Pause Type value must be 1 (Standard Pause) or 2 (Priority Flow Control)!"},
    {0, 7, "FCoE COS value must be 0-7!"},
    {0, 255, "Retry Count value must be 0-255!"},
    {0, 65535, "Firmware Update Timeout value must be 0-65535!"},
    {0, 65535, "FCoE Timeout value must be 0-65535!"},
    {0, 255, "Priority Pause Make value must be 0-255!"},
    {1, 1, "FCoE Config value must be 1!"},
    {0, 1, kFCoEConfigMinMax},
    {0, 1, kFCoEConfigMinMax},
    {0, 1, "FCoE Config Enable value must be 0 or 1!"},
};

// ---- MPI ----

const CarvaRule kMpiRules[9] = {
    {0, 1, "Port Selection must be 0 or 1!"},
    {0, 1, "DCBX Enable value must be 0-1!"},
    {0, 7, "FCoE COS value must be 0-7!"},
    {0, 7, "FC Priority CoS value must be 0-7!"},
    {0, 2, "Pause Type value must be 0 (Disable Pause), 1 (Standard Pause) or 2 (Per Priority Pause)!"},
    {0, 1, "Priority Txt Mode value must be 0-1!"},
    {0, 100, "SAN Bandwidth Percentage value must be 0-100!"},
    {0, 1, "SAN Unused Bw To LAN value must be 0 or 1!"},
    {0, 1, "LAN Unused Bw To SAN value must be 0-1!"},
};

// Returns 0 for an accepted value, or -1 with the message set. For example, MPI index 6 with value
// 101 is above the limit of 100, so the SAN bandwidth text is stored and -1 returned. As the value
// is unsigned, a -1 passed by a caller arrives as 4294967295 and fails every upper bound in the
// tables.
int checkRange(const CarvaRule *rules, int count, int index, uint32_t value) {
  // The count must equal the length of the rule array passed with it, since this test is all that
  // keeps the access below inside the array.
  if (index < 0 || index >= count) {
    PARSE_MESSAGE("%s", kIncorrectSettings);
    return -1;
  }
  const CarvaRule &r = rules[index];
  if (value >= r.low && value <= r.high) return 0;
  PARSE_MESSAGE("%s", r.message);
  return -1;
}

// The array is taken by reference so that its length comes from its type; a table can grow without
// a change here. Since -1 means "not given", it cannot be stored as a real value.
template <size_t N>
void resetValues(UserParamEntry (&table)[N]) {
  for (UserParamEntry &row : table) row.Value = -1;
}

}  // namespace

extern "C" {

#define ROW(alias, name) {alias, name, -1}

// What the user gave, one row per parameter. Rows start at -1, so a lookup before the first reset
// already reports "not given".
UserParamEntry User_NVRam_Entry[39] = {
    ROW("DR", "DataRate"),
    ROW("CO", "ConnectionOption"),
    ROW("EF", "EnableFCTape"),
    ROW("ML", "MaximumLunsPerTarget"),
    ROW("HL", "EnableHardLoopID"),
    ROW("HD", "HardLoopID"),
    ROW("FR", "FrameSize"),
    ROW("FL", "EnableLipFullLogin"),
    ROW("LP", "EnableLipReset"),
    ROW("TR", "EnableTargetReset"),
    ROW("EL", "EnableExtendedLogging"),
    ROW("RD", "ResetDelay"),
    ROW("LR", "LoginRetryCount"),
    ROW("LT", "LinkDownTimeout"),
    ROW("LD", "LinkDownError"),
    ROW("PD", "PortDownRetryCount"),
    ROW("ET", "ExecutionThrottle"),
    ROW("FE", "FastErrorReporting"),
    ROW("OM", "OperationMode"),
    ROW("ID", "InterruptDelayTimer"),
    ROW("EB", "EnableBIOS"),
    ROW("EO", "EnableReceiveOutOfOrderFrame"),
    ROW("DS", "DescendingLoopIDSearch"),
    ROW("EE", "EnableLR"),
    ROW("ES", "EnableSelectableBoot"),
    ROW("FN", "EnableFabricAssignWWN"),
    ROW("FB", "EnableFabricAssignBootLun"),
    ROW("DP", "EnableDPort"),
    ROW("ED", "EnableDistanceSupport"),
    ROW("MS", "EnableMinSpeed"),
    ROW("PF", "PreferFCP"),
    ROW("EC", "EnableHSCM"),
    ROW("SL", "EnableSelectiveLogin"),
    ROW("LL", "EnableSelectiveLUN"),
    ROW("WL", "ForceWorldLogin"),
    ROW("NE", "NVMeEnable"),
    ROW("PS", "PortDisable"),
    ROW("FP", "FabricPriority"),
    ROW("VL", "VirtualLane"),
};

// Aliases are unique only within one table: "PS" is PortSelection here but PortDisable among the
// HBA parameters, and "FC" is FCoEConfig here but FCPriorityCoS in the MPI table. A name must
// therefore be checked and stored with the functions of the same group.
UserParamEntry User_CarvaParam_Entry[13] = {
    ROW("PS", "PortSelection"), ROW("AT", "PortType"),        ROW("PT", "PauseType"),
    ROW("CS", "COS"),           ROW("RC", "RetryCount"),      ROW("UT", "FwUpdateTimeOut"),
    ROW("MT", "CarvaTimeOut"),  ROW("PM", "PriorityPauseMask"), ROW("FC", "FCoEConfig"),
    ROW("FI", "FCoEConfigMin"), ROW("FA", "FCoEConfigMax"),   ROW("FE", "FCoEConfigEnable"),
    ROW("FM", "FCMap"),
};

// The first nine rows run parallel to kMpiRules. The tenth, "WI", has no rule and is outside the
// name check's loop, but AddUserNicMpiParamConfig can still set it.
UserParamEntry User_MpiParam_Entry[10] = {
    ROW("PN", "PortAccessNo"),     ROW("DE", "DCBXEnable"),       ROW("SC", "SANPriorityCoS"),
    ROW("FC", "FCPriorityCoS"),    ROW("PT", "PortPauseType"),    ROW("PM", "PriorityTxtMode"),
    ROW("SP", "SANBandwidthPerc"), ROW("SU", "SANUnusedBwToLAN"), ROW("LU", "LANUnusedBwToSAN"),
    ROW("WI", "Willing"),
};

// Only the first two rows are parameters that ValidateFCFVLANParamName looks at, and their
// positions 0 and 1 are the cases in ValidateFCFVLANParamValue.
UserFCFParamRow UserFCFParamEntry[3] = {{"SE", "SelectionEnable", -1}, {"VI", "VlanId", -1}, {"", "", 0}};

#undef ROW

// ---- HBA parameters ----

void InitializeParamTable(void) { resetValues(User_NVRam_Entry); }

// Stores without any check, so the name and value should have passed ParseNVRAMParameter first. A
// repeated parameter overwrites the earlier value, and an unknown name changes nothing and is not
// reported.
void AddUserNVRAMConfig(const char *name, int value) {
  for (UserParamEntry &row : User_NVRam_Entry) {
    if (!rowIs(row, name)) continue;
    row.Value = value;
    PADMLogMessage(CORE_MSG_DEBUG, "AddUserNVRAMConfig: Added %s=%d", row.Name, value);
  }
}

// A result of -1 covers both an unknown name and a known parameter that was not given; callers
// cannot tell them apart here.
int RetrieveValueFromUserNVRAMConfig(const char *name) {
  for (const UserParamEntry &row : User_NVRam_Entry)
    if (rowIs(row, name)) return row.Value;
  return -1;
}

// Gives the index into kHbaParams, or -1 with the message set.
int ValidateParamName(const char *name) {
  static const struct {
    const char *name, *alias, *label;
  } kUnsupported[] = {{"FastErrorReporting", "FE", "Fast Error Reporting"}, {"LinkDownError", "LD", "Link Down Error"}};
  // Has to come before the general search: both parameters also have rows in kHbaParams, so they
  // would otherwise be found there and the user would not see the driver/OS reason.
  for (const auto &u : kUnsupported) {
    if (same(name, u.name) || same(name, u.alias)) {
      PARSE_MESSAGE("Unsupported HBA parameter '%s' (Driver/OS limitation)!", u.label);
      return -1;
    }
  }
  for (int i = 0; i < 39; ++i)
    if (same(name, kHbaParams[i].name) || same(name, kHbaParams[i].alias)) return i;
  PARSE_MESSAGE(kInvalidOption, name ? name : "");
  return -1;
}

// Expects the index from ValidateParamName. A -1 passed straight on from a failed name check is
// caught and answered with the general name/value message.
int ValidateParamValue(int index, uint32_t value) {
  if (index < 0 || index >= 39) {
    PARSE_MESSAGE("%s", kNameOrValue);
    return -1;
  }
  const HbaParamRule &rule = kHbaParams[index];
  if (accepted(rule, value)) return 0;
  PARSE_MESSAGE("%s", rule.message);
  return -1;
}

// Returns 0 when both name and value are acceptable. The value buffer must be writable, because a
// word may be replaced in it by its digit; on return the caller then finds "1" where "Enable"
// stood.
int ParseNVRAMParameter(const char *name, char *value) {
  if (!name || !*name || !value || !*value) {
    // An empty or null argument raises the error flag but leaves g_ParseErrorMessage as it was.
    bParseErr = 1;
    return -1;
  }
  int index = ValidateParamName(name);
  PADMLogMessage(CORE_MSG_DEBUG, "ParseNVRAMParameter: param=%s value=%s paramIndex=%d", name, value, index);
  int result = -1;
  if (index >= 0) {
    if (kHbaParams[index].words) {
      // The overwrite fits without knowing the buffer's size: the digit and its terminator need
      // two bytes, and the matched word already took more. For parameters without the words flag,
      // such as DataRate, "Enable" goes unchanged to CheckNumber.
      if (same(value, "Enable")) strcpy(value, "1");
      else if (same(value, "Disable")) strcpy(value, "0");
    }
    int number = CheckNumber(value);
    // A negative result from CheckNumber counts as a refusal, so the cast never turns a negative
    // number into a large unsigned one. In that case no rule is consulted and result stays -1.
    if (number >= 0) result = ValidateParamValue(index, static_cast<uint32_t>(number));
  }
  if (result != 0) bParseErr = 1;
  PADMLogMessage(CORE_MSG_DEBUG, "ParseNVRAMParameter: status=%d", result);
  return result;
}

// ---- FCoE bridge ----

void InitializeCarvaParamTable(void) { resetValues(User_CarvaParam_Entry); }

// Works like AddUserNVRAMConfig: no check is made, and a name that matches no row is dropped
// silently.
void AddUserCarvaParamConfig(const char *name, int value) {
  for (UserParamEntry &row : User_CarvaParam_Entry) {
    if (!rowIs(row, name)) continue;
    row.Value = value;
    PADMLogMessage(CORE_MSG_DEBUG, "AddUserCarvaParamConfig: Added %s=%d (%x)", row.Name, value,
                   static_cast<unsigned>(value));
  }
}

// Returns the row index that ValidateCarvaParamValue expects, or -1. Some parameters count as
// known only while a preference turns them on; the preferences are read on each call and default
// to off.
int ValidateCarvaParamName(const char *name) {
  const bool retryCount = PADMPreferenceGetKeyValue("node.carva.params.retrycount.enable", 0) != 0;
  const bool fwTimeout = PADMPreferenceGetKeyValue("node.carva.params.updatefwtimeout.enable", 0) != 0;
  const bool timeout = PADMPreferenceGetKeyValue("node.carva.params.timeout.enable", 0) != 0;
  const char *who = name ? name : "";
  for (int i = 0; i < 13; ++i) {
    const UserParamEntry &row = User_CarvaParam_Entry[i];
    PADMLogMessage(CORE_MSG_DEBUG, "ValidateCarvaParamName: inParamName=%s CarvaparamName=%s", who, row.Name);
    if (!rowIs(row, name)) {
      // Written on every row that does not match, so the text is already in place when the loop
      // runs out. It also remains after a success: "CS" matches at row 3 and returns 3 with the
      // text from rows 0 to 2 still stored. Only the return value tells whether the name was
      // accepted.
      PARSE_MESSAGE(kInvalidOption, who);
      continue;
    }
    // The numbers are row positions: 4 is RetryCount, 5 FwUpdateTimeOut, and 6 and 8 are
    // CarvaTimeOut and FCoEConfig, which share one preference. Reordering the table means changing
    // them here. With its preference off, "RC" matches row 4 but gets the same answer as an
    // unknown option.
    bool enabled = (i == 4) ? retryCount : (i == 5) ? fwTimeout : (i == 6 || i == 8) ? timeout : true;
    if (!enabled) {
      PARSE_MESSAGE(kInvalidOption, who);
      return -1;
    }
    return i;
  }
  return -1;
}

// Covers indexes 0 to 11. Index 12, which the name check gives for FCMap, has no range and is
// answered with -1 and the general settings message.
int ValidateCarvaParamValue(int index, uint32_t value) { return checkRange(kCarvaRules, 12, index, value); }

// ---- MPI ----

void InitializeNicMpiParamTable(void) { resetValues(User_MpiParam_Entry); }

// Logs each row's old value before comparing and stops at the first match, so rows after it are
// neither logged nor changed.
void AddUserNicMpiParamConfig(const char *name, int value) {
  PADMLogMessage(CORE_MSG_DEBUG, "AddUserNicMpiParamConfig: pname=%s iValue=%d", name ? name : "", value);
  for (UserParamEntry &row : User_MpiParam_Entry) {
    PADMLogMessage(CORE_MSG_DEBUG, "AddUserNicMpiParamConfig: name=%s alias=%s val=%x", row.Name, row.Alias,
                   static_cast<unsigned>(row.Value));
    if (!rowIs(row, name)) continue;
    row.Value = value;
    PADMLogMessage(CORE_MSG_DEBUG, "AddUserNicMpiParamConfig: Added %s=%d (%x)", row.Name, value,
                   static_cast<unsigned>(value));
    return;
  }
}

// Unlike the FCoE bridge check, this one writes the message only after the whole search has
// failed, so a match leaves the buffer alone. The bound of 9 keeps each returned index within
// kMpiRules.
int ValidateNicMpiParamName(const char *name) {
  for (int i = 0; i < 9; ++i) {
    PADMLogMessage(CORE_MSG_DEBUG, "ValidateNicMpiParamName: pParamName=%s MpiparamName=%s", name ? name : "",
                   User_MpiParam_Entry[i].Name);
    if (rowIs(User_MpiParam_Entry[i], name)) return i;
  }
  PARSE_MESSAGE(kInvalidOption, name ? name : "");
  return -1;
}

int ValidateNicMpiParamValue(int index, uint32_t value) { return checkRange(kMpiRules, 9, index, value); }

// ---- FCF VLAN ----

void InitUserFcFParamConfig(void) {
  for (UserFCFParamRow &row : UserFCFParamEntry) row.Value = -1;
}

void AddUserFcFParamConfig(const char *name, int value) {
  for (UserFCFParamRow &row : UserFCFParamEntry) {
    PADMLogMessage(CORE_MSG_DEBUG, "AddUserFcFParamConfig: name=%s alias=%s val=%x", row.Name, row.Alias,
                   static_cast<unsigned>(row.Value));
    if (!rowIs(row, name)) continue;
    row.Value = value;
    PADMLogMessage(CORE_MSG_DEBUG, "AddUserFcFParamConfig: Added %s=%d", row.Name, value);
    return;
  }
}

// PopulateUserPrimFCFVLANIdConfig relies on the -1 given here for an unset row to fall back to the
// adapter's own data.
int RetrieveValueFromUserFcFParamConfig(const char *name) {
  for (const UserFCFParamRow &row : UserFCFParamEntry)
    if (rowIs(row, name)) return row.Value;
  return -1;
}

int ValidateFCFVLANParamName(const char *name) {
  for (int i = 0; i < 2; ++i) {
    PADMLogMessage(CORE_MSG_DEBUG, "ValidateFCFVLANParamSettings: pParamName=%s paramName=%s", name ? name : "",
                   UserFCFParamEntry[i].Name);
    if (rowIs(UserFCFParamEntry[i], name)) return i;
  }
  PARSE_MESSAGE(kInvalidOption, name ? name : "");
  return -1;
}

// The value is signed here, unlike in the other value checks. Index 0 takes 0 or 1, index 1 any
// number that is not negative, and every other index gets the general settings message.
int ValidateFCFVLANParamValue(int index, int value) {
  if (index == 0) {
    if (value == 0 || value == 1) return 0;
    PARSE_MESSAGE("%s", "Discovery enable value must be 0-1!");
    return -1;
  }
  if (index == 1) {
    if (value >= 0) return 0;
    PARSE_MESSAGE("%s", "Invalid VLAN id value!");
    return -1;
  }
  PARSE_MESSAGE("%s", kIncorrectSettings);
  return -1;
}

// Checks one name/value pair and, unlike ParseNVRAMParameter, also stores it. The words "Enable"
// and "Disable" get no special treatment, so SelectionEnable has to be given as a number.
int ParseFCFVLANParameterInputs(const char *name, const char *value) {
  if (!name || !value) {
    bParseErr = 1;
    return -1;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "ParseFCFVLANParameterInputs: pParamName=%s", name);
  int index = ValidateFCFVLANParamName(name);
  PADMLogMessage(CORE_MSG_DEBUG, "ParseFCFVLANParameterInputs: ValidateFCFVLANParamName - paramIndex=%d", index);
  if (index < 0) {
    bParseErr = 1;
    PADMLogMessage(CORE_MSG_DEBUG, "ParseFCFVLANParameterInputs: returns %d", -1);
    return -1;
  }
  // CheckNumber works on a private copy, so the caller's const text stays untouched whatever it
  // does. From here on every path must reach the free below.
  char *copy = strdup(value);
  if (!copy) return -1;
  PADMLogMessage(CORE_MSG_DEBUG, "ParseFCFVLANParameterInputs: paramValue=%s", copy);
  int result = -1;
  int number = CheckNumber(copy);
  if (number < 0) {
    bParseErr = 1;
  } else {
    result = ValidateFCFVLANParamValue(index, number);
    PADMLogMessage(CORE_MSG_DEBUG, "ParseFCFVLANParameterInputs: ValidateFCFVLANParamName returned %d", result);
    if (result != 0) bParseErr = 1;
    else AddUserFcFParamConfig(name, number);
  }
  free(copy);
  PADMLogMessage(CORE_MSG_DEBUG, "ParseFCFVLANParameterInputs: returns %d", result);
  return result;
}

// Fills the option from the user's values, taking each one that was not given from the NVRAM
// image. The image must hold at least 0x88 bytes, as 0x87 is the highest offset read. The result
// is 0 when at least one value came from the user. It is -1 when none did, though the option is
// then still filled from the image, and also for a null argument, where the option is not touched.
int PopulateUserPrimFCFVLANIdConfig(const uint8_t *nvram, FCFVLANOption *option) {
  if (!nvram || !option) return -1;
  bool applied = false;
  int selection = RetrieveValueFromUserFcFParamConfig("SE");
  // Compared with -1 and not tested for zero, because a given 0 is a real choice that has to
  // override the image.
  if (selection != -1) {
    option->SelectionEnable = selection;
    applied = true;
  } else {
    option->SelectionEnable = findbit(nvram[0x82], 0, 0);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "PopulateUserPrimFCFVLANIdConfig: Selection Enable = %d", option->SelectionEnable);
  int vlan = RetrieveValueFromUserFcFParamConfig("VI");
  if (vlan != -1) {
    option->PrimaryFCFVLANID = static_cast<uint16_t>(vlan & 0xFFFF);
    applied = true;
  } else {
    // The id is stored low byte first: 0x2C at 0x86 and 0x01 at 0x87 give 0x012C, which is 300.
    option->PrimaryFCFVLANID = static_cast<uint16_t>(nvram[0x86] | (nvram[0x87] << 8));
  }
  PADMLogMessage(CORE_MSG_DEBUG, "PopulateUserPrimFCFVLANIdConfig: VLAN Id = %d", option->PrimaryFCFVLANID);
  return applied ? 0 : -1;
}

}  // extern "C"
