// The MAC addresses of a converged adapter's board configuration (region
// 0x71): slots of eight bytes, the address stored last octet first. The
// FCoE ENode MAC address of a port is slot 2 for an even port index, slot 3
// for an odd one.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

// Where the slots lie and how much of the region each layout handles.
constexpr uint32_t kK9TBrdCfgSize = 4096;
constexpr uint32_t kK9TMacSlotArea = 0x800;
constexpr uint32_t kOrviaBrdCfgSize = 20480;
constexpr uint32_t kOrviaMacSlotArea = 0x400;
constexpr uint32_t kMacSlotSize = 8;
constexpr uint32_t kMacSlotCount = 16;

extern "C" {
// The ENode MAC address of a port index (first octet first) from an image of
// the layout's handled size.
void GetENodeMacAddress_orvia(uint8_t *mac, const uint8_t *image, int portIndex);
void GetENodeMacAddress_K9T(uint8_t *mac, const uint8_t *image, int portIndex);
// The port index and its eight slots of the same parity to the debug log.
void PrintMacAddresses_orvia(const uint8_t *image, int portIndex);
void PrintMacAddresses_K9T(const uint8_t *image, int portIndex);
void PrintENodeMacAddress(const uint8_t *mac);

// The port's ENode MAC address from the adapter's region 0x71. 0 (also for a
// region of size 0: mac untouched); 8 no device; 121 another chip family
// (21, 24, 26 and 16-18 respectively); 7 not in the support list; 115; a
// region status; 0x20000066 a region smaller than the layout. mac is written
// only on success.
uint32_t GetOrviaENodeMacAddrFromBrdCfg(SDMDevice *device, uint8_t *mac);
uint32_t GetK9TENodeMacAddrFromBrdCfg(SDMDevice *device, uint8_t *mac);
}  // extern "C"
