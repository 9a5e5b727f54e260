// The core services the program exports to the library, and the transceiver
// calibration arrays shared with it.
#pragma once

#include "core/CoreLog.h"
// The four calibration arrays (valueArray, slopeArray, offsetArray,
// rxPowerArray), which the program defines and exports.
#include "diag/SfpDmiData.h"

extern "C" {
// The log quiet flag: 1 from start (the program's CoreLogMessage prints
// nothing); the low byte of value replaces it.
void CoreSetLogQuietMode(int value);

// Debug writers of the program: one line appended to /tmp/APILog.txt, and a
// two-text line through CoreLogMessage and that file.
void WriteApiLogFile(const char *text);
void ZDDM_DebugPrint(const char *first, const char *second);
// The same writer with another file (the fixed name above by default).
void WriteApiLogFileTo(const char *path, const char *text);
}
