// The engine's ELS echo test: its settings table accessors, the destination
// list, the conversion of the settings into a request, one iteration of echo
// frames with its result records, the test loop with its launchers and the
// result table, and the fabric look-ups the test needs.
#pragma once

#include <cstdint>

#include "diag/DiagSettings.h"
#include "platform/zarudevo/zarudevo.h"

struct SDMDevice;

extern "C" {

// One destination of the test, owned by the list.
struct ElsEchoPingDestination {
  uint32_t PayloadSize;
  uint32_t Interval;  // seconds, 0-255
  uint32_t Count;
  uint8_t PortName[8];
  uint8_t PortId[3];
  ElsEchoPingDestination *next;
};

// One echo frame's outcome, owned by the result list.
struct ElsEchoPingResult {
  uint32_t RequestedPayloadSize;
  uint32_t Interval;
  uint32_t Sequence;  // frame number within the iteration, from 1
  uint32_t FramesSent;
  uint32_t FramesReceived;
  uint8_t DestinationPortName[8];
  uint8_t DestinationPortId[3];
  int32_t Status;  // 0, 115 out of memory, 196 not sent, 197 wrong answer
  char StatusText[256];
  uint8_t DataPattern[8];
  uint32_t ResponseLength;  // bytes returned plus 4
  float ResponseTime;       // milliseconds
  ElsEchoPingResult *next;
};

extern ElsEchoPingDestination *gDiagElsEchoPingList;
extern ElsEchoPingResult *gDiagElsEchoPingResultList;

// Row 0-5 of "-P"/"--PayloadPattern", "-L"/"--PayloadSize", "-C"/"--Count",
// "-I"/"--Interval", "-E"/"--Error", "-T"/"--Type" (also "--Echo"); -1 for
// NULL or an unknown name. Names ignore case.
int ValidateDiagnosticsElsEchoPingParamName(const char *name);
// Stores at most 19 characters of value in every row the name names.
void AddUserDiagnosticsElsEchoPingData(const char *name, const char *value);
// The row's value as a decimal number; -1 for an unknown name.
int GetUserDiagnosticsElsEchoParamValue(const char *name);
// The value text of the row with that alias (short form only) and its
// length; -1 otherwise.
int GetUserDiagnosticsElsEchoParamStr(const char *alias, char *out);

// Destination list: 0 or 115 (no entry / no memory).
int AddDiagnosticsElsEchoPingDestList(const uint8_t portName[8], const uint8_t portId[3], uint8_t interval,
                                      uint32_t payloadSize, uint32_t count);
int AddDiagnosticsElsEchoPingTestList(ElsEchoPingDestination *entry);
ElsEchoPingDestination *GetDiagnosticsElsEchoPingList(void);
ElsEchoPingDestination *FindDestTargetInDiagnosticsList(SDMDevice *device, const uint8_t portName[8]);
void UpdateEntryInDestinationTargetList(SDMDevice *device, const ElsEchoPingDestination *entry);
void DeletEntryInDiagnosticsList(const uint8_t portName[8]);
void FreeDiagnosticsElsEchoPingList(void);
void FreeDiagnosticsElsEchoPingTestResultList(void);

// The request of the echo settings (kind is not read).
void UpdateElsEchoTestParameters(SDMDevice *device, DiagTable *table, int kind);
// One iteration of echo frames to the table's destination; the head of the
// result list, NULL (g_iDiagResult 40) for a NULL device or table.
ElsEchoPingResult *DiagnosticsElsEchoPingTest(SDMDevice *device, ElsEchoPingDestination *list, DiagTable *table);
// The whole test on one port: 0 or the last iteration's result; 8 no
// device, 66 maintenance mode, 115 out of memory, 195 link down, 207 no
// destination.
int StartAdapterDiagnosticsEchoPingTest(SDMDevice *device);
int CreateEchoElsPingThreadTest(SDMDevice *device);
int RunEchoPingTest(SDMDevice *device);
// The settings of a test kind under the port's header: 0, 115 no memory.
int DisplayDiagnosticSettings(SDMDevice *device, int kind);
void PrintDiagnosticsElsEchoPingTestResult(SDMDevice *device, const ElsEchoPingResult *results);

// One ECHO through the adapter library (ELS code 0x10); *responseSize is
// the buffer's size on entry, the bytes returned on exit. 0 without request.
uint32_t CoreSendElsEcho(uint32_t handle, uint16_t port, SdElsAddress destination, const uint8_t *request,
                         uint32_t requestSize, uint8_t *response, uint32_t *responseSize);
// Kind 0 the principal switch, 1 the adjacent fabric port, otherwise the
// attached switch; the look-up's status, 207 for a NULL device.
int GetSwitchWWN(SDMDevice *device, uint64_t *out, uint8_t kind);

}  // extern "C"
