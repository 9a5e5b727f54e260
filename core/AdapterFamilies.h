// The table of adapter families: one row per PCI device id of the maker's
// chips, with everything that follows from the id alone (chip family code,
// speed class, function type, model name, which update flow and which
// capability lists take it), and the boards told apart by their subsystem ids
// as well. Every family predicate and model name of the library and the
// plug-in reads these rows; adding a family is adding its rows here (and its
// adapters to the stand-in's fleet).
#pragma once

#include <cstddef>
#include <cstdint>

// One bit per question that a list of device ids answers.
enum AdapterFamilyFact : uint64_t {
  kFactApiFamily = 1ull << 0,          // the API's own family code is the row's family (else 12)
  kFactApi8Gb = 1ull << 1,             // the API's 8 Gb test
  kFact8Gb = 1ull << 2,                // the 8 Gb speed class
  kFact16Gb = 1ull << 3,               // the 16 Gb speed class
  kFact32Gb = 1ull << 4,               // the 32 Gb speed class
  kFact64Gb = 1ull << 5,               // the 64 Gb speed class
  kFactCna = 1ull << 6,                // a converged adapter's storage function
  kFactCnaModel = 1ull << 7,           // the plug-in's converged-adapter model test
  kFactOrviaChip = 1ull << 8,          // the Orvia chip's FC and FCoE functions
  kFactOrviaCnaFunction = 1ull << 9,   // the Orvia chip's FCoE function (plug-in)
  kFactSarnickChip = 1ull << 10,       // the Sarnick chip
  kFactSarnickModel = 1ull << 11,      // the plug-in's Sarnick model test
  kFactVarekModel = 1ull << 12,        // the plug-in's Varek model test
  kFactDovoModel = 1ull << 13,         // the plug-in's Dovo model test
  kFactFcoeCna = 1ull << 14,           // an FCoE converged adapter
  kFactOpenPowerSarnick = 1ull << 15,  // the Sarnick variant of OpenPower hosts
  kFactVcx2431 = 1ull << 16,           // the 2431 chip (no flash update of its own)
  kFactPciExpress = 1ull << 17,        // a PCI Express adapter
  kFactVarek16Boards = 1ull << 18,     // Varek ids with 16 Gb boards among their subsystem ids
  kFactVarek16QuadBoards = 1ull << 19, // Varek ids with 16 Gb four-port boards as well
  kFactVarek32 = 1ull << 20,           // Varek ids that are 32 Gb unless a 16 Gb board
  kFactQos = 1ull << 21,               // virtual-port quality of service
  kFactVarekBootSlots = 1ull << 22,    // boot-code versions in the Varek image slots
  kFactDovoBootSlots = 1ull << 23,     // boot-code versions in the component-version slots
  kFactCardWildcardBrenlow = 1ull << 24,  // card-type entries take 0xFFFF as any subsystem id
  kFactCardWildcardK9T = 1ull << 25,      // the same for the K9T chip
  kFactNo1MBOptionRom = 1ull << 26,    // no 1 MB option-ROM update
  kFactZdfuBrenlow = 1ull << 27,       // the converged update engine's chip groups
  kFactZdfuK9T = 1ull << 28,
  kFactZdfuOrvia = 1ull << 29,
  kFactZdfuTamra = 1ull << 30,
  kFactZdfuFc = 1ull << 31,            // the engine's FC function
};

// Chip family codes of the rows (the numbering is part of the interface).
enum AdapterFamilyCode : int8_t {
  kFamilyNone = 12,          // every id without a family of its own
  kFamilyLumenfly2Gb = 6,    // 6..7
  kFamilyLumenfly4Gb = 8,    // 8..9
  kFamilyConverged4Gb = 13,
  kFamilyBrenlowNic = 14,
  kFamilyBrenlowFc = 15,
  kFamilyK9TNic = 16,
  kFamilyK9TFc = 17,
  kFamilyK9TPartition = 19,  // 16..19: K9T
  kFamilyOrviaNic = 20,
  kFamilyOrviaFcoe = 21,
  kFamilyOrviaPartition = 23,  // 20..23: the Orvia converged functions
  kFamilyOrviaFc = 24,
  kFamilyVarek = 25,
  kFamilyTamra = 26,
  kFamilyDovo = 27,
};

