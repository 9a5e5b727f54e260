// The engine's usage texts and its help-file pager.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/EngineServices.h"
#include "cli/UsageInfo.h"
#include "cli/UsageText.h"
#include "tests/cli/command_line_fixture.h"

namespace {

using clitest::Capture;

struct UsageCase {
  const char *name;
  void (*display)(void);
  std::string title;
  std::vector<std::string> syntax;  // lines that must appear, in this order
};

const std::vector<UsageCase> &Cases() {
  static const std::vector<UsageCase> cases = {
      {"SysInfo", DisplaySysInfoUsage, "Host Information Command", {"   portadm -g"}},
      {"HBAParams", DisplayHBAParameterSettingsInfoUsage, "HBA Parameters Command",
       {"portadm -c [<all>|<hba instance>|<hba wwpn>]"}},
      {"GenInfo", DisplayHBAGeneralInfoUsage, "HBA Information Command",
       {"   portadm -i [<all>|<hba instance>|<hba wwpn>]", "   portadm -i [<all>|<hba instance>|<hba wwpn>] --vpd | /vpd",
        "   portadm -i [<all>|<hba instance>|<hba wwpn>] --flash | /flash"}},
      {"Target", DisplayTargetInfoUsage, "Target Information Command",
       {"   portadm -t [<all>|<hba instance>|<hba wwpn>] ", "   portadm -t <hba instance>|<hba wwpn> [<target wwpn> |",
        "             <target portid>]"}},
      {"Lun", DisplayLunListInfoUsage, "LUNs Information Command",
       {"   portadm -l <hba instance>|<hba wwpn>", "             <lun id>"}},
      {"All", DisplayAllInformationUsage, "Generate Report Command", {"   portadm -z [<hba instance>|<hba wwpn>|<all>]"}},
      {"ExitCode", DisplayGetExitCodeUsage, "Display Return Codes Command", {"   portadm -ei"}},
      {"CmdFile", DisplayCmdFileUsage, "Input File Command", {"   portadm -f <cmdfile>"}},
      {"Output", DisplayOutputToFileUsage, "Redirect Output Command",
       {"   portadm <command> -o <file name>", "                 i.e: portadm -i <hba instance>", "Notes\n"}},
      {"Quiet", DisplayQuietModeUsage, "Silent Mode Command", {"USAGE:"}},
      {"Topology", DisplayTopologyUsage, "Host Topology Command", {"   portadm -tp|-topology", "   Notes:"}},
      {"Alias", DisplaySetHBAAliasUsage, "HBA Alias Configuration Command",
       {"   portadm -ha <hba instance>|<hba wwpn> view|info", "   portadm -ha <hba instance>|<hba wwpn> delete"}},
      {"PortAlias", DisplaySetHBAPortAliasUsage, "HBA Port Alias Configuration Command",
       {"   portadm -pa <hba instance>|<hba wwpn> <alias name>"}},
      {"DriverOp", DisplayDriverOpUsage, "Driver Rescan Command",
       {"   portadm -do <hba instance>|<hba wwpn>|<all> rescan|rs"}},
      {"ExtLog", DisplayDriverExtendedLoggingUsage, "Driver Extended Error Logging Mode Command",
       {"   portadm -el <zdc ioctl path> <0 | 1>"}},
      {"DrvUpdate", DisplayDriverUpdateUsage, "Driver Update", {"   This option is not available for this OS."}},
      {"Nvme", DisplayNvmeUsage, "NVMe Storage Device Inforamtion Command", {"   portadm -nvme <all> --list"}},
      {"Binding", DisplayTargetPersistentBindingUsage, "Target Persistent Binding Command",
       {"   portadm -p <hba instance>|<hba wwpn> {<target wwnn> <target wwpn> ",
        "             <target portid> <target id>}", "   portadm -p <hba instance>|<hba wwpn>|<all> remove|unbind all"}},
      {"SelLun", DisplaySelectiveLunUsage, "Selective LUN Management Command",
       {"   portadm -m <hba instance>|<hba wwpn> {<target wwnn> <target wwpn>", "             <lun id> <op_type>}",
        "   portadm -m <hba instance>|<hba wwpn> unselect all"}},
      {"Features", DisplayFeaturesSettingsUsage, "Driver Settings Command",
       {"   portadm -fg <hba instance>|<hba wwpn> view|info\n",
        "   portadm -fs <hba instance>|<hba wwpn> {<param name>|<param alias>", "              <param value>}\n"}},
      {"IIDMA", DisplayTargetLinkSpeedUsage, "Storage Device Intelligent Interleave Factor (IIDMA) Command",
       {"   portadm -q <hba instance>|<hba wwpn>|<all> [-t|-targets|]\n",
        "   portadm -q <hba no>|<hba wwpn> <target wwpn>\n", "   <iidma speed>    1,2,4,8,10|16|32|64 Gbps."}},
      {"NPIV", DisplayVirtualPortUsage, "N_PortID Virtualization (NPIV) Command",
       {"   portadm -vp <hba instance>|<hba wwpn> create auto [<num_of_vport>]",
        "   portadm -vp <hba instance>|<hba wwpn> create <hex value>."}},
      {"LunQoS", DisplayLunQoSUsage, "Storage Device Lun QoS Configuration Command",
       {"   portadm -lunqos <hba instance>|<hba wwpn> --configure <target wwpn>",
        "     { lunid[<id>]=<QoSLevel> | lunid[x-y]=<QoSLevel> }", "   portadm -lunqos <hba instance>|<hba wwpn> --save"}},
      {"Udev", DisplayPersistentLunUDevUsage, "UDev persistent device names for storage devices Command",
       {"   USAGE:\n", "      portadm -pl <hba instance>|<hba wwpn> --info [<targetid> <lunid>]\n",
        "               <lunname>}\n"}},
      {"Personality", DisplayPersonalityChangeUsage, "HBA Personality Configuration Command",
       {"   portadm -pc <hba instance>|<hba wwpn>|<all> --type <mode>", "   Options:"}},
      {"Beacon", DisplayFlashAdapterLEDUsage, "HBA Beacon Command", {"   portadm -a <hba instance>|<hba wwpn> [view|info]"}},
      {"TgtBeacon", DisplayTargetBeaconUsage, "Target Beacon Command",
       {"   portadm -tb <hba instance>|<hba wwpn> {<disk device wwpn>} <beacon mode>",
        " Note: This option is supported only with disk devices installed in"}},
      {"KeenSAN", DisplayKeenSANCmdLineUsage, "HBA Keen SAN Configuration Command",
       {"   portadm -ss <hba instance>|<hba wwpn>|<all> <cmd>"}},
  };
  return cases;
}

struct Usage : clitest::CommandLineTest {};

TEST_F(Usage, TitleSyntaxLinesAndWidthOfEveryText) {
  for (const UsageCase &c : Cases()) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> got = Capture(c.display);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], c.title);
    size_t at = 1;
    for (const std::string &want : c.syntax) {
      while (at < got.size() && got[at] != want) ++at;
      EXPECT_LT(at, got.size()) << "missing or out of order: [" << want << "]";
    }
    for (const std::string &line : got) EXPECT_LE(line.size(), 88u) << line;
  }
}

