/*
 * Sends CT pings and trace routes to a target port and turns accepted trace replies into linked
 * lists of hops. There are two ways out: the HBA API senders, which repeat a request while the
 * fabric is busy, and the adapter library senders, which send once. Both share the request
 * builders and the bounds-checked response readers. DiagnosticsCTCommand drives the HBA API way:
 * it picks the target, opens the adapter, sets the sending port that the senders read from shared
 * state, loops over the requests and closes the adapter again. Response buffers and paths are heap
 * memory that passes to the caller.
 */
#include "diag/CtPing.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "core/ByteOrder.h"
#include "core/CoreLog.h"
#include "core/FabricConfigQueries.h"
#include "core/OsLayer.h"
#include "core/SdmDevice.h"
#include "core/TopologyScan.h"
#include "core/ZdCalls.h"
#include "diag/DiagSettings.h"
#include "diag/FcPing.h"
#include "diag/HbaStatistics.h"
#include "output/EngineServices.h"

// Points into a path that the caller of CoreGetCTFabricTraceRoutePath owns; it is not a second
// owner, and FreeTraceRoutePath clears it when that hop is released.
TraceRouteHop *pFirstPath = nullptr;

namespace {

// A response with any other code holds no usable ping or path data.
constexpr uint16_t kAccept = 0x8002;
constexpr uint16_t kFpng = 0x0401, kFtr = 0x0400;
constexpr int kMaxRequests = 6;
constexpr int kDefaultCount = 100;
constexpr int kNoPort = 8, kNoTarget = 206, kBadWwpn = 207, kNotReachable = 208;
constexpr int kPingFailed = kCtPingFailed, kTraceFailed = kCtTraceFailed;

using hbacore::Be32;
using hbacore::PutBe32;

// Gives a token from 0 to 65535. It reseeds the process-wide generator, and equal seeds give equal
// tokens, so calls within the same second draw the same one.
uint32_t DrawToken(uint32_t seed) {
  srand(seed);
  return static_cast<uint32_t>(rand() % 65536);
}

// Sends with the same token while the fabric answers busy, one second
// apart, at most six requests; the last response, or NULL.
template <typename Send>
uint8_t *SendWithRetries(const char *what, size_t size, Send send) {
  // Holds the busy answer of the round before. It is released only when another send follows, so
  // after a sixth busy answer the caller still gets that response: six sends, five pauses.
  uint8_t *response = nullptr;
  for (int sent = 0; sent < kMaxRequests; ++sent) {
    if (response) {
      free(response);
      OSSSleep(1);
    }
    response = send();
    // A failed send is not repeated; only a busy answer from the fabric is.
    if (!response) return nullptr;
    const uint8_t reason = hbacore::CtReasonCode(response, size);
    CoreLogMessage(CORE_MSG_DEBUG, "%s: Command Response 0x%x - Reason Code %x", what,
                   hbacore::CtResponseCode(response, size), reason);
    if (!hbacore::CtBusyReason(reason)) break;
  }
  return response;
}

// The port of the open adapter that CT commands go out of: the one the
// command was given for, port 0 outside a command.
HBA_UINT32 gSendingPort = 0;

// One CT request through the HBA API from the sending port; the response
// buffer (zeroed, of that size) or NULL.
uint8_t *SendHbaRequest(HBA_HANDLE handle, const char *what, uint8_t *request, uint32_t requestSize,
                        uint32_t responseSize, bool sourceIsOwnPort) {
  // Zeroed, so that a response the call did not fill in reads as code 0, which is not an accept.
  uint8_t *response = static_cast<uint8_t *>(calloc(1, responseSize));
  if (!response) return nullptr;
  HBA_STATUS status;
  // The caller leaves the source name at offset 24 empty, because it is known only once the
  // adapter has been asked; the request must therefore be at least 32 bytes long.
  if (sourceIsOwnPort) {
    // The trace route names the sending port as its source.
    HBA_PORTATTRIBUTES attributes;
    memset(&attributes, 0, sizeof attributes);
    status = HBA_GetAdapterPortAttributes(handle, gSendingPort, &attributes);
    if (status != HBA_STATUS_OK) {
      free(response);
      return nullptr;
    }
    memcpy(request + 24, attributes.PortWWN.wwn, 8);
  }
  status = hbacore::SendCtPassThru(handle, what, request, requestSize, response, responseSize, false, nullptr,
                                   gSendingPort);
  // The log line reads byte 13 directly, so the response size has to be at least 14; the callers
  // here pass 20 and 1884.
  if (status != HBA_STATUS_OK) {
    CoreLogMessage(CORE_MSG_DEBUG, "%s - Status Error %x (response 0x%x, reason %x)", what, status,
                   hbacore::CtResponseCode(response, responseSize), response[13]);
    free(response);
    return nullptr;
  }
  return response;
}

int CtFinish(int status) {
  CoreLogMessage(CORE_MSG_DEBUG, "DiagnosticsCTCommand: return %d", status);
  return status;
}

}  // namespace