// Board facts: the questions answered by device and subsystem ids together.
enum AdapterBoardFact : uint32_t {
  kBoardDovoListed = 1u << 0,      // Dovo boards of the plug-in's list (any subsystem vendor)
  kBoardEncryption = 1u << 1,      // boards with encryption in flight
  kBoardOrviaMezz = 1u << 2,
  kBoardZebrin = 1u << 3,
  kBoardSarnick32GMezz = 1u << 4,
  kBoardSarnick16GMezz = 1u << 5,
  kBoardHestrin = 1u << 6,
  kBoardSarnick16G = 1u << 7,      // Sarnick boards that run at 16 Gb
};

// One trait for each question the code asks of a chip family code (what a
// comparison of the code with a number decided before); a family's row in
// kFamilies (AdapterFamilies.cpp) lists the traits it has.
enum AdapterFamilyTrait : uint16_t {
  // -- generations and ports
  kTrait4GbOrNewer,  // the 4 Gb generation and newer (not the 1 and 2 Gb chips): link wording, port pairs
  kTrait8GbOrNewer,  // the 8 Gb generation and newer: multiboot, BIOS defaults, flash tables, no inbox driver update
  kTraitVpd,  // a VPD the port's serial number and keywords come from
  kTraitVirtualPortSlots,  // the adapter list entry holds virtual port slots
  kTrait8GbClass,  // a chip of the 8 Gb class (the host's 8 Gb and QoS test)
  kTrait16GbClass,  // a chip of the 16 Gb class and up (the host's 16 Gb test)
  kTrait64GbPorts,  // ports that may run at 64 Gb (the driver's speed byte tells)
  kTraitMezzFirstFeatureTable,  // its 8 Gb mezzanine boards take the first feature table
  kTraitSpeedOf16GbBoards,  // its 16 Gb boards run at 16 Gb whatever the family's speed
  kTraitLongRange,  // long-range (LR) optics
  kTraitExtendedBbCredit,  // the extended BB credit option
  // -- features the library reports (CheckFeatureSupport and the adapter list)
  kTraitFeaturePersonality,
  kTraitFeatureDiagnostics,  // D-Port, FC ping and BB credit recovery
  kTraitFeatureFec,  // RDP and FEC
  kTraitFeatureCongestion,  // congestion management and I/O throttling
  kTraitFeatureVirtualLane,
  kTraitListedFcPing,  // FC ping counted on the host's adapter list
  kTraitLockdown,  // firmware lockdown modes
  kTraitSecurePorts,  // remote and secure port information
  kTraitFwPrivateStats,  // the firmware's private statistics of the fabric names
  // -- flash: image status and active regions
  kTraitActiveRegions,  // the active image set and component copies are asked of the adapter
  kTraitAuxImageStatus,  // auxiliary image status: each component's current copy, read and switched alone
  kTraitConvergedBootCode,  // the boot code lies in the converged region (0xA2)
  kTraitComponentVersions,  // the components' versions lie in their regions (compared and kept one by one)
  kTraitSecuredUpdate,  // the layout table tells a secured flash update
  kTraitFcBoardConfigPreserve,  // an update keeps the FC board configuration's own data
  // -- flash: components and versions
  kTraitMpiFirmware,  // the MPI firmware component
  kTraitPep,  // the PEP firmware, SoftROM and board configuration components
  kTraitPreloadShown,  // the firmware preload area's version is shown
  kTraitCrbPegtune,  // the CRB init and Pegtune versions are read and shown among the components
  kTraitCrbPegtuneRegions,  // the CRB init and Pegtune versions are shown alone
  kTraitCrbInitVersion,  // the CRB init region holds a version
  kTraitPepBoardConfig,  // the PEP board configuration region
  kTraitNvramCopies,  // each port's NVRAM in two copies
  kTraitPolicyMultiboot,  // the update policy compares the multiboot versions alone
  kTraitPolicyComponents,  // the update policy compares BIOS, EFI, FCode and firmware versions
  kTraitMemoBlock,  // the flash memo block (FFV version, memo display)
  kTraitOrviaMemoRegion,  // the memo block lies in the Orvia region
  kTraitMemoSecondaryCopy,  // a memo block copy in the secondary image set
  kTraitMbiFromFirmware,  // the multiboot image version is read from the firmware
  kTraitMbiFromVpd,  // the multiboot image version is read from the VPD keywords
  kTraitImageAnalysis,  // a flash image file can be analysed against the adapter
  // -- flash: updates and saves
  kTraitEdcBlock,  // its EDC boards take the EDC block of an image
  kTraitInboxSaveRefused,  // saving the flash is refused with the inbox driver
  kTraitSaveFirstMegabyte,  // a saved flash of 2 MB keeps its first 1 MB
  kTraitSaveFromSecondMegabyte,  // the saved flash is the 1 MB from 2 MB on
  kTraitOtherPortsFlashed,  // the adapter's other ports get the BIOS of the update too
  kTraitOtherPortsOnAnyHost,  // ... on any host, IA64 ones too
  kTraitK9TFlashFunction,  // the K9T function that takes the manufacturing flash files
  kTraitHscm,  // host-side congestion management
  kTraitOrviaFunctions,  // a function of the Orvia chip (its card-type entries count as one family)
  // -- converged flash updates and manufacturing writes
  kTraitVpdFcVersionKeywords,  // a converged update writes the FC version keywords of the VPD
  kTraitMbiInFirmwareBlock,  // the multiboot image version lies in a block of the firmware region
  kTraitMbiFromMemo,  // the multiboot image version lies in the flash memo block
  kTraitFirmwareRegion512K,  // a firmware region of 512 KB (256 KB otherwise)
  kTraitCnaImageVersion,  // the converged image version is shown
  kTraitLargeVpd,  // VPD keywords of up to 1 KB (512 bytes otherwise)
  kTraitFlashSession,  // a manufacturing region write runs in a flash update session
  kTraitBootCodeIdOfBoard,  // the FC boot code's device id follows the board (Varek, OpenPower or Sarnick)
  kTraitMfgFcFirmware,  // the port the manufacturing FC firmware file goes to
  kTraitMfgFcoeFirmware,  // the port the manufacturing FCoE firmware file goes to
  // -- flash configuration tables (preload, SerDes, board configuration, jump table)
  kTraitFwAreaTables,  // the firmware area tables (SerDes, preload, RISC clock) are read and shown
  kTraitSerdesAllUpdate,  // the all-adapter SerDes update takes it
  kTraitSerdesHigh,  // its fixed SerDes table lies at 0x360000 (0x140000 otherwise)
  kTraitRevisionMajorVersions,  // a table file's major version must suit the chip revision
  kTraitPreloadKeptBytes,  // a preload update keeps the table's bytes 148-163
  kTraitRawPreload97,  // a raw preload image of the 97xx template
  kTraitFcBoardConfigTable,  // the FC board configuration table of the payload files
  kTraitTablesPerImageSet,  // a flash table copy (preload, PEP board configuration) in each image set
  // -- targets, virtual ports and discovery
  kTrait1Gb,  // a 1 Gb chip (left out of the adapter list when the preference says)
  kTraitTargetModeEp,  // its target-mode EP boards are left out of the adapter list (unless target mode is on)
  kTraitVirtualPorts,  // virtual ports
  kTraitVportQos,  // virtual-port QoS types
  kTraitFcoe,  // the FCoE function of a converged chip
  kTraitLunQos,  // LUN QoS saved to the flash
  kTraitIidma,  // iiDMA (the target link speed)
  kTraitIidmaShown,  // the intelligent interleave factor line of a target
  kTraitIidmaNo10Gb,  // iiDMA refuses the 10 Gb code
  kTraitIidmaRefusalPerTarget,  // a refused iiDMA setting names its target
  kTraitTargetList,  // the target list (unless in detail)
  kTraitTargetsRefreshed,  // the refreshed target document without the any-family flag
  // -- diagnostics, statistics and monitors
  kTraitBeacon,  // a beacon
  kTraitBbcr,  // BB credit recovery
  kTraitBbcrFromRevision1,  // ... from chip revision 1 on only
  kTraitDPort,  // the D-Port test
  kTraitLoopback0,  // loopback test type 0
  kTraitLoopback1,  // loopback test types 1 and 4
  kTraitLoopback3,  // loopback test type 3
  kTraitLoopback3OwnPatterns,  // loopback test type 3 with other than the standard data patterns
  kTraitLoopback5,  // loopback test type 5
  kTraitLoopbackByPreference,  // the loopback tests the K9T preferences allow
  kTraitLoopbackOwnPatterns,  // loopback tests with other than the standard data patterns only
  kTraitNoInternalLoopback,  // no internal loopback test
  kTraitLoopbackPointToPoint3,  // loopback type 2 becomes 3 on a point-to-point link
  kTraitLoopbackIoctlDriver,  // the loopback test runs with the Linux ioctl driver
  kTraitDiagBigFrames,  // diagnostic frames of 64 KB
  kTraitFirmwareDump,  // the firmware dump
  kTraitMiniDump,  // a port's firmware dump is a mini dump
  kTraitMiniDumpAll,  // the adapter's firmware dumps are mini dumps
  kTraitMpiDump,  // the MPI firmware dump
  kTraitFwPrivateStatsShown,  // the firmware's private statistics are shown
  kTraitFcoeCountersByFirmware,  // the converged adapter's own counters only with firmware 5.2 or later
  kTraitSfpPages,  // the transceiver's pages
  kTraitSfpExtended,  // the transceiver's extended diagnostics
  kTraitSfpFirmware,  // the transceiver module's firmware update
  kTraitTemperatureRead,  // the ASIC board temperature read
  kTraitTemperatureList,  // the temperature lists and the on-chip read
  kTraitTemperatureMonitor,  // the temperature monitor
  kTraitTemperatureOnRuvok,  // ... on the Ruvok boards too
  kTraitBandwidth,  // the bandwidth monitor
  // -- NVRAM and HBA parameters
  kTraitNvramRates,  // the NVRAM's data rate, operation mode and interrupt delay
  kTraitNvram16GbVariables,  // the NVRAM variables from the 16 Gb generation on (fabric assignment, port disable, fabric priority)
  kTraitNvram32GbVariables,  // the NVRAM variables from the 32 Gb generation on (prefer FCP, HSCM, NVMe, distance)
  kTraitDistanceSupport,  // the distance support of long-range optics
  kTraitFabricAssign,  // the fabric-assigned WWN and boot LUN
  kTraitConnectionOptionsOne,  // the connection options read as 1
  kTraitConnectionOptionFixed,  // the connection option cannot be set
  kTraitHestrinPointToPoint,  // its Hestrin boards take point-to-point only
  kTraitOperationMode,  // the operation mode, interrupt delay and loop ID search can be set
  kTraitOperationModeShown,  // the operation mode and interrupt delay are shown
  kTraitExecutionThrottleShown,  // the execution throttle is shown
  kTraitExecutionThrottleXml,  // the execution throttle is in the parameters document
  kTraitExecutionThrottleFixed,  // the execution throttle cannot be set
  kTraitNoHardLoopId,  // no hard loop ID nor LIP full login setting
  kTraitDataRate16Gb,  // the 16 Gb data rate (not with loop only)
  kTraitDataRate32Gb,  // the 32 Gb data rate (not with loop only)
  kTraitDataRate64Gb,  // the 64 Gb data rate
  kTraitNvramMinLinkSpeed,  // the NVRAM's minimum link speed byte
  kTraitNvramDefaultsInFlash,  // the NVRAM defaults are restored from a flash region
  kTraitNvramTemplate256,  // an NVRAM template of 256 bytes
  kTraitRawEnableTable23,  // the raw NVRAM template's enable table of the 2300 and 2310
  kTraitRawEnableTable5,  // the raw NVRAM template's enable table of the 2322
  kTraitOemType6AllPorts,  // OEM type 6 for all ports
  kTraitOemTypesOnePort,  // OEM types for one port only
  kTraitGlobalNvram,  // the global NVRAM update
  kTraitVpdAllFields,  // every VPD field is shown
  kTraitFec,  // forward error correction
  kTraitPortBytes,  // the board configuration's per-port FEC and credit recovery bytes
  kTraitBoardConfig12K,  // a board configuration of 12 KB (128 KB otherwise)
  kTraitConvergedBoot,  // its boot from SAN is told by the converged functions
  kTraitBootsFromSan,  // counts as booting from SAN
  kTraitIscsiBoot,  // the iSCSI boot configuration
  kTraitNvmeBoot,  // the NVMe boot configuration
  // -- converged configuration
  kTraitBoardConfig,  // a board configuration region holding the SerDes table (and a jump table)
  // -- the library API
  kTraitOptionRomTexts,  // the adapter entry's option-ROM version texts
  kTraitSupportedSpeedMask,  // the supported speeds come from the driver (a mask when it tells none)
  kTraitUpdateBySibling,  // a converged function whose FC sibling port carries the flash update
  // -- the engine's displays
  kTraitMemoVersions,  // the image and family firmware versions come from the flash memo block
  kTraitFlashVersions,  // the flash BIOS, FCode and EFI versions are shown
  kTraitFlashVersionsXml,  // the flash BIOS, FCode and EFI versions are in the documents
  kTraitPreloadVersionXml,  // the preload area's version is in the flash document
  kTraitChipRevisionShown,  // the chip model and revision are shown
  kTraitSteppingA0,  // chip revision 1 is stepping A0
  kTraitSteppingA1,  // chip revision 2 is stepping A1
  kTraitSteppingB0,  // chip revision 2 is stepping B0
  kTraitEnodeMac,  // the ENode MAC address is shown
  kTraitEdcVersion,  // the EDC firmware version of its EDC boards is shown
  kTraitTemperatureShown,  // the temperature line is read
  kTraitTemperatureXml,  // the temperature attribute is read
  kTraitInterruptDelayCounted,  // the all-information report counts the interrupt delay
  kTraitNoKeenSan,  // no KeenSAN driver parameters
  kTraitVpdListed,  // its VPD is in the host's VPD document
  // -- boot
  kTraitNvmeBootDrives,  // NVMe boot drives, and eight UEFI boot entries
  kFamilyTraitCount
};

