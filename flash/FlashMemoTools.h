// The tools a flash memo block can name, with the text the engine's
// displays show and the text the plug-in shows for each (they differ for
// the plug-in itself). Data only, shared by the library and the plug-in.
#pragma once

#include <cstddef>

struct FlashMemoTool {
  const char *id;          // four letters, compared without regard to case
  const char *engineName;  // the engine's displays
  const char *pluginName;  // the plug-in's flash information
};

inline constexpr FlashMemoTool kFlashMemoTools[] = {
    {"VCLI", "Vistamon CLI", "Vistamon CLI"},
    {"VGUI", "Vistamon GUI", "Vistamon GUI"},
    {"ZMFG", "Manufacturing Tool", "Manufacturing Tool"},
    {"ZDFS", "DOS Flash Update Utility", "DOS Flash Update Utility"},
    {"PLDM", "Platform Management Firmware", "Platform Management Firmware"},
    {"UFTL", "UEFI Flash Tool", "UEFI Flash Tool"},
    {"UFMD", "UEFI Firmware Management Protocol Driver", "UEFI Firmware Management Protocol Driver"},
    {"ESXP", "ESXi Plugin", "ESXi Plugin"},
    {"OFUL", "Flash Update Library", "Flash Update Library"},
    {"ZDFL", "Flash Update Tool", "Flash Update Tool"},
    {"HBPL", "ESX CLI", "ESX CLI Plugin"},
    {"FCQS", "FC Quillset", "FC Quillset"},
    {"WBEX", "CIM Provider", "CIM Provider"},
    {"HRND", "HRN OVN Driver", "HRN OVN Driver"},
};

// The name shown for any other id.
inline constexpr char kFlashMemoUnknownTool[] = "Unknown";
