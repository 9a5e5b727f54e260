// The primary FCF VLAN settings of an FCoE port as the VLAN update applies
// them: built from the port's NVRAM and the user's FCF VLAN table.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct FCFVLANOption {
  int32_t SelectionEnable;    // bit 0 of NVRAM byte 0x82, or the user's value
  int32_t VLANIDDiscovery;    // not set (0); logged only
  uint16_t PrimaryFCFVLANID;  // NVRAM word 0x86, or the user's value
};
static_assert(offsetof(FCFVLANOption, PrimaryFCFVLANID) == 8, "primary FCF VLAN id");

}  // extern "C"
