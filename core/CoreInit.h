// Core run start and end, the core's refresh and mode flags, the calling
// tool's identity, and the preference file access functions (key=value text
// files: fields split at '=' and the line end, exact keys, no comments).
#pragma once

#include <cstdint>
#include <cstdio>

extern "C" {

// Preference files. The core preference file is never opened in this system:
// PrefOpenPreferenceFile returns NULL for every path.
FILE *PrefOpenPreferenceFile(const char *path);
FILE *PrefOpenPreferenceFileWriteMode(const char *path);
int PrefClosePreferenceFile(FILE *file);
// The value of key, in one static 512-byte buffer (overwritten by the next
// call), or NULL.
char *PrefGetProperty(FILE *file, const char *key);
int PrefSetProperty(FILE *file, const char *key, const char *value);

int CorePreInitialize(void);
int CoreInitialize(void);
int CoreUninitialize(void);
const char *CoreGetConfigFileName(void);

uint32_t CoreDoSingleRefresh(void);
int CoreRequiresSingleRefresh(void);
int CoreClearSingleRefresh(void);
int CoreForceSingleRefresh(void);
void CoreSetSkipAen(uint32_t value);
int CoreGetSkipAen(void);
void CoreBeginSingleUserMode(void);
void CoreEndSingleUserMode(void);
int CoreInSingleUserMode(void);

extern uint32_t g_inUserMode;
extern uint32_t g_configChange;
extern uint8_t g_AuxToolId;
extern char g_ToolVersion[32];

void CoreSetToolId(uint32_t id);
uint32_t CoreGetToolId(void);
void CoreSetToolVersion(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
const char *CoreGetToolVersion(void);

int CoreSetEDiffConfigPath(const char *dir);
const char *CoreGetEDiffConfigPath(void);
int CoreFindEDiffConfigPath(void);

void CoreSetTargestLUNDiscoveryOption(uint32_t option);
int CoreGetTargestLUNDiscoveryOption(void);

// What target and LUN discovery covers while the option above is on. The
// default covers everything (every port's targets, each probed with its
// LUNs, and the LUNs' host device names); a caller that shows less may ask
// for less before the library starts.
struct CoreTargetDiscoveryScope {
  uint8_t PortName[8];    // only ports of this WWPN find targets; all zero: every port
  uint8_t TargetName[8];  // of their targets only those of this port name are probed; all zero: every one
  uint8_t Probe;          // 0: the targets are listed and none is probed (no SCSI command is sent)
  uint8_t LunOSNames;     // 0: the LUNs' host device names are not asked for (left empty)
};
// NULL: everything again.
void CoreSetTargetDiscoveryScope(const CoreTargetDiscoveryScope *scope);
const CoreTargetDiscoveryScope *CoreGetTargetDiscoveryScope(void);

}  // extern "C"

namespace hbacore {
// How a line of a preference file is matched against a key: against any of
// its fields (the core's grammar), or only against its first field, at the
// start of a line (files shared with other programs, whose values and
// comments must never be taken for keys).
enum class PrefKeyMatch { AnyField, FirstField };
// Whether one line (or the first piece of a line longer than the buffer;
// atLineStart false for the pieces after it) holds key; *value is its value
// field or NULL. Splits line in place.
bool PrefLineMatches(char *line, const char *key, PrefKeyMatch match, bool atLineStart, const char **value);
// PrefGetProperty with the given matching; the value lies in the same static
// buffer.
char *PrefGetPropertyMatching(FILE *file, const char *key, PrefKeyMatch match);
}  // namespace hbacore
