// The engine's usage texts and its help-file pager.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/EngineRun.h"
#include "cli/HelpListing.h"
#include "cli/UsageCna.h"
#include "cli/UsageDiag.h"
#include "cli/UsageInfo.h"
#include "cli/UsageParams.h"
#include "cli/UsageText.h"
#include "output/EngineServices.h"
#include "tests/cli/command_line_fixture.h"

namespace {

using clitest::Capture;
using hbacli::kUsageAll;
using hbacli::kUsageInstance;
using hbacli::kUsageWwpn;

// Describes what one usage function must print. The title has to equal the first captured line.
// The syntax lines are compared whole, so trailing blanks and embedded line ends count, and lines
// between them may be anything.
struct UsageCase {
  const char *name;
  void (*display)(void);
  std::string title;
  std::vector<std::string> syntax;  // lines that must appear, in this order
};

// The table is built on the first call and then shared by reference, so the tests that walk it see
// the same rows. A new usage function gets its title, order, width and state checks by adding one
// row here.
const std::vector<UsageCase> &Cases() {
  // The strings repeat the printed text exactly, including its spelling, its trailing blanks and
  // any newline inside a line. Correcting a word in a usage text therefore means changing the row
  // as well, or the comparison fails.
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
      {"SetParams", DisplaySetHBAParametersUsage, "Adapter NVRAM Configuration Command",
       {"   portadm -n <hba instance>|<hba wwpn> {<param name> <param value>}",
        "   portadm -n <hba instance>|<hba wwpn> {<param alias> <param value>}",
        "   portadm -n <hba instance>|<hba wwpn>|<all> default.", "   portadm -n <hba instance>|<hba wwpn>|<all> <OEM name>"}},
      {"NvramUpdate", DisplayNVRAMUpdateUsage, "Adapter NVRAM Update and Save Command",
       {"   portadm -r <hba instance>|<hba wwpn> <nvram file>", "   portadm -r <hba instance>|<hba wwpn> save <dat file>",
        "   portadm -r <hba instance>|<hba wwpn> dump <binary file>."}},
      {"ProgramNvram", DisplayProgramNVRAMUsage, "Program HBA NVRAM Command",
       {"   portadm -pn <hba instance>|<hba wwpn> {<param name>|<param alias>", "              <param value>}"}},
      {"Boot", DisplayBootDeviceSelectionUsage, "Boot-from-SAN Parameters and Drive Mapping Command",
       {"   portadm -e [<hba instance>|<hba wwpn>|<all>] view | info", "             [<boot mode>]",
        "   BIOS Boot Mode (FCP Storage Devices)", "   portadm -e <hba instance>|<hba wwpn> disable all\n",
        "   portadm -e <hba instance>|<hba wwpn> 0 0 0", "   UEFI Boot Mode (NVMe Storage Devices)",
        "   portadm -e [<hba instance>|<hba wwpn>|<all>] enable <boot mode> ",
        "          <storage nsid>  <storage NQN> <storage ctrlid> <storage flag>",
        "   portadm -e <hba instance>|<hba wwpn> disable all <boot mode>"}},
      {"Flash", DisplayFirmwareUpdateUsage, "Adapter Flash Update Command",
       {"   portadm -b <all>|<hba instance>|<hba wwpn> [-rg <all>] <bin file> ", "             [<model type>] [--ports]\n",
        "   portadm -b <all>|<hba instance>|<hba wwpn> <-op> <update mode>", "            [-src <template file>] [--ports]\n",
        "   portadm -b <hba instance>|<hba wwpn> save <bin file>\n"}},
      {"Preload", DisplayFirmwareTableUsage, "Firmware Preload Table Update/Save Command",
       {"   portadm -u <hba instance>|<hba wwpn>|<all> <file name>", "   portadm -u <hba instance>|<hba wwpn> /version"}},
      {"Serdes", DisplayFirmwareSerdesTableCmdUsage, "HBA FC Board config/FW Serdes Table Command",
       {"   portadm -sp <hba instance>|<hba wwpn> <file name>\n", "   portadm -sp <hba instance>|<hba wwpn> /version\n"}},
      {"Pep", DisplayAdapterPEPBrdCfgUsage, "HBA PEP Board Config Update/Save Command",
       {"USAGE:", "   portadm -pcl <hba instance>|<hba wwpn>|<all> <file name>",
        "   portadm -pcl <hba instance>|<hba wwpn> save <file name>"}},
      {"Fmb", DisplayGetAdapterFlashRegionVersionUsage, "HBA Flash Memo Block (FMB) Command\n",
       {"   portadm -mbiv <hba instance>|<hba wwpn> [<type>]"}},
      {"Zmfg", DisplayZMFGOEMModeUsage, "ZMFG Commands\n",
       {"   portadm -zmfgoem <adapter family> <cmd> <hba instance> |<hba wwpn> | <all>", "      <file name>"}},
      {"Edc", DisplaySFPFirmwareUpdateUsage, "HBA EDC Firmware Update Command",
       {"   portadm -sfp <hba instance>|<hba wwpn> --load <fw file> [--devaddr <address>]",
        "   portadm -sfp <hba instance>|<hba wwpn> --info config"}},
      {"SfpUpdate", DisplaySfpFirmwareUpdateUsage, "HBA SFP Module Firmware Update Command",
       {"USAGE:", "   portadm -sfpupdate <hba instance>|<hba wwpn> --load", "          <firmware file> [--vendor <vendor id>]"}},
      {"FwDump", DisplayGetFirmwareDumpUsage, "HBA Firmware Dump Command",
       {"   portadm -fwdump <hba instance>|<hba wwpn> <file name>"}},
      {"Trace", DisplayGetFCTraceUsage, "Fibre Channel HBA Exended Trace Command\n",
       {"   portadm -trace <hba instance>|<hba wwpn> <file name>", "Note:"}},
      {"MpiDump", DisplayGetAdapterMpiFwDumpUsage, "HBA MPI Firmware Dump Command",
       {"   portadm -mpidump <hba instance>|<hba wwpn> --save <file>", "   Notes:"}},
      {"Dmi", DisplayDMIUsage, "SFP Digital Diagnostic Monitoring Interface Command",
       {"     portadm -dm <hba instance>|<hba wwpn>|<all> gen|--gen|/gen",
        "     portadm -dm <hba instance>|<hba wwpn>|<all> det|--det|/det"}},
      {"SfpDump", DisplaySfpDumpUsage, "SFP Data Raw Dump Command",
       {"     portadm -sfpdump <hba instance>|<hba wwpn> --stdout|/stdout",
        "     portadm -sfpdump <hba instance>|<hba wwpn> <file name> [--raw|/raw]",
        "     portadm -sfpdump <hba instance>|<hba wwpn> <file name> --txt|/txt"}},
      {"Diag", DisplayDiagnosticsTestUsage, "Dianostics Command",
       {"   portadm -kl <hba instance>|<hba wwpn> {<param name>|<param alias>", "       <param value>}\n",
        "   portadm -kr <hba instance>|<hba wwpn> [{-ex|-exclude <device wwpn>}",
        "            {<param name>|<param alias> <param value>}]", "   Test Result:"}},
      {"FcPing", DisplayDiagnosticsFCPingUsage, "HBA FC Inquiry Ping Command",
       {"   portadm -fcp|-fcping <hba instance>|<hba wwpn> [{-ex|-exclude <device wwpn>}",
        "            {<param name>|<param alias> <param value>}]", "   1. TestCount:"}},
      {"CtPing", DisplayDiagnosticsCTPingUsage, "HBA CT Ping Command",
       {"   portadm -ctp|-ctping <hba instance>|<hba wwpn> [{-ex|-exclude <device wwpn>}",
        "                       {<param name>|<param alias> <param value>}]"}},
      {"TraceRoute", DisplayDiagnosticsCTFabricTracerouteUsage, "HBA CT Fabric Trace Route Command",
       {"   portadm -ftr|-ftraceroute <hba instance>|<hba wwpn> ",
        "      [{-ex|-exclude <device wwpn>} {<param name>|<param alias> <param value>}]", kUsageAll}},
      {"ElsEcho", DisplayDiagnosticElsEchoPingUsage, "HBA Diagnostic Extended Link Service (ELS) Echo Ping Test Command",
       {"USAGE:", "   portadm -fcep <hba instance>|<hba wwpn> -wwn <wwpn> ", "          [<options>]"}},
      {"Lcb", DisplaySwitchPortBeaconUsage, "FC Switch Port Beaconing Command",
       {"USAGE:", "Turn on or turn off Port Beaconing.\n", "   portadm -lcb <hba instance>|<hba wwpn> {<options>} ",
        kUsageInstance, kUsageWwpn, "      <options>        <name> <value>", "Options", kUsageInstance, kUsageWwpn, "Notes:\n"}},
      {"DPort", DisplayAdapterDPortUsage, "HBA Diagnostics Port Test Command\n",
       {"   portadm -dport <hba instance>|<hba wwpn> <options> [<port_option>]", "      <options>"}},
      {"Rdp", DisplayAdapterRDPUsage, "HBA Read Diagnostic Parameters (RDP) Test Command",
       {"   portadm -rdp <hba instance>|<hba wwpn> <cmd>"}},
      {"Stats", DisplayHBAStatisticsUsage, "HBA Statistics Command",
       {"   portadm -gs <hba instance>|<hba wwpn> {<param name>|<param alias>", "              <param value>}",
        "   portadm -gs <hba instance>|<hba wwpn> --reset", "                    Table 1: Statistics Options\n"}},
      {"LinkStatus", DisplayLinkStatusUsage, "HBA Link Status Command",
       {"   portadm -ls <hba instance>|<hba wwpn> {<param name>|", "              <param alias> <param value>}",
        "   portadm -ls <hba instance>|<hba wwpn> --reset"}},
      {"Temp", DisplayHBAReadThermalTempUsage, "Display HBA ASIC Temperature Command",
       {"   portadm -tr <hba instance>|<hba wwpn> --info"}},
      {"TempMon", DisplayHBAThermalTemperatureMonitoringUsage, "Monitor HBA ASIC Temperature Command",
       {"   portadm -tm  <hba instance> | <hba wwpn> | <all> ", "             {<param name>|<param alias>",
        "              <param value>}", "  Notes:"}},
      {"Fec", DisplayAdapterHostFECSupportsUsage, "HBA Forward Error Correction (FEC) Command",
       {"USAGE:", "   portadm -fec <hba instance>|<hba wwpn>|<all> <cmd> [--ports]", "   Notes:\n"}},
      {"Bbcr", DisplayAdapterBBCreditsUsage, "HBA Buffer-to-buffer Credits Recovery (BBCR) Command",
       {"   portadm -bbcr <hba instance>|<hba wwpn>|<all> <cmd> [<bbcr_val>]", "   [--ports]", "<cmd>"}},
      {"Scm", DisplayAdapterScmUsage, "HBA Holistic SAN Congestion Mitigation (HSCM) Command",
       {"   portadm -scm | -hscm <hba instance>|<hba wwpn> <cmd> [--ports]",
        "                    Table 1: HSCM Statistics\n", "                    Table 2: HSCM Profile Management\n"}},
      {"Carva", DisplayCarvaUsage, "FCoE Engine Supported Commands (ZDV9157/Cisco UCS CNA) Command",
       {"USAGE:\n", "      portadm -fcoe <hba instance>|<hba wwpn> --info\n",
        "         portadm -fcoe <hba instance>|<hba wwpn> --getparam --port1\n",
        "         portadm -fcoe <hba instance>|<hba wwpn> --setparam --port0",
        "            { ( <param name> | <param alias> ) <param value> }\n",
        "                    Table 1: FCoE Parameter Settings\n",
        "      portadm -fcoe <hba instance>|<hba wwpn> --loadfw <firmware file>\n",
        "         portadm -fcoe <hba instance>|<hba wwpn> --mon --nsl --port1\n",
        "         portadm -fcoe <hba instance>|<hba wwpn> --log --id <logid>\n"}},
      {"Cna", DisplayCNAUsage, "Converged Network Adapter (CNA) Commands",
       {"USAGE:\n", "      portadm -cna <hba instance>|<hba wwpn> --geninfo",
        "      portadm -cna <hba instance>|<hba wwpn> | <all> --updatecfg <mpi file>",
        "      portadm -cna <hba instance>|<hba wwpn> --tlv --detail | --raw",
        "      portadm -cna <hba instance>|<hba wwpn> --mon --dce [ { <param name> |",
        "           <param alias> <param value> } ]", "                    Table 1: DCE Statistics Options\n",
        "      portadm -cna <hba instance>|<hba wwpn> --fcf --set [ { <param name> |",
        "                    Table 2: Primary FCF VLAN ID Configuration Options\n"}},
      {"EConfig", DisplayEConfigUsage, "HBA StrongSwan Plugin for Cryptelle Configuration Command",
       {"USAGE:", "   portadm -ec <cmd> <section> | <subsection> <parameter> [all]", "   auth || auth-els",
        "   encryption || algorithm_config\n", "   -reauthtime, -rekeytime,-jittertime, -ikeauth",
        "Auth-els Configuration Parameter", "  portadm -ec --set auth -load [1-n]",
        "wwpn_separator : .:-                   WWPN separated by : .:- \n",
        "  portadm -ec --set <remote_[n]> -wwpn <remote port wwn>\n", "Rekey Config key/value pair parameters:",
        "    portadm -ec --set rekey_1 -reauthtime <n>\n", "  portadm -ec --set shared_secret_1 -secretkey \n",
        "Alogorithm Config key/value pair parameters:",
        "  portadm -ec --set encryption -ike <encryption algorithms string>", "   Cipher Suites (IKE proposal)\n"}},
  };
  return cases;
}

