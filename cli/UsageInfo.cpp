// Usage texts of the information, storage and driver commands.
#include "cli/UsageInfo.h"

#include "cli/EngineRun.h"
#include "cli/UsageText.h"
#include "core/PadmPreference.h"

using hbacli::kUsageAll;
using hbacli::kUsageInstance;
using hbacli::kUsageWwpn;

// The macro turns the entries into a static table inside the function and lets the compiler deduce
// its length, so adding a line means adding an entry and no count has to follow. The commas
// matter: two neighbouring literals without one are joined into a single line, and the compiler
// does not object. No semicolon follows, because the expansion ends with the function's closing
// brace. Here four entries give four print calls after the banner. Tables below that name
// kUsageInstance, kUsageWwpn or kUsageAll take those pointers from UsageText.cpp, so rewording one
// of them there changes the texts that use it.
HBA_USAGE_TEXT(DisplaySysInfoUsage, "Host Information Command", "USAGE:",
               "   Display the general information of the host:", "   portadm -g")

HBA_USAGE_TEXT(DisplayAllInformationUsage, "Generate Report Command", "USAGE:",
               "   Display a summary report of one adapter or of all adapters of the host:",
               "   portadm -z [<hba instance>|<hba wwpn>|<all>]", "Options:", kUsageInstance, kUsageWwpn, kUsageAll)

HBA_USAGE_TEXT(DisplayGetExitCodeUsage, "Display Return Codes Command", "USAGE:", "   Display all return codes:",
               "   portadm -ei")

HBA_USAGE_TEXT(DisplayTopologyUsage, "Host Topology Command", "USAGE:",
               "   Display the SAN topology of the local host:", "   portadm -tp|-topology", "   Notes:",
               "   This feature is not available with the inbox/vmware driver.")

HBA_USAGE_TEXT(DisplayHBAParameterSettingsInfoUsage, "HBA Parameters Command", "USAGE:",
               "Display the HBA parameters of one adapter port or of all ports:",
               "portadm -c [<all>|<hba instance>|<hba wwpn>]", "Options:", kUsageInstance, kUsageWwpn, kUsageAll)

HBA_USAGE_TEXT(DisplayHBAGeneralInfoUsage, "HBA Information Command", "USAGE:",
               "   Display the adapter port information:", "   portadm -i [<all>|<hba instance>|<hba wwpn>]",
               "   Display the Vital Product Data (VPD):",
               "   portadm -i [<all>|<hba instance>|<hba wwpn>] --vpd | /vpd",
               "   Display the versions of the adapter's flash components:",
               "   portadm -i [<all>|<hba instance>|<hba wwpn>] --flash | /flash", "Options:", kUsageInstance,
               kUsageWwpn, kUsageAll)

HBA_USAGE_TEXT(DisplayTargetInfoUsage, "Target Information Command", "USAGE:",
               "   Display all discovered targets:", "   portadm -t [<all>|<hba instance>|<hba wwpn>] ",
               "   Display one target:", "   portadm -t <hba instance>|<hba wwpn> [<target wwpn> |",
               "             <target portid>]", "Options:", kUsageInstance, kUsageWwpn, kUsageAll,
               "   <target wwpn>    Storage device World Wide Port Name.",
               "   <target portid>  Storage device port id.")

HBA_USAGE_TEXT(DisplayLunListInfoUsage, "LUNs Information Command", "USAGE:", "   Display all LUNs:",
               "   portadm -l <hba instance>|<hba wwpn>", "   Display the LUNs of one target:",
               "   portadm -l <hba instance>|<hba wwpn> <target wwpn>|<target portid>",
               "   Display one LUN of one target:",
               "   portadm -l <hba instance>|<hba wwpn> <target wwpn>|<target portid>", "             <lun id>",
               "   Options", "      <hba instance>   Adapter port instance number.",
               "      <hba wwpn>       Adapter port World Wide Name.",
               "      <target wwpn>    Storage device World Wide Port Name.",
               "      <target portid>  Storage device port id.", "      <lun id>         Logical unit number.")

