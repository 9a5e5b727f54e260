// Usage texts of the HBA parameter, NVRAM, boot, flash, transceiver and dump commands.
#pragma once

extern "C" {
void DisplaySetHBAParametersUsage(void);
void DisplayNVRAMUpdateUsage(void);
void DisplayProgramNVRAMUsage(void);
void DisplayBootDeviceSelectionUsage(void);
void DisplayFirmwareUpdateUsage(void);
void DisplayFirmwareTableUsage(void);
void DisplayFirmwareSerdesTableCmdUsage(void);
void DisplayAdapterPEPBrdCfgUsage(void);
void DisplayGetAdapterFlashRegionVersionUsage(void);
void DisplayZMFGOEMModeUsage(void);
// This name and the next differ in letter case alone, SFP against Sfp, and are two separate
// functions. Copy the spelling exactly, since a call with the wrong one compiles as well and runs
// the other function.
void DisplaySFPFirmwareUpdateUsage(void);
void DisplaySfpFirmwareUpdateUsage(void);
void DisplayGetFirmwareDumpUsage(void);
void DisplayGetFCTraceUsage(void);
void DisplayGetAdapterMpiFwDumpUsage(void);
void DisplayDMIUsage(void);
void DisplaySfpDumpUsage(void);
}
