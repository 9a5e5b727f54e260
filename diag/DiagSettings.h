// The request record of the port diagnostics, the process-wide diagnostics
// state the tests share, and the engine's accessors of the diagnostics
// settings table: name and value checks, look-ups, random patterns and the
// conversion of the table into a request.
#pragma once

#include <cstddef>
#include <cstdint>

#include "diag/UserDiagnosticsTable.h"

struct SDMDevice;

extern "C" {

// The request of one diagnostic; its creator zero-fills it.
struct DiagTable {
  uint32_t DeviceNumber;
  int32_t TestCount;
  uint32_t Continuous;  // 1 when TestCount is 0: run until stopped
  uint32_t OnError;     // 0 ignore, 1 stop, 2 loop on the failing pattern
  int32_t TestIncrement;
  uint32_t DataPatternKind;  // 0 random, 1 CRPAT, 2 CJTPAT, 3 CSPAT, 4 custom, 5 one byte, 6 loop
  uint32_t LoopbackType;     // 0 internal 10-bit, 1 serial, 2 external, 3 echo, 4 internal, 5 max I/O
  int32_t DataSize;
  uint16_t DataIntegrityCheck;
  uint8_t Reserved1[6];
  uint8_t DataPattern[8];
  uint8_t ExcludedPortIdList[61];  // 'D', then up to 20 port ids
  uint8_t EchoDestinationName[8];
  uint8_t EchoDestinationPortId[3];
  uint8_t PortTopology;  // 1 N_Port, 2 NL_Port, 3 unknown
  uint8_t EchoAddressKind;
  uint8_t Reserved2[22];
};
static_assert(sizeof(DiagTable) == 144, "request size");
static_assert(offsetof(DiagTable, DataSize) == 28, "data size");
static_assert(offsetof(DiagTable, DataPattern) == 40, "data pattern");
static_assert(offsetof(DiagTable, ExcludedPortIdList) == 48, "excluded port ids");
static_assert(offsetof(DiagTable, PortTopology) == 120, "port topology");

// Modes of ValidateDiagnosticsParamValue.
enum DiagnosticsSettingsMode : int {
  kDiagModeLoopback = 0,
  kDiagModeRwBuffer = 1,
  kDiagModeFcPing = 2,
  kDiagModeCtPing = 3,
  kDiagModeCtTraceRoute = 4,
  kDiagModeElsEcho = 6,
};

// 0 before a worker starts, 2 a test runs, 1 stop requested, 3 finished.
extern volatile uint32_t g_DiagState;
extern int g_iDiagResult;
extern int g_bGenerateRandom;
extern int g_iDiagTotalErrors;
extern int g_bDiagErr;
extern int g_TotalRun;

void AddUserDiagnosticsData(const char *name, const char *value);
// Row 0-5 (0-2 while a ping test is chosen), -1 unknown or NULL.
int ValidateDiagnosticsParamName(const char *name);
// 0 valid, 48 invalid value, 60 unknown row; the message (at most
// messageSize bytes with its terminator) says why.
int ValidateDiagnosticsParamValue(int row, int value, char *message, int mode, size_t messageSize);
// 0, 1, -1 or 2 (count below increment).
int CompareUserDiagParamValue(const char *countName, const char *incrementName);
int GetUserDiagParamValue(const char *name);
// The value text of the row with that alias, and its length; -1 unknown.
int GetUserDiagParamValueStr(const char *alias, char *out);
void GenerateRandomPattern(int32_t slots[8]);
int GenerateIndex(void);
// Kind 0 loopback, 1 read/write buffer, 2 ping and the other engine tests.
void CopyUserDiagnosticsDataToDiagTable(SDMDevice *port, DiagTable *table, uint32_t kind);
void PrintUserDiagnosticsData(void);
// The settings of a request for the test kind (a DiagnosticsSettingsMode):
// under the port's header, or as the configuration of the current pass.
void PrintDiagnosticsDataParams(SDMDevice *port, DiagTable *table, int kind);
void PrintCurrDiagnosticsParams(SDMDevice *port, DiagTable *table, int kind);

}  // extern "C"