TEST_F(Usage, SameLinesWhateverTheEngineState) {
  for (const UsageCase &c : Cases()) {
    SCOPED_TRACE(c.name);
    InitializeParameters();
    std::vector<std::string> plain = Capture(c.display);
    bXmlOutPut = 1;
    bXmlOutPut2 = 1;
    bMenu = 1;
    bSilent = 1;
    EXPECT_EQ(Capture(c.display), plain);
    InitializeParameters();
    bSilent = 0;
  }
}

TEST_F(Usage, DriverUpdateAndQuietMode) {
  EXPECT_EQ(Capture(DisplayDriverUpdateUsage),
            (std::vector<std::string>{"Driver Update", "   This option is not available for this OS."}));
  for (const std::string &line : Capture(DisplayQuietModeUsage))
    EXPECT_EQ(line.find("portadm"), std::string::npos) << line;
}

TEST_F(Usage, QoSSectionsFollowTheirPreferenceKeys) {
  struct Keys {
    const char *prefs;
    bool npiv, vf;
  } table[] = {
      {"", false, false},
      {"node.hba.virtual.qos.enable=0\nnode.hba.virtual.vf.enable=0\n", false, false},
      {"node.hba.virtual.qos.enable=1\n", true, false},
      {"node.hba.virtual.vf.enable=1\n", false, true},
      {"node.hba.virtual.qos.enable=1\nnode.hba.virtual.vf.enable=7\n", true, true},
  };
  const std::vector<std::string> base = {"NPIV Port Quality of Service (QoS) Command", "USAGE:",
                                         "    This feature is not available on current OS platform."};
  for (const Keys &k : table) {
    SCOPED_TRACE(k.prefs);
    writePreferences(k.prefs);
    std::vector<std::string> got = Capture(DisplayQoSUsage);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 3), base);
    auto find = [&](const std::string &s) { return std::find(got.begin(), got.end(), s); };
    auto npiv = find("NPIV Quality of Service (QoS)");
    auto vf = find("Virtual Fabric Quality of Service (QoS)");
    EXPECT_EQ(npiv != got.end(), k.npiv);
    EXPECT_EQ(vf != got.end(), k.vf);
    if (k.npiv && k.vf) {
      EXPECT_LT(npiv, vf);
    }
    if (k.npiv) {
      EXPECT_NE(find("         --lock <lock op>|--enable <enable op>}"), got.end());
    }
    if (k.vf) {
      EXPECT_NE(find("      portadm -qos <hba instance>|<hba wwpn> {--vf <vf number> --pri <priority>}"), got.end());
    }
    if (!k.npiv && !k.vf) {
      EXPECT_EQ(got, base);
    }
  }
  // No preference file at all: none of the sections.
  hbatest::runCommand({"/bin/rm", "-f", path("pfadm.properties")});
  EXPECT_EQ(Capture(DisplayQoSUsage), base);
}