// Adds nothing to the base fixture. It exists so that these tests are grouped under a suite name
// of their own.
struct Usage : clitest::CommandLineTest {};

TEST_F(Usage, TitleSyntaxLinesAndWidthOfEveryText) {
  for (const UsageCase &c : Cases()) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> got = Capture(c.display);
    // Stops this test before got[0] is read, since a function that printed nothing would leave no
    // first element to compare.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], c.title);
    // Index 0 is the title and has just been checked, so the search for syntax lines starts behind
    // it.
    size_t at = 1;
    // One cursor runs through the output for all wanted lines, and that is what enforces their
    // order. It stays on a line after a match and moves on when the next wanted line differs. If a
    // line is missing, the cursor reaches the end and the rest of this text's lines are reported
    // too, so the first message is the one to look at.
    for (const std::string &want : c.syntax) {
      while (at < got.size() && got[at] != want) ++at;
      EXPECT_LT(at, got.size()) << "missing or out of order: [" << want << "]";
    }
    // The limit is counted in characters of the captured line, and a newline held inside it counts
    // as well. A line of 87 characters plus its newline just fits.
    for (const std::string &line : got) EXPECT_LE(line.size(), 88u) << line;
  }
}

TEST_F(Usage, SameLinesWhateverTheEngineState) {
  for (const UsageCase &c : Cases()) {
    SCOPED_TRACE(c.name);
    // The reference output has to come from a clean state, because the pass before it switched on
    // several globals.
    InitializeParameters();
    std::vector<std::string> plain = Capture(c.display);
    // Usage text must be the same in XML, menu and silent mode and for another OEM type. The flags
    // are all set together and one comparison covers them, so a failure names the usage text but
    // not the flag behind it.
    bXmlOutPut = 1;
    bXmlOutPut2 = 1;
    bMenu = 1;
    bSilent = 1;
    g_OEMType = 3;
    EXPECT_EQ(Capture(c.display), plain);
    InitializeParameters();
    // Set after the reset, so that output is on again for the next pass and the tests that follow,
    // whatever value the reset gives it.
    bSilent = 0;
  }
}