namespace hbacore {

uint16_t CtMaxResidualWords(uint32_t responseSize) {
  // The comparison comes first because the subtraction is unsigned and would wrap for a buffer
  // shorter than the header.
  return static_cast<uint16_t>(responseSize > kFcsHeaderSize ? (responseSize - kFcsHeaderSize) / 4 : 0);
}

// The payload starts at offset 16: a count, a descriptor word, the 8-byte port name and the token,
// 16 + 4 + 4 + 8 + 4 = 36 bytes in all. The buffer must hold kFpngRequestSize bytes.
void BuildFpngRequest(uint8_t *out, const uint8_t *destination, uint32_t token, uint16_t maxRsp) {
  memset(out, 0, kFpngRequestSize);
  BuildCtHeader(out, 0xFA, 0x01, kFpng, maxRsp);
  PutBe32(out + 16, 1);
  PutBe32(out + 20, 0x00020008);
  memcpy(out + 24, destination, 8);
  PutBe32(out + 32, token);
}

// Two descriptor and name pairs, source at 20 and destination at 32, are followed by the token at
// 44, a vendor field at 48 and the entry limit at 64, which ends the 68 bytes. A null source
// leaves its name zero for SendHbaRequest to fill in.
void BuildFtrRequest(uint8_t *out, const uint8_t *source, const uint8_t *destination, uint32_t token,
                     uint32_t maximum, uint16_t maxRsp) {
  memset(out, 0, kFtrRequestSize);
  BuildCtHeader(out, 0xFA, 0x01, kFtr, maxRsp);
  PutBe32(out + 16, 1);
  PutBe32(out + 20, 0x00020008);
  if (source) memcpy(out + 24, source, 8);
  PutBe32(out + 32, 0x00020008);
  memcpy(out + 36, destination, 8);
  PutBe32(out + 44, token);
  // Exactly eight bytes, padded with two spaces and without a terminator; bytes 56 to 63 stay
  // zero.
  memcpy(out + 48, "Zendar  ", 8);
  PutBe32(out + 64, maximum);
}

uint16_t CtResponseCode(const uint8_t *response, size_t length) {
  if (!response || length < kFcsHeaderSize) return 0;
  // The code is big-endian: bytes 0x80 and 0x02 give 0x8002.
  return static_cast<uint16_t>(response[8] << 8 | response[9]);
}

uint8_t CtReasonCode(const uint8_t *response, size_t length) {
  // A missing or short response gives reason 0, which does not count as busy and so causes no
  // further send.
  return response && length >= kFcsHeaderSize ? response[13] : 0;
}

bool CtBusyReason(uint8_t reason) { return reason == 3 || reason == 5; }

int FtrPathEntryCount(const uint8_t *response, size_t length, uint32_t maximum) {
  // The length test has to come before the count at offset 44 is read and before the subtraction
  // below, which would wrap on a shorter buffer.
  if (CtResponseCode(response, length) != kAccept || length < kFtrPathEntriesOffset) return -1;
  const uint32_t n = Be32(response + 44);
  if (n == 0 || n > maximum) return -1;
  // Dividing the space keeps a huge count from overflowing a multiplication. For 1884 bytes, (1884
  // - 48) / 36 = 51 entries fit, so the limit of 50 is always covered.
  if ((length - kFtrPathEntriesOffset) / kFtrPathEntrySize < n) return -1;
  return static_cast<int>(n);
}

// Copies the entries into a list in the order received. The caller's pointer is set only after the
// last hop is linked, so it never sees a partial path, and the response may be freed afterwards.
int DecodeFtrPath(const uint8_t *response, size_t length, uint32_t maximum, TraceRoutePath **path) {
  *path = nullptr;
  const int n = FtrPathEntryCount(response, length, maximum);
  if (n < 0) return -1;
  auto *p = static_cast<TraceRoutePath *>(calloc(1, sizeof(TraceRoutePath)));
  if (!p) return -1;
  p->Number_Path_Entries = static_cast<uint32_t>(n);
  // Points at the link to fill next, first the head and then each hop's next, so appending needs
  // no special case for the first hop.
  TraceRouteHop **tail = &p->head;
  for (int i = 0; i < n; ++i) {
    const uint8_t *e = response + kFtrPathEntriesOffset + static_cast<size_t>(i) * kFtrPathEntrySize;
    auto *hop = static_cast<TraceRouteHop *>(calloc(1, sizeof(TraceRouteHop)));
    if (!hop) {
      CoreLogMessage(CORE_MSG_DEBUG, "CTGetTraceRoutePath: malloc Failed.");
      // The zeroed allocations keep the list terminated at each step, so the hops built so far can
      // be released like a full path.
      FreeTraceRoutePath(p);
      return -1;
    }
    // An entry is 8 + 4 + 8 + 4 + 8 + 4 = 36 bytes, with the ingress port at 12 and the egress
    // port at 24. Port numbers are converted from big-endian, while the domain ID keeps its
    // received bytes.
    memcpy(hop->SwitchFabricWWN, e, 8);
    memcpy(hop->SwitchDomainID, e + 8, 4);
    memcpy(hop->IngressPortName, e + 12, 8);
    hop->IngressPortNo = Be32(e + 20);
    memcpy(hop->EgressPortName, e + 24, 8);
    hop->EgressPortNo = Be32(e + 32);
    *tail = hop;
    tail = &hop->next;
  }
  *path = p;
  return 0;
}

}  // namespace hbacore

