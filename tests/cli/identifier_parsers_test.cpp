// The engine's identifier and address parsers.
#include <arpa/inet.h>

#include <cstring>
#include <string>

#include "cli/IdentifierParsers.h"
#include "tests/cli/command_line_fixture.h"

namespace {

using Identifiers = clitest::CommandLineTest;

const uint8_t kWwn[8] = {0x21, 0x00, 0x00, 0x1d, 0x7a, 0x01, 0x00, 0xab};

TEST_F(Identifiers, AdapterForms) {
  struct Case {
    const char *text;
    int status;
    const char *message;
    int all, byWwpn, byNumber, number;
  };
  const Case cases[] = {
      {"all", 0, "", 1, 0, 0, -1},
      {"ALL", 0, "", 1, 0, 0, -1},
      {"0", 0, "", 0, 0, 1, 0},
      {"128", 0, "", 0, 0, 1, 128},
      {"129", 130, "HBA instance number must be from 0 to 128!", 0, 0, 0, 129},
      {"7a", 130, "Invalid HBA number!", 0, 0, 0, -1},
      {"", 130, "", 0, 0, 0, -1},
      {"2100001d7a0100ab", 0, "", 0, 1, 0, -1},
      {"21:00:00:1D:7A:01:00:AB", 0, "", 0, 1, 0, -1},
      {"21-00-00-1d-7a-01-00-ab", 0, "", 0, 1, 0, -1},
      {"2100001d7a01zzab", 130, "Unable to find the specified HBA (WWPN 21:00:00:1d:7a:01:00:00)!", 0, 0, 0, -1},
  };
  for (const Case &c : cases) {
    InitializeParameters();
    g_ParseErrorMessage[0] = '\0';
    EXPECT_EQ(ParseHBAId(c.text), c.status) << c.text;
    EXPECT_STREQ(g_ParseErrorMessage, c.message) << c.text;
    EXPECT_EQ(bParseErr, c.status ? 1 : 0) << c.text;
    EXPECT_EQ(bAllHBA, c.all) << c.text;
    EXPECT_EQ(bSearchByDevWWPN, c.byWwpn) << c.text;
    EXPECT_EQ(bSearchByDevNumber, c.byNumber) << c.text;
    EXPECT_EQ(deviceNumber, c.number) << c.text;
    if (c.byWwpn) {
      EXPECT_EQ(memcmp(deviceWWPortName, kWwn, 8), 0) << c.text;
    }
  }
  EXPECT_EQ(ParseHBAId(nullptr), 130);
}

TEST_F(Identifiers, TargetAndLunForms) {
  struct Case {
    const char *text;
    int status;
    const char *message;
    int allTargets, byWwpn, byPortId;
  };
  const Case cases[] = {
      {"", 0, "", 1, 0, 0},
      {"2100001d7a0100ab", 0, "", 0, 1, 0},
      {"21.00.00.1d.7a.01.00.ab", 0, "", 0, 1, 0},
      {"2100001d7a0100ag", 132, "Invalid World Wide Port Name!", 0, 0, 0},
      {"0a0b0c", 0, "", 0, 0, 1},
      {"0a:0b:0c", 0, "", 0, 0, 1},
      {"0a0b0g", 131, "Invalid Port ID!", 0, 0, 0},
      {"0a0b0c0", 131, "Invalid Port ID!", 0, 0, 0},
  };
  for (const Case &c : cases) {
    InitializeParameters();
    g_ParseErrorMessage[0] = '\0';
    EXPECT_EQ(ParseTargetId(c.text), c.status) << c.text;
    EXPECT_STREQ(g_ParseErrorMessage, c.message) << c.text;
    EXPECT_EQ(bAllTarget, c.allTargets) << c.text;
    EXPECT_EQ(bSearchByTargetWWPN, c.byWwpn) << c.text;
    EXPECT_EQ(bSearchByTargetPortID, c.byPortId) << c.text;
  }
  InitializeParameters();
  ASSERT_EQ(ParseTargetId("0a:0b:0c"), 0);
  EXPECT_EQ(targetPortID[0], 0x0a);
  EXPECT_EQ(targetPortID[2], 0x0c);

  InitializeParameters();
  EXPECT_EQ(ParseLunId(""), 0);
  EXPECT_EQ(bAllLun, 1);
  EXPECT_EQ(ParseLunId("17"), 0);
  EXPECT_EQ(lunID, 17);
  EXPECT_EQ(ParseLunId("1x"), 133);
  EXPECT_STREQ(g_ParseErrorMessage, "Invalid LUN ID!");
  EXPECT_EQ(lunID, 17);
}

TEST_F(Identifiers, TargetNamesAndLun) {
  EXPECT_EQ(ParseTargetWWNAndLunId("2000001d7a0100ab", "2100001d7a0100ab", "3"), 0);
  EXPECT_EQ(lunID, 3);
  EXPECT_EQ(bSearchByTargetWWNN, 1);
  EXPECT_EQ(memcmp(targetWWPortName, kWwn, 8), 0);
  EXPECT_EQ(bParseErr, 0);

  InitializeParameters();
  EXPECT_EQ(ParseTargetWWNAndLunId("2000001d7a0100ab", "2100001d7a0100ab", "3a"), 133);
  EXPECT_EQ(lunID, -1);
  EXPECT_STREQ(g_ParseErrorMessage, "Invalid LUN ID!");

  InitializeParameters();
  EXPECT_EQ(ParseTargetWWN("20000", "2100001d7a0100ab"), 132);
  EXPECT_STREQ(g_ParseErrorMessage, "Invalid World Wide Node Name!");
  EXPECT_EQ(bSearchByTargetWWPN, 0);  // not examined after a bad node name

  InitializeParameters();
  EXPECT_EQ(ParseTargetWWN("2000001d7a0100ab", "21"), 132);
  EXPECT_STREQ(g_ParseErrorMessage, "Invalid World Wide Port Name!");
  // The message is left for the caller: nothing is printed here.
  EXPECT_TRUE(Take().empty());
}

TEST(Addresses, InetAton) {
  struct Case {
    const char *text;
    int ok;
    const char *dotted;
  };
  const Case cases[] = {
      {"10.1.2.3", 1, "10.1.2.3"},
      {"0x0A.1.2.3", 1, "10.1.2.3"},
      {"0X0a.0x01.02.3", 1, "10.1.2.3"},
      {"10.258", 1, "10.0.1.2"},
      {"10.1.258", 1, "10.1.1.2"},
      {"167772161", 1, "10.0.0.1"},
      {"012.1.2.3", 1, "10.1.2.3"},
      {"10.1.2.3 trailing", 1, "10.1.2.3"},
      {"10.1.2.3\t", 1, "10.1.2.3"},
      {"0", 1, "0.0.0.0"},
      {"256.1.2.3", 0, nullptr},
      {"1.2.3.4.5", 0, nullptr},
      {"1.2.3.256", 0, nullptr},
      {"1.2.65536", 0, nullptr},
      {"1.16777216", 0, nullptr},
      {"1.4294967297", 0, nullptr},
      {"", 0, nullptr},
      {"1.2.3.", 0, nullptr},
      {"0x", 0, nullptr},
      {"1.0x", 0, nullptr},
      {"08.1.2.3", 0, nullptr},
      {"1.2.3.09", 0, nullptr},
      {".1.2.3", 0, nullptr},
      {"1..2", 0, nullptr},
      {"1.2.3.4x", 0, nullptr},
      {"1.2.3.4\xc3\xa9", 0, nullptr},
  };
  for (const Case &c : cases) {
    uint32_t addr = 0xdeadbeef;
    EXPECT_EQ(inet_aton1(c.text, &addr), c.ok) << c.text;
    if (c.ok) {
      char text[32];
      inet_ntop(AF_INET, &addr, text, sizeof text);
      EXPECT_STREQ(text, c.dotted) << c.text;
      EXPECT_EQ(parse_inetaddr(c.text), addr) << c.text;
    } else {
      EXPECT_EQ(addr, 0xdeadbeefu) << c.text;
      EXPECT_EQ(parse_inetaddr(c.text), 583u) << c.text;
    }
  }
  EXPECT_EQ(inet_aton1("1.2.3.4", nullptr), 1);
  EXPECT_EQ(inet_aton1(nullptr, nullptr), 0);
}

TEST(Addresses, ValidateIp) {
  const std::pair<const char *, int> cases[] = {{"1.2.3.4", 0},  {"1.2.3", 0},   {"1.2.3.", 583}, {"1.2", 583},
                                                {"", 583},       {"1.2.3.x", 583}, {"a.b.c", 0},   {"1.2.3.4.5", 0}};
  for (const auto &c : cases) EXPECT_EQ(validate_ip(c.first), c.second) << c.first;
  EXPECT_EQ(validate_ip(nullptr), 583);
}

}  // namespace