TEST_F(Usage, DriverUpdateAndQuietMode) {
  EXPECT_EQ(Capture(DisplayDriverUpdateUsage),
            (std::vector<std::string>{"Driver Update", "   This option is not available for this OS."}));
  // Checks the quiet mode text line by line for the program name, which must not occur in it. The
  // table row for this text asks for just its title and the "USAGE:" line.
  for (const std::string &line : Capture(DisplayQuietModeUsage))
    EXPECT_EQ(line.find("portadm"), std::string::npos) << line;
}

TEST_F(Usage, QoSSectionsFollowTheirPreferenceKeys) {
  // Each row pairs a preference file with the sections it should open. The keys act separately, so
  // one of them alone opens one section. The value 7 in the last row shows that a key does not
  // have to be exactly 1 to count as on.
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
  // These three lines come first whatever the keys say. With both keys off they are the whole
  // text, which the equality at the end of the loop checks.
  const std::vector<std::string> base = {"NPIV Port Quality of Service (QoS) Command", "USAGE:",
                                         "    This feature is not available on current OS platform."};
  for (const Keys &k : table) {
    SCOPED_TRACE(k.prefs);
    writePreferences(k.prefs);
    std::vector<std::string> got = Capture(DisplayQoSUsage);
    // The range of the first three elements is formed right after this, and it would run past the
    // end of a shorter vector.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 3), base);
    // Returns an iterator into got, with end() meaning absent. Capturing by reference matters
    // here, as iterators into a copy could not be compared with got.end().
    auto find = [&](const std::string &s) { return std::find(got.begin(), got.end(), s); };
    auto npiv = find("NPIV Quality of Service (QoS)");
    auto vf = find("Virtual Fabric Quality of Service (QoS)");
    EXPECT_EQ(npiv != got.end(), k.npiv);
    EXPECT_EQ(vf != got.end(), k.vf);
    // The order can be judged only when both headings were found. With one missing its iterator is
    // end(), and the comparison would say nothing about order.
    if (k.npiv && k.vf) {
      EXPECT_LT(npiv, vf);
    }
    if (k.npiv) {
      EXPECT_NE(find("         --lock <lock op>|--enable <enable op>}"), got.end());
    }
    if (k.vf) {
      EXPECT_NE(find("      portadm -qos <hba instance>|<hba wwpn> {--vf <vf number> --pri <priority>}"), got.end());
    }
    // Searching for the headings would not notice a stray line left over from a closed section.
    // Comparing the complete output does.
    if (!k.npiv && !k.vf) {
      EXPECT_EQ(got, base);
    }
  }
  // No preference file at all: none of the sections.
  hbatest::runCommand({"/bin/rm", "-f", path("pfadm.properties")});
  EXPECT_EQ(Capture(DisplayQoSUsage), base);
}

