// Name server queries (FC-GS directory service) sent as CT pass-through
// requests on an HBA API adapter handle, and the decoder of their name
// lists.
#pragma once

#include <time.h>

#include <hbaapi.h>
#include <stddef.h>
#include <stdint.h>

extern "C" {

// Response sizes (CT header included).
enum {
  kGidPnResponseSize = 20,
  kGftIdResponseSize = 48,
  kGffIdResponseSize = 144,
  kGnnFtResponseSize = 1040,
  kGpnFtResponseSize = 1040,
};

// The accepted GID_PN response for an 8-byte port name, or NULL.
uint8_t *GetPortIDFromPortName(HBA_HANDLE handle, const uint8_t *portName);
// The accepted GFF_ID response for the port id of the attributes, or NULL.
uint8_t *GetPortFC_4_Feautures(HBA_HANDLE handle, const HBA_PORTATTRIBUTES *attributes);
// GFT_ID / GFF_ID of the adapter's own port, logged; the HBA status (1 no
// memory).
HBA_STATUS GetFC_4_Types(HBA_HANDLE handle);
HBA_STATUS GetFC_4_Feautures(HBA_HANDLE handle);
// GNN_FT / GPN_FT for FCP: the names are listed in the log; with a buffer
// the user picks one by its number on standard input. The HBA status (1 no
// memory or unsupported version).
HBA_STATUS GetNodeNames(HBA_HANDLE handle, uint8_t *chosenName);
HBA_STATUS GetPortNames(HBA_HANDLE handle, uint8_t *chosenName);

}  // extern "C"

namespace hbacore {

// The entries of a GNN_FT / GPN_FT accept of length bytes: up to the one
// flagged last (bit 7 of its control byte), at most maxEntries and never
// past the buffer. Each entry's 8-byte name goes to names (when not NULL);
// the count is returned (0 for a response shorter than one entry).
size_t DecodeNameList(const uint8_t *response, size_t length, uint8_t (*names)[8], size_t maxEntries);

}  // namespace hbacore
