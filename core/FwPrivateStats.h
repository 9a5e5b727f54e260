// The firmware's private statistics of a port: 512 bytes of 32-bit counters
// (lost buffer-to-buffer credits, FEC corrections, protocol errors), and the
// reset of those counters.
#pragma once

#include <cstdint>
#include <ctime>

#include "core/SdmDevice.h"

extern "C" {

enum : uint32_t {
  kFwPrivStatsSize = 512,
  kFwPrivStatProtocolErrAt = 96,
  kFwPrivStatELSProtoErrAt = 124,
  kFwPrivStatFECCorrErrAt = 232,
  kFwPrivStatFECUncorrErrAt = 236,
  kFwPrivStatRcvdBufCrLostAt = 240,
  kFwPrivStatXmitCrLostAt = 244,
};

// Reads the port's private statistics and copies all 512 bytes into record
// when one is given (size is not used). A second read of the same port in
// the same second gives the sample already taken. 0; 8 no device or no
// memory; 66 maintenance mode; 7 a chip family without them (25 and 27
// have them); 246 the read failed (record untouched).
uint32_t GetAdapterFwPrivateStatsData(SDMDevice *device, uint8_t *record, uint32_t size);
// Firmware counters selected by option (1 link, 4 FEC): 0, 55 refused, 115
// no memory, 8 no device.
int ResetFwPrivStatsCounters(SDMDevice *device, uint32_t option);

}  // extern "C"

namespace hbacore {
// The clock of the same-second rule (tests); NULL restores time().
void SetFwPrivateStatsClock(time_t (*clock)());
// Drops the kept sample (after the counters were reset).
void ForgetFwPrivateStatsSample();
}  // namespace hbacore