// Returns the tail of the text including the matching line itself, so element 0 is the heading. If
// the line does not occur the result is empty, which callers must check before they index it.
std::vector<std::string> After(const std::vector<std::string> &lines, const std::string &from) {
  auto at = std::find(lines.begin(), lines.end(), from);
  return at == lines.end() ? std::vector<std::string>() : std::vector<std::string>(at, lines.end());
}

TEST_F(Usage, NvramParameterTextNotesInOrderAndProgramNotesInsideItsTable) {
  std::vector<std::string> got = Capture(DisplaySetHBAParametersUsage);
  std::vector<std::string> notes = After(got, "   Notes:");
  ASSERT_FALSE(notes.empty());
  size_t at = 0;
  // The notes have to appear numbered from 1 to 20 in rising order, with any continuation lines
  // between them skipped. The dot belongs to the prefix: "   1." does not match a line that starts
  // with "   10.", because a 0 stands where the dot is expected.
  for (int n = 1; n <= 20; ++n) {
    std::string head = "   " + std::to_string(n) + ".";
    while (at < notes.size() && notes[at].compare(0, head.size(), head) != 0) ++at;
    EXPECT_LT(at, notes.size()) << "note " << n;
  }
  // These rows are compared with their exact spacing, so a shifted column fails. Two of them point
  // to notes 19 and 20, the last ones that the loop above looks for.
  for (const char *row : {"   FrameSize              FR     512,1024      See note 19.",
                          "                                 2048,2112",
                          "   VirtualLane            VL     0,1           See notes 4, 20.",
                          "          ZDGC - Zendar Specific Settings"})
    EXPECT_NE(std::find(got.begin(), got.end(), row), got.end()) << row;

  got = Capture(DisplayProgramNVRAMUsage);
  // The checks below read the last line and the one before it, so the length has to be settled
  // first.
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got.back(), "                    Table 1: Program HBA NVRAM");
  // Together these two checks describe the closing rule. The first character that is not a blank
  // stands in column 3, and nothing but '=' and blanks occurs in the line, so the rule starts at
  // the same indent as the table rows.
  EXPECT_EQ(got[got.size() - 2].find_first_not_of(' '), 3u);
  EXPECT_EQ(got[got.size() - 2].find_first_not_of("= "), std::string::npos) << "closing rule";
  std::vector<std::string> notes2 = After(got, "   Notes:");
  // Five lines from the heading to the end means the notes lie inside the table: the heading, two
  // lines of notes, the closing rule and the caption. Were the notes printed after the table, the
  // last two lines would not be the rule and the caption.
  ASSERT_EQ(notes2.size(), 5u);
  EXPECT_NE(notes2[2].find("\"u97151\""), std::string::npos);
}

