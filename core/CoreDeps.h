// Settings of other core units that the OS layer reads. Kept only for the
// OS layer's start-up; new code includes the units' own headers.
#pragma once

#include "core/CoreInit.h"
#include "core/CoreSettings.h"

namespace coredeps {

inline int QuietMode() { return CoreGetQuietMode(); }
inline int FabricScanning() { return CoreGetFabricScanning(); }
inline void PreInitialize() { CorePreInitialize(); }
inline const char *EDiffConfigPath() {
  const char *p = CoreGetEDiffConfigPath();
  return p ? p : "";
}

}  // namespace coredeps
