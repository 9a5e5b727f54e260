/*
 * Builds a loopback payload, sends it through a port with the adapter library and stores the
 * outcome in one result record, which is allocated on first use and reused by later calls.
 * DiagnosticsLoopBackTest settles the request's size and pattern first, because
 * BuildLoopbackPayload reads both from the request. The send is repeated while an attempt reports
 * test errors, a busy device or no device, up to a fixed number of attempts. A caller must read
 * the record before the next call overwrites it, and two tests must not run at the same time.
 */
#include "diag/LoopbackTest.h"

#include <cstdio>
#include <cstring>

#include "core/CoreLog.h"
#include "core/OsLayer.h"
#include "core/SdmDevice.h"
#include "core/ZdCalls.h"
#include "diag/DiagLists.h"
#include "output/EngineServices.h"

namespace {

// With one second between attempts, a test that is retried to the end sleeps 29 times before it
// gives up.
constexpr int kAttempts = 30;
constexpr uint32_t kOutOfMemory = 115;
constexpr uint32_t kErrorsFound = 42;
constexpr int32_t kMaxIoDataSize = 65536;
constexpr uint16_t kHeaderWord = 16;
constexpr uint32_t kLoopbackMaxIo = 5;

const uint8_t kCrpatWords[12] = {0xBE, 0xD7, 0x23, 0x47, 0x6B, 0x8F, 0xB3, 0x14, 0x5E, 0xFB, 0x35, 0x59};

// The 64-byte tail of the CJTPAT payload.
void AppendCjtpatTail(std::vector<uint8_t> &b) {
  // 6 head bytes, 51 filler bytes and 7 end bytes make the 64.
  const uint8_t head[6] = {0x7E, 0x7E, 0x7E, 0x74, 0x7E, 0xAB};
  const uint8_t end[7] = {0x5E, 0x4A, 0x7E, 0x7E, 0x7E, 0x7E, 0xFE};
  b.insert(b.end(), head, head + 6);
  b.insert(b.end(), 51, 0xB5);
  b.insert(b.end(), end, end + 7);
}

// Fills b from index from up to, but not including, to, and starts the pattern afresh at from; the
// caller must have sized b beforehand. With from 4 and length 8, b[4] and b[12] both get
// pattern[0].
void Repeat(std::vector<uint8_t> &b, size_t from, size_t to, const uint8_t *pattern, size_t length) {
  for (size_t i = from; i < to; ++i) b[i] = pattern[(i - from) % length];
}

// Overwrites the first four bytes instead of inserting them, so the payload keeps its length. A
// buffer shorter than four bytes gets only the part that fits.
void PutHeader(std::vector<uint8_t> &b) {
  const uint8_t word[4] = {kHeaderWord, 0, 0, 0};
  memcpy(b.data(), word, b.size() < 4 ? b.size() : 4);
}

void SetText(char (&field)[64], const char *text) { snprintf(field, sizeof field, "%s", text); }

// The detail of a payload that could not be allocated.
const char *PayloadErrorText(uint32_t kind, bool headerForm) {
  if (headerForm) return "Echo ELS pattern error.";
  switch (kind) {
    case 1: return "CRPAT pattern error.";
    case 2: return "CJTPAT pattern error.";
    case 3: return "CSPAT error.";
    case 4: return "Customized pattern error.";
    default: return "Echo ELS pattern error.";
  }
}

void Fail(LoopbackTestResult *r, const char *text) {
  // A failed request never reads as passed or as a clean result.
  r->TestResult = 4;
  r->ResultCode = kErrorsFound;
  g_iDiagResult = static_cast<int>(kErrorsFound);
  SetText(r->StatusText, text);
}

}  // namespace