TEST_F(Usage, BootSyntaxLinesCloseEveryBracket) {
  for (const std::string &line : Capture(DisplayBootDeviceSelectionUsage)) {
    size_t lead = line.find_first_not_of(' ');
    // A line counts as syntax if it shows the command itself or if it is a continuation, indented
    // by at least 9 and starting with '[' or '<'. Descriptions are left out, since prose may use
    // brackets freely. A blank line has no first character, hence the test against npos.
    bool syntax = line.find("portadm -e") != std::string::npos ||
                  (lead != std::string::npos && lead >= 9 && (line[lead] == '[' || line[lead] == '<'));
    if (!syntax) continue;
    SCOPED_TRACE(line);
    // Works as a stack of the brackets still open. For "[<all>]" it grows to "[<", the '>' removes
    // the '<', the ']' removes the '[', and it ends empty. It starts afresh for each line, so a
    // bracket may not be opened on one line and closed on the next.
    std::string open;
    for (char ch : line) {
      if (ch == '[' || ch == '{' || ch == '<' || ch == '(') open += ch;
      if (ch == ']' || ch == '}' || ch == '>' || ch == ')') {
        // A closing bracket with nothing open ends the test here, because back() and pop_back() on
        // an empty string are undefined.
        ASSERT_FALSE(open.empty());
        const char want = ch == ']' ? '[' : ch == '}' ? '{' : ch == '>' ? '<' : '(';
        EXPECT_EQ(open.back(), want);
        open.pop_back();
      }
    }
    EXPECT_TRUE(open.empty());
  }
}

TEST_F(Usage, LoopbackDataSizeRowsAndDiagnosticsPortLayout) {
  std::vector<std::string> got = Capture(DisplayDiagnosticsTestUsage);
  auto ds = std::find(got.begin(), got.end(), "   DataSize           DS     8,16,32,64,128,256    See note 2.");
  ASSERT_NE(ds, got.end());
  // The four rows are read as offsets from the iterator, so ds[3] is valid only if at least four
  // lines remain, counting the one that was found.
  ASSERT_GE(got.end() - ds, 4);
  // The sizes are spread over four lines, and the alias DS is printed on the first and the third.
  // The spacing is part of the comparison, which keeps the continuation values under their column.
  EXPECT_EQ(ds[1], "                             512,1024,2048");
  EXPECT_EQ(ds[2], "                      DS     4096,8192,16384*");
  EXPECT_EQ(ds[3], "                             32768,65535*");

  got = Capture(DisplayAdapterDPortUsage);
  auto form = std::find(got.begin(), got.end(), "   portadm -dport <hba instance>|<hba wwpn> <options> [<port_option>]");
  ASSERT_NE(form, got.end());
  EXPECT_EQ(form[1], "      <hba instance>   Adapter port instance number.");
  // The search is case-sensitive, so "<options>" in the command form is allowed while a heading
  // spelled "Options" is not.
  for (const std::string &line : got) EXPECT_EQ(line.find("Options"), std::string::npos) << line;
}