extern "C" {

void FreeTraceRoutePath(TraceRoutePath *path) {
  if (!path) return;
  for (TraceRouteHop *h = path->head; h;) {
    // The link is read before the hop is released, as the hop cannot be touched afterwards.
    TraceRouteHop *next = h->next;
    CoreLogMessage(CORE_MSG_DEBUG, "DiagnosticsCTCommand: Deallocating %s...", hbacore::ColonWwnText(h->EgressPortName).c_str());
    // Without this the shared pointer would go on pointing at released memory.
    if (pFirstPath == h) pFirstPath = nullptr;
    free(h);
    h = next;
  }
  free(path);
}

// A non-null result means only that the request went through: a reject comes back too, so the
// caller has to check the response code. The destination must be eight bytes long.
uint8_t *SendFCP(HBA_HANDLE handle, const uint8_t *destination, uint32_t token) {
  if (!destination) return nullptr;
  uint8_t request[kFpngRequestSize];
  hbacore::BuildFpngRequest(request, destination, token, hbacore::CtMaxResidualWords(kFpngResponseSize));
  uint8_t *response = SendHbaRequest(handle, "SendFCP", request, sizeof request, kFpngResponseSize, false);
  if (response && hbacore::CtResponseCode(response, kFpngResponseSize) != kAccept)
    CoreLogMessage(CORE_MSG_DEBUG, "SendFCP Command Response 0x%x - Reason Code %x, Explanation %x",
                   hbacore::CtResponseCode(response, kFpngResponseSize), response[13], response[14]);
  return response;
}

// Returns 0 only for an accept. The reply pointer is optional; when given, it receives a separate
// copy that the caller releases, and it stays null on failure.
int CTDoFCPing(HBA_HANDLE handle, const uint8_t *destination, uint8_t **reply) {
  if (reply) *reply = nullptr;
  // Drawn once, outside the lambda, so that repeated sends carry the same token.
  const uint32_t token = DrawToken(static_cast<uint32_t>(time(nullptr)));
  uint8_t *response = SendWithRetries("CTDoFCPing: SendFCP", kFpngResponseSize,
                                      [&] { return SendFCP(handle, destination, token); });
  if (!response) return -1;
  const uint8_t reason = response[13];
  CoreLogMessage(CORE_MSG_DEBUG, "CTDoFCPing: SendFCP Got data:  iStatus:  %x.",
                 hbacore::CtResponseCode(response, kFpngResponseSize));
  if (!hbacore::CtBusyReason(reason) && reason != 0xF4)
    CoreLogMessage(CORE_MSG_DEBUG, "CTDoFCPing: SendFCP Got data:  token:  %x.", Be32(response + 16));
  int rc = -1;
  if (hbacore::CtResponseCode(response, kFpngResponseSize) == kAccept) {
    uint8_t *copy = static_cast<uint8_t *>(calloc(1, kFpngResponseSize));
    if (copy) {
      memcpy(copy, response, kFpngResponseSize);
      if (reply)
        *reply = copy;
      else
        free(copy);
      // Reached only when the copy could be allocated, so success with a reply pointer means that
      // the reply is set.
      rc = 0;
    }
  }
  free(response);
  return rc;
}

// Like SendFCP, this hands back rejects as well. The request carries the token plus one, so a
// token of 65535 goes out as 65536 in the 32-bit field.
uint8_t *GetFTRList(HBA_HANDLE handle, const uint8_t *destination, uint32_t token, uint32_t maximum) {
  if (!destination) return nullptr;
  uint8_t request[kFtrRequestSize];
  const uint16_t maxRsp = hbacore::CtMaxResidualWords(kFtrResponseSize);
  hbacore::BuildFtrRequest(request, nullptr, destination, token + 1, maximum, maxRsp);
  CoreLogMessage(CORE_MSG_DEBUG, "GetFTRList: lRespBufferLength=0x%x (%d)", kFtrResponseSize, kFtrResponseSize);
  CoreLogMessage(CORE_MSG_DEBUG, "GetFTRList: ReqBuffer.sCtHeader.Command=0x%x (%d)", kFtr, kFtr);
  CoreLogMessage(CORE_MSG_DEBUG, "GetFTRList: ReqBuffer.sCtHeader.MaxRspSize=0x%x (%d)", maxRsp, maxRsp);
  uint8_t *response = SendHbaRequest(handle, "GetFTRList", request, sizeof request, kFtrResponseSize, true);
  if (!response) return nullptr;
  // An accept that claims more entries than asked for is treated like a failed send, which also
  // ends the retry loop.
  if (hbacore::CtResponseCode(response, kFtrResponseSize) == kAccept && Be32(response + 44) > maximum) {
    free(response);
    return nullptr;
  }
  return response;
}

// Sends until the fabric is no longer busy, then decodes the answer. A reject and an unusable
// entry count both end as -1 with a null path, since DecodeFtrPath refuses them.
int CTGetTraceRoutePath(HBA_HANDLE handle, const uint8_t *destination, TraceRoutePath **path) {
  if (!path) return -1;
  *path = nullptr;
  const uint32_t token = DrawToken(static_cast<uint32_t>(time(nullptr)));
  uint8_t *response = SendWithRetries("CTGetTraceRoutePath: GetFTRList", kFtrResponseSize, [&] {
    return GetFTRList(handle, destination, token, kFtrMaxPathEntries);
  });
  if (!response) {
    CoreLogMessage(CORE_MSG_DEBUG, "CTGetTraceRoutePath: Failed");
    return -1;
  }
  if (hbacore::CtResponseCode(response, kFtrResponseSize) == kAccept && Be32(response + 44) > kFtrMaxPathEntries)
    CoreLogMessage(CORE_MSG_DEBUG, "CTGetTraceRoutePath: Failed (Maximum number of hops reached)!");
  // One path entry is a route too: the destination hangs off the first switch.
  const int rc = hbacore::DecodeFtrPath(response, kFtrResponseSize, kFtrMaxPathEntries, path);
  free(response);
  CoreLogMessage(CORE_MSG_DEBUG, rc == 0 ? "CTGetTraceRoutePath: END. HBA_STATUS_OK"
                                         : "CTGetTraceRoutePath: END. HBA_STATUS_NO_PATH");
  return rc;
}

// Sends a single ping without retries. The result reports the pass-through call, not the fabric's
// answer: a reject is logged and still gives 0. A failed call or a null argument gives -1, a
// failed allocation -17.
int CoreSendCTPassThruFCPing(SDMDevice *port, const uint8_t *destination) {
  if (!port || !destination) return -1;
  const uint32_t token = DrawToken(static_cast<uint32_t>(time(nullptr)));
  uint8_t request[kFpngRequestSize];
  hbacore::BuildFpngRequest(request, destination, token, hbacore::CtMaxResidualWords(kFpngResponseSize));
  uint8_t *response = static_cast<uint8_t *>(calloc(1, kFpngResponseSize));
  if (!response) return -17;
  uint32_t status = ZdCall(SDSendCTPassThru, port->DeviceHandle, static_cast<const uint8_t *>(request),
                           static_cast<uint32_t>(kFpngRequestSize), response, static_cast<uint32_t>(kFpngResponseSize));
  int rc = -1;
  if (status == 0) {
    const uint16_t code = hbacore::CtResponseCode(response, kFpngResponseSize);
    if (code == kAccept)
      CoreLogMessage(CORE_MSG_DEBUG, "CoreSendCTPassThruFCPing: Response 0x%x, token %x", code, Be32(response + 16));
    else
      CoreLogMessage(CORE_MSG_DEBUG, "CoreSendCTPassThruFCPing: Response 0x%x - Reason Code %x, Explanation %x",
                     code, response[13], response[14]);
    rc = 0;
  }
  free(response);
  return rc;
}

// Returns the response whether or not it is an accept, so the caller must check it. Unlike
// GetFTRList, it puts the port's name into the request as source right away.
uint8_t *CoreGetCTFTRList(SDMDevice *port, const uint8_t *destination, uint32_t maximum) {
  if (!port || !destination) return nullptr;
  const uint32_t token = DrawToken(static_cast<uint32_t>(time(nullptr)));
  // 84 is the entry offset of 48 plus room for one more entry of 36; a maximum of 50 gives 1884
  // bytes, the same as kFtrResponseSize.
  const uint32_t size = maximum * kFtrPathEntrySize + 84;
  uint8_t request[kFtrRequestSize];
  hbacore::BuildFtrRequest(request, sdm::Wwpn(port), destination, token, maximum, hbacore::CtMaxResidualWords(size));
  uint8_t *response = static_cast<uint8_t *>(calloc(1, size));
  if (!response) return nullptr;
  PutBe32(response + 20, token);
  ZdCall(SDSendCTPassThru, port->DeviceHandle, static_cast<const uint8_t *>(request),
         static_cast<uint32_t>(kFtrRequestSize), response, size);
  const int n = hbacore::FtrPathEntryCount(response, size, maximum);
  // The count is -1 for anything but a well-formed accept, and then nothing is logged here.
  for (int i = 0; i < n; ++i) {
    const uint8_t *e = response + kFtrPathEntriesOffset + static_cast<size_t>(i) * kFtrPathEntrySize;
    CoreLogMessage(CORE_MSG_DEBUG,
                   "CoreGetCTFTRList: Switch Fabric WWN %s Domain_ID %02x%02x%02x%02x Egress %s (%u) Ingress %s (%u)",
                   hbacore::ColonWwnText(e).c_str(), e[8], e[9], e[10], e[11], hbacore::ColonWwnText(e + 24).c_str(), Be32(e + 32),
                   hbacore::ColonWwnText(e + 12).c_str(), Be32(e + 20));
  }
  return response;
}

int CoreGetCTFabricTraceRoutePath(SDMDevice *port, const uint8_t *destination, TraceRoutePath **path) {
  if (!path) return -1;
  *path = nullptr;
  if (!port || !destination) return -1;
  uint8_t *response = CoreGetCTFTRList(port, destination, kFtrMaxPathEntries);
  if (!response) return -1;
  // Must match the size that CoreGetCTFTRList allocates for the same maximum, because the decoder
  // takes its bounds from it.
  const uint32_t size = kFtrMaxPathEntries * kFtrPathEntrySize + 84;
  // These tests only explain the failure in the log; DecodeFtrPath itself refuses a count of 0 or
  // above the limit.
  if (hbacore::CtResponseCode(response, size) == kAccept) {
    const uint32_t n = Be32(response + 44);
    if (n == 0) CoreLogMessage(CORE_MSG_DEBUG, "CoreGetCTFabricTraceRoutePath: Found no path!");
    if (n > kFtrMaxPathEntries)
      CoreLogMessage(CORE_MSG_DEBUG, "CoreGetCTFabricTraceRoutePath: Maximum nomber of hops exceeded!");
  }
  // Cleared before decoding, so that a response which cannot be decoded does not leave the hops of
  // an earlier path in place.
  pFirstPath = nullptr;
  const int rc = hbacore::DecodeFtrPath(response, size, kFtrMaxPathEntries, path);
  if (rc == 0) pFirstPath = (*path)->head;
  free(response);
  return rc;
}

// Runs one command from start to end: choose the target, open the adapter through its HBA API
// index, repeat the request, then report and close. Because the sending port is shared state, two
// commands must not run at the same time.
int DiagnosticsCTCommand(SDMDevice *port, const char *targetWwpn, int count, int stopOnError, int *elapsedMs,
                         char *text, int textSize, int type) {
  CoreLogMessage(CORE_MSG_DEBUG, "DiagnosticsCTCommand: Enter...");
  // Any type other than 1, known or not, fails with the trace route's code.
  const int failed = type == 1 ? kPingFailed : kTraceFailed;
  SDMTarget *target = nullptr;
  static const hbacore::TargetRefusals kRefusals = {
      "DiagnosticsCTCommand", kNoPort, kNoTarget, kBadWwpn, kNotReachable, kNoTarget,
      "Unable to send CT command on selected target device (LUN 0 not available).", ""};
  const hbacore::TargetChoice choice = hbacore::ChooseTarget(port, targetWwpn, &target);
  const int refused = hbacore::RefuseTarget(choice, port, target, text, textSize, kRefusals);
  // A negative value means that the target was accepted; otherwise it is the command's result, and
  // no adapter has been opened yet.
  if (refused >= 0) return refused;
  const uint8_t *destination = sdm::PortWwn(target);
  int index = -1;
  HBA_HANDLE handle = 0;
  if (SDGetHBAAPIIndexUsingSDMIndex(0, &index, sdm::Wwpn(port)) == 0) {
    char name[64];
    memset(name, 0, sizeof name);
    if (HBA_GetAdapterName(static_cast<HBA_UINT32>(index), name) != HBA_STATUS_OK)
      CoreLogMessage(CORE_MSG_DEBUG,
                     "DiagnosticsCTCommand: Unable to get the adapter name from the specified adapter number  %d.",
                     index);
    handle = HBA_OpenAdapter(name);
    if (handle == 0) CoreLogMessage(CORE_MSG_DEBUG, "DiagnosticsCTCommand: Unable to open the specified adapter:  %s", name);
  }
  // The handle stays 0 both when the port has no HBA API index and when opening fails, so there is
  // nothing to close here.
  if (handle == 0) return CtFinish(failed);
  const int sendingPort = hbacore::HbaApiPortByName(handle, sdm::Wwpn(port));
  // A port that is not found by name falls back to port 0.
  gSendingPort = sendingPort > 0 ? static_cast<HBA_UINT32>(sendingPort) : 0;

  // Timing starts after the adapter is open, so it covers the requests and their busy pauses but
  // not the setup.
  const int64_t start = hbacore::MonotonicMs();
  // Only a negative count selects the default of 100; 0 stays 0 and sends nothing.
  if (count < 0) count = kDefaultCount;
  CoreLogMessage(CORE_MSG_DEBUG, "DiagnosticsCTCommand: MaxIteration = %d", count);
  // Nothing sent (a count of 0, an unknown type, a stop before the first
  // request) is no success.
  int status = -1;
  if (type == 1) {
    CoreLogMessage(CORE_MSG_DEBUG, "DiagnosticsCTCommand: CT Ping request...");
    // The stop state is looked at before each request, so a request already under way runs to its
    // end, retries included.
    for (int i = 0; i < count && g_DiagState != 1; ++i) {
      uint8_t *reply = nullptr;
      status = CTDoFCPing(handle, destination, &reply);
      // Only the status matters here; the reply is null after a failure, which free accepts.
      free(reply);
      if (status != 0 && stopOnError) break;
    }
  } else if (type == 2) {
    CoreLogMessage(CORE_MSG_DEBUG, "DiagnosticsCTCommand: CT FTR request...");
    for (int i = 0; i < count; ++i) {
      CoreLogMessage(CORE_MSG_DEBUG, "DiagnosticsCTCommand: g_DiagState = %d", static_cast<int>(g_DiagState));
      if (g_DiagState == 1) break;
      TraceRoutePath *path = nullptr;
      CoreLogMessage(CORE_MSG_DEBUG, "DiagnosticsCTCommand: calling CTGetTraceRoutePath()...");
      status = CTGetTraceRoutePath(handle, destination, &path);
      CoreLogMessage(CORE_MSG_DEBUG, "DiagnosticsCTCommand: CTGetTraceRoutePath() return 0x%x", status);
      // Released in each round, since only the status is kept; a failed round passes null, which
      // is ignored.
      FreeTraceRoutePath(path);
      if (status != 0 && stopOnError) break;
    }
  }
  const int64_t elapsed = hbacore::MonotonicMs() - start;
  int rc = 0;
  // The status is that of the last request sent. Without stopOnError, three requests of which only
  // the third succeeds end as a success.
  if (status != 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "DiagnosticsCTCommand: Unable to send CT command on target (%s) (0x%x)",
                   hbacore::ColonWwnText(destination).c_str(), status);
    hbacore::WriteSummary(text, textSize, "Failed");
    rc = failed;
  } else if (text && textSize > 0) {
    if (elapsedMs) *elapsedMs = static_cast<int>(elapsed);
    hbacore::WriteSummary(text, textSize, "Success");
  }
  HBA_CloseAdapter(handle);
  // Back to port 0, so that a sender called outside a command does not use this command's port.
  gSendingPort = 0;
  return CtFinish(rc);
}

}  // extern "C"
