// The grammar of every verb (see VerbGrammar.h). Rows follow the verb
// tables of the namespaces; a namespace's words and texts are those of its
// class, a verb's descriptions those of its table row.
#include "plugin/runtime/VerbGrammar.h"

#include <strings.h>

#include <cstring>

#include "core/HexDigits.h"

namespace grammar {
namespace {

// A real range may begin at 0, as 0 to 125 does, so 0 could not stand for "none". The reversed
// pair 1, 0 cannot be mistaken for a real range.
constexpr long kNoRange = 1, kNoHigh = 0;  // low > high: no range

// A positional word and an option of a verb.
#define WORD(name, type, words, low, high, required, description, sample) \
  { name, nullptr, nullptr, ValueType::type, words, low, high, required, description, sample }
// The long form is made by joining literals, so name has to be a string literal: "data-rate"
// becomes "--data-rate". The required field is fixed to false, and a non-null long form is what
// FindOption and PositionalCount use to tell an option from a positional word.
#define OPTION(name, shortForm, type, words, low, high, description, sample) \
  { name, "--" name, shortForm, ValueType::type, words, low, high, false, description, sample }
// A text option whose value must be of a form.
#define TEXT_OPTION(name, shortForm, form, description, sample) \
  { name, "--" name, shortForm, ValueType::kString, nullptr, kNoRange, kNoHigh, false, description, sample, form }
// A switch still has words, so WordIndex gives 0 for true and 1 for false, in any letter case.
#define SWITCH(name, shortForm, description) \
  OPTION(name, shortForm, kBool, "true|false", kNoRange, kNoHigh, description, "true")
// Fills two neighbouring fields of a Verb row, the table's address and its length. It needs the
// array itself: with a pointer, sizeof would give a wrong count.
#define PARAMS(array) array, sizeof array / sizeof array[0]
// Fills the same two fields as PARAMS. With a count of 0 the loops over a verb's parameters do not
// run, so the null pointer is not followed.
#define NO_PARAMS nullptr, 0

// The words of a file the verb reads or writes.
const Param kImage[] = {
    WORD("file", kString, nullptr, kNoRange, kNoHigh, true, "the image file to write into the adapter's flash",
         "/tmp/image.bin"),
    WORD("kind", kString, "MBI|BrdCfg|FWPreload|PEPCfg", kNoRange, kNoHigh, true,
         "what the image holds: MBI the whole multiboot image, BrdCfg the board configuration (16 Gb and 32 Gb "
         "families), FWPreload the firmware preload table (8 Gb, 16 Gb and 32 Gb families), PEPCfg the PEP "
         "board configuration (32 Gb families)",
         "MBI"),
};
// The order of the words is part of the table's meaning, because WordIndex returns the position:
// FC is 0 and CNA is 1.
const Param kPersonality[] = {
    WORD("personality", kString, "FC|CNA", kNoRange, kNoHigh, true,
         "FC: a Fibre Channel adapter; CNA: a converged network adapter", "FC"),
};
// The value is free text with neither words nor a range, so WordIndex gives -1 for whatever is
// passed here.
const Param kNvramFile[] = {
    WORD("file", kString, nullptr, kNoRange, kNoHigh, true,
         "the NVRAM data file: a template of the data folder, or a file `-s hbaparams save` wrote",
         "/opt/PelgFcEsxcliPlugin/data/default_nvram71.dat"),
};
// Driver is word 0 and Firmware is word 1. The reset table below numbers Firmware differently, so
// an index has a meaning only together with the parameter it came from.
const Param kStatsKind[] = {
    WORD("kind", kString, "Driver|Firmware", kNoRange, kNoHigh, true,
         "Driver: the driver's counters; Firmware: the firmware's link counters", "Driver"),
};
// Firmware is word 0 here, not 1 as in kStatsKind, and Driver gives -1.
const Param kStatsReset[] = {
    WORD("kind", kString, "Firmware", kNoRange, kNoHigh, true, "the counters to reset: the firmware's", "Firmware"),
};
// The vendor row is written out in full because WORD stops at the sample text, while this row also
// sets the flag that follows the form.
const Param kSfpImage[] = {
    WORD("file", kString, nullptr, kNoRange, kNoHigh, true, "the transceiver firmware image", "/tmp/module.img"),
    // Another vendor is the update's own refusal ("vendor not supported").
    {"vendor", nullptr, nullptr, ValueType::kString, "WTD", kNoRange, kNoHigh, true, "the transceiver's vendor", "WTD",
     nullptr, true},
};
// The position of these rows is the order of the words on the command line: after the port
// identifier comes the file, then the mode.
const Param kSfpSave[] = {
    WORD("file", kString, nullptr, kNoRange, kNoHigh, true, "the file to write", "/tmp/sfp.bin"),
    WORD("mode", kString, "Binary|Text", kNoRange, kNoHigh, true,
         "Binary: the raw transceiver pages; Text: the decoded pages", "Binary"),
};
// Separate from kDumpFile though the shape is the same, since the description and the sample
// belong to the verb that shows them.
const Param kSaveFile[] = {
    WORD("file", kString, nullptr, kNoRange, kNoHigh, true, "the text file to write", "/tmp/hbaparams.txt"),
};
// Makes the dump file the second word of the command, after the port identifier, so
// PositionalCount gives 2 for this verb.
const Param kDumpFile[] = {
    WORD("file", kString, nullptr, kNoRange, kNoHigh, true, "the file the firmware dump is written to",
         "/tmp/fwdump.bin"),
};

// All rows are options, so PositionalCount gives 1 for this verb, the port identifier. FindOption
// compares short forms without regard to case and returns the first match, so a new row needs a
// letter not yet used here in either case. Frame size has both words and a range; the range alone
// would also admit a size such as 1000, which is not among the words.
const Param kHbaParams[] = {
    OPTION("connection-options", "-c", kString, "Loop_Only|Point_To_Point_Only|Loop_Preferred_Otherwise_Point_To_Point",
           kNoRange, kNoHigh,
           "the port's topology; Loop_Only not at a data rate of 16 Gbps and above, nor on 64 Gb ports",
           "Point_To_Point_Only"),
    OPTION("data-rate", "-d", kString, "Auto|1_Gbps|2_Gbps|4_Gbps|8_Gbps|16_Gbps|32_Gbps|64_Gbps", kNoRange, kNoHigh,
           "the link speed: Auto or one of the port's supported speeds (read-only on converged adapters)", "Auto"),
    OPTION("operation-mode", "-m", kString,
           "Interrupt_For_Every_I/O_Completion|Interrupt_When_Interrupt_Delay_Timer_Expires|"
           "Interrupt_When_Interrupt_Delay_Timer_Expires_Or_No_Active_I/O",
           kNoRange, kNoHigh, "when the adapter interrupts the host", "Interrupt_When_Interrupt_Delay_Timer_Expires"),
    OPTION("frame-size", "-z", kInt, "512|1024|2048|2112", 512, 2112,
           "the frame size in bytes (2112 on encryption adapters only)", "2048"),
    OPTION("hard-loop-id", "-l", kInt, nullptr, 0, 125, "the hard loop id (not on converged adapters)", "0"),
    OPTION("loop-reset-delay", "-r", kInt, nullptr, 0, 255, "the loop reset delay in seconds", "5"),
    OPTION("interrupt-delay-timer", "-e", kInt, nullptr, 0, 255,
           "the interrupt delay timer in units of 100 us (0 with Interrupt_For_Every_I/O_Completion)", "2"),
    OPTION("execution-throttle", "-x", kInt, nullptr, 0, 65535,
           "the most commands in flight (8 Gb and older families only)", "64"),
    OPTION("login-retry-count", "-u", kInt, nullptr, 0, 255, "how often a login is retried", "8"),
    OPTION("port-down-retry-count", "-w", kInt, nullptr, 0, 255,
           "how often a command is retried on a port that went down", "30"),
    OPTION("link-down-timeout", "-o", kInt, nullptr, 0, 240, "seconds the link may be down before it fails", "30"),
    OPTION("luns-per-target", "-y", kInt, nullptr, 0, 256, "the LUNs scanned per target", "128"),
    SWITCH("enable-bios", "-b", "the adapter's boot BIOS"),
    SWITCH("enable-hard-loop-id", "-p", "use the hard loop id (not on converged adapters)"),
    SWITCH("enable-fc-tape", "-f", "Fibre Channel tape support"),
    SWITCH("enable-lip-full-login", "-g", "a full login after a loop initialisation (not on converged adapters)"),
    SWITCH("enable-target-reset", "-a", "target resets"),
    SWITCH("enable-lr", "-k", "link resets (not on 4 Gb adapters)"),
    SWITCH("enable-fabric-assigned-wwn", "-n", "a port name assigned by the fabric (16 Gb and newer FC families)"),
    SWITCH("enable-hscm", "-q", "SAN congestion management (32 Gb and 64 Gb families)"),
    SWITCH("virtual-lane", "-j", "virtual lanes (64 Gb family)"),
};

// The words are in capitals here and in small letters in other tables. WordIndex ignores the case,
// so "true" and "TRUE" both give 0. The short forms -b and -c have other meanings in kHbaParams;
// they need to be unique within one verb only.
const Param kBbcr[] = {
    OPTION("bbcr-status", "-b", kBool, "TRUE|FALSE", kNoRange, kNoHigh, "buffer-to-buffer credit recovery on or off",
           "TRUE"),
    OPTION("bbcr-configured", "-c", kInt, nullptr, 0, 15, "the BB_SC_N credit recovery value", "8"),
};

// The reset option has a single word, so WordIndex gives 0 for "reset" and -1 for anything else.
// Both options may be left out, in which case the verb has nothing to change.
const Param kFec[] = {
    OPTION("fec-status", "-f", kBool, "true|false", kNoRange, kNoHigh,
           "forward error correction on or off (16 Gbps ports, or a port whose speed is unknown, of non-mezzanine "
           "adapters)",
           "true"),
    OPTION("reset", "-r", kString, "reset", kNoRange, kNoHigh, "reset the FEC error counters", "reset"),
};

// Six switches shared by both setFile tables for boot settings. They take the short forms -a, -f,
// -d, -e, -c and -g, so a table that includes them has to keep clear of those letters. The macro
// ends without a comma, which the place of use supplies.
#define BOOT_COMMON                                                                                                \
  SWITCH("enable-bfs", "-a", "boot from SAN (the adapter's boot BIOS)"),                                           \
      SWITCH("fabric-assigned-boot-lun", "-f", "a boot LUN assigned by the fabric (16 Gb and newer FC families)"), \
      SWITCH("selectable-boot", "-d", "boot from the selected drives (BIOS mode only)"),                           \
      SWITCH("selective-login", "-e", "log in to the boot targets only (UEFI mode)"),                              \
      SWITCH("selective-lun-login", "-c", "log in to the boot LUNs only (UEFI mode)"),                             \
      SWITCH("world-login", "-g", "log in to every target (UEFI mode)")

// The number is turned into text and joined to the name: DRIVE(4, "-n", ...) gives the name
// "drive-4" and the long form "--drive-4". The description argument is joined to the end of the
// fixed text, so it starts with its own space, or is "" for no addition. IsBootDrive is the form
// the value must have.
#define DRIVE(n, shortForm, description)                                                                        \
  TEXT_OPTION("drive-" #n, shortForm, IsBootDrive,                                                              \
              "boot drive " #n                                                                                  \
              ": the target's port name and the LUN, WWPN-LUN (00:00:00:00:00:00:00:00 clears it)" description, \
              "00:00:00:00:00:00:00:00")
// The argument is spliced into the middle of the sentence, so it has to be a string literal that
// reads on from "the settings", such as "shown are of".
#define BOOT_MODE_OPTION(what)                                                                                   \
  OPTION("boot-mode", "-b", kString, "BIOS|UEFI", kNoRange, kNoHigh,                                             \
         "the boot mode the settings " what " (BIOS when it is left out; UEFI on the 32 Gb and 64 Gb families)", \
         "BIOS")
// The mode is an option here, so the identifier alone is a complete command. The extended get
// takes the mode as a required word instead (kBootModeWord).
const Param kBootConfigGet[] = {BOOT_MODE_OPTION("shown are of")};
// The drives continue the short forms from -j to -q, next to -b for the mode and the six letters
// of BOOT_COMMON. Each drive packs port name and LUN into one value, while kBootConfigExt has a
// separate option for each part.
const Param kBootConfig[] = {
    BOOT_MODE_OPTION("are for"),
    BOOT_COMMON,
    DRIVE(0, "-j", ""),
    DRIVE(1, "-k", ""),
    DRIVE(2, "-l", ""),
    DRIVE(3, "-m", ""),
    DRIVE(4, "-n", " (UEFI mode)"),
    DRIVE(5, "-o", " (UEFI mode)"),
    DRIVE(6, "-p", " (UEFI mode)"),
    DRIVE(7, "-q", " (UEFI mode)"),
};

// Word order gives BIOS 0, UEFI 1 and NVME 2. The option made by BOOT_MODE_OPTION has the same
// name and the same first two indexes, but no NVME, so that word gives -1 there.
const Param kBootModeWord[] = {
    WORD("boot-mode", kString, "BIOS|UEFI|NVME", kNoRange, kNoHigh, true,
         "the boot settings to show: BIOS, UEFI or NVMe boot (UEFI and NVME on the 32 Gb and 64 Gb families)", "BIOS"),
};
// One boot target is described by several options: its entry number, port name and disk number,
// plus the enable switch in NVME mode. Each row is checked by itself, so the table cannot say that
// they belong together; the verb's effect text does. The disk number's upper limit, 65535, is the
// same as the one IsBootDrive puts on a LUN. The short forms -l to -p avoid the letters of
// BOOT_COMMON.
const Param kBootConfigExt[] = {
    WORD("boot-mode", kString, "BIOS|UEFI|NVME", kNoRange, kNoHigh, true,
         "the boot mode the settings are for (UEFI and NVME on the 32 Gb and 64 Gb families)", "BIOS"),
    BOOT_COMMON,
    SWITCH("fc-nvme", "-m", "FC-NVMe boot (NVME mode)"),
    OPTION("boot-target-num", "-n", kInt, nullptr, 0, 7, "the boot target entry to set (0 to 3 in BIOS mode)", "0"),
    TEXT_OPTION("boot-target-wwpn", "-p", IsPortName,
                "the boot target's port name, eight hexadecimal bytes separated by ':' (00:00:00:00:00:00:00:00 "
                "clears the entry)",
                "00:00:00:00:00:00:00:00"),
    OPTION("boot-disk-num", "-o", kInt, nullptr, 0, 65535, "the boot LUN or namespace of that target", "0"),
    SWITCH("boot-target-enable", "-l", "the boot target entry in use (NVME mode)"),
};
// set commits in the boot mode the last setFile staged; a mode word after
// the identifier is taken and changes nothing.
const Param kBootConfigExtSet[] = {
    {"boot-mode", nullptr, nullptr, ValueType::kString, "BIOS|UEFI|NVME", kNoRange, kNoHigh, false,
     "ignored: set commits the boot mode staged", "UEFI", nullptr, false, true},
};
#undef BOOT_COMMON
#undef BOOT_MODE_OPTION
#undef DRIVE

// ON is word 0 and OFF is word 1, so the index is not the state as a truth value: a caller that
// treats a nonzero index as "on" would turn the light the wrong way.
const Param kBeacon[] = {
    WORD("state", kString, "ON|OFF", kNoRange, kNoHigh, true, "the port's beacon light", "ON"),
};
// The two options exclude each other, which a row has no field for; the description of restore is
// where the rule is written. With neither option the verb's effect is nothing.
const Param kScmProfile[] = {
    OPTION("activation", "-a", kString, "Monitor_Only|Conservative|Moderate|Aggressive|Defensive", kNoRange, kNoHigh,
           "activate the congestion management profile of this policy", "Moderate"),
    OPTION("restore", "-r", kString, "Driver_Settings", kNoRange, kNoHigh,
           "go back to the driver's settings (not together with --activation)", "Driver_Settings"),
};
// A positional word although its type is boolean, unlike the rows SWITCH makes: it has no long
// form, so PositionalCount includes it and FindOption passes over it.
const Param kDPort[] = {
    WORD("enable", kBool, "true|false", kNoRange, kNoHigh, true, "the port's diagnostic port mode on or off", "false"),
};

// RequestDiscovery looks this row up by the literal name "target-wwpn" to learn which target to
// probe. If the name changed here alone, the lookup would find nothing, and a ping test would
// start with no target probed.
#define TARGET_WWPN                                                                                  \
  WORD("target-wwpn", kString, nullptr, kNoRange, kNoHigh, true,                                     \
       "the remote port's name, eight hexadecimal bytes separated by ':' (a target the port found)", \
       "50:0a:1d:00:32:00:00:00")
// Two rows in one macro, the count before the stop word. Both are positional, so exchanging them
// would change the order of words on the command line.
#define TEST_COUNT                                                                   \
  WORD("count", kInt, nullptr, 1, 65535, true, "how many times the test runs", "1"), \
      WORD("stop-on-error", kBool, "true|false", kNoRange, kNoHigh, true,            \
           "true stops at the first failure (compared exactly; any other word runs on)", "false")
// The target's name is the third word of this command, after the identifier and the test, but the
// second word with kTargetTest. PositionalWord in VerbDiscovery.cpp therefore counts rows to find
// it and relies on no fixed index.
const Param kCtDiag[] = {
    WORD("test", kString, "CTPing|CTFCTraceRoute", kNoRange, kNoHigh, true,
         "CTPing: a name-server ping; CTFCTraceRoute: the route through the fabric", "CTPing"),
    TARGET_WWPN,
    TEST_COUNT,
};
// Shared by the ping and the echo verbs, so a change here changes the grammar of both. With the
// identifier their PositionalCount is 4: identifier, target name, count and stop word.
const Param kTargetTest[] = {TARGET_WWPN, TEST_COUNT};
#undef TARGET_WWPN
#undef TEST_COUNT

// A number of words has the range from its least to its greatest word.
#define LINK_TEST(maxCount, sizes, maxSize)                                                            \
  WORD("count", kInt, nullptr, 1, maxCount, true, "the test count of each pass", "1"),                 \
      WORD("increment", kInt, nullptr, 1, maxCount, true, "how many passes run", "1"),                 \
      WORD("data-size", kInt, sizes, 8, maxSize, true, "the size of a frame's data in bytes", "8"),    \
      WORD("on-error", kString, "Ignore|Stop|Loop", kNoRange, kNoHigh, true,                               \
           "what a failure does: Ignore runs on, Stop ends the test, Loop repeats it", "Ignore")
// The second row is written out because its name and its long form differ, which OPTION cannot
// express. FindParam finds the positional word as "data-pattern" and the option as
// "custom-pattern", while FindOption finds the option by "--data-pattern" or "-d". Giving both
// rows the same name would hide the second from FindParam, which returns the first match.
#define PATTERN                                                                                                     \
  WORD("data-pattern", kString,                                                                                     \
       "Random|CRPAT|CJTPAT|CSPAT|00000000|01010101|01011010|10100101|10101010|11111111|Custom", kNoRange, kNoHigh, \
       true, "the frames' data (the eight-digit patterns are compared exactly)", "CRPAT"),                          \
  {                                                                                                                 \
    "custom-pattern", "--data-pattern", "-d", ValueType::kString, nullptr, kNoRange, kNoHigh, false,                \
        "the eight characters of the Custom pattern, each other than '-', separated by '-' (1-2-3-4-5-6-7-8, 15 " \
        "in all); given with the data pattern Custom only, which needs it",                                        \
        "1-2-3-4-5-6-7-8"                                                                                          \
  }
// Six positional words and one option: four from LINK_TEST, the loopback type and the data
// pattern. With the identifier PositionalCount gives 7. The greatest size is passed twice, once as
// the last word and once as the upper limit, and the two have to agree.
const Param kLoopback[] = {
    LINK_TEST(65535, "8|16|32|64|128|256|512|1024|2048|4096|8192|16384|32768|65535", 65535),
    WORD("loopback-type", kString, "Internal|External|Internal_10bit|FCoE_Echo", kNoRange, kNoHigh, true,
         "where the frames turn back (Internal_10bit on 4 Gb and 8 Gb adapters, FCoE_Echo on converged adapters)",
         "Internal"),
    PATTERN,
};
// The same test words as kLoopback with tighter limits, a count up to 10000 and sizes up to 128,
// and without a loopback type. PositionalCount is therefore 6.
const Param kRwBuffer[] = {
    LINK_TEST(10000, "8|16|32|64|128", 128),
    PATTERN,
};
#undef LINK_TEST
#undef PATTERN

// The list has 10_Gbps and no Auto, so its indexes are not those of the data-rate option: 8_Gbps
// is 3 here and 4 there, though 16_Gbps happens to be 5 in both. An index from one list must not
// be used with the other.
const Param kIidma[] = {
    WORD("speed", kString, "1_Gbps|2_Gbps|4_Gbps|8_Gbps|10_Gbps|16_Gbps|32_Gbps|64_Gbps", kNoRange, kNoHigh, true,
         "the most the port sends to this target at, up to the port's own speed", "16_Gbps"),
};

// The documents.
// A structure with its message and a list of result structures, with the
// reboot flag of a change that may need one (the _R forms).
#define WITH_DATA(type, field, list, data) type "{Message:string," field ":[" list "{" data "}]}"
// FirstStructure reads these texts, so the punctuation matters. Here it finds the fields Message
// of kind 's', Reboot Required of kind 'b' and the list field of kind 'l'. A space after a comma
// or colon would become part of the next name or type.
#define WITH_DATA_R(type, field, list, data) type "{Message:string,Reboot Required:bool," field ":[" list "{" data "}]}"
// DATA_DOC("BBCRInfo", "BBCR", "BBCRList") gives
// BBCRInfo{Message:string,BBCR:[BBCRList{Data:string}]}.
#define DATA_DOC(type, field, list) WITH_DATA(type, field, list, "Data:string")
// For set verbs whose answer has the same list as their get, with the reboot flag between the
// message and the list.
#define DATA_DOC_R(type, field, list) WITH_DATA_R(type, field, list, "Data:string")
// Goes between the inner braces of WITH_DATA, where FirstStructure skips it by counting brackets.
// A '[', ']', '{' or '}' inside one of these names would upset that count. The get, setFile and
// set verbs share the text, so their documents cannot drift apart.
#define HBA_PARAMS_LIST                                                                                             \
  "Connection Options:string,Data Rate:string,Operation Mode:string,Frame Size:int,"                                \
  "Enable Hard Loop Id:string,Hard Loop Id:int,Loop Reset Delay In Seconds:int,Interrupt Delay Timer In 100us:int," \
  "Execution Throttle:int,Login Retry Count:int,Port Down Retry Count:int,Link Down Timeout In Seconds:int,"        \
  "Luns Per Target:int,Enable LR:string,Enable Host Hba Bios:string,Enable Fc Tape Support:string,"                 \
  "Enable Lip Full Login:string,Enable Target Reset:string,Enable Fabric Assigned WWN:string,Enable HSCM:string,"   \
  "Virtual Lane:string"

// The second argument is the verb that commits the staged values, given as a literal because the
// text is joined at compile time. The staging verb changes nothing on the adapter by itself, so
// the sentence has to name the verb that does.
#define EFFECT_STAGE(what, set)                                                                    \
  "stages " what                                                                                   \
  " in the port's cache file (/opt/PelgFcEsxcliPlugin/tmp); nothing changes on the adapter until " \
  "the next `" set                                                                                 \
  "`, which writes every staged value at once; options not given keep their staged or current "    \
  "value"
// The counterpart of EFFECT_STAGE. The place written to is an argument because it differs: the
// credit recovery settings go into the board configuration, the others into the port's NVRAM.
#define EFFECT_COMMIT_INTO(what, where)                                               \
  "writes the " what " staged by setFile into " where                                \
  " and removes the cache file; they take effect when the host reboots (the answer's " \
  "Reboot Required says whether a reboot is needed)"
// The common case of EFFECT_COMMIT_INTO, used for the HBA parameters and for both kinds of boot
// settings.
#define EFFECT_COMMIT(what) EFFECT_COMMIT_INTO(what, "the port's NVRAM")

// What each verb reads of what discovery finds (Reads).
constexpr Reads kNothing{Targets::kNone}, kMultiboot{Targets::kNone, true}, kListed{Targets::kListed},
    kOneTarget{Targets::kOneProbed}, kPortProbed{Targets::kPortProbed}, kEverything{Targets::kAll};

}  // namespace

// Paths are written with dots, and "" is the root above adapter, port, target and lun. The path is
// the key that joins a row to its verbs: the first column of kVerbs repeats it, and both lookups
// compare it exactly, so a path spelled differently in the two tables would leave the verb outside
// its namespace.
const Namespace kNamespaces[] = {
    {"", "Zendar Fibre Channel adapters", "list of available commands"},
    {"adapter", "use this command to get/set/list Zendar adapters", "List of available commands"},
    {"adapter.info", "use this command to get Zendar Adapter info", "list of available commands"},
    {"adapter.personality", "use this command to get/set Zendar Adapter personality", "List of available commands"},
    {"adapter.flashinfo", "use this command to get Zendar Adapter flash information", "list of available commands"},
    {"port", "use this command to get/set/list Zendar Ports", "list of available commands"},
    {"port.info", "use this command to get Zendar Fibre Channel Port's info", "list of available commands"},
    {"port.stats", "use this command to get Zendar Fibre Chanel Port Statistics", "list of available commands"},
    {"port.dmi", "use this command to get Zendar Fibre Channel Port's SFP DMI info", "List of available commands"},
    {"port.vpd", "use this command to get Zendar Fibre Channel Port's VPD info", "list of available commands"},
    {"port.hbaparams", "use this command to get/set Zendar Fibre Channel Port's HBA parameters",
     "list of available commands"},
    {"port.bbcr", "use this command to get/set Zendar Fibre Channel Port's BBCR info", "list of available commands"},
    {"port.fec", "use this command to get/set Zendar Fibre Channel Port's FEC info", "list of available commands"},
    {"port.bootconfig", "use this command to get/set Zendar Fibre Channel Port's Boot Config info",
     "list of available commands"},
    {"port.bootconfigext", "use this command to get/set Zendar Fibre Channel Port's Boot Config info",
     "list of available commands"},
    {"port.fwdump", "use this command to get Zendar Fibre Channel Port's Firmware Dump info",
     "list of available commands"},
    {"port.beacon", "use this command to get/set Zendar Fibre Channel Port's Beacon info",
     "list of available commands"},
    {"port.scmstats",
     "use this command to get Zendar Fibre Channel Port's Holistic SAN Congestion Mitigation (HSCM) Statistics",
     "list of available commands"},
    {"port.scmchk",
     "use this command to check Zendar Fibre Channel Port's Holistic SAN Congestion Mitigation (HSCM) Status",
     "list of available commands"},
    {"port.scmprofile",
     "use this command to check Zendar Fibre Channel Port's Holistic SAN Congestion Mitigation (HSCM) Profile",
     "list of available commands"},
    {"port.dportdiag", "use this command to get/set/run Diagnostic Port (DPort) on Zendar Fibre Channel Port",
     "list of available commands"},
    {"port.ctdiag", "use this command to run CT diagnostic through Zendar Fibre Channel Port",
     "list of available commands"},
    {"port.fcping", "use this command to run FC Ping diagnostic through Zendar Fibre Channel Port",
     "list of available commands"},
    {"port.fcecho", "use this command to run FC Echo ELS diagnostic through Zendar Fibre Channel Port",
     "list of available commands"},
    {"port.rdp", "use this command to get Read Diagnostic Parameters ELS info through Zendar Fibre Channel Port",
     "list of available commands"},
    {"port.loopback", "use this command to run loopback diagnostic test through Zendar Fibre Channel Port",
     "list of available commands"},
    {"port.rwbuffer", "use this command to run Read/Write Buffer Diagnostic test through Zendar Fibre Channel Port",
     "list of available commands"},
    {"target", "use this command to get/list targets detected by Zendar adapters", "list of available commands"},
    {"target.info", "use this command to get Zendar FC Target info", "list of available commands"},
    {"target.scmstats", "use this command to get Zendar FC Target SCM Statistics", "list of available commands"},
    {"target.scmchk", "use this command to get Zendar FC Target SCM Status", "list of available commands"},
    {"target.iidma", "use this command to get/set Zendar FC Target's Maximum Link Speed", "list of available commands"},
    {"target.stats", "use this command to get Zendar FC Target Link Statistics", "list of available commands"},
    {"lun", "use this command to get/list LUNs detected by Zendar adapters", "list of available commands"},
    {"lun.info", "use this command to get Zendar FC LUN info", "list of available commands"},
};
// Taken from the array's own size, so an added row is counted without a change here.
const size_t kNamespaceCount = sizeof kNamespaces / sizeof kNamespaces[0];

// One row per verb. The reads column decides what RequestDiscovery asks the library for before it
// starts: a verb marked kNothing runs with target discovery switched off, so a verb that comes to
// need targets has to have this column changed too. The document text has to keep to the form
// FirstStructure reads. Where the plug-in's second name for a verb is not the verb plus "cli", the
// third column gives it, as "runcli" for the get of port.rdp. Rows point at literals and at the
// tables above, all of which last as long as the program.
const Verb kVerbs[] = {
    {"adapter", "list", nullptr, "Discover list of Zendar adapters", nullptr, IdKind::kNone, kNothing, NO_PARAMS, nullptr,
     "[AdapterList{Adapters:string}]", "one identifier per adapter, Adapter_<model>_<serial number>", nullptr,
     "Adapters"},
    {"adapter", "update", nullptr, "Update firmware on the Zendar Adapter", nullptr, IdKind::kAdapter, kNothing, PARAMS(kImage),
     "writes the image into the adapter's flash at once; the new image runs after the host reboots (the answer's "
     "Reboot Required says whether a reboot is needed)",
     "FlashUpdate{Reboot Required:bool,Message:string}"},
    {"adapter.info", "get", nullptr, "get Zendar Adapter information", nullptr, IdKind::kAdapter, kMultiboot, NO_PARAMS, nullptr,
     DATA_DOC("AdapterInformation", "General Parameters", "GeneralParametersList"),
     "the adapter's general parameters: manufacturer, model, serial number, PCI ids and bus, chip revision, type, "
     "versions"},
    {"adapter.personality", "get", nullptr, "Get Zendar Adapter Personality", nullptr, IdKind::kAdapter, kNothing, NO_PARAMS,
     nullptr, "AdapterPersonality{Message:string,Personality:string}",
     "whether the adapter runs as a Fibre Channel adapter (FC) or as a converged network adapter (CNA)",
     "Adapter_CX1022_ZSC10E0005"},
    {"adapter.personality", "set", nullptr, "Set Zendar Adapter Personality", nullptr, IdKind::kAdapter, kNothing,
     PARAMS(kPersonality),
     "changes the personality of an adapter whose board lets the user change it; it takes effect when the host "
     "reboots",
     "AdapterPersonality{Reboot Required:bool,Message:string,Personality:string}", nullptr,
     "Adapter_CX1022_ZSC10E0005"},
    {"adapter.flashinfo", "get", nullptr, "get Zendar Adapter information", nullptr, IdKind::kAdapter, kNothing, NO_PARAMS,
     nullptr, DATA_DOC("AdapterFlashInformation", "Flash Info", "FlashInfoList"),
     "the adapter's flash memo block: multiboot image version and build date, the tool that last wrote the flash and "
     "its version, the time of that update and the family firmware version (16 Gb and newer adapters)"},

    {"port", "list", nullptr, "Discover list of Zendar physical ports", nullptr, IdKind::kNone, kNothing, NO_PARAMS, nullptr,
     "[PortList{Ports:string}]", "one identifier per Fibre Channel port, FC_<port WWPN>", nullptr, "Ports"},
    {"port", "updatenvram", nullptr, "Update NVRAM of Zendar physical port", nullptr, IdKind::kPort, kNothing, PARAMS(kNvramFile),
     "writes the file into the port's NVRAM at once; the settings take effect when the host reboots",
     "UpdateNVRAM{Reboot Required:bool,Message:string}"},
    {"port.info", "get", nullptr, "get Zendar Physical Port information", nullptr, IdKind::kPort, kNothing, NO_PARAMS, nullptr,
     DATA_DOC("PortInformation", "PortInfo", "PortInfoList"),
     "the port's model, PCI location and link, names, speeds, state, temperature and the versions in flash and "
     "running"},
    {"port.stats", "get", nullptr, "get Zendar Physical Port Statistics", nullptr, IdKind::kPort, kNothing, PARAMS(kStatsKind),
     nullptr, DATA_DOC("FCStatistics", "FCStats", "FCStatsList"),
     "the driver's counters (errors, I/O, megabytes, loop resets, interrupts) or the firmware's link error counters"},
    {"port.stats", "reset", nullptr, "reset Zendar Physical Port Statistics", nullptr, IdKind::kPort, kNothing,
     PARAMS(kStatsReset), "sets the port's firmware link counters to zero at once",
     "ResetFCStatistics{Message:string}"},
    {"port.dmi", "get", nullptr, "Get Zendar Physical Port SFP DMI information", nullptr, IdKind::kPort, kNothing, NO_PARAMS,
     nullptr, WITH_DATA("DMIInformation", "Dmi Info", "DMIInfoList", "Dmi Data:string"),
     "the decoded pages of the port's transceiver module: media, vendor, diagnostics"},
    {"port.dmi", "getraw", nullptr, "Get Zendar Physical Port SFP DMI information as raw hex data", nullptr,
     IdKind::kPort, kNothing, NO_PARAMS, nullptr,
     WITH_DATA("DMIInformation", "Dmi Info", "DMIInfoList", "Dmi A0Data In Hex:string,Dmi A2Data In Hex:string"),
     "the transceiver module's pages A0 and A2 in hexadecimal"},
    {"port.dmi", "update", nullptr, "Update Zendar Physical Port SFP DMI Firmware", nullptr, IdKind::kPort, kEverything,
     PARAMS(kSfpImage),
     "writes the firmware into the port's transceiver module (64 Gb family, modules whose firmware may be "
     "updated) at once",
     "SFPFirmwareUpdate{Message:string}", nullptr, "FC_21:00:00:1d:7a:64:00:00"},
    {"port.dmi", "save", nullptr, "Save Zendar Physical Port SFP DMI information in a file", nullptr, IdKind::kPort, kNothing,
     PARAMS(kSfpSave), "writes the file (nothing on the adapter changes)", "SaveSFPData{Message:string}"},
    {"port.vpd", "get", nullptr, "get Zendar VPD information", nullptr, IdKind::kPort, kNothing, NO_PARAMS, nullptr,
     WITH_DATA("VPDInformation", "VPD Data", "TagList", "Tag:string,Value:string"),
     "the adapter's vital product data, one tag and value each"},
    {"port.hbaparams", "get", nullptr, "get Zendar HBA Parameters information", nullptr, IdKind::kPort, kNothing, NO_PARAMS,
     nullptr, WITH_DATA("HBAParametersInfo", "HBAParameters", "HBAParametersList", HBA_PARAMS_LIST),
     "the port's HBA parameters (the settings setFile changes) as the adapter holds them"},
    {"port.hbaparams", "setFile", nullptr, "set Zendar HBA Parameters information in a local cache file", nullptr,
     IdKind::kPort, kNothing, PARAMS(kHbaParams), EFFECT_STAGE("the HBA parameters given", "set"),
     WITH_DATA("HBAParametersInfo", "HBAParameters", "HBAParametersList", HBA_PARAMS_LIST)},
    {"port.hbaparams", "set", nullptr, "set Zendar HBA Parameters information", nullptr, IdKind::kPort, kNothing, NO_PARAMS,
     EFFECT_COMMIT("HBA parameters"),
     WITH_DATA_R("HBAParametersInfo", "HBAParameters", "HBAParametersList", HBA_PARAMS_LIST)},
    {"port.hbaparams", "restoreDefaults", nullptr, "Restore default values of Zendar HBA Parameters", nullptr,
     IdKind::kPort, kNothing, NO_PARAMS,
     "writes the port's default HBA parameters into its NVRAM at once; they take effect when the host reboots",
     "RestoreDefaultsInfo{Reboot Required:bool,Message:string}"},
    {"port.hbaparams", "save", nullptr, "save Zendar HBA Parameters information in a text file",
     "Save Zendar HBA Parameters information in a file", IdKind::kPort, kNothing, PARAMS(kSaveFile),
     "writes the port's HBA parameters into the file (nothing on the adapter changes); `-t port updatenvram` "
     "with the file writes them back into the port's NVRAM",
     "HBAParametersSave{Message:string}"},
    {"port.bbcr", "get", nullptr, "get Zendar adapter's Buffer-to-Buffer Credit information", nullptr, IdKind::kPort, kNothing,
     NO_PARAMS, nullptr, DATA_DOC("BBCRInfo", "BBCR", "BBCRList"),
     "buffer-to-buffer credit recovery: its setting, the configured and negotiated BB_SC_N and its state (32 Gb and 64 "
     "Gb families)"},
    {"port.bbcr", "setFile", nullptr, "set Zendar adapter's Buffer-to-Buffer Credit information in a local cache file",
     nullptr, IdKind::kPort, kNothing, PARAMS(kBbcr), EFFECT_STAGE("the credit recovery settings given", "set"),
     DATA_DOC("BBCRInfo", "BBCR", "BBCRList")},
    {"port.bbcr", "set", nullptr, "set Zendar adapter's Buffer-to-Buffer Credit information", nullptr, IdKind::kPort, kNothing,
     NO_PARAMS, EFFECT_COMMIT_INTO("credit recovery settings", "the adapter's board configuration"), DATA_DOC_R("BBCRInfo", "BBCR", "BBCRList")},
    {"port.fec", "get", nullptr, "get Zendar adapter's FEC information", nullptr, IdKind::kPort, kNothing, NO_PARAMS, nullptr,
     WITH_DATA("FECInfo", "FEC", "FECList",
               "FEC_Status:string,Correctable FEC errors:int,Uncorrectable FEC errors:int"),
     "forward error correction: its state and the correctable and uncorrectable error counts (16 Gb and newer FC "
     "families)"},
    {"port.fec", "set", nullptr, "set Zendar adapter's FEC information", nullptr, IdKind::kPort, kNothing, PARAMS(kFec),
     "--fec-status writes the setting into the adapter's board configuration, in effect after the host reboots "
     "(the answer's Reboot Required is true when it changed something); --reset sets the FEC error counters to "
     "zero at once; without an option nothing changes",
     WITH_DATA_R("FECInfo", "FEC", "FECList",
                 "FEC_Status:string,Correctable FEC errors:int,Uncorrectable FEC errors:int")},
    {"port.bootconfig", "get", nullptr, "get Zendar HBA Boot Config information", nullptr, IdKind::kPort, kListed,
     PARAMS(kBootConfigGet), nullptr, DATA_DOC("BootConfigInfo", "BootConfig", "BootConfigList"),
     "the boot settings: the adapter BIOS, selectable boot, the fabric-assigned boot LUN and the boot drives"},
    {"port.bootconfig", "setFile", nullptr, "set Zendar HBA Boot Config information in a local cache file", nullptr,
     IdKind::kPort, kPortProbed, PARAMS(kBootConfig), EFFECT_STAGE("the boot settings given", "set"),
     DATA_DOC("BootConfigInfo", "BootConfig", "BootConfigList")},
    {"port.bootconfig", "set", nullptr, "set Zendar HBA Boot Config information", nullptr, IdKind::kPort, kListed, NO_PARAMS,
     EFFECT_COMMIT("boot settings"), DATA_DOC_R("BootConfigInfo", "BootConfig", "BootConfigList")},
    {"port.bootconfigext", "get", nullptr, "get Zendar HBA Boot Config information", nullptr, IdKind::kPort, kListed,
     PARAMS(kBootModeWord), nullptr, DATA_DOC("BootConfigInfo", "BootConfig", "BootConfigList"),
     "the boot settings of the mode given, with the boot targets of UEFI and NVMe boot"},
    {"port.bootconfigext", "setFile", nullptr, "set Zendar HBA Boot Config information in a local cache file", nullptr,
     IdKind::kPort, kPortProbed, PARAMS(kBootConfigExt),
     EFFECT_STAGE("the boot settings given (a boot target needs all of --boot-target-num, --boot-target-wwpn and "
                  "--boot-disk-num, and --boot-target-enable in NVME mode)",
                  "set"),
     DATA_DOC("BootConfigInfo", "BootConfig", "BootConfigList")},
    {"port.bootconfigext", "set", nullptr, "set Zendar HBA Boot Config information", nullptr, IdKind::kPort, kListed,
     PARAMS(kBootConfigExtSet), EFFECT_COMMIT("boot settings"),
     DATA_DOC_R("BootConfigInfo", "BootConfig", "BootConfigList")},
    {"port.fwdump", "get", nullptr, "get Zendar Firmware Dump information", nullptr, IdKind::kPort, kNothing, PARAMS(kDumpFile),
     nullptr, "FwDumpInfo{Message:string}",
     "nothing but the outcome: the firmware's last dump is written into the file", "FC_21:00:00:1d:7a:64:00:00"},
    {"port.beacon", "get", nullptr, "get Zendar adapter's Beacon information", nullptr, IdKind::kPort, kNothing, NO_PARAMS,
     nullptr, "BeaconInfo{Message:string,Beacon State:string}", "whether the port's beacon light is on"},
    {"port.beacon", "set", nullptr, "set Zendar adapter's Beacon information", nullptr, IdKind::kPort, kNothing, PARAMS(kBeacon),
     "turns the port's beacon light on or off at once", "BeaconInfo{Message:string,Beacon State:string}"},
    {"port.scmstats", "get", nullptr, "get Zendar Physical Port SCM statistics",
     "get Zendar Physical Port SCM information", IdKind::kPort, kNothing, NO_PARAMS, nullptr,
     DATA_DOC("PortHSCMStatistics", "Port HSCM Stats", "PortHSCMStatsList"),
     "the port's congestion management counters (32 Gb and 64 Gb families)"},
    {"port.scmstats", "clear", nullptr, "clear SCM statistics of all targets connected to Zendar Physical Port",
     nullptr, IdKind::kPort, kNothing, NO_PARAMS, "sets the congestion statistics of the port's targets to zero at once",
     "HSCMStatisticsClear{Message:string}"},
    {"port.scmchk", "get", nullptr, "get Zendar Physical Port SAN Congetstion information",
     "get Zendar Physical Port SCM information", IdKind::kPort, kNothing, NO_PARAMS, nullptr,
     DATA_DOC("PortHSCMInformation", "Port HSCM Status", "PortHSCMStatusList"),
     "the port's congestion state and severity and its recent events (32 Gb and 64 Gb families)"},
    {"port.scmprofile", "get", nullptr, "get Zendar Physical Port HSCM Profile information", nullptr, IdKind::kPort, kNothing,
     NO_PARAMS, nullptr, DATA_DOC("PortHSCMProfile", "Congestion Profile", "CongestionProfileList"),
     "the port's congestion management profile: whether it is on, who manages it and its activation policy"},
    {"port.scmprofile", "set", nullptr, "set Zendar Physical Port HSCM Profile information", nullptr, IdKind::kPort, kNothing,
     PARAMS(kScmProfile), "changes the port's congestion management profile at once (without an option: nothing)",
     DATA_DOC("PortHSCMProfile", "Congestion Profile", "CongestionProfileList")},
    {"port.dportdiag", "get", nullptr, "get Zendar adapter port's DPortDiag information", nullptr, IdKind::kPort, kNothing,
     NO_PARAMS, nullptr, "DPortDiagInfo{Message:string,Diagnostics Port Status:bool}",
     "whether the port is in diagnostic port mode (16 Gb and newer FC families)"},
    {"port.dportdiag", "set", nullptr, "set Zendar adapter port's DPortDiag information", nullptr, IdKind::kPort, kNothing,
     PARAMS(kDPort),
     "turns the port's diagnostic port mode on or off; it takes effect when the host reboots where the answer's "
     "Reboot Required says so",
     "DPortDiagInfo{Message:string,Reboot Required:bool,Diagnostics Port Status:bool}"},
    {"port.dportdiag", "run", nullptr, "run DPortDiag on Zendar adapter port", nullptr, IdKind::kPort, kPortProbed, NO_PARAMS,
     "runs the diagnostic port test on a port in diagnostic port mode; the link is tested, nothing is kept",
     DATA_DOC("DPortDiagInfo", "DPortDiagResult", "DPortDiagResultList"),
     "the test's start and stop time and the value, status and result of each stage (port, electrical and optical "
     "loopback, link traffic)"},
    {"port.ctdiag", "run", "runcli", "run CTDiag test on Zendar adapter port", "run CTDiag Test on Zendar adapter port",
     IdKind::kPort, kOneTarget, PARAMS(kCtDiag), "sends the test's frames at once; nothing is kept",
     "CTDiagResult{Diagnostic Test:string,Test Result:string}", "the test run and its result", nullptr,
     "Test Result"},
    {"port.fcping", "run", "runcli", "run FCPing test on Zendar adapter port", "run FCPing Test on Zendar adapter port",
     IdKind::kPort, kOneTarget, PARAMS(kTargetTest), "sends the test's frames at once; nothing is kept",
     "FCPingResult{Diagnostic Test:string,Test Result:string}", "the test run and its result", nullptr,
     "Test Result"},
    {"port.fcecho", "run", "runcli", "run FCEcho test on Zendar adapter port", "run FCEcho Test on Zendar adapter port",
     IdKind::kPort, kListed, PARAMS(kTargetTest), "sends the test's frames at once; nothing is kept",
     WITH_DATA("FCEchoResult", "FCEchoTestResults", "FCEchoTestResultList",
               "Destination WWN:string,Ping Sequence Number:int,Frame Sent:int,Frame Received:int,"
               "Response Length:int,Response Time:string,Echo Status:string"),
     "each echo: destination, sequence number, frames sent and received, response length and time, status"},
    {"port.rdp", "get", "runcli", "Read Diagnostic Parameters on Zendar adapter port", nullptr, IdKind::kPort, kNothing,
     NO_PARAMS, nullptr,
     WITH_DATA("RDPInformation", "Read Diagnostics Parameters Data", "RDPDataList", "RDPInfo:string"),
     "the port's read diagnostic parameters: link service, transceiver, port speed and link error descriptors"},
    {"port.loopback", "run", "runcli", "run Loopback test on Zendar adapter port",
     "run Loopback Test on Zendar adapter port", IdKind::kPort, kNothing, PARAMS(kLoopback),
     "runs the test at once; nothing is kept",
     WITH_DATA("LoopbackTestInfo", "LoopbackTestResult", "LoopbackTestResultList",
               "Test Status:string,Crc Error:int,Disparity Error:int,Frame Length Error:int,Test Iteration:int,"
               "Success Count:int,Failure Count:int"),
     "the test's status, its error counts, iterations, successes and failures"},
    {"port.rwbuffer", "run", "runcli", "run Read Write Buffer test on Zendar adapter port",
     "run Read Write Buffer Test on Zendar adapter port", IdKind::kPort, kPortProbed, PARAMS(kRwBuffer),
     "runs the test at once; nothing is kept",
     WITH_DATA("RWBufferTestInfo", "RWBufferTestResult", "RWBufferTestResultList",
               "Test Status:string,Port ID:string,Data Miscompare:int,Link Failure:int,Loss Of Sync:int,"
               "Loss Of Signal:int,Invalid CRC:int,Test Iteration:int,Success Count:int,Failure Count:int"),
     "the test's status, its error counts, iterations, successes and failures"},

    {"target", "list", nullptr, "Discover list of Zendar FC Targets", nullptr, IdKind::kNone, kListed, NO_PARAMS, nullptr,
     "[TargetList{Targets:string}]", "one identifier per target of each port, FC_<port WWPN>_Target_<target WWPN>",
     nullptr, "Targets"},
    {"target.info", "get", nullptr, "get Zendar FC Target information", nullptr, IdKind::kTarget, kOneTarget, NO_PARAMS, nullptr,
     DATA_DOC("TargetInformation", "TargetInfo", "TargetInfoList"),
     "the target's names, port id and number, its INQUIRY data, type, serial number and LUN count"},
    {"target.scmstats", "get", nullptr, "get Zendar FC Target information", nullptr, IdKind::kTarget, kOneTarget, NO_PARAMS,
     nullptr, DATA_DOC("TargetHSCMStatistics", "Target HSCM Stats", "TargetHSCMStatsList"),
     "the congestion counters of the target (32 Gb and 64 Gb families)"},
    {"target.scmchk", "get", nullptr, "get Zendar FC Target information", nullptr, IdKind::kTarget, kOneTarget, NO_PARAMS, nullptr,
     DATA_DOC("TargetHSCMInformation", "Target HSCM Status", "TargetHSCMStatusList"),
     "the congestion state of the target (32 Gb and 64 Gb families)"},
    {"target.iidma", "get", nullptr, "get Zendar FC Target IIDMA Speed", nullptr, IdKind::kTarget, kOneTarget, NO_PARAMS, nullptr,
     DATA_DOC("TargetIIDMAInformation", "Target IIDMA Info", "TargetIIDMAInfoList"),
     "the most the port sends to the target at"},
    {"target.iidma", "set", nullptr, "set Zendar FC Target IIDMA Speed", nullptr, IdKind::kTarget, kOneTarget, PARAMS(kIidma),
     "sets the speed the port uses towards the target at once",
     DATA_DOC("TargetIIDMAInformation", "Target IIDMA Info", "TargetIIDMAInfoList")},
    {"target.stats", "get", nullptr, "get Zendar FC Target information", nullptr, IdKind::kTarget, kOneTarget, NO_PARAMS, nullptr,
     DATA_DOC("TargetStatistics", "Target Stats", "TargetStatsList"), "the target's link error counters"},

    {"lun", "list", nullptr, "Discover list of Zendar FC LUNs", nullptr, IdKind::kNone, kEverything, NO_PARAMS, nullptr,
     "[LunList{LUNs/Namespaces:string}]",
     "one identifier per LUN or namespace of each target, <target identifier>_LUN_<n> or _NSID_<n>", nullptr,
     "LUNs/Namespaces"},
    {"lun.info", "get", nullptr, "get Zendar FC LUN information", nullptr, IdKind::kLun, kOneTarget, NO_PARAMS, nullptr,
     DATA_DOC("LunInformation", "LunInfo", "LunInfoList"),
     "the LUN's INQUIRY data, number, size and worldwide unique id"},
};
// Like kNamespaceCount, it follows the table by itself when a row is added or removed.
const size_t kVerbCount = sizeof kVerbs / sizeof kVerbs[0];

// The path is compared with its case, so "Port" finds nothing although FindVerb accepts a verb in
// any case. The pointer returned leads into the static table: it stays valid and is not to be
// freed. The path must not be null, since strcmp reads it.
const Namespace *FindNamespace(const char *path) {
  // A linear search that takes the first match; "" is an ordinary key here and finds the root row.
  for (const Namespace &n : kNamespaces)
    if (strcmp(n.path, path) == 0) return &n;
  // Null means that the path names no namespace, so the caller has to test the result before using
  // it.
  return nullptr;
}

// Finds a verb by its own name or by its "cli" twin, and returns the same row for both: "list" and
// "listcli" under "port" give one row. The result does not tell which of the two was written, so a
// caller that needs to know has to compare the word itself.
const Verb *FindVerb(const char *path, const char *verb) {
  // The name and the twin of one row are both tried before the next row, so a twin of an earlier
  // row would win over the plain name of a later one with the same path. No two rows of the table
  // clash that way now.
  for (const Verb &v : kVerbs) {
    // Verb names such as "get" repeat from namespace to namespace, so the path has to match before
    // the verb means anything.
    if (strcmp(v.path, path) != 0) continue;
    // The whole word has to match, which keeps "set" and "setFile" apart though one begins with
    // the other.
    if (strcasecmp(v.verb, verb) == 0) return &v;
    // The length of the plain name is where the "cli" ending has to begin: 4 for "list".
    const size_t n = strlen(v.verb);
    // A twin given in the row replaces the usual one instead of adding to it: for port.rdp
    // "runcli" finds the get row and "getcli" finds nothing. Otherwise the word is the verb's name
    // followed by "cli". The order of the two tests matters: once the first n characters agree,
    // the word has at least n characters, so verb + n still lies inside it.
    const bool twin = v.cliVerb ? strcasecmp(v.cliVerb, verb) == 0
                                : strncasecmp(v.verb, verb, n) == 0 && strcasecmp(verb + n, "cli") == 0;
    // The row is returned for the twin too, so parameters, reads and document are the same for
    // both names.
    if (twin) return &v;
  }
  // Reached when the path is unknown as well as when the namespace lacks the verb; the caller
  // cannot tell the two apart from the result.
  return nullptr;
}

// FindVerb for callers that want a row in any case: the reference returned can be used without a
// test for null. Such a caller sees an unknown verb as a row with empty texts.
const Verb &VerbOf(const char *path, const char *verb) {
  // The row for "not found". It has no identifier and no parameters, so PositionalCount gives 0
  // and FindParam and FindOption give null, and its empty document makes FirstStructure return
  // false. Its reads ask for all targets. It is static because a reference to it leaves the
  // function.
  static constexpr Verb kNoWords = {"", "", nullptr, "", nullptr, IdKind::kNone, {Targets::kAll}, nullptr, 0,
                                    nullptr, ""};
  // The lookup rules are those of FindVerb, so a "cli" twin gives the real row here too.
  const Verb *v = FindVerb(path, verb);
  // Both branches name objects that outlive the call, so the reference does not dangle.
  return v ? *v : kNoWords;
}

// The most words the verb takes by position, not the fewest: optional ones count as well. The set
// of port.bootconfigext gives 2, the identifier and its optional mode, though the identifier alone
// is enough. For the CT test it is 1 + 4 = 5.
size_t PositionalCount(const Verb &verb) {
  // The identifier is not a row of the parameter table, so it is added here. PositionalWord in
  // VerbDiscovery.cpp starts its index in the same way, and the two have to agree.
  size_t n = verb.id == IdKind::kNone ? 0 : 1;
  // A row without a long form is a positional word; options may stand in the same table and are
  // passed over.
  for (size_t i = 0; i < verb.paramCount; ++i)
    if (!verb.params[i].longForm) ++n;
  // For a list verb, which has neither identifier nor parameters, the result is 0.
  return n;
}

// Reads eight bytes separated by ':', each of one or two hexadecimal digits, so
// "5:a:1d:0:32:0:0:0" is the same name as "05:0a:1d:00:32:00:00:00". This is looser than
// IdentifierName in VerbDiscovery.cpp, which wants two lower-case digits each. The bytes are
// stored in the order written. When out is not null it needs room for eight bytes.
bool ReadPortName(const std::string &text, unsigned char out[8]) {
  // HexDigitValue gives a negative number for a character that is no digit, and the loop below
  // relies on that to find the end of a byte.
  auto hex = [](char c) { return hbacore::HexDigitValue(c); };
  // The bytes are gathered here first, so a name that turns out wrong at its last byte leaves the
  // caller's buffer as it was.
  unsigned char b[8];
  // The position moves forward through the whole text and is not reset between bytes; at the end
  // it shows whether anything was left over.
  size_t at = 0;
  // Exactly eight rounds: a text with fewer bytes fails inside the loop at a missing ':', one with
  // more fails at the length test after it.
  for (int i = 0; i < 8; ++i) {
    // The first byte has no separator in front. The length is tested before the character is read,
    // and the increment steps over the ':' in the same expression, so the digits of the next byte
    // begin at the new position.
    if (i > 0 && (at >= text.size() || text[at++] != ':')) return false;
    // Both start again for each byte; the number of digits is kept apart from the value because
    // "0" and no digit at all would both leave 0.
    int value = 0, digits = 0;
    // Up to three digits are taken, one more than allowed, so that an overlong byte shows in the
    // count. For "1d" the value goes from 1 to 1 * 16 + 13 = 29. Three digits give at most 4095,
    // so the int cannot overflow.
    for (; at < text.size() && digits < 3 && hex(text[at]) >= 0; ++at, ++digits) value = value * 16 + hex(text[at]);
    // No digit means an empty byte, as in "50::1d", or a character that is not hexadecimal. Three
    // digits mean the byte is too long.
    if (digits == 0 || digits > 2) return false;
    // At most two digits got this far, so the value is 255 or less and the cast loses nothing.
    b[i] = static_cast<unsigned char>(value);
  }
  // The whole text has to be used up: a ninth byte, a trailing space or a "-12" after the name
  // makes it no port name. IsBootDrive therefore cuts its LUN off before it calls this.
  if (at != text.size()) return false;
  // A null out asks for the check alone, which is how the two form functions below call it.
  if (out) memcpy(out, b, sizeof b);
  // The value of the name plays no part in the result: eight zero bytes are a valid name, and the
  // boot options use it to clear an entry.
  return true;
}

// Gives the check the one-argument shape that the form field of a text option holds, as for
// boot-target-wwpn.
bool IsPortName(const std::string &text) { return ReadPortName(text, nullptr); }

// Accepts a port name by itself or a port name, '-' and a LUN, such as
// "50:0a:1d:00:32:00:00:00-12". It only checks the form; the name and the LUN are not handed back.
bool IsBootDrive(const std::string &text) {
  // A port name contains no '-', so the first one found is where the LUN begins.
  const size_t dash = text.find('-');
  // Without a '-' the position is npos, and substr then gives the whole text, so this one call
  // covers both forms.
  if (!ReadPortName(text.substr(0, dash), nullptr)) return false;
  // A name without a LUN is accepted, which the all-zero name that clears a drive needs. Returning
  // here also keeps dash + 1 below from being worked out from npos, where it would wrap to 0.
  if (dash == std::string::npos) return true;
  // A whole decimal LUN up to 65535.
  const std::string lun = text.substr(dash + 1);
  // A '-' with nothing after it is refused. Without this test the loop would not run and the value
  // would pass as LUN 0.
  if (lun.empty()) return false;
  // An unsigned long has at least 32 bits, far more than the loop needs before its limit test ends
  // it.
  unsigned long n = 0;
  // Each character is tested and added in the same pass, so no separate number parser with its own
  // rules for signs and spaces is involved.
  for (char c : lun) {
    // Digits alone are allowed: a sign, a space, a hexadecimal prefix or a second '-' ends the
    // check with false.
    if (c < '0' || c > '9') return false;
    // For "12" the value is 1 and then 1 * 10 + 2 = 12. Leading zeros change nothing, so "0012" is
    // accepted as well.
    n = n * 10 + static_cast<unsigned long>(c - '0');
    // Tested after each digit, not at the end. The value is at most 65535 before the next step, so
    // it cannot pass 655359 and a very long number cannot overflow. "65535" passes; "65536" stops
    // at its last digit.
    if (n > 0xFFFF) return false;
  }
  // By now the LUN has at least one digit and lies between 0 and 65535.
  return true;
}

// Takes apart the document text of a Verb row: the name of the outer structure, its fields in
// order, and whether the answer is a list. "FlashUpdate{Reboot Required:bool,Message:string}"
// gives the type FlashUpdate, the kinds 'b' and 's', and list false. The three result pointers
// must not be null. On false they may already hold part of a result, so they are to be used after
// true only.
bool FirstStructure(const char *output, std::string *type, std::vector<DocumentField> *fields, bool *list) {
  // The text is read in place and not changed; s moves along it up to the terminating zero.
  const char *s = output;
  *list = *s == '[';
  // Steps over the '[' of a list document, so that the type's name is PortList and not
  // "[PortList".
  if (*list) ++s;
  // The first '{' ends the type's name; everything before it, spaces included, belongs to the
  // name.
  const char *open = strchr(s, '{');
  // Refuses a text without a structure and one without a name in front of the '{'. The empty
  // document of the row VerbOf returns for an unknown verb ends here.
  if (!open || open == s) return false;
  // Copies the characters from s up to, but not including, the '{'.
  type->assign(s, open);
  // The caller may pass a vector that was used before; without this its old fields would stay in
  // front of the new ones.
  fields->clear();
  // Each round reads one field and its comma. The loop ends at the structure's own '}' or at the
  // end of the text, and the last line tells the two apart. "T{}" gives no fields and succeeds.
  for (s = open + 1; *s && *s != '}';) {
    // A field's name runs up to the next ':', so it may hold spaces and slashes, as in
    // "LUNs/Namespaces", but no colon.
    const char *colon = strchr(s, ':');
    // Text is left but no field can be read from it, so the document is not well formed.
    if (!colon) return false;
    // The kind 's' is a first value that both branches below replace: with 'l' for a list, or with
    // the first letter of the type.
    DocumentField f{std::string(s, colon), 's'};
    // From here s stands on the first character of the type, which decides between a nested list
    // and a plain value.
    s = colon + 1;
    // A list's own fields contain commas, colons and braces too, so it has to be skipped as a
    // whole; otherwise its inner '}' would be taken for the end of the outer structure.
    if (*s == '[') {
      // The letter 'l' is not the first letter of a plain type, so the four kinds stay distinct.
      f.kind = 'l';
      // Walks to the bracket that closes the list. In "[BBCRList{Data:string}]" the depth goes 1
      // at '[', 2 at '{', 1 at '}' and 0 at ']', where the loop stops with s on that ']'.
      for (int depth = 0; *s; ++s) {
        // Square and curly brackets share one counter. Their kinds are not matched against each
        // other, only their number.
        if (*s == '[' || *s == '{') ++depth;
        // The depth is lowered only for a closing bracket, because && does not evaluate its right
        // side otherwise.
        if ((*s == ']' || *s == '}') && --depth == 0) break;
      }
      // Steps past the closing bracket. If the text ended first, s has to stay on the terminating
      // zero, and the function then returns false.
      if (*s) ++s;
    } else {
      // Finds the ',' or '}' after the type. If neither comes, strcspn stops at the end of the
      // text, so end is always a valid position.
      const char *end = s + strcspn(s, ",}");
      // Compared as a whole word, so "integer" or " int" with a space in front does not pass as
      // "int".
      const std::string t(s, end);
      // A type unknown here makes the whole document fail, so a new type in the table has to be
      // added at this test. Its first letter then has to differ from 's', 'b', 'i' and 'l'.
      if (t != "string" && t != "bool" && t != "int") return false;
      // Gives 's' for string, 'b' for bool and 'i' for int.
      f.kind = t[0];
      // Left on the ',' or '}' itself: the comma is skipped below, and the brace ends the loop.
      s = end;
    }
    // Added in the order of the text, so the fields can be gone through in the order in which the
    // document shows them.
    fields->push_back(f);
    // The '}' is left alone, because the loop's condition has to see it.
    if (*s == ',') ++s;
  }
  // False when the text ended before the outer structure was closed. What follows the '}' is not
  // looked at, so the ']' of a list document is neither needed nor checked.
  return *s == '}';
}

// Searches positional words and options alike, by the name without dashes and with its case:
// "data-rate", not "--data-rate". FindOption is the search for what the user typed. The pointer
// leads into the verb's static table.
const Param *FindParam(const Verb &verb, const char *name) {
  // The first row with the name wins, so names have to be unique within one verb.
  for (size_t i = 0; i < verb.paramCount; ++i)
    if (strcmp(verb.params[i].name, name) == 0) return &verb.params[i];
  // Also the result for a verb without parameters, where the loop does not run.
  return nullptr;
}

// The position of a value in the parameter's list of words, without regard to case, or -1. In
// "BIOS|UEFI|NVME" the value "uefi" gives 1. Callers depend on the order, so putting a new word in
// the middle of a list moves the indexes of those after it.
int WordIndex(const Param &param, const std::string &value) {
  // Changes the letters A to Z alone, so the comparison does not depend on the locale, and a
  // character with a negative value goes through unchanged.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // A parameter without words has nothing to match, and strchr below must not get a null pointer.
  // An empty value is refused at once, so it could not match even an empty word.
  if (!param.words || value.empty()) return -1;
  // Counts the words passed over, starting at 0, in step with the position at.
  int index = 0;
  // There is no condition here because the last word has no '|' after it; the loop is left from
  // inside, after that word has been compared.
  for (const char *at = param.words;; ++index) {
    // Null marks the last word of the list.
    const char *end = strchr(at, '|');
    // The length of this word alone. The words are not terminated one by one, so the comparison
    // has to be limited to it.
    const size_t n = end ? static_cast<size_t>(end - at) : strlen(at);
    // Equal lengths come first: "8" does not match "8192", nor the reverse, and the index into
    // value below stays within the value.
    bool same = n == value.size();
    // Stops at the first pair of characters that differ.
    for (size_t i = 0; same && i < n; ++i) same = lower(at[i]) == lower(value[i]);
    // The first equal word wins.
    if (same) return index;
    // The last word has been compared without success.
    if (!end) return -1;
    // Moves to the character after the '|', where the next word begins.
    at = end + 1;
  }
}

// The same for a parameter given by its name. The verb's own row is used, which matters where two
// verbs have the same parameter with different words, as "kind" has for the get and the reset of
// port.stats.
int WordIndex(const Verb &verb, const char *name, const std::string &value) {
  const Param *p = FindParam(verb, name);
  // An unknown name gives -1, as an unknown word does, so a misspelt parameter name looks to the
  // caller like a wrong value.
  return p ? WordIndex(*p, value) : -1;
}

// The reverse of WordIndex, giving the word in the table's spelling: "uefi" has the index 1, and
// index 1 gives "UEFI". An index past the end gives "". So does the -1 of WordIndex, which becomes
// a very large index when converted to size_t.
std::string WordAt(const Param &param, size_t index) {
  // A parameter without words is treated as an empty list, so the code below needs no special case
  // for it.
  const char *at = param.words ? param.words : "";
  // Steps over one word for each count, and stops early when the list runs out, so a very large
  // index costs no more than the length of the list.
  for (; index > 0 && at; --index) {
    // Null when no further word follows; it ends the loop and is tested below.
    at = strchr(at, '|');
    // The new position is the first character of the next word, not the separator.
    if (at) ++at;
  }
  // The index was greater than that of the last word. A std::string must not be made from a null
  // pointer, so this test has to come first.
  if (!at) return "";
  // A word in the middle ends at the next '|', the last one at the end of the list.
  const char *end = strchr(at, '|');
  // The first form copies up to the separator, the second copies the rest of the text.
  return end ? std::string(at, end) : std::string(at);
}

// Writes the list of words for a reader: "ON|OFF" with the separator ", " gives "ON, OFF". The
// separator stands between words and is not added at either end. A parameter without words gives
// "".
std::string JoinedWords(const Param &param, const char *separator) {
  std::string joined;
  // A null list is replaced by an empty one, for which the loop ends at once.
  for (const char *at = param.words ? param.words : ""; *at; ++at) {
    // Each '|' counts as a separator; there is no way to write one inside a word, so no word of a
    // table may contain it.
    if (*at == '|')
      joined += separator;
    else
      joined += *at;
  }
  // Letter case and order are those of the table, so the text shows the words as the grammar
  // spells them.
  return joined;
}

// Finds the option that a word of the command line names, dashes included: "--data-rate",
// "--DATA-RATE", "-d" and "-D" all give the same row. The word has to be the option alone; with a
// value joined to it, as in "--data-rate=Auto", it matches nothing.
const Param *FindOption(const Verb &verb, const char *word) {
  // The table is searched in order, so if two options of one verb shared a short form, the later
  // one could be reached by its long form only.
  for (size_t i = 0; i < verb.paramCount; ++i) {
    // Positional words stand in the same table and are sorted out by the test below.
    const Param &p = verb.params[i];
    // The long form is tested for null first because positional rows have neither form, and
    // strcasecmp must not get a null pointer. The short form is not tested, so a row with a long
    // form has to have a short one as well.
    if (p.longForm && (strcasecmp(p.longForm, word) == 0 || strcasecmp(p.shortForm, word) == 0)) return &p;
  }
  // The word is no option of this verb; the same word may well be an option of another.
  return nullptr;
}

}  // namespace grammar
