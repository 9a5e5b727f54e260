// The ASIC (board) temperature of an adapter port, read through the adapter
// library and judged against the statistics settings' thresholds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// The caller's record of one reading (callers hand in 64 zero-filled bytes).
struct BoardTemperatureInfo {
  int16_t Temperature;          // degrees Celsius, integer part
  int16_t TemperatureFraction;  // shown after a point
  uint16_t TemperatureStatus;   // kTempStatus* below
  uint16_t ResultCode;          // 0 read, else kTempResult* or 115
  char TimeStamp[16];           // 12-hour clock time of an on-chip read
  uint8_t PortWWN[8];
};
static_assert(sizeof(BoardTemperatureInfo) == 32, "temperature record");
static_assert(offsetof(BoardTemperatureInfo, ResultCode) == 6, "temperature record: result code");
static_assert(offsetof(BoardTemperatureInfo, PortWWN) == 24, "temperature record: port WWN");

// One thermal monitoring sample.
typedef BoardTemperatureInfo TemperatureSample;

// Status words of a reading.
enum : uint16_t {
  kTempStatusGood = 0,
  kTempStatusBelowMin = 1,
  kTempStatusAboveMax = 2,
  kTempStatusMailboxUnsupported = 3,
  kTempStatusMailboxFailed = 4,
  kTempStatusBufferTooSmall = 5,
  kTempStatusUnreadable = 6,
  kTempStatusUnknown = 7,
};

// Result codes of a reading.
enum : uint16_t {
  kTempResultBufferTooSmall = 600,
  kTempResultUnreadable = 601,
  kTempResultBadSetting = 602,
  kTempResultMailboxFailed = 603,
  kTempResultMailboxUnsupported = 604,
  kTempResultNotRead = 605,
};

// The single-port read into record (may be NULL): 0; 8 no device; 66 port in
// maintenance mode; 121 a chip without the read (ResultCode 601, status 7);
// 603 firmware too old; 115 no memory; else the failure's result code.
int GetAdapterAsicBoardTemperature(SDMDevice *device, BoardTemperatureInfo *record);

}  // extern "C"

namespace hbacore {

// The status word and result code of an adapter-library answer to the
// temperature read (0 for success: status from the thresholds).
void JudgeTemperatureAnswer(uint32_t answer, int16_t degrees, int lowAlarm, int hiAlarm, uint16_t *status,
                            uint16_t *result);

}  // namespace hbacore
