// Adapter and port aliases, kept as key=value lines in the host's alias
// files: a global file (/etc/agent.properties, or the installation
// directory's copy when there is none) that other management tools share,
// mirrored into the installation directory's local file.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// 1: every alias function first fills the two file names
// (PADMSetAliasFilePaths). 0 at load.
extern uint32_t g_SetAliasPaths;

// Fills g_GlobalAliasFileName and g_AliasFileName unless both are set.
void PADMSetAliasFilePaths(void);
void SetAliasPathVar(int flag);

// Alias type: 0 the adapter's alias, non-zero the port's.
// Reads the alias into buffer (at least 257 bytes; a value longer than 256
// characters is not copied). Returns its length: 0 none or bad arguments, 1
// also when no alias file can be opened.
int GetAdapterAlias(SDMDevice *device, char *buffer, int type, int unused);
// Reads the alias into a buffer of size bytes (NULL: only look it up): 0;
// 1 no file; 135 NULL device; 2015 no alias stored; 0x20000072 the buffer
// is not longer than the alias.
uint32_t GetAdapterAliasEx(SDMDevice *device, uint8_t type, int32_t size, char *buffer);
// Stores the alias in the global file and copies that over the local one:
// 0; 8 NULL device; 251 (adapter) or 253 (port) not written, also for an
// alias that cannot be stored (see hbacore::AliasStorable).
uint32_t SetAdapterAlias(SDMDevice *device, const char *alias, uint8_t type);
// The engine's alias display: 0; 8 NULL device; in XML output mode the
// alias element's result.
int DisplayAdapterAlias(SDMDevice *device, int type);
// The engine's alias update: a port alias for the port, or the adapter
// alias for every port of the adapter. 0; 8 NULL device; otherwise the
// number of ports whose alias was not written.
int UpdateAdapterAlias(SDMDevice *device, const char *alias, int type);

}  // extern "C"

namespace hbacore {
// Whether the alias can be stored under the device's key: neither holds a
// line end or "=", and "key=alias" fits one line of 511 characters. Other
// programs read the same file line by line.
bool AliasStorable(SDMDevice *device, const char *alias, uint8_t type);
}  // namespace hbacore