TEST_F(Usage, CarvaExtendedSectionsFollowTheirKeys) {
  // This array and headings below are parallel: entry i of one belongs to entry i of the other,
  // and both follow the order in which the sections are printed. A new section needs its entry at
  // the same position in both, and the loop bound of 11 has to grow with them.
  const char *const keys[] = {
      "node.carva.params.retrycount.enable", "node.carva.params.updatefwtimeout.enable",
      "node.carva.params.timeout.enable",    "node.carva.params.fcmap.enable",
      "node.carva.mon.asic.enable",          "node.carva.mon.cpu.enable",
      "node.carva.mon.fc.enable",            "node.carva.mon.ethernet.enable",
      "node.carva.diag.memory.enable",       "node.carva.logs.panic.enable",
      "node.carva.reset.fcoe.enable"};
  const char *const headings[] = {"   FCoE Retry Count Parameter:\n",
                                  "   FCoE Firmware Update TimeOut Parameter:\n",
                                  "   FCoE TimeOut:\n",
                                  "FCoE FC Map:\n",
                                  "   FCoE ASIC Statistics:\n",
                                  "   FCoE CPU Statistics:\n",
                                  "   FCoE FC Statistics:\n",
                                  "   FCoE Ethernet Statistics",
                                  "   FCoE Memory Access:\n",
                                  "   FCoE Panic Log:\n",
                                  "   FCoE Reset:\n"};
  // No preference file, every key 0: nothing but the banner.
  hbatest::runCommand({"/bin/rm", "-f", path("pfadm.properties")});
  EXPECT_TRUE(Capture(DisplayCarvaExtendedUsage).empty());
  writePreferences(std::string(keys[0]) + "=0\n" + keys[10] + "=0\n");
  EXPECT_TRUE(Capture(DisplayCarvaExtendedUsage).empty());
  // Only the reset key: its three lines.
  writePreferences(std::string(keys[10]) + "=1\n");
  // The output is compared as a whole, so this also proves that none of the other ten sections
  // appears when only the reset key is on.
  EXPECT_EQ(Capture(DisplayCarvaExtendedUsage),
            (std::vector<std::string>{"   FCoE Reset:\n", "      Reset the FCoE engine:",
                                      "      portadm -fcoe <hba instance>|<hba wwpn> --reset\n"}));
  // Each key alone opens with its own heading; all keys give every section in order.
  std::string all;
  // Each key is tried alone with a value from 2 to 12, which shows that other values than 1 open a
  // section as well. As the first captured line must be this key's heading, a section opened by
  // the wrong key is noticed.
  for (size_t i = 0; i < 11; ++i) {
    SCOPED_TRACE(keys[i]);
    writePreferences(std::string(keys[i]) + "=" + std::to_string(i + 2) + "\n");
    std::vector<std::string> got = Capture(DisplayCarvaExtendedUsage);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], headings[i]);
    for (const std::string &line : got) EXPECT_LE(line.size(), 88u) << line;
    // Gathers one line per key while the loop runs, so that the file written afterwards switches
    // on all the sections at once.
    all += std::string(keys[i]) + "=1\n";
  }
  writePreferences(all);
  std::vector<std::string> got = Capture(DisplayCarvaExtendedUsage);
  auto at = got.begin();
  // Each search starts where the previous heading was found, so a section printed too early is
  // reported as missing. After one miss the iterator is at the end and the headings behind it fail
  // too.
  for (const char *heading : headings) {
    at = std::find(at, got.end(), heading);
    EXPECT_NE(at, got.end()) << heading;
  }
  // Samples taken from inside several sections, beyond their headings. The captions among them
  // also fix the table numbers, such as 2 for the retry count and 5 for the FC map.
  for (const char *line : {"                    Table 2: FCoE Retry Count Parameter\n",
                           "                    Table 5: Tolvane/FCoE FC Map Parameter\n",
                           "         portadm -fcoe ( <hba instance> | <hba wwpn> ) --setparam --port1",
                           "         portadm -fcoe <hba instance>|<hba wwpn> --mon --eth --lif1\n",
                           "                     --bytes <hex value> --offset <int value>"})
    EXPECT_NE(std::find(got.begin(), got.end(), line), got.end()) << line;
  // The sections do not depend on the engine state either.
  bXmlOutPut = 1;
  bMenu = 1;
  EXPECT_EQ(Capture(DisplayCarvaExtendedUsage), got);
  // The flags set just above are globals, so they are put back before the test ends, and silent
  // mode is switched off explicitly.
  InitializeParameters();
  bSilent = 0;
}

// Splits a text at its newlines and drops them, so "a\n\nb\n" gives "a", an empty line and "b".
// Whatever is left behind the last newline is reported as a failure and is not returned. The check
// has to be an EXPECT, since GoogleTest's ASSERT macros work only in functions that return void.
std::vector<std::string> Lines(const char *text) {
  std::vector<std::string> lines;
  std::string rest(text);
  for (size_t nl; (nl = rest.find('\n')) != std::string::npos; rest.erase(0, nl + 1)) lines.push_back(rest.substr(0, nl));
  EXPECT_TRUE(rest.empty()) << "every line ends in a newline";
  return lines;
}

TEST_F(Usage, HelpListingTablesEndInTheirCaptions) {
  // Lists the captions of each table text in order. One of the texts holds two tables, so its
  // entry names two captions and its last line must carry the second.
  struct Caption {
    const char *text;
    std::vector<std::string> captions;
  } table[] = {
      {NVRAMTable, {"Table 1: HBA Parameters Settings (NVRAM)"}},
      {DiagnosticsTable, {"Table 2: HBA Diagnostics Configuration Settings"}},
      {DriverFeatureTable, {"Table 3: Driver Settings"}},
      {StatisticsTable, {"Table 4: HBA Port Statistics Options", "Table 5: Statistics/Link Status Options"}},
      {GetThermalTemperatureTable, {"Table 6: Thermal Temperature Settings"}},
  };
  for (const Caption &c : table) {
    std::vector<std::string> lines = Lines(c.text);
    std::vector<std::string> found;
    for (size_t i = 0; i < lines.size(); ++i) {
      // The caption may be indented to stand centred, so its position is searched for and the
      // comparison starts at the word itself.
      size_t at = lines[i].find("Table ");
      if (at == std::string::npos) continue;
      found.push_back(lines[i].substr(at));
      EXPECT_GT(i, 0u);
      EXPECT_EQ(lines[i - 1].find_first_not_of("= "), std::string::npos) << "rule above " << lines[i];
    }
    // The whole list is compared, so a caption that is missing, extra or out of order fails. It
    // also means that no other line of these texts may contain "Table " followed by something
    // else.
    EXPECT_EQ(found, c.captions);
    // The last caption has to stand on the very last line, so nothing may follow the table it
    // closes.
    EXPECT_NE(lines.back().find(c.captions.back()), std::string::npos);
  }
  EXPECT_STREQ(AppUsage, "Usage: padm [options]\n\n");
  EXPECT_NE(std::string(NVRAMTable).find("EnableReceiveOutOfOrderFrame EO"), std::string::npos);
  EXPECT_NE(std::string(GetThermalTemperatureTable).find("70-150"), std::string::npos);
}

