// The D-Port test's library side: the retry wrappers, the two runners, the
// option check and the status words.
#include "diag/DPortTest.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/CoreLog.h"
#include "core/OsLayer.h"
#include "core/PortIdentity.h"
#include "core/SdmDevice.h"
#include "core/ZdCalls.h"
#include "diag/DiagSettings.h"

namespace {

// Only a busy status uses up further attempts. A switch that stays busy costs ten waits of five
// seconds, about 50 seconds in all, since the tenth busy answer is followed by a wait too.
constexpr int kAttempts = 10;
constexpr uint32_t kRetryWaitSeconds = 5;
constexpr uint32_t kNvramVarEnableDPort = 132;
constexpr uint32_t kOldInterfaceSize = 64;
constexpr size_t kV2Shift = 114;  // the second interface's block lies 114 bytes further on

// Null means the system time; SetDPortClock replaces it for both time texts of a record.
long (*gClock)() = nullptr;

// Ties the low byte of a D-Port status to its display word and to the value stored in
// g_iDiagResult. The two numbers can differ: code 0 maps to 73 and code 5 to 76.
struct StatusWord {
  uint8_t code;
  const char *word;
  int diagResult;
};
const StatusWord kStatusWords[] = {
    {0, "Not Started", 73}, {1, "Passed", 0},      {2, "Skipped", 75},     {3, "Failed", 71},
    {4, "Running", 74},     {5, "Remote Port", 76}, {6, "Stopped", 77},     {56, "UN-REJ", 56},
    {57, "UN-PHASE", 57},   {58, "Retry Excd", 58}, {59, "Timeout", 59},    {71, "Failed", 71},
    {78, "Not SPTD", 78},   {79, "Not SPTD", 79},   {115, "Mem Error", 115},
};

enum class Interface { Oldest, First, Second };

// Only the oldest call takes a size. The other two rely on the caller having allocated the full
// response buffer for that interface.
uint32_t Attempt(Interface which, SDMDevice *device, uint8_t *buffer, uint32_t *size) {
  switch (which) {
    case Interface::Oldest: return ZdCall(SDRunDportDiag, device->DeviceHandle, 0u, buffer, size);
    case Interface::First: return ZdCall(SDRunDportDiagEx, device->DeviceHandle, 0u, buffer);
    case Interface::Second: return ZdCall(SDRunDportDiagEx2, device->DeviceHandle, 0u, buffer);
  }
  return SD_STATUS_INVALID_PARAMETER;
}

// Repeats the call while the device is busy and returns the last status. A null device or buffer
// gives an invalid parameter status without any call to the library, and the size may be null for
// the two newer interfaces.
uint32_t RunWithRetries(Interface which, SDMDevice *device, uint8_t *buffer, uint32_t *size) {
  uint32_t status = SD_STATUS_INVALID_PARAMETER;
  if (!device || !buffer) return status;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    status = Attempt(which, device, buffer, size);
    if (status == SD_STATUS_OK) break;
    if (status == SD_STATUS_DEVICE_BUSY) {
      PADMLogMessage(CORE_MSG_DEBUG, "Waiting for switch to be ready (0x%x - %s)", status, ZdErrorText(status));
      OSSSleep(kRetryWaitSeconds);
      continue;
    }
    // The branches differ only in the log text; every status other than OK and busy ends the loop
    // at once.
    if (status == SD_STATUS_INVALID_REQUEST)
      PADMLogMessage(CORE_MSG_DEBUG, "Attached switch does not support the D_Port test (0x%x - %s)", status,
                     ZdErrorText(status));
    else if (which == Interface::Second && status == SD_STATUS_DPORT_FAILED)
      PADMLogMessage(CORE_MSG_DEBUG, "D_Port test failed (0x%x - %s)", status, ZdErrorText(status));
    else
      PADMLogMessage(CORE_MSG_DEBUG, "D_Port test request failed (0x%x - %s)", status, ZdErrorText(status));
    break;
  }
  return status;
}

// Copies the bytes instead of casting the pointer, so the offset need not be aligned. Bytes 05 40
// read as 0x4005 on a little-endian host.
uint16_t Le16At(const uint8_t *b, size_t off) {
  uint16_t v;
  memcpy(&v, b + off, sizeof v);
  return v;
}

