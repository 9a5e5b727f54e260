// Adapter model tests of the plug-in: which family or board a port is, from
// the PCI ids of its chip property alone. Every test is false for a vendor id
// other than the maker's.
#pragma once

#include <cstdint>

#include "platform/zarudevo/zarudevo.h"

bool IsVcx4GbFamily(HbaDeviceChipProperty chip);
bool IsVcx8GbFamily(HbaDeviceChipProperty chip);
bool IsCnaFamily(HbaDeviceChipProperty chip);
bool IsDovoFamily(HbaDeviceChipProperty chip);
bool IsOrviaFamily(HbaDeviceChipProperty chip);
bool IsVcx16GbFamily(HbaDeviceChipProperty chip);
bool IsOrviaCnaFamily(HbaDeviceChipProperty chip);
bool IsBrenlowDevice(HbaDeviceChipProperty chip);
bool IsK9TDevice(HbaDeviceChipProperty chip);
bool IsSarnickFamily(HbaDeviceChipProperty chip);
bool IsVarekFamily(HbaDeviceChipProperty chip);
bool IsListedSubsystemAdapter(HbaDeviceChipProperty chip);
bool IsDovoListedBoard(HbaDeviceChipProperty chip);
bool IsEncryptionAdapter(HbaDeviceChipProperty chip);
bool IsOrviaMezzAdapter(HbaDeviceChipProperty chip);
bool IsZebrinAdapter(HbaDeviceChipProperty chip);
bool IsSarnick32GMezzAdapter(HbaDeviceChipProperty chip);
bool IsSarnick16GMezzAdapter(HbaDeviceChipProperty chip);
bool IsHestrinAdapter(HbaDeviceChipProperty chip);

// The chip property as a device record holds it (the first 80 bytes of the
// record's chip property member).
HbaDeviceChipProperty ChipPropertyOf(const uint8_t *deviceChipProperty);