namespace hbacore {

// Type 2 is the one type whose word depends on the topology: 0x80F2 for topology 1, otherwise
// 0xF2. Types without a case of their own also get 0xF2.
uint32_t LoopbackOptionWord(const DiagTable &request) {
  switch (request.LoopbackType) {
    case 0: return 0xF0;
    case 1:
    case 4: return 0xF1;
    case 2: return request.PortTopology == 1 ? 0x80F2 : 0xF2;
    case kLoopbackMaxIo: return 0;
    default: return 0xF2;
  }
}

std::vector<uint8_t> BuildLoopbackPayload(DiagTable &request, bool header) {
  const uint8_t *pattern = request.DataPattern;
  // A negative size counts as 0; converted directly to size_t it would become a huge length.
  const size_t size = request.DataSize < 0 ? 0 : static_cast<size_t>(request.DataSize);
  std::vector<uint8_t> b;
  switch (request.DataPatternKind) {
    case 1:  // CRPAT
      if (header) {
        b.resize(192);
        Repeat(b, 0, b.size(), kCrpatWords, 12);
        PutHeader(b);
      } else {
        // The parts add up to 7 + 1 + 124 * 12 + 4 + 12 = 1512 bytes, and that length is written
        // back to DataSize. The header form above leaves DataSize alone.
        b.assign(7, 0x55);
        b.push_back(0xD5);
        for (int i = 0; i < 124; ++i) b.insert(b.end(), kCrpatWords, kCrpatWords + 12);
        const uint8_t end[4] = {0xF8, 0x79, 0x05, 0x59};
        b.insert(b.end(), end, end + 4);
        b.insert(b.end(), 12, 0);
        request.DataSize = static_cast<int32_t>(b.size());
      }
      return b;
    case 2:  // CJTPAT
      if (header) b = {kHeaderWord, 0, 0, 0};
      // The header form comes to 4 + 184 + 64 = 252 bytes, the ordinary one to 164 + 64 = 228.
      b.insert(b.end(), header ? 184 : 164, 0x7E);
      AppendCjtpatTail(b);
      return b;
    case 3:  // CSPAT
      if (header) b = {kHeaderWord, 0, 0, 0};
      b.insert(b.end(), header ? 248 : 256, 0x7F);
      return b;
    case 0:  // random: the ordinary and header forms of a repeated pattern
      break;
    default:
      // Kinds without a case of their own leave the switch in the ordinary form and are built like
      // kind 0; in the header form they share the layout of kind 4.
      if (request.DataPatternKind != 4 && !header) break;
      if (!header) {
        b.resize(size <= 256 ? 8 : 256);
        Repeat(b, 0, b.size(), pattern, 8);
      } else if (size <= 128) {
        b.assign(size, 0);
        // Size 64 gives 7 copies in bytes 4 to 59 and leaves bytes 60 to 63 zero. The condition
        // holds sizes below 8 at 0 copies, where the unsigned subtraction would wrap around.
        size_t copies = size / 8 >= 1 ? size / 8 - 1 : 0;
        Repeat(b, 4, 4 + copies * 8, pattern, 8);
        PutHeader(b);
      } else {
        b.assign(252, 0);
        // The 30 copies end at byte 243, so the last eight of the 252 bytes stay zero.
        Repeat(b, 4, 4 + 30 * 8, pattern, 8);
        PutHeader(b);
      }
      return b;
  }
  // Here the pattern runs to the end: the 248 bytes after the header hold 31 copies, with no zero
  // tail.
  if (header && size > 128) {
    b.assign(252, 0);
    Repeat(b, 4, b.size(), pattern, 8);
    PutHeader(b);
    return b;
  }
  // Sizes up to 128 are used exactly, and a size of 129 or more gives 256 bytes. Only the ordinary
  // form can still have such a size here.
  b.resize(size <= 128 ? size : 256);
  Repeat(b, 0, b.size(), pattern, 8);
  if (header) PutHeader(b);
  return b;
}

}  // namespace hbacore

