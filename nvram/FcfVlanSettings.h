// The primary FCF VLAN id of an FCoE port and the flag that enables its
// selection, kept in the port's NVRAM (bit 0 of byte 0x82, the word at 0x86).
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

enum {
  FCF_VLAN_NO_DEVICE = 8,
  FCF_VLAN_NOT_SERVED = 61,
  FCF_VLAN_NO_MEMORY = 115,
  FCF_VLAN_READ_FAILED = 81,
  FCF_VLAN_WRITE_FAILED = 82,
  FCF_VLAN_BAD_ENABLE = 85,
  FCF_VLAN_DISPLAY_READ_FAILED = 2011,
  FCF_VLAN_APPLY_FAILED = 2012,
  FCF_VLAN_NO_CHANGE = 2013,
  FCF_VLAN_ID_MIN = 1,
  FCF_VLAN_ID_MAX = 4094,
};

// 0 with the VLAN id and the selection enable; 8 no device or the read
// failed; 61 not a converged family with the setting.
int32_t getFCFPrimVLANConfig(SDMDevice *device, uint32_t *vlanId, uint8_t *selectionEnable);
int32_t isVLANIDSelectableEnabled(SDMDevice *device);
// 0; 8 no device or not a served family; 81; 82; 85 value not 0 or 1.
int32_t setVLANIDSelectableEnable(SDMDevice *device, uint8_t enable);
// As above; a VLAN id outside 1..4094 is refused with 85, nothing written.
int32_t setFCoEVLANID(SDMDevice *device, uint16_t vlanId);
// Applies the user's FCF VLAN table: 0; 7 not a served family; 8; 66; 81;
// 115; 2012 a selection enable other than 0 and 1, a VLAN id outside
// 1..4094 or a failed commit (nothing written); 2013 nothing given. The
// table is reset whenever the NVRAM was read.
int32_t SetFCFPrimaryVLanIdSettings(SDMDevice *device);
// The engine's display: 0; 8; 286; 2011.
int32_t DisplayFCFPrimaryVLanIdSettings(SDMDevice *device, int xmlHeader, int xmlFooter);
// The engine's FCF element of one port (selection enable: its low byte):
// 0, or 9 for no device.
int XML_DisplayFCFPrimaryVLanIdSettings(SDMDevice *device, int vlanId, int selectionEnable, int main, int hba);

}  // extern "C"