// The dual-bank flash format of a family: its image status signature, its
// image layout validators and its PEP board configuration reader.
enum AdapterDualBank : uint8_t { kDualBankNone, kDualBankVarek, kDualBankDovo };

// The flash update flow of a family (what the update model check answers).
enum AdapterUpdateFlow : uint8_t {
  kUpdateFlowUnknown,            // no flow of its own
  kUpdateFlowNone,               // no flash update
  kUpdateFlowBios2200,
  kUpdateFlowBios2300,           // not on IA64 hosts, nor on two boards
  kUpdateFlowBios6300,           // not on IA64 hosts
  kUpdateFlowRegion2322,
  kUpdateFlowRegion,
  kUpdateFlowRegionUnlessInbox,  // the region update, refused with the hypervisor's inbox driver
  kUpdateFlowConvergedEarliest,
  kUpdateFlowConvergedFirst,
  kUpdateFlowConvergedSecond,
  kUpdateFlowConvergedThird,
  kUpdateFlowDualBankFirst,
  kUpdateFlowDualBankSecond,
};

// The area kinds (hbaType) of the manufacturing and payload commands: the
// family a kind names has it as its areaKind.
enum AdapterAreaKind : uint8_t {
  kAreaKindNone = 0,
  kAreaKindBrenlow = 1,
  kAreaKindK9T = 2,
  kAreaKindOrvia = 3,
  kAreaKind4Gb = 4,  // the 2432
  kAreaKindFc = 5,
  kAreaKindTamra = 6,
  kAreaKindVarek = 7,
  kAreaKindVarekFcBoardConfig = 8,  // the Varek family's FC board configuration payload
  kAreaKindDovo = 9,
};

