// The loopback test: one request that the adapter firmware sends out of the
// port and receives back, with its payloads by pattern and topology, the
// option word by loopback type, and the shared result record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "diag/DiagSettings.h"

struct SDMDevice;

extern "C" {

struct LoopbackTestResult {
  uint32_t TestResult;  // 1 passed, 2 parameter error, 3 loop down, 4 error, 115 out of memory
  char StatusText[64];
  uint32_t CrcErrorCount;
  uint32_t DisparityErrorCount;
  uint32_t FrameLengthErrorCount;
  uint32_t ResultCode;  // 0 success, 40 parameter error, 41 loop down, 42 errors, 115 out of memory
  char ErrorDetail[256];
  uint32_t DataPatternKind;
  uint8_t DataPattern[8];
  uint8_t Reserved[68];
};
static_assert(sizeof(LoopbackTestResult) == 420, "loopback result size");
static_assert(offsetof(LoopbackTestResult, StatusText) == 4, "status text");
static_assert(offsetof(LoopbackTestResult, CrcErrorCount) == 68, "counters");

// Runs one loopback request on the port (up to 30 attempts, one second
// apart while the adapter is busy or counts errors) and returns the shared
// record; NULL only when it cannot be allocated. Raises the request's
// DataSize to 8 and sets it to 1512 for the ordinary CRPAT payload.
LoopbackTestResult *DiagnosticsLoopBackTest(SDMDevice *port, DiagTable *request);

}  // extern "C"

namespace hbacore {

// The payload of a request by its pattern kind and size (the request's
// pattern as it stands); the header form (a leading 32-bit word of 16) is
// that of external and echo loopbacks on a point-to-point link. The
// ordinary CRPAT payload sets the request's DataSize to 1512.
std::vector<uint8_t> BuildLoopbackPayload(DiagTable &request, bool headerForm);
// The adapter library's option word of a loopback type; 0 for maximum I/O.
uint32_t LoopbackOptionWord(const DiagTable &request);

}  // namespace hbacore
