// Text building blocks of the boot settings displays: the settings header,
// the boot switches by boot configuration mode, the fabric-assigned boot LUN
// line and the drive table lines, each to the engine's print sink.
#pragma once

#include <cstdint>
#include <string>

#include "nvram/HbaParams.h"

namespace bootview {

constexpr const char *kSeparator35 = "-----------------------------------";

void Print(const std::string &line);
const char *OnOff(uint32_t enabled);
// "Boot Settings:" and the separator.
void PrintSettingsHeader();
// The BIOS form in mode 1, the UEFI form in every other mode.
void PrintSwitches(const HBAParamsInfo *params);
void PrintFabricLine(const HBAParamsInfo *params);
// The port name and LUN of boot entry n (0 primary, 1-7 alternates).
void EntryOf(const HBAParamsInfo *params, uint32_t n, const uint8_t **name, uint16_t *lun);
// One drive: separator, title, underline and value line.
void PrintDrive(uint32_t n, const uint8_t *name, uint16_t lun);

}  // namespace bootview