// The format of a family's flash configuration tables: the preload table,
// the SerDes table or the board configuration holding it, the jump table
// and their templates, signatures and versions.
enum AdapterFlashTables : uint8_t {
  kTablesNone,
  kTablesFc,       // the 8 Gb FC chip: a preload table and a SerDes region
  kTablesBrenlow,  // a preload table and a SerDes region
  kTablesK9T,
  kTablesOrvia,    // board configuration with the SerDes table at 0x800
  kTablesVarek,    // board configuration with the SerDes table at 0x1200
  kTablesTamra,
  kTablesDovo,     // as Varek, in two copies
};

// Where the LUN QoS regions of a family's ports lie in the flash.
enum AdapterLunQosRegions : uint8_t { kLunQosRegionsDefault, kLunQosRegionsOrvia, kLunQosRegionsVarek };

// The data rates a user's NVRAM setting may name on a family.
enum AdapterDataRates : uint8_t {
  kDataRatesNone,   // none
  kDataRates2Gb,    // 0 to 2
  kDataRates4Gb,    // 0 to 3 (not 3 on the 4 Gb mezzanine boards)
  kDataRates8Gb,    // 1 to 4 (not 3 and 4 on the 4 Gb mezzanine boards)
  kDataRatesFixed,  // the rate is the adapter's own
  kDataRates16Gb,   // 2 to 5, as the board allows
  kDataRates32Gb,   // as the driver's speeds or the board allow
};

