// Back ends of the D-Port test and the D-Port option check, with their API
// functions.
#pragma once

#include <cstdint>

#include "diag/DPortTest.h"
#include "zduapi/src/zduapi.h"

// Statuses of the D-Port back ends' refusals.
enum : ZDUAPI_STATUS {
  ZDUAPI_DPORT_NOT_SUPPORTED = 38,
  ZDUAPI_DPORT_OPTION_DISABLED = 129,
  ZDUAPI_DPORT_LINK_DOWN = 130,
  ZDUAPI_DPORT_SPEED_TOO_LOW = 131,
  ZDUAPI_DPORT_BOOT_FROM_SAN = 132,
};
// What the option check answers for a port the library does not know.
constexpr uint32_t kDPortOptionNoPort = 0xFFFFFFFFu;

extern "C" {

// The option itself (1 enabled, 0 not), kDPortOptionNoPort without the port.
uint32_t FC_CheckAdapterDPortOption(ZDUAPISDMDevice *port);
// The test through the first interface; the record by value (all zero for
// a port not found or in maintenance mode), the caller's record filled too.
DPortTestResult FC_DiagnosticsDPortTest(ZDUAPISDMDevice *port, DPortTestResult *record);
// The checks in order, then the test: a status (2 for a port not in the
// list, with the record all zero).
ZDUAPI_STATUS FC_DiagnosticsDPortTestV2(ZDUAPISDMDevice *port, DPortTestResult *record);
ZDUAPI_STATUS FC_DiagnosticsDPortTestEX(ZDUAPISDMDevice *port, DPortTestResult *record);

uint32_t ZDUAPI_CheckAdapterDPortOption(ZDUAPISDMDevice *port);
DPortTestResult ZDUAPI_DiagnosticDPortTest(ZDUAPISDMDevice *port, DPortTestResult *record);
ZDUAPI_STATUS ZDUAPI_DiagnosticDPortTestV2(ZDUAPISDMDevice *port, DPortTestResult *record);
ZDUAPI_STATUS ZDUAPI_DiagnosticDPortTestEX(ZDUAPISDMDevice *port, DPortTestResult *record);

}  // extern "C"
