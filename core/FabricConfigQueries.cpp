// Fabric configuration server queries: each builds a CT_IU for the
// management service (GS_Type 0xFA, fabric configuration server 0x01), sends
// it through the HBA API CT pass-through and hands back an accepted response.
#include "core/FabricConfigQueries.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/CoreLog.h"

int gHbaApiVersion = 2;  // declared extern "C" in the header

namespace hbacore {

void BuildCtHeader(uint8_t *out, uint8_t gsType, uint8_t gsSubtype, uint16_t command, uint16_t maxRsp) {
  memset(out, 0, kFcsHeaderSize);
  out[0] = 0x01;
  out[4] = gsType;
  out[5] = gsSubtype;
  out[8] = static_cast<uint8_t>(command >> 8);
  out[9] = static_cast<uint8_t>(command);
  out[10] = static_cast<uint8_t>(maxRsp >> 8);
  out[11] = static_cast<uint8_t>(maxRsp);
}

HBA_STATUS SendCtPassThru(HBA_HANDLE handle, const char *what, const uint8_t *request, uint32_t requestSize,
                          uint8_t *response, uint32_t responseSize, bool alwaysV2, HBA_PORTATTRIBUTES *attributesOut,
                          HBA_UINT32 port) {
  if (gHbaApiVersion == 2 || alwaysV2) {
    HBA_PORTATTRIBUTES attributes;
    memset(&attributes, 0, sizeof attributes);
    HBA_STATUS status = HBA_GetAdapterPortAttributes(handle, port, &attributes);
    if (status != HBA_STATUS_OK) {
      CoreLogMessage(100, "%s: HBA_GetAdapterPortAttributes failed, status %d.", what, status);
      return status;
    }
    if (attributesOut) *attributesOut = attributes;
    HBA_UINT32 size = responseSize;
    return HBA_SendCTPassThruV2(handle, attributes.PortWWN, const_cast<uint8_t *>(request), requestSize, response,
                                &size);
  }
  if (gHbaApiVersion == 1)
    return HBA_SendCTPassThru(handle, const_cast<uint8_t *>(request), requestSize, response, responseSize);
  CoreLogMessage(100, "%s: HBA API version %d is not supported.", what, gHbaApiVersion);
  return HBA_STATUS_ERROR;
}

}  // namespace hbacore

namespace {

constexpr uint16_t kCtAccept = 0x8002;

// Sends one fabric configuration server request; payload is an 8-byte name
// or none.
uint8_t *SendFcsQuery(HBA_HANDLE handle, const char *what, uint16_t command, uint16_t maxRsp,
                      const uint8_t *name, uint32_t responseSize) {
  uint8_t *response = static_cast<uint8_t *>(calloc(1, responseSize));
  if (!response) {
    CoreLogMessage(100, "%s: could not allocate the response buffer.", what);
    return nullptr;
  }
  uint8_t request[24] = {};
  hbacore::BuildCtHeader(request, 0xFA, 0x01, command, maxRsp);
  uint32_t requestSize = kFcsHeaderSize;
  if (name) {
    memcpy(request + 16, name, 8);
    requestSize = 24;
  }

  HBA_STATUS status = hbacore::SendCtPassThru(handle, what, request, requestSize, response, responseSize, false);
  if (status != HBA_STATUS_OK) {
    CoreLogMessage(100, "%s: CT pass-through failed, status %d.", what, status);
    free(response);
    return nullptr;
  }
  uint16_t code = static_cast<uint16_t>((response[8] << 8) | response[9]);
  if (code != kCtAccept) {
    CoreLogMessage(100, "%s: response code 0x%x, reason code 0x%x, explanation 0x%x.", what, code,
                   response[13], response[14]);
    free(response);
    return nullptr;
  }
  return response;
}

void LogFromTable(uint32_t value, const uint32_t *values, const char *const *texts, size_t n,
                  const char *other) {
  for (size_t i = 0; i < n; i++) {
    if (values[i] == value) {
      CoreLogMessage(100, "%s", texts[i]);
      return;
    }
  }
  if (other) CoreLogMessage(100, "%s", other);
}

}  // namespace