// The format of a converged family's MPI configuration and DCBX parameters.
enum AdapterDcbx : uint8_t {
  kDcbxNone,
  kDcbxEarliest,  // the MPI configuration table of the earliest converged family
  kDcbxK9T,
  kDcbxOrvia,
  kDcbxTamra,     // as Orvia's, with the SAN bandwidth share
};

// The supported speeds a family shows (the speed class of the engine's
// general information).
enum AdapterSpeeds : uint8_t {
  kSpeedsOfDriver,       // as the driver tells, else unknown
  kSpeeds1Gb,
  kSpeeds2Gb,            // 1 and 2 Gb
  kSpeedsOnly2Gb,
  kSpeeds4Gb,            // 1, 2 and 4 Gb (1 and 2 on the 4 Gb mezzanine boards)
  kSpeeds8Gb,            // 2, 4 and 8 Gb
  kSpeedsOnly4Gb,
  kSpeeds10Gb,
  kSpeedsUnknown,
  kSpeeds16Gb,           // 4, 8 and 16 Gb, as the board allows
  kSpeeds32Gb,           // as the driver tells, else as the board allows
  kSpeedsConverged16Gb,  // as the driver tells, else 4, 8 and 16 Gb
  kSpeeds64Gb,           // as the driver tells, else 16, 32 and 64 Gb
};

