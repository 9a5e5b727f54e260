// Process-wide lists and shared result records of the diagnostics: the
// target devices excluded from diagnostics and the last results of the
// loopback, read/write buffer, statistics and temperature reads, with their
// release functions.
#pragma once

#include <cstdint>

extern "C" {

// One target the user excluded from the diagnostics.
struct DiagExcludedDevice {
  uint8_t NodeName[8];  // filled in by the tests from the target list
  uint8_t PortName[8];
  uint32_t EntryNumber;
  DiagExcludedDevice *next;
};
extern DiagExcludedDevice *g_SDMDisableDiagDeviceList;

// 0, or 115 when memory is exhausted.
int AddDeviceToDisableList(const uint8_t *portName, uint32_t entryNumber);
DiagExcludedDevice *FindDeviceInDisableDiagList(const uint8_t *portName);
void DeleteDeviceFromDisableDiagList(const uint8_t *portName);
void DeleteAllDeviceFromDisableDiagList(void);
uint32_t CountDisableDiagDeviceList(void);
void PrintDisableDiagDeviceList(void);

// One target's result of a read/write buffer pass.
struct RWBufferTestResult {
  int32_t Status;
  char StatusText[64];
  uint32_t TargetId;
  uint8_t PortId[3];
  int32_t MiscompareCount;
  uint32_t LinkFailureCount, SyncLossCount, SignalLossCount, InvalidCrcCount;
  int32_t ResultCode;
  char Message[256];
  uint8_t TargetNodeName[8], TargetPortName[8];
  uint8_t ReceivedData[2048];
  uint8_t SentData[2048];
  int32_t ReceivedDataLength;
  RWBufferTestResult *pNext;
};
extern RWBufferTestResult *gDiagRWBufferTestResultList;
void FreeRWBufferTestResultList(RWBufferTestResult *head);
void FreeDiagRWBufferList(void);

// Shared single records, each owned by the library until its release.
struct LoopbackTestResult;
struct HBAStatisticsEntry;
struct BoardTemperatureInfo;
extern LoopbackTestResult *gDiagLoopbackTestResult;
extern HBAStatisticsEntry *gGetStatDataStatNewEntry;
extern BoardTemperatureInfo *gHBAOnChipThermalTemperature;
void FreeDiagLoopBackList(void);
void FreeHBAStatisticList(void);
void FreeHBABoardTempList(void);

}  // extern "C"