TEST_F(Usage, HelpListingCommandsKeepTheirColumns) {
  const char *const texts[] = {
      CmdOptionUsage,        MiscCmdUsage,          LegendUsage,
      SysInfoUsage,          HBAInfoUsage,          HBANVRAMInfoUsage,
      TargetInfoUsage,       LunInfoUsage,          AllInfoUsage,
      NVRAMConfigUsage,      UtilUsage,             PersistentBindingUsage,
      SelLunUsage,           BootDevUsage,          HBABeaconUsage,
      DiagUsage,             DrvFeatureUsage,       StatUsage,
      LinkStatUsage,         TargetBeaconUsage,     DMIUsage,
      TopologyUsage,         SetHBAAliasUsage,      SetHBAPortAliasUsage,
      TargetLinkSpeedUsage,  DrvUpdateUsage,        GetExitCodesUsage,
      VirtualPortUsage,      FirmwarePreloadTableUsage, FirmwareSerdesTableUsage,
      PersistentDeviceNamingUsage, GetThermalTemperatureUsage, GetPersonalityChangeUsage,
      GetFirmwareDumpUsage,  NVRAMUsage2,           DiagUsage2,
      DrvFeatureUsage2,      TargetLinkSpeedUsage2, TargetBeaconUsage2};
  for (const char *text : texts) {
    SCOPED_TRACE(text);
    std::vector<std::string> lines = Lines(text);
    // Remembers whether a command line was seen at all. Without it, a text in which no line has
    // the expected indent would pass the loop with nothing checked.
    bool command = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string &line = lines[i];
      EXPECT_LE(line.size(), 88u) << line;
      // A command starts after exactly three blanks with '-', '<' or '['. Headings, descriptions
      // and continuation lines do not match and are checked for width only.
      if (line.compare(0, 4, "   -") != 0 && line.compare(0, 4, "   <") != 0 && line.compare(0, 4, "   [") != 0) continue;
      command = true;
      // The description starts with "- " at column 20. In "   -h | -?          - " the option
      // takes 10 characters and 10 blanks follow, which puts the dash at index 20. A length above
      // 22 makes sure that some text comes after it.
      const bool same = line.size() > 22 && line.compare(20, 2, "- ") == 0;
      // A long command may continue on lines of its own before its description.
      size_t j = i + 1;
      // Steps over lines indented by 10 or more blanks that are not yet a description. It stops at
      // the first line that has the dash in column 20, at a line with less indent or at the end of
      // the text.
      while (j < lines.size() && lines[j].compare(0, 10, std::string(10, ' ')) == 0 &&
             lines[j].compare(0, 22, std::string(20, ' ') + "- ") != 0)
        ++j;
      // The bound is tested again because the loop above may have stopped at the end of the text,
      // where there is no line left to look at.
      const bool next = j < lines.size() && lines[j].compare(0, 22, std::string(20, ' ') + "- ") == 0;
      EXPECT_TRUE(same || next) << line;
    }
    EXPECT_TRUE(command);
  }
  EXPECT_NE(std::string(MiscCmdUsage).find("   -h | -?          - "), std::string::npos);
}

// The pager prints this as one piece, so it shows up as a single captured entry in spite of the
// newline at its start. The tests find prompts by comparing whole entries with it.
const std::string kPrompt = "\n\t\tPress <Enter> to continue: ";

