// Buffer-to-buffer credit recovery of each port: the configured enable and
// BB_SC_N of the FC board configuration region, the live state the adapter
// reports, the change of one port or every port, and the offline reasons.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flashcfg/FecBbcrInfo.h"

extern "C" {

// The adapter library's live record of one port.
typedef struct BBCRData {
  uint8_t Status;         // 1 recovery enabled
  uint8_t State;          // 1 online, 0 offline
  uint8_t Configured;     // BB_SC_N in use
  uint8_t Negotiated;     // BB_SC_N negotiated with the peer
  uint8_t OfflineReason;  // BBCROfflineReason
  uint8_t Reserved[3];
} BBCRData;
static_assert(sizeof(BBCRData) == 8, "the live record is 8 bytes");

// The configured values of the ports, then the live state merged. 0; 248
// the port's recovery is offline (configured values and the live offline
// reason kept); 247 a live query failed; 8; 121 chip family below 24; 36 a
// region not of 0x20000 bytes; 115; 66; 249 not the family's region; a
// region status.
uint32_t GetAdapterBBCRInfo(SDMDevice *device, AdapterBBCRInfo *info, int allPorts);
// Merges the live state of the device's port, and with allPorts of every
// port of its adapter whose recovery is enabled. 0; 248; 247; 8; 121; 66;
// 115.
uint32_t GetAdapterBBCreditData(SDMDevice *device, AdapterBBCRInfo *info, int allPorts);
// The port's live record. 0 online; 248 offline; 247 the query failed; 8 no
// device, no buffer or a family without recovery.
uint32_t GetAdapterBBCreditInfo(SDMDevice *device, BBCRData *data);
// The five live bytes into the block of the device's port (ports outside
// 2-4 into port 1's). 0; 8 an argument missing.
uint32_t CopyBBCreditData(SDMDevice *device, const BBCRData *data, AdapterBBCRInfo *info);
// Writes the record's enable and BB_SC_N of the selected ports. 0; 201
// written, the adapter not reset; 8; 121; 36; 115; a region read status;
// 249 a bad record or region, or the write or the switch of the current copy
// failed.
uint32_t ConfigureAdapterBBCR(SDMDevice *device, AdapterBBCRInfo *info);
// The change of the API and the engine: enable and BB_SC_N (0-15) for the
// port, or with allPorts every port of its adapter. 0; 201; 249 no device or
// BB_SC_N above 15; 66; 7 not a recovery adapter; 115; ConfigureAdapterBBCR's
// status.
uint32_t ConfigureAdapterBBCRSCN(SDMDevice *device, uint8_t enable, uint8_t bbscn, int allPorts);
// The same change of one value, the other kept as the region holds it when
// the change reads it (under the adapter's change lock): enable or bbscn
// kBBCRKeepCurrent keeps that one. Both kept: 249, nothing written.
constexpr int kBBCRKeepCurrent = -1;
uint32_t ConfigureAdapterBBCRValues(SDMDevice *device, int enable, int bbscn, int allPorts);
// Every recovery port of the host (once per adapter with allPorts); the last
// call's status, 249 when none was made.
uint32_t ConfigureAllAdaptersBBCRSCN(uint8_t enable, uint8_t bbscn, int allPorts);
// The text of an offline reason cut to size - 1 characters and terminated
// inside the buffer; NULL without a buffer or for size 0.
char *GetBBCreditOfflineReasonCodeString(uint32_t code, char *buffer, uint32_t size);

}  // extern "C"
