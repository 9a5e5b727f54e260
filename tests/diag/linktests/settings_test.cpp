// Diagnostics settings: name and value checks with their messages, the
// table's look-ups and its conversion into a request.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diag/DiagSettings.h"
#include "output/EngineServices.h"

namespace {

struct Settings : ::testing::Test {
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    bEchoPingTest = bFCPingTest = bCTPingTest = bCTFTRTest = bMenu = bCustomPattern = 0;
    g_bGenerateRandom = 0;
    InitializeUserDiagnosticsTable(2);
  }
};

TEST_F(Settings, ValuesAreCheckedPerModeWithMessagesThatStateTheAcceptedRanges) {
  const struct {
    int row, value, mode, menu, status;
    const char *message;
  } cases[] = {
      {0, 'a', 0, 0, 0, ""},
      {0, 'g', 1, 0, 48, "Data Pattern value must be in hex!"},
      {1, 65536, 0, 0, 0, ""},
      {1, 100000, 0, 0, 48, "Data Size value must be 8,16,32,64,128,256,512,1024,2048,4096,8192,16384,32768 or 65535 bytes!"},
      {1, 131072, 0, 0, 48, "Data Size value must be 8,16,32,64,128,256,512,1024,2048,4096,8192,16384,32768 or 65535 bytes!"},
      {1, 8, 6, 0, 0, ""},
      {1, 4096, 6, 0, 48, "Data Size value must be 8,16,32,64,128,256,512,1024 or 2048 bytes!"},
      {1, 256, 1, 0, 48, "Data Size value must be 8,16,32,64 or 128 bytes!"},
      {1, 128, 5, 0, 0, ""},
      {2, 65536, 0, 0, 48, "Test Count value must be 0-65535!"},
      {2, 65536, 0, 1, 48, "Test count value must be from 1 to 65535!"},
      {2, 1000, 6, 0, 0, ""},
      {2, 1001, 6, 0, 48, "Count value must be from 0 to 1000!"},
      {2, 1001, 6, 1, 48, "Test count value must be from 1 to 1000!"},
      {2, -1, 1, 0, 48, "Test count value must be from 0 to 10000!"},
      {3, 61, 6, 0, 48, "Wait Interval value must be from 1 to 60!"},
      {3, 65536, 0, 0, 48, "Test Increment value must be 1-65535!"},
      {4, 3, 0, 0, 48, "Error value must be 0 (Ignore), 1 (Stop) or 2 (Loop)!"},
      {5, 4, 0, 0, 0, ""},
      {5, 5, 0, 0, 48, "Invalid diagnostics loopback type (5)!"},
      {6, 12345, 0, 0, 0, ""},
      {7, 0, 0, 0, 60, "Invalid diagnostics option (value)!"},
      // Ping rows: count, increment, OnError.
      {0, 10001, 2, 0, 48, "Test count value must be from 0 to 10000!"},
      {0, 10001, 3, 1, 48, "Test count value must be from 1 to 10000!"},
      {1, 10001, 4, 0, 48, "Test increment value must be from 1 to 10000!"},
      {2, 3, 2, 0, 48, "Error value must be 0 (Ignore), 1 (Stop) or 2 (Loop)!"},
      {3, 0, 2, 0, 60, "Invalid diagnostics option (value)!"},
  };
  for (const auto &c : cases) {
    bMenu = c.menu;
    char message[128] = "";
    EXPECT_EQ(ValidateDiagnosticsParamValue(c.row, c.value, message, c.mode, sizeof message), c.status)
        << c.row << " " << c.value << " mode " << c.mode;
    EXPECT_STREQ(message, c.message) << c.row << " " << c.value << " mode " << c.mode;
  }
}

TEST_F(Settings, MessageIsBoundedByTheBufferGiven) {
  char message[16];
  memset(message, 'x', sizeof message);
  EXPECT_EQ(ValidateDiagnosticsParamValue(4, 9, message, 0, 10), 48);
  EXPECT_STREQ(message, "Error val");
  EXPECT_EQ(message[10], 'x');
  EXPECT_EQ(ValidateDiagnosticsParamValue(4, 9, nullptr, 0, 10), 48);
}

