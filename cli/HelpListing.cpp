// The engine's compact help listing. A command line starts with three
// spaces, its description in column 21; continuation lines are indented 23.
#include "cli/HelpListing.h"

extern "C" {

const char *const AppUsage =
    "Usage: padm [options]\n"
    "\n";
const char *const CmdOptionUsage =
    "Options:\n"
    "   [int]            - Interactive menu-driven mode.\n";
const char *const MiscCmdUsage =
    "   -v               - Display the version of the program.\n"
    "   -h | -?          - Display all command options and their syntax.\n"
    "   -o <file name>   - Write the output to a file.\n"
    "   -f <file name>   - Run the command in a command file.\n"
    "   -x               - XML output in format 1.\n"
    "   -x2              - XML output in format 2.\n"
    "   -s               - Suppress the output.\n"
    "\n"
    "   Notes:\n"
    "   1. -x, -x2, -s and -o combine with any command but stand at the beginning\n"
    "      or the end of the command line.\n"
    "   2. -f combines with no other option; its file holds one command.\n"
    "   3. A leading \"-\" may always be written \"/\".\n"
    "   4. -h followed by a command option shows the usage of that command.\n"
    "   5. -x gives the older XML output format 1.\n"
    "   6. -x2 gives the newer XML output format 2, which follows the text output.\n";
const char *const LegendUsage =
    "   Legend:\n"
    "   <hba instance>   - Adapter port instance number.\n"
    "   <hba wwpn>       - Adapter port World Wide Port Name.\n"
    "   <target wwnn>    - Storage device World Wide Node Name:\n"
    "                       eight hexadecimal byte pairs joined by \"-\" or written\n"
    "                       without separators (20-00-00-1d-7a-01-00-01).\n"
    "   <target wwpn>    - Storage device World Wide Port Name, written like\n"
    "                       <target wwnn>.\n"
    "   <target portid>  - Storage device port id: three byte pairs joined\n"
    "                       by \"-\" or written without separators (01-02-03).\n"
    "   <target id>      - Target id of the storage device.\n"
    "   <lun id>         - Logical unit number.\n"
    "   <address>        - IP address.\n";
const char *const SysInfoUsage =
    "   -g               - Display the general information of the host.\n";
const char *const HBAInfoUsage =
    "   -i [<hba instance>|<hba wwpn>] [vpd]\n"
    "                    - Display the adapter port information;\n"
    "                       with vpd the Vital Product Data.\n";
const char *const HBANVRAMInfoUsage =
    "   -c [<hba instance>|<hba wwpn>]\n"
    "                    - Display the HBA parameter settings.\n";
const char *const TargetInfoUsage =
    "   -t [<hba instance>|<hba wwpn>]\n"
    "                    - Display the discovered targets.\n";
const char *const LunInfoUsage =
    "   -l <hba instance>|<hba wwpn> [<target wwpn>|<target portid>]\n"
    "                    - Display the LUNs of the port or of one target.\n";
const char *const AllInfoUsage =
    "   -z [<hba instance>|<hba wwpn>]\n"
    "                    - Display a summary report of the adapters.\n";
const char *const NVRAMConfigUsage =
    "   -n <hba instance>|<hba wwpn> {<param name>|<param alias> <param value>}\n"
    "                    - Change HBA parameters (see Table 1).\n"
    "   -n <hba instance>|<hba wwpn> default\n"
    "                    - Restore the default HBA parameters.\n";
const char *const UtilUsage =
    "   -b <hba instance>|<hba wwpn> <bin file>\n"
    "                    - Update the adapter's flash from an image file.\n"
    "   -r <hba instance>|<hba wwpn> <nvram file>\n"
    "                    - Update the adapter's NVRAM from a file.\n"
    "   -r <hba instance>|<hba wwpn> save <dat file>\n"
    "                    - Save the adapter's NVRAM to a file.\n";
const char *const PersistentBindingUsage =
    "   -p <hba instance>|<hba wwpn> view|info\n"
    "                    - Display the persistent bindings.\n"
    "   -p <hba instance>|<hba wwpn> {<target wwnn> <target wwpn> <target portid>\n"
    "          <target id>}\n"
    "                    - Bind targets persistently.\n"
    "   -p <hba instance>|<hba wwpn> remove|unbind all\n"
    "                    - Delete all persistent bindings.\n";
const char *const SelLunUsage =
    "   -m <hba instance>|<hba wwpn> view|info\n"
    "                    - Display the selective LUN mapping.\n"
    "   -m <hba instance>|<hba wwpn> {<target wwnn> <target wwpn> <lun id> <0|1>}\n"
    "                    - Unselect (0) or select (1) LUNs.\n";
const char *const BootDevUsage =
    "   -e <hba instance>|<hba wwpn> view|info\n"
    "                    - Display the boot device settings.\n"
    "   -e <hba instance>|<hba wwpn> <target wwnn> <target wwpn> <lun id>\n"
    "                    - Set the boot device.\n"
    "   -e <hba instance>|<hba wwpn> enable|disable\n"
    "                    - Enable or disable the adapter's BIOS.\n";
const char *const HBABeaconUsage =
    "   -a <hba instance>|<hba wwpn>\n"
    "                    - Flash the adapter's LED to locate it.\n";
const char *const DiagUsage =
    "   -kl <hba instance>|<hba wwpn> {<param name>|<param alias> <param value>}\n"
    "                    - Run the loopback test (see Table 2).\n"
    "   -kr <hba instance>|<hba wwpn> {<param name>|<param alias> <param value>}\n"
    "                    - Run the read/write buffer test (see Table 2).\n";
const char *const DrvFeatureUsage =
    "   -fg <hba instance>|<hba wwpn>\n"
    "                    - Display the driver settings.\n"
    "   -fs <hba instance>|<hba wwpn> {<param name>|<param alias> <param value>}\n"
    "                    - Change the driver settings (see Table 3).\n";
const char *const StatUsage =
    "   -gs <hba instance>|<hba wwpn> {<param name>|<param alias> <param value>}\n"
    "                    - Display the port statistics (see Table 4).\n"
    "   -gs <hba instance>|<hba wwpn> --reset\n"
    "                    - Reset the statistics counters.\n";
const char *const LinkStatUsage =
    "   -ls <hba instance>|<hba wwpn> {<param name>|<param alias> <param value>}\n"
    "                    - Display the link status (see Table 5).\n"
    "   -ls <hba instance>|<hba wwpn> --reset\n"
    "                    - Reset the link status counters.\n";
const char *const TargetBeaconUsage =
    "   -tb <hba instance>|<hba wwpn> {<disk device wwpn>} <beacon mode>\n"
    "                    - Locate disk devices in a JBOD.\n";
const char *const DMIUsage =
    "   -dm <hba instance>|<hba wwpn> gen|det\n"
    "                    - Display the SFP diagnostic monitoring data.\n";
const char *const TopologyUsage =
    "   -tp|-topology    - Display the SAN topology of the host.\n";
const char *const SetHBAAliasUsage =
    "   -ha <hba instance>|<hba wwpn> <alias name>\n"
    "                    - Set the adapter alias.\n";
const char *const SetHBAPortAliasUsage =
    "   -pa <hba instance>|<hba wwpn> <alias name>\n"
    "                    - Set the port alias.\n";
const char *const TargetLinkSpeedUsage =
    "   -q <hba instance>|<hba wwpn> [<target wwpn> <iidma speed>]\n"
    "                    - Display or set the iiDMA speed of targets.\n";
const char *const DrvUpdateUsage =
    "   -d <full path of driver file>\n"
    "                    - Update the driver from an inf/zip or exe file.\n";
const char *const GetExitCodesUsage =
    "   -ei              - Display all return codes.\n";
const char *const VirtualPortUsage =
    "   -vp <hba instance>|<hba wwpn> list all\n"
    "                    - List all NPIV ports of the port.\n"
    "   -vp <hba instance>|<hba wwpn> list <vport wwpn>\n"
    "                    - List one NPIV port.\n";
const char *const FirmwarePreloadTableUsage =
    "   -u <hba instance>|<hba wwpn> <file name>\n"
    "                    - Update the firmware preload table from a file.\n"
    "   -u <hba instance>|<hba wwpn> save <file name>\n"
    "                    - Save the firmware preload table.\n";
const char *const FirmwareSerdesTableUsage =
    "   -sp <hba instance>|<hba wwpn> <file name>\n"
    "                    - Update the SerDes table from a file.\n"
    "   -sp <hba instance>|<hba wwpn> save <file name>\n"
    "                    - Save the SerDes table.\n";
const char *const PersistentDeviceNamingUsage =
    "   -pl <hba instance>|<hba wwpn> --info\n"
    "                    - Display the persistent device names of the LUNs.\n";
const char *const GetThermalTemperatureUsage =
    "   -tm <hba instance>|<hba wwpn> {<param name>|<param alias> <param value>}\n"
    "                    - Monitor the ASIC temperature (see Table 6).\n";
const char *const GetPersonalityChangeUsage =
    "   -pc <hba instance>|<hba wwpn> --type <mode>\n"
    "                    - Change the adapter personality (fc|0, cna|1).\n";
const char *const GetFirmwareDumpUsage =
    "   -fwdump <hba instance>|<hba wwpn> <file name>\n"
    "                    - Save the firmware dump.\n";
const char *const NVRAMUsage2 =
    "   <param name>     - See column 1 - Table 1.\n"
    "   <param alias>    - See column 2 - Table 1.\n"
    "   <param value>    - See column 3 - Table 1.\n";
const char *const DiagUsage2 =
    "   <param name>     - See column 1 - Table 2.\n"
    "   <param alias>    - See column 2 - Table 2.\n"
    "   <param value>    - See column 3 - Table 2.\n";
const char *const DrvFeatureUsage2 =
    "   <param name>     - See column 1 - Table 3.\n"
    "   <param alias>    - See column 2 - Table 3.\n"
    "   <param value>    - See column 3 - Table 3.\n";
const char *const TargetLinkSpeedUsage2 =
    "   <iidma speed>    - 1, 2, 4, 8, 10, 16, 32 or 64 Gbps.\n";
const char *const TargetBeaconUsage2 =
    "   <beacon mode>    - 0|On: beacon on;\n"
    "                       1|Preset: beacon on, flashing 12 times.\n";
const char *const NVRAMTable =
    "   ================================================================================\n"
    "   Parameter Name               Alias Value         Description\n"
    "   ================================================================================\n"
    "   ConnectionOption             CO    0-3           0 loop, 1 point-to-point,\n"
    "                                                    2 loop preferred,\n"
    "                                                    3 point-to-point preferred\n"
    "   DataRate                     DR    0-6           0 1Gbps, 1 2Gbps, 2 Auto,\n"
    "                                                    3 4Gbps, 4 8Gbps, 5 16Gbps,\n"
    "                                                    6 32Gbps\n"
    "   FrameSize                    FR    512,1024,2048 Frame size in bytes\n"
    "   HardLoopID                   HD    0-125         Hard loop id\n"
    "   ResetDelay                   RD    0-255         Reset delay in seconds\n"
    "   EnableBIOS                   EB    0,1           0 disable, 1 enable\n"
    "   EnableHardLoopID             HL    0,1           0 disable, 1 enable\n"
    "   EnableFCTape                 EF    0,1           0 disable, 1 enable\n"
    "   OperationMode                OM    0,5,6         Interrupt mode\n"
    "   InterruptDelayTimer          ID    0-255         Interrupt delay\n"
    "   ExecutionThrottle            ET    1-65535       Most outstanding commands\n"
    "   LoginReTryCount              LR    0-255         Login retry count\n"
    "   PortDownRetryCount           PD    0-255         Port down retry count\n"
    "   EnableLIPFullLogin           FL    0,1           0 disable, 1 enable\n"
    "   LinkDownTimeOut              LT    0-240         Link down timeout in seconds\n"
    "   EnableTargetReset            TR    0,1           0 disable, 1 enable\n"
    "   MaximumLUNsPerTarget         ML    0,8,16,32,64  LUNs per target\n"
    "                                      128,256\n"
    "   EnableReceiveOutOfOrderFrame EO    0,1           0 disable, 1 enable\n"
    "   ================================================================================\n"
    "                    Table 1: HBA Parameters Settings (NVRAM)\n";
const char *const DiagnosticsTable =
    "   ================================================================================\n"
    "   Parameter Name               Alias Value         Description\n"
    "   ================================================================================\n"
    "   DataPattern                  DP    00-FF         Hex byte, CRPAT, CSPAT or CJTPAT\n"
    "   DataSize                     DS    8-65535       Frame payload in bytes\n"
    "   TestCount                    TC    0-65535       0 until stopped, else passes\n"
    "   TestIncrement                TI    1-65535       Pass increment, below the count\n"
    "   OnError                      OE    0-2           0 ignore, 1 stop, 2 loop on error\n"
    "   LoopbackType                 LT    0-4           Loopback type\n"
    "   ================================================================================\n"
    "                    Table 2: HBA Diagnostics Configuration Settings\n";
const char *const DriverFeatureTable =
    "   ================================================================================\n"
    "   Parameter Name               Alias Value         Description\n"
    "   ================================================================================\n"
    "   PersistentOnly               PO    0,1           Only persistently bound targets\n"
    "   PersistentPlusNew            PN    0,1           Bound targets and any new target\n"
    "   NewOnly                      NO    0,1           Targets with the driver's default\n"
    "   BindWWPN                     BW    0,1           Bind devices by port name\n"
    "   BindPortID                   BP    0,1           Bind devices by port id\n"
    "   ================================================================================\n"
    "                    Table 3: Driver Settings\n";
const char *const StatisticsTable =
    "   ================================================================================\n"
    "   Parameter Name               Alias Value         Description\n"
    "   ================================================================================\n"
    "   AutoPoll                     AP    0,1-256       0 until Enter, else iterations\n"
    "   SetRate                      SR    1,5-300       Polling interval in seconds\n"
    "   LogToFile                    LF    <CSV File>    Write each sample to this file\n"
    "   ================================================================================\n"
    "                    Table 4: HBA Port Statistics Options\n"
    "   ================================================================================\n"
    "   Parameter Name               Alias Value         Description\n"
    "   ================================================================================\n"
    "   AutoPoll                     AP    0,1-256       0 until Enter, else iterations\n"
    "   SetRate                      SR    1,5-300       Polling interval in seconds\n"
    "   ================================================================================\n"
    "                    Table 5: Statistics/Link Status Options\n";
const char *const GetThermalTemperatureTable =
    "   ================================================================================\n"
    "   Parameter Name               Alias Value         Description\n"
    "   ================================================================================\n"
    "   AutoPoll                     AP    0,1-256       0 until Enter, else iterations\n"
    "   SetRate                      SR    5-300         Polling interval in seconds\n"
    "   LogToFile                    LF    <CSV File>    Write each sample to this file\n"
    "   LoAlarm                      LO    0-70          Low alarm threshold (C)\n"
    "   HiAlarm                      HI    70-150        High alarm threshold (C)\n"
    "   ================================================================================\n"
    "                    Table 6: Thermal Temperature Settings\n";

}  // extern "C"
