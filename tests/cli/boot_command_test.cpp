// The grammar of the boot device selection command in the legacy BIOS, the
// UEFI and the NVMe boot modes: status, message, operation code, the boot
// settings staged in the HBA parameter table and the boot device list.
#include <map>
#include <string>
#include <vector>

#include "cli/CommandSelection.h"
#include "cli/TargetSubParsers.h"
#include "nvram/BootSettings.h"
#include "nvram/UserParamTables.h"
#include "tests/cli/command_line_fixture.h"

namespace {

struct BootGrammar : clitest::CommandLineTest {
  // The list is emptied first, so the entries seen afterwards come from this line. The mode must
  // be set before parsing because it decides the operation: "-e 0 enable" gives 231 in mode 1 and
  // 234 in mode 2.
  int parse(uint8_t mode, const std::vector<std::string> &words) {
    FreeSDMBootDeviceList();
    SetBfsConfigMode(mode);
    return ParseLine(words, printed_);
  }
  // The boot list and the mode outlive a test, so both are put back: an empty list and mode 1, the
  // legacy BIOS.
  void TearDown() override {
    FreeSDMBootDeviceList();
    SetBfsConfigMode(1);
    clitest::CommandLineTest::TearDown();
  }
  std::vector<std::string> printed_;
};

const std::string kNeedsInput = "Option requires additional input(s)!";
// The word is quoted just as it was typed, letter case included.
std::string Refused(const std::string &word) { return "Unsupported command line option '" + word + "'!"; }
// Sixteen hex digits each, eight bytes. On the command line the node name kN comes before the port
// name kT.
const std::string kT = "2100001b32aabb01", kN = "2000001b32aabb01";

struct Case {
  uint8_t mode;  // 1 legacy BIOS, 2 UEFI, 4 NVMe
  std::vector<std::string> words;
  int status;
  std::string message;
  // Stays -1 when a line is refused before an operation is chosen. A later refusal keeps the
  // operation: "Enable ES SL" in mode 1 returns -1 but leaves 231 and the staged ES = 1.
  int operation;
  // Settings not listed here are not checked, so an empty map does not claim that nothing was
  // staged.
  std::map<std::string, int> settings;  // staged values (the rest untouched)
  // Compared in full and in order, so an empty vector does require an empty list.
  std::vector<uint32_t> entries;        // entries of the boot device list
};

TEST_F(BootGrammar, Lines) {
  // EB is staged inverted: enabling gives EB 0 with ES 1, disabling gives EB 1 with ES 0. Entry
  // words map prim to 0 and altN or driveN to N, so alt8 is refused and "Disable all" lists 0 to
  // 7. In mode 4 one line can hold several devices: two groups ending in prim and drive2 give the
  // entries 0 and 2, while a group cut short is refused with 134.
  const Case cases[] = {
      {1, {"-e"}, 134, kNeedsInput, -1, {}, {}},
      {1, {"-e", "x", "info"}, 135, Refused("x"), -1, {}, {}},
      {1, {"-e", "all", "Enable"}, 135, Refused("Enable"), -1, {}, {}},
      {1, {"-e", "all", "view"}, 0, "", 230, {}, {}},
      {2, {"/e", "0", "INFO"}, 0, "", 233, {}, {}},
      {1, {"-e", "0", "info", "x"}, 135, Refused("info"), -1, {}, {}},
      {1, {"-e", "0", "enable"}, 0, "", 231, {{"EB", 0}, {"ES", 1}}, {}},
      {2, {"-e", "0", "Enable"}, 0, "", 234, {{"EB", 0}, {"ES", 1}, {"NE", 1}}, {}},
      {1, {"-e", "0", "Enable", "FB", "EnableBIOS"}, 0, "", 231, {{"FB", 1}, {"EB", 0}}, {}},
      {1, {"-e", "0", "Enable", "ES", "SL"}, -1, Refused("SL"), 231, {{"ES", 1}}, {}},
      {2, {"-e", "0", "Enable", "SL", "LL"}, 0, "", 234, {{"SL", 1}, {"LL", 1}}, {}},
      {1, {"-e", "0", "Disable"}, 0, "", 232, {{"EB", 1}, {"ES", 0}}, {}},
      {2, {"-e", "0", "Disable"}, 0, "", 235, {{"EB", 1}, {"ES", 0}, {"NE", 0}}, {}},
      {1, {"-e", "0", "Disable", "alt3"}, 0, "", 237, {}, {3}},
      {2, {"-e", "0", "Disable", "DRIVE7"}, 0, "", 237, {}, {7}},
      {1, {"-e", "0", "Disable", "all"}, 0, "", 237, {{"EB", 1}, {"ES", 0}}, {0, 1, 2, 3, 4, 5, 6, 7}},
      {2, {"-e", "0", "Disable", "all"}, 0, "", 237,
       {{"EB", 1}, {"ES", 0}, {"NE", 0}, {"SL", 0}, {"LL", 0}, {"WL", 0}}, {0, 1, 2, 3, 4, 5, 6, 7}},
      {2, {"-e", "0", "Disable", "EB", "WL"}, 0, "", 235, {{"EB", 1}, {"WL", 0}}, {}},
      {2, {"-e", "0", "Disable", "NVMeEnable"}, -1, Refused("NVMeEnable"), 235, {}, {}},
      {1, {"-e", "0", kN, kT, "5", "alt2"}, 0, "", 236, {{"EB", 0}, {"ES", 1}}, {2}},
      {2, {"-e", "0", kN, kT, "5", "prim"}, 0, "", 236, {{"EB", 0}, {"ES", 1}, {"SL", 1}, {"LL", 1}, {"WL", 0}}, {0}},
      {1, {"-e", "0", kN, kT, "5", "alt8"}, 95, "Invalid boot entry 'alt8' (prim, drive0 to drive7 or alt1 to alt7)!",
       236, {}, {}},
      {1, {"-e", "0", kN, kT, "5"}, 0, "", 236, {}, {0}},
      {1, {"-e", "0", "0", "0", "0"}, 0, "", 238, {{"EB", 0}, {"ES", 1}}, {0}},
      {2, {"-e", "0", "0", "0", "0"}, 0, "", 239, {{"EB", 0}, {"ES", 1}, {"SL", 1}, {"LL", 0}, {"WL", 0}}, {0}},
      {1, {"-e", "0", kN, "bad", "5"}, 130, "Invalid World Wide Port Name!", 236, {}, {}},
      {1, {"-e", "0", kN, kT}, 134, kNeedsInput, 236, {}, {}},
      {4, {"-e", "0", "info"}, 0, "", 233, {}, {}},
      {4, {"-e", "0", "Disable", "alt3"}, 0, "", 237, {}, {3}},
      {4, {"-e", "0", "Disable", "all"}, 0, "", 237,
       {{"NE", 0}, {"EB", 1}, {"SL", 0}, {"LL", 0}, {"WL", 0}, {"ES", 0}}, {0, 1, 2, 3, 4, 5, 6, 7}},
      {4, {"-e", "0", kN, kT, "5", "1", "prim"}, 0, "", 236,
       {{"EB", 0}, {"SL", 1}, {"LL", 1}, {"WL", 0}, {"NE", 1}}, {0}},
      {4, {"-e", "0", kN, kT, "5", "nqn.2014-08.org.example:one", "0x10", "0", "ALT1"}, 0, "", 236, {{"NE", 1}}, {1}},
      {4, {"-e", "0", kN, kT, "5", "1", "prim", "0", "0", "7", "0", "drive2"}, 0, "", 236, {}, {0, 2}},
      {4, {"-e", "0", kN, kT, "5", "2", "prim"}, 135, "Invalid NVMe storage enable flags!", 236, {}, {}},
      {4, {"-e", "0", kN, kT, "5", "1", "alt8"}, 135, Refused("alt8"), 236, {}, {}},
      {4, {"-e", "0", kN, kT, "5", "1", "prim", kN}, 134, kNeedsInput, 236, {}, {}},
      {4, {"-e", "0", "0", "0", "0"}, 134, kNeedsInput, 236, {}, {}},
  };
  for (const Case &c : cases) {
    // to_string turns the one-byte mode into a number. Streamed directly, it would print as a
    // character.
    std::string name = ::testing::PrintToString(c.words) + " mode " + std::to_string(c.mode);
    // Has to run first, because the checks below read the global state that it leaves behind.
    EXPECT_EQ(parse(c.mode, c.words), c.status) << name;
    std::vector<std::string> expected;
    if (!c.message.empty()) expected.push_back(c.message);
    EXPECT_EQ(printed_, expected) << name;
    // Set even for refused lines, including a bare "-e".
    EXPECT_EQ(bBootDeviceSelection, 1) << name;
    EXPECT_EQ(g_CmdOperation, c.operation) << name;
    for (const auto &s : c.settings) EXPECT_EQ(RetrieveValueFromUserNVRAMConfig(s.first.c_str()), s.second) << name;
    std::vector<uint32_t> entries;
    for (const SDMBootDevice *d = g_SDMBootDeviceList; d; d = d->Next) entries.push_back(d->Entry);
    EXPECT_EQ(entries, c.entries) << name;
  }
}

// One NVMe boot device: the refusals of each word and the entry it adds.
TEST_F(BootGrammar, NVMeBootDevice) {
  // The two sides of the NQN length limit: 255 characters are accepted and 256 refused.
  const std::string nqn255(255, 'q'), nqn256(256, 'q');
  struct {
    std::vector<std::string> w;  // node, port, namespace, NQN, controller, flags, entry
    int status;
    std::string message;
  } const cases[] = {
      {{"", kT, "1", "n", "FFFF", "0", "prim"}, 135, "Invalid World Wide Port Name!"},
      {{kN, kT, "1", "n", "", "0", "prim"}, 135, "Invalid NVMe storage controller ID!"},
      {{kN, kT, "1", "n", "g1", "0", "prim"}, 135, "Invalid NVMe storage controller ID!"},
      {{"zz", kT, "1", "n", "FFFF", "0", "prim"}, 135, "Invalid World Wide Node Name!"},
      {{kN, "zz", "1", "n", "FFFF", "0", "prim"}, 135, "Invalid World Wide Port Name!"},
      {{kN, kT, "1", "n", "FFFF", "x", "prim"}, 135, "Invalid NVMe storage enable flags!"},
      {{kN, kT, "1", nqn256, "FFFF", "0", "prim"}, 135, "Invalid NVMe storage NQN!"},
      {{kN, kT, "n1", "n", "FFFF", "0", "prim"}, 135, "Invalid NVMe namespace ID!"},
      {{kN, kT, "1", "n", "FFFF", "0", "first"}, 135, Refused("first")},
      {{kN, kT, "1", nqn255, "FFFF", "0", "prim"}, 0, ""},
  };
  for (const auto &c : cases) {
    // With the list emptied before each call, a non-null head afterwards means that this very call
    // added an entry.
    FreeSDMBootDeviceList();
    Reset();
    const auto &w = c.w;
    // Cut to 120 characters so that the 256-character NQN does not flood the failure text.
    std::string name = ::testing::PrintToString(w).substr(0, 120);
    EXPECT_EQ(ParseNVMeBootDeviceParameters(w[0].c_str(), w[1].c_str(), w[2].c_str(), w[3].c_str(), w[4].c_str(),
                                            w[5].c_str(), w[6].c_str()),
              c.status)
        << name;
    EXPECT_EQ(std::string(g_ParseErrorMessage), c.message) << name;
    EXPECT_EQ(bParseErr, c.status ? 1 : 0) << name;
    // A refused device must not leave a half-filled entry in the list.
    EXPECT_EQ(g_SDMBootDeviceList != nullptr, c.status == 0) << name;
  }
  // The last row was accepted and left an entry, which has to go before the head can be taken as
  // the new device.
  FreeSDMBootDeviceList();
  Reset();
  // "70000" is read as decimal and needs more than 16 bits, the controller may carry a 0x prefix,
  // and "Drive5" shows that letter case does not matter in the entry word.
  ASSERT_EQ(ParseNVMeBootDeviceParameters("0", kT.c_str(), "70000", "nqn.x", "0x1234", "1", "Drive5"), 0);
  const SDMBootDevice *d = g_SDMBootDeviceList;
  ASSERT_NE(d, nullptr);
  // The OR is 0 only if both the first and the last byte are 0, so a node name of "0" must clear
  // both ends.
  EXPECT_EQ(d->TargetNodeName[0] | d->TargetNodeName[7], 0);
  // The bytes are stored in the order they are written: 21 comes first and the final 01 last.
  EXPECT_EQ(d->TargetPortName[0], 0x21);
  EXPECT_EQ(d->TargetPortName[7], 0x01);
  EXPECT_EQ(d->TargetID, 0u);
  EXPECT_EQ(d->LunID, 70000u);
  EXPECT_EQ(d->Entry, 5u);
  EXPECT_EQ(d->ControllerID, 0x1234);
  EXPECT_EQ(d->NVMeFlags, 1);
  EXPECT_EQ(d->NVMeType, 2);
  EXPECT_STREQ(d->TargetNQN, "nqn.x");
  EXPECT_EQ(d->Next, nullptr);
  // The five-word form of the command asks for any controller and the
  // default NQN.
  ASSERT_EQ(parse(4, {"-e", "0", "0", "0", "9", "0", "alt4"}), 0);
  // The head must be read again, since parse freed the list that d pointed into.
  d = g_SDMBootDeviceList;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ControllerID, 0xFFFF);
  EXPECT_STREQ(d->TargetNQN, "default");
  // The words after the adapter number 0 are node 0, port 0, namespace 9, flags 0 and entry alt4,
  // hence 9 here and 4 for the entry.
  EXPECT_EQ(d->LunID, 9u);
  EXPECT_EQ(d->Entry, 4u);
}

}  // namespace