// The response block shared by both interfaces (the first interface's
// offsets; base shifts it for the second).
void CopyBlock(const uint8_t *b, size_t base, DPortTestResult *r) {
  // Offsets are written as the first interface's buffer position minus 8, because base already
  // includes those 8 bytes. The switch port, position 12, is thus read at 8 + 4 = 12, or at 122 +
  // 4 = 126 for the second interface. Since 122 is not a multiple of 4, the wider fields must be
  // copied with memcpy. No bytes are swapped; readers of the record do that.
  const uint8_t *p = b + base;
  memcpy(&r->SwResponseSize, p + 8 - 8, 4);
  r->SwPort = p[12 - 8];
  r->SwTestResult = p[13 - 8];
  memcpy(&r->SwTestCapabilityBitMask, p + 16 - 8, 4);
  memcpy(&r->SwRoundTripLinkLatency, p + 20 - 8, 4);
  memcpy(&r->SwLinkDistance, p + 24 - 8, 4);
  r->SwElectricalLoopbackTestType = p[28 - 8];
  r->SwElectricalLoopbackTestResult = p[29 - 8];
  memcpy(&r->SwElectricalLoopbackMeasuredLatency, p + 30 - 8, 2);
  r->SwOpticalLoopbackTestType = p[32 - 8];
  r->SwOpticalLoopbackTestResult = p[33 - 8];
  memcpy(&r->SwOpticalLoopbackTestMeasuredLatency, p + 34 - 8, 2);
  r->SwLinkTrafficTestType = p[36 - 8];
  r->SwLinkTrafficTestResult = p[37 - 8];
  memcpy(&r->SwLinkTrafficTestMeasuredLatency, p + 38 - 8, 2);
  r->SwEnTestResult = p[40 - 8];
  r->SwEnTestResultBlockSize = p[41 - 8];
  memcpy(&r->SwErrorStats, p + 44 - 8, 4);
  r->HBAOveralTestResult = p[53 - 8];
  r->HBAElectricalLoopbackTestType = p[56 - 8];
  r->HBAElectricalLoopbackTestResult = p[57 - 8];
  r->HBAOpticalLoopbackTestType = p[60 - 8];
  r->HBAOpticalLoopbackTestResult = p[61 - 8];
  r->HBALinkTrafficTestType = p[68 - 8];
  r->HBALinkTrafficTestResult = p[69 - 8];
}

// Log wording for the second interface. An unlisted code gives null and the caller then logs
// nothing, unlike DPortRefusalText, which has a default text.
const char *RefusalText(uint16_t code) {
  switch (code) {
    case 0x07: return "Firmware is not ready to execute request command!";
    case 0x15: return "Invalid request!";
    case 0x3A: return "Mailbox command IOCB not allowed for this command";
    case 0x47: return "Incorrect state for this command";
    case 0x60: return "SFP not supported WRAP capability";
    case 0x8061: return "Command not support (Cisco switch only";
    default: return nullptr;
  }
}

// Fills the caller's record in order: identity, start time, response, overall result, end time. A
// null device skips the identity, and the wrapper's invalid parameter status then ends as a
// general failure (71).
DPortTestResult *RunTest(Interface which, SDMDevice *device, DPortTestResult *r) {
  const char *name = which == Interface::Second ? "DPortDiagnosticTestV2" : "DPortDiagnosticTest";
  if (!r) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: invalid result record", name);
    return nullptr;
  }
  if (device) {
    r->HBAInstance = device->Instance;
    r->HBAPort = GetPortIndex(device);
    memcpy(r->PortWWN, sdm::Wwpn(device), sizeof r->PortWWN);
    memcpy(r->PortId, sdm::PortId(device), sizeof r->PortId);
  }
  hbacore::DPortTimeText(r->StartTime);
  const size_t size = which == Interface::Second ? SD_DPORT_RESPONSE2_SIZE : SD_DPORT_RESPONSE_SIZE;
  auto *buffer = static_cast<uint8_t *>(CoreZMalloc(size));
  if (!buffer) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Unable to allocate memory!", name);
    r->HBAOveralTestResult = kDPortMemoryError;
  } else {
    const uint32_t status = which == Interface::Second ? AppRunDportDiagTestEx2(device, buffer)
                                                       : AppRunDportDiagTestEx(device, buffer);
    // Decoding runs after a failed call too, because the mailbox words explain the failure: the
    // refusal check below and the display both read them. The status only decides whether the rest
    // of the block is copied.
    hbacore::DecodeDPortResponse(buffer, size, which == Interface::Second, status == SD_STATUS_OK, r);
    if (status == SD_STATUS_OK) {
      g_iDiagResult = r->HBAOveralTestResult;
    } else {
      if (which == Interface::Second) {
        // The second interface reports a switch that refuses, or a failed mailbox command, as
        // failed (3), and any other error as 71. The first interface instead has 79 for an invalid
        // request.
        const bool switchRefused = status == SD_STATUS_INVALID_REQUEST || status == SD_STATUS_MAILBOX_FAILED;
        r->HBAOveralTestResult = switchRefused ? kDPortFailed : kDPortGeneralFailure;
        if (status == SD_STATUS_DPORT_FAILED && r->Mbx1 == kDPortMailboxRefused) {
          const char *text = RefusalText(r->Mbx2);
          if (text) PADMLogMessage(CORE_MSG_DEBUG, "%s: %s", name, text);
        }
      } else {
        r->HBAOveralTestResult = status == SD_STATUS_INVALID_REQUEST ? kDPortSwitchNotSupported : kDPortGeneralFailure;
      }
      g_iDiagResult = r->HBAOveralTestResult;
    }
    CoreFree(buffer);
  }
  hbacore::DPortTimeText(r->EndTime);
  return r;
}

}  // namespace

