// The D-Port (diagnostic port) test: the result record shared by the
// library and the plug-in, the retry wrappers around the adapter library's
// three D-Port interfaces, the two test runners, the D-Port option check,
// the status words, and the stand-alone engine's display, worker, launcher
// and entry.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDMDevice;

extern "C" {

// One D-Port test. Members marked BE hold the switch's big-endian values as
// they arrived; the others are in host order. The caller zero-fills it.
struct DPortTestResult {
  uint32_t SwResponseSize;           // BE
  uint32_t SwTestCapabilityBitMask;  // BE
  uint32_t SwRoundTripLinkLatency;   // BE, nanoseconds
  uint32_t SwLinkDistance;           // BE, meters
  uint8_t SwPort;
  uint8_t SwTestResult;
  uint8_t SwElectricalLoopbackTestType;
  uint8_t SwElectricalLoopbackTestResult;
  uint16_t SwElectricalLoopbackMeasuredLatency;  // BE
  uint8_t SwOpticalLoopbackTestType;
  uint8_t SwOpticalLoopbackTestResult;
  uint16_t SwOpticalLoopbackTestMeasuredLatency;  // BE
  uint8_t SwLinkTrafficTestType;
  uint8_t SwLinkTrafficTestResult;
  uint16_t SwLinkTrafficTestMeasuredLatency;  // BE
  uint8_t SwEnTestResult;
  uint8_t SwEnTestResultBlockSize;
  uint32_t SwErrorStats;  // BE
  uint8_t PortWWN[8];
  uint8_t PortId[3];
  uint32_t HBAInstance;
  uint32_t HBAPort;
  uint8_t HBAOveralTestResult;  // a D-Port status code
  uint8_t HBAElectricalLoopbackTestType;
  uint8_t HBAElectricalLoopbackTestResult;
  uint8_t HBAOpticalLoopbackTestType;
  uint8_t HBAOpticalLoopbackTestResult;
  uint8_t HBALinkTrafficTestType;
  uint8_t HBALinkTrafficTestResult;
  uint8_t Reserved0;
  char StartTime[64];
  char EndTime[64];
  uint16_t Mbx1;  // bits 0-3 phase (2: done with error), 0x4005 refused
  uint16_t Mbx2;  // failure reason or refusal code
  uint16_t SwRxPower;  // BE, 0.1 uW (second interface)
  uint16_t SwTxPower;  // BE
  uint16_t SwReserved;
  uint16_t HBARxPower;  // BE
  uint16_t HBATxPower;  // BE
  uint8_t Reserved[34];
};
static_assert(sizeof(DPortTestResult) == 240, "D-Port result size");
static_assert(offsetof(DPortTestResult, SwPort) == 16, "switch port");
static_assert(offsetof(DPortTestResult, SwErrorStats) == 32, "error statistics");
static_assert(offsetof(DPortTestResult, PortWWN) == 36, "port name");
static_assert(offsetof(DPortTestResult, PortId) == 44, "port id");
static_assert(offsetof(DPortTestResult, HBAInstance) == 48, "instance");
static_assert(offsetof(DPortTestResult, HBAPort) == 52, "adapter port");
static_assert(offsetof(DPortTestResult, HBAOveralTestResult) == 56, "overall result");
static_assert(offsetof(DPortTestResult, HBALinkTrafficTestResult) == 62, "link traffic result");
static_assert(offsetof(DPortTestResult, StartTime) == 64, "start time");
static_assert(offsetof(DPortTestResult, EndTime) == 128, "end time");
static_assert(offsetof(DPortTestResult, Mbx1) == 192, "mailbox 1");
static_assert(offsetof(DPortTestResult, SwRxPower) == 196, "switch rx power");
static_assert(offsetof(DPortTestResult, HBARxPower) == 202, "adapter rx power");
static_assert(offsetof(DPortTestResult, HBATxPower) == 204, "adapter tx power");

// D-Port status codes of the result bytes.
enum : uint8_t {
  kDPortNotStarted = 0,
  kDPortPassed = 1,
  kDPortSkipped = 2,
  kDPortFailed = 3,
  kDPortRunning = 4,
  kDPortRemotePort = 5,
  kDPortStopped = 6,
  kDPortGeneralFailure = 71,
  kDPortSwitchNotSupported = 79,
  kDPortMemoryError = 115,
};
// Mailbox word 1 of a test the firmware refused; word 2 holds the reason.
constexpr uint16_t kDPortMailboxRefused = 0x4005;

// The retry wrappers: at most ten attempts, five seconds apart while the
// switch is not ready; the adapter library's last status.
uint32_t AppRunDportDiagTestEx(SDMDevice *device, uint8_t *buffer);
uint32_t AppRunDportDiagTestEx2(SDMDevice *device, uint8_t *buffer);
// The oldest interface: the size starts at 64; on success the size the
// library returned is stored through size.
uint32_t AppRunDportDiagTest(SDMDevice *device, uint8_t *buffer, uint32_t *size);

// One test through the first or second interface into the caller's record;
// the record, or NULL for a NULL record.
DPortTestResult *DPortDiagnosticTest(SDMDevice *device, DPortTestResult *result);
DPortTestResult *DPortDiagnosticTestV2(SDMDevice *device, DPortTestResult *result);

// 1 when NVRAM variable 132 of the cached current image is 1, else 0.
uint32_t CheckAdapterDPortOption(SDMDevice *device);

// The word of the code's low byte into buffer (bounded by size); sets the
// diagnostics result. NULL for a NULL buffer (nothing changes).
char *GetDportTestResult(uint32_t code, char *buffer, size_t size);

// The engine's text or XML display of one record; its result code.
int DisplayAdapterDPortDiagnosticResult(SDMDevice *device, DPortTestResult *result);
// Checks, runs, shows and frees one test; a result code.
int StartAdapterDPortDiagnosticsTest(SDMDevice *device);
// The previous function on the library's worker thread; the run's result.
int CreateDPortDiagnosticThreadTest(SDMDevice *device);
// The engine's entry with the adapter-level checks; a result code.
int RunDPortDiagnosticTest(SDMDevice *device);

}  // extern "C"

namespace hbacore {

// The record's fields from an interface's response buffer (72 bytes of the
// first, 1146 of the second): with complete, everything the buffer carries,
// else the two mailbox words only. False, nothing copied, for a shorter
// buffer.
bool DecodeDPortResponse(const uint8_t *buffer, size_t size, bool second, bool complete, DPortTestResult *record);

// A power of the record (big-endian, 0.1 uW) in dBm; 0 for a power of 0.
double DPortPowerDbm(uint16_t bigEndianPower);

// The message of a test the firmware refused, by its mailbox word 2.
const char *DPortRefusalText(uint16_t mailbox2);

// The clock of the test's time texts (time() unless a test sets one; NULL
// restores it).
void SetDPortClock(long (*clock)());

// The local time text of a moment as the record keeps it: 24 characters and
// a line feed.
void DPortTimeText(char (&text)[64]);

}  // namespace hbacore
