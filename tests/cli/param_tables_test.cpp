// The engine's user parameter tables: name and value checks with their
// messages, storing, and the FCF VLAN option built from NVRAM.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/PadmPreference.h"
#include "nvram/UserParamTables.h"
#include "output/EngineServices.h"
#include "tests/support/sandbox.h"

namespace {

struct Pair {
  const char *name, *value;
  int result;
  const char *message;  // nullptr: the message buffer keeps its earlier text
};

// Put in the message buffer before each call, so that a call writing no message can be told from
// one that does.
const char kEarlier[] = "earlier text";

// Runs each pair from the same starting state, with the message and bParseErr reset. Without that,
// an error left by one row would pass for the result of the next.
void CheckPairs(int (*parse)(const char *, char *), const std::vector<Pair> &pairs) {
  for (const Pair &p : pairs) {
    SCOPED_TRACE(std::string(p.name) + "=" + p.value);
    strcpy(g_ParseErrorMessage, kEarlier);
    bParseErr = 0;
    // The parser takes a writable pointer and may rewrite the word in place, as the Enable and
    // Disable test below shows, so it gets a copy instead of the row's literal.
    char value[64];
    snprintf(value, sizeof value, "%s", p.value);
    EXPECT_EQ(parse(p.name, value), p.result);
    EXPECT_EQ(bParseErr, p.result == 0 ? 0 : 1);
    EXPECT_STREQ(g_ParseErrorMessage, p.message ? p.message : kEarlier);
  }
}

struct IndexValue {
  int index;
  uint32_t value;
  int result;
  const char *message;  // nullptr: the message buffer keeps its earlier text
};

// Checks a validator that works on a row index instead of a name. The result and the message are
// compared, bParseErr is not.
void CheckValues(int (*validate)(int, uint32_t), const std::vector<IndexValue> &values) {
  for (const IndexValue &v : values) {
    strcpy(g_ParseErrorMessage, kEarlier);
    EXPECT_EQ(validate(v.index, v.value), v.result) << v.index << "=" << v.value;
    EXPECT_STREQ(g_ParseErrorMessage, v.message ? v.message : kEarlier);
  }
}

TEST(HbaParameters, NamesValuesAndMessages) {
  InitializeParamTable();
  // Ranges are tried at their edges: data rate 7 passes and 8 fails, throttle 65535 passes and
  // 65536 fails. A value not taken as a number, such as Enable for DataRate, an empty one, -1 or
  // 99999999999, which needs more than 32 bits, is refused with the buffer untouched.
  CheckPairs(ParseNVRAMParameter, {
      {"fe", "1", -1, "Unsupported HBA parameter 'Fast Error Reporting' (Driver/OS limitation)!"},
      {"FastErrorReporting", "1", -1, "Unsupported HBA parameter 'Fast Error Reporting' (Driver/OS limitation)!"},
      {"ld", "0", -1, "Unsupported HBA parameter 'Link Down Error' (Driver/OS limitation)!"},
      {"NoSuchParam", "1", -1, "Invalid option 'NoSuchParam'!"},
      {"DataRate", "7", 0, kEarlier},
      {"dr", "8", -1, "Invalid input, data rate must be from 0 to 7!"},
      {"DataRate", "Enable", -1, nullptr},  // not a number, no new message
      {"ExecutionThrottle", "0", -1, "Invalid input, execution throttle value must be from 1 to 65535!"},
      {"ET", "65535", 0, kEarlier},
      {"ET", "65536", -1, "Invalid input, execution throttle value must be from 1 to 65535!"},
      {"FrameSize", "2112", 0, kEarlier},
      {"FR", "2113", -1, "Invalid input, FC frame size value must be 512, 1024,2048 or 2112!"},
      {"MaximumLunsPerTarget", "128", 0, kEarlier},
      {"ml", "100", -1, "Maximum LUNs Per Target value must be 0,8,16,32,64,128 or 256!"},
      {"OperationMode", "6", 0, kEarlier},
      {"OM", "4", -1, "Invalid input, operation mode value must be 0,5 or 6!"},
      {"HardLoopID", "126", -1, "Invalid input, hard lop ID value must be from 0 to 125!"},
      {"LinkDownTimeout", "240", 0, kEarlier},
      {"EnableBIOS", "Enable", 0, kEarlier},
      {"EnableBIOS", "2", -1, "Invalid input, legacy BIOS support enable option must be 0 or 1!"},
      {"EnableReceiveOutOfOrderFrame", "0", -1,
       "Invalid input, receive out of order frame option is not supported!"},
      {"EO", "disable", -1, "Invalid input, receive out of order frame option is not supported!"},
      {"PortDisable", "2", -1, "Invalid input, port disable option must be 0 or 1!"},
      {"PS", "Disable", 0, kEarlier},
      {"FabricPriority", "3", -1, "Invalid input, fabric priority option must be 0 or 1!"},
      {"NVMeEnable", "2", -1, "Invalid input, FC NVMe enable option must be 0 or 1!"},
      {"VirtualLane", "5", -1, "Invalid input, virtual lane optionn must be 0 or 1!"},
      {"DataRate", "", -1, nullptr},
      {"", "1", -1, nullptr},
      {"DataRate", "-1", -1, nullptr},
      {"DataRate", "99999999999", -1, nullptr},
  });
  // A 300-character word is reported cut to the message buffer.
  std::string word(300, 'w');
  EXPECT_EQ(ValidateParamName(word.c_str()), -1);
  EXPECT_EQ(strlen(g_ParseErrorMessage), 255u);
  EXPECT_EQ(ValidateParamValue(39, 0), -1);
  EXPECT_STREQ(g_ParseErrorMessage, "Invalid HBA parameter name/value!");
  // Nothing was stored by the checks.
  for (const UserParamEntry &row : User_NVRam_Entry) EXPECT_EQ(row.Value, -1) << row.Name;
}

// Rewriting depends on the parameter, not the word: the three on/off options turn it into 1 or 0
// whatever its case, while DataRate and ResetDelay keep the text as typed.
TEST(HbaParameters, EnableDisableWordsAreRewrittenInPlace) {
  const struct {
    const char *name, *word, *after;
  } cases[] = {{"EnableBIOS", "ENABLE", "1"}, {"EF", "disable", "0"}, {"VL", "Enable", "1"},
               {"DataRate", "Enable", "Enable"}, {"ResetDelay", "disable", "disable"}};
  for (const auto &c : cases) {
    char value[16];
    strcpy(value, c.word);
    ParseNVRAMParameter(c.name, value);
    EXPECT_STREQ(value, c.after) << c.name;
  }
}

// Names match without regard to case, and both spellings reach the same row: 30 stored under PD is
// read back as PortDownRetryCount. A result of -1 means either a row not set or a name no row has.
TEST(HbaParameters, StoreAndRetrieveByNameOrAlias) {
  InitializeParamTable();
  AddUserNVRAMConfig("enablelipfulllogin", 1);
  AddUserNVRAMConfig("PD", 30);
  AddUserNVRAMConfig("PS", 1);
  AddUserNVRAMConfig("nothing", 5);
  EXPECT_EQ(RetrieveValueFromUserNVRAMConfig("FL"), 1);
  EXPECT_EQ(RetrieveValueFromUserNVRAMConfig("PortDownRetryCount"), 30);
  EXPECT_EQ(RetrieveValueFromUserNVRAMConfig("PortDisable"), 1) << "its own alias, not PortDownRetryCount's";
  EXPECT_EQ(RetrieveValueFromUserNVRAMConfig("DataRate"), -1);
  EXPECT_EQ(RetrieveValueFromUserNVRAMConfig("nothing"), -1);
  // Initializing again wipes the stored values, so PD goes from 30 back to -1.
  InitializeParamTable();
  EXPECT_EQ(RetrieveValueFromUserNVRAMConfig("PD"), -1);
}

// Some names are accepted only while a key in the preference file is 1, so the same check can give
// -1 or a row index. The first pass runs on an empty file, the second with three keys on.
TEST(BridgeParameters, NamesNeedTheirPreferenceKeysAndValuesTheirRanges) {
  // A preference file of our own for the three switches.
  std::string dir = std::string(HBA_SANDBOX_WORK) + "/cli-bridge";
  // std::ofstream creates files but not directories, so the directory must exist before the file
  // is written.
  hbatest::runCommand({"/bin/mkdir", "-p", dir});
  PADMSetInstallationDir(dir.c_str(), static_cast<int>(dir.size() + 1));
  PADMSetReferenceFile();
  std::ofstream(dir + "/pfadm.properties", std::ios::trunc) << "";
  const struct {
    const char *name;
    int index;
  } locked[] = {{"RetryCount", -1}, {"UT", -1}, {"CarvaTimeOut", -1}, {"FC", -1}, {"PortSelection", 0},
                {"fi", 9},          {"FA", 10}, {"FN", -1},           {"FX", -1}, {"FM", 12}};
  for (const auto &c : locked) {
    EXPECT_EQ(ValidateCarvaParamName(c.name), c.index) << c.name;
    if (c.index < 0) {
      EXPECT_EQ(std::string(g_ParseErrorMessage), std::string("Invalid option '") + c.name + "'!");
    }
  }
  // The temporary stream closes at the end of the statement, so the keys are in the file for the
  // checks that follow, which see them without another PADMSetReferenceFile call.
  std::ofstream(dir + "/pfadm.properties", std::ios::trunc)
      << "node.carva.params.retrycount.enable=1\nnode.carva.params.updatefwtimeout.enable=1\n"
         "node.carva.params.timeout.enable=1\n";
  EXPECT_EQ(ValidateCarvaParamName("rc"), 4);
  EXPECT_EQ(ValidateCarvaParamName("FwUpdateTimeOut"), 5);
  EXPECT_EQ(ValidateCarvaParamName("MT"), 6);
  EXPECT_EQ(ValidateCarvaParamName("FCoEConfig"), 8);
  PADMSetInstallationDir("", 1);
  PADMSetReferenceFile();

  // Index 12 is what the name check gave for FM, yet the value check refuses it with its general
  // message, so an accepted name does not promise a range here.
  CheckValues(ValidateCarvaParamValue, {
      {2, 0, -1, "Pause Type value must be 1 (Standard Pause) or 2 (Priority Flow Control)!"},
      {2, 2, 0, nullptr},
      {3, 8, -1, "FCoE COS value must be 0-7!"},
      {5, 65535, 0, nullptr},
      {8, 0, -1, "FCoE Config value must be 1!"},
      {8, 1, 0, nullptr},
      {9, 2, -1, "FCoE Config value must be 0 or 1!"},
      {12, 0, -1, "Incorrect settings !"},
  });
  // Accepted under the aliases the name check knows, the rows are found.
  InitializeCarvaParamTable();
  AddUserCarvaParamConfig("FI", 1);
  AddUserCarvaParamConfig("fcoeconfigmax", 0);
  EXPECT_EQ(User_CarvaParam_Entry[9].Value, 1);
  EXPECT_EQ(User_CarvaParam_Entry[10].Value, 0);
}

// Storing does not depend on the value check: index 9 is refused there, yet WI puts 1 in row 9.
TEST(MpiParameters, NamesValuesAndFirstRowStore) {
  EXPECT_EQ(ValidateNicMpiParamName("lu"), 8);
  EXPECT_EQ(ValidateNicMpiParamName("Willing"), -1);
  EXPECT_STREQ(g_ParseErrorMessage, "Invalid option 'Willing'!");
  CheckValues(ValidateNicMpiParamValue, {{4, 2, 0, nullptr},
                {4, 3, -1, "Pause Type value must be 0 (Disable Pause), 1 (Standard Pause) or 2 (Per Priority Pause)!"},
                {6, 100, 0, nullptr},
                {6, 101, -1, "SAN Bandwidth Percentage value must be 0-100!"},
                {9, 0, -1, "Incorrect settings !"}});
  InitializeNicMpiParamTable();
  AddUserNicMpiParamConfig("SP", 40);
  AddUserNicMpiParamConfig("WI", 1);
  EXPECT_EQ(User_MpiParam_Entry[6].Value, 40);
  EXPECT_EQ(User_MpiParam_Entry[9].Value, 1);
}

// The parser stores an accepted pair itself, with no separate Add call. Lookups ignore case, so
// VlanID is read back as VlanId.
TEST(FcfVlanParameters, ParseStoresOnlyAcceptedPairs) {
  InitUserFcFParamConfig();
  const struct {
    const char *name, *value;
    int result;
    const char *message;
  } cases[] = {
      {"SelectionEnable", "2", -1, "Discovery enable value must be 0-1!"},
      {"vi", "x12", -1, nullptr},
      {"Vlan", "1", -1, "Invalid option 'Vlan'!"},
      {"se", "1", 0, nullptr},
      {"VlanID", "1002", 0, nullptr},
  };
  for (const auto &c : cases) {
    strcpy(g_ParseErrorMessage, kEarlier);
    bParseErr = 0;
    // The value is const for this parser, so the literal goes in without the copy CheckPairs
    // needs.
    EXPECT_EQ(ParseFCFVLANParameterInputs(c.name, c.value), c.result) << c.name;
    EXPECT_EQ(bParseErr, c.result ? 1 : 0);
    EXPECT_STREQ(g_ParseErrorMessage, c.message ? c.message : kEarlier);
  }
  EXPECT_EQ(ParseFCFVLANParameterInputs(nullptr, "1"), -1);
  EXPECT_EQ(RetrieveValueFromUserFcFParamConfig("SE"), 1);
  EXPECT_EQ(RetrieveValueFromUserFcFParamConfig("VlanId"), 1002);
  EXPECT_EQ(ValidateFCFVLANParamValue(2, 0), -1);
  EXPECT_STREQ(g_ParseErrorMessage, "Incorrect settings !");
  EXPECT_EQ(ValidateFCFVLANParamValue(1, -5), -1);
  EXPECT_STREQ(g_ParseErrorMessage, "Invalid VLAN id value!");
}

TEST(FcfVlanParameters, OptionFromNvramWithAndWithoutUserValues) {
  uint8_t nvram[512] = {0};
  nvram[0x82] = 0xFE;  // selection enable off, other bits set
  // The low byte comes first: 0x2C is 44 and 0x01 counts 256, together 300.
  nvram[0x86] = 0x2C;
  nvram[0x87] = 0x01;  // VLAN 300
  FCFVLANOption option{};

  InitUserFcFParamConfig();
  // Without user values the result is -1, yet the option is filled from NVRAM, so -1 does not mean
  // it is untouched.
  EXPECT_EQ(PopulateUserPrimFCFVLANIdConfig(nvram, &option), -1);
  EXPECT_EQ(option.SelectionEnable, 0);
  EXPECT_EQ(option.PrimaryFCFVLANID, 300);
  EXPECT_EQ(option.VLANIDDiscovery, 0);

  // The store takes 70000 without a range check, and the option keeps 70000 - 65536 = 4464. One
  // user value is enough for a result of 0.
  AddUserFcFParamConfig("VI", 70000);
  EXPECT_EQ(PopulateUserPrimFCFVLANIdConfig(nvram, &option), 0);
  EXPECT_EQ(option.SelectionEnable, 0) << "still the NVRAM bit";
  EXPECT_EQ(option.PrimaryFCFVLANID, 4464) << "low 16 bits of the user's value";

  // With the NVRAM bit now on, a 0 in the option can come only from the user's value. The table is
  // cleared next, so the id falls back from 4464 to 300.
  nvram[0x82] = 0x01;
  InitUserFcFParamConfig();
  AddUserFcFParamConfig("SelectionEnable", 0);
  EXPECT_EQ(PopulateUserPrimFCFVLANIdConfig(nvram, &option), 0);
  EXPECT_EQ(option.SelectionEnable, 0);
  EXPECT_EQ(option.PrimaryFCFVLANID, 300);

  EXPECT_EQ(PopulateUserPrimFCFVLANIdConfig(nullptr, &option), -1);
  EXPECT_EQ(PopulateUserPrimFCFVLANIdConfig(nvram, nullptr), -1);
  // The table outlives the test, so it is left empty for the next one.
  InitUserFcFParamConfig();
}

}  // namespace
