// Where core/ must reach a folder above it: the folder that owns the answer
// registers it here, from a static initializer of its own unit in the
// library (so every process that loads the library has it before main runs).
// An unregistered hook answers as if the owner had nothing to say: no log
// line handed on, no alarm, no list to free, no feature, no virtual port.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

struct HostInformation;

extern "C" {

// ---- the log sink (zduapi/: the API's OS log) ----
// Receives every line of PADMLogMessage while the debug messages are on.
typedef int (*CoreLogSink)(uint32_t type, const char *text);
void CoreSetLogSink(CoreLogSink sink);
// Hands one line to the sink; 0 when unregistered.
int CoreHandToLogSink(uint32_t type, const char *text);

// ---- the API's error trace (zduapi/: LogError, "file:line" prefixed) ----
typedef void (*CoreErrorTraceSink)(const char *file, int line, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void CoreSetErrorTraceSink(CoreErrorTraceSink sink);
// The registered sink, or null: CORE_TRACE_ERROR then writes nothing.
CoreErrorTraceSink CoreErrorTrace(void);

// ---- the host notification alarm (zduapi/) ----
typedef void (*CoreAlarmSink)(uint32_t instance, uint32_t type, uint32_t status, const char *text);
void CoreSetAlarmSink(CoreAlarmSink sink);
// Raises the alarm through the sink; always 0.
uint32_t CoreGenerateHostNotificationAlarm(uint32_t instance, uint32_t type, uint32_t status, const char *text);

// ---- the lists that FreeMyDeviceList frees (diag/, targets/, flash/) ----
// In the order FreeMyDeviceList frees them: the first nine before the local
// device list and the adapter list, the others after them.
enum CoreListRelease : int {
  kReleaseDisabledDiagDevices,
  kReleasePersistentDevices,
  kReleaseSetFeatureResults,
  kReleaseGetFeatureResults,
  kReleaseBeaconTargets,
  kReleaseStatistics,
  kReleaseDiagLoopBack,
  kReleaseDiagRWBuffer,
  kReleaseBoardTemperatures,
  kReleaseUserVportOptions,  // only when FreeMyDeviceList is asked to
  kReleaseUservSANs,
  kReleaseOptionRomRequest,
  kReleaseQoSLuns,
  kReleaseCount
};
// `name` is the function's name, for the debug log of FreeMyDeviceList.
void CoreSetListRelease(CoreListRelease list, void (*release)(void), const char *name);
// Frees one list (its debug line first); nothing when unregistered.
void CoreReleaseList(CoreListRelease list);

// ---- feature questions ----
// The adapter's feature mask (flashcfg/): 0 with the mask, else a status
// (121 when unregistered: no family with a mask).
typedef uint32_t (*CoreFeatureMaskQuery)(SDMDevice *device, uint8_t *mask);
void CoreSetFeatureMaskQuery(CoreFeatureMaskQuery query);
uint32_t CoreAskFeatureMask(SDMDevice *device, uint8_t *mask);
// Whether the adapter supports encryption in flight (authcfg/); 0 when
// unregistered.
typedef int (*CoreEncryptionQuery)(const SDMDevice *device);
void CoreSetEncryptionQuery(CoreEncryptionQuery query);
int CoreAskEncryption(const SDMDevice *device);
// The port's binding mode (targets/, isBindByPortName): 0 with the mode, else
// a status (1 when unregistered; callers then bind by port name).
typedef uint32_t (*CoreBindModeQuery)(SDMDevice *device, uint32_t *mode);
void CoreSetBindModeQuery(CoreBindModeQuery query);
uint32_t CoreAskBindMode(SDMDevice *device, uint32_t *mode);
// The failover driver's capability and versions into the host information
// (targets/); `first` is the first port of the database or null. The
// record's failover fields stay as they are when unregistered.
typedef void (*CoreFailoverVersionsQuery)(HostInformation *record, const SDMDevice *first);
void CoreSetFailoverVersionsQuery(CoreFailoverVersionsQuery query);
void CoreAskFailoverVersions(HostInformation *record, const SDMDevice *first);

// ---- the virtual ports of a physical port, for its adapter list entry (targets/) ----
struct CoreVirtualPortAnswers {
  // The number of virtual ports that take QoS settings.
  uint32_t (*maxQoSPorts)(const SDMDevice *physical);
  // The virtual port records of a physical port of a VMware driver, one per
  // slot (null for an empty slot).
  void (*vmwarePorts)(SDMDevice *physical, const char *adapterSerial, SDMDevice **slots);
  // 1 with the port name and virtual port id of the driver's virtual port
  // `slot` of the instance, else 0.
  int (*portOfSlot)(uint32_t instance, uint32_t slot, uint8_t *wwpn, uint32_t *vpId);
  // A QoS bandwidth percentage of the link speed as a speed in Gbps.
  float (*percentageToSpeed)(int16_t percentage, uint32_t linkSpeed);
};
void CoreSetVirtualPortAnswers(const CoreVirtualPortAnswers *answers);
// The registered answers, or answers that know no virtual port.
const CoreVirtualPortAnswers *CoreVirtualPorts(void);

}  // extern "C"

// An error line of the API's trace, with the caller's file and line.
#define CORE_TRACE_ERROR(...)                                               \
  do {                                                                      \
    if (CoreErrorTraceSink coreTraceSink = CoreErrorTrace())                \
      coreTraceSink(__FILE__, __LINE__, __VA_ARGS__);                       \
  } while (0)