// What a family code decides, one row per code (kFamilies in
// AdapterFamilies.cpp): the values below and the AdapterFamilyTrait bits.
struct AdapterFamilyTraits {
  int8_t family;             // the family code of the row
  int8_t featureTable;  // the feature tables' generation (0: from the id's 4 Gb column)
  uint8_t maxSpeedGb;  // the port speed (Gb/s) when the driver tells none
  uint8_t dualBank;  // AdapterDualBank: the dual-bank flash format
  uint8_t updateFlow;  // AdapterUpdateFlow: the flash update flow
  uint8_t areaKind;  // AdapterAreaKind: the area kind of the manufacturing commands that names it
  uint8_t fwDeviceSupport;  // the device-support word a manufacturing firmware file carries
  uint16_t bootCodeId;  // the device id a manufacturing FC boot code must carry (0: the port's)
  uint16_t fcoeBootCodeId;  // the device id a manufacturing FCoE boot code must carry (0: the port's)
  uint8_t tables;  // AdapterFlashTables: the format of its flash configuration tables
  uint16_t preloadKeptAt;  // the 32 bytes of the preload table a payload update keeps (0: none)
  uint8_t lunQosRegions;  // AdapterLunQosRegions: where the LUN QoS regions of its ports lie
  uint8_t iidmaMaxCode;  // the highest iiDMA speed code it takes (0: any)
  uint16_t nvramSize;  // the bytes of a port's NVRAM image
  const char * nvramTemplate;  // the NVRAM template file of its boards (NULL: the FC default)
  const char * nvramDefaultTemplate;  // the default NVRAM template file when its board has none
  uint8_t oemTypeLow;  // the OEM types of its NVRAM files: the lowest
  uint8_t oemTypeHigh;  // ... and the highest (0: no OEM types)
  uint8_t dataRates;  // AdapterDataRates: the data rates a user setting may name
  uint8_t dcbx;  // AdapterDcbx: the format of its MPI configuration and DCBX parameters
  uint8_t diagTable;  // the user diagnostics table it starts from
  uint8_t speeds;  // AdapterSpeeds: the supported speeds it shows
  uint64_t traits[(kFamilyTraitCount + 63) / 64];
};

