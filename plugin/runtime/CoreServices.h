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
}
