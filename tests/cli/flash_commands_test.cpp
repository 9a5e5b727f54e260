// The grammars of the flash, NVRAM, configuration-table and dump commands and
// of the port setting commands: status, message, flags, operation code and
// file operand per line.
#include <cstring>
#include <string>
#include <vector>

#include "cli/CommandSelection.h"
#include "cli/FirstPass.h"
#include "cli/FlashCommands.h"
#include "flash/OptionRomRequest.h"
#include "nvram/UserParamTables.h"
#include "tests/cli/command_line_fixture.h"

namespace {

struct FlashGrammar : clitest::CommandLineTest {
  int parse(const std::vector<std::string> &words) {
    freeUserOptionROMReq();
    g_FlashVersionCfgFileName[0] = '\0';
    bUpdateGlobalNVRAM = 0;  // kept by the engine's reset
    return ParseLine(words, printed_);
  }
  void TearDown() override {
    freeUserOptionROMReq();
    clitest::CommandLineTest::TearDown();
  }
  std::vector<std::string> printed_;
};

const std::string kUnsupported = "Unsupported command line option!";
const std::string kNeedsInput = "Option requires additional input(s)!";
const std::string kOneAdapter = "Please specify the HBA instance or WWPN number!";
std::string Refused(const std::string &word) { return "Unsupported command line option '" + word + "'!"; }

struct Case {
  std::vector<std::string> words;
  int status;
  std::string message;                // "" when nothing is printed
  std::vector<int *> set, cleared;    // flags afterwards
  int operation;                      // g_CmdOperation afterwards
  std::string file;                   // FileName afterwards ("*" not checked)
};

void Check(FlashGrammar &t, const Case &c) {
  int status = t.parse(c.words);
  std::string name = ::testing::PrintToString(c.words);
  EXPECT_EQ(status, c.status) << name;
  std::vector<std::string> expected;
  if (!c.message.empty()) expected.push_back(c.message);
  EXPECT_EQ(t.printed_, expected) << name;
  EXPECT_EQ(bParseErr, c.status ? 1 : 0) << name;
  for (int *flag : c.set) EXPECT_EQ(*flag, 1) << name;
  for (int *flag : c.cleared) EXPECT_EQ(*flag, 0) << name;
  EXPECT_EQ(g_CmdOperation, c.operation) << name;
  if (c.file != "*") {
    EXPECT_EQ(std::string(FileName), c.file) << name;
  }
}

TEST_F(FlashGrammar, NvramAndTableCommands) {
  writePreferences("node.hba.utility.fwtable.enable=1\n");
  const Case cases[] = {
      {{"-r", "0"}, 134, kNeedsInput, {&bUpdateRawNVRAM}, {}, -1, ""},
      {{"-r", "0", "nv.dat"}, 0, "", {&bUpdateRawNVRAM}, {&bLoadHBANVRAMForce}, -1, "nv.dat"},
      {{"-r", "0", "save", "out"}, 0, "", {&bSaveNVRAMToFile}, {&bUpdateRawNVRAM}, 172, "out.dat"},
      {{"-r", "0", "save", "out.txt"}, 0, "", {&bSaveNVRAMToFile}, {}, 172, "out.dat"},
      {{"/r", "0", "dump", "dir.d/nv.b"}, 0, "", {&bSaveNVRAMToFile}, {}, 173, "dir.d/nv.bin"},
      {{"-r", "0", "dump", "dir.d/nv"}, 0, "", {&bSaveNVRAMToFile}, {}, 173, "dir.d/nv.bin"},
      {{"-r", "all", "save", "out"}, 130, kOneAdapter, {}, {&bSaveNVRAMToFile}, -1, ""},
      {{"-r", "0", "load", "x"}, 137, Refused("load"), {}, {}, -1, ""},
      {{"-r", "0", "save", "a", "b"}, 135, kUnsupported, {}, {}, -1, ""},
      {{"-gnvl", "0"}, 134, kNeedsInput, {&bUpdateGlobalNVRAM}, {}, -1, ""},
      {{"/gnvl", "all", "g.bin"}, 0, "", {&bUpdateGlobalNVRAM}, {}, -1, "g.bin"},
      {{"-gnvl", "x", "g.bin"}, 130, kOneAdapter, {}, {}, -1, ""},
      {{"-gnvl", "0", "g.bin", "x"}, 135, kUnsupported, {}, {}, -1, ""},
      {{"-u", "0"}, 134, kNeedsInput, {&bOptRomFwPreloadParams}, {}, -1, ""},
      {{"-u", "0", "/version"}, 0, "", {&bOptRomFwPreloadParams}, {}, 50, ""},
      {{"-u", "all", "table.dat"}, 0, "", {}, {}, 7, "table.dat"},
      {{"-u", "0", "save", "t.txt"}, 0, "", {}, {}, 6, "t.dat"},
      {{"-u", "0", "debug", "t"}, 0, "", {}, {}, 999, "t.dat"},
      {{"-u", "0", "keep", "t"}, 137, kUnsupported, {}, {}, -1, ""},
      {{"-u", "all", "save", "t"}, 130, kOneAdapter, {}, {}, -1, ""},
      {{"-u", "0", "save", "t", "x"}, 135, kUnsupported, {}, {}, -1, ""},
      {{"-sp", "0", "/version"}, 0, "", {&bOptRomSerdesParams}, {}, 49, ""},
      {{"-sp", "0", "save", "s.bin"}, 0, "", {}, {}, 5, "s.dat"},
      {{"-sp", "0", "x", "s"}, 137, kUnsupported, {}, {}, -1, ""},
      {{"-pcl", "0", "--version"}, 0, "", {&bPepCfg}, {}, 135, ""},
      {{"-pcl", "0", "pep.bin"}, 0, "", {}, {}, 137, "pep.bin"},
      {{"-pcl", "0", "save", "pep"}, 0, "", {}, {}, 138, "pep.dat"},
      {{"-pcl", "0"}, 134, kNeedsInput, {}, {}, -1, ""},
  };
  for (const Case &c : cases) Check(*this, c);
  // The preload table command follows its preference key.
  writePreferences("");
  EXPECT_EQ(parse({"-u", "0", "/version"}), 0);
  EXPECT_EQ(bOptionEnable, 0);
  EXPECT_EQ(bOptRomFwPreloadParams, 0);
  // The forced NVRAM load needs --force and its key.
  writePreferences("node.hba.nvram.program.enable=1\n");
  EXPECT_EQ(parse({"-r", "0", "nv.dat", "--force"}), 0);
  EXPECT_EQ(bLoadHBANVRAMForce, 1);
  EXPECT_EQ(bUpdateRawNVRAM, 0);
}

TEST_F(FlashGrammar, VersionAndDumpCommands) {
  const Case cases[] = {
      {{"-mbiv"}, 135, kUnsupported, {&bGetMBIVesionInfo}, {}, -1, ""},
      {{"-mbiv", "0"}, 0, "", {}, {}, 47, ""},
      {{"-mbiv", "0", "/prim"}, 0, "", {}, {}, 181, ""},
      {{"-mbiv", "0", "--fbcprim"}, 0, "", {}, {}, 185, ""},
      {{"-mbiv", "0", "--CRBINIT"}, 0, "", {}, {}, 122, ""},
      {{"-mbiv", "0", "/nvrsec"}, 0, "", {}, {}, 48, "/nvrsec"},
      {{"-mbiv", "0", "image.bin"}, 0, "", {}, {}, 48, "image.bin"},
      {{"-mbiv", "0", "/chk", "image.bin"}, 0, "", {}, {}, 157, "image.bin"},
      {{"-mbiv", "0", "--sc", "i"}, 0, "", {}, {}, 161, "i"},
      {{"-mbiv", "0", "other", "i"}, 0, "", {}, {}, -1, ""},
      {{"-mbiv", "all", "--rec"}, 130, kOneAdapter, {}, {}, 146, ""},
      {{"-mbiv", "0", "a", "b", "c"}, 135, kUnsupported, {}, {}, -1, ""},
      {{"-dm", "0"}, 134, kNeedsInput, {&bGetDMIGenInfo}, {}, -1, ""},
      {{"-dm", "all", "general"}, 0, "", {}, {}, 36, ""},
      {{"-dm", "0", "/det"}, 0, "", {}, {}, 37, ""},
      {{"-dm", "0", "save", "sfp.txt"}, 0, "", {}, {}, 38, "sfp.txt"},
      {{"-dm", "0", "save"}, 134, kNeedsInput, {}, {}, -1, ""},
      {{"-dm", "0", "raw"}, 134, kNeedsInput, {}, {}, -1, ""},
      {{"-sfpdump", "0"}, 134, kNeedsInput, {&bSfpDump}, {}, -1, ""},
      {{"-sfpdump", "all", "f"}, 134, kNeedsInput, {}, {}, -1, ""},
      {{"-sfpdump", "x", "f"}, 134, kNeedsInput, {}, {}, -1, ""},
      {{"-sfpdump", "0", "/stdout"}, 0, "", {}, {}, 40, ""},
      {{"-sfpdump", "0", "--hex"}, 135, "Invalid option '--hex'!", {}, {}, -1, ""},
      {{"-sfpdump", "0", "sfp.bin"}, 0, "", {}, {}, 38, "sfp.bin"},
      {{"-sfpdump", "0", "sfp.txt", "--txt"}, 0, "", {}, {}, 39, "sfp.txt"},
      {{"-sfpdump", "0", "sfp.bin", "/raw", "--txt"}, 0, "", {}, {}, 39, "sfp.bin"},
      {{"-sfpdump", "0", "sfp.bin", "--hex"}, 135, "Invalid option '--hex'!", {}, {}, -1, "sfp.bin"},
      {{"-hexdump"}, 134, kNeedsInput, {&bHexDump}, {}, -1, ""},
      {{"-hexdump", "blob"}, 0, "", {}, {}, 40, "blob"},
      {{"-fwdump", "0"}, 134, kNeedsInput, {&bGetFwDump}, {}, -1, ""},
      {{"-fwdump", "0", "dump"}, 0, "", {}, {}, 43, "dump.gz"},
      {{"-fwdump", "0", "dump.GZ"}, 0, "", {}, {}, 43, "dump.GZ"},
      {{"-fwdump", "0", "dump", "/type", "1"}, 0, "", {}, {}, 44, "dump"},
      {{"-fwdump", "0", "dump", "--type", "raw"}, 0, "", {}, {}, 43, "dump"},
      {{"-fwdump", "0", "dump", "--type", "hex"}, 135, Refused("dump"), {}, {}, -1, ""},
      {{"-fwdump", "all", "dump"}, 135, Refused("dump"), {}, {}, -1, ""},
      {{"-fwdump", "0", "dump", "x"}, 135, Refused("dump"), {}, {}, -1, ""},
      {{"-trace", "0"}, 134, kNeedsInput, {&bGetFCETrace}, {}, -1, ""},
      {{"/fcetrace", "0", "fce.txt"}, 0, "", {}, {}, 149, "fce.txt"},
      {{"-trace", "all", "fce.txt"}, 135, Refused("fce.txt"), {}, {}, -1, ""},
      {{"-trace", "0", "fce.txt", "x"}, 135, Refused("fce.txt"), {}, {}, -1, ""},
      {{"-mpidump"}, 134, kNeedsInput, {&bMpiFw}, {}, -1, ""},
      {{"-mpidump", "0"}, 134, kNeedsInput, {}, {}, -1, ""},
      {{"-mpidump", "0", "--trigger"}, 0, "", {}, {}, 216, ""},
      {{"-mpidump", "all", "/save", "mpi.bin"}, 0, "", {}, {}, 217, "mpi.bin"},
      {{"-mpidump", "0", "--save"}, 134, kNeedsInput, {}, {}, -1, ""},
      {{"-mpidump", "0", "--load"}, 135, Refused("--load"), {}, {}, -1, ""},
      {{"-mpidump", "x"}, 135, Refused("x"), {}, {}, -1, ""},
  };
  for (const Case &c : cases) Check(*this, c);
}

TEST_F(FlashGrammar, FlashUpdateForms) {
  writeFile("image.bin", std::string(4096, '\x5a'));
  writeFile("flash.cfg", "x=1\n");
  writeFile("global.nvl", "nv\n");
  const std::string image = path("image.bin"), missing = path("none.bin"), cfg = path("flash.cfg");
  const std::string nvl = path("global.nvl");
  const Case cases[] = {
      {{"-b", "0"}, 134, kNeedsInput, {&bSaveFlashToFile}, {}, -1, ""},
      {{"-b", "0", image}, 0, "", {&bUpdateOptionROM}, {}, -1, image},
      {{"-b", "all", missing}, 1, "Unable to open boot/multi-boot image file (" + missing + ")!", {}, {&bUpdateOptionROM},
       -1, ""},
      {{"-b", "0", "save", "f.bin"}, 0, "", {&bSaveFlashToFile}, {&bUpdateOptionROM}, -1, "f.bin"},
      {{"-b", "all", "save", "f.bin"}, 130, kOneAdapter, {}, {}, -1, ""},
      {{"-b", "0", "save"}, 135, kUnsupported, {}, {}, -1, ""},
      {{"-b", "0", "-op", "1"}, 0, "", {&bUpdateFlashByCfgFile}, {&bUpdateOptionROM, &bSaveFlashToFile}, -1, ""},
      {{"-b", "0", "/op", "2", "-src", cfg}, 0, "", {&bUpdateFlashByCfgFile}, {}, -1, ""},
      {{"-b", "0", "-op", "3"}, 135, Refused("3"), {}, {&bUpdateFlashByCfgFile}, -1, ""},
      {{"-b", "0", "-op"}, 135, kUnsupported, {}, {}, -1, ""},
      {{"-b", "0", "-op", "1", "-src", missing}, 1, "Unable to open file '" + missing + "' for reading!", {}, {}, -1, ""},
      {{"-b", "0", "-op", "1", "-src"}, 134, kNeedsInput, {}, {}, -1, ""},
      {{"-b", "0", image, "-gnvl", nvl}, 0, "", {&bUpdateGlobalNVRAM, &bUpdateOptionROM}, {}, -1, image},
      {{"-b", "0", image, "/gnvl", nvl}, 0, "", {&bUpdateGlobalNVRAM}, {}, -1, image},
      {{"-b", "0", image, "-gnvl", missing}, 135, Refused(image), {}, {&bUpdateGlobalNVRAM}, -1, ""},
      {{"-b", "0", "-rg", "boot", image}, 137, Refused("boot"), {}, {&bUpdateOptionROM}, -1, ""},
      {{"-b", "0", "-rg", "fw7700", image}, 137, Refused("fw7700"), {}, {}, -1, ""},
      {{"-b", "0", "-rg", "nvram", image}, 36, "Unknown flash update region!", {}, {}, -1, ""},
      {{"-b", "0", "-rg", "all", image}, 0, "", {&bUpdateOptionROM}, {}, -1, image},
      {{"-b", "0", "-rg", "all", missing}, 1, "Unable to open boot/multi-boot image file (" + missing + ")!", {}, {}, -1,
       ""},
      {{"-b", "0", "--activate", "1", image}, 0, "", {&bUpdateOptionROM}, {}, -1, image},
      {{"-b", "0", "-act", "2", image}, 135, Refused("-act"), {}, {}, -1, ""},
      {{"-b", "0", "x", "y", "z"}, 135, Refused("x"), {}, {}, -1, ""},
      {{"-b", "0", "a", "b", "c", "d", "e"}, 135, kUnsupported, {}, {}, -1, ""},
  };
  for (const Case &c : cases) Check(*this, c);

  // The mode word, the control file and the activation reach their records.
  EXPECT_EQ(parse({"-b", "0", "-op", "0", "-src", cfg}), 0);
  EXPECT_EQ(g_iFlashMode, 1);
  EXPECT_STREQ(g_FlashVersionCfgFileName, cfg.c_str());
  EXPECT_EQ(parse({"-b", "0", "/OP", "1"}), 0);
  EXPECT_EQ(g_iFlashMode, 2);
  EXPECT_EQ(parse({"-b", "0", "--activate", "1", image}), 0);
  ASSERT_NE(getUserOptionROMReq(), nullptr);
  EXPECT_EQ(getUserOptionROMReq()->ActivateFirmware, 1);
  EXPECT_STREQ(getUserOptionROMReq()->FileName, image.c_str());
  EXPECT_EQ(parse({"-b", "0", image, "-gnvl", nvl}), 0);
  EXPECT_STREQ(g_FlashVersionCfgFileName, nvl.c_str());
  // Regions switched on by their preference keys.
  writePreferences("node.hba.utility.bootupdate.enable=1\nnode.hba.utility.fwupdate.enable=1\n");
  EXPECT_EQ(parse({"-b", "0", "-rg", "boot", image}), 0) << printed_.size();
  EXPECT_EQ(parse({"-b", "0", "-rg", "fw", image}), 0);
  EXPECT_EQ(bUpdateOptionROM, 1);
}

TEST_F(FlashGrammar, HbaParameterCommand) {
  const Case cases[] = {
      {{"-n", "0"}, 134, kNeedsInput, {&bUpdateHBAParam}, {}, -1, ""},
      {{"-n", "0", "EB"}, 134, kNeedsInput, {}, {}, -1, ""},
      {{"-n", "0", "EB", "1", "DR"}, 134, kNeedsInput, {}, {}, -1, ""},
      {{"-n", "all", "default"}, 0, "", {&bLoadHBAParamDefault}, {&bUpdateHBAParam}, -1, ""},
      {{"-n", "x", "default"}, 130, kOneAdapter, {}, {&bLoadHBAParamDefault}, -1, ""},
      {{"/n", "0", "sun"}, 0, "", {&bLoadNVRAMTemplate}, {&bUpdateHBAParam}, -1, ""},
      {{"-n", "x", "EMC"}, 130, kOneAdapter, {&bLoadNVRAMTemplate}, {}, -1, ""},
      {{"-n", "0", "ACME"}, 134, kNeedsInput, {}, {}, -1, ""},
      {{"-n", "0", "EB", "1", "DR", "3"}, 0, "", {&bUpdateHBAParam}, {}, -1, ""},
      {{"-n", "x", "DR", "3"}, 135, Refused("x"), {}, {}, -1, ""},
      {{"-n", "0", "ZZ", "1"}, -1, "Invalid option 'ZZ'!", {}, {}, -1, ""},
  };
  for (const Case &c : cases) Check(*this, c);
  // The stored values: the BIOS and congestion switches inverted.
  EXPECT_EQ(parse({"-n", "0", "EB", "1", "EC", "0", "DR", "3", "ET", "16"}), 0);
  EXPECT_EQ(RetrieveValueFromUserNVRAMConfig("EB"), 0);
  EXPECT_EQ(RetrieveValueFromUserNVRAMConfig("EnableHSCM"), 1);
  EXPECT_EQ(RetrieveValueFromUserNVRAMConfig("DR"), 3);
  EXPECT_EQ(RetrieveValueFromUserNVRAMConfig("ExecutionThrottle"), 16);
  EXPECT_EQ(parse({"-n", "0", "EnableBIOS", "Disable"}), 0);
  EXPECT_EQ(RetrieveValueFromUserNVRAMConfig("EB"), 1);
  EXPECT_EQ(parse({"-n", "0", "VJQ"}), 0);
  EXPECT_EQ(g_OEMType, 5);
  // A refused pair stores nothing after it.
  EXPECT_NE(parse({"-n", "0", "DR", "99", "ET", "16"}), 0);
  EXPECT_NE(RetrieveValueFromUserNVRAMConfig("ET"), 16);
}

TEST_F(FlashGrammar, PortSettingCommands) {
  const Case cases[] = {
      {{"-dport", "0"}, 134, kNeedsInput, {&bDPort}, {}, -1, ""},
      {{"-dport", "0", "/show", "ignored"}, 0, "", {}, {}, 142, ""},
      {{"-dport", "0", "--disable"}, 0, "", {}, {}, 141, ""},
      {{"-dport", "all", "--info"}, 130, kOneAdapter, {}, {}, -1, ""},
      {{"-dport", "0", "--start"}, 137, kUnsupported, {}, {}, -1, ""},
      {{"-rdp", "0"}, 134, kNeedsInput, {&bRDP}, {}, -1, ""},
      {{"-rdp", "0", "/info"}, 0, "", {}, {}, 150, ""},
      {{"-rdp", "0", "--info", "x"}, 0, "", {}, {}, -1, ""},
      {{"-rdp", "all", "--info"}, 135, Refused("--info"), {}, {}, -1, ""},
      {{"-rdp", "0", "--show"}, 135, Refused("--show"), {}, {}, -1, ""},
      {{"-tr", "0"}, 134, kNeedsInput, {&bAsicTempareature}, {}, -1, ""},
      {{"-tr", "all", "--info"}, 0, "", {}, {}, 114, ""},
      {{"-tr", "0", "--info", "x"}, 135, Refused("--info"), {}, {}, -1, ""},
      {{"-tr", "x", "--info"}, 130, "Invalid HBA number!", {}, {}, -1, ""},
      {{"-fec", "0", "--info", "x"}, 134, kNeedsInput, {&bCfgHostFEC}, {}, -1, ""},
      {{"-fec", "0", "--stats"}, 0, "", {}, {}, 143, ""},
      {{"-fec", "all", "/clear", "a", "b", "c"}, 0, "", {}, {}, 148, ""},
      {{"-fec", "0", "--reset"}, 137, kUnsupported, {}, {}, -1, ""},
      {{"-ss", "0", "--enable"}, 0, "", {&bKeenSAN}, {}, 132, ""},
      {{"-ss", "0", "--enable", "x"}, 137, kUnsupported, {}, {}, -1, ""},
      {{"-ss", "0"}, 134, kNeedsInput, {}, {}, -1, ""},
      {{"-fg", "0"}, 137, kUnsupported, {&bGetFeatures}, {}, -1, ""},
      {{"-fg", "0", "VIEW", "x"}, 0, "", {}, {}, -1, ""},
      {{"-fg", "0", "show"}, 137, Refused("show"), {}, {}, -1, ""},
      {{"-fg", "all", "info"}, 130, kOneAdapter, {}, {}, -1, ""},
  };
  for (const Case &c : cases) Check(*this, c);
  EXPECT_EQ(parse({"-tr", "0", "/info"}), 0);
  EXPECT_EQ(bOptionEnable, 1);
}

TEST_F(FlashGrammar, ManufacturingCommand) {
  const Case cases[] = {
      {{"-zmfgoem", "0"}, 134, kNeedsInput, {&bZMFGUpdate}, {}, -1, ""},
      {{"-zmfgoem", "0", "--dre"}, 0, "", {}, {}, 70, ""},
      {{"/zmfgoem", "all", "/IFC"}, 0, "", {}, {}, 68, ""},
      {{"-zmfgoem", "0", "--brc"}, 0, "", {}, {}, 78, ""},
      {{"-zmfgoem", "0", "--dre", "f"}, 135, Refused("--dre"), {}, {}, -1, ""},
      {{"-zmfgoem", "0", "--xyz"}, 135, Refused("--xyz"), {}, {}, -1, ""},
      {{"-zmfgoem", "x", "--nvl", "f"}, 135, Refused("--nvl"), {}, {}, -1, ""},
      {{"-zmfgoem", "0", "--nvl", "nv.bin", "2e8"}, 0, "", {}, {}, 52, "nv.bin"},
      {{"-zmfgoem", "0", "--nvl", "nv.bin", "2g8"}, 135, Refused("2g8"), {}, {}, 52, "nv.bin"},
      {{"-zmfgoem", "0", "/ffl", "fw.bin"}, 0, "", {}, {}, 73, "fw.bin"},
      {{"-zmfgoem", "0", "--fefwl", "fw.bin"}, 0, "", {}, {}, 73, "fw.bin"},
      {{"-zmfgoem", "0", "--rfd", "0xA6", "r.bin"}, 0, "", {}, {}, 99, "r.bin"},
      {{"-zmfgoem", "0", "--efd", "e.bin"}, 0, "", {}, {}, 99, "e.bin"},
      {{"-zmfgoem", "0", "--cie", "0x1234"}, 0, "", {}, {}, 106, ""},
      {{"-zmfgoem", "0", "--fwps", "x"}, 0, "", {}, {}, 202, ""},
  };
  for (const Case &c : cases) Check(*this, c);
  // The subsystem device id: from its slot when the line ends there.
  struct Id {
    std::vector<std::string> words;
    int id;
  } ids[] = {
      {{"-zmfgoem", "0", "--nvl", "f", "2e8"}, 0x2e8},
      {{"-zmfgoem", "0", "--nvl", "f"}, 0xFFFF},
      {{"-zmfgoem", "0", "--cie", "0X1b"}, 0x1b},
      {{"-zmfgoem", "0", "--cie", "1b", "x"}, 0xFFFF},
      {{"-zmfgoem", "0", "--cfs", "f", "2e8"}, 0xFFFF},
  };
  for (const Id &i : ids) {
    EXPECT_EQ(parse(i.words), 0) << ::testing::PrintToString(i.words);
    EXPECT_EQ(g_SubSysDeviceId, i.id) << ::testing::PrintToString(i.words);
  }
  // Region requests: fixed, or the region word of slot 3.
  ASSERT_EQ(parse({"-zmfgoem", "0", "--fcs", "f"}), 0);
  ASSERT_NE(getUserOptionROMReq(), nullptr);
  EXPECT_EQ(getUserOptionROMReq()->Region, 0xA6u);
  ASSERT_EQ(parse({"-zmfgoem", "0", "--rfe", "0xBA"}), 0);
  EXPECT_EQ(getUserOptionROMReq()->Region, 0xBAu);
}

TEST_F(FlashGrammar, ExtensionRule) {
  struct Ext {
    const char *word, *ext, *want;
  } table[] = {
      {"out", "dat", "out.dat"},          {"out.txt", "dat", "out.dat"}, {"a.b.c", "bin", "a.b.bin"},
      {"dir.d/file", "dat", "dir.d/file.dat"}, {"x.", "dat", "x.dat"},     {"", "dat", ".dat"},
  };
  for (const Ext &e : table) {
    char out[260];
    hbacore::ReplaceFileExtension(e.word, e.ext, out, sizeof out);
    EXPECT_STREQ(out, e.want) << e.word;
  }
  // A long word is cut at 259 characters before its extension is replaced.
  char out[260];
  hbacore::ReplaceFileExtension(std::string(300, 'f').c_str(), "dat", out, sizeof out);
  EXPECT_EQ(std::string(out), std::string(255, 'f') + ".dat");
}

}  // namespace