TEST_F(Settings, NamesByTestKind) {
  EXPECT_EQ(ValidateDiagnosticsParamName("tc"), 2);
  EXPECT_EQ(ValidateDiagnosticsParamName("LoopbackType"), 5);
  EXPECT_EQ(ValidateDiagnosticsParamName("-P"), -1);
  EXPECT_EQ(ValidateDiagnosticsParamName(nullptr), -1);
  bFCPingTest = 1;
  EXPECT_EQ(ValidateDiagnosticsParamName("tc"), 0);
  EXPECT_EQ(ValidateDiagnosticsParamName("DataSize"), -1);
  bFCPingTest = 0;
  bEchoPingTest = 1;
  EXPECT_EQ(ValidateDiagnosticsParamName("--interval"), 3);
}

TEST_F(Settings, LookupsAndCountAgainstIncrement) {
  AddUserDiagnosticsData("tc", "5");
  AddUserDiagnosticsData("TestIncrement", "10");
  AddUserDiagnosticsData("DP", "a-pattern-text-longer-than-nineteen");
  EXPECT_EQ(GetUserDiagParamValue("TC"), 5);
  EXPECT_EQ(GetUserDiagParamValue("nothing"), -1);
  char text[32];
  EXPECT_EQ(GetUserDiagParamValueStr("DP", text), 19);
  EXPECT_STREQ(text, "a-pattern-text-long");
  EXPECT_EQ(GetUserDiagParamValueStr("DataPattern", text), -1);
  EXPECT_EQ(CompareUserDiagParamValue("TC", "TI"), 2);
  AddUserDiagnosticsData("TI", "5");
  EXPECT_EQ(CompareUserDiagParamValue("TC", "TI"), 0);
  AddUserDiagnosticsData("TI", "0");
  EXPECT_EQ(CompareUserDiagParamValue("TC", "TI"), 1);
  AddUserDiagnosticsData("TC", "0");
  EXPECT_EQ(CompareUserDiagParamValue("TC", "TI"), 0);
}

TEST_F(Settings, TableBecomesARequest) {
  const struct {
    const char *pattern, *size, *count;
    uint32_t kind;
    int custom;
    uint32_t patternKind;
    uint8_t firstByte;
    int32_t dataSize;
    uint32_t continuous;
  } cases[] = {
      {"Random", "512", "10", 0, 0, 0, 0, 512, 0},
      {"cjtpat", "8", "0", 0, 0, 2, 0, 8, 1},
      {"a5ff", "65536", "10", 0, 0, 5, 0xA5, 65535, 0},
      {"a5ff", "65535", "10", 0, 0, 5, 0xA5, 65535, 0},
      {"1234", "16", "10", 0, 1, 4, 0xC3, 16, 0},
      {"CSPAT", "512", "10", 1, 0, 3, 0, 128, 0},
      {"CRPAT", "3000000", "10", 0, 0, 1, 0, 2097512, 0},
  };
  memset(CustomizedDataPattern, 0xC3, 8);
  for (const auto &c : cases) {
    InitializeUserDiagnosticsTable(2);
    AddUserDiagnosticsData("DP", c.pattern);
    AddUserDiagnosticsData("DS", c.size);
    AddUserDiagnosticsData("TC", c.count);
    AddUserDiagnosticsData("LT", "5");
    bCustomPattern = c.custom;
    DiagTable t;
    memset(&t, 0, sizeof t);
    CopyUserDiagnosticsDataToDiagTable(nullptr, &t, c.kind);
    EXPECT_EQ(t.DataPatternKind, c.patternKind) << c.pattern;
    EXPECT_EQ(t.DataSize, c.dataSize) << c.pattern;
    EXPECT_EQ(t.Continuous, c.continuous) << c.pattern;
    EXPECT_EQ(t.LoopbackType, 5u) << c.pattern;
    EXPECT_EQ(t.DataIntegrityCheck, 1u) << c.pattern;
    for (uint8_t b : t.DataPattern) EXPECT_EQ(b, c.firstByte) << c.pattern;
  }
  EXPECT_EQ(g_bGenerateRandom, 1);
}

TEST_F(Settings, RandomDrawsStayInRange) {
  int32_t slots[8];
  GenerateRandomPattern(slots);
  for (int32_t v : slots) EXPECT_TRUE(v >= 0 && v <= 255);
  for (int i = 0; i < 50; ++i) EXPECT_LE(GenerateIndex(), 8);
}

}  // namespace
