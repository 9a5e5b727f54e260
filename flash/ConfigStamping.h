// Stamping the adapter's identity (subsystem vendor and device ids) into a
// configuration table held in memory, with its checksum words recomputed;
// and the process-wide result of the last VPD version update.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// The adapter identity handed to the stamping operations.
struct PEPBrdCfgAdapterInfo {
  uint32_t SubVendorId;
  uint32_t SubDeviceId;
  uint32_t Instance;
  uint32_t RegionCode;
  uint32_t Reserved;
  uint16_t DeviceId;
  uint16_t ChipRevision;
  char ModelName[32];
};
static_assert(offsetof(PEPBrdCfgAdapterInfo, SubDeviceId) == 4, "SSDID");
static_assert(offsetof(PEPBrdCfgAdapterInfo, DeviceId) == 20, "PCI device id");
static_assert(sizeof(PEPBrdCfgAdapterInfo) == 56, "identity record");

enum : uint32_t {
  PRELOAD_SIGNATURE = 0x444F564Au,     // "JVOD"
  BOARD_CONFIG_SIGNATURE = 0x77464243u,
  SERDES_SIGNATURE = 0x77534C55u,
  PEP_BOARD_CONFIG_SIGNATURE = 0x444F5649u,  // "IVOD"
  SERDES_BLOCK_OFFSET = 0x1200,
};

// table holds size bytes; every sum and stamp stays inside it. 0 stamped
// (and 0 without a table); 9 no identity; 22 wrong signature, a table whose
// words do not sum to 0, or a data length beyond the size (nothing changed).
uint32_t UpdateFWAPreloadBuffer(uint8_t *table, uint32_t size, const PEPBrdCfgAdapterInfo *info);
// As the preload, then the SerDes block at 0x1200 (22 there leaves the board
// configuration part stamped).
uint32_t UpdateFBCBuffer(uint8_t *table, uint32_t size, const PEPBrdCfgAdapterInfo *info);
// 0 without a table; 22 as above; 0 and nothing changed without an
// identity; else the identity also at 0x108 (SSDID) and 0x10A (SSVID).
uint32_t UpdatePEPBrdCfgBuffer(uint8_t *table, uint32_t size, const PEPBrdCfgAdapterInfo *info);

void UpdateVpdRetCode(int code);
int GetVpdUpdateRetCode(void);

}  // extern "C"