// Every line ends in a newline, the last one included, and a count of 0 gives an empty text. The
// numbers make it visible which line landed where.
std::string Numbered(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST_F(Usage, HelpFilePagesOf25Lines) {
  // The positions of the prompts and the total are given separately, so a case catches a prompt in
  // the wrong place as well as a line lost around it.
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
  // The prompt comes after 25 printed pieces, whether or not more follow: 25 lines give 26 entries
  // with the prompt last, and 26 lines give 27. Pieces count, not lines of the file. The line of
  // 600 characters takes three, and with 23 short lines that makes 26 pieces, so the prompt again
  // stands at index 25.
  for (PageCase &c : table) {
    SCOPED_TRACE(c.name);
    writeFile("help.txt", c.text);
    // Starts at a value that the pager is not expected to return, so a 0 afterwards shows that the
    // call really took place.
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
  // The name contains a printf conversion on purpose. The message has to show "%s" literally,
  // which would not happen if the finished text were used as a format string again.
  std::string missing = path("no%sfile.dat");
  EXPECT_EQ(Capture([&] { status = DisplayHelpFile(missing.c_str(), 1); }),
            std::vector<std::string>{"Couldn't open file " + missing + " for reading."});
  // A file that cannot be opened is reported in the output only, and the status stays 0. Callers
  // cannot tell the two outcomes apart by the return value.
  EXPECT_EQ(status, 0);
  status = -1;
  // A null name prints nothing at all, not even the message about the file, and also returns 0.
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
  // The file has just been removed, so this call must fail to open it and print the full path in
  // the message. That also shows the file is read afresh on each call and not kept from the one
  // before.
  EXPECT_EQ(Capture([] { DisplayUsage(0); }),
            std::vector<std::string>{"Couldn't open file " + path("fc_contents.dat") + " for reading."});
}

TEST_F(Usage, LongInstallationPathIsCutAt259) {
  // 240 characters stay below the usual limit of 255 for one directory name on Linux, yet with the
  // test directory in front and "/fc_contents.dat" behind, 16 characters more, the path is
  // expected to pass 259. The assertion further down confirms it, because the length of the test
  // directory varies.
  std::string deep = path(std::string(240, 'd'));
  hbatest::runCommand({"/bin/mkdir", "-p", deep});
  // The length passed includes the terminating null, hence the added 1.
  ASSERT_EQ(PADMSetInstallationDir(deep.c_str(), static_cast<int>(deep.size()) + 1), 0);
  // The expected path is built from the directory that the engine reports, not from the string
  // handed in, so it starts from the value the engine really holds.
  std::string full = std::string(PADMGetInstallationDir()) + "/fc_contents.dat";
  ASSERT_GT(full.size(), 259u);
  std::string cut = full.substr(0, 259);
  std::vector<std::string> got = Capture([] { DisplayUsage(0); });
  ASSERT_EQ(got.size(), 1u);
  // The message has a limit of its own, 255 characters. "Couldn't open file " takes 19 of them,
  // which leaves 236 for the path, so the words "for reading." never appear here.
  EXPECT_EQ(got[0], ("Couldn't open file " + cut + " for reading.").substr(0, 255));
}

// The help file the build installs is the engine's compact help listing:
// every text of the listing, in the order of a help page, and what
// DisplayUsage pages is that file, line by line.
TEST_F(Usage, InstalledHelpFileIsTheHelpListing) {
  // Opened in binary mode and read in one go, so the comparison below sees the bytes as they were
  // installed, with no newline translation.
  std::ifstream in(hbatest::stageDir() + "/fc_contents.dat", std::ios::binary);
  ASSERT_TRUE(in) << "the staged installation has no fc_contents.dat";
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  // The order is that of the help page: the command descriptions, then the second group of usages,
  // then the tables. A text added to the listing has to be added here at its place, or one of the
  // checks below will fail.
  const char *const order[] = {
      AppUsage,         CmdOptionUsage,       SysInfoUsage,          HBAInfoUsage,
      HBANVRAMInfoUsage, TargetInfoUsage,     LunInfoUsage,          AllInfoUsage,
      NVRAMConfigUsage, UtilUsage,            PersistentBindingUsage, SelLunUsage,
      BootDevUsage,     HBABeaconUsage,       DiagUsage,             DrvFeatureUsage,
      StatUsage,        LinkStatUsage,        TargetBeaconUsage,     DMIUsage,
      TopologyUsage,    SetHBAAliasUsage,     SetHBAPortAliasUsage,  TargetLinkSpeedUsage,
      DrvUpdateUsage,   GetExitCodesUsage,    VirtualPortUsage,      FirmwarePreloadTableUsage,
      FirmwareSerdesTableUsage, PersistentDeviceNamingUsage, GetThermalTemperatureUsage,
      GetPersonalityChangeUsage, GetFirmwareDumpUsage, MiscCmdUsage, LegendUsage,
      NVRAMUsage2,      DiagUsage2,           DrvFeatureUsage2,      TargetLinkSpeedUsage2,
      TargetBeaconUsage2, NVRAMTable,         DiagnosticsTable,      DriverFeatureTable,
      StatisticsTable,  GetThermalTemperatureTable};
  size_t at = 0;
  // Each part is searched for from the end of the previous one, so a part that occurs only earlier
  // in the file counts as missing. Moving on by the part's full length also keeps two parts from
  // sharing the same text.
  for (const char *part : order) {
    const size_t found = text.find(part, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part;
    at = found + strlen(part);
  }
  // These two checks fix the ends. The file starts with the first part, and the last part ends
  // exactly where the file does, so nothing may be put in front or appended.
  EXPECT_EQ(text.compare(0, strlen(AppUsage), AppUsage), 0);
  EXPECT_EQ(at, text.size());
  // Puts a copy into the test's own installation directory, which is where DisplayUsage looks. The
  // staged file itself is only read.
  writeFile("fc_contents.dat", text);
  std::vector<std::string> got = Capture([] { DisplayUsage(0); });
  std::string paged;
  for (const std::string &line : got) {
    // The pager splits a line that is longer than 255 characters, and the pieces before the last
    // have no newline at their end. So this check fails as soon as a line of the listing grows too
    // long to be shown in one piece.
    EXPECT_EQ(line.back(), '\n') << "a line of the help file was cut: " << line;
    paged += line;
  }
  // Paging is off, so no prompts are mixed in, and joining the pieces has to give back the file
  // byte for byte.
  EXPECT_EQ(paged, text);
}

}  // namespace