namespace hbacore {

bool DecodeDPortResponse(const uint8_t *buffer, size_t size, bool second, bool complete, DPortTestResult *r) {
  if (!buffer || !r || size < (second ? SD_DPORT_RESPONSE2_SIZE : SD_DPORT_RESPONSE_SIZE)) return false;
  // The mailbox words lie at offsets 0 and 2 in the first interface's buffer and at 2 and 4 in the
  // second's.
  const size_t mbx = second ? 2 : 0;
  r->Mbx1 = Le16At(buffer, mbx);
  r->Mbx2 = Le16At(buffer, mbx + 2);
  // The other fields keep what the caller put there, which is why the record has to be zero-filled
  // beforehand.
  if (!complete) return true;
  CopyBlock(buffer, second ? 8 + kV2Shift : 8, r);
  if (second) {
    // These offsets count from the start of the buffer and already include the shift, so kV2Shift
    // must not be added again.
    memcpy(&r->SwRxPower, buffer + 162, 2);
    memcpy(&r->SwTxPower, buffer + 164, 2);
    memcpy(&r->SwReserved, buffer + 178, 2);
    memcpy(&r->HBARxPower, buffer + 186, 2);
    memcpy(&r->HBATxPower, buffer + 188, 2);
  }
  return true;
}

double DPortPowerDbm(uint16_t bigEndianPower) {
  const uint16_t raw = static_cast<uint16_t>(bigEndianPower << 8 | bigEndianPower >> 8);
  // The logarithm of 0 is minus infinity, so a power of 0 is caught first. A raw value of 10000 is
  // 1 mW and also gives about 0 dBm; 5000 is 0.5 mW, about -3.01 dBm.
  if (raw == 0) return 0.0;
  const float milliwatts = static_cast<float>(raw) * 0.1f * 0.001f;
  return 10.0 * std::log10(static_cast<double>(milliwatts));
}

const char *DPortRefusalText(uint16_t mailbox2) {
  switch (mailbox2) {
    case 0x07: return "Firmware is not ready to execute request command";
    case 0x15: return "Invalid request";
    case 0x3A: return "Mailbox command IOCB not allowed for this command";
    case 0x47: return "Incorrect state for this command";
    case 0x60: return "SFP not supported WRAP capability";
    case 0x8061: return "Command not support (HBA can't initiate the test)";
    default: return "D_Port diagnostics failed";
  }
}

void SetDPortClock(long (*clock)()) { gClock = clock; }

// The reentrant calls avoid the C library's shared time buffers, as a test can run on a worker
// thread. If either call fails, the text stays as the caller left it.
void DPortTimeText(char (&text)[64]) {
  const time_t now = gClock ? static_cast<time_t>(gClock()) : time(nullptr);
  struct tm local;
  if (!localtime_r(&now, &local)) return;
  char stamp[32];
  if (!asctime_r(&local, stamp)) return;
  snprintf(text, sizeof text, "%s", stamp);
}

}  // namespace hbacore

extern "C" {

uint32_t AppRunDportDiagTestEx(SDMDevice *device, uint8_t *buffer) {
  return RunWithRetries(Interface::First, device, buffer, nullptr);
}

uint32_t AppRunDportDiagTestEx2(SDMDevice *device, uint8_t *buffer) {
  return RunWithRetries(Interface::Second, device, buffer, nullptr);
}

uint32_t AppRunDportDiagTest(SDMDevice *device, uint8_t *buffer, uint32_t *size) {
  uint32_t length = kOldInterfaceSize;
  const uint32_t status = RunWithRetries(Interface::Oldest, device, buffer, &length);
  // On failure the caller's size is left untouched; a null size is allowed.
  if (status == SD_STATUS_OK && size) *size = length;
  return status;
}

DPortTestResult *DPortDiagnosticTest(SDMDevice *device, DPortTestResult *result) {
  return RunTest(Interface::First, device, result);
}

DPortTestResult *DPortDiagnosticTestV2(SDMDevice *device, DPortTestResult *result) {
  return RunTest(Interface::Second, device, result);
}

uint32_t CheckAdapterDPortOption(SDMDevice *device) {
  // A null device reads as option disabled.
  if (!device) return 0;
  return SDGetVariableValue(device->DeviceHandle, device->DeviceCurrentNVRAM, kNvramVarEnableDPort) == 1 ? 1 : 0;
}

char *GetDportTestResult(uint32_t code, char *buffer, size_t size) {
  if (!buffer) return nullptr;
  // Only the low byte counts: 0x101 is looked up as 1 and gives Passed. A code not in the table
  // gives Unknown and the result 73.
  const uint8_t low = static_cast<uint8_t>(code & 0xFF);
  const char *word = "Unknown";
  int diagResult = 73;
  for (const StatusWord &w : kStatusWords) {
    if (w.code != low) continue;
    word = w.word;
    diagResult = w.diagResult;
    break;
  }
  // A size of 0 writes nothing, yet g_iDiagResult is still set; a longer word is cut to fit.
  if (size) snprintf(buffer, size, "%s", word);
  g_iDiagResult = diagResult;
  return buffer;
}

}  // extern "C"
