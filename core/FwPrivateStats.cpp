// Firmware private statistics of a port and the reset of its counters.
#include "core/FwPrivateStats.h"

#include <cstring>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/FabricNames.h"
#include "core/LibraryStatus.h"
#include "core/ZdCalls.h"

namespace {

using hbacore::kNoDevice;
using hbacore::kMaintenanceMode;
const uint32_t kNotSupported = 7;
const uint32_t kReadFailed = 246;
constexpr int kPrivRefused = 55;
constexpr int kNoMemory = 115;
constexpr uint32_t kPrivBufferSize = 512;

// Null means the system time. SetFwPrivateStatsClock puts another clock here, and passing null to
// it goes back to time().
time_t (*gClock)() = nullptr;
time_t Now() { return gClock ? gClock() : time(nullptr); }

// The last sample and the port it was taken from.
struct Sample {
  // One sample is kept for the whole process, not one per port, so reading a second port replaces
  // the first port's. The second it was taken in is not here but in the device's LastPollTime.
  uint8_t wwpn[8];
  uint32_t words[kFwPrivStatsSize / 4];
  bool valid = false;
} gLast;

// Takes a byte offset, as the kFwPrivStat...At constants are, and not an index: 96 gives word 24,
// and 244 gives word 61.
uint32_t Word(const uint32_t *w, uint32_t at) { return w[at / 4]; }

}  // namespace

namespace hbacore {
void SetFwPrivateStatsClock(time_t (*clock)()) { gClock = clock; }
// Clearing the flag is enough, since the read tests valid before it looks at the name or the
// words.
void ForgetFwPrivateStatsSample() { gLast.valid = false; }
}  // namespace hbacore

extern "C" {

// The refusals come before the kept sample is looked at, so a port in maintenance mode gets no old
// counters. A record, when given, must have room for 512 bytes.
uint32_t GetAdapterFwPrivateStatsData(SDMDevice *device, uint8_t *record, uint32_t) {
  if (!device) return kNoDevice;
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    PADMLogMessage(CORE_MSG_WARNING, "GetAdapterFwPrivateStatsData: returned %d (Adapter port in maintenance mode)",
                   static_cast<int>(kMaintenanceMode));
    return kMaintenanceMode;
  }
  if (!CoreDeviceFamilyHas(device, kTraitFwPrivateStatsShown)) return kNotSupported;
  const uint32_t now = static_cast<uint32_t>(Now());
  uint32_t result = 0;
  // Within the second of the last read the firmware has nothing new: the
  // sample taken then is the answer.
  if (gLast.valid && device->LastPollTime == now && memcmp(gLast.wwpn, sdm::Wwpn(device), 8) == 0) {
    if (record) memcpy(record, gLast.words, kFwPrivStatsSize);
  } else {
    uint32_t words[kFwPrivStatsSize / 4];
    // CoreGetAdapterFwPrivateStatsData fills 62 words, 248 of the 512 bytes. The zeros make the
    // rest of the record defined.
    memset(words, 0, sizeof words);
    if (CoreGetAdapterFwPrivateStatsData(device, words, kFwPrivStatsSize) != 0) {
      result = kReadFailed;
    } else {
      // Time, name and words change together and only after a good read. A failed read leaves them
      // alone, so another call in the same second goes to the firmware again unless the older
      // sample still matches.
      device->LastPollTime = now;
      memcpy(gLast.wwpn, sdm::Wwpn(device), 8);
      memcpy(gLast.words, words, sizeof words);
      gLast.valid = true;
      PADMLogMessage(CORE_MSG_DEBUG, " GetAdapterFwPrivateStatsData:  SyStatFpmRcvdBufCrLostDrv=0x%x",
                     Word(words, kFwPrivStatRcvdBufCrLostAt));
      PADMLogMessage(CORE_MSG_DEBUG, " GetAdapterFwPrivateStatsData:  SyStatFpmXmitCrLostDrv=0x%x",
                     Word(words, kFwPrivStatXmitCrLostAt));
      PADMLogMessage(CORE_MSG_DEBUG, " GetAdapterFwPrivateStatsData:  SyStatFECCorrErr=0x%x",
                     Word(words, kFwPrivStatFECCorrErrAt));
      PADMLogMessage(CORE_MSG_DEBUG, " GetAdapterFwPrivateStatsData:  SyStatFECUncorrErr=0x%x",
                     Word(words, kFwPrivStatFECUncorrErrAt));
      PADMLogMessage(CORE_MSG_DEBUG, " GetAdapterFwPrivateStatsData: SyStatProtocolErr=0x%x",
                     Word(words, kFwPrivStatProtocolErrAt));
      PADMLogMessage(CORE_MSG_DEBUG, " GetAdapterFwPrivateStatsData: SyStatELSProtoErr=0x%x",
                     Word(words, kFwPrivStatELSProtoErrAt));
      if (record) memcpy(record, words, kFwPrivStatsSize);
    }
  }
  PADMLogMessage(CORE_MSG_DEBUG, " GetAdapterFwPrivateStatsData:  returns %d", static_cast<int>(result));
  return result;
}

// Does not touch the kept sample: until ForgetFwPrivateStatsSample is called, a read in the same
// second can still return the counts from before the reset.
int ResetFwPrivStatsCounters(SDMDevice *device, uint32_t option) {
  if (!device) return kNoDevice;
  uint8_t *buffer = static_cast<uint8_t *>(CoreZMalloc(kPrivBufferSize));
  if (!buffer) return kNoMemory;
  // The call needs a buffer although its contents are thrown away here. Only the low 16 bits of
  // option are passed on.
  uint32_t rc = ZdCall(SDGetPrivStatsEx, device->DeviceHandle, 0u, buffer, kPrivBufferSize,
                       static_cast<uint16_t>(option));
  CoreFree(buffer);
  if (rc != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "ResetFwPrivStatsCounters: SDGetPrivStatsEx() return 0x%x(%s)", rc,
                   ZdErrorText(rc));
    return kPrivRefused;
  }
  return 0;
}

}  // extern "C"