HBA_USAGE_TEXT(DisplayNvmeUsage, "NVMe Storage Device Inforamtion Command", "USAGE:",
               "List all discovered NVMe targets of the host:", "   portadm -nvme <all> --list", "Options:",
               "   <all>            All adapters.")

HBA_USAGE_TEXT(DisplayCmdFileUsage, "Input File Command", "USAGE:", "   Run one command from a command file:",
               "   portadm -f <cmdfile>", "Options:",
               "   <cmdfile>        A file that holds a single command line.", "Notes:",
               "   1. The file holds one command only.", "   2. Leave the program name out of the command.")

HBA_USAGE_TEXT(DisplayOutputToFileUsage, "Redirect Output Command", "USAGE:",
               "   Write the output of a command to a file:", "   portadm <command> -o <file name>", "Options:",
               "   <command>        Any supported command line.", "                 i.e: portadm -i <hba instance>",
               "   <file name>      The file that receives the status and the result.", "Notes\n",
               "   The file name \"system\" sends the output to the messages file of the",
               "   operating system: /var/adm/messages on Solaris, /var/log/messages on Linux",
               "   and MacOSx, messages.txt in the current directory on Windows.")

HBA_USAGE_TEXT(DisplayQuietModeUsage, "Silent Mode Command", "USAGE:",
               "   Suppresses all standard output while a command runs.",
               "   Applies only in non-interactive mode.")

HBA_USAGE_TEXT(DisplayDriverUpdateUsage, "Driver Update", "   This option is not available for this OS.")

HBA_USAGE_TEXT(DisplayDriverOpUsage, "Driver Rescan Command", "USAGE:",
               "   Tell the driver to rescan for newly added targets and LUNs:",
               "   portadm -do <hba instance>|<hba wwpn>|<all> rescan|rs", "Options:", kUsageInstance, kUsageWwpn,
               kUsageAll)

HBA_USAGE_TEXT(DisplayDriverExtendedLoggingUsage, "Driver Extended Error Logging Mode Command", "USAGE:",
               "   Switch the driver's extended error logging:", "   portadm -el <zdc ioctl path> <0 | 1>",
               "Options:", "   <zdc ioctl path> Device path: /devices/<pci path info>:devctl",
               "   <0>              Extended error logging off.", "   <1>              Extended error logging on.")

HBA_USAGE_TEXT(DisplayFeaturesSettingsUsage, "Driver Settings Command", "USAGE:", "   Display the driver settings:",
               "   portadm -fg <hba instance>|<hba wwpn> view|info\n", "   Change the driver settings:",
               "   portadm -fs <hba instance>|<hba wwpn> {<param name>|<param alias>",
               "              <param value>}\n", "Options:", kUsageInstance, kUsageWwpn,
               "   <param name>     See column 1 - Table 1.", "   <param alias>    See column 2 - Table 1.",
               "   <param value>    See column 3 - Table 1.",
               "   ===================================================================================",
               "   Parameter Name     Alias  Value  Description",
               "   ===================================================================================",
               "   PersistentOnly     PO     0,1    Present only persistently bound targets.",
               "   PersistentPlusNew  PN     0,1    Present persistently bound targets and any new",
               "                                    target with the driver's default.",
               "   NewOnly            NO     0,1    Present targets with the driver's default.",
               "   BindWWPN           BW     0,1    Bind devices by World Wide Port Name.",
               "   BindPortID         BP     0,1    Bind devices by port id.",
               "   ===================================================================================",
               "                    Table 1: Driver Settings", "Notes:",
               "   The same settings apply to every adapter of the driver.")

HBA_USAGE_TEXT(DisplayTargetPersistentBindingUsage, "Target Persistent Binding Command", "USAGE:",
               "   Display the persistent bindings:", "   portadm -p <hba instance>|<hba wwpn>|<all> view|info",
               "   Set persistent bindings:", "   portadm -p <hba instance>|<hba wwpn> {<target wwnn> <target wwpn> ",
               "             <target portid> <target id>}", "   Delete one binding:",
               "   portadm -p <hba instance>|<hba wwpn> remove|unbind <target wwnn>",
               "   Bind every storage device:", "   portadm -p <hba instance>|<hba wwpn>|<all> bind all",
               "   Delete all bindings:", "   portadm -p <hba instance>|<hba wwpn>|<all> remove|unbind all",
               "Options:", "   <hba instance>           Adapter port instance number.",
               "   <hba wwpn>               Adapter port World Wide Name.",
               "   <all>                    All adapter ports.",
               "   <target wwpn>            Storage device World Wide Port Name.",
               "   <target wwnn>            Storage device World Wide Node Name.",
               "   <target portid>          Storage device port id.",
               "   <lun id>                 Logical unit number.",
               "   <target id>              Target id of the storage device.",
               "   view | info              Display the bindings.",
               "   remove | unbind          Delete the binding of the selected devices.",
               "   remove all | unbind all  Delete all bindings.",
               "   bind all                 Bind all storage devices.")