extern "C" {

struct AdapterFamilyRow {
  uint16_t deviceId;
  int8_t family;               // chip family code
  uint8_t functionType;        // the API's function type (6: other)
  int8_t speed4Gb;             // 1: the 4 Gb chips, 2: their Lumenfly siblings
  int8_t specific4Gb;          // 1..5: which 4 Gb chip
  int8_t generation2Gb;        // 0..4: which 2 Gb chip (-1: none)
  int8_t converged91xx;        // 1..10: which converged function
  int8_t zdfuOrder;            // place in the update engine's device table (0: none)
  uint64_t facts;              // AdapterFamilyFact bits
  const char *modelName;       // the fixed model name (NULL: built from the id)
  const char *cardTypeFamily;  // the family a matching card type names ("" when none)
};

struct AdapterBoardRow {
  uint16_t deviceId;
  uint16_t subVendor;
  uint16_t subSystem;
  uint8_t anySubVendor;  // 1: the subsystem vendor is not compared
  uint32_t facts;        // AdapterBoardFact bits
};

// The row of a device id; the default row (family 12, nothing listed) for an
// id without one. Never NULL.
const AdapterFamilyRow *CoreAdapterFamilyRow(uint16_t deviceId);
// 1 when the id's row has the fact; 0 also for ids above 0xFFFF.
int32_t CoreAdapterFamilyHas(uint32_t deviceId, uint64_t fact);
// 1 when a board row with the fact matches the ids.
int32_t CoreAdapterBoardHas(uint16_t deviceId, uint16_t subVendor, uint16_t subSystem, uint32_t fact);

// The row of a family code; a code without one has no traits and all
// values 0. Never NULL.
const AdapterFamilyTraits *CoreFamilyTraits(int32_t family);
// 1 when the family code's row has the trait.
int32_t CoreFamilyHas(int32_t family, AdapterFamilyTrait trait);

// The tables themselves, sorted by device id (for tests and walks).
const AdapterFamilyRow *CoreAdapterFamilyRows(size_t *count);
const AdapterBoardRow *CoreAdapterBoardRows(size_t *count);
// The family rows, by family code.
const AdapterFamilyTraits *CoreFamilyTraitRows(size_t *count);

}  // extern "C"
