/*
 * Reads the board temperature after a chain of checks (device, maintenance mode, chip, firmware,
 * memory), each of which can end the call with its own code. The judging function turns an adapter
 * answer and two limits into a status word and a result code; the read uses it just to translate a
 * failed answer. A successful read stores the degrees and leaves TemperatureStatus as the caller
 * had it.
 */
#include "diag/BoardTemperature.h"

#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/VersionPredicates.h"
#include "core/ZdCalls.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::kNoDevice;
using hbacore::kMaintenanceMode;
constexpr int kNoMemory = 115;
constexpr int kNotSupported = 121;
constexpr uint32_t kBoardTempSize = 64;
constexpr uint32_t kMailboxUnsupported = 0x20000066u;
constexpr uint32_t kMailboxFailed = 0x2000006Fu;
constexpr uint32_t kBufferTooSmall = 0x20000072u;
constexpr size_t kNodeFirmwareVersion = 184;

bool ChipWithTemperatureRead(const SDMDevice *device) {
  return isRuvokHBA(device) || CoreDeviceFamilyHas(device, kTraitTemperatureRead);
}

bool FirmwareWithTemperatureRead(const SDMDevice *device) {
  char raw[33] = {0};
  // Both buffers hold one byte more than the 32 copied and start zeroed, so a version that fills
  // its field still ends in a terminator.
  char clean[33] = {0};
  memcpy(raw, device->DeviceNodeProperty + kNodeFirmwareVersion, 32);
  CleanStr(raw, clean);
  return isFirmwareWithTemperatureReadSupport(clean) != 0;
}

}  // namespace

namespace hbacore {

void JudgeTemperatureAnswer(uint32_t answer, int16_t degrees, int lowAlarm, int hiAlarm, uint16_t *status,
                            uint16_t *result) {
  switch (answer) {
    case 0:
      *result = 0;
      // The limits themselves count as good: with alarms at 10 and 80, 80 is good, 81 is above the
      // maximum and 9 is below the minimum.
      if (hiAlarm < degrees)
        *status = kTempStatusAboveMax;
      else if (degrees < lowAlarm)
        *status = kTempStatusBelowMin;
      else
        *status = kTempStatusGood;
      return;
    case kMailboxFailed:
      *status = kTempStatusMailboxFailed;
      *result = kTempResultMailboxFailed;
      return;
    case kBufferTooSmall:
      *status = kTempStatusBufferTooSmall;
      *result = kTempResultBufferTooSmall;
      return;
    case kMailboxUnsupported:
      *status = kTempStatusMailboxUnsupported;
      *result = kTempResultMailboxUnsupported;
      return;
    default:
      *status = kTempStatusUnreadable;
      *result = kTempResultUnreadable;
  }
}

}  // namespace hbacore

extern "C" int GetAdapterAsicBoardTemperature(SDMDevice *device, BoardTemperatureInfo *record) {
  if (!device) return kNoDevice;
  // The oldest chip families lack the read as well: the same answer.
  const bool oldest = !CoreDeviceFamilyHas(device, kTrait8GbOrNewer);
  if (!oldest && CoreIsAdapterPortInMaintenanceMode(device)) {
    CoreLogMessage(CORE_MSG_WARNING, "GetAdapterAsicBoardTemperature: returned %d (Adapter port in maintenance mode)",
                   kMaintenanceMode);
    return kMaintenanceMode;
  }
  // The oldest families skipped the maintenance test above, so they answer 121 even in maintenance
  // mode, not 66.
  if (oldest || !ChipWithTemperatureRead(device)) {
    if (record) {
      record->ResultCode = kTempResultUnreadable;
      record->TemperatureStatus = kTempStatusUnknown;
    }
    return kNotSupported;
  }
  // Firmware that is too old gets the same 603 as a failed mailbox command, without the adapter
  // being called.
  if (!FirmwareWithTemperatureRead(device)) {
    CoreLogMessage(CORE_MSG_WARNING, "GetAdapterAsicBoardTemperature: SDGetBoardTemp() return 0x%x (%s)", kMailboxFailed,
                   ZdErrorText(kMailboxFailed));
    if (record) record->ResultCode = kTempResultMailboxFailed;
    return kTempResultMailboxFailed;
  }
  auto *buffer = static_cast<uint8_t *>(CoreZMalloc(kBoardTempSize));
  if (!buffer) {
    if (record) record->ResultCode = kNoMemory;
    return kNoMemory;
  }
  const uint32_t rc = ZdCall(SDGetBoardTemp, device->DeviceHandle, 0u, buffer, kBoardTempSize);
  CoreLogMessage(CORE_MSG_WARNING, "GetAdapterAsicBoardTemperature: SDGetBoardTemp() return 0x%x (%s)", rc,
                 ZdErrorText(rc));
  int result = 0;
  if (rc == 0) {
    if (record) {
      // The answer starts with two 16-bit values, whole degrees and then the fraction, copied in
      // the host's byte order.
      memcpy(&record->Temperature, buffer, 2);
      memcpy(&record->TemperatureFraction, buffer + 2, 2);
      record->ResultCode = 0;
    }
  } else {
    uint16_t status = 0;
    uint16_t code = 0;
    // The zero degrees and limits are placeholders: rc is not 0 here, so they are never compared.
    // The status word is dropped and just the code is used.
    hbacore::JudgeTemperatureAnswer(rc, 0, 0, 0, &status, &code);
    if (record) record->ResultCode = code;
    result = code;
  }
  CoreFree(buffer);
  return result;
}
