// Name server queries: each builds a CT_IU for the directory service
// (GS_Type 0xFC, name server 0x02), sends it through the HBA API CT
// pass-through and hands back or logs the accepted response.
#include "diag/NameServerQueries.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/CoreLog.h"
#include "core/FabricConfigQueries.h"

namespace {

constexpr uint16_t kCtAccept = 0x8002;
constexpr uint16_t kGidPn = 0x0121, kGftId = 0x0117, kGffId = 0x011F, kGnnFt = 0x0173, kGpnFt = 0x0172;
constexpr size_t kNameEntrySize = 16;
constexpr size_t kMaxListed = 64;

uint16_t ResponseCode(const uint8_t *r) { return static_cast<uint16_t>(r[8] << 8 | r[9]); }

// One name server request; the response buffer (released by the caller) or
// NULL with *status set.
uint8_t *SendNsQuery(HBA_HANDLE handle, const char *what, uint16_t command, uint16_t maxRsp, const uint8_t *payload,
                     uint32_t payloadSize, uint32_t responseSize, bool alwaysV2, HBA_STATUS *status,
                     const char *requestTitle = nullptr) {
  uint8_t *response = static_cast<uint8_t *>(calloc(1, responseSize));
  if (!response) {
    CoreLogMessage(100, "%s: could not allocate the response buffer.", what);
    *status = HBA_STATUS_ERROR;
    return nullptr;
  }
  uint8_t request[24] = {};
  hbacore::BuildCtHeader(request, 0xFC, 0x02, command, maxRsp);
  memcpy(request + kFcsHeaderSize, payload, payloadSize);
  if (requestTitle) {
    CoreLogMessage(100, "%s", requestTitle);
    PrintBuffer(request, kFcsHeaderSize + payloadSize);
  }
  *status = hbacore::SendCtPassThru(handle, what, request, kFcsHeaderSize + payloadSize, response, responseSize,
                                    alwaysV2);
  if (*status != HBA_STATUS_OK) {
    CoreLogMessage(100, "%s - Status Error %x", what, *status);
    free(response);
    return nullptr;
  }
  return response;
}

// The accept itself, else NULL with the response released.
uint8_t *AcceptOnly(const char *what, uint8_t *response) {
  if (!response) return nullptr;
  if (ResponseCode(response) == kCtAccept) return response;
  CoreLogMessage(100, "%s: response code 0x%x, reason code 0x%x.", what, ResponseCode(response), response[13]);
  free(response);
  return nullptr;
}

void PortIdPayload(uint32_t fcId, uint8_t out[4]) {
  out[0] = 0;
  out[1] = static_cast<uint8_t>(fcId >> 16);
  out[2] = static_cast<uint8_t>(fcId >> 8);
  out[3] = static_cast<uint8_t>(fcId);
}

// GFT_ID / GFF_ID of the adapter's own port: the attributes are read first
// for its port id, and the request goes out by version 2.
HBA_STATUS OwnPortQuery(HBA_HANDLE handle, const char *what, uint16_t command, uint16_t maxRsp, uint32_t size,
                        bool logReject) {
  HBA_PORTATTRIBUTES attributes;
  memset(&attributes, 0, sizeof attributes);
  HBA_STATUS status = HBA_GetAdapterPortAttributes(handle, 0, &attributes);
  if (status != HBA_STATUS_OK) {
    CoreLogMessage(100, "%s: HBA_GetAdapterPortAttributes failed, status %d.", what, status);
    return status;
  }
  uint8_t payload[4];
  PortIdPayload(attributes.PortFcId, payload);
  uint8_t *response =
      SendNsQuery(handle, what, command, maxRsp, payload, 4, size, true, &status, "\n SendCtRftIdFcp Request Buffer");
  if (!response) return status;
  if (logReject && ResponseCode(response) != kCtAccept) {
    CoreLogMessage(100, "%s: response code 0x%x, reason code 0x%x.", what, ResponseCode(response), response[13]);
  } else {
    CoreLogMessage(100, "%s", "\n GetFC_4_Feautures Response Buffer(Response from name server)");
    PrintBuffer(response, size);
  }
  free(response);
  return HBA_STATUS_OK;
}

HBA_STATUS ListNames(HBA_HANDLE handle, const char *what, uint16_t command, bool nodes, uint8_t *chosen) {
  static const uint8_t kFcpType[4] = {0, 0, 0, 8};
  HBA_STATUS status = HBA_STATUS_OK;
  uint8_t *response = SendNsQuery(handle, what, command, 256, kFcpType, 4, kGnnFtResponseSize, false, &status);
  if (!response) return status;
  if (chosen) CoreLogMessage(100, "%s", nodes ? "Select the Node Name " : "Select the Port Name ");
  uint8_t names[kMaxListed][8];
  size_t count = hbacore::DecodeNameList(response, kGnnFtResponseSize, names, kMaxListed);
  for (size_t i = 0; i < count; ++i) {
    CoreLogMessage(100, "%d:\t", static_cast<int>(i + 1));
    PrintWWN(names[i]);
    CoreLogMessage(100, "%s", nodes ? " " : "\n");
  }
  if (chosen) {
    unsigned choice = 0;
    int got = scanf("%u", &choice);
    CoreLogMessage(100, "\n\t retBytes=%d", got);
    if (got == 1 && choice >= 1 && choice <= count) {
      memcpy(chosen, names[choice - 1], 8);
      CoreLogMessage(100, "%s", nodes ? "\n\t NodeWWN Entered: " : "\n\t PortWWN Entered: ");
      PrintWWN(chosen);
      CoreLogMessage(100, "%s", "\n");
    } else {
      CoreLogMessage(100, "%s", "Invalid Selection ");
    }
    for (int c = getchar(); c != '\n' && c != EOF; c = getchar()) {
    }
  }
  free(response);
  return HBA_STATUS_OK;
}

}  // namespace

