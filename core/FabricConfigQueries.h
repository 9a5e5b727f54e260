// Fabric configuration server queries (FC-GS management service) sent as
// CT pass-through requests on an HBA API adapter handle.
#pragma once

#include <time.h>

#include <hbaapi.h>
#include <stddef.h>
#include <stdint.h>

extern "C" {

// 2 selects the version 2 CT pass-through, 1 the version 1 one; any other
// value makes every query fail without sending.
extern int gHbaApiVersion;

// Response sizes of the queries (the whole response, CT header included).
enum {
  kFcsHeaderSize = 16,
  kGielResponseSize = 416,
  kGietResponseSize = 20,
  kGdidResponseSize = 20,
  kGmidResponseSize = 20,
  kGfnResponseSize = 24,
  kGmalResponseSize = 8181,
  kGplResponseSize = 6176,
  kGppnResponseSize = 20,
  kGapnlResponseSize = 6176,
  kGpsResponseSize = 24,
  kGpscResponseSize = 20,
};

// Each returns the accepted response (a block of the size above, released
// with free()) or NULL.
uint8_t *GetInterconnectElementList(HBA_HANDLE handle, void *unused);
uint8_t *GetInterconnectElementType(HBA_HANDLE handle, const uint8_t *elementName);
uint8_t *GetInterconnectElementDomainID(HBA_HANDLE handle, const uint8_t *elementName);
uint8_t *GetInterconnectElementManagementAddress(HBA_HANDLE handle, const uint8_t *elementName);
uint8_t *GetInterconnectElementFabricName(HBA_HANDLE handle, const uint8_t *elementName);
uint8_t *GetInterconnectElementManagementAddressList(HBA_HANDLE handle, const uint8_t *elementName);
uint8_t *GetInterconnectElementPortType(HBA_HANDLE handle, const uint8_t *elementName);
uint8_t *GetInterconnectElementPhyscalPortNumber(HBA_HANDLE handle, const uint8_t *portName);
uint8_t *GetInterconnectElementAttachedPorts(HBA_HANDLE handle, const uint8_t *portName);
uint8_t *GetInterconnectElementPortState(HBA_HANDLE handle, const uint8_t *portName);
uint8_t *GetInterconnectElementPortSpeedCap(HBA_HANDLE handle, const uint8_t *portName);

void printInterconnectElementType(uint32_t value);
void printInterconnectElementPortType(uint32_t value);
void printInterconnectElementPortModuleType(uint32_t value);
void printInterconnectElementTXPortType(uint32_t value);
void printInterconnectElementPortState(uint32_t value);
void printInterconnectElementPortSpeedCap(uint32_t value);
void printInterconnectElementPortOpSpeed(uint32_t value);
void PrintBuffer(const uint8_t *bytes, uint32_t size);
void PrintWWN(const uint8_t *name);
void PrintHexString(const uint8_t *bytes, uint32_t size, int flag);

}  // extern "C"

namespace hbacore {

// The 16-byte CT_IU header of a request; maxRsp is the maximum response
// size in 4-byte words.
void BuildCtHeader(uint8_t *out, uint8_t gsType, uint8_t gsSubtype, uint16_t command, uint16_t maxRsp);
// Sends one request through the HBA API CT pass-through: version 2 (from
// the adapter's port `port`, port 0 unless given, whose attributes land in
// attributesOut when given) when gHbaApiVersion is 2 or alwaysV2 is set,
// version 1 when it is 1; any other version fails with HBA_STATUS_ERROR
// without sending.
HBA_STATUS SendCtPassThru(HBA_HANDLE handle, const char *what, const uint8_t *request, uint32_t requestSize,
                          uint8_t *response, uint32_t responseSize, bool alwaysV2,
                          HBA_PORTATTRIBUTES *attributesOut = nullptr, HBA_UINT32 port = 0);

}  // namespace hbacore