HBA_USAGE_TEXT(DisplaySelectiveLunUsage, "Selective LUN Management Command", "USAGE:",
               "   Display the selective LUN mapping:", "   portadm -m <hba instance>|<hba wwpn> view|info",
               "   Display the mapping of one LUN:",
               "   portadm -m <hba instance>|<hba wwpn> <target wwnn> <target wwpn> <lun id>",
               "             info|view", "   Select or unselect single LUNs:",
               "   portadm -m <hba instance>|<hba wwpn> {<target wwnn> <target wwpn>",
               "             <lun id> <op_type>}", "   Select all LUNs of one storage device:",
               "   portadm -m <hba instance>|<hba wwpn> select <target wwnn> <target wwpn>",
               "   Unselect all LUNs of one storage device:",
               "   portadm -m <hba instance>|<hba wwpn> unselect <target wwnn> <target wwpn>",
               "   Select all targets and LUNs of the port:", "   portadm -m <hba instance>|<hba wwpn> select all",
               "   Unselect all targets and LUNs of the port:",
               "   portadm -m <hba instance>|<hba wwpn> unselect all", "Options:", kUsageInstance, kUsageWwpn,
               "   <target wwpn>    Storage device World Wide Port Name.",
               "   <target wwnn>    Storage device World Wide Node Name.",
               "   <lun id>         Logical unit number.", "   view | info      Display the mapping.",
               "   <op_type>        Operation:", "      1|select         The LUN is unmasked.",
               "      select all       All LUNs are unmasked.", "      0|unselect       The LUN is masked.",
               "      unselect all     All LUNs are masked.")

HBA_USAGE_TEXT(DisplayTargetLinkSpeedUsage, "Storage Device Intelligent Interleave Factor (IIDMA) Command", "USAGE:",
               "   Display the iiDMA settings of all targets:",
               "   portadm -q <hba instance>|<hba wwpn>|<all> [-t|-targets|]\n",
               "   Display the iiDMA setting of one target:", "   portadm -q <hba no>|<hba wwpn> <target wwpn>\n",
               "   Set the iiDMA speed of every target:",
               "   portadm -q <hba instance>|<hba wwpn>|<all> -t|-targets <iidma speed>\n",
               "   Set the iiDMA speed of selected targets:",
               "   portadm -q <hba instance>|<hba wwpn> {<target wwpn> <iidma speed>}\n", "Options:",
               kUsageInstance, kUsageWwpn, kUsageAll, "   <target wwpn>    Storage device World Wide Port Name.",
               "   <iidma speed>    1,2,4,8,10|16|32|64 Gbps.", "   -t|-targets      Apply the speed to the targets.",
               "Notes:", "   Not supported with 45xx or 79xx adapters.")

HBA_USAGE_TEXT(DisplayVirtualPortUsage, "N_PortID Virtualization (NPIV) Command", "USAGE:",
               "   List all NPIV ports of a physical port:", "   portadm -vp <hba instance>|<hba wwpn> list all",
               "   List one NPIV port:", "   portadm -vp <hba instance>|<hba wwpn> list <vport wwpn>",
               "   Create NPIV ports with random or sequential names:",
               "   portadm -vp <hba instance>|<hba wwpn> create auto [<num_of_vport>]",
               "   Create one NPIV port with a given second byte of its name:",
               "   portadm -vp <hba instance>|<hba wwpn> create <hex value>.", "   Delete all NPIV ports:",
               "   portadm -vp <hba instance>|<hba wwpn> delete all", "   Delete one NPIV port:",
               "   portadm -vp <hba instance>|<hba wwpn> delete <vport wwpn>", "Options:", kUsageInstance,
               kUsageWwpn, "   <vport wwpn>     NPIV port World Wide Port Name.",
               "   <hex digit>      A unique hexadecimal digit for the second byte of the name.",
               "   <num_of_vport>   Number of NPIV ports to create; \"max\" creates the most allowed.",
               "Notes:", "   1. Digits 0-3 are reserved for the physical port.",
               "   2. At most 32 NPIV ports per physical port (31 on the 95xx family); for more",
               "      see the documentation of the driver.")

