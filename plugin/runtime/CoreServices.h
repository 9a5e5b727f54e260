// The core services the program exports to the library, and the transceiver
// calibration arrays shared with it.
#pragma once

#include "core/CoreLog.h"

extern "C" {
// Rows: temperature, voltage, Tx bias, Tx power, Rx power.
// Columns: value, high alarm, high warning, low warning, low alarm.
extern float valueArray[5][5];
// External-calibration slopes and offsets of rows 0 to 3 (entry 4 unused).
extern float slopeArray[5];
extern float offsetArray[5];
// Rx power coefficients Rx_PWR(0) to Rx_PWR(4).
extern float rxPowerArray[5];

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
