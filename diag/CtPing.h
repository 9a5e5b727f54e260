// CT ping (fabric ping, FPNG) and fabric trace route (FTR) through the
// fabric configuration server: the requests, their senders over the HBA API
// and the adapter library's CT pass-through, the trace-route path records,
// and the API's CT command.
#pragma once

#include <time.h>

#include <hbaapi.h>
#include <stddef.h>
#include <stdint.h>

struct SDMDevice;

extern "C" {

struct TraceRouteHop {
  uint8_t SwitchFabricWWN[8];
  uint8_t SwitchDomainID[4];  // as received
  uint8_t IngressPortName[8];
  uint32_t IngressPortNo;
  uint8_t EgressPortName[8];
  uint32_t EgressPortNo;
  TraceRouteHop *next;
};

struct TraceRoutePath {
  uint32_t Number_Path_Entries;
  TraceRouteHop *head;
};

// Request, response and path entry sizes.
enum {
  kFpngRequestSize = 36,
  kFpngResponseSize = 20,
  kFtrRequestSize = 68,
  kFtrResponseSize = 1884,
  kFtrMaxPathEntries = 50,
  kFtrPathEntriesOffset = 48,
  kFtrPathEntrySize = 36,
};

// The hops of the last successful CoreGetCTFabricTraceRoutePath.
extern TraceRouteHop *pFirstPath;

// Releases a path and its hops (NULL is ignored).
void FreeTraceRoutePath(TraceRoutePath *path);

// The CT command's failure of a request: of a ping, of a trace route.
enum { kCtPingFailed = 209, kCtTraceFailed = 210 };

// The API's CT command, type 1 CT ping, 2 trace route: 0 "Success"; 8, 66,
// 206, 207, 208; 209 (ping) / 210 (otherwise) "Failed" for a failed request,
// an adapter that cannot be opened, a count of 0 or an unknown type.
int DiagnosticsCTCommand(SDMDevice *port, const char *targetWwpn, int count, int stopOnError, int *elapsedMs,
                         char *text, int textSize, int type);

// HBA API senders: the response (released by the caller with free) or
// NULL; the ping and trace route retry a busy fabric (reason 3 or 5) up to
// six requests one second apart.
uint8_t *SendFCP(HBA_HANDLE handle, const uint8_t *destination, uint32_t token);
int CTDoFCPing(HBA_HANDLE handle, const uint8_t *destination, uint8_t **reply);
uint8_t *GetFTRList(HBA_HANDLE handle, const uint8_t *destination, uint32_t token, uint32_t maximum);
int CTGetTraceRoutePath(HBA_HANDLE handle, const uint8_t *destination, TraceRoutePath **path);

// Adapter library senders of the engine's tests.
int CoreSendCTPassThruFCPing(SDMDevice *port, const uint8_t *destination);
uint8_t *CoreGetCTFTRList(SDMDevice *port, const uint8_t *destination, uint32_t maximum);
int CoreGetCTFabricTraceRoutePath(SDMDevice *port, const uint8_t *destination, TraceRoutePath **path);

}  // extern "C"

namespace hbacore {

// The FPNG request (36 bytes) to a destination port name.
void BuildFpngRequest(uint8_t *out, const uint8_t *destination, uint32_t token, uint16_t maxRsp);
// The FTR request (68 bytes); the maximum of path entries goes big-endian.
void BuildFtrRequest(uint8_t *out, const uint8_t *source, const uint8_t *destination, uint32_t token,
                     uint32_t maximum, uint16_t maxRsp);
// The maximum/residual size of a request whose response buffer has that
// many bytes: the words after the CT header.
uint16_t CtMaxResidualWords(uint32_t responseSize);
// The response code (0 when the buffer is shorter than the header) and the
// reason code of a CT response.
uint16_t CtResponseCode(const uint8_t *response, size_t length);
uint8_t CtReasonCode(const uint8_t *response, size_t length);
// True for the reason codes after which a request is sent again.
bool CtBusyReason(uint8_t reason);
// The number of path entries of an FTR accept when every entry lies in the
// buffer and there are 1 to maximum of them; -1 otherwise.
int FtrPathEntryCount(const uint8_t *response, size_t length, uint32_t maximum);
// The path of an FTR accept (see FtrPathEntryCount); 0 with *path set, -1
// with *path NULL (no memory included).
int DecodeFtrPath(const uint8_t *response, size_t length, uint32_t maximum, TraceRoutePath **path);

}  // namespace hbacore
