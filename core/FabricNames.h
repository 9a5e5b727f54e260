// Fabric names of a port (principal switch and attached fabric port) through
// CT requests to the fabric configuration and name servers, and the
// firmware's private statistics block.
//
// The requests are built and the responses decoded by the plain functions at
// the end of this header, over a buffer and its length, so that captured
// responses can be decoded without an adapter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"

// CT information unit preamble (big-endian fields on the wire).
struct CoreCtPreamble {
  uint8_t Revision;        // 0x01
  uint8_t InId[3];         // 0
  uint8_t GsType;          // 0xFA management service, 0xFC directory service
  uint8_t GsSubtype;       // 0x01 fabric configuration server, 0x02 name server
  uint8_t Options;
  uint8_t Reserved1;
  uint8_t Command[2];      // request: command code; response: response code
  uint8_t MaxResidual[2];  // 0
  uint8_t Reserved2;
  uint8_t Reason;          // reason code of a reject
  uint8_t Explanation;
  uint8_t Vendor;
};
static_assert(sizeof(CoreCtPreamble) == 16, "CT preamble");
static_assert(offsetof(CoreCtPreamble, GsType) == 4, "CT GS_Type");
static_assert(offsetof(CoreCtPreamble, GsSubtype) == 5, "CT GS_Subtype");
static_assert(offsetof(CoreCtPreamble, Command) == 8, "CT command / response code");
static_assert(offsetof(CoreCtPreamble, Reason) == 13, "CT reason code");

// One entry of the interconnect element list: name, two bytes, element type.
struct CoreInterconnectElementEntry {
  uint8_t Name[8];
  uint8_t Reserved[3];
  uint8_t Type;
};
static_assert(sizeof(CoreInterconnectElementEntry) == 12, "interconnect element entry");
static_assert(offsetof(CoreInterconnectElementEntry, Type) == 11, "element type");

enum : uint32_t {
  kCtGsManagement = 0xFA,
  kCtGsDirectory = 0xFC,
  kCtSubFabricConfig = 0x01,
  kCtSubNameServer = 0x02,
  kCtCmdGiel = 0x0101,
  kCtCmdGielRetry = 0x0100,
  kCtCmdGdid = 0x0112,
  kCtCmdGfpnId = 0x011C,
  kCtCmdGpnId = 0x0112,
  kCtAccept = 0x8002,

  kCtGdidRequestSize = 24,
  kCtGdidResponseSize = 20,
  kCtGielRequestSize = 16,
  kCtGielResponseSize = 3088,
  kCtPortIdRequestSize = 20,
  kCtPortIdResponseSize = 80,
  kCtGielEntriesOffset = 20,
  // Entries the interconnect element list response buffer can hold.
  kCtGielMaxEntries = (kCtGielResponseSize - kCtGielEntriesOffset) / sizeof(CoreInterconnectElementEntry),

  kPrivStatsBufferSize = 512,
  kPrivStatsWords = 62,
};

// The adapter library's answer when a CT request is not accepted for sending.
constexpr uint32_t kCtNotAccepted = 0x2000001C;

extern "C" {

// Domain id of an interconnect element (GDID). elementName: the 8-byte name
// (an interconnect element entry starts with it). Returns the pass-through
// status: 0 also on a reject (domainId then unchanged); -1 when the adapter
// library answers 0x2000001C or an argument is missing; -17 without memory.
int CoreGetSwitchDomainID(SDMDevice *device, const uint8_t *elementName, uint8_t *domainId);

// Name of the fabric's principal switch (the interconnect element with the
// lowest domain id, the first in name order among equals) into out[8].
// -24 while the port is in maintenance mode; -1 for a NULL device, a missing
// or short buffer, no memory or a failed retry; otherwise the pass-through
// status (0 when the exchange completed; on a reject out is unchanged).
int CoreGetPrincipalFabricWWN(SDMDevice *device, uint8_t *out, uint32_t size);

// The WWN of the switch the port is attached to (the element whose domain id
// is the port's own domain; 8 zero bytes when none is): 0, -1 (no device,
// no memory, failed retry), -24 (maintenance mode) or the library's status.
// A rejected list or one without elements writes nothing.
int CoreGetAttachedSwitchFabricWWN(SDMDevice *device, uint8_t *out, uint32_t size);

// How an ELS echo reaches wwn: 3 (by the fabric controller's address) when
// it names one of the fabric's interconnect elements, 2 (by name) otherwise,
// also for a rejected or empty list; 0 for a NULL device or a failed retry.
int CoreGetDestinationAddressType(SDMDevice *device, const uint8_t *wwn);

// Name of the fabric port the port is attached to (GFPN_ID of its own port
// id) into out[8]. -24 in maintenance mode; -1 for a NULL device, a missing
// or short buffer, no memory or a failed pass-through; 0 when the exchange
// completed (on a reject out is unchanged).
int CoreGetAdjacentFabricWWN(SDMDevice *device, uint8_t *out, uint32_t size);

// GPN_ID of the port's own port id; only logs the response and reason codes
// (out is not written). Results as CoreGetAdjacentFabricWWN.
int CoreGetAdjacentAdapterPortName(SDMDevice *device, uint8_t *out, uint32_t size);

// Refreshes PrincipalFabricWWPN and AdjacentFabricWWN of every record of the
// device database; a completed but rejected exchange stores zeros. Returns
// the last adjacent-name result (0 for an empty database).
int CoreUpdateFabricWWN(void);

// Firmware private statistics: 62 u32 words into out (size in bytes, at
// least 248). -24 in maintenance mode; -1 for a NULL device, a chip family
// below 25, a missing or short output or a failed read; -17 without memory.
int CoreGetAdapterFwPrivateStatsData(SDMDevice *device, uint32_t *out, uint32_t size);

// qsort comparator of interconnect element entries: their 8-byte names
// compared as 16-digit hexadecimal texts.
int CoreCompareIEPortName(const void *a, const void *b);

// ---- requests and responses as plain buffers ----

// Fills the 16-byte preamble of a request at req.
void CoreCtBuildPreamble(uint8_t *req, uint8_t gsType, uint8_t gsSubtype, uint16_t command);
// GDID request (24 bytes) for an element name.
void CoreCtBuildGdid(uint8_t *req, const uint8_t *elementName);
// GIEL request (16 bytes) with command code 0x0101 or 0x0100.
void CoreCtBuildGiel(uint8_t *req, uint16_t command);
// GFPN_ID or GPN_ID request (20 bytes) for a port id of 3 bytes.
void CoreCtBuildPortIdQuery(uint8_t *req, uint16_t command, const uint8_t *portId);

// Response code (bytes 8..9) and reason code (byte 13); 0 for a response too
// short to hold them.
uint16_t CoreCtResponseCode(const uint8_t *rsp, uint32_t length);
uint8_t CoreCtReasonCode(const uint8_t *rsp, uint32_t length);
// 1 with the domain id (byte 17) of an accepted GDID response, else 0.
int CoreCtDecodeGdid(const uint8_t *rsp, uint32_t length, uint8_t *domainId);
// Entries of an accepted GIEL response that the buffer really holds: the
// element count at bytes 16..19, bounded by the length. -1 when the response
// is no accept or too short for the count.
int32_t CoreCtDecodeGielCount(const uint8_t *rsp, uint32_t length);
// 1 with the 8-byte name (bytes 16..23) of an accepted GFPN_ID or GPN_ID
// response, else 0.
int CoreCtDecodePortName(const uint8_t *rsp, uint32_t length, uint8_t *name);

}  // extern "C"
