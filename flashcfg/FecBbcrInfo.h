// Request and result records of the per-port link settings kept in the FC
// board configuration region: host FEC and buffer-to-buffer credit recovery
// (enable bit and BB_SC_N exponent). The allocators zero-fill them.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// One FEC read or change.
typedef struct FecDataInfo {
  uint32_t Instance;      // adapter instance number of the port
  uint16_t ChipRevision;  // chip revision word of the port's device record
  uint8_t PortNumber;     // 0 every port of the adapter, 1-4 that port
  uint8_t FECPort1;       // after a read 1 enabled, 0 disabled; for a change
  uint8_t FECPort2;       // any non-zero value enables; a port the read did
  uint8_t FECPort3;       // not reach keeps what the caller put there
  uint8_t FECPort4;
  uint8_t Command;  // 0 read, 1 change
  uint8_t WWPN[8];
  char SerialNumber[32];
  char Model[32];
} FecDataInfo;
static_assert(offsetof(FecDataInfo, ChipRevision) == 4, "FecDataInfo: chip revision");
static_assert(offsetof(FecDataInfo, PortNumber) == 6, "FecDataInfo: port number");
static_assert(offsetof(FecDataInfo, FECPort1) == 7, "FecDataInfo: port 1");
static_assert(offsetof(FecDataInfo, Command) == 11, "FecDataInfo: command");
static_assert(offsetof(FecDataInfo, WWPN) == 12, "FecDataInfo: WWPN");
static_assert(offsetof(FecDataInfo, SerialNumber) == 20, "FecDataInfo: serial number");
static_assert(offsetof(FecDataInfo, Model) == 52, "FecDataInfo: model");
static_assert(sizeof(FecDataInfo) == 84, "FecDataInfo is 84 bytes");

// The FEC byte of port 1-4 of the record; null for another port number.
static inline uint8_t *FecDataInfoPort(FecDataInfo *info, unsigned port) {
  switch (port) {
    case 1: return &info->FECPort1;
    case 2: return &info->FECPort2;
    case 3: return &info->FECPort3;
    case 4: return &info->FECPort4;
    default: return nullptr;
  }
}

// One port's block of the credit recovery record.
typedef struct AdapterBBCRPort {
  uint8_t Enable;         // configured enable (1 on, 0 off); after a live merge the live status
  uint8_t State;          // live: 1 online, 0 offline; 0 without live data
  uint8_t Configured;     // BB_SC_N, 0-15
  uint8_t Negotiated;     // negotiated BB_SC_N (live)
  uint8_t OfflineReason;  // offline reason code; a configuration read sets 1
} AdapterBBCRPort;
static_assert(sizeof(AdapterBBCRPort) == 5, "a port block is five bytes");

// One credit recovery read or change.
typedef struct AdapterBBCRInfo {
  uint32_t Instance;
  uint16_t ChipRevision;
  uint8_t WWPN[8];
  char SerialNumber[32];
  char Model[32];
  uint8_t PortNumber;  // 0 every port of the adapter, 1-4 that port
  uint8_t Command;     // 0 read, 1 change
  uint8_t BBCR_Port1_Enable;
  uint8_t BBCR_Port1_State;
  uint8_t BBCR_Port1_Configured;
  uint8_t BBCR_Port1_Negotiated;
  uint8_t BBCR_Port1_OfflineReason;
  uint8_t BBCR_Port2_Enable;
  uint8_t BBCR_Port2_State;
  uint8_t BBCR_Port2_Configured;
  uint8_t BBCR_Port2_Negotiated;
  uint8_t BBCR_Port2_OfflineReason;
  uint8_t BBCR_Port3_Enable;
  uint8_t BBCR_Port3_State;
  uint8_t BBCR_Port3_Configured;
  uint8_t BBCR_Port3_Negotiated;
  uint8_t BBCR_Port3_OfflineReason;
  uint8_t BBCR_Port4_Enable;
  uint8_t BBCR_Port4_State;
  uint8_t BBCR_Port4_Configured;
  uint8_t BBCR_Port4_Negotiated;
  uint8_t BBCR_Port4_OfflineReason;
} AdapterBBCRInfo;
static_assert(offsetof(AdapterBBCRInfo, WWPN) == 6, "AdapterBBCRInfo: WWPN");
static_assert(offsetof(AdapterBBCRInfo, SerialNumber) == 14, "AdapterBBCRInfo: serial number");
static_assert(offsetof(AdapterBBCRInfo, Model) == 46, "AdapterBBCRInfo: model");
static_assert(offsetof(AdapterBBCRInfo, PortNumber) == 78, "AdapterBBCRInfo: port number");
static_assert(offsetof(AdapterBBCRInfo, Command) == 79, "AdapterBBCRInfo: command");
static_assert(offsetof(AdapterBBCRInfo, BBCR_Port1_Enable) == 80, "AdapterBBCRInfo: port 1 block");
static_assert(offsetof(AdapterBBCRInfo, BBCR_Port2_Enable) == 85, "AdapterBBCRInfo: port 2 block");
static_assert(offsetof(AdapterBBCRInfo, BBCR_Port4_OfflineReason) == 99, "AdapterBBCRInfo: last member");
static_assert(sizeof(AdapterBBCRInfo) == 100, "AdapterBBCRInfo is 100 bytes");

// The block of port 1-4 of the record; null for another port number.
static inline AdapterBBCRPort *AdapterBBCRInfoPort(AdapterBBCRInfo *info, unsigned port) {
  if (port < 1 || port > 4) return nullptr;
  return reinterpret_cast<AdapterBBCRPort *>(reinterpret_cast<uint8_t *>(info) +
                                             offsetof(AdapterBBCRInfo, BBCR_Port1_Enable) +
                                             sizeof(AdapterBBCRPort) * (port - 1));
}

}  // extern "C"
