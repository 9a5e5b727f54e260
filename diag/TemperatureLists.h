// The stand-alone engine's temperature lists, on-chip read, displays, CSV
// rows, settings validation and monitors over the board temperature read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/SdmDevice.h"
#include "diag/BoardTemperature.h"

extern "C" {

// One list node per adapter port (or per adapter).
struct BoardTemperatureEntry {
  int16_t Temperature;
  int16_t TemperatureFraction;
  uint16_t TemperatureStatus;
  int16_t LowAlarm;
  int16_t HiAlarm;
  uint16_t ResultCode;
  char TimeStamp[16];
  char Model[32];
  char SerialNumber[32];
  uint8_t PortWWN[8];
  BoardTemperatureEntry *pNext;
};

// The single-adapter reader's list, and the status the list readers set (0
// after a read; -1 before any).
extern BoardTemperatureEntry *gBoardTemperatureList;
extern int32_t gTemperatureStatus;

BoardTemperatureInfo *GetAdapterOnChipThermalTemperature(SDMDevice *device, BoardTemperatureInfo *record);
// The column line and, with a record, its row; the count of bytes written.
int SaveAdapterOnChipThermalTemperatureToFile(const BoardTemperatureInfo *record, FILE *file);
BoardTemperatureEntry *ReadAdapterTemperature(SDMDevice *device);
BoardTemperatureEntry *ReadTemperatureAllAdapters(void);
void FreeBoardTemperatureList(BoardTemperatureEntry *list);
void DisplayMonitoringHBATemperatureResults(const BoardTemperatureEntry *list);
void ExportAllHbaTemperatureToCsvFile(const BoardTemperatureEntry *list, const char *path);
// 0 AutoPoll, 1 SetRate, 2 LogToFile, 3 LowAlarm, 4 HiAlarm (name or alias,
// any case); -1 otherwise.
int ValidateGetTemperatureParamName(const char *name);
// 0 when valid, else kTempResultBadSetting with the reason in message (cut
// to its size) for indexes 0, 1, 3 and 4.
int ValidateGetTemperatureParamValue(int index, uint32_t value, char *message, size_t size);
void PrintUserDataForThermalTempSettings(void);
int StartMonitoringTemperatureForAllHBAs(void);
int StartMonitoringAdapterTemperaturel(SDMDevice *device);
int CreateThreadForHBAGetBoardTemp(void);
int DisplayAdapterBoardTemperatureInfo(SDMDevice *device, int header, int footer);

}  // extern "C"

namespace hbacore {

// The status text of a list entry's status word.
const char *TemperatureStatusText(uint16_t status);

}  // namespace hbacore
