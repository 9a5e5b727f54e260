// The SFP module firmware update and NVRAM programming commands with their
// sub-parsers: the records they fill and the refusals they print.
#include <fstream>
#include <string>
#include <vector>

#include "cli/CommandSelection.h"
#include "cli/FirstPass.h"
#include "cli/ModuleOptionParsers.h"
#include "diag/UserEdcOptions.h"
#include "tests/cli/command_line_fixture.h"
#include "tests/fixtures/sfp_firmware.h"

namespace {

const std::string kNeedsInput = "Option requires additional input(s)!";

struct Case {
  std::vector<std::string> words;
  int status;
  std::string message;
};

struct ModuleOptions : clitest::CommandLineTest {
  int parse(const std::vector<std::string> &words) {
    FreeSfpUpdateOptions();
    FreeUserEdcInputs();
    return ParseLine(words, printed_);
  }
  void TearDown() override {
    FreeSfpUpdateOptions();
    FreeUserEdcInputs();
    clitest::CommandLineTest::TearDown();
  }
  std::string writeImage(const std::string &name, const std::vector<uint8_t> &bytes) {
    std::ofstream(path(name), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path(name);
  }
  // One line: its status, its one message (if any), bParseErr and the
  // command's flag.
  void check(const Case &c, const int *flag) {
    std::string name = ::testing::PrintToString(c.words);
    EXPECT_EQ(parse(c.words), c.status) << name;
    std::vector<std::string> expected;
    if (!c.message.empty()) expected.push_back(c.message);
    EXPECT_EQ(printed_, expected) << name;
    EXPECT_EQ(bParseErr, c.status ? 1 : 0) << name;
    EXPECT_EQ(*flag, 1) << name;
  }
  std::vector<std::string> printed_;
};

TEST_F(ModuleOptions, SfpUpdateCommand) {
  writePreferences("node.sfp.firmware.update.enable=1\n");
  fixtures::SfpFirmwareImage image;
  const std::string good = writeImage("good.bin", image.bytes());
  const std::string badSum = writeImage("sum.bin", fixtures::SfpFirmwareImage().withChecksum(image.bodyCrc() ^ 1).bytes());
  const std::string empty = writeImage("empty.bin", {});
  const std::string missing = path("none.bin");
  const Case cases[] = {
      {{"-sfpupdate", "0", "--load"}, 134, kNeedsInput},
      {{"-sfpupdate", "0", "--load", good}, 0, ""},
      {{"-sfpupdate", "0", "/load", good, "--vendor", "0x02"}, 0, ""},
      {{"-sfpupdate", "0", "--load", good, "--vendor", "3"}, -1, "Unknown SFP vendor (id = 3)!"},
      {{"-sfpupdate", "0", "--load", good, "--vendor", "1"}, 278,
       "The SFP firmware file is not compatible with the current sfp transceiver!"},
      {{"-sfpupdate", "0", "--load", badSum}, 276, "The SFP firmware file has bad checksum!"},
      {{"-sfpupdate", "0", "--load", missing}, 1, "Unable to open file '" + missing + "' for reading!"},
      {{"-sfpupdate", "0", "--load", empty}, -1, ""},
      {{"-sfpupdate", "0", "--load", std::string(260, 'p')}, 135,
       ("Unsupported command line option '" + std::string(260, 'p') + "'!").substr(0, 255)},
      {{"-sfpupdate", "0", "--vendor", "4"}, 134, kNeedsInput},
      {{"-sfpupdate", "0", "--flash", good}, 137, "Unsupported command line option!"},
      {{"-sfpupdate", "all", "--load", good}, 130, "Please specify the HBA instance or WWPN number!"},
  };
  for (const Case &c : cases) check(c, &bSfpUpdate);
  // The record read back: defaults at creation, then the options.
  ASSERT_EQ(parse({"-sfpupdate", "0", "--type", "3", "--load", good}), 0);
  const SfpUpdateOptions *record = GetSfpUpdateOptions();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->VendorId, 2);
  EXPECT_EQ(record->FileType, 3);
  EXPECT_EQ(record->Operation, 244);
  EXPECT_EQ(record->FileSize, image.bytes().size());
  EXPECT_EQ(std::string(record->FileName), good);
  ASSERT_EQ(parse({"-sfpupdate", "0", "--vendor", "x4", "--load", good, "--info", "version"}), 278);
  EXPECT_EQ(GetSfpUpdateOptions()->VendorId, 4);
  EXPECT_EQ(GetSfpUpdateOptions()->Operation, 246);
  // Switched off by its key: no flag, and the run refuses it.
  writePreferences("");
  EXPECT_EQ(parse({"-sfpupdate", "0", "--load", good}), 0);
  EXPECT_EQ(bOptionEnable, 0);
  EXPECT_EQ(bSfpUpdate, 0);
}

TEST_F(ModuleOptions, NvramProgrammingCommand) {
  // Switched off: refused at once, without a message of its own.
  EXPECT_EQ(parse({"-pn", "0", "SN", "ABC0525U97151"}), 136);
  EXPECT_TRUE(printed_.empty());
  EXPECT_EQ(bParseErr, 0);
  EXPECT_EQ(bOptionEnable, 0);
  EXPECT_EQ(bProgramNVRAM, 0);
  writePreferences("node.hba.nvram.program.enable=1\n");
  const Case cases[] = {
      {{"-pn", "0"}, 134, kNeedsInput},
      {{"-pn", "0", "SN"}, 134, kNeedsInput},
      {{"-pn", "0", "SN", "ABC0525U97151"}, 0, ""},
      {{"/pn", "0", "SerialNo", "ABC0525U97151", "MP", "1"}, 0, ""},
      {{"-pn", "0", "SN", "ABC0525"}, 134, kNeedsInput},
      {{"-pn", "0", "MP", "2"}, 134, kNeedsInput},
      {{"-pn", "all", "MP", "1"}, 130, "Please specify the HBA instance or WWPN number!"},
  };
  for (const Case &c : cases) check(c, &bProgramNVRAM);
}

TEST_F(ModuleOptions, NvramProgrammingPairs) {
  struct Pair {
    const char *name, *value;
    int status;
    std::string message;
  } table[] = {
      {"SN", "ABC0525U97151", 0, ""},
      {"sn", "ABC0525", 80, "Error: Missing digits Serial Number!"},
      {"SerialNo", "ABC0525U971510", 80, "Error: Serial Number must be a 13 characters!"},
      {"SN", "ABC05257971Z1", 80, "Error: Serial Number must be between a00000 - u97151!"},
      {"MP", "0", 0, ""},
      {"MultiPort", "3", 85, "Invalid command option (MultiPort=3)!"},
      {"XX", "1", 85, "Invalid option 'XX'!"},
      {"SN", "", 85, ""},
  };
  for (const Pair &p : table) {
    Reset();
    g_ParseErrorMessage[0] = '\0';
    EXPECT_EQ(parseNOVRAMProgramOption(p.name, p.value), p.status) << p.name << " " << p.value;
    EXPECT_EQ(std::string(g_ParseErrorMessage), p.message) << p.name << " " << p.value;
    EXPECT_EQ(bParseErr, p.status ? 1 : 0);
  }
  // A word of 33 characters: 85 without a message.
  Reset();
  g_ParseErrorMessage[0] = '\0';
  EXPECT_EQ(parseNOVRAMProgramOption(std::string(33, 'S').c_str(), "1"), 85);
  EXPECT_STREQ(g_ParseErrorMessage, "");
  EXPECT_EQ(validateNOVRAMProgramParam("multiport"), 1);
  EXPECT_EQ(validateNOVRAMProgramParam("SNo"), -1);
}

TEST_F(ModuleOptions, EdcCommand) {
  writePreferences("node.hba.utility.edc.enable=1\n");
  const std::string hex = ":10100000000102030405060708090A0B0C0D0E0F68\n";
  writeFile("edc.hex", hex);
  writeFile("bav.hex", ":10000000000102030405060708090A0B0C0D0E0F78\n");
  const std::string good = path("edc.hex"), bav = path("bav.hex"), missing = path("none.hex");
  const std::string longPath = "/" + std::string(255, 'e');
  const Case cases[] = {
      {{"-sfp", "0"}, 134, kNeedsInput},
      {{"-sfp", "0", "--load", good}, 0, ""},
      {{"/sfp", "0", "--devaddr", "0xa2", "/info", "status"}, 0, ""},
      {{"-sfp", "0", "--devaddr", "0xA1"}, -1, "Device Address must be 0xA0 or 0xA2!"},
      {{"-sfp", "0", "--devaddr", "0x1A0"}, -1, "Device Address must be 0xA0 or 0xA2!"},
      {{"-sfp", "0", "--load", bav}, 438, "Incorrect file, please use non-BAV edc firmware file!"},
      {{"-sfp", "0", "--load", missing}, 1, "Unable to open file '" + missing + "' for reading!"},
      {{"-sfp", "0", "--save", longPath}, 135, ("Unsupported command line option '" + longPath + "'!").substr(0, 255)},
      {{"-sfp", "0", "--info", "speed"}, 137, "Unsupported command line option!"},
      {{"-sfp", "0", "--flash", good}, 137, "Unsupported command line option!"},
      {{"-sfp", "x", "--info", "version"}, 130, "Invalid HBA number!"},
  };
  for (const Case &c : cases) check(c, &bFirmwareOptionSFP);

  // The record read back: the address given stays, whatever follows it.
  ASSERT_EQ(parse({"-sfp", "all", "--devaddr", "A2", "--load", good}), 0);
  const UserEdcOptions *record = GetUserEdcInputs();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->DeviceAddress, 0xA2);
  EXPECT_EQ(record->Operation, 14);
  EXPECT_EQ(record->FileSize, hex.size());
  EXPECT_EQ(std::string(record->FilePath), good);
  const struct {
    std::vector<std::string> words;
    uint16_t address, operation;
  } records[] = {
      {{"-sfp", "0", "--info", "version"}, 0xA0, 16},
      {{"-sfp", "0", "--info", "CONFIG"}, 0xA0, 118},
      {{"-sfp", "0", "--save", "out.hex"}, 0xA0, 15},
  };
  for (const auto &r : records) {
    ASSERT_EQ(parse(r.words), 0) << r.words[3];
    EXPECT_EQ(GetUserEdcInputs()->DeviceAddress, r.address) << r.words[3];
    EXPECT_EQ(GetUserEdcInputs()->Operation, r.operation) << r.words[3];
  }
  EXPECT_EQ(GetUserEdcInputs()->FileSize, 0u);
  EXPECT_STREQ(GetUserEdcInputs()->FilePath, "out.hex");
  // A path of 255 characters fits the record.
  EXPECT_EQ(parse({"-sfp", "0", "--save", longPath.substr(0, 255)}), 0);
  EXPECT_EQ(parseUserEdcInputs(nullptr, "x"), 134);

  // Switched off: parsed, but the flag stays off (the run refuses it).
  writePreferences("");
  EXPECT_EQ(parse({"-sfp", "0", "--info", "version"}), 0);
  EXPECT_EQ(bFirmwareOptionSFP, 0);
  EXPECT_EQ(bOptionEnable, 0);
}

}  // namespace
