// Back ends of the event poll, the host notification alarm callbacks and the
// reboot question.
#include <cstring>

#include "core/CoreHooks.h"
#include "core/CoreLog.h"
#include "core/Discovery.h"
#include "nvram/RebootFlag.h"
#include "zduapi/src/zduapi.h"

namespace {

constexpr int kRebuildRequested = -2;

}  // namespace

extern "C" {

ZDUAPI_ALARM_CALLBACK gAlarmCallbacks[kZduapiAlarmSlots];

void FC_CorePollForAEN(void) {
  const int aen = CoreHandleAEN();
  const int state = CoreHandlePortStateChange();
  if (aen != kRebuildRequested && state != kRebuildRequested) return;
  if (aen == kRebuildRequested) ZDU_LOG_DEBUG("FC_CorePollForAEN: CoreHandleAEN() requests a DB rebuild");
  if (state == kRebuildRequested)
    ZDU_LOG_DEBUG("FC_CorePollForAEN: CoreHandlePortStateChange() requests a DB rebuild");
  ZDU_LOG_DEBUG("FC_CorePollForAEN: Rebuilding CoreDB - Notifying clients of change");
  guConfigChanged = 1;
}

void FC_GenerateHostNotificationAlarm(uint32_t instance, uint32_t type, uint32_t status, const char *text) {
  for (ZDUAPI_ALARM_CALLBACK cb : gAlarmCallbacks)
    if (cb) cb(instance, type, status, text);
}

uint32_t FC_RegisterAlarmNotificationCallback(ZDUAPI_ALARM_CALLBACK cb) {
  if (!cb) return ZDUAPI_ERROR_INVALID_PARAMETER;
  // A callback already in any slot stays there alone, so that it hears each
  // alarm once; otherwise it takes the first empty slot.
  ZDUAPI_ALARM_CALLBACK *empty = nullptr;
  for (ZDUAPI_ALARM_CALLBACK &slot : gAlarmCallbacks) {
    if (slot == cb) return ZDUAPI_SUCCESS;
    if (!slot && !empty) empty = &slot;
  }
  if (!empty) return 0xFFFFFFFFu;
  *empty = cb;
  return ZDUAPI_SUCCESS;
}

uint32_t FC_UnRegisterAlarmNotificationCallback(ZDUAPI_ALARM_CALLBACK cb) {
  if (!cb) return ZDUAPI_ERROR_INVALID_PARAMETER;
  for (ZDUAPI_ALARM_CALLBACK &slot : gAlarmCallbacks) {
    if (slot == cb) {
      slot = nullptr;
      return ZDUAPI_SUCCESS;
    }
  }
  return ZDUAPI_ERROR_INVALID_PARAMETER;
}

ZDUAPI_STATUS FC_IsRebootRequired(uint8_t *required) {
  if (!required) return ZDUAPI_ERROR_INVALID_PARAMETER;
  *required = IsNoRebootRequired() == 0 ? 1 : 0;
  return ZDUAPI_SUCCESS;
}

}  // extern "C"

namespace {

// The library's host notification alarms are the API's.
const bool kAlarmSinkHooked = (CoreSetAlarmSink(FC_GenerateHostNotificationAlarm), true);

}  // namespace
