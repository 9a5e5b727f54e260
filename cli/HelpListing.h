// The engine's compact help listing: read-only multi-line texts, one per
// command family, with the general options, the legend and the settings
// tables. Nothing in the library prints them; a hosting program may.
#pragma once

extern "C" {
extern const char *const AppUsage;
extern const char *const CmdOptionUsage;
extern const char *const MiscCmdUsage;
extern const char *const LegendUsage;
extern const char *const SysInfoUsage;
extern const char *const HBAInfoUsage;
extern const char *const HBANVRAMInfoUsage;
extern const char *const TargetInfoUsage;
extern const char *const LunInfoUsage;
extern const char *const AllInfoUsage;
extern const char *const NVRAMConfigUsage;
extern const char *const UtilUsage;
extern const char *const PersistentBindingUsage;
extern const char *const SelLunUsage;
extern const char *const BootDevUsage;
extern const char *const HBABeaconUsage;
extern const char *const DiagUsage;
extern const char *const DrvFeatureUsage;
extern const char *const StatUsage;
extern const char *const LinkStatUsage;
extern const char *const TargetBeaconUsage;
extern const char *const DMIUsage;
extern const char *const TopologyUsage;
extern const char *const SetHBAAliasUsage;
extern const char *const SetHBAPortAliasUsage;
extern const char *const TargetLinkSpeedUsage;
extern const char *const DrvUpdateUsage;
extern const char *const GetExitCodesUsage;
extern const char *const VirtualPortUsage;
extern const char *const FirmwarePreloadTableUsage;
extern const char *const FirmwareSerdesTableUsage;
extern const char *const PersistentDeviceNamingUsage;
extern const char *const GetThermalTemperatureUsage;
extern const char *const GetPersonalityChangeUsage;
extern const char *const GetFirmwareDumpUsage;
extern const char *const NVRAMUsage2;
extern const char *const DiagUsage2;
extern const char *const DrvFeatureUsage2;
extern const char *const TargetLinkSpeedUsage2;
extern const char *const TargetBeaconUsage2;
extern const char *const NVRAMTable;
extern const char *const DiagnosticsTable;
extern const char *const DriverFeatureTable;
extern const char *const StatisticsTable;
extern const char *const GetThermalTemperatureTable;
}