extern "C" {

LoopbackTestResult *DiagnosticsLoopBackTest(SDMDevice *port, DiagTable *request) {
  if (!gDiagLoopbackTestResult)
    gDiagLoopbackTestResult = static_cast<LoopbackTestResult *>(CoreZMalloc(sizeof(LoopbackTestResult)));
  LoopbackTestResult *r = gDiagLoopbackTestResult;
  if (!r) {
    CoreLogMessage(CORE_MSG_DEBUG, "DiagnosticsLoopBackTest: Unable to allocate memory!");
    g_iDiagResult = static_cast<int>(kOutOfMemory);
    return nullptr;
  }
  if (!request) return r;
  r->DataPatternKind = request->DataPatternKind;
  if (request->DataSize < 8) request->DataSize = 8;
  if (!port) {
    CoreLogMessage(CORE_MSG_DEBUG, "DiagLoopbackTest: Unable to locate specified adapter");
    return r;
  }
  // The counts of one call: its own attempts only.
  r->CrcErrorCount = r->DisparityErrorCount = r->FrameLengthErrorCount = 0;
  memset(r->ErrorDetail, 0, sizeof r->ErrorDetail);

  const bool maxIo = request->LoopbackType == kLoopbackMaxIo;
  if (maxIo && request->DataSize > kMaxIoDataSize) request->DataSize = kMaxIoDataSize;
  const uint32_t option = hbacore::LoopbackOptionWord(*request);
  const bool header = (request->LoopbackType == 2 || request->LoopbackType == 3) && request->PortTopology == 1;
  if (request->DataPatternKind == 0 && g_bGenerateRandom) {
    int32_t slots[8];
    GenerateRandomPattern(slots);
    for (int i = 0; i < 8; ++i) request->DataPattern[i] = static_cast<uint8_t>(slots[i]);
    memcpy(r->DataPattern, request->DataPattern, 8);
  } else if (request->DataPatternKind == 4) {
    // Has to happen before the payload is built, because the builder takes the pattern from the
    // request.
    memcpy(request->DataPattern, CustomizedDataPattern, 8);
    memcpy(r->DataPattern, request->DataPattern, 8);
  }
  const uint16_t iterations = static_cast<uint16_t>(request->TestIncrement);
  std::vector<uint8_t> built = hbacore::BuildLoopbackPayload(*request, header);
  const uint32_t length = static_cast<uint32_t>(built.size());

  // At least one byte is requested, since an allocation of zero bytes may give null and would then
  // be taken for a lack of memory.
  uint8_t *payload = static_cast<uint8_t *>(CoreMalloc(length ? length : 1));
  // Attempted only once the payload exists, so a null payload below tells which of the two buffers
  // failed.
  uint8_t *response = payload ? static_cast<uint8_t *>(CoreZMalloc(length ? length : 1)) : nullptr;
  if (!payload || !response) {
    r->TestResult = r->ResultCode = kOutOfMemory;
    g_iDiagResult = static_cast<int>(kOutOfMemory);
    SetText(r->StatusText, payload ? "Memory error!!" : "Memory error");
    snprintf(r->ErrorDetail, sizeof r->ErrorDetail, "%s",
             payload ? "Rx pattern error!" : PayloadErrorText(request->DataPatternKind, header));
    CoreFree(payload);
    return r;
  }
  if (length) memcpy(payload, built.data(), length);

  SdLoopbackStatus status;
  memset(&status, 0, sizeof status);
  for (int attempt = 1;; ++attempt) {
    bool retry = false;
    uint32_t rc;
    if (maxIo) {
      CoreLogMessage(CORE_MSG_DEBUG, "DiagLoopbackTest: Running Max I/O LB test.");
      rc = ZdCall(SDDiagIO, port->DeviceHandle, payload, length, response, length, 10u, iterations, 0u);
    } else {
      rc = ZdCall(SDRunDiagLoopbackEx, port->DeviceHandle, 0u, option, payload, length, response, length, iterations,
                  &status);
    }
    if (rc == 0) {
      // The maximum I/O call is given no status to fill, so its return code 0 alone counts as a
      // pass.
      r->TestResult = maxIo ? 1 : status.TestResult;
      switch (r->TestResult) {
        case 1:
          SetText(r->StatusText, "Success");
          // A pass on a later attempt clears the error counts that earlier attempts added.
          r->CrcErrorCount = r->DisparityErrorCount = r->FrameLengthErrorCount = r->ResultCode = 0;
          g_iDiagResult = 0;
          break;
        case 2:
          SetText(r->StatusText, "Param Error");
          r->ResultCode = 40;
          g_iDiagResult = 40;
          break;
        case 3:
          SetText(r->StatusText, "Loop Down");
          r->ResultCode = 41;
          break;
        case 4:
          SetText(r->StatusText, "Error");
          // Counts add up over the attempts of one call: 2 CRC errors and then 3 more are reported
          // as 5.
          r->CrcErrorCount += status.CrcErrors;
          r->DisparityErrorCount += status.DisparityErrors;
          r->FrameLengthErrorCount += status.FrameLengthErrors;
          r->ResultCode = kErrorsFound;
          if (r->CrcErrorCount || r->DisparityErrorCount || r->FrameLengthErrorCount)
            snprintf(r->ErrorDetail, sizeof r->ErrorDetail,
                     "CRCError=0x%04x DisparityError==0x%04x FrameLengthError=0x%04x\n", r->CrcErrorCount,
                     r->DisparityErrorCount, r->FrameLengthErrorCount);
          CoreLogMessage(CORE_MSG_DEBUG, "DiagLoopbackTest: test failed (%d)", 4);
          retry = true;
          break;
        default: Fail(r, "Failure"); break;
      }
    } else {
      CoreLogMessage(CORE_MSG_DEBUG, "\nDiagLoopbackTest: SDRunDiagLoopback failed (0x%x) (%s)", rc, ZdErrorText(rc));
      if (rc != SD_STATUS_DEVICE_BUSY)
        CoreLogMessage(CORE_MSG_DEBUG, "\nDiagLoopbackTest: SDRunDiagLoopback (loopBackStatus.TestResult)=0x%x",
                       status.TestResult);
      if (rc == SD_STATUS_DEVICE_BUSY) {
        // Stored ahead of the retry, so the failure stands in the record if the last attempt is
        // still busy.
        Fail(r, "Failure");
        retry = true;
      } else if (rc == SD_STATUS_NO_MORE_DEVICES) {
        Fail(r, "DevNotFound");
        retry = true;
      } else {
        if (maxIo && (rc == SD_STATUS_INVALID_HANDLE || rc == 0x20000075u))
          CoreLogMessage(CORE_MSG_DEBUG, "DiagLoopbackTest: Max I/O test result=%d",
                         rc == SD_STATUS_INVALID_HANDLE ? 40 : 3);
        char text[64];
        snprintf(text, sizeof text, "Error=0x%x (%s)", rc, ZdErrorText(rc));
        Fail(r, text);
      }
    }
    if (!retry || attempt == kAttempts) break;
    CoreLogMessage(CORE_MSG_DEBUG, "DiagLoopbackTest: Retrying request:  %d.", attempt + 1);
    OSSSleep(1);
  }
  CoreFree(payload);
  CoreFree(response);
  return r;
}

}  // extern "C"
