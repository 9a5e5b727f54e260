// The grammar of the boot device selection command in the legacy BIOS and
// the UEFI boot modes: status, message, operation code, the boot settings
// staged in the HBA parameter table and the boot device list.
#include <map>
#include <string>
#include <vector>

#include "cli/CommandSelection.h"
#include "cli/UserParamTables.h"
#include "nvram/BootSettings.h"
#include "tests/cli/command_line_fixture.h"

namespace {

struct BootGrammar : clitest::CommandLineTest {
  int parse(uint8_t mode, const std::vector<std::string> &words) {
    FreeSDMBootDeviceList();
    SetBfsConfigMode(mode);
    return ParseLine(words, printed_);
  }
  void TearDown() override {
    FreeSDMBootDeviceList();
    SetBfsConfigMode(1);
    clitest::CommandLineTest::TearDown();
  }
  std::vector<std::string> printed_;
};

const std::string kNeedsInput = "Option requires additional input(s)!";
std::string Refused(const std::string &word) { return "Unsupported command line option '" + word + "'!"; }
const std::string kT = "2100001b32aabb01", kN = "2000001b32aabb01";

struct Case {
  uint8_t mode;  // 1 legacy BIOS, 2 UEFI
  std::vector<std::string> words;
  int status;
  std::string message;
  int operation;
  std::map<std::string, int> settings;  // staged values (the rest untouched)
  std::vector<uint32_t> entries;        // entries of the boot device list
};

TEST_F(BootGrammar, Lines) {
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
  };
  for (const Case &c : cases) {
    std::string name = ::testing::PrintToString(c.words) + " mode " + std::to_string(c.mode);
    EXPECT_EQ(parse(c.mode, c.words), c.status) << name;
    std::vector<std::string> expected;
    if (!c.message.empty()) expected.push_back(c.message);
    EXPECT_EQ(printed_, expected) << name;
    EXPECT_EQ(bBootDeviceSelection, 1) << name;
    EXPECT_EQ(g_CmdOperation, c.operation) << name;
    for (const auto &s : c.settings) EXPECT_EQ(RetrieveValueFromUserNVRAMConfig(s.first.c_str()), s.second) << name;
    std::vector<uint32_t> entries;
    for (const SDMBootDevice *d = g_SDMBootDeviceList; d; d = d->Next) entries.push_back(d->Entry);
    EXPECT_EQ(entries, c.entries) << name;
  }
}

}  // namespace
