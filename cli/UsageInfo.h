// Usage texts of the information, storage and driver commands.
#pragma once

extern "C" {
// The extern "C" block has no __cplusplus guard, so this header can be included from C++ sources
// but not from C ones.
void DisplaySysInfoUsage(void);
void DisplayHBAParameterSettingsInfoUsage(void);
void DisplayHBAGeneralInfoUsage(void);
void DisplayTargetInfoUsage(void);
void DisplayLunListInfoUsage(void);
void DisplayAllInformationUsage(void);
void DisplayGetExitCodeUsage(void);
void DisplayCmdFileUsage(void);
void DisplayOutputToFileUsage(void);
void DisplayQuietModeUsage(void);
void DisplayTopologyUsage(void);
void DisplaySetHBAAliasUsage(void);
void DisplaySetHBAPortAliasUsage(void);
void DisplayDriverOpUsage(void);
void DisplayDriverExtendedLoggingUsage(void);
void DisplayDriverUpdateUsage(void);
void DisplayNvmeUsage(void);
void DisplayTargetPersistentBindingUsage(void);
void DisplaySelectiveLunUsage(void);
void DisplayFeaturesSettingsUsage(void);
void DisplayTargetLinkSpeedUsage(void);
void DisplayVirtualPortUsage(void);
// The other functions of this header are defined with HBA_USAGE_TEXT and print a fixed table; this
// one has a body of its own because what it prints depends on two preferences.
void DisplayQoSUsage(void);
void DisplayLunQoSUsage(void);
void DisplayPersistentLunUDevUsage(void);
void DisplayPersonalityChangeUsage(void);
void DisplayFlashAdapterLEDUsage(void);
void DisplayTargetBeaconUsage(void);
void DisplayKeenSANCmdLineUsage(void);
}