const std::string kPrompt = "\n\t\tPress <Enter> to continue: ";

std::string Numbered(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST_F(Usage, HelpFilePagesOf25Lines) {
  struct PageCase {
    const char *name;
    std::string text;
    int paging;
    std::vector<size_t> promptsAt;  // indexes of the prompt lines
    size_t lines;                   // all lines printed
  } table[] = {
      {"25 lines", Numbered(25), 1, {25}, 26},
      {"26 lines", Numbered(26), 1, {25}, 27},
      {"paging off", Numbered(60), 0, {}, 60},
      {"empty", "", 1, {}, 0},
      {"long line", std::string(600, 'x') + "\n" + Numbered(23), 1, {25}, 27},
  };
  for (PageCase &c : table) {
    SCOPED_TRACE(c.name);
    writeFile("help.txt", c.text);
    int status = -1;
    std::vector<std::string> got = Capture([&] { status = DisplayHelpFile(path("help.txt").c_str(), c.paging); });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(got.size(), c.lines);
    std::vector<size_t> prompts;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] == kPrompt) prompts.push_back(i);
    EXPECT_EQ(prompts, c.promptsAt);
  }
  // The 600-character line arrives as pieces of 255, 255 and 90 (with its end).
  writeFile("help.txt", std::string(600, 'x') + "\n");
  std::vector<std::string> got = Capture([&] { DisplayHelpFile(path("help.txt").c_str(), 0); });
  EXPECT_EQ(got, (std::vector<std::string>{std::string(255, 'x'), std::string(255, 'x'), std::string(90, 'x') + "\n"}));
  // Each piece keeps the line end it was read with.
  writeFile("help.txt", "one\ntwo");
  EXPECT_EQ(Capture([&] { DisplayHelpFile(path("help.txt").c_str(), 0); }),
            (std::vector<std::string>{"one\n", "two"}));
}

TEST_F(Usage, HelpFileMissingOrNull) {
  int status = -1;
  std::string missing = path("no%sfile.dat");
  EXPECT_EQ(Capture([&] { status = DisplayHelpFile(missing.c_str(), 1); }),
            std::vector<std::string>{"Couldn't open file " + missing + " for reading."});
  EXPECT_EQ(status, 0);
  status = -1;
  EXPECT_TRUE(Capture([&] { status = DisplayHelpFile(nullptr, 1); }).empty());
  EXPECT_EQ(status, 0);
}

TEST_F(Usage, DisplayUsagePagesTheInstallationHelpFile) {
  writeFile("fc_contents.dat", Numbered(30));
  std::vector<std::string> got = Capture([] { DisplayUsage(1); });
  ASSERT_EQ(got.size(), 31u);
  EXPECT_EQ(got[0], "line 1\n");
  EXPECT_EQ(got[25], kPrompt);
  EXPECT_EQ(got[30], "line 30\n");
  hbatest::runCommand({"/bin/rm", "-f", path("fc_contents.dat")});
  EXPECT_EQ(Capture([] { DisplayUsage(0); }),
            std::vector<std::string>{"Couldn't open file " + path("fc_contents.dat") + " for reading."});
}

TEST_F(Usage, LongInstallationPathIsCutAt259) {
  std::string deep = path(std::string(240, 'd'));
  hbatest::runCommand({"/bin/mkdir", "-p", deep});
  ASSERT_EQ(PADMSetInstallationDir(deep.c_str(), static_cast<int>(deep.size()) + 1), 0);
  std::string full = std::string(PADMGetInstallationDir()) + "/fc_contents.dat";
  ASSERT_GT(full.size(), 259u);
  std::string cut = full.substr(0, 259);
  std::vector<std::string> got = Capture([] { DisplayUsage(0); });
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], ("Couldn't open file " + cut + " for reading.").substr(0, 255));
}

}  // namespace
