// The hooks that the folders above core/ register (see core/CoreHooks.h).
#include "core/CoreHooks.h"

#include "core/AdapterList.h"
#include "core/CoreLog.h"

namespace {

// Keeps one registration for each hook and forwards calls to it, with a fixed answer when there is
// none. Setters replace the earlier registration without locking, and a null one brings the
// default back. The variables here have constant initial values, so they are ready before static
// initializers in other units register anything, and those registrations are not overwritten
// later.
CoreLogSink gLogSink = nullptr;
CoreErrorTraceSink gErrorTrace = nullptr;
CoreAlarmSink gAlarmSink = nullptr;

// The name is kept as a pointer, not copied, so the string must last as long as the registration.
struct ListRelease {
  void (*release)(void);
  const char *name;
};
ListRelease gReleases[kReleaseCount] = {};

CoreFeatureMaskQuery gFeatureMask = nullptr;
CoreEncryptionQuery gEncryption = nullptr;
CoreBindModeQuery gBindMode = nullptr;
CoreFailoverVersionsQuery gFailoverVersions = nullptr;

constexpr uint32_t kNoMaskFamily = 121;
constexpr uint32_t kNoBindMode = 1;

uint32_t NoQoSPorts(const SDMDevice *) { return 0; }
// Writes kVirtualPortSlots entries, so the caller's array must have at least that many.
void NoVmwarePorts(SDMDevice *, const char *, SDMDevice **slots) {
  for (uint32_t i = 0; i < kVirtualPortSlots; i++) slots[i] = nullptr;
}
int NoPortOfSlot(uint32_t, uint32_t, uint8_t *, uint32_t *) { return 0; }
float NoSpeed(int16_t, uint32_t) { return 0.0f; }
constexpr CoreVirtualPortAnswers kNoVirtualPorts = {NoQoSPorts, NoVmwarePorts, NoPortOfSlot, NoSpeed};
const CoreVirtualPortAnswers *gVirtualPorts = &kNoVirtualPorts;

}  // namespace

extern "C" {

void CoreSetLogSink(CoreLogSink sink) { gLogSink = sink; }

int CoreHandToLogSink(uint32_t type, const char *text) { return gLogSink ? gLogSink(type, text) : 0; }

void CoreSetErrorTraceSink(CoreErrorTraceSink sink) { gErrorTrace = sink; }
CoreErrorTraceSink CoreErrorTrace(void) { return gErrorTrace; }

void CoreSetAlarmSink(CoreAlarmSink sink) { gAlarmSink = sink; }

uint32_t CoreGenerateHostNotificationAlarm(uint32_t instance, uint32_t type, uint32_t status, const char *text) {
  if (gAlarmSink) gAlarmSink(instance, type, status, text);
  return 0;
}

void CoreSetListRelease(CoreListRelease list, void (*release)(void), const char *name) {
  // The enum has int as its base and kReleaseCount is the table's size, not a slot, so values
  // outside the table are ignored.
  if (list < 0 || list >= kReleaseCount) return;
  gReleases[list] = {release, name};
}

void CoreReleaseList(CoreListRelease list) {
  if (list < 0 || list >= kReleaseCount || !gReleases[list].release) return;
  PADMLogMessage(CORE_MSG_DEBUG, "FreeMyDeviceList: Calling %s()...", gReleases[list].name);
  gReleases[list].release();
}

void CoreSetFeatureMaskQuery(CoreFeatureMaskQuery query) { gFeatureMask = query; }
uint32_t CoreAskFeatureMask(SDMDevice *device, uint8_t *mask) {
  return gFeatureMask ? gFeatureMask(device, mask) : kNoMaskFamily;
}

void CoreSetEncryptionQuery(CoreEncryptionQuery query) { gEncryption = query; }
int CoreAskEncryption(const SDMDevice *device) { return gEncryption ? gEncryption(device) : 0; }

void CoreSetBindModeQuery(CoreBindModeQuery query) { gBindMode = query; }
uint32_t CoreAskBindMode(SDMDevice *device, uint32_t *mode) {
  return gBindMode ? gBindMode(device, mode) : kNoBindMode;
}

void CoreSetFailoverVersionsQuery(CoreFailoverVersionsQuery query) { gFailoverVersions = query; }
void CoreAskFailoverVersions(HostInformation *record, const SDMDevice *first) {
  if (gFailoverVersions) gFailoverVersions(record, first);
}

void CoreSetVirtualPortAnswers(const CoreVirtualPortAnswers *answers) {
  // Only the pointer is stored, so the structure must outlive its use. Null selects the built-in
  // answers, which keeps gVirtualPorts non-null for callers of CoreVirtualPorts.
  gVirtualPorts = answers ? answers : &kNoVirtualPorts;
}
const CoreVirtualPortAnswers *CoreVirtualPorts(void) { return gVirtualPorts; }

}  // extern "C"
