// The sub-parsers of the engine's diagnostics, statistics, temperature,
// buffer-to-buffer credit recovery and driver feature commands: one option
// word and its value each, checked against the settings tables of the
// diagnostics and target subsystems and stored there. Messages go to the
// buffer passed, bounded by its size.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// A predefined pattern name or byte, or eight hexadecimal byte pairs
// (optionally separated by '-') into CustomizedDataPattern: 0, or -1, 3, 4.
int ParseDataPattern(const char *pattern, char *message, size_t size);
// 0 setting checked, 1 port to exclude, 2 destination given, or the refusal.
int ParseDiagnosticsParameters(const char *option, const char *value, char *message, size_t size);
// The same for the ELS echo test's settings table (test mode 6).
int ParseDiagnosticsElsEchoPingParameters(const char *option, const char *value, char *message, size_t size);
// One echo destination: node name into targetWWNodeName, port id into
// targetPortID, then the destination list's result for (port id, interval
// = the low byte of b, payload size a, count c); 130 or 131 when refused.
int AddDiagnosticsElsEchoPingDestination(const char *nodeName, const char *portId, uint32_t a, uint32_t b,
                                         uint32_t c);
int ParseHBAStatisticsParameters(const char *option, const char *value, char *message, size_t size);
int ParseHBAGetBoardTempParameters(const char *option, const char *value, char *message, size_t size);
// One switch-port beacon setting ("-BC" takes on/1 or off/2): 0, -1 for a
// missing argument, or 244 with its message.
int ParseSwPortBeaconParameters(const char *option, const char *value, char *message, size_t size);
// "--enable"/"--disable" with a BB_SC_N of 1 to 15 into g_BBCRSCN: 0 or -1.
int CheckBBCRCmdInputs(const char *option, const char *value);
// The feature check's result, or -1; the value words "Enable"/"Disable" are
// rewritten in place to "1"/"0".
int ParseFeatureParameter(const char *feature, char *value);

}  // extern "C"
