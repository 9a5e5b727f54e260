// Services of other core units that the device database and the OS layer
// call. They are looked up weakly so that each unit of the library can be
// built and tested on its own; when a service is absent the documented
// default of that service applies (see the Core* helpers below).
#pragma once

#include <cstdint>

extern "C" {
// Core settings and preference access.
int CoreGetQuietMode(void) __attribute__((weak));
int CoreGetFabricScanning(void) __attribute__((weak));
int CorePreInitialize(void) __attribute__((weak));
const char *CoreGetEDiffConfigPath(void) __attribute__((weak));
int CoreGetSkipAen(void) __attribute__((weak));
int CoreInSingleUserMode(void) __attribute__((weak));
int CoreGetTargestLUNDiscoveryOption(void) __attribute__((weak));
int CoreBuildTargetBeaconKey(char *buf, uint32_t instance, const uint8_t *portName) __attribute__((weak));
int CoreGetTargetBeaconState(const char *key, uint32_t *out) __attribute__((weak));
int32_t CoreGetVCXTypeOfDeviceId(uint16_t deviceId) __attribute__((weak));
extern uint32_t g_configChange __attribute__((weak));
// API alarm delivery.
uint32_t FC_GenerateHostNotificationAlarm(uint32_t instance, uint32_t type, uint32_t status,
                                          const char *text) __attribute__((weak));
}

namespace coredeps {

inline int QuietMode() { return CoreGetQuietMode ? CoreGetQuietMode() : 0; }
inline int FabricScanning() { return CoreGetFabricScanning ? CoreGetFabricScanning() : 0; }
inline void PreInitialize() {
  if (CorePreInitialize) CorePreInitialize();
}
inline const char *EDiffConfigPath() {
  const char *p = CoreGetEDiffConfigPath ? CoreGetEDiffConfigPath() : nullptr;
  return p ? p : "";
}
inline int SkipAen() { return CoreGetSkipAen ? CoreGetSkipAen() : 0; }
inline int SingleUserMode() { return CoreInSingleUserMode ? CoreInSingleUserMode() : 0; }
// Target and LUN discovery is on unless the stand-alone engine turned it off.
inline int LunDiscoveryEnabled() {
  return CoreGetTargestLUNDiscoveryOption ? CoreGetTargestLUNDiscoveryOption() : 1;
}
inline void SetConfigChange() {
  if (&g_configChange) g_configChange = 1;
}

}  // namespace coredeps