namespace {

// The QoS text is split into three plain tables because parts of it depend on preferences, while
// HBA_USAGE_TEXT prints a fixed set of entries and HBA_USAGE_SECTIONS prints each section it is
// given. DisplayQoSUsage prints this table on every call, so its three entries are the whole text
// when both preferences are zero. Keep it an array: the PrintUsageLines overload used here deduces
// the length from the array type, and a plain pointer would not match it. The unnamed namespace
// keeps the three tables private to this source file.
const char *const kQoSBase[] = {"NPIV Port Quality of Service (QoS) Command", "USAGE:",
                                "    This feature is not available on current OS platform."};

// Printed when the NPIV preference is non-zero, as 22 entries with a title of its own so that it
// reads as a separate block. A command too long for one line continues in the next entry with
// deeper indentation, as the third form does over three entries. Option descriptions start after
// 20 characters, and the continuation entries are padded to the same column, so a longer option
// name needs its neighbours realigned. The rounding described under --bwspd works like this: 1
// Gbps on a port with a maximum of 16 Gbps is 6.25 percent and becomes 6. Nothing in this table
// checks or converts such values.
const char *const kQoSNpiv[] = {
    "NPIV Quality of Service (QoS)",
    "USAGE:",
    "   1) Display the QoS of all NPIV ports:",
    "      portadm -qos <hba instance>|<hba wwpn> info --vp <all> [--per|--spd]",
    "   2) Display the QoS of one NPIV port:",
    "      portadm -qos <hba instance>|<hba wwpn> info --vp <vport wwpn> [--per|--spd]",
    "   3) Change the QoS settings:",
    "      portadm -qos <hba instance>|<hba wwpn> {--vp <vport wwpn>",
    "         --pri <priority>|--bwspd <speed> [Gbps|Mbps]|--bwper <percent>|",
    "         --lock <lock op>|--enable <enable op>}",
    "Options:",
    "   --per            Bandwidth as a percentage (default view).",
    "   --spd            Bandwidth as a speed.",
    "                    Neither applies when the QoS type is priority.",
    "   --pri            QoS by priority: <priority> low, medium or high.",
    "   --bwspd          QoS by bandwidth speed: <speed> in Gbps (default) or Mbps,",
    "                    rounded to the nearest percentage of the port's maximum speed.",
    "   --bwper          QoS by bandwidth percentage: <percent>.",
    "   --lock           1 lock, 0 unlock.",
    "   --enable         1 enable, 0 disable.",
    "Notes:",
    "   FC adapters on a Windows server only.",
};

// Printed when the virtual fabric preference is non-zero, as 13 entries. It stays apart from the
// NPIV table because the two features are switched separately and take different arguments: here
// --vf selects the object and the priority is a number from 0 to 7, which makes eight levels,
// whereas the NPIV text uses --vp and the words low, medium and high. The title and the USAGE:
// entry are repeated so that the block can be read without the NPIV block before it.
const char *const kQoSVf[] = {
    "Virtual Fabric Quality of Service (QoS)",
    "USAGE:",
    "   1) Display the QoS of all virtual fabrics of a port:",
    "      portadm -qos <hba instance>|<hba wwpn> info --vf <all>",
    "   2) Display the QoS of one virtual fabric:",
    "      portadm -qos <hba instance>|<hba wwpn> info --vf <vport wwpn>",
    "   3) Change the QoS of a virtual fabric:",
    "      portadm -qos <hba instance>|<hba wwpn> {--vf <vf number> --pri <priority>}",
    "Options:",
    "   <vf number>      The virtual fabric's number.",
    "   <priority>       0..7",
    "Notes:",
    "   FC adapters only.",
};

}  // namespace