namespace hbacore {

size_t DecodeNameList(const uint8_t *response, size_t length, uint8_t (*names)[8], size_t maxEntries) {
  if (!response) return 0;
  size_t count = 0;
  for (size_t at = kFcsHeaderSize; count < maxEntries && at + kNameEntrySize <= length; at += kNameEntrySize) {
    if (names) memcpy(names[count], response + at + 8, 8);
    ++count;
    if (response[at] & 0x80) break;
  }
  return count;
}

}  // namespace hbacore

extern "C" {

uint8_t *GetPortIDFromPortName(HBA_HANDLE handle, const uint8_t *portName) {
  if (!portName) return nullptr;
  HBA_STATUS status;
  uint8_t *response = AcceptOnly("GetPortIDFromPortName",
                                 SendNsQuery(handle, "GetPortIDFromPortName", kGidPn, 1, portName, 8,
                                             kGidPnResponseSize, false, &status, "\n GID_PN Request Buffer"));
  if (response) {
    CoreLogMessage(100, "%s", "\n Get Port ID from Port Name Response Buffer(Response from name server)");
    PrintBuffer(response, kGidPnResponseSize);
  }
  return response;
}

uint8_t *GetPortFC_4_Feautures(HBA_HANDLE handle, const HBA_PORTATTRIBUTES *attributes) {
  if (!attributes) return nullptr;
  uint8_t payload[4];
  PortIdPayload(attributes->PortFcId, payload);
  HBA_STATUS status;
  uint8_t *response = AcceptOnly("GetPortFC_4_Feautures",
                                 SendNsQuery(handle, "GetPortFC_4_Feautures", kGffId, 32, payload, 4,
                                             kGffIdResponseSize, false, &status, "\n SendCtRftIdFcp Request Buffer"));
  if (response) {
    CoreLogMessage(100, "%s", "\n GetFC_4_Feautures Response Buffer(Response from name server)");
    PrintBuffer(response, kGffIdResponseSize);
  }
  return response;
}

HBA_STATUS GetFC_4_Types(HBA_HANDLE handle) {
  return OwnPortQuery(handle, "GetFC_4_Types", kGftId, 8, kGftIdResponseSize, false);
}

HBA_STATUS GetFC_4_Feautures(HBA_HANDLE handle) {
  return OwnPortQuery(handle, "GetFC_4_Feautures", kGffId, 32, kGffIdResponseSize, true);
}

HBA_STATUS GetNodeNames(HBA_HANDLE handle, uint8_t *chosenName) {
  return ListNames(handle, "GetNodeNames", kGnnFt, true, chosenName);
}

HBA_STATUS GetPortNames(HBA_HANDLE handle, uint8_t *chosenName) {
  return ListNames(handle, "GetPortNames", kGpnFt, false, chosenName);
}

}  // extern "C"