extern "C" {

uint8_t *GetInterconnectElementList(HBA_HANDLE handle, void *) {
  return SendFcsQuery(handle, "GetInterconnectElementList", 0x0101, 100, nullptr, kGielResponseSize);
}
uint8_t *GetInterconnectElementType(HBA_HANDLE handle, const uint8_t *elementName) {
  return SendFcsQuery(handle, "GetInterconnectElementType", 0x0111, 1, elementName, kGietResponseSize);
}
uint8_t *GetInterconnectElementDomainID(HBA_HANDLE handle, const uint8_t *elementName) {
  return SendFcsQuery(handle, "GetInterconnectElementDomainID", 0x0112, 1, elementName, kGdidResponseSize);
}
uint8_t *GetInterconnectElementManagementAddress(HBA_HANDLE handle, const uint8_t *elementName) {
  return SendFcsQuery(handle, "GetInterconnectElementManagementAddress", 0x0113, 1, elementName,
                      kGmidResponseSize);
}
uint8_t *GetInterconnectElementFabricName(HBA_HANDLE handle, const uint8_t *elementName) {
  return SendFcsQuery(handle, "GetInterconnectElementFabricName", 0x0114, 2, elementName, kGfnResponseSize);
}
uint8_t *GetInterconnectElementManagementAddressList(HBA_HANDLE handle, const uint8_t *elementName) {
  return SendFcsQuery(handle, "GetInterconnectElementManagementAddressList", 0x0116, 2041, elementName,
                      kGmalResponseSize);
}
uint8_t *GetInterconnectElementPortType(HBA_HANDLE handle, const uint8_t *elementName) {
  return SendFcsQuery(handle, "GetInterconnectElementPortType", 0x0118, 1540, elementName, kGplResponseSize);
}
uint8_t *GetInterconnectElementPhyscalPortNumber(HBA_HANDLE handle, const uint8_t *portName) {
  return SendFcsQuery(handle, "GetInterconnectElementPhyscalPortNumber", 0x0122, 1, portName,
                      kGppnResponseSize);
}
uint8_t *GetInterconnectElementAttachedPorts(HBA_HANDLE handle, const uint8_t *portName) {
  return SendFcsQuery(handle, "GetInterconnectElementAttachedPorts", 0x0124, 1540, portName,
                      kGapnlResponseSize);
}
uint8_t *GetInterconnectElementPortState(HBA_HANDLE handle, const uint8_t *portName) {
  return SendFcsQuery(handle, "GetInterconnectElementPortState", 0x0126, 2, portName, kGpsResponseSize);
}
uint8_t *GetInterconnectElementPortSpeedCap(HBA_HANDLE handle, const uint8_t *portName) {
  return SendFcsQuery(handle, "GetInterconnectElementPortSpeedCap", 0x0127, 1, portName, kGpscResponseSize);
}

void printInterconnectElementType(uint32_t value) {
  static const uint32_t v[] = {0, 1, 2, 3};
  static const char *const t[] = {"UNKNOWN Type.", "Switch Type.", "Hub Type.", "Bridge Type."};
  LogFromTable(value & 0xFF, v, t, 4, "Reserved.");
}

void printInterconnectElementPortType(uint32_t value) {
  static const uint32_t v[] = {0, 1, 2, 3, 127, 129, 130, 132, 133};
  static const char *const t[] = {"UNKNOWN Port Type.", "N_Port Type.", "NL_Port Type.",
                                  "F/NL_Port Type.",    "NX_Port Type.", "F_Port Type.",
                                  "FL_Port Type.",      "E_Port Type.",  "B_Port Type."};
  LogFromTable(value & 0xFF, v, t, 9, "Vendor Specific/Reserved Port Type.");
}

void printInterconnectElementPortModuleType(uint32_t value) {
  static const uint32_t v[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  static const char *const t[] = {"UNKNOWN Module Type.",
                                  "Other Module Type.",
                                  "GBIC Module Type.",
                                  "Embedded Module Type.",
                                  "GLM Module Type.",
                                  "GBIC With Serial Number Module Type.",
                                  "GBIC Without Serial Number Module Type.",
                                  "SFP With Serial Number Module Type.",
                                  "SFP Without Serial Number Module Type."};
  LogFromTable(value & 0xFF, v, t, 9, "Reserved Module Type.");
}

void printInterconnectElementTXPortType(uint32_t value) {
  static const uint32_t v[] = {1, 2, 3, 4, 5};
  static const char *const t[] = {"UNKNOWN TX Port Type.", "Long wave laser - LL (1550nm).",
                                  "Short wave laser - SN (850nm).",
                                  "Long wave laser Cost reduced - LC (1310nm).", "Electrical - EL."};
  LogFromTable(value & 0xFF, v, t, 5, "Reserved TX Port Type.");
}

void printInterconnectElementPortState(uint32_t value) {
  static const uint32_t v[] = {0, 1, 2, 3, 4};
  static const char *const t[] = {"UNKNOWN Port State.", "Online - a frame maybe passed through the port.",
                                  "Online - a frame can not be passed through the port.",
                                  "Testing - the port is in a test state.",
                                  "Fault - the port is not operational."};
  LogFromTable(value & 0xFF, v, t, 5, "Vendor Specific/Reserved Port State.");
}

void printInterconnectElementPortSpeedCap(uint32_t value) {
  static const uint32_t v[] = {0x1000, 0x2000, 0x4000, 0x8000};
  static const char *const t[] = {"10 Gb/s Port Speed Capable.", "4 Gb/s Port Speed Capable.",
                                  "2 Gb/s Port Speed Capable.", "1 Gb/s Port Speed Capable."};
  LogFromTable(value & 0xFFFF, v, t, 4, nullptr);
}

void printInterconnectElementPortOpSpeed(uint32_t value) {
  static const uint32_t v[] = {0x1000, 0x2000, 0x4000, 0x8000};
  static const char *const t[] = {"10 Gb/s Port Operation Speed.", "4 Gb/s Port Operation Speed.",
                                  "2 Gb/s Port Operation Speed.", "1 Gb/s Port Operation Speed."};
  LogFromTable(value & 0xFFFF, v, t, 4, "Vendor Specific/Reserved Port Operational Speed.");
}

void PrintBuffer(const uint8_t *bytes, uint32_t size) {
  CoreLogMessage(100, " Buffer Size %d 0x%x", size, size);
  if (!bytes) return;
  for (uint32_t at = 0; at < size; at += 8) {
    char line[64];
    size_t used = 0;
    line[0] = '\0';
    used += snprintf(line, sizeof line, "\n\t");
    for (uint32_t i = 0; i < 8 && at + i < size; i++) {
      const char *sep = i == 0 ? "" : (i == 4 ? "\t" : " ");
      used += snprintf(line + used, sizeof line - used, "%s%02X", sep, bytes[at + i]);
    }
    CoreLogMessage(100, "%s", line);
  }
}

void PrintWWN(const uint8_t *name) { PrintHexString(name, 8, 0); }

void PrintHexString(const uint8_t *, uint32_t, int) {}

}  // extern "C"