// Written out by hand instead of through the macro, since the number of lines is decided at run
// time. It stands outside the unnamed namespace because a function inside one would have internal
// linkage and would not be the function the header declares. The two preferences give four
// results, counted in print calls after the banner: neither set gives 3, NPIV alone gives 3 + 22 =
// 25, virtual fabric alone gives 3 + 13 = 16, and both give 38. These totals move with the tables,
// and no code depends on them.
extern "C" void DisplayQoSUsage(void) {
  // The value is used as a plain truth test later on, so 1, 2 or a negative number each switch the
  // NPIV block on and zero leaves it out. It is looked up again on each call and not kept in a
  // static, so this function holds no state of its own between calls. The key is an ordinary
  // string, which means that a misspelling would compile and show itself at run time alone.
  const int npiv = PADMPreferenceGetKeyValue("node.hba.virtual.qos.enable", 0);
  // This lookup does not depend on the first one: it runs even when the NPIV value is zero, and
  // either feature can be documented without the other. Both lookups come before the first print
  // call, so the choice of blocks is settled before output starts and stays the same until the
  // function returns.
  const int vf = PADMPreferenceGetKeyValue("node.hba.virtual.vf.enable", 0);
  // The macro would have added this call, but a function written by hand has to make it itself.
  // PrintUsageLines does not print the banner, and neither do the tables contain it. One call
  // ahead of the first table gives one banner for the whole text, however many blocks follow;
  // moving it into the conditions would lose or repeat it.
  DisplayVersion();
  // The length comes from the array type through the template overload, which forwards to the
  // version that takes a pointer and a count. Entries can therefore be added to or removed from a
  // table without touching this function.
  hbacli::PrintUsageLines(kQoSBase);
  // The two conditions are separate tests and not an else chain, because both blocks are wanted
  // when both preferences are set. NPIV then comes first and the virtual fabric text second.
  if (npiv) hbacli::PrintUsageLines(kQoSNpiv);
  // With the NPIV preference at zero this block follows the base lines directly. No blank line
  // separates the blocks, because none of the three tables has an empty entry or an embedded line
  // break; the title at the head of each table is what marks where it starts.
  if (vf) hbacli::PrintUsageLines(kQoSVf);
}

// Two lines of explanation come before USAGE: here, as the order of the entries is the order on
// screen and the macro gives no entry a special role. The text offers single LUNs and ranges: by
// its own legend lunid[0-15]=3 would ask for level High on 16 LUNs, as both ends belong to the
// range. Option descriptions start after 20 characters, the column that the shared selector lines
// also use. In the texts that follow, a \n inside an entry is handed to the sink as part of that
// entry and does not start a new one. The device name text lists % as a valid character, so it
// relies on the sink not reading entries as format strings.
HBA_USAGE_TEXT(DisplayLunQoSUsage, "Storage Device Lun QoS Configuration Command",
               "Display or configure the QoS level of the LUNs of a storage device.",
               "Save the LUN QoS configuration of all targets of a port.", "USAGE:",
               "   Display the QoS of all LUNs of a target:",
               "   portadm -lunqos <hba instance>|<hba wwpn> --info <target wwpn>",
               "   Display the QoS of selected LUNs:",
               "   portadm -lunqos <hba instance>|<hba wwpn> --info <target wwpn>",
               "     { lunid[<id>] | lunid[x-y] }", "   Configure the QoS of LUNs:",
               "   portadm -lunqos <hba instance>|<hba wwpn> --configure <target wwpn>",
               "     { lunid[<id>]=<QoSLevel> | lunid[x-y]=<QoSLevel> }",
               "   Save the LUN QoS configuration of all targets of the port:",
               "   portadm -lunqos <hba instance>|<hba wwpn> --save", "Options:",
               "   <id>             LUN number.", "   <x-y>            Range of LUN ids: lunid[0-255]",
               "   <QoSLevel>       0 (Disable), 1 (Low), 2 (Medium), 3 (High).")

HBA_USAGE_TEXT(DisplayPersistentLunUDevUsage, "UDev persistent device names for storage devices Command",
               "   USAGE:\n", "   Display the persistent device names of one LUN or of all LUNs:",
               "      portadm -pl <hba instance>|<hba wwpn> --info [<targetid> <lunid>]\n",
               "   Remove persistent device names:", "      portadm -pl <hba instance>|<hba wwpn> --del {<targetid> <lunid>",
               "               <lunname>}\n", "   Add persistent device names:",
               "      portadm -pl <hba instance>|<hba wwpn> --set {<targetid> <lunid>", "               <lunname>}\n",
               "Options:", "   <targetid>       Target id of the LUN.", "   <lunid>          LUN id.",
               "   <lunname>        The name to assign.", "Note:",
               "   A name holds 1 to 80 characters from a-z, A-Z, 0-9, _, @, #, % and /.")

HBA_USAGE_TEXT(DisplaySetHBAAliasUsage, "HBA Alias Configuration Command", "USAGE:", "   Display the adapter alias:",
               "   portadm -ha <hba instance>|<hba wwpn> view|info", "   Set the adapter alias:",
               "   portadm -ha <hba instance>|<hba wwpn> <alias name>", "   Delete the adapter alias:",
               "   portadm -ha <hba instance>|<hba wwpn> delete", "Options:", kUsageInstance, kUsageWwpn,
               "   <alias name>     The alias of the adapter.\n")

HBA_USAGE_TEXT(DisplaySetHBAPortAliasUsage, "HBA Port Alias Configuration Command", "USAGE:",
               "   Display the port alias:", "   portadm -pa <hba instance>|<hba wwpn> view|info",
               "   Set the port alias:", "   portadm -pa <hba instance>|<hba wwpn> <alias name>",
               "   Delete the port alias:", "   portadm -pa <hba instance>|<hba wwpn> delete", "Options:",
               kUsageInstance, kUsageWwpn, kUsageAll, "   <alias name>     The alias of the port.")

HBA_USAGE_TEXT(DisplayPersonalityChangeUsage, "HBA Personality Configuration Command", "USAGE:",
               "   Display the adapter personality:", "   portadm -pc <hba instance>|<hba wwpn>|<all> --info",
               "   Change the adapter personality:", "   portadm -pc <hba instance>|<hba wwpn>|<all> --type <mode>",
               "   Options:", "      <mode>           fc  | 0   Fibre Channel personality.",
               "                       cna | 1   Converged network adapter personality.", "Notes:",
               "   Only dual-personality FC or CNA adapters (97xx).")

HBA_USAGE_TEXT(DisplayFlashAdapterLEDUsage, "HBA Beacon Command", "USAGE:", "   Locate the adapter in the host:",
               "   portadm -a <hba instance>|<hba wwpn> [view|info]", "Options:", kUsageInstance, kUsageWwpn,
               "   view | info      Display the LED status of the adapter.", "Notes:",
               "   Not supported with 45xx/95xx adapters.")

HBA_USAGE_TEXT(DisplayTargetBeaconUsage, "Target Beacon Command", "USAGE:", "   Locate disk devices in a JBOD:",
               "   portadm -tb <hba instance>|<hba wwpn> {<disk device wwpn>} <beacon mode>", "Options:",
               kUsageInstance, kUsageWwpn, "   <device wwpn>    Target device World Wide Port Name.",
               "   <beacon option>", "      0|On:         Beacon on.",
               "      1|Preset:     Beacon on, flashing 12 times.",
               " Note: This option is supported only with disk devices installed in", "       a JBOD.")

HBA_USAGE_TEXT(DisplayKeenSANCmdLineUsage, "HBA Keen SAN Configuration Command",
               "   Display or change the driver's KeenSAN settings.", "USAGE:",
               "   portadm -ss <hba instance>|<hba wwpn>|<all> <cmd>", "Options:", kUsageInstance, kUsageWwpn,
               kUsageAll, "   <cmd>", "      --info        The driver's current KeenSAN settings.",
               "      --enable      Enable the feature for all adapters.",
               "      --disable     Disable the feature for all adapters.", "Notes:", "   1. FC adapters only.",
               "   2. Available on Windows and Linux.")
